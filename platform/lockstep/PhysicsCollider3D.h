#pragma once
// The collider component of an entity: a shape posed by the entity's transform, its layer, whether
// it is a trigger, and whether it takes part at all. A zero-filled collider is enabled and solid.
//
// The shape comes last and its compound parts last within it. The parts past the compound's count
// are unused parts as a new shape has them (parts are only added through the shape's own calls, and
// a snapshot with anything else there is refused), so a frame copy over a collider moves only its
// used part (Tail).

#include <cstddef>
#include <cstdint>

#include "platform/lockstep/ComponentRegistry.h"
#include "platform/lockstep/Shape3D.h"

namespace lockstep {

class FrameSerializer;

struct PhysicsCollider3D {
    int32_t Layer = 0;
    bool IsTrigger = false;
    // Disabled colliders are left out of queries and contacts, and their contacts end.
    bool Disabled = false;
    Shape3D Shape;

    static void Serialize(void* value, FrameSerializer& s);

    [[nodiscard]] bool Enabled() const noexcept { return !Disabled; }
    void SetEnabled(bool enabled) noexcept { Disabled = !enabled; }
    [[nodiscard]] int16_t UserTag() const noexcept { return Shape.UserTag; }

    /// Where the used compound parts end, as the frame's copy reads it.
    [[nodiscard]] static CountedTail Tail() noexcept;
};

inline CountedTail PhysicsCollider3D::Tail() noexcept {
    static_assert(offsetof(Shape3D, Compound) + sizeof(Shape3D::Compound) == sizeof(Shape3D) &&
                      offsetof(PhysicsCollider3D, Shape) + sizeof(Shape3D) == sizeof(PhysicsCollider3D),
                  "the compound parts end the collider");
    static_assert(sizeof(Shape3D::CompoundCount) == 1);
    CountedTail tail;
    tail.CountOffset = offsetof(PhysicsCollider3D, Shape) + offsetof(Shape3D, CompoundCount);
    tail.ArrayOffset = offsetof(PhysicsCollider3D, Shape) + offsetof(Shape3D, Compound);
    tail.ElementBytes = sizeof(CompoundSubShape3D);
    tail.MaxCount = Shape3D::kMaxCompoundShapes;
    return tail;
}

}  // namespace lockstep
