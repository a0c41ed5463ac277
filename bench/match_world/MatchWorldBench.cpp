// The room work of a tick with 32 agents over 9 rooms: the rebuild of the occupancy lists with the
// risk-grid marks, a room lookup through the lists, and a bot's choice of a node. Each reports its
// time as a ratio ("x_scan") to one scan of every agent for the agents of one room, the work the
// per-room lists spare the balls, skills and bots, measured in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <utility>

#include "bench/support/MeasureAgainst.h"
#include "platform/lockstep/Log.h"
#include "simulation/Agent.h"
#include "simulation/Frame.h"
#include "simulation/GamePlaySettings.h"
#include "simulation/RoomCheck.h"
#include "simulation/RoomRegistry.h"
#include "simulation/SimulationSetup.h"

using namespace sim;

namespace {

constexpr int kRooms = 9;
constexpr int kAgents = 32;

struct World {
    std::unique_ptr<lockstep::FrameContext> context;
    std::unique_ptr<Frame> frame;

    World() {
        lockstep::Log::SetSink([](lockstep::LogLevel, std::string_view) {});
        RuntimeConfig config;
        config.Seed = 5;
        config.GamePlaySettings.Id = 1;
        context = SimulationSetup::CreateContext(config, SessionConfig{16, 60});
        SimulationSetup::AddAsset<GamePlaySettings>(*context, 1, std::make_shared<GamePlaySettings>());
        frame.reset(static_cast<Frame*>(context->CreateFrame().release()));
        frame->InitializeRun();
        Frame& f = *frame;
        f.Run().Rooms.RoomMax = kRooms;
        for (int room = 1; room <= kRooms; ++room) {
            const FPVector3 centre{FP::FromInt(80 * ((room - 1) % 3)), FP::Zero,
                                   FP::FromInt(80 * ((room - 1) / 3))};
            RoomCheck::CreateArea(f, static_cast<uint8_t>(room), centre, FP::FromInt(60), FP::FromInt(60),
                                  FP::FromInt(8), FP::FromInt(8));
        }
        for (int i = 0; i < kAgents; ++i) {
            const EntityRef e = f.Create();
            Agent agent;
            agent.PID = 100 + i;
            agent.AgentState = QAgentState::Alive;
            agent.AgentType = i % 8 == 7 ? QAgentType::Monster : QAgentType::Player;
            agent.RoomID = static_cast<uint8_t>(1 + i % kRooms);
            f.Add<Agent>(e, agent);
            lockstep::Transform3D t;
            t.Position = {FP::FromInt(80 * ((agent.RoomID - 1) % 3) + (i % 5) * 4 - 10), FP::Zero,
                          FP::FromInt(80 * ((agent.RoomID - 1) / 3) + (i % 7) * 3 - 9)};
            f.Add<lockstep::Transform3D>(e, t);
        }
        RoomCheck::ClearRoomCheck(f);
        RoomCheck::UpdateRoomCheck(f);
    }
};

// One scan of every agent for those of one room.
double ScanSeconds(World& w) {
    constexpr int kRounds = 20000;
    return benchsupport::SecondsPerRound(kRounds, [&](int i) {
        int found = 0;
        const uint8_t room = static_cast<uint8_t>(1 + i % kRooms);
        w.frame->ForEach<Agent>([&](EntityRef, Agent& agent) { found += agent.RoomID == room ? 1 : 0; });
        benchmark::DoNotOptimize(found);
    });
}

template <class Body>
void Measure(benchmark::State& state, World& w, Body&& body) {
    benchsupport::MeasureAgainst(state, ScanSeconds(w), "x_scan", std::forward<Body>(body));
}

// The start of a playing tick: lists emptied and refilled, grids reset, every living agent marked.
void BM_RoomCheckTick(benchmark::State& state) {
    World w;
    Frame& f = *w.frame;
    Measure(state, w, [&] {
        RoomCheck::ClearRoomCheck(f);
        RoomCheck::UpdateRoomCheck(f);
        f.ForEach<Agent>([&](EntityRef e, Agent& agent) {
            RoomCheck::UpdateArea(f, agent.RoomID, *f.TryGet<lockstep::Transform3D>(e));
        });
    });
}
BENCHMARK(BM_RoomCheckTick);

void BM_RoomLookup(benchmark::State& state) {
    World w;
    int room = 0;
    Measure(state, w, [&] {
        room = room % kRooms + 1;
        benchmark::DoNotOptimize(
            RoomCheck::GetAliveRoomAgents(*w.frame, static_cast<uint8_t>(room), true, true));
    });
}
BENCHMARK(BM_RoomLookup);

void BM_LeastRiskNode(benchmark::State& state) {
    World w;
    Frame& f = *w.frame;
    const FPVector3 position{FP::FromInt(3), FP::Zero, FP::FromInt(-5)};
    Measure(state, w,
            [&] { benchmark::DoNotOptimize(RoomCheck::GetLeastRiskNodeIndex(f, 1, position, 0, 0, 0)); });
}
BENCHMARK(BM_LeastRiskNode);

}  // namespace

BENCHMARK_MAIN();
