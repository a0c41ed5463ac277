#pragma once
// The collider component of an entity: a shape posed by the entity's transform, its layer, whether
// it is a trigger, and whether it takes part at all. A zero-filled collider is enabled and solid.
// A compound's parts are kept by the run (FrameContext::Compounds) and named by the shape's id, so
// the record is small and whole: a frame copy moves the pool as one block.

#include <cstdint>
#include <span>

#include "platform/lockstep/CompoundParts3D.h"
#include "platform/lockstep/Shape3D.h"

namespace lockstep {

class FrameContext;
class FrameSerializer;

struct PhysicsCollider3D {
    int32_t Layer = 0;
    bool IsTrigger = false;
    // Disabled colliders are left out of queries and contacts, and their contacts end.
    bool Disabled = false;
    ColliderShape3D Shape;

    static void Serialize(void* value, FrameSerializer& s);

    [[nodiscard]] bool Enabled() const noexcept { return !Disabled; }
    void SetEnabled(bool enabled) noexcept { Disabled = !enabled; }
    [[nodiscard]] int16_t UserTag() const noexcept { return Shape.UserTag; }

    /// Takes the shape, its compound parts kept by the run's table.
    void SetShape(CompoundParts3D& compounds, const Shape3D& shape);
    void SetShape(FrameContext& context, const Shape3D& shape);
    /// Takes a sphere, a box or a compound without parts; false (and nothing changed) for a shape
    /// with parts, which need the run's table.
    bool SetShape(const Shape3D& shape) noexcept;
    /// The compound parts of the shape, as many as its count says at most.
    [[nodiscard]] std::span<const CompoundSubShape3D> Parts(const CompoundParts3D& compounds) const noexcept;
    /// The shape as a whole value, parts included.
    [[nodiscard]] Shape3D FullShape(const CompoundParts3D& compounds) const noexcept;
};

}  // namespace lockstep
