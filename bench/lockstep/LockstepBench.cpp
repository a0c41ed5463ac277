// Benchmarks of the lockstep framework on the demo game with 64 entities: one tick, a frame copy
// (against a plain memcpy of the same bytes), a checksum and a rollback of 8 ticks. The ratios to the
// baselines measured in the same run are printed at the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/lockstep/demo/DemoGame.h"
#include "platform/lockstep/demo/DemoMatch.h"

namespace {

using namespace lockstep;

constexpr int32_t kEntities = 64;
constexpr int32_t kPlayers = 3;

// F is declared after Context because its initializer calls Context->CreateFrame, and so that the
// frame is destroyed before the context that made it.
struct World {
    std::unique_ptr<FrameContext> Context = demo::MakeDemoContext(kPlayers, 42);
    std::unique_ptr<lockstep::Frame> F = Context->CreateFrame();

    World() {
        F->InitializeRun();
        // Let the avatars appear and the pickups reach their usual number, then fill up with particles.
        for (int i = 0; i < 300; ++i)
            Step();
        // Tops the world up to 64 entities: if 20 are alive after the 300 warm-up ticks, 44
        // particles are added.
        demo::SpawnParticles(*F, kEntities - F->EntityCount());
    }
    TickInput Input(int32_t tick) const {
        TickInput in{tick, {}};
        for (int32_t p = 0; p < kPlayers; ++p)
            in.Players.push_back(demo::DemoInputFor(3, p, tick));
        return in;
    }
    void Step() {
        // The input must be for the tick after the frame's own number. Nobody reads the tick's
        // events here, so they are dropped before the next one.
        F->Simulate(Input(F->Number() + 1));
        Context->Events().Discard();
    }
};

void BM_Tick(benchmark::State& state) {
    World w;
    for (auto _ : state)
        w.Step();
    state.counters["entities"] = w.F->EntityCount();
}
BENCHMARK(BM_Tick);

void BM_FrameCopy(benchmark::State& state) {
    World w;
    auto target = w.Context->CreateFrame();
    for (auto _ : state) {
        target->CopyFrom(*w.F);
        benchmark::ClobberMemory();
    }
    // The same sum sizes the buffers of BM_MemcpySameBytes; change both together, or the ratio
    // compares different amounts of data.
    state.counters["bytes"] = static_cast<double>(w.F->StateBlockSize() + w.F->Heap().UsedBytes());
}
BENCHMARK(BM_FrameCopy);

void BM_MemcpySameBytes(benchmark::State& state) {
    World w;
    size_t bytes = w.F->StateBlockSize() + w.F->Heap().UsedBytes();
    // Both buffers are filled here, so their memory is already touched when timing starts.
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MemcpySameBytes);

void BM_Checksum(benchmark::State& state) {
    World w;
    for (auto _ : state)
        benchmark::DoNotOptimize(w.F->CalculateChecksum());
}
BENCHMARK(BM_Checksum);

void BM_Rollback8(benchmark::State& state) {
    World w;
    auto predicted = w.Context->CreateFrame();
    std::vector<TickInput> inputs;
    // The inputs are built once, outside the timed loop, for ticks N+1 to N+8, where N is the
    // number of w.F, which the loop never advances.
    for (int32_t t = 1; t <= 8; ++t)
        inputs.push_back(w.Input(w.F->Number() + t));
    for (auto _ : state) {
        // Copying back to tick N is part of the rollback's cost, and it makes the prepared inputs
        // fit again in the next iteration.
        predicted->CopyFrom(*w.F);
        predicted->SetVerified(false);
        for (const auto& in : inputs)
            predicted->Simulate(in);
    }
}
BENCHMARK(BM_Rollback8);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.times;
    // Prints a / (b * scale), or nothing when a filter left out either benchmark. With scale 8, a
    // rollback of 80 against a tick of 10 gives 1.00.
    auto ratio = [&](const char* a, const char* b, double scale) {
        if (t.count(a) && t.count(b) && t[b] > 0)
            std::printf("%-40s %8.2f\n", (std::string(a) + " / " + b).c_str(), t[a] / (t[b] * scale));
    };
    std::printf("\nRatios (same run):\n");
    ratio("BM_FrameCopy", "BM_MemcpySameBytes", 1.0);
    ratio("BM_Rollback8", "BM_Tick", 8.0);
    std::printf("  (rollback of 8 ticks against 8 plain ticks)\n");
    ratio("BM_Checksum", "BM_Tick", 1.0);
    benchmark::Shutdown();
    return 0;
}
