#pragma once
// Null-safe changes to scene objects: each helper does nothing when its target is missing (absent or
// destroyed), so that code updating a screen whose template lacks an element never breaks.

#include "client/foundation/MonoBehaviourObject.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace client {

class GameObjectUtility {
public:
    static void SafeSetActive(engine::GameObject* target, bool isActive);
    static void SafeSetActive(engine::Transform* target, bool isActive);
    static void SafeSetActive(engine::Component* target, bool isActive);
    // Runs the component's own SetActive, so that panels and effects do their own handling.
    static void SafeSetActive(MonoBehaviourObject* target, bool isActive);
    template <class T>
    static void SafeSetActive(const engine::Ref<T>& target, bool isActive) {
        SafeSetActive(target.Get(), isActive);
    }

    static void SafeSetEnable(engine::Behaviour* target, bool enable);

    // The object's own active flag; false when missing.
    static bool IsSafeActive(const engine::GameObject* target);
    static bool IsSafeActive(const engine::Transform* target);
    template <class T>
    static bool IsSafeActive(const engine::Ref<T>& target) {
        return IsSafeActive(target.Get());
    }

private:
    static bool Present(const engine::Object* o) { return o && o->IsAlive(); }
};

}  // namespace client
