#pragma once
// The 3D transform component: where an entity is and which way it faces. Physics poses colliders by
// it; the character controller writes it.

#include "platform/lockstep/FP.h"
#include "platform/lockstep/FPQuaternion.h"
#include "platform/lockstep/FPVector3.h"

namespace lockstep {

class FrameSerializer;

struct Transform3D {
    FPVector3 Position{};
    FPQuaternion Rotation{};

    [[nodiscard]] FPVector3 Forward() const noexcept { return Rotation * FPVector3::Forward; }
    // Turns so that forward points at the point; a point at the position leaves the rotation.
    void LookAt(FPVector3 point, FPVector3 up = FPVector3::Up) noexcept {
        const FPVector3 forward = point - Position;
        if (forward == FPVector3::Zero) return;
        Rotation = FPQuaternion::LookRotation(forward, up);
    }

    static void Serialize(void* value, FrameSerializer& s);
};

}  // namespace lockstep
