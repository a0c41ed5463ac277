#pragma once
// Centres the scroll view above it on one of this object's children: on release after a drag
// (the nearest child) or when asked. The move is a spring panel mover; `onFinished` runs when it
// ends. The client's addition, CenterOn(target, isForce): with the force flag the view jumps at
// once; either way the end of the move sets the view's scroll-enabled flag again, even when there
// was no way to go.

#include <functional>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace ui {

class UIScrollView;

class UICenterOnChild : public engine::Behaviour {
public:
    float springStrength = 8;
    // Only children within this distance of the view centre count when re-centring; 0: any.
    float nextPageThreshold = 0;
    std::function<void()> onFinished;
    std::function<void(engine::GameObject*)> onCenter;

    engine::GameObject* centeredObject() const { return m_centeredObject.Get(); }
    UIScrollView* scrollView() const;
    // Centres on the child nearest the view's centre.
    void Recenter();
    void CenterOn(engine::Transform* target) { CenterOn(target, false); }
    void CenterOn(engine::Transform* target, bool isForce);

    void Start() override;

private:
    void Finished();
    engine::Ref<engine::GameObject> m_centeredObject;
};

}  // namespace ui
