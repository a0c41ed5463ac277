// The client's start to the lobby, as a process with the local peers inside it, for an existing
// account: once with an empty content cache (the localisation, the table file and the asset lists
// are downloaded) and once with the cache of an earlier start. Prints cold / warm with its goal, and
// the two content steps of each start as the client reports them: the downloads and the table load.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/RatioReporter.h"
#include "tests/support/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path& DataFolder() {
    static const fs::path folder =
        fs::temp_directory_path() / ("client-start-bench-" + std::to_string(::getpid()));
    return folder;
}

constexpr double kColdOverWarmGoal = 3;

// The content steps' milliseconds of the starts of one kind, summed, from the client's report line.
struct ContentSteps {
    double DownloadsMs = 0;
    double TableLoadMs = 0;
    int Starts = 0;
};
ContentSteps g_cold, g_warm;

bool RunClient(const char* script, ContentSteps* steps = nullptr) {
    test_support::ChildProcess client;
    if (!client.Start({CLIENT_EXE, "--data", DataFolder().string(), "--script", script})) return false;
    if (client.Wait(std::chrono::steady_clock::now() + 120s) != 0) return false;
    if (steps == nullptr) return true;
    for (const std::string& line : client.Lines()) {
        double downloads = 0, tables = 0;
        if (std::sscanf(line.c_str(), "client: content downloads %lf ms, table load %lf ms", &downloads,
                        &tables) == 2) {
            steps->DownloadsMs += downloads;
            steps->TableLoadMs += tables;
            ++steps->Starts;
            return true;
        }
    }
    std::fprintf(stderr, "bench: the client reported no content steps\n");
    return false;
}

// An account with a character, and a filled cache.
bool Prepare() {
    static const bool ready = [] {
        fs::remove_all(DataFolder());
        return RunClient("wait-phase Create; request create-character 1001 1002; wait-phase Main; quit");
    }();
    return ready;
}

void StartToLobby(benchmark::State& state, bool emptyCache) {
    if (!Prepare()) {
        state.SkipWithError("the client could not prepare an account");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (emptyCache) fs::remove_all(DataFolder() / "cache");
        state.ResumeTiming();
        if (!RunClient("wait-phase Main; quit", emptyCache ? &g_cold : &g_warm)) {
            state.SkipWithError("the client did not reach the lobby");
            return;
        }
    }
}

void BM_ClientStartColdCache(benchmark::State& state) {
    StartToLobby(state, true);
}
void BM_ClientStartWarmCache(benchmark::State& state) {
    StartToLobby(state, false);
}

BENCHMARK(BM_ClientStartColdCache)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ClientStartWarmCache)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double cold = reporter.Time("BM_ClientStartColdCache/iterations:5/real_time");
    const double warm = reporter.Time("BM_ClientStartWarmCache/iterations:5/real_time");
    if (cold > 0 && warm > 0) {
        std::printf("\n%-44s %8.2f x  (goal at most %.2f: %s)\n", "cold start to the lobby over a warm start",
                    cold / warm, kColdOverWarmGoal, cold / warm <= kColdOverWarmGoal ? "met" : "NOT met");
        std::printf("%-44s %8.0f ms / %.0f ms\n", "start to the lobby, cold / warm", cold, warm);
    }
    for (const auto& [what, steps] : {std::pair{"cold", &g_cold}, std::pair{"warm", &g_warm}}) {
        if (steps->Starts == 0) continue;
        std::printf("%s start: content downloads %8.1f ms, table load %8.1f ms (means of %d)\n", what,
                    steps->DownloadsMs / steps->Starts, steps->TableLoadMs / steps->Starts, steps->Starts);
    }
    benchmark::Shutdown();
    fs::remove_all(DataFolder());
    return 0;
}
