// Runs the three-peer determinism game of the lockstep framework and prints its checksums: every peer's
// verified checksum at regular ticks, then the verdict against a second run with other network timing
// and a run that rolls back on every tick.
//
// Usage: lockstep_demo [ticks] (default 600), or --help.

#include <cinttypes>
#include <cstdio>
#include <string>

#include "apps/common/CommandLine.h"
#include "platform/lockstep/demo/DemoMatch.h"

using lockstep::demo::DemoMatchSettings;
using lockstep::demo::DemoPeerLog;
using lockstep::demo::RunDemoMatch;

namespace {

// Compares the peers that both runs have, then the number of peers, so a missing peer counts as a
// difference without reading past the shorter list.
bool SameChecksums(const std::vector<DemoPeerLog>& a, const std::vector<DemoPeerLog>& b) {
    for (size_t p = 0; p < a.size() && p < b.size(); ++p) {
        if (a[p].Checksums != b[p].Checksums) return false;
    }
    return a.size() == b.size();
}

}  // namespace

int main(int argc, char** argv) {
    DemoMatchSettings settings;
    app::CommandLine cli("lockstep_demo",
                         "Three peers play the lockstep demo over a jittery loopback link and compare their "
                         "checksums, with other timing and with a rollback on every tick.");
    app::AddNumber(cli, "ticks", settings.Ticks, 1, 1000000, "ticks to play")->capture_default_str();
    if (const auto exit = cli.Parse(argc, argv)) return *exit;
    std::printf("Three peers, %d ticks, input delay %d, link delay %d + jitter up to %d ticks\n",
                settings.Ticks, settings.InputDelay, settings.Delay, settings.Jitter);
    auto run = RunDemoMatch(settings);

    // Long runs print ten rows, short ones every tick: 600 ticks give a step of 60, while 599 give
    // a step of 1 and 599 rows.
    int32_t step = settings.Ticks >= 600 ? settings.Ticks / 10 : 1;
    std::printf("%8s", "tick");
    for (size_t p = 0; p < run.size(); ++p)
        std::printf("  peer %zu          ", p);
    std::printf("\n");
    // Ticks count from 1 and the log from 0, so the row for tick 60 reads entry 59.
    for (int32_t t = step; t <= settings.Ticks; t += step) {
        std::printf("%8d", t);
        for (const auto& log : run)
            std::printf("  %016" PRIx64, log.Checksums[static_cast<size_t>(t - 1)]);
        std::printf("\n");
    }

    // Peer 0 is the reference. The events have to match as well as the checksums.
    bool peersAgree = true;
    for (const auto& log : run)
        peersAgree = peersAgree && log.Checksums == run[0].Checksums && log.Events == run[0].Events;
    for (size_t p = 0; p < run.size(); ++p) {
        std::printf("peer %zu: %" PRIu64 " rollbacks, %" PRIu64
                    " predicted ticks, %zu events, %d checksum errors\n",
                    p, run[p].Stats.Rollbacks, run[p].Stats.PredictedTicks, run[p].Events.size(),
                    run[p].ChecksumErrors);
    }

    // Only the network's seed, delay and jitter change. The tick count and input delay stay as in
    // the first run, so a differing checksum can come only from the timing.
    DemoMatchSettings other = settings;
    other.NetSeed = 99;
    other.Delay = 4;
    other.Jitter = 6;
    bool timingAgrees = SameChecksums(run, RunDemoMatch(other));
    // Copied from the original settings and not from the ones above, so the forced rollback is the
    // only change.
    DemoMatchSettings sync = settings;
    sync.ForceRollback = true;
    bool syncAgrees = SameChecksums(run, RunDemoMatch(sync));

    std::printf("peers agree: %s\n", peersAgree ? "yes" : "NO");
    std::printf("same checksums with other network timing: %s\n", timingAgrees ? "yes" : "NO");
    std::printf("same checksums with a rollback on every tick: %s\n", syncAgrees ? "yes" : "NO");
    // All three comparisons must hold for a successful exit.
    return peersAgree && timingAgrees && syncAgrees ? app::ExitCode::Ok : app::ExitCode::Failure;
}
