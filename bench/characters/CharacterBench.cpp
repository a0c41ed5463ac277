// The characters' share of a tick: sixteen characters running and jumping on a floor, against the
// same match whose characters stand still, and against a match without characters (the pipeline
// alone), all measured in the same run. Ratios are reported as "x_pipeline".
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/MeasureAgainst.h"
#include "platform/lockstep/CharacterController3D.h"
#include "platform/lockstep/Log.h"
#include "platform/lockstep/Map.h"
#include "platform/lockstep/PhysicsBody3D.h"
#include "platform/lockstep/PhysicsCollider3D.h"
#include "platform/lockstep/TickInput.h"
#include "simulation/Agent.h"
#include "simulation/Frame.h"
#include "simulation/GamePlaySettings.h"
#include "simulation/PlayerMove.h"
#include "simulation/RuntimePlayer.h"
#include "simulation/SimulationSetup.h"

using namespace sim;

namespace {

constexpr int32_t kCharacters = 16;
// Ids local to this benchmark: they have to differ from each other and match the references set in
// World.
constexpr int64_t kSettings = 1, kMap = 2, kDefault = 3, kDoubleJump = 4;

// A match with its own context and frame, advanced one tick at a time by Step. The frame is
// declared after the context that created it, so it is destroyed first.
struct World {
    std::unique_ptr<lockstep::FrameContext> context;
    std::unique_ptr<Frame> frame;
    lockstep::TickInput tick;

    explicit World(int32_t characters) {
        // Drops log lines so that writing them does not count in the measured time.
        lockstep::Log::SetSink([](lockstep::LogLevel, std::string_view) {});
        RuntimeConfig config;
        config.Seed = 5;
        config.Map.Id = kMap;
        config.GamePlaySettings.Id = kSettings;
        context = SimulationSetup::CreateContext(config, SessionConfig{16, 60});
        auto settings = std::make_shared<GamePlaySettings>();
        settings->DefaultConfig.Id = kDefault;
        settings->DoubleJumpConfig.Id = kDoubleJump;
        SimulationSetup::AddAsset<GamePlaySettings>(*context, kSettings, settings);
        auto normal = std::make_shared<lockstep::CharacterController3DConfig>();
        normal->Id.Id = kDefault;
        SimulationSetup::AddAsset<lockstep::CharacterController3DConfig>(*context, kDefault, normal);
        auto doubleJump = std::make_shared<lockstep::CharacterController3DConfig>();
        doubleJump->Id.Id = kDoubleJump;
        SimulationSetup::AddAsset<lockstep::CharacterController3DConfig>(*context, kDoubleJump, doubleJump);
        auto map = std::make_shared<lockstep::Map>();
        map->Id.Id = kMap;
        lockstep::StaticCollider3D floor;
        floor.Shape = lockstep::Shape3D::CreateBox(FPVector3{FP::FromInt(40), FP::_1, FP::FromInt(40)});
        floor.Position = FPVector3{FP::Zero, -FP::_1, FP::Zero};
        map->StaticColliders.push_back(floor);
        SimulationSetup::AddAsset<lockstep::Map>(*context, kMap, map);

        // Ownership passes from the pointer returned by CreateFrame to this one. The static_cast
        // is unchecked and relies on a context from SimulationSetup producing a sim::Frame.
        frame.reset(static_cast<Frame*>(context->CreateFrame().release()));
        frame->InitializeRun();
        for (int32_t i = 0; i < characters; ++i)
            Spawn(i, *normal);
        frame->Global->GamePlayState = QGameplayState::Active;
        // Step fills sixteen inputs even in a world without characters, so the list has this size
        // regardless of the characters argument, and the baseline includes the cost of the inputs.
        tick.Players.resize(16);
    }

    // Adds every component first and initialises afterwards, looking PlayerMove and Agent up again
    // through the frame. InitializeRun must already have been called.
    void Spawn(int32_t slot, const lockstep::CharacterController3DConfig& config) {
        EntityRef e = frame->Create();
        lockstep::Transform3D transform;
        // Characters stand in a row 4 units apart, from x = -30 for slot 0 to x = 30 for slot 15.
        transform.Position = FPVector3{FP::FromInt(slot * 4 - 30), FP::Zero, FP::Zero};
        frame->Add<lockstep::Transform3D>(e, transform);
        lockstep::PhysicsCollider3D collider;
        // The raw radius is 61014 / 65536, about 0.931.
        collider.SetShape(lockstep::Shape3D::CreateSphere(FP::FromRaw(61014), FPVector3{}, 7));
        collider.Layer = 1;
        frame->Add<lockstep::PhysicsCollider3D>(e, collider);
        lockstep::PhysicsBody3D body;
        body.Status = lockstep::PhysicsBodyStatus::Active;
        frame->Add<lockstep::PhysicsBody3D>(e, body);
        lockstep::CharacterController3D controller;
        controller.Init(config);
        frame->Add<lockstep::CharacterController3D>(e, controller);
        frame->Add<Agent>(e);
        frame->Add<PlayerMove>(e);
        RuntimePlayer data;
        data.PID = 100 + slot;
        data.HP = 100;
        data.StartRoomID = 1;
        frame->TryGet<PlayerMove>(e)->Initialize(*frame, slot, e);
        frame->TryGet<Agent>(e)->Initialize(*frame, e, EntityRef{}, data, QAgentType::Player, FP::_5, 0);
        frame->TryGet<PlayerMove>(e)->RespawnInit(*frame, e, transform.Position, transform.Rotation, true);
    }

    // Running in a circle of eight directions, jumping now and then.
    void Step(bool moving) {
        tick.Tick = frame->Number() + 1;
        for (int32_t slot = 0; slot < kCharacters; ++slot) {
            Input input;
            if (moving) {
                // The heading changes every 20 ticks and is shifted by the slot, so neighbours run
                // different ways. At tick 40, slot 3 has phase 2 + 3 = 5, which gives the
                // direction (1, 0); phase 0 gives (-1, -1).
                const int32_t phase = (tick.Tick / 20 + slot) % 8;
                input.Direction3D(FPVector2{FP::FromInt((phase % 3) - 1), FP::FromInt((phase / 3) % 3 - 1)});
                // Each character jumps once in 45 ticks. Adding the slot staggers the jumps: slot
                // 0 jumps at tick 45 and slot 1 at tick 44, so the cost is spread over the ticks.
                input.Jump((tick.Tick + slot) % 45 == 0);
            }
            input.CamDirection(FPVector3{FP::Zero, FP::Zero, FP::_1});
            tick.Players[static_cast<size_t>(slot)].Input = input.ToWord();
        }
        frame->Simulate(tick);
    }
};

double SecondsPerTick(World& w, bool moving, int ticks) {
    // The round index is ignored because Step takes its tick number from the frame.
    return benchsupport::SecondsPerRound(ticks, [&](int) { w.Step(moving); });
}

// Measures the empty world first, for 300 ticks, and passes that time on as the divisor of the
// reported ratio. Both worlds are built outside the measured loop.
void Run(benchmark::State& state, int32_t characters, bool moving) {
    World pipeline(0);
    const double baseline = SecondsPerTick(pipeline, false, 300);
    World w(characters);
    SecondsPerTick(w, moving, 60);  // come alive and land
    // The world is not reset between iterations, so each one simulates the next tick of the same
    // match.
    benchsupport::MeasureAgainst(state, baseline, "x_pipeline", [&] { w.Step(moving); });
}

void BM_SixteenCharactersRunning(benchmark::State& state) {
    Run(state, kCharacters, true);
}
BENCHMARK(BM_SixteenCharactersRunning);

// Inputs are still built and sent here, without a direction or a jump, so the gap to the running
// case comes from the movement itself.
void BM_SixteenCharactersStanding(benchmark::State& state) {
    Run(state, kCharacters, false);
}
BENCHMARK(BM_SixteenCharactersStanding);

}  // namespace

BENCHMARK_MAIN();
