// The match spine's hot paths: a tick of the pipeline, a frame copy (against a plain copy of the same
// bytes, measured in the same run), the checksum and a snapshot. Each reports its time as a ratio to
// the plain copy ("x_memcpy").
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "bench/support/MeasureAgainst.h"
#include "platform/lockstep/Log.h"
#include "platform/lockstep/TickInput.h"
#include "simulation/Agent.h"
#include "simulation/Frame.h"
#include "simulation/GamePlaySettings.h"
#include "simulation/SimulationSetup.h"

using namespace sim;

namespace {

struct World {
    std::unique_ptr<lockstep::FrameContext> context;
    std::unique_ptr<Frame> frame;
    std::unique_ptr<Frame> scratch;
    lockstep::TickInput tick;

    World() {
        lockstep::Log::SetSink([](lockstep::LogLevel, std::string_view) {});  // the state log is not measured
        RuntimeConfig config;
        config.Seed = 5;
        config.GamePlaySettings.Id = 1;
        context = SimulationSetup::CreateContext(config, SessionConfig{16, 60});
        SimulationSetup::AddAsset<GamePlaySettings>(*context, 1, std::make_shared<GamePlaySettings>());
        frame.reset(static_cast<Frame*>(context->CreateFrame().release()));
        scratch.reset(static_cast<Frame*>(context->CreateFrame().release()));
        frame->InitializeRun();
        for (int i = 0; i < 64; ++i) {
            EntityRef e = frame->Create();
            Agent agent;
            agent.PID = 100 + i;
            agent.AgentState = QAgentState::Alive;
            frame->Add<Agent>(e, agent);
            frame->Add<PlayerMove>(e);
            frame->Add<lockstep::Transform3D>(e);
        }
        tick.Players.resize(16);
    }
};

// The time of a plain copy of the frame's state block, for the ratios.
double PlainCopySeconds(World& w) {
    std::vector<uint8_t> target(w.frame->StateBlockSize());
    constexpr int kRounds = 2000;
    return benchsupport::SecondsPerRound(kRounds, [&](int) {
        std::memcpy(target.data(), w.frame->StateBlock(), target.size());
        benchmark::DoNotOptimize(target.data());
    });
}

template <class Body>
void Measure(benchmark::State& state, World& w, Body&& body) {
    benchsupport::MeasureAgainst(state, PlainCopySeconds(w), "x_memcpy", std::forward<Body>(body));
}

void BM_Tick(benchmark::State& state) {
    World w;
    Measure(state, w, [&] {
        w.tick.Tick = w.frame->Number() + 1;
        w.frame->Simulate(w.tick);
    });
}
BENCHMARK(BM_Tick);

void BM_FrameCopy(benchmark::State& state) {
    World w;
    Measure(state, w, [&] { w.scratch->CopyFrom(*w.frame); });
}
BENCHMARK(BM_FrameCopy);

void BM_Checksum(benchmark::State& state) {
    World w;
    Measure(state, w, [&] { benchmark::DoNotOptimize(w.frame->CalculateChecksum()); });
}
BENCHMARK(BM_Checksum);

void BM_Snapshot(benchmark::State& state) {
    World w;
    Measure(state, w, [&] { benchmark::DoNotOptimize(w.frame->Serialize(0)); });
}
BENCHMARK(BM_Snapshot);

}  // namespace

BENCHMARK_MAIN();
