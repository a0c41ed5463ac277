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
    std::vector<ContactCandidate3D> scratch;
    FindContactPairs(scene, layers, pairs, scratch);
}

void FindContactPairs(const PhysicsScene3D& scene, const PhysicsLayers& layers,
                      std::vector<ContactPair3D>& pairs, std::vector<ContactCandidate3D>& found) {
    pairs.clear();
    const std::span<const SceneCollider3D> all = scene.Colliders();
    const size_t statics = scene.StaticCount();
    // A pair is found from its side with an active body (from the earlier one when both have one),
    // then the pairs are put in the order of a scan of every entity against the statics and every
    // later entity, so that the sort below sees exactly what such a scan would hand it.
    found.clear();
    constexpr uint32_t kEntityBase = 1u << 31;
    for (size_t i = statics; i < all.size(); ++i) {
        const SceneCollider3D& e = all[i];
        if (!e.HasActiveBody) continue;
        scene.ForEachNear(e.Bounds, [&](const SceneCollider3D& o) {
            if (o.StaticIndex >= 0) {
                if (layers.LayersCollide(e.Layer, o.Layer) && Touch(scene, e, o))
                    found.push_back(
                        {static_cast<uint32_t>(i), static_cast<uint32_t>(o.StaticIndex), MakePair(e, o)});
                return;
            }
            const auto j = static_cast<size_t>(&o - all.data());
            if (j == i || (o.HasActiveBody && j < i)) return;  // the same collider, or found from o
            // An entity with two colliders never touches itself.
            if (o.Entity == e.Entity) return;
            const SceneCollider3D& first = j < i ? o : e;
            const SceneCollider3D& second = j < i ? e : o;
            if (layers.LayersCollide(first.Layer, second.Layer) && Touch(scene, first, second)) {
                found.push_back({static_cast<uint32_t>(j < i ? j : i),
                                 kEntityBase + static_cast<uint32_t>(j < i ? i : j),
                                 MakePair(first, second)});
            }
        });
    }
    // Every candidate has a place of its own, so a list already in order is its own sort.
    auto foundLess = [](const ContactCandidate3D& a, const ContactCandidate3D& b) {
        return a.First != b.First ? a.First < b.First : a.Second < b.Second;
    };
    if (!std::is_sorted(found.begin(), found.end(), foundLess))
        std::sort(found.begin(), found.end(), foundLess);
    for (const ContactCandidate3D& f : found)
        pairs.push_back(f.Pair);
    // Pairs in strictly increasing order (the scene lists its entities in index order) are their own
    // sort and hold no pair twice. Otherwise: sorted, then one contact per pair of owners, even if an
    // owner were listed twice.
    const bool strictlyIncreasing =
        std::adjacent_find(pairs.begin(), pairs.end(), [](const ContactPair3D& a, const ContactPair3D& b) {
            return !ContactPairLess(a, b);
        }) == pairs.end();
    if (strictlyIncreasing) return;
    std::sort(pairs.begin(), pairs.end(), ContactPairLess);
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
