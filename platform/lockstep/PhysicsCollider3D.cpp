/*
 * Splits a shape into the small head a collider stores and its compound parts, which go into a
 * table under an id, and joins the two again on reading. Parts and FullShape must therefore be
 * given the table that SetShape filled.
 */
#include "platform/lockstep/PhysicsCollider3D.h"

#include <algorithm>

#include "platform/lockstep/FrameContext.h"

namespace lockstep {

namespace {

// Leaves CompoundId at its default, so a caller with parts must set it afterwards.
ColliderShape3D HeadOf(const Shape3D& shape) noexcept {
    ColliderShape3D head;
    head.Type = shape.Type;
    head.CompoundCount = shape.CompoundCount;
    head.UserTag = shape.UserTag;
    head.LocalPosition = shape.LocalPosition;
    head.LocalRotation = shape.LocalRotation;
    head.SphereRadius = shape.SphereRadius;
    head.BoxExtents = shape.BoxExtents;
    return head;
}

std::span<const CompoundSubShape3D> UsedParts(const Shape3D& shape) noexcept {
    // The count is clamped because first() beyond the span's size is undefined.
    return std::span(shape.Compound).first(std::min<size_t>(shape.CompoundCount, shape.Compound.size()));
}

}  // namespace

void PhysicsCollider3D::SetShape(CompoundParts3D& compounds, const Shape3D& shape) {
    Shape = HeadOf(shape);
    Shape.CompoundId = compounds.Intern(UsedParts(shape));
}

void PhysicsCollider3D::SetShape(FrameContext& context, const Shape3D& shape) {
    SetShape(context.Compounds(), shape);
}

bool PhysicsCollider3D::SetShape(const Shape3D& shape) noexcept {
    if (!UsedParts(shape).empty()) return false;
    // Replacing the whole head also drops the id of an earlier compound.
    Shape = HeadOf(shape);
    return true;
}

std::span<const CompoundSubShape3D> PhysicsCollider3D::Parts(
    const CompoundParts3D& compounds) const noexcept {
    const std::span<const CompoundSubShape3D> parts = compounds.Parts(Shape.CompoundId);
    // A count of 3 over a list of 2 gives 2 parts.
    return parts.first(std::min<size_t>(Shape.CompoundCount, parts.size()));
}

Shape3D PhysicsCollider3D::FullShape(const CompoundParts3D& compounds) const noexcept {
    Shape3D shape;
    shape.Type = Shape.Type;
    shape.CompoundCount = Shape.CompoundCount;
    shape.UserTag = Shape.UserTag;
    shape.LocalPosition = Shape.LocalPosition;
    shape.LocalRotation = Shape.LocalRotation;
    shape.SphereRadius = Shape.SphereRadius;
    shape.BoxExtents = Shape.BoxExtents;
    const std::span<const CompoundSubShape3D> parts = compounds.Parts(Shape.CompoundId);
    // The copy has no bound of its own: it relies on the list fitting Compound, as those interned
    // through UsedParts do.
    std::copy(parts.begin(), parts.end(), shape.Compound.begin());
    return shape;
}

}  // namespace lockstep
