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
    WorldPrimitives3D placed;
    const int count = PlaceShape(shape, position, rotation, placed);
    if (count == 0) return;
    entry.FirstPrimitive = static_cast<uint32_t>(m_primitives.size());
    entry.PrimitiveCount = static_cast<uint8_t>(count);
    entry.Bounds = PrimitiveBounds(placed[0]);
    for (int i = 0; i < count; ++i) {
        m_primitives.push_back(placed[i]);
        if (i > 0) entry.Bounds = Aabb3D::Union(entry.Bounds, PrimitiveBounds(placed[i]));
    }
    m_colliders.push_back(entry);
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
    for (const SceneCollider3D& c : m_colliders) {
        if (!Accepts(c, layerMask, options) || !c.Bounds.Overlaps(rayBounds)) continue;
        bool any = false;
        FP best = length;
        for (const WorldPrimitive3D& p : Primitives(c)) {
            FP t;
            if (RaycastPrimitive(p, origin, dir, length, t) && (!any || t < best)) {
                best = t;
                any = true;
            }
        }
        if (!any) continue;
        Hit3D hit = MakeHit(c);
        hit.Distance = best;
        hit.Point = Add(origin, Scale(dir, best));
        hits.push_back(hit);
    }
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
    for (const SceneCollider3D& c : m_colliders) {
        if (!Accepts(c, layerMask, options) || !c.Bounds.Overlaps(bounds)) continue;
        bool overlaps = false;
        for (const WorldPrimitive3D& p : Primitives(c)) {
            for (int i = 0; i < count && !overlaps; ++i)
                overlaps = PrimitivesOverlap(query[i], p);
            if (overlaps) break;
        }
        if (overlaps) hits.push_back(MakeHit(c));
    }
    std::sort(hits.begin(), hits.end(), HitIdLess);
}

}  // namespace lockstep
