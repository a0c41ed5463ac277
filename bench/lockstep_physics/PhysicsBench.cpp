// The physics of one busy room: 16 characters and a ball in a walled 60 x 60 room of the sample
// layout (floor, walls, water pool, doors and markers as triggers), alone or inside the 5 x 5 sample
// map. Measures the contact step, the 16 controller moves of one tick, and a whole match tick of
// physics (the step, the moves and two queries per character), each on the run's kept scene and on
// the plain path that places every collider of the frame afresh for each call (Plain*, the way the
// physics worked before it kept its scenes); the ratios are printed at the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/lockstep/CharacterController3D.h"
#include "platform/lockstep/EntityPrototypeSystem.h"
#include "platform/lockstep/Frame.h"
#include "platform/lockstep/FrameContext.h"
#include "platform/lockstep/Physics3D.h"
#include "platform/lockstep/PhysicsContacts3D.h"
#include "platform/lockstep/PhysicsPrototypes.h"
#include "platform/lockstep/PhysicsState3D.h"
#include "platform/lockstep/PhysicsSystem3D.h"
#include "platform/lockstep/Transform3D.h"
#include "platform/lockstep/maps/MapLoader.h"
#include "tests/platform/lockstep/FrameworkGlobals.h"

namespace lockstep {
namespace {

using physics::FromInt;
using physics::FromRaw;
using physics::Vec;

using BenchGlobals = testing::FrameworkGlobals;

constexpr int kCharacters = 16;
constexpr int64_t kMap = 1;
constexpr int64_t kConfig = 2;

// Whole units only; fractions such as the character radius go through FromRaw.
FPVector3 V(int64_t x, int64_t y, int64_t z) {
    return Vec(FromInt(x), FromInt(y), FromInt(z));
}
FP Half() {
    // One unit is 65536 raw, so 32768 is exactly 0.5, with no rounding from a floating-point
    // value.
    return FromRaw(32768);
}

// Extents are half sizes, measured from the centre: the 60 x 60 floor has extents of 30.
StaticCollider3D Box(FPVector3 position, FPVector3 extents, int32_t layer = 0, bool trigger = false) {
    StaticCollider3D s;
    s.Shape = Shape3D::CreateBox(extents);
    s.Position = position;
    s.Layer = layer;
    s.IsTrigger = trigger;
    return s;
}

std::shared_ptr<Map> RoomMap() {
    auto map = std::make_shared<Map>();
    map->Id = AssetRef{kMap};
    // The floor's centre is at y = -0.5 with a half height of 0.5, so its top lies at y = 0. The
    // walls are centred at 31 with a half thickness of 1, which puts their inner faces at 30,
    // flush with the floor's edge. The last two boxes are triggers below the floor: the first
    // spans y = -5 to -1, the second y = -50 to -30.
    map->StaticColliders = {
        Box(Vec(FromInt(0), -Half(), FromInt(0)), Vec(FromInt(30), Half(), FromInt(30))),
        Box(V(-31, 1, 0), V(1, 2, 30), 3),
        Box(V(31, 1, 0), V(1, 2, 30), 3),
        Box(V(0, 1, 31), V(30, 2, 1), 3),
        Box(V(0, 1, -31), V(30, 2, 1), 3),
        Box(V(12, -3, 12), V(4, 2, 4), 5, true),
        Box(V(0, -40, 0), V(100, 10, 100), 4, true),
    };
    // The room's trigger volume, its four doors, eight spawn points and a ball spawn point.
    auto trigger = [](Shape3D shape, FPVector3 at) {
        // Each call makes an entity of its own with a transform and a trigger collider. These are
        // prototypes, so they become frame entities only when the run loads the map, unlike the
        // static colliders above.
        MapEntity e;
        auto t = std::make_shared<Transform3D_Prototype>();
        t->Position = at;
        auto c = std::make_shared<PhysicsCollider3D_Prototype>();
        c->Shape = shape;
        c->Value.IsTrigger = true;
        e.Components = {t, c};
        return e;
    };
    // One compound shape covers the room and a passage beyond each wall. The first box spans -30
    // to 30 in x and z and 0 to 10 in y; the one centred at x = -35 continues it from -40 to -30
    // and is 6 wide in z.
    Shape3D room = Shape3D::CreateCompound();
    room.AddBox(V(30, 5, 30), V(0, 5, 0));
    room.AddBox(V(5, 5, 3), V(-35, 5, 0));
    room.AddBox(V(5, 5, 3), V(35, 5, 0));
    room.AddBox(V(3, 5, 5), V(0, 5, 35));
    room.AddBox(V(3, 5, 5), V(0, 5, -35));
    map->Entities.push_back(trigger(room, V(0, 0, 0)));
    // A sphere of radius 1 stands just inside the middle of each wall: its centre is at 29, so it
    // reaches the wall's inner face at 30. Its local offset lifts it by 1, so it rests on the
    // floor.
    for (FPVector3 at : {V(-29, 0, 0), V(29, 0, 0), V(0, 0, 29), V(0, 0, -29)}) {
        map->Entities.push_back(trigger(Shape3D::CreateSphere(FromInt(1), V(0, 1, 0), 8), at));
    }
    // Ids follow the order of the list and start at 1, so the room volume gets 1 and the doors 2
    // to 5.
    for (size_t i = 0; i < map->Entities.size(); ++i)
        map->Entities[i].Id = static_cast<MapEntityId>(i + 1);
    return map;
}

// The 5 x 5 sample map with its hundreds of statics; the game's components load as nothing.
class Ignored final : public ComponentPrototype {
public:
    [[nodiscard]] std::string_view ComponentName() const noexcept override { return "Ignored"; }
    // Returning false without touching the frame leaves the entity without this component, while
    // its other components still load.
    bool AddToEntity(Frame&, EntityRef, const MaterializeContext&) const override { return false; }
};

// Loads the map file from the source tree, so the benchmark does not depend on the directory it is
// started from. The map needs a parser for the game's component names, and each of them is given
// one that yields Ignored. A failed load prints its error and aborts, since half of the benchmark
// arguments need this map.
std::shared_ptr<Map> SampleMap() {
    ComponentParsers parsers = ComponentParsers::WithFrameworkComponents();
    for (const char* name :
         {"RoomInfo", "TeleportRoom", "PlayerSpawnPoint", "BallSpawnPoint", "ItemBoxPoint"}) {
        parsers.Register(name,
                         [](const Json&, PrototypeReader&) -> std::shared_ptr<const ComponentPrototype> {
                             return std::make_shared<Ignored>();
                         });
    }
    const PhysicsLayers layers = PhysicsLayers::CreateDefault();
    MapLoadResult result =
        MapLoader(parsers, layers).LoadMapFile(std::string(GAME_SOURCE_ROOT) + "/data/maps/grid-5x5.json");
    if (!result.Ok()) {
        std::fprintf(stderr, "%s\n", result.Error.c_str());
        std::abort();
    }
    // The map takes the id that Room puts in its FrameConfig, so both maps are found under the
    // same reference.
    result.Map->Id = AssetRef{kMap};
    return result.Map;
}

// A run with the room, 16 characters spread over it and a ball in the middle. On the sample map
// the room is the 5 x 5 grid's room 7 (centred at 80, 0, 80).
struct Room {
    // The frame is created from the context, so it is declared after it and destroyed first.
    std::unique_ptr<FrameContext> Context;
    std::unique_ptr<lockstep::Frame> F;
    std::vector<EntityRef> Characters;

    // The order matters: component types, systems and the map and controller assets are all given
    // to the context before the frame is created and the run initialised. The characters and the
    // ball are then added by hand, and 30 ticks bring the room to a steady state.
    explicit Room(bool sampleMap = false) {
        FrameConfig config;
        config.EntityCapacity = 1024;
        config.HeapBytes = 1 << 18;
        config.Map = AssetRef{kMap};
        Context = std::make_unique<FrameContext>(config);
        Context->Components().SetGlobals(GlobalsLayout::Of<BenchGlobals>());
        Physics3D::RegisterComponents(Context->Components());
        std::vector<std::unique_ptr<SystemBase>> systems;
        systems.push_back(std::make_unique<PhysicsSystem3D>());
        systems.push_back(std::make_unique<EntityPrototypeSystem>());
        Context->SetSystems(std::move(systems));
        Context->Assets().Add<lockstep::Map>(kMap, sampleMap ? SampleMap() : RoomMap());
        // Every position below is relative to this centre, so the characters start in the same
        // formation on both maps and the two arguments differ only in what surrounds them.
        const FPVector3 centre = sampleMap ? V(80, 0, 80) : V(0, 0, 0);
        auto kcc = std::make_shared<CharacterController3DConfig>();
        kcc->Id = AssetRef{kConfig};
        // 61014 / 65536 is about 0.931 units. The offset lifts the sphere by its own radius, so
        // its lowest point is at the entity's position and a character at y = 0 stands on the
        // floor.
        kcc->Radius = FromRaw(61014);
        kcc->Offset = Vec(FromInt(0), kcc->Radius, FromInt(0));
        kcc->MaxSpeed = FromInt(7);
        // Layers 0 and 3 are those of the floor and the walls in RoomMap. The characters'
        // colliders are on layer 1, which is not in the mask.
        kcc->LayerMask = LayerBit(0) | LayerBit(3);
        Context->Assets().Add<CharacterController3DConfig>(kConfig, kcc);
        F = Context->CreateFrame();
        F->InitializeRun();

        for (int i = 0; i < kCharacters; ++i) {
            const EntityRef e = F->Create();
            Transform3D t;
            // A 4 x 4 grid with 12 units between neighbours. For i = 6 the column is 2 and the row
            // 1, which gives x = -20 + 24 = 4 and z = -20 + 12 = -8 from the centre.
            t.Position = centre + V(-20 + (i % 4) * 12, 0, -20 + (i / 4) * 12);
            F->Add(e, t);
            PhysicsCollider3D c;
            c.SetShape(Shape3D::CreateSphere(kcc->Radius, kcc->Offset, 7));
            c.Layer = 1;
            F->Add(e, c);
            PhysicsBody3D b;
            b.Status = PhysicsBodyStatus::Active;
            // The controller moves the character, so the body is kinematic and is not pushed about
            // by forces.
            b.IsKinematic = true;
            F->Add(e, b);
            CharacterController3D k;
            k.Init(*kcc);
            F->Add(e, k);
            Characters.push_back(e);
        }
        const EntityRef ball = F->Create();
        Transform3D t;
        t.Position = centre + V(0, 1, 0);
        F->Add(ball, t);
        PhysicsCollider3D c;
        c.SetShape(Shape3D::CreateSphere(Half(), physics::Zero3(), 2));
        // The ball is a trigger that nothing here moves. It adds overlaps to the contact set
        // without standing in a character's way.
        c.IsTrigger = true;
        F->Add(ball, c);
        // Settle everyone on the floor and give the contact set its steady content.
        for (int i = 0; i < 30; ++i)
            Tick(i);
        // The warm-up used ticks 0 to 29, which is why the benchmarks count on from 30. This call
        // fills Plain once, so it holds a scene before any plain method has run.
        Physics3D::GatherScene(*F, Plain);
    }

    // Every character runs in its own direction, turning every 40 ticks, and slides along walls.
    void MoveAll(int tick) {
        F->SetNumber(tick);  // what a simulated tick does first
        for (int i = 0; i < kCharacters; ++i) {
            // Example: at tick 85 character 3 has turn (2 + 3) % 4 = 1 and runs along +z. Four
            // characters run in each direction at any tick, and everyone changes direction
            // together when the tick reaches a multiple of 40.
            const int turn = (tick / 40 + i) % 4;
            const FPVector3 dir = turn == 0   ? V(1, 0, 0)
                                  : turn == 1 ? V(0, 0, 1)
                                  : turn == 2 ? V(-1, 0, 0)
                                              : V(0, 0, -1);
            F->GetPointer<CharacterController3D>(Characters[static_cast<size_t>(i)])
                ->Move(*F, Characters[static_cast<size_t>(i)], dir);
        }
    }
    // The step comes first, so the contacts it finds belong to the positions left by the previous
    // tick's moves.
    void Tick(int tick) {
        Physics3D::Step(*F);
        MoveAll(tick);
    }

    // What the game asks besides: a ground ray and a range overlap around every character.
    void QueryAll() {
        // The ray starts 1 above the feet and is 3 long, so it reaches 2 below them. Mask -1 has
        // every bit set, so no layer is left out. Both queries put their hits in the same member,
        // and nobody reads them: only the cost matters. One call makes 2 x 16 = 32 queries.
        for (EntityRef e : Characters) {
            const FPVector3 at = F->Get<Transform3D>(e).Position;
            Physics3D::RaycastAll(*F, at + V(0, 1, 0), V(0, -1, 0), FromInt(3), -1, HitAll, Hits);
            Physics3D::OverlapShape(*F, Sphere, at, physics::IdentityQ(), -1, HitAll, Hits);
        }
    }

    // The plain path: every call places the frame's colliders afresh.
    void PlainStep() {
        // Finds the pairs from a newly gathered scene and leaves them in Pairs, while
        // Physics3D::Step keeps its contacts in the frame's PhysicsState3D.
        Physics3D::GatherScene(*F, Plain, false);
        FindContactPairs(Plain, Physics3D::Layers(*F), Pairs);
    }
    // Uses the same direction rule as MoveAll. Keep the two alike, or the plain and kept timings
    // no longer compare the same moves.
    void PlainMoveAll(int tick) {
        F->SetNumber(tick);
        const auto* config = F->FindAsset<CharacterController3DConfig>(kConfig);
        for (int i = 0; i < kCharacters; ++i) {
            const EntityRef e = Characters[static_cast<size_t>(i)];
            const int turn = (tick / 40 + i) % 4;
            const FPVector3 dir = turn == 0   ? V(1, 0, 0)
                                  : turn == 1 ? V(0, 0, 1)
                                  : turn == 2 ? V(-1, 0, 0)
                                              : V(0, 0, -1);
            // Gathered inside the loop, so each character meets the others where this tick's
            // earlier moves have put them. That costs 16 placements of the whole scene per tick.
            Physics3D::GatherScene(*F, Plain, false);
            Transform3D* t = F->GetPointer<Transform3D>(e);
            F->GetPointer<CharacterController3D>(e)->Move(Plain, e, *config, t->Position, dir, F->DeltaTime(),
                                                          nullptr);
        }
    }
    void PlainQueryAll() {
        for (EntityRef e : Characters) {
            const FPVector3 at = F->Get<Transform3D>(e).Position;
            Physics3D::GatherScene(*F, Plain, false);
            Plain.RaycastAll(at + V(0, 1, 0), V(0, -1, 0), FromInt(3), -1, HitAll, Hits);
            // Nothing has moved since the gather above. It is repeated because the plain path pays
            // for a placement on every query.
            Physics3D::GatherScene(*F, Plain, false);
            Plain.OverlapShape(Sphere, at, physics::IdentityQ(), -1, HitAll, Hits);
        }
    }

    // Working storage of the plain path, refilled by each gather. It belongs to the room, so its
    // scene outlives the single call and GatherColliders can read its size after the loop.
    PhysicsScene3D Plain;
    std::vector<ContactPair3D> Pairs;
    std::vector<Hit3D> Hits;
    Shape3D Sphere = Shape3D::CreateSphere(FromInt(3));
};

// Times one placement of all the frame's colliders. PrintRatios uses the result for the sample map
// as its unit of cost.
void GatherColliders(benchmark::State& state) {
    Room room(state.range(0) != 0);
    for (auto _ : state) {
        Physics3D::GatherScene(*room.F, room.Plain, false);
        benchmark::DoNotOptimize(&room.Plain);
    }
    state.counters["colliders"] = static_cast<double>(room.Plain.Colliders().size());
}

// The moves run with the timer paused: they give each step new positions to work on, but only the
// step is timed.
void ContactStep(benchmark::State& state) {
    Room room(state.range(0) != 0);
    int tick = 30;
    for (auto _ : state) {
        state.PauseTiming();
        room.MoveAll(tick++);
        state.ResumeTiming();
        Physics3D::Step(*room.F);
    }
    // The step's pairs live in a list on the frame's heap, so the pointer held by the singleton
    // has to be resolved through the frame before they can be counted.
    QList<ContactPair3D> pairs =
        room.F->ResolveList<ContactPair3D>(room.F->GetSingletonPointer<PhysicsState3D>()->ContactsPtr);
    state.counters["pairs"] = pairs.Count();
}

void PlainContactStep(benchmark::State& state) {
    Room room(state.range(0) != 0);
    int tick = 30;
    for (auto _ : state) {
        state.PauseTiming();
        // MoveAll is used here too, as in ContactStep, so both benchmarks see the same kind of
        // movement and differ only in the timed step.
        room.MoveAll(tick++);
        state.ResumeTiming();
        room.PlainStep();
    }
    state.counters["pairs"] = static_cast<double>(room.Pairs.size());
}

// No contact step runs between the ticks, so this is the cost of the moves alone.
void ControllerMoves16(benchmark::State& state) {
    Room room(state.range(0) != 0);
    int tick = 30;
    for (auto _ : state)
        room.MoveAll(tick++);
}

void PlainControllerMoves16(benchmark::State& state) {
    Room room(state.range(0) != 0);
    int tick = 30;
    for (auto _ : state)
        room.PlainMoveAll(tick++);
}

void WholePhysicsTick(benchmark::State& state) {
    Room room(state.range(0) != 0);
    int tick = 30;
    for (auto _ : state)
        room.Tick(tick++);
}

// The step, 16 moves and 32 queries: the physics of one 16-agent match tick.
void MatchPhysicsTick(benchmark::State& state) {
    Room room(state.range(0) != 0);
    int tick = 30;
    for (auto _ : state) {
        room.Tick(tick++);
        room.QueryAll();
    }
}

// Each iteration places the scene 1 + 16 + 32 = 49 times: once for the step, once per move and
// once per query.
void PlainMatchPhysicsTick(benchmark::State& state) {
    Room room(state.range(0) != 0);
    int tick = 30;
    for (auto _ : state) {
        room.PlainStep();
        room.PlainMoveAll(tick++);
        room.PlainQueryAll();
    }
}

// Argument 0: one walled room; 1: the same room inside the 5 x 5 sample map.
BENCHMARK(GatherColliders)->Arg(0)->Arg(1);
BENCHMARK(ContactStep)->Arg(0)->Arg(1);
BENCHMARK(PlainContactStep)->Arg(0)->Arg(1);
BENCHMARK(ControllerMoves16)->Arg(0)->Arg(1);
BENCHMARK(PlainControllerMoves16)->Arg(0)->Arg(1);
BENCHMARK(WholePhysicsTick)->Arg(0)->Arg(1);
BENCHMARK(MatchPhysicsTick)->Arg(0)->Arg(1);
// PrintRatios finds results by these function names plus "/0" or "/1", with "Plain" in front for
// the plain path. Renaming a function or changing its arguments silently drops its line from the
// report.
BENCHMARK(PlainMatchPhysicsTick)->Arg(0)->Arg(1);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Keeps plain measurements only: aggregates such as means, and runs that completed no
            // iterations, would spoil the ratios.
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_ns[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const {
        std::printf(
            "\nplain path (every call places the frame's colliders afresh) / kept scene (higher is "
            "better)\n");
        for (const char* name : {"ContactStep", "ControllerMoves16", "MatchPhysicsTick"}) {
            for (const char* arg : {"/0", "/1"}) {
                const auto plain = m_ns.find(std::string("Plain") + name + arg);
                const auto kept = m_ns.find(std::string(name) + arg);
                // A benchmark left out by a filter has no entry, so its line is skipped; the last
                // test prevents a division by zero.
                if (plain == m_ns.end() || kept == m_ns.end() || kept->second <= 0) continue;
                // Times are in nanoseconds, the library's default unit, hence the division by
                // 1000. A plain time of 200000 and a kept time of 50000 print as 4.00 (200.0 us ->
                // 50.0 us).
                std::printf("  %-20s %s %8.2f  (%.1f us -> %.1f us)\n", name, arg,
                            plain->second / kept->second, plain->second / 1000.0, kept->second / 1000.0);
            }
        }
        // Dividing by the cost of one placement in the same run makes the figures depend less on
        // the machine's speed than plain times do.
        const auto base = m_ns.find("GatherColliders/1");
        if (base != m_ns.end() && base->second > 0) {
            std::printf("ratios to placing the 5 x 5 map's colliders once (lower is better)\n");
            for (const char* name : {"ContactStep/1", "ControllerMoves16/1", "MatchPhysicsTick/1"}) {
                const auto it = m_ns.find(name);
                if (it != m_ns.end()) std::printf("  %-20s %8.2f\n", name, it->second / base->second);
            }
        }
        const auto tick = m_ns.find("MatchPhysicsTick/1");
        if (tick != m_ns.end()) {
            // The budget of 50 us is 50000 ns, so a tick of 20000 ns prints as 20.0 us and 40%.
            std::printf(
                "  one match tick of physics on the 5 x 5 map: %.1f us, %.0f%% of a 50 us tick budget\n",
                tick->second / 1000.0, tick->second / 50000.0 * 100.0);
        }
    }

private:
    std::map<std::string, double> m_ns;
};

}  // namespace
}  // namespace lockstep

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows from argv. Anything left over is a mistyped option,
    // and the program stops before a long run with the wrong settings.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    lockstep::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The ratios need results from several benchmarks, so they are printed only after all of them
    // have run.
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
