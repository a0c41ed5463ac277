/*
 * Builds a complete run and hands the tests its parts. PhysicsWorld registers the components,
 * systems and assets, Start makes the first frame, and Input packs one bit mask per player slot
 * into a tick. DriveAndRecordSystem reads those masks, moves the characters and keeps what the
 * signals report in vectors of its own. Asset ids tie the pieces together: the world names its
 * map, the prototype its controller config, and Spawn its prototype by id, so the ids and the
 * registered assets have to agree.
 */
#pragma once
// A small run for the frame-level physics tests: globals with the framework fields, the physics
// components, the entity-prototype and physics systems, a system that drives characters from the
// tick's input and records every contact signal, and a map of a floor, a wall and a water volume.

#include <memory>
#include <string>
#include <vector>

#include "platform/lockstep/CharacterController3D.h"
#include "platform/lockstep/EntityPrototypeSystem.h"
#include "platform/lockstep/Frame.h"
#include "platform/lockstep/FrameContext.h"
#include "platform/lockstep/MapEntityLink.h"
#include "platform/lockstep/Physics3D.h"
#include "platform/lockstep/PhysicsPrototypes.h"
#include "platform/lockstep/PhysicsSignals3D.h"
#include "platform/lockstep/PhysicsState3D.h"
#include "platform/lockstep/PhysicsSystem3D.h"
#include "platform/lockstep/Transform3D.h"
#include "tests/platform/lockstep/FrameworkGlobals.h"
#include "tests/platform/lockstep/physics/PhysicsTestUtil.h"

namespace lockstep::testing {

using WorldGlobals = FrameworkGlobals;

// Stands in for a game component that names another map entity.
struct Linker {
    EntityRef Target;
    int32_t Value;
    static void Serialize(void* p, FrameSerializer& s) {
        auto* l = static_cast<Linker*>(p);
        // The order of these calls is the order of the fields in the stream, so changing it
        // changes the serialized form.
        s.Stream().Serialize(l->Target);
        s.Stream().Serialize(l->Value);
    }
};

class Linker_Prototype final : public ComponentPrototype {
public:
    // An id within the map, not a live entity; AddToEntity translates it when the component is
    // made.
    MapEntityId Target = 0;
    int32_t Value = 0;
    // The same name under which PhysicsWorld registers the component.
    [[nodiscard]] std::string_view ComponentName() const noexcept override { return "Linker"; }
    bool AddToEntity(Frame& frame, EntityRef entity, const MaterializeContext& context) const override {
        Linker l{};
        // The target may be declared later in the map than the entity naming it, so the lookup has
        // to work whatever the order of the declarations.
        l.Target = context.ResolveMapEntity(Target);
        l.Value = Value;
        return frame.Set(entity, l);
    }
};

// A character driven by player slot Player: input bit 0..3 move +X, -X, +Z, -Z; bit 4 jumps.
struct Driven {
    // Used directly as the input slot, so it has to be below the configured player count.
    int32_t Player;
    static void Serialize(void* p, FrameSerializer& s) {
        s.Stream().Serialize(static_cast<Driven*>(p)->Player);
    }
};

struct SignalRecord {
    int32_t Tick;
    std::string Text;
    // Compares tick and text, so whole record lists from two runs can be compared with ==.
    friend bool operator==(const SignalRecord&, const SignalRecord&) = default;
};

// Moves the driven characters, then records what the physics step of the next tick reports. The
// record lives outside the frame; tests clear it between runs.
class DriveAndRecordSystem final : public SystemMainThread,
                                   public ISignalOnCollisionEnter3D,
                                   public ISignalOnCollisionExit3D,
                                   public ISignalOnTriggerEnter3D,
                                   public ISignalOnTrigger3D,
                                   public ISignalOnTriggerExit3D,
                                   public ISignalOnEntityPrototypeMaterialized,
                                   public ICharacterController3DCallbacks {
public:
    DriveAndRecordSystem() : SystemMainThread("DriveAndRecord") {}

    void Update(Frame& frame) override {
        auto filter = frame.Filter<Driven, CharacterController3D>();
        EntityRef e;
        Driven* d = nullptr;
        CharacterController3D* kcc = nullptr;
        while (filter.Next(&e, &d, &kcc)) {
            // The slot is read as one 64-bit mask, the same type that Input puts into it.
            const uint64_t in = *static_cast<const uint64_t*>(frame.PlayerInputSlot(d->Player));
            FPVector3 dir = physics::Zero3();
            // Opposite bits cancel: a mask of 3 gives 1 - 1 = 0 on X. A mask of 5 gives (1, 0, 1),
            // which is passed on without normalizing.
            if (in & 1) dir.X = dir.X + physics::FromInt(1);
            if (in & 2) dir.X = dir.X - physics::FromInt(1);
            if (in & 4) dir.Z = dir.Z + physics::FromInt(1);
            if (in & 8) dir.Z = dir.Z - physics::FromInt(1);
            // Runs before Move, so Grounded is still the state from before this tick's move. A
            // held jump bit does nothing while the character is in the air.
            if ((in & 16) && kcc->Grounded) kcc->Jump(frame);
            // Passing this as the callbacks is what brings the contacts of the move to
            // OnCharacterCollision3D.
            kcc->Move(frame, e, dir, this);
        }
    }

    // The handlers differ only in their label. Collisions are recorded on enter and exit alone,
    // triggers also while they last.
    void OnCollisionEnter3D(Frame& f, const CollisionInfo3D& i) override { Note(f, "CollisionEnter", i); }
    void OnCollisionExit3D(Frame& f, const CollisionInfo3D& i) override { Note(f, "CollisionExit", i); }
    void OnTriggerEnter3D(Frame& f, const TriggerInfo3D& i) override { Note(f, "TriggerEnter", i); }
    void OnTrigger3D(Frame& f, const TriggerInfo3D& i) override { Note(f, "TriggerStay", i); }
    void OnTriggerExit3D(Frame& f, const TriggerInfo3D& i) override { Note(f, "TriggerExit", i); }
    bool OnCharacterCollision3D(Frame& frame, EntityRef, const Hit3D&) override {
        ++CharacterContacts;
        if (QueryInCallback) {
            // What a game handler may do: ask the physics again in the middle of the move.
            std::vector<Hit3D> hits;
            // The results go into a local vector, and the Hit3D handed to this callback is left
            // untouched.
            Physics3D::RaycastAll(frame, V(0, 10, 0), V(0, -1, 0), F(20), -1, HitAll, hits);
            QueryHits += static_cast<int>(hits.size());
        }
        return true;
    }
    void OnCharacterTrigger3D(Frame&, EntityRef, const Hit3D&) override {}
    void OnEntityPrototypeMaterialized(Frame&, EntityRef entity, AssetRef prototype) override {
        Materialized.emplace_back(entity, prototype);
    }

    std::vector<SignalRecord> Records;
    int CharacterContacts = 0;
    std::vector<std::pair<EntityRef, AssetRef>> Materialized;
    bool QueryInCallback = false;
    // When set, signals from frames that are not verified are dropped. Records is not part of the
    // frame, so going back to an earlier frame does not remove entries already made.
    bool VerifiedOnly = false;
    int QueryHits = 0;

private:
    // Turns a contact into a line such as "TriggerEnter e5<-s2": entity 5 met static 2. Versions
    // are left out, so entities that use the same index in turn read alike.
    void Note(Frame& f, const char* what, const ContactInfo3D& i) {
        if (VerifiedOnly && !f.IsVerified()) return;
        const std::string other =
            i.IsStatic ? "s" + std::to_string(i.StaticIndex) : "e" + std::to_string(i.Other.Index);
        Records.push_back(
            {f.Number(), std::string(what) + " e" + std::to_string(i.Entity.Index) + "<-" + other});
    }
};

// Spawns one character per player slot on the first frame, in a row along z = -3.
class SpawnSystem final : public SystemMainThread {
public:
    explicit SpawnSystem(int32_t count) : SystemMainThread("Spawn"), m_count(count) {}
    // Defined at the end of the file because it calls PhysicsWorld::Spawn, which needs the
    // complete type.
    void OnInit(Frame& frame) override;

private:
    int32_t m_count;
};

inline constexpr int64_t kMapId = 500;
inline constexpr int64_t kOtherMapId = 501;
inline constexpr int64_t kConfigId = 600;
inline constexpr int64_t kCharacterId = 700;

inline std::shared_ptr<Map> MakeMap() {
    auto map = std::make_shared<Map>();
    map->Id = AssetRef{kMapId};
    map->Name = "test";
    StaticCollider3D floor;
    floor.Shape = Shape3D::CreateBox(V(20, 0.5, 20));
    floor.Position = V(0, -0.5, 0);
    StaticCollider3D wall;
    wall.Shape = Shape3D::CreateBox(V(0.5, 2, 20));
    wall.Position = V(10.5, 2, 0);
    wall.Layer = 3;  // Obstacle
    StaticCollider3D water;
    water.Shape = Shape3D::CreateBox(V(1, 1, 1), physics::Zero3(), physics::IdentityQ(), 4);
    water.Position = V(4, 1, 0);
    water.Layer = 5;  // Water
    water.IsTrigger = true;
    // The order fixes the static indices seen in the records: s0 is the floor with its top at 0,
    // s1 the wall with its near face at x = 10, and s2 the water from x = 3 to 5.
    map->StaticColliders = {floor, wall, water};

    // Entity 1 names entity 2, which is declared after it; entity 2 is a trigger post at z = 5.
    MapEntity a;
    a.Id = 1;
    auto link = std::make_shared<Linker_Prototype>();
    link->Target = 2;
    link->Value = 42;
    a.Components.push_back(link);
    MapEntity b;
    b.Id = 2;
    auto t = std::make_shared<Transform3D_Prototype>();
    t->Position = V(0, 0, 5);
    auto c = std::make_shared<PhysicsCollider3D_Prototype>();
    // The offset of 1 equals the radius, so the sphere stands on the floor and covers y from 0 to
    // 2.
    c->Shape = Shape3D::CreateSphere(F(1), V(0, 1, 0), 8);
    c->Value.IsTrigger = true;
    b.Components = {t, c};
    map->Entities = {a, b};
    return map;
}

inline std::shared_ptr<CharacterController3DConfig> MakeConfig() {
    auto config = std::make_shared<CharacterController3DConfig>();
    config->Id = AssetRef{kConfigId};
    config->Radius = F(0.5);
    // Radius and offset repeat the collider sphere in MakeCharacter; change them together, or the
    // controller and the physics see different shapes.
    config->Offset = V(0, 0.5, 0);
    config->MaxSpeed = F(6);
    // Takes in the floor's and the wall's layers but not the water (5) or the characters (1).
    config->LayerMask = LayerBit(0) | LayerBit(3);
    return config;
}

inline std::shared_ptr<EntityPrototype> MakeCharacter() {
    auto p = std::make_shared<EntityPrototype>();
    p->Id = AssetRef{kCharacterId};
    auto t = std::make_shared<Transform3D_Prototype>();
    auto c = std::make_shared<PhysicsCollider3D_Prototype>();
    c->Shape = Shape3D::CreateSphere(F(0.5), V(0, 0.5, 0), 7);
    c->Value.Layer = 1;  // Player
    auto b = std::make_shared<PhysicsBody3D_Prototype>();
    b->Value.Status = PhysicsBodyStatus::Active;
    b->Value.IsKinematic = true;
    auto k = std::make_shared<CharacterController3D_Prototype>();
    // Held by id, so the config has to be among the assets of the context, where PhysicsWorld puts
    // it.
    k->Config = AssetRef{kConfigId};
    p->Components = {t, c, b, k};
    return p;
}

struct PhysicsWorld {
    std::unique_ptr<FrameContext> Context;
    // Does not own the system; it is valid only as long as Context lives.
    DriveAndRecordSystem* Recorder = nullptr;

    // With spawnOnInit, a character per player slot is made on the first frame.
    explicit PhysicsWorld(int32_t players = 4, bool spawnOnInit = false) {
        FrameConfig config;
        config.EntityCapacity = 256;
        config.HeapBytes = 1 << 18;
        config.PlayerCount = players;
        config.Map = AssetRef{kMapId};
        Context = std::make_unique<FrameContext>(config);
        auto& reg = Context->Components();
        reg.SetGlobals(GlobalsLayout::Of<WorldGlobals>());
        Physics3D::RegisterComponents(reg);
        reg.Register<Linker>("Linker");
        reg.Register<Driven>("Driven");
        std::vector<std::unique_ptr<SystemBase>> systems;
        // Physics comes before the recorder in the list, so a character moved in one tick is seen
        // by the physics step of the next.
        systems.push_back(std::make_unique<PhysicsSystem3D>());
        systems.push_back(std::make_unique<EntityPrototypeSystem>());
        auto recorder = std::make_unique<DriveAndRecordSystem>();
        // Taken before the move below, after which the local pointer is null.
        Recorder = recorder.get();
        systems.push_back(std::move(recorder));
        if (spawnOnInit) systems.push_back(std::make_unique<SpawnSystem>(players));
        Context->SetSystems(std::move(systems));
        Context->Assets().Add<Map>(kMapId, MakeMap());
        Context->Assets().Add<CharacterController3DConfig>(kConfigId, MakeConfig());
        Context->Assets().Add<EntityPrototype>(kCharacterId, MakeCharacter());
    }

    // The caller owns the frame. The recorder is not reset here, so its records and counters carry
    // over from an earlier run unless the test clears them.
    std::unique_ptr<Frame> Start() {
        auto f = Context->CreateFrame();
        f->InitializeRun();
        return f;
    }

    // A character of the player slot at the position.
    static EntityRef Spawn(Frame& f, int32_t player, FPVector3 position) {
        const EntityRef e = EntityPrototypeSystem::Create(f, AssetRef{kCharacterId});
        // The prototype sets no position, so it is written here, which relies on the prototype
        // having a Transform3D.
        f.GetPointer<Transform3D>(e)->Position = position;
        // Without this component the filter in Update passes the character by and no input moves
        // it.
        f.Add(e, Driven{player});
        return e;
    }

    // The place in perPlayer is the slot: {1, 16} moves slot 0 towards +X and makes slot 1 jump.
    static TickInput Input(int32_t tick, const std::vector<uint64_t>& perPlayer) {
        TickInput t;
        t.Tick = tick;
        for (uint64_t in : perPlayer)
            t.Players.push_back(PlayerTickInput{in, InputFlags::Repeatable, {}});
        return t;
    }
};

inline void SpawnSystem::OnInit(Frame& frame) {
    // Four slots start at x = -3, 0, 3 and 6. With a radius of 0.5 they do not touch one another,
    // and z = -3 keeps them out of the water, which ends at z = -1.
    for (int32_t p = 0; p < m_count; ++p)
        PhysicsWorld::Spawn(frame, p, V(p * 3 - 3, 0, -3));
}

}  // namespace lockstep::testing
