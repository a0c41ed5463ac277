#pragma once
// The body component of an entity. The physics step does not integrate bodies: characters are moved
// by their controller and everything else by its owner; the status decides whether the entity's
// collider raises contacts.

#include <cstdint>

#include "platform/lockstep/FP.h"
#include "platform/lockstep/PhysicsMath.h"

namespace lockstep {

class FrameSerializer;

enum class PhysicsBodyStatus : uint8_t { None = 0, Active = 1, Asleep = 2 };

struct PhysicsBody3D {
    FPVector3 Velocity = physics::Zero3();
    FPVector3 AngularVelocity = physics::Zero3();
    PhysicsBodyStatus Status = PhysicsBodyStatus::None;
    bool IsKinematic = false;
    FP GravityScale = physics::FromRaw(0);

    static void Serialize(void* value, FrameSerializer& s);

    // An asleep body becomes active; a disabled one (status None) stays disabled.
    void WakeUp() noexcept {
        if (Status == PhysicsBodyStatus::Asleep) Status = PhysicsBodyStatus::Active;
    }
    [[nodiscard]] bool TakesPart() const noexcept { return Status != PhysicsBodyStatus::None; }
};

}  // namespace lockstep
