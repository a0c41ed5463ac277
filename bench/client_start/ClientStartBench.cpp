// The client's start to the lobby, as a process with the local peers inside it, for an existing
// account: once with an empty content cache (the localisation, the table file and the asset lists
// are downloaded) and once with the cache of an earlier start. Prints cold / warm.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/support/RatioReporter.h"
#include "tests/support/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path& DataFolder() {
    static const fs::path folder = fs::temp_directory_path() / ("client-start-bench-" + std::to_string(::getpid()));
    return folder;
}

bool RunClient(const char* script) {
    test_support::ChildProcess client;
    if (!client.Start({CLIENT_EXE, "--data", DataFolder().string(), "--script", script})) return false;
    return client.Wait(std::chrono::steady_clock::now() + 120s) == 0;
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
        if (!RunClient("wait-phase Main; quit")) {
            state.SkipWithError("the client did not reach the lobby");
            return;
        }
    }
}

void BM_ClientStartColdCache(benchmark::State& state) { StartToLobby(state, true); }
void BM_ClientStartWarmCache(benchmark::State& state) { StartToLobby(state, false); }

BENCHMARK(BM_ClientStartColdCache)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ClientStartWarmCache)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_ClientStartColdCache/iterations:5/real_time", "BM_ClientStartWarmCache/iterations:5/real_time");
    benchmark::Shutdown();
    fs::remove_all(DataFolder());
    return 0;
}
