#pragma once
// The line that the Pull and Swap effects draw from the skill's user to its target (the ball for
// Pull, the other player for Swap), following both every frame.

#include "client/foundation/MonoBehaviourObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Renderer.h"
#include "platform/lockstep/EntityRef.h"
#include "simulation/Enums.h"

namespace client {

class SkillLineObject : public MonoBehaviourObject {
public:
    engine::Ref<engine::LineRenderer> m_LineRender;

    // Takes the object's own line renderer when the template names none.
    void Awake() override;
    void SetSkillInfo(sim::QSkillTypes skillType, lockstep::EntityRef target1, lockstep::EntityRef target2);
    void LateUpdate() override;
    void OnDisable() override;
    std::unique_ptr<engine::Component> Clone() const override;

    [[nodiscard]] sim::QSkillTypes SkillType() const { return m_SkillType; }
    [[nodiscard]] engine::Transform* Target1() const { return m_Target1.Get(); }
    [[nodiscard]] engine::Transform* Target2() const { return m_Target2.Get(); }

private:
    sim::QSkillTypes m_SkillType = sim::QSkillTypes::None;
    engine::Ref<engine::Transform> m_Target1;
    engine::Ref<engine::Transform> m_Target2;
};

}  // namespace client
