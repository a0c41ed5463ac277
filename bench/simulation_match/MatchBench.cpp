// A whole match's hot paths at its busiest: one idle player and fifteen bots on the sample map ten
// seconds into the active phase, every agent alive and the balls of every room in flight. Measures a
// full tick of the sixteen agents and a rollback of eight ticks (a frame copy and eight ticks again),
// each with its ratio to a 16.7 ms display frame and the rollback's to one tick; and the frame state
// of a sixteen-player match on the 5 x 5 map: its size, and a frame copy against a memcpy of the
// bytes the copy moves.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apps/simulate/match/MatchSetup.h"
#include "bench/support/GoalReporter.h"
#include "bench/support/MeasureAgainst.h"
#include "platform/lockstep/Log.h"
#include "platform/lockstep/TickInput.h"
#include "simulation/CommandStartGame.h"
#include "simulation/Frame.h"

using namespace sim;

namespace {

constexpr double kDisplayFrameSeconds = 1.0 / 60.0;
constexpr int kRollbackTicks = 8;
constexpr int kRunTicks = 60;  // ticks per measured run, from the same snapshot

struct BusyMatch {
    simulate::MatchSetup setup;
    std::unique_ptr<lockstep::FrameContext> context;
    std::unique_ptr<Frame> snapshot;
    std::unique_ptr<Frame> work;
    std::vector<lockstep::TickInput> inputs;  // the ticks after the snapshot

    explicit BusyMatch(const char* map = "grid-3x3.json") {
        lockstep::Log::SetSink([](lockstep::LogLevel, std::string_view) {});
        const char* dir = std::getenv("GAME_SOURCE_DIR");
        const std::filesystem::path maps = std::filesystem::path(dir ? dir : ".") / "data" / "maps";
        std::string error;
        if (!setup.Load(maps / map, maps / "assets.json", error)) {
            std::fprintf(stderr, "bench: %s (run from the repository root)\n", error.c_str());
            std::exit(1);
        }
        context = setup.MakeContext();
        snapshot = MakeFrame();
        work = MakeFrame();
        snapshot->InitializeRun();

        bool started = false;
        int32_t activeSince = -1;
        while (activeSince < 0 || snapshot->Number() < activeSince + 600) {
            lockstep::TickInput tick = Empty(snapshot->Number() + 1);
            if (snapshot->Number() == 0) tick.Players[0].Payload = setup.JoinPayload(0);
            if (!started && snapshot->Global->GamePlayState == QGameplayState::Warmup) {
                CommandStartGame start;
                start.GameStartCountSec = 3;
                start.EndTimeTotalSecond = 600;
                tick.Players[0].Payload = context->Commands().Encode(start);
                tick.Players[0].Flags |= lockstep::InputFlags::Command;
                started = true;
            }
            snapshot->Simulate(tick);
            DrainEvents();
            if (activeSince < 0 && snapshot->Global->GamePlayState == QGameplayState::Active)
                activeSince = snapshot->Number();
            if (snapshot->Number() > 20000) {
                std::fprintf(stderr, "bench: the match never became active\n");
                std::exit(1);
            }
        }
        for (int i = 1; i <= kRunTicks; ++i)
            inputs.push_back(Empty(snapshot->Number() + i));
        std::printf("busiest phase: tick %d, %d agents alive\n", snapshot->Number(),
                    snapshot->Global->CurrAlivePlayerCount);
    }

    std::unique_ptr<Frame> MakeFrame() {
        return std::unique_ptr<Frame>(static_cast<Frame*>(context->CreateFrame().release()));
    }

    // The events the ticks raised, recycled so that the queue does not grow.
    void DrainEvents() {
        std::vector<std::unique_ptr<lockstep::EventBase>> raised = context->Events().TakeRaised();
        context->Events().Recycle(raised);
    }

    static lockstep::TickInput Empty(int32_t number) {
        lockstep::TickInput tick;
        tick.Tick = number;
        tick.Players.resize(simulate::MatchSetup::kSlots);
        return tick;
    }
};

BusyMatch& Match() {
    static BusyMatch match;
    return match;
}

BusyMatch& LargeMatch() {
    static BusyMatch match("grid-5x5.json");
    return match;
}

// The frame state of the 16-player match on the 5 x 5 map in its busiest phase, and a copy of it
// against a memcpy of as many bytes.
void FrameStateOfSixteenPlayers(benchmark::State& state) {
    BusyMatch& m = LargeMatch();
    const size_t copied = m.snapshot->CopiedBytes();
    std::vector<uint8_t> from(copied, 1), to(copied, 0);
    // Timed side by side in small turns, so that both see the same load of the shared machine.
    benchsupport::MeasurePaired(
        state, 4, "copy_x_memcpy",
        [&] {
            std::memcpy(to.data(), from.data(), copied);
            benchmark::ClobberMemory();
        },
        [&] {
            m.work->CopyFrom(*m.snapshot);
            benchmark::ClobberMemory();
        });
    state.counters["state_KiB"] = static_cast<double>(copied) / 1024.0;
    state.counters["block_KiB"] = static_cast<double>(m.snapshot->BlockBytes()) / 1024.0;
    state.counters["heap_KiB"] = static_cast<double>(m.snapshot->Heap().UsedBytes()) / 1024.0;
}

void SixteenAgentTick(benchmark::State& state) {
    BusyMatch& m = Match();
    double seconds = 0;
    int64_t ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        m.DrainEvents();
        m.work->CopyFrom(*m.snapshot);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (const lockstep::TickInput& tick : m.inputs)
            m.work->Simulate(tick);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ticks += kRunTicks;
    }
    if (ticks == 0) return;
    state.counters["tick_us"] = seconds / static_cast<double>(ticks) * 1e6;
    state.counters["tick_x_frame"] = seconds / static_cast<double>(ticks) / kDisplayFrameSeconds;
}

// The rollback's time and its ratio to one tick, the tick (the mean of a run of ticks from the same
// snapshot, as SixteenAgentTick measures it) timed side by side in alternating turns: on a shared
// machine two figures taken one after the other see different loads.
void EightTickRollback(benchmark::State& state) {
    BusyMatch& m = Match();
    using Clock = std::chrono::steady_clock;
    auto rollback = [&m] {
        m.DrainEvents();
        const auto start = Clock::now();
        m.work->CopyFrom(*m.snapshot);
        for (int i = 0; i < kRollbackTicks; ++i)
            m.work->Simulate(m.inputs[static_cast<size_t>(i)]);
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    auto tick = [&m] {
        m.DrainEvents();
        m.work->CopyFrom(*m.snapshot);
        const auto start = Clock::now();
        for (const lockstep::TickInput& input : m.inputs)
            m.work->Simulate(input);
        return std::chrono::duration<double>(Clock::now() - start).count() / kRunTicks;
    };
    std::vector<double> rollbacks, ticks;
    bool rollbackFirst = true;
    for (auto _ : state) {
        if (rollbackFirst) {
            rollbacks.push_back(rollback());
            ticks.push_back(tick());
        } else {
            ticks.push_back(tick());
            rollbacks.push_back(rollback());
        }
        rollbackFirst = !rollbackFirst;
    }
    if (rollbacks.empty()) return;
    auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double seconds = median(rollbacks);
    const double tickSeconds = median(ticks);
    state.counters["rollback_us"] = seconds * 1e6;
    state.counters["tick_us"] = tickSeconds * 1e6;
    state.counters["x_frame"] = seconds / kDisplayFrameSeconds;
    state.counters["x_tick"] = tickSeconds > 0 ? seconds / tickSeconds : 0;
}

}  // namespace

BENCHMARK(SixteenAgentTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(EightTickRollback)->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameStateOfSixteenPlayers)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchsupport::GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.PrintAtMost("FrameStateOfSixteenPlayers.state_KiB", "frame state of the 16-player 5 x 5 match",
                         256, "KiB");
    reporter.PrintAtMost("FrameStateOfSixteenPlayers.copy_x_memcpy", "frame copy over a memcpy of its bytes",
                         1.2, "x");
    if (reporter.Counter("SixteenAgentTick.tick_us") > 0) {
        const std::string busiest =
            "busiest 16-agent tick (the ticks after " + std::to_string(Match().snapshot->Number()) + ")";
        reporter.PrintAtMost("SixteenAgentTick.tick_us", busiest.c_str(), 30, "us");
    }
    reporter.PrintAtMost("EightTickRollback.x_tick", "8-tick rollback with its restore over one tick", 9,
                         "x");
    benchmark::Shutdown();
    return 0;
}
