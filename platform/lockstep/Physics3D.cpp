#include "platform/lockstep/Physics3D.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>

#include "platform/lockstep/CharacterController3D.h"
#include "platform/lockstep/Frame.h"
#include "platform/lockstep/FrameContext.h"
#include "platform/lockstep/Map.h"
#include "platform/lockstep/MapEntityLink.h"
#include "platform/lockstep/PhysicsBody3D.h"
#include "platform/lockstep/PhysicsCollider3D.h"
#include "platform/lockstep/PhysicsSignals3D.h"
#include "platform/lockstep/PhysicsState3D.h"
#include "platform/lockstep/Transform3D.h"

namespace lockstep {

namespace {

// Per-run physics data outside the frame: the layer table, the placed colliders of recent frames and
// scratch space. Nothing here is frame state; every frame of the run shares it.
struct SceneSlot {
    PhysicsScene3D Scene;
    AssetRef StaticsMap{};
    bool StaticsPlaced = false;
};

// What an entity's collider was placed from, to tell whether it must be placed again. A record of
// the cache's current build describes exactly what the scene holds for the entity; with any other
// build, or not Present, the scene holds nothing for it. The collider's used bytes are kept apart
// (CachedScene::PlacedColliders), as they are compared only after a collider write.
struct PlacedFrom {
    uint32_t Build = 0;
    bool Present = false;
    bool HasBody = false;
    bool IsKinematic = false;
    PhysicsBodyStatus Status = PhysicsBodyStatus::None;
    EntityRef Entity{};
    Transform3D Transform{};
};

// The Frame::TypeBit of the tracked types whose writes a settled suspect must notice beyond its
// transform (which it compares always).
struct TrackedTypes {
    uint64_t Collider = 0;
    uint64_t Body = 0;
};

// An entity that may be written until the tick ends, with its components as last looked up. Pool
// slots never move, and adding or removing a tracked component notes the entity as touched, which
// looks them up again; so between those the pointers stay right. Only the types touched in this tick
// can differ from what the entity was placed from, so only those are compared.
struct Suspect {
    // Settled: at its last check it stood as placed, its collider untouched in this tick, and At and
    // the body fields below are what it was placed from; until it is touched again only the
    // transform and the body can have moved.
    bool Settled = false;
    bool LookUp = true;
    // Released: no pointer handed out before is held any longer, so after its next check the entity
    // is no suspect until it is handed out again.
    bool Released = false;
    bool CheckBody = false;
    bool IsKinematic = false;
    PhysicsBodyStatus Status = PhysicsBodyStatus::None;
    int32_t Index = 0;
    const Transform3D* Transform = nullptr;
    const PhysicsBody3D* Body = nullptr;
    Transform3D At{};
    uint64_t Types = 0;  // Frame::TypeBit of the tracked types touched in this tick
    EntityRef Entity{};
    const PhysicsCollider3D* Collider = nullptr;
};

// A scene kept in step with one frame state (keyed by the frame's state serial, so a copy, a
// rollback or a loaded snapshot never finds it). Within a tick it places again only the entities the
// frame noted as touched; as a pointer handed out may be written until the tick ends, those stay
// suspect, and are compared with what they were placed from before every use, until the tick ends.
// A frame the cache does not hold takes over the least recently used scene, compared entity by
// entity with the frame (the states of one run are mostly alike: a rollback restores a frame a few
// ticks away from the last one).
struct CachedScene {
    SceneSlot Slot;
    uint64_t Serial = 0;  // 0: holds no frame
    int32_t Number = 0;
    uint64_t LastUse = 0;
    uint32_t Build = 0;
    bool Complete = false;  // Placed records every collider the scene holds (see PlacedFrom)
    std::vector<Suspect> Suspects;
    std::vector<int32_t> SuspectAt;                  // by entity index: 1 + position in Suspects, 0 for none
    std::vector<PlacedFrom> Placed;                  // by entity index
    std::vector<PhysicsCollider3D> PlacedColliders;  // by entity index, where Present
    const CompoundParts3D* Compounds = nullptr;      // the run's
};

struct PhysicsWorld3D {
    PhysicsLayers Layers = PhysicsLayers::CreateDefault();
    static constexpr size_t kCachedFrames = 4;
    std::array<CachedScene, kCachedFrames> Cached;
    uint64_t Uses = 0;
    bool TrackedKnown = false;
    TrackedTypes Tracked;
    // Scenes of queries made while a scene is held (a character move's callbacks): gathered afresh.
    std::vector<std::unique_ptr<SceneSlot>> Nested;
    size_t Held = 0;
    std::vector<ContactPair3D> Previous;
    std::vector<ContactPair3D> Current;
    std::vector<ContactCandidate3D> Candidates;
    std::vector<ContactEvent3D> Events;
};

PhysicsWorld3D& World(FrameContext& context) {
    return context.RunState<PhysicsWorld3D>();
}

// Places the map's statics when the slot holds another map's; true when it placed them (which drops
// the entity colliders).
bool PlaceStatics(const Frame& frame, SceneSlot& slot) {
    const AssetRef mapRef = frame.Map();
    if (slot.StaticsPlaced && slot.StaticsMap == mapRef) return false;
    const Map* map = frame.FindAsset<Map>(mapRef.Id);
    slot.Scene.SetStatics(map != nullptr ? std::span<const StaticCollider3D>(map->StaticColliders)
                                         : std::span<const StaticCollider3D>());
    slot.StaticsMap = mapRef;
    slot.StaticsPlaced = true;
    return true;
}

// Calls visit(index, entity, collider, transform, body) for every entity collider with a transform,
// in entity order, the order of a filter over the colliders; body may be null. Reads only: nothing
// is noted as touched.
template <class Visit>
void ForEachEntityCollider(const Frame& frame, Visit&& visit) {
    const int colliderId = frame.IdOf<PhysicsCollider3D>();
    const int transformId = frame.IdOf<Transform3D>();
    const int bodyId = frame.IdOf<PhysicsBody3D>();
    // Up to the last collider: the pool's count says how many there are.
    int32_t remaining = frame.ComponentCount(colliderId);
    const int32_t capacity = frame.EntityCapacity();
    for (int32_t index = 0; index < capacity && remaining > 0; ++index) {
        const EntityRef entity = frame.EntityAt(index);
        if (!entity.IsValid()) continue;
        const auto* collider = static_cast<const PhysicsCollider3D*>(frame.GetPointer(entity, colliderId));
        if (collider == nullptr) continue;
        --remaining;
        const auto* transform = static_cast<const Transform3D*>(frame.GetPointer(entity, transformId));
        if (transform == nullptr) continue;
        visit(index, entity, *collider, *transform,
              static_cast<const PhysicsBody3D*>(frame.GetPointer(entity, bodyId)));
    }
}

// Every enabled entity collider with a transform, in entity order.
void GatherEntities(const Frame& frame, PhysicsScene3D& scene) {
    scene.ClearEntities();
    const CompoundParts3D& compounds = frame.Context().Compounds();
    ForEachEntityCollider(frame, [&](int32_t, EntityRef entity, const PhysicsCollider3D& collider,
                                     const Transform3D& transform, const PhysicsBody3D* body) {
        scene.AddEntityCollider(entity, collider, transform.Position, transform.Rotation, body,
                                collider.Parts(compounds));
    });
}

static_assert(std::is_standard_layout_v<PhysicsCollider3D> &&
              std::is_trivially_copyable_v<PhysicsCollider3D>);

// All seven raw values alike, without a branch per value (this runs for every suspect on every query).
[[gnu::always_inline]] inline bool SameTransform(const Transform3D& a, const Transform3D& b) noexcept {
    const uint64_t differ = static_cast<uint64_t>(a.Position.X.RawValue ^ b.Position.X.RawValue) |
                            static_cast<uint64_t>(a.Position.Y.RawValue ^ b.Position.Y.RawValue) |
                            static_cast<uint64_t>(a.Position.Z.RawValue ^ b.Position.Z.RawValue) |
                            static_cast<uint64_t>(a.Rotation.X.RawValue ^ b.Rotation.X.RawValue) |
                            static_cast<uint64_t>(a.Rotation.Y.RawValue ^ b.Rotation.Y.RawValue) |
                            static_cast<uint64_t>(a.Rotation.Z.RawValue ^ b.Rotation.Z.RawValue) |
                            static_cast<uint64_t>(a.Rotation.W.RawValue ^ b.Rotation.W.RawValue);
    return differ == 0;
}

// Whether a collider has every field of the copy it was placed from (equal compound parts have one id
// in the run, so the ids say whether the parts are equal).
bool SameCollider(const PhysicsCollider3D& placed, const PhysicsCollider3D& now) noexcept {
    const ColliderShape3D& a = placed.Shape;
    const ColliderShape3D& b = now.Shape;
    return placed.Layer == now.Layer && placed.IsTrigger == now.IsTrigger &&
           placed.Disabled == now.Disabled && a.Type == b.Type && a.CompoundCount == b.CompoundCount &&
           a.UserTag == b.UserTag && a.CompoundId == b.CompoundId && a.LocalPosition == b.LocalPosition &&
           a.LocalRotation == b.LocalRotation && a.SphereRadius == b.SphereRadius &&
           a.BoxExtents == b.BoxExtents;
}

// The parts of a body that placing reads.
bool SameBody(const PlacedFrom& placed, const PhysicsBody3D* body) noexcept {
    if (body == nullptr) return !placed.HasBody;
    return placed.HasBody && placed.Status == body->Status && placed.IsKinematic == body->IsKinematic;
}

// Whether the scene holds the entity's collider as placed from exactly these components.
bool StandsAsPlaced(const CachedScene& cache, int32_t index, const PlacedFrom& placed, EntityRef entity,
                    const PhysicsCollider3D& collider, const Transform3D& transform,
                    const PhysicsBody3D* body) noexcept {
    return placed.Build == cache.Build && placed.Present && placed.Entity == entity &&
           SameTransform(placed.Transform, transform) && SameBody(placed, body) &&
           SameCollider(cache.PlacedColliders[static_cast<size_t>(index)], collider);
}

void Reserve(CachedScene& cache, int32_t index) {
    const auto at = static_cast<size_t>(index);
    if (cache.Placed.size() > at) return;
    cache.Placed.resize(at + 1);
    cache.PlacedColliders.resize(at + 1);
}

// Records what the entity's collider is placed from.
void Record(CachedScene& cache, int32_t index, EntityRef entity, const PhysicsCollider3D& collider,
            const Transform3D& transform, const PhysicsBody3D* body) {
    PlacedFrom& placed = cache.Placed[static_cast<size_t>(index)];
    placed.Build = cache.Build;
    placed.Present = true;
    placed.Entity = entity;
    std::memcpy(&placed.Transform, &transform, sizeof(Transform3D));
    cache.PlacedColliders[static_cast<size_t>(index)] = collider;
    placed.HasBody = body != nullptr;
    placed.Status = body != nullptr ? body->Status : PhysicsBodyStatus::None;
    placed.IsKinematic = body != nullptr && body->IsKinematic;
}

// Places the entity's collider again from its components as they are now (none when a pointer is
// null).
void Place(CachedScene& cache, int32_t index, EntityRef entity, const PhysicsCollider3D* collider,
           const Transform3D* transform, const PhysicsBody3D* body) {
    PlacedFrom& placed = cache.Placed[static_cast<size_t>(index)];
    if (collider == nullptr || transform == nullptr) {
        if (placed.Build == cache.Build && placed.Present) cache.Slot.Scene.RemoveEntityCollider(index);
        placed.Build = cache.Build;
        placed.Present = false;
        return;
    }
    cache.Slot.Scene.SetEntityCollider(entity, *collider, transform->Position, transform->Rotation, body,
                                       collider->Parts(*cache.Compounds));
    Record(cache, index, entity, *collider, *transform, body);
}

// The entity has no collider with a transform: the scene holds nothing for it.
void Drop(CachedScene& cache, int32_t index) {
    PlacedFrom& placed = cache.Placed[static_cast<size_t>(index)];
    if (placed.Build == cache.Build && !placed.Present) return;
    Place(cache, index, EntityRef{}, nullptr, nullptr, nullptr);
}

// Places the suspect again if what it is placed from changed, and settles it.
void Resync(const Frame& frame, CachedScene& cache, Suspect& suspect, const TrackedTypes& tracked) {
    if (suspect.LookUp) {
        suspect.LookUp = false;
        suspect.Entity = frame.EntityAt(suspect.Index);
        const bool alive = suspect.Entity.IsValid();
        suspect.Collider = alive ? frame.GetPointer<PhysicsCollider3D>(suspect.Entity) : nullptr;
        suspect.Transform = alive ? frame.GetPointer<Transform3D>(suspect.Entity) : nullptr;
        suspect.Body = alive ? frame.GetPointer<PhysicsBody3D>(suspect.Entity) : nullptr;
    }
    const PlacedFrom& placed = cache.Placed[static_cast<size_t>(suspect.Index)];
    const bool present = suspect.Collider != nullptr && suspect.Transform != nullptr;
    const bool stands = present ? StandsAsPlaced(cache, suspect.Index, placed, suspect.Entity,
                                                 *suspect.Collider, *suspect.Transform, suspect.Body)
                                : placed.Build == cache.Build && !placed.Present;
    if (!stands)
        Place(cache, suspect.Index, suspect.Entity, suspect.Collider, suspect.Transform, suspect.Body);
    suspect.Settled = present && (suspect.Types & tracked.Collider) == 0;
    suspect.At = placed.Transform;
    suspect.CheckBody = (suspect.Types & tracked.Body) != 0 && suspect.Body != nullptr;
    suspect.Status = placed.Status;
    suspect.IsKinematic = placed.IsKinematic;
}

// Whether a settled suspect still stands as placed: its transform and, when it was touched, its body.
[[gnu::always_inline]] inline bool StillSettled(const Suspect& s) noexcept {
    return SameTransform(s.At, *s.Transform) &&
           (!s.CheckBody || (s.Body->Status == s.Status && s.Body->IsKinematic == s.IsKinematic));
}

void ResyncAll(const Frame& frame, CachedScene& cache, const TrackedTypes& tracked) {
    bool anyReleased = false;
    for (Suspect& suspect : cache.Suspects) {
        anyReleased |= suspect.Released;
        if (suspect.Settled && StillSettled(suspect)) continue;
        Resync(frame, cache, suspect, tracked);
    }
    if (!anyReleased) return;
    // The released suspects had their last check: the others keep their order.
    size_t kept = 0;
    for (size_t i = 0; i < cache.Suspects.size(); ++i) {
        const Suspect& suspect = cache.Suspects[i];
        if (suspect.Released) {
            cache.SuspectAt[static_cast<size_t>(suspect.Index)] = 0;
            continue;
        }
        if (kept != i) cache.Suspects[kept] = suspect;
        cache.SuspectAt[static_cast<size_t>(suspect.Index)] = static_cast<int32_t>(kept + 1);
        ++kept;
    }
    cache.Suspects.resize(kept);
}

// Makes the entity a suspect for the types given. An entity that is one already is checked afresh
// only as far as the new touch calls for: its components are looked up again when one was added or
// removed (`layout`), and compared whole when its collider was handed out; a settled suspect touched
// only in its transform or body stays settled, as those are what a settled suspect compares anyway.
void AddSuspect(CachedScene& cache, int32_t index, uint64_t types, bool layout, const TrackedTypes& tracked) {
    const auto at = static_cast<size_t>(index);
    if (cache.SuspectAt.size() <= at) cache.SuspectAt.resize(at + 1, 0);
    Reserve(cache, index);
    int32_t& position = cache.SuspectAt[at];
    if (position != 0) {
        Suspect& suspect = cache.Suspects[static_cast<size_t>(position - 1)];
        suspect.Released = false;
        suspect.Types |= types;
        if (layout) suspect.LookUp = true;
        if (layout || (types & tracked.Collider) != 0)
            suspect.Settled = false;
        else if (suspect.Settled)
            suspect.CheckBody = (suspect.Types & tracked.Body) != 0 && suspect.Body != nullptr;
        return;
    }
    Suspect suspect;
    suspect.Index = index;
    suspect.Types = types;
    cache.Suspects.push_back(suspect);
    position = static_cast<int32_t>(cache.Suspects.size());
}

void ClearSuspects(CachedScene& cache) {
    for (const Suspect& suspect : cache.Suspects)
        cache.SuspectAt[static_cast<size_t>(suspect.Index)] = 0;
    cache.Suspects.clear();
}

// Places every entity collider of the frame afresh, recording each.
void Rebuild(const Frame& frame, CachedScene& cache) {
    PhysicsScene3D& scene = cache.Slot.Scene;
    scene.ClearEntities();
    ++cache.Build;
    ForEachEntityCollider(frame, [&](int32_t index, EntityRef entity, const PhysicsCollider3D& collider,
                                     const Transform3D& transform, const PhysicsBody3D* body) {
        scene.AddEntityCollider(entity, collider, transform.Position, transform.Rotation, body,
                                collider.Parts(*cache.Compounds));
        Reserve(cache, index);
        Record(cache, index, entity, collider, transform, body);
    });
    cache.Complete = scene.EntitiesInIndexOrder();
}

// Brings a complete scene of another state of the run in step with the frame, entity by entity.
void TakeOver(const Frame& frame, CachedScene& cache) {
    int32_t next = 0;  // entities below it are done
    ForEachEntityCollider(frame, [&](int32_t index, EntityRef entity, const PhysicsCollider3D& collider,
                                     const Transform3D& transform, const PhysicsBody3D* body) {
        Reserve(cache, index);
        for (; next < index; ++next)
            Drop(cache, next);
        next = index + 1;
        if (!StandsAsPlaced(cache, index, cache.Placed[static_cast<size_t>(index)], entity, collider,
                            transform, body))
            Place(cache, index, entity, &collider, &transform, body);
    });
    for (auto end = static_cast<int32_t>(cache.Placed.size()); next < end; ++next)
        Drop(cache, next);
}

const TrackedTypes& Tracked(const Frame& frame, PhysicsWorld3D& world) {
    if (!world.TrackedKnown) {
        world.Tracked.Collider = Frame::TypeBit(frame.IdOf<PhysicsCollider3D>());
        world.Tracked.Body = Frame::TypeBit(frame.IdOf<PhysicsBody3D>());
        world.TrackedKnown = true;
    }
    return world.Tracked;
}

// The cached scene of the frame, brought up to date.
PhysicsScene3D& CachedSceneOf(Frame& frame, PhysicsWorld3D& world) {
    const uint64_t serial = frame.StateSerial();
    CachedScene* cache = nullptr;
    for (CachedScene& c : world.Cached) {
        if (c.Serial == serial) cache = &c;
    }
    if (cache == nullptr) {
        cache = &world.Cached[0];
        for (CachedScene& c : world.Cached) {
            if (c.LastUse < cache->LastUse) cache = &c;
        }
        cache->Serial = 0;
    }
    cache->LastUse = ++world.Uses;
    cache->Compounds = &frame.Context().Compounds();
    const TrackedTypes& tracked = Tracked(frame, world);
    const bool newMap = PlaceStatics(frame, cache->Slot);
    PhysicsScene3D& scene = cache->Slot.Scene;
    if (cache->Serial != serial || newMap) {
        ClearSuspects(*cache);
        if (newMap || !cache->Complete) {
            Rebuild(frame, *cache);
        } else {
            TakeOver(frame, *cache);
        }
        cache->Number = frame.Number();
        // Only a scene in entity order can be kept in step; otherwise gather again next time.
        cache->Serial = cache->Complete ? serial : 0;
    } else if (cache->Number != frame.Number()) {
        // A new tick: what was written after the last query of the previous one is caught here, then
        // the pointers of that tick are gone.
        ResyncAll(frame, *cache, tracked);
        ClearSuspects(*cache);
        cache->Number = frame.Number();
    }
    for (int32_t index : frame.TouchedEntities())
        AddSuspect(*cache, index, frame.TouchedTypes(index), frame.TouchedLayout(index), tracked);
    frame.ClearTouched();
    ResyncAll(frame, *cache, tracked);
    return scene;
}

// The scene for a query: the frame's cached scene, or a fresh one while another is held.
PhysicsScene3D& SceneFor(Frame& frame, PhysicsWorld3D& world) {
    if (world.Held == 0) return CachedSceneOf(frame, world);
    while (world.Nested.size() < world.Held)
        world.Nested.push_back(std::make_unique<SceneSlot>());
    SceneSlot& slot = *world.Nested[world.Held - 1];
    PlaceStatics(frame, slot);
    GatherEntities(frame, slot.Scene);
    return slot.Scene;
}

void Raise(Frame& frame, const ContactEvent3D& e) {
    switch (e.Signal) {
        case ContactSignal3D::CollisionEnter:
            frame.Signal<ISignalOnCollisionEnter3D>(
                [&](ISignalOnCollisionEnter3D& s) { s.OnCollisionEnter3D(frame, e.Info); });
            break;
        case ContactSignal3D::CollisionExit:
            frame.Signal<ISignalOnCollisionExit3D>(
                [&](ISignalOnCollisionExit3D& s) { s.OnCollisionExit3D(frame, e.Info); });
            break;
        case ContactSignal3D::TriggerEnter:
            frame.Signal<ISignalOnTriggerEnter3D>(
                [&](ISignalOnTriggerEnter3D& s) { s.OnTriggerEnter3D(frame, e.Info); });
            break;
        case ContactSignal3D::TriggerStay:
            frame.Signal<ISignalOnTrigger3D>([&](ISignalOnTrigger3D& s) { s.OnTrigger3D(frame, e.Info); });
            break;
        case ContactSignal3D::TriggerExit:
            frame.Signal<ISignalOnTriggerExit3D>(
                [&](ISignalOnTriggerExit3D& s) { s.OnTriggerExit3D(frame, e.Info); });
            break;
    }
}

}  // namespace

void Physics3D::RegisterComponents(ComponentRegistry& registry) {
    // The physics keeps placed colliders outside the frame, so it needs to know what is written.
    ComponentOptions tracked;
    tracked.TrackWrites = true;
    registry.Register<Transform3D>("Transform3D", tracked);
    registry.Register<PhysicsCollider3D>("PhysicsCollider3D", tracked);
    registry.Register<PhysicsBody3D>("PhysicsBody3D", tracked);
    registry.Register<CharacterController3D>("CharacterController3D");
    registry.Register<MapEntityLink>("MapEntityLink");
    ComponentOptions singleton;
    singleton.Singleton = true;
    registry.Register<PhysicsState3D>("PhysicsState3D", singleton);
}

void Physics3D::PointersReleased(Frame& frame) {
    PhysicsWorld3D& world = World(frame.Context());
    // While a scene is held its queries gather afresh; the frame's notes stay for the cached scene.
    if (world.Held != 0) return;
    CachedScene* cache = nullptr;
    for (CachedScene& c : world.Cached) {
        if (c.Serial == frame.StateSerial()) cache = &c;
    }
    // Without a scene in step with this state, the next query starts afresh from the frame's notes.
    if (cache == nullptr) return;
    // In a new tick the suspects of the last one are released too, as its first query would.
    cache->Number = frame.Number();
    const TrackedTypes& tracked = Tracked(frame, world);
    for (int32_t index : frame.TouchedEntities())
        AddSuspect(*cache, index, frame.TouchedTypes(index), frame.TouchedLayout(index), tracked);
    frame.ClearTouched();
    for (Suspect& suspect : cache->Suspects)
        suspect.Released = true;
}

void Physics3D::SetLayers(FrameContext& context, PhysicsLayers layers) {
    World(context).Layers = std::move(layers);
}

const PhysicsLayers& Physics3D::Layers(Frame& frame) {
    return World(frame.Context()).Layers;
}

const PhysicsScene3D& Physics3D::Scene(Frame& frame) {
    return SceneFor(frame, World(frame.Context()));
}

void Physics3D::GatherScene(const Frame& frame, PhysicsScene3D& scene, bool placeStatics) {
    if (placeStatics) {
        const Map* map = frame.FindAsset<Map>(frame.Map().Id);
        scene.SetStatics(map != nullptr ? std::span<const StaticCollider3D>(map->StaticColliders)
                                        : std::span<const StaticCollider3D>());
    }
    GatherEntities(frame, scene);
}

Physics3D::SceneLease::SceneLease(Frame& frame) : m_frame(frame) {
    PhysicsWorld3D& world = World(frame.Context());
    m_scene = &SceneFor(frame, world);
    ++world.Held;
}

Physics3D::SceneLease::~SceneLease() {
    --World(m_frame.Context()).Held;
}

void Physics3D::RaycastAll(Frame& frame, FPVector3 origin, FPVector3 direction, FP length, int32_t layerMask,
                           uint32_t options, std::vector<Hit3D>& hits) {
    Scene(frame).RaycastAll(origin, direction, length, layerMask, options, hits);
}

void Physics3D::OverlapShape(Frame& frame, const Shape3D& shape, FPVector3 position, FPQuaternion rotation,
                             int32_t layerMask, uint32_t options, std::vector<Hit3D>& hits) {
    Scene(frame).OverlapShape(shape, position, rotation, layerMask, options, hits);
}

bool Physics3D::OverlapsTagged(Frame& frame, const Shape3D& shape, FPVector3 position, FPQuaternion rotation,
                               int32_t layerMask, uint32_t options, int16_t userTag) {
    return Scene(frame).OverlapsTagged(shape, position, rotation, layerMask, options, userTag);
}

void Physics3D::Step(Frame& frame) {
    PhysicsWorld3D& world = World(frame.Context());
    FindContactPairs(SceneFor(frame, world), world.Layers, world.Current, world.Candidates);

    PhysicsState3D* state = frame.GetOrAddSingleton<PhysicsState3D>();
    if (state == nullptr) return;  // no entity free for the state: no contacts this tick
    world.Previous.clear();
    {
        QList<ContactPair3D> stored = frame.ResolveList<ContactPair3D>(state->ContactsPtr);
        for (int32_t i = 0; i < stored.Count(); ++i)
            world.Previous.push_back(stored[i]);
    }
    // Written sorted by the step; a set read from elsewhere (a snapshot) is put in order again.
    if (!std::is_sorted(world.Previous.begin(), world.Previous.end(), ContactPairLess)) {
        std::sort(world.Previous.begin(), world.Previous.end(), ContactPairLess);
    }
    world.Events.clear();
    DiffContacts(
        world.Previous, world.Current, [&](EntityRef e) { return frame.Exists(e); }, world.Events);

    // Store the new set before any handler runs, so that what a handler does cannot change it.
    if (state->ContactsPtr.IsNone()) {
        const auto capacity = static_cast<int32_t>(world.Current.size() < 16 ? 16 : world.Current.size());
        state->ContactsPtr = frame.AllocateList<ContactPair3D>(capacity);
    }
    QList<ContactPair3D> stored = frame.ResolveList<ContactPair3D>(state->ContactsPtr);
    stored.Clear();
    for (const ContactPair3D& p : world.Current)
        stored.Add(p);

    for (const ContactEvent3D& e : world.Events)
        Raise(frame, e);
}

}  // namespace lockstep
