#pragma once
// The colliders of one frame placed in the world, for queries, the contact step and the character
// controller. Statics are placed once per map; entity colliders are either gathered afresh or kept in
// step with a frame one entity at a time (Physics3D does that). Statics and entity colliders each
// have a uniform grid on the ground plane, so a query looks only at what is near it; the answers are
// those of a scan over every collider. Everything here is plain fixed-point work in a fixed order.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/lockstep/EntityRef.h"
#include "platform/lockstep/PhysicsBody3D.h"
#include "platform/lockstep/PhysicsCollider3D.h"
#include "platform/lockstep/PhysicsLayers.h"
#include "platform/lockstep/Shape3D.h"
#include "platform/lockstep/StaticCollider3D.h"

namespace lockstep {

// Which kinds of collider a query reports.
enum QueryOptions3D : uint32_t {
    HitStatics = 1u << 0,
    HitKinematics = 1u << 1,  // entity colliders without a body or with a kinematic one
    HitDynamics = 1u << 2,
    HitTriggers = 1u << 3,
    HitAll = HitStatics | HitKinematics | HitDynamics | HitTriggers,
};

enum class ColliderKind3D : uint8_t { Static = 0, Kinematic = 1, Dynamic = 2 };

struct Hit3D {
    FPVector3 Point = physics::Zero3();  // ray hits only: where the ray enters the collider
    FP Distance = physics::FromRaw(0);   // ray hits only
    EntityRef Entity{};                  // none for statics
    int32_t StaticIndex = -1;            // index in the map's static colliders, -1 for entities
    int32_t Layer = 0;
    int16_t ShapeUserTag = 0;
    bool IsTrigger = false;
    bool IsStatic = false;
};

struct SceneCollider3D {
    EntityRef Entity{};
    int32_t StaticIndex = -1;
    int32_t Layer = 0;
    int16_t UserTag = 0;
    bool IsTrigger = false;
    // The entity has a body whose status is not None: it raises contacts.
    bool HasActiveBody = false;
    ColliderKind3D Kind = ColliderKind3D::Static;
    uint8_t PrimitiveCount = 0;
    uint32_t FirstPrimitive = 0;
    Aabb3D Bounds;
};

// Order of colliders for ties: statics by index, then entities by index and version.
[[nodiscard]] bool ColliderIdLess(EntityRef a, int32_t staticA, EntityRef b, int32_t staticB) noexcept;

class PhysicsScene3D {
public:
    // Places the map's static colliders; drops every collider placed before.
    void SetStatics(std::span<const StaticCollider3D> statics);
    // Drops the entity colliders, keeping the statics.
    void ClearEntities() noexcept;
    // Adds an enabled entity collider posed by its owner's transform; disabled ones are skipped.
    // `parts` are the compound parts of its shape (PhysicsCollider3D::Parts).
    void AddEntityCollider(EntityRef entity, const PhysicsCollider3D& collider, FPVector3 position,
                           FPQuaternion rotation, const PhysicsBody3D* body,
                           std::span<const CompoundSubShape3D> parts = {});

    // Keyed upkeep, for a scene whose entity colliders were added in increasing entity index (as a
    // gather from a frame adds them): places the entity's collider in the place of the one with the
    // same index, or in index order when there is none; a disabled or empty collider is removed.
    void SetEntityCollider(EntityRef entity, const PhysicsCollider3D& collider, FPVector3 position,
                           FPQuaternion rotation, const PhysicsBody3D* body,
                           std::span<const CompoundSubShape3D> parts = {});
    void RemoveEntityCollider(int32_t entityIndex);
    // Whether the entity colliders are in strictly increasing entity index, as keyed upkeep needs.
    [[nodiscard]] bool EntitiesInIndexOrder() const noexcept;

    // Every collider the ray meets within length, nearest first (ties by collider id). The direction
    // need not be unit length; a zero direction meets only colliders around the origin.
    void RaycastAll(FPVector3 origin, FPVector3 direction, FP length, int32_t layerMask, uint32_t options,
                    std::vector<Hit3D>& hits) const;
    // Every collider the shape overlaps at the pose, in collider-id order.
    void OverlapShape(const Shape3D& shape, FPVector3 position, FPQuaternion rotation, int32_t layerMask,
                      uint32_t options, std::vector<Hit3D>& hits) const;
    // Whether the shape overlaps any collider with this user tag that OverlapShape would report: the
    // answer of looking through its hits, without gathering them. Colliders with another tag are
    // passed over before their primitives are tested.
    [[nodiscard]] bool OverlapsTagged(const Shape3D& shape, FPVector3 position, FPQuaternion rotation,
                                      int32_t layerMask, uint32_t options, int16_t userTag) const;

    // Visits the colliders whose bounds meet the box: statics in index order, then entity colliders
    // in the order they were added. The visitor must not change this scene nor visit it again.
    template <class F>
    void ForEachNear(const Aabb3D& bounds, F&& visit) const {
        CollectStatics(bounds);
        for (uint32_t i : m_candidates)
            visit(m_colliders[i]);
        CollectEntities(bounds);
        for (uint32_t i : m_entityCandidates)
            visit(m_colliders[i]);
    }

    [[nodiscard]] std::span<const SceneCollider3D> Colliders() const noexcept { return m_colliders; }
    [[nodiscard]] std::span<const WorldPrimitive3D> Primitives(const SceneCollider3D& c) const noexcept {
        return {m_primitives.data() + c.FirstPrimitive, c.PrimitiveCount};
    }
    [[nodiscard]] size_t StaticCount() const noexcept { return m_staticCount; }

    [[nodiscard]] static bool Accepts(const SceneCollider3D& c, int32_t layerMask, uint32_t options) noexcept;
    [[nodiscard]] static Hit3D MakeHit(const SceneCollider3D& c) noexcept;

private:
    // A cell range of the entity grid; Big marks a collider listed apart because it covers many cells.
    struct CellRange {
        int32_t X0 = 0;
        int32_t X1 = -1;
        int32_t Z0 = 0;
        int32_t Z1 = -1;
        bool Big = false;
        friend bool operator==(const CellRange&, const CellRange&) = default;
    };

    void Append(SceneCollider3D entry, const Shape3D& shape, FPVector3 position, FPQuaternion rotation);
    // Appends the placed primitives (already in m_primitives from `first` on) as the entry's.
    void AppendPlaced(SceneCollider3D entry, size_t first, int count);
    void BuildStaticGrid();
    // The statics whose bounds meet the box, in index order, into m_candidates.
    void CollectStatics(const Aabb3D& bounds) const;
    // The entity colliders whose bounds meet the box, in scene order, into m_entityCandidates.
    void CollectEntities(const Aabb3D& bounds) const;
    void EntitiesChanged() noexcept;
    void BuildEntityIndex() const;
    void BuildEntityGrid() const;
    [[nodiscard]] CellRange EntityCells(const Aabb3D& bounds) const noexcept;
    void GridInsert(uint32_t position, const CellRange& range) const;
    void GridErase(uint32_t position, const CellRange& range) const;
    void CompactPrimitives();

    std::vector<SceneCollider3D> m_colliders;
    std::vector<WorldPrimitive3D> m_primitives;
    // Where a collider kept in step is placed before it takes its place (kept, so that placing one
    // does not first initialise room for eight parts).
    WorldPrimitives3D m_placed;
    size_t m_staticCount = 0;
    size_t m_staticPrimitiveCount = 0;

    // Uniform grid over the statics on the ground plane: cells of 2^m_gridShift raw units, each with
    // the statics whose bounds reach into it.
    int m_gridShift = 20;
    int64_t m_gridMinX = 0;
    int64_t m_gridMinZ = 0;
    int64_t m_gridCountX = 0;
    int64_t m_gridCountZ = 0;
    std::vector<uint32_t> m_cellStart;
    std::vector<uint32_t> m_cellItems;
    mutable std::vector<uint32_t> m_candidates;
    mutable std::vector<uint32_t> m_stamps;
    mutable uint32_t m_stamp = 0;

    // Entity colliders: position in m_colliders by entity index (-1 for none), valid while
    // m_entityIndexValid; primitives of replaced colliders left behind until the next compaction.
    mutable std::vector<int32_t> m_entityPosition;
    mutable bool m_entityIndexValid = false;
    mutable bool m_entityIndexOrdered = false;
    size_t m_unusedPrimitives = 0;

    // Uniform grid over the entity colliders, built on first use after a collider came or went and
    // kept up to date as colliders move. Coordinates outside it are clamped to its border cells.
    mutable bool m_entityGridValid = false;
    mutable int m_entityShift = 20;
    mutable int64_t m_entityMinX = 0;
    mutable int64_t m_entityMinZ = 0;
    mutable int64_t m_entityCountX = 0;
    mutable int64_t m_entityCountZ = 0;
    mutable std::vector<std::vector<uint32_t>> m_entityCells;
    mutable std::vector<uint32_t> m_bigEntities;
    mutable std::vector<CellRange> m_entityRanges;  // by position - m_staticCount
    mutable std::vector<uint32_t> m_entityCandidates;
    mutable std::vector<uint32_t> m_entityStamps;
    mutable uint32_t m_entityStamp = 0;
};

}  // namespace lockstep
