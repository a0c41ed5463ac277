#include "platform/lockstep/PhysicsContacts3D.h"

#include <algorithm>

namespace lockstep {

namespace {

bool EntityLess(EntityRef a, EntityRef b) noexcept {
    if (a.Index != b.Index) return a.Index < b.Index;
    return a.Version < b.Version;
}

bool Touch(const PhysicsScene3D& scene, const SceneCollider3D& a, const SceneCollider3D& b) noexcept {
    if (!a.Bounds.Overlaps(b.Bounds)) return false;
    for (const WorldPrimitive3D& pa : scene.Primitives(a)) {
        for (const WorldPrimitive3D& pb : scene.Primitives(b)) {
            if (PrimitivesOverlap(pa, pb)) return true;
        }
    }
    return false;
}

ContactPair3D MakePair(const SceneCollider3D& first, const SceneCollider3D& second) noexcept {
    // first is an entity; second an entity or a static.
    const bool swap = second.StaticIndex < 0 && EntityLess(second.Entity, first.Entity);
    const SceneCollider3D& a = swap ? second : first;
    const SceneCollider3D& b = swap ? first : second;
    ContactPair3D p;
    p.A = a.Entity;
    p.B = b.StaticIndex < 0 ? b.Entity : EntityRef{};
    p.StaticIndex = b.StaticIndex;
    p.LayerA = a.Layer;
    p.LayerB = b.Layer;
    p.TagA = a.UserTag;
    p.TagB = b.UserTag;
    p.IsTrigger = (a.IsTrigger || b.IsTrigger) ? 1 : 0;
    return p;
}

}  // namespace

bool ContactPairLess(const ContactPair3D& a, const ContactPair3D& b) noexcept {
    if (a.A.Index != b.A.Index) return a.A.Index < b.A.Index;
    if (a.A.Version != b.A.Version) return a.A.Version < b.A.Version;
    // Statics before entities, like the collider-id order of the queries.
    const bool aStatic = a.StaticIndex >= 0;
    const bool bStatic = b.StaticIndex >= 0;
    if (aStatic != bStatic) return aStatic;
    if (aStatic) return a.StaticIndex < b.StaticIndex;
    return EntityLess(a.B, b.B);
}

bool SameContactPair(const ContactPair3D& a, const ContactPair3D& b) noexcept {
    return !ContactPairLess(a, b) && !ContactPairLess(b, a);
}

void FindContactPairs(const PhysicsScene3D& scene, const PhysicsLayers& layers,
                      std::vector<ContactPair3D>& pairs) {
    pairs.clear();
    const std::span<const SceneCollider3D> all = scene.Colliders();
    const size_t statics = scene.StaticCount();
    for (size_t i = statics; i < all.size(); ++i) {
        const SceneCollider3D& e = all[i];
        // Entity against statics: only an entity with an active body raises contacts with the map.
        if (e.HasActiveBody) {
            scene.ForEachNear(e.Bounds, [&](const SceneCollider3D& st) {
                if (st.StaticIndex < 0) return;  // entities are paired below
                if (layers.LayersCollide(e.Layer, st.Layer) && Touch(scene, e, st))
                    pairs.push_back(MakePair(e, st));
            });
        }
        for (size_t j = i + 1; j < all.size(); ++j) {
            const SceneCollider3D& o = all[j];
            if (!e.HasActiveBody && !o.HasActiveBody) continue;
            // An entity with two colliders never touches itself.
            if (o.Entity == e.Entity) continue;
            if (layers.LayersCollide(e.Layer, o.Layer) && Touch(scene, e, o)) pairs.push_back(MakePair(e, o));
        }
    }
    std::sort(pairs.begin(), pairs.end(), ContactPairLess);
    // One contact per pair of owners, even if an owner were listed twice.
    pairs.erase(std::unique(pairs.begin(), pairs.end(), SameContactPair), pairs.end());
}

namespace detail {

void EmitContact(const ContactPair3D& pair, ContactSignal3D signal, bool sideA, bool sideB,
                 std::vector<ContactEvent3D>& events) {
    const bool isStatic = pair.StaticIndex >= 0;
    if (sideA) {
        ContactEvent3D e;
        e.Signal = signal;
        e.Info.Entity = pair.A;
        e.Info.Other = pair.B;
        e.Info.IsStatic = isStatic;
        e.Info.StaticIndex = pair.StaticIndex;
        e.Info.ShapeUserTag = pair.TagA;
        e.Info.OtherShapeUserTag = pair.TagB;
        e.Info.OtherLayer = pair.LayerB;
        events.push_back(e);
    }
    if (sideB && !isStatic) {
        ContactEvent3D e;
        e.Signal = signal;
        e.Info.Entity = pair.B;
        e.Info.Other = pair.A;
        e.Info.ShapeUserTag = pair.TagB;
        e.Info.OtherShapeUserTag = pair.TagA;
        e.Info.OtherLayer = pair.LayerA;
        events.push_back(e);
    }
}

}  // namespace detail

}  // namespace lockstep
