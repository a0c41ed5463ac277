#include "platform/lockstep/Physics3D.h"

#include <algorithm>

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

// Per-run physics data outside the frame: the layer table, the placed statics of the current map
// and scratch space. Nothing here is frame state; every frame of the run shares it.
struct SceneSlot {
    PhysicsScene3D Scene;
    AssetRef StaticsMap{};
    bool StaticsPlaced = false;
};

struct PhysicsWorld3D {
    PhysicsLayers Layers = PhysicsLayers::CreateDefault();
    // One scene per level of held scenes; queries use the first free level.
    std::vector<std::unique_ptr<SceneSlot>> Scenes;
    size_t Held = 0;
    std::vector<ContactPair3D> Previous;
    std::vector<ContactPair3D> Current;
    std::vector<ContactEvent3D> Events;
};

PhysicsWorld3D& World(FrameContext& context) {
    return context.RunState<PhysicsWorld3D>();
}

// Gathers the frame's colliders into the first free scene and returns it.
PhysicsScene3D& Gather(Frame& frame, PhysicsWorld3D& world) {
    while (world.Scenes.size() <= world.Held)
        world.Scenes.push_back(std::make_unique<SceneSlot>());
    SceneSlot& slot = *world.Scenes[world.Held];
    PhysicsScene3D& scene = slot.Scene;
    const AssetRef mapRef = frame.Map();
    if (!slot.StaticsPlaced || slot.StaticsMap != mapRef) {
        const Map* map = frame.FindAsset<Map>(mapRef.Id);
        scene.SetStatics(map != nullptr ? std::span<const StaticCollider3D>(map->StaticColliders)
                                        : std::span<const StaticCollider3D>());
        slot.StaticsMap = mapRef;
        slot.StaticsPlaced = true;
    }
    scene.ClearEntities();
    auto filter = frame.Filter<PhysicsCollider3D, Transform3D>();
    EntityRef entity;
    PhysicsCollider3D* collider = nullptr;
    Transform3D* transform = nullptr;
    while (filter.Next(&entity, &collider, &transform)) {
        scene.AddEntityCollider(entity, *collider, transform->Position, transform->Rotation,
                                frame.GetPointer<PhysicsBody3D>(entity));
    }
    return scene;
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
    registry.Register<Transform3D>("Transform3D");
    registry.Register<PhysicsCollider3D>("PhysicsCollider3D");
    registry.Register<PhysicsBody3D>("PhysicsBody3D");
    registry.Register<CharacterController3D>("CharacterController3D");
    registry.Register<MapEntityLink>("MapEntityLink");
    ComponentOptions singleton;
    singleton.Singleton = true;
    registry.Register<PhysicsState3D>("PhysicsState3D", singleton);
}

void Physics3D::SetLayers(FrameContext& context, PhysicsLayers layers) {
    World(context).Layers = std::move(layers);
}

const PhysicsLayers& Physics3D::Layers(Frame& frame) {
    return World(frame.Context()).Layers;
}

const PhysicsScene3D& Physics3D::Scene(Frame& frame) {
    return Gather(frame, World(frame.Context()));
}

Physics3D::SceneLease::SceneLease(Frame& frame) : m_frame(frame) {
    PhysicsWorld3D& world = World(frame.Context());
    m_scene = &Gather(frame, world);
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

void Physics3D::Step(Frame& frame) {
    PhysicsWorld3D& world = World(frame.Context());
    FindContactPairs(Gather(frame, world), world.Layers, world.Current);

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
