#include "platform/lockstep/PhysicsScene3D.h"

#include <algorithm>

namespace lockstep {

using namespace physics;

bool ColliderIdLess(EntityRef a, int32_t staticA, EntityRef b, int32_t staticB) noexcept {
    const bool aStatic = staticA >= 0;
    const bool bStatic = staticB >= 0;
    if (aStatic != bStatic) return aStatic;
    if (aStatic) return staticA < staticB;
    if (a.Index != b.Index) return a.Index < b.Index;
    return a.Version < b.Version;
}

namespace {
bool HitIdLess(const Hit3D& a, const Hit3D& b) noexcept {
    return ColliderIdLess(a.Entity, a.StaticIndex, b.Entity, b.StaticIndex);
}
}  // namespace

void PhysicsScene3D::SetStatics(std::span<const StaticCollider3D> statics) {
    m_colliders.clear();
    m_primitives.clear();
    for (size_t i = 0; i < statics.size(); ++i) {
        const StaticCollider3D& s = statics[i];
        SceneCollider3D entry;
        entry.StaticIndex = static_cast<int32_t>(i);
        entry.Layer = s.Layer;
        entry.UserTag = s.Shape.UserTag;
        entry.IsTrigger = s.IsTrigger;
        entry.Kind = ColliderKind3D::Static;
        Append(entry, s.Shape, s.Position, s.Rotation);
    }
    m_staticCount = m_colliders.size();
    m_staticPrimitiveCount = m_primitives.size();
    BuildStaticGrid();
}

void PhysicsScene3D::ClearEntities() noexcept {
    m_colliders.resize(m_staticCount);
    m_primitives.resize(m_staticPrimitiveCount);
}

void PhysicsScene3D::AddEntityCollider(EntityRef entity, const PhysicsCollider3D& collider,
                                       FPVector3 position, FPQuaternion rotation, const PhysicsBody3D* body) {
    if (collider.Disabled) return;
    SceneCollider3D entry;
    entry.Entity = entity;
    entry.Layer = collider.Layer;
    entry.UserTag = collider.Shape.UserTag;
    entry.IsTrigger = collider.IsTrigger;
    entry.HasActiveBody = body != nullptr && body->TakesPart();
    entry.Kind = body != nullptr && !body->IsKinematic ? ColliderKind3D::Dynamic : ColliderKind3D::Kinematic;
    Append(entry, collider.Shape, position, rotation);
}

void PhysicsScene3D::Append(SceneCollider3D entry, const Shape3D& shape, FPVector3 position,
                            FPQuaternion rotation) {
    const size_t first = m_primitives.size();
    const int count = PlaceShape(shape, position, rotation, m_primitives);
    if (count == 0) return;
    entry.FirstPrimitive = static_cast<uint32_t>(first);
    entry.PrimitiveCount = static_cast<uint8_t>(count);
    entry.Bounds = PrimitiveBounds(m_primitives[first]);
    for (size_t i = first + 1; i < m_primitives.size(); ++i) {
        entry.Bounds = Aabb3D::Union(entry.Bounds, PrimitiveBounds(m_primitives[i]));
    }
    m_colliders.push_back(entry);
}

namespace {

// Cell of a raw coordinate: floor division by the cell size.
int64_t Cell(FP v, int shift) noexcept {
    return Raw(v) >> shift;
}

constexpr int64_t kMaxGridCells = 1 << 14;

}  // namespace

void PhysicsScene3D::BuildStaticGrid() {
    m_cellStart.clear();
    m_cellItems.clear();
    m_stamps.assign(m_staticCount, 0);
    m_stamp = 0;
    m_gridCountX = m_gridCountZ = 0;
    if (m_staticCount == 0) return;
    Aabb3D all = m_colliders[0].Bounds;
    for (size_t i = 1; i < m_staticCount; ++i)
        all = Aabb3D::Union(all, m_colliders[i].Bounds);
    m_gridShift = 20;  // cells of 16 units
    for (;;) {
        m_gridMinX = Cell(all.Min.X, m_gridShift);
        m_gridMinZ = Cell(all.Min.Z, m_gridShift);
        m_gridCountX = Cell(all.Max.X, m_gridShift) - m_gridMinX + 1;
        m_gridCountZ = Cell(all.Max.Z, m_gridShift) - m_gridMinZ + 1;
        if (m_gridCountX * m_gridCountZ <= kMaxGridCells || m_gridShift >= 46) break;
        ++m_gridShift;
    }
    const auto cells = static_cast<size_t>(m_gridCountX * m_gridCountZ);
    std::vector<uint32_t> counts(cells + 1, 0);
    auto forCells = [&](const Aabb3D& b, auto&& f) {
        for (int64_t z = Cell(b.Min.Z, m_gridShift); z <= Cell(b.Max.Z, m_gridShift); ++z) {
            for (int64_t x = Cell(b.Min.X, m_gridShift); x <= Cell(b.Max.X, m_gridShift); ++x) {
                f(static_cast<size_t>((z - m_gridMinZ) * m_gridCountX + (x - m_gridMinX)));
            }
        }
    };
    for (size_t i = 0; i < m_staticCount; ++i)
        forCells(m_colliders[i].Bounds, [&](size_t c) { ++counts[c + 1]; });
    for (size_t c = 0; c < cells; ++c)
        counts[c + 1] += counts[c];
    m_cellStart = counts;
    m_cellItems.assign(counts[cells], 0);
    std::vector<uint32_t> fill(counts.begin(), counts.end() - 1);
    for (size_t i = 0; i < m_staticCount; ++i) {
        forCells(m_colliders[i].Bounds, [&](size_t c) { m_cellItems[fill[c]++] = static_cast<uint32_t>(i); });
    }
}

void PhysicsScene3D::CollectStatics(const Aabb3D& bounds) const {
    m_candidates.clear();
    if (m_gridCountX == 0) return;
    const int64_t x0 = std::max(Cell(bounds.Min.X, m_gridShift), m_gridMinX);
    const int64_t x1 = std::min(Cell(bounds.Max.X, m_gridShift), m_gridMinX + m_gridCountX - 1);
    const int64_t z0 = std::max(Cell(bounds.Min.Z, m_gridShift), m_gridMinZ);
    const int64_t z1 = std::min(Cell(bounds.Max.Z, m_gridShift), m_gridMinZ + m_gridCountZ - 1);
    if (x0 > x1 || z0 > z1) return;
    if ((x1 - x0 + 1) * (z1 - z0 + 1) > static_cast<int64_t>(m_staticCount)) {
        // A box over much of the map (a long ray): looking at every static is cheaper.
        for (size_t i = 0; i < m_staticCount; ++i) {
            if (m_colliders[i].Bounds.Overlaps(bounds)) m_candidates.push_back(static_cast<uint32_t>(i));
        }
        return;
    }
    if (++m_stamp == 0) {
        std::fill(m_stamps.begin(), m_stamps.end(), 0);
        m_stamp = 1;
    }
    for (int64_t z = z0; z <= z1; ++z) {
        for (int64_t x = x0; x <= x1; ++x) {
            const auto cell = static_cast<size_t>((z - m_gridMinZ) * m_gridCountX + (x - m_gridMinX));
            for (uint32_t k = m_cellStart[cell]; k < m_cellStart[cell + 1]; ++k) {
                const uint32_t i = m_cellItems[k];
                if (m_stamps[i] == m_stamp) continue;
                m_stamps[i] = m_stamp;
                if (m_colliders[i].Bounds.Overlaps(bounds)) m_candidates.push_back(i);
            }
        }
    }
    std::sort(m_candidates.begin(), m_candidates.end());
}

bool PhysicsScene3D::Accepts(const SceneCollider3D& c, int32_t layerMask, uint32_t options) noexcept {
    if ((layerMask & LayerBit(c.Layer)) == 0) return false;
    if (c.IsTrigger && (options & HitTriggers) == 0) return false;
    switch (c.Kind) {
        case ColliderKind3D::Static:
            return (options & HitStatics) != 0;
        case ColliderKind3D::Kinematic:
            return (options & HitKinematics) != 0;
        case ColliderKind3D::Dynamic:
            return (options & HitDynamics) != 0;
    }
    return false;
}

Hit3D PhysicsScene3D::MakeHit(const SceneCollider3D& c) noexcept {
    Hit3D hit;
    hit.Entity = c.Entity;
    hit.StaticIndex = c.StaticIndex;
    hit.Layer = c.Layer;
    hit.ShapeUserTag = c.UserTag;
    hit.IsTrigger = c.IsTrigger;
    hit.IsStatic = c.StaticIndex >= 0;
    return hit;
}

void PhysicsScene3D::RaycastAll(FPVector3 origin, FPVector3 direction, FP length, int32_t layerMask,
                                uint32_t options, std::vector<Hit3D>& hits) const {
    hits.clear();
    if (Raw(length) < 0) return;
    const FPVector3 dir = Normalize(direction);
    const FPVector3 end = Add(origin, Scale(dir, length));
    const Aabb3D rayBounds{MinV(origin, end), MaxV(origin, end)};
    ForEachNear(rayBounds, [&](const SceneCollider3D& c) {
        if (!Accepts(c, layerMask, options)) return;
        bool any = false;
        FP best = length;
        for (const WorldPrimitive3D& p : Primitives(c)) {
            FP t;
            if (RaycastPrimitive(p, origin, dir, length, t) && (!any || t < best)) {
                best = t;
                any = true;
            }
        }
        if (!any) return;
        Hit3D hit = MakeHit(c);
        hit.Distance = best;
        hit.Point = Add(origin, Scale(dir, best));
        hits.push_back(hit);
    });
    std::sort(hits.begin(), hits.end(), [](const Hit3D& a, const Hit3D& b) {
        if (a.Distance != b.Distance) return a.Distance < b.Distance;
        return HitIdLess(a, b);
    });
}

void PhysicsScene3D::OverlapShape(const Shape3D& shape, FPVector3 position, FPQuaternion rotation,
                                  int32_t layerMask, uint32_t options, std::vector<Hit3D>& hits) const {
    hits.clear();
    WorldPrimitives3D query;
    const int count = PlaceShape(shape, position, rotation, query);
    if (count == 0) return;
    Aabb3D bounds = PrimitiveBounds(query[0]);
    for (int i = 1; i < count; ++i)
        bounds = Aabb3D::Union(bounds, PrimitiveBounds(query[i]));
    ForEachNear(bounds, [&](const SceneCollider3D& c) {
        if (!Accepts(c, layerMask, options)) return;
        bool overlaps = false;
        for (const WorldPrimitive3D& p : Primitives(c)) {
            for (int i = 0; i < count && !overlaps; ++i)
                overlaps = PrimitivesOverlap(query[i], p);
            if (overlaps) break;
        }
        if (overlaps) hits.push_back(MakeHit(c));
    });
    std::sort(hits.begin(), hits.end(), HitIdLess);
}

}  // namespace lockstep
