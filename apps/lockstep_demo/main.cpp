// Runs the three-peer determinism game of the lockstep framework and prints its checksums: every peer's
// verified checksum at regular ticks, then the verdict against a second run with other network timing
// and a run that rolls back on every tick.
//
// Usage: lockstep_demo [ticks] (default 600), or --help.

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/lockstep/demo/DemoMatch.h"

using lockstep::demo::DemoMatchSettings;
using lockstep::demo::DemoPeerLog;
using lockstep::demo::RunDemoMatch;

namespace {

constexpr const char* kUsage =
    "usage: lockstep_demo [ticks]\n"
    "  ticks              ticks to play, 1 to 1000000 (default 600)\n"
    "  --help             this text\n";

bool SameChecksums(const std::vector<DemoPeerLog>& a, const std::vector<DemoPeerLog>& b) {
    for (size_t p = 0; p < a.size() && p < b.size(); ++p) {
        if (a[p].Checksums != b[p].Checksums) return false;
    }
    return a.size() == b.size();
}

}  // namespace

int main(int argc, char** argv) {
    DemoMatchSettings settings;
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc > 2) {
        std::fprintf(stderr, "lockstep_demo: too many arguments\n%s", kUsage);
        return 2;
    }
    if (argc > 1) {
        char* end = nullptr;
        const long ticks = std::strtol(argv[1], &end, 10);
        if (end == argv[1] || *end != '\0' || ticks < 1 || ticks > 1000000) {
            std::fprintf(stderr, "lockstep_demo: ticks must be between 1 and 1000000\n%s", kUsage);
            return 2;
        }
        settings.Ticks = static_cast<int32_t>(ticks);
    }
    std::printf("Three peers, %d ticks, input delay %d, link delay %d + jitter up to %d ticks\n",
                settings.Ticks, settings.InputDelay, settings.Delay, settings.Jitter);
    auto run = RunDemoMatch(settings);

    int32_t step = settings.Ticks >= 600 ? settings.Ticks / 10 : 1;
    std::printf("%8s", "tick");
    for (size_t p = 0; p < run.size(); ++p)
        std::printf("  peer %zu          ", p);
    std::printf("\n");
    for (int32_t t = step; t <= settings.Ticks; t += step) {
        std::printf("%8d", t);
        for (const auto& log : run)
            std::printf("  %016" PRIx64, log.Checksums[static_cast<size_t>(t - 1)]);
        std::printf("\n");
    }

    bool peersAgree = true;
    for (const auto& log : run)
        peersAgree = peersAgree && log.Checksums == run[0].Checksums && log.Events == run[0].Events;
    for (size_t p = 0; p < run.size(); ++p) {
        std::printf("peer %zu: %" PRIu64 " rollbacks, %" PRIu64
                    " predicted ticks, %zu events, %d checksum errors\n",
                    p, run[p].Stats.Rollbacks, run[p].Stats.PredictedTicks, run[p].Events.size(),
                    run[p].ChecksumErrors);
    }

    DemoMatchSettings other = settings;
    other.NetSeed = 99;
    other.Delay = 4;
    other.Jitter = 6;
    bool timingAgrees = SameChecksums(run, RunDemoMatch(other));
    DemoMatchSettings sync = settings;
    sync.ForceRollback = true;
    bool syncAgrees = SameChecksums(run, RunDemoMatch(sync));

    std::printf("peers agree: %s\n", peersAgree ? "yes" : "NO");
    std::printf("same checksums with other network timing: %s\n", timingAgrees ? "yes" : "NO");
    std::printf("same checksums with a rollback on every tick: %s\n", syncAgrees ? "yes" : "NO");
    return peersAgree && timingAgrees && syncAgrees ? 0 : 1;
}
