#pragma once
// The collider component of an entity: a shape posed by the entity's transform, its layer, whether
// it is a trigger, and whether it takes part at all. A zero-filled collider is enabled and solid.

#include <cstdint>

#include "platform/lockstep/Shape3D.h"

namespace lockstep {

class FrameSerializer;

struct PhysicsCollider3D {
    Shape3D Shape;
    int32_t Layer = 0;
    bool IsTrigger = false;
    // Disabled colliders are left out of queries and contacts, and their contacts end.
    bool Disabled = false;

    static void Serialize(void* value, FrameSerializer& s);

    [[nodiscard]] bool Enabled() const noexcept { return !Disabled; }
    void SetEnabled(bool enabled) noexcept { Disabled = !enabled; }
    [[nodiscard]] int16_t UserTag() const noexcept { return Shape.UserTag; }
};

}  // namespace lockstep
