#pragma once
// Collision shapes of the 3D physics: spheres, boxes with a local pose, and compounds of up to eight
// ordered box or sphere parts (the room colliders: main box, then the Left, Right, Up and Down
// corridors). A shape is a plain value. An entity collider holds a ColliderShape3D instead: the same
// fields, with the compound parts kept by the run (CompoundParts3D) and named by an id.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/lockstep/FP.h"
#include "platform/lockstep/PhysicsMath.h"

namespace lockstep {

enum class Shape3DType : uint8_t { None = 0, Sphere = 1, Box = 2, Compound = 3 };

// One part of a compound shape, posed relative to the compound.
struct CompoundSubShape3D {
    Shape3DType Type = Shape3DType::None;  // Sphere or Box
    FPVector3 LocalPosition = physics::Zero3();
    FPQuaternion LocalRotation = physics::IdentityQ();
    FPVector3 BoxExtents = physics::Zero3();  // half extents
    FP SphereRadius = physics::FromRaw(0);
};

struct Shape3D {
    static constexpr int kMaxCompoundShapes = 8;

    Shape3DType Type = Shape3DType::None;
    uint8_t CompoundCount = 0;
    int16_t UserTag = 0;
    // Sphere centre, box centre or compound origin, relative to the owner's transform.
    FPVector3 LocalPosition = physics::Zero3();
    FPQuaternion LocalRotation = physics::IdentityQ();  // box and compound
    FP SphereRadius = physics::FromRaw(0);
    FPVector3 BoxExtents = physics::Zero3();  // half extents
    std::array<CompoundSubShape3D, kMaxCompoundShapes> Compound{};

    [[nodiscard]] static Shape3D CreateSphere(FP radius, FPVector3 centre = physics::Zero3(),
                                              int16_t userTag = 0);
    [[nodiscard]] static Shape3D CreateBox(FPVector3 extents, FPVector3 position = physics::Zero3(),
                                           FPQuaternion rotation = physics::IdentityQ(), int16_t userTag = 0);
    [[nodiscard]] static Shape3D CreateCompound(int16_t userTag = 0);

    // Appends a box part; false (and nothing added) when the compound is full or this is no compound.
    bool AddBox(FPVector3 extents, FPVector3 position = physics::Zero3(),
                FPQuaternion rotation = physics::IdentityQ());
    bool AddSphere(FP radius, FPVector3 position = physics::Zero3());
};

// The shape of an entity collider: a Shape3D whose parts are the list CompoundId of the run's
// CompoundParts3D (0 for none). Set it from a Shape3D with PhysicsCollider3D::SetShape.
struct ColliderShape3D {
    Shape3DType Type = Shape3DType::None;
    uint8_t CompoundCount = 0;
    int16_t UserTag = 0;
    int32_t CompoundId = 0;
    FPVector3 LocalPosition = physics::Zero3();
    FPQuaternion LocalRotation = physics::IdentityQ();
    FP SphereRadius = physics::FromRaw(0);
    FPVector3 BoxExtents = physics::Zero3();
};

// A sphere or a box placed in the world: what every shape test works on.
struct WorldPrimitive3D {
    Shape3DType Type = Shape3DType::None;
    FPVector3 Center = physics::Zero3();
    FPQuaternion Rotation = physics::IdentityQ();
    FPVector3 Extents = physics::Zero3();
    FP Radius = physics::FromRaw(0);
};

struct Aabb3D {
    FPVector3 Min = physics::Zero3();
    FPVector3 Max = physics::Zero3();
    // Inline: every query and contact test starts here.
    [[nodiscard]] bool Overlaps(const Aabb3D& o) const noexcept {
        return Min.X <= o.Max.X && o.Min.X <= Max.X && Min.Y <= o.Max.Y && o.Min.Y <= Max.Y &&
               Min.Z <= o.Max.Z && o.Min.Z <= Max.Z;
    }
    [[nodiscard]] static Aabb3D Union(const Aabb3D& a, const Aabb3D& b) noexcept;
};

using WorldPrimitives3D = std::array<WorldPrimitive3D, Shape3D::kMaxCompoundShapes>;

// Places the shape's parts at the owner pose; returns how many were written (0 for an empty shape).
int PlaceShape(const Shape3D& shape, FPVector3 position, FPQuaternion rotation,
               WorldPrimitives3D& out) noexcept;
// The same, appended to a list.
int PlaceShape(const Shape3D& shape, FPVector3 position, FPQuaternion rotation,
               std::vector<WorldPrimitive3D>& out);

// The same for a collider's shape with its parts (those past its count are not placed).
int PlaceShape(const ColliderShape3D& shape, std::span<const CompoundSubShape3D> parts, FPVector3 position,
               FPQuaternion rotation, WorldPrimitives3D& out) noexcept;
int PlaceShape(const ColliderShape3D& shape, std::span<const CompoundSubShape3D> parts, FPVector3 position,
               FPQuaternion rotation, std::vector<WorldPrimitive3D>& out);

[[nodiscard]] Aabb3D PrimitiveBounds(const WorldPrimitive3D& p) noexcept;

// Overlap of two placed primitives; touching counts as overlapping.
[[nodiscard]] bool PrimitivesOverlap(const WorldPrimitive3D& a, const WorldPrimitive3D& b) noexcept;

// Overlap of two shapes at their owners' poses: any part of one against any part of the other.
[[nodiscard]] bool ShapesOverlap(const Shape3D& a, FPVector3 positionA, FPQuaternion rotationA,
                                 const Shape3D& b, FPVector3 positionB, FPQuaternion rotationB) noexcept;

// Ray against a placed primitive: direction of unit length, hit distance in [0, maxDistance]. A ray
// that starts inside hits at distance 0.
[[nodiscard]] bool RaycastPrimitive(const WorldPrimitive3D& p, FPVector3 origin, FPVector3 direction,
                                    FP maxDistance, FP& distance) noexcept;

// How far a sphere sinks into a primitive and along which world normal (pointing out of the
// primitive) it must move to get free; false when they do not touch. Touching gives depth 0.
[[nodiscard]] bool SpherePenetration(FPVector3 center, FP radius, const WorldPrimitive3D& p,
                                     FPVector3& normal, FP& depth) noexcept;

}  // namespace lockstep
