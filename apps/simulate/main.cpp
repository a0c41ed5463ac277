// Runs a match headless: the sample map, the rule settings (built-in defaults or a JSON file of
// ours), idle or scripted human players and the bots, on one peer or several over the loopback
// session. Prints progress, the events as they are dispatched, the winner and the final checksum.
#include <cstdint>
#include <cstdio>
#include <string>

#include "apps/common/CommandLine.h"
#include "apps/common/DataFolders.h"
#include "apps/simulate/match/HeadlessMatch.h"
#include "apps/simulate/match/MatchSetup.h"
#include "platform/lockstep/Log.h"

// Turns the command line into a MatchSetup and HeadlessOptions, runs one HeadlessMatch from them
// and prints its result. The options write straight into those two objects, so the values they
// start with serve as the defaults. After parsing, the checks that span several options come
// first, then the map, assets and settings are loaded, and then the match is built. Errors go to
// stderr, and the exit code tells a finished, agreeing run from the rest.
int main(int argc, char** argv) {
    const app::DataFolders folders = app::FindDataFolders();
    std::string mapFile = (folders.Maps / "grid-3x3.json").string();
    std::string assetFile = (folders.Maps / "assets.json").string();
    std::string settingsFile;
    simulate::MatchSetup setup;
    simulate::HeadlessOptions options;
    bool quietLog = false;
    constexpr int32_t kSlots = simulate::MatchSetup::kSlots;
    constexpr int64_t kInt32Max = INT32_MAX;

    app::CommandLine cli(
        "simulate",
        "Runs a match headless and prints its progress, its events, the winner and the final "
        "checksum.\nThe default map is found in the data folder ($" +
            std::string(app::kDataDirVariable) + ", or the one installed beside the program).");
    cli.add_option("--map", mapFile, "map file")->capture_default_str()->type_name("FILE");
    cli.add_option("--assets", assetFile, "asset file")->capture_default_str()->type_name("FILE");
    cli.add_option("--settings", settingsFile, "rule settings of ours in JSON, applied over the defaults")
        ->type_name("FILE");
    app::AddNumber(cli, "--players", setup.Players, 0, kSlots, "human players, slots 0 .. N-1")
        ->capture_default_str();
    // The option itself is kept so that a given --bots can be told from the default, which the
    // number alone cannot show.
    CLI::Option* bots = app::AddNumber(cli, "--bots", setup.Bots, 0, kSlots, "bots in the remaining slots")
                            ->capture_default_str();
    std::string input = "idle";
    cli.add_option("--input", input, "idle or scripted input of the human players")
        ->check(CLI::IsMember({"idle", "scripted"}))
        ->capture_default_str()
        ->type_name("MODE");
    app::AddNumber(cli, "--seed", setup.Seed, 0, kInt32Max, "the match's seed")->capture_default_str();
    cli.add_flag("--tutorial", setup.Tutorial, "the join data ask for the tutorial match (default 1 bot)");
    app::AddNumber(cli, "--peers", options.Peers, 1, kSlots, "peers over the loopback session")
        ->capture_default_str();
    app::AddNumber(cli, "--delay", options.Delay, 0, 60,
                   "ticks each message takes at least (default 1 with several peers)");
    // The value is optional: without --jitter it stays 0, a bare --jitter takes the default string
    // and gives 3, and --jitter 5 gives 5.
    app::AddNumber(cli, "--jitter", options.Jitter, 0, 60,
                   "up to N extra ticks per message (3 when N is left out)")
        ->expected(0, 1)
        ->default_str("3");
    app::AddNumber(cli, "--net-seed", options.NetworkSeed, 0, kInt32Max, "seed of the jitter")
        ->capture_default_str();
    cli.add_flag("--force-rollback", options.ForceRollback,
                 "re-simulate the whole prediction on every update");
    app::AddNumber(cli, "--interval", options.ChecksumInterval, 1, 3600, "ticks between checksums")
        ->capture_default_str();
    app::AddNumber(cli, "--ticks", options.MaxTicks, 1, 60 * 60 * 60, "stop after this many verified ticks")
        ->capture_default_str();
    app::AddNumber(cli, "--events", options.EventDetail, 0, 2, "0 none, 1 the outcome events, 2 every event")
        ->capture_default_str();
    app::AddNumber(cli, "--progress", options.ProgressSeconds, 0, 3600,
                   "seconds of match time between progress lines, 0 none")
        ->capture_default_str();
    cli.add_flag("--quiet-log", quietLog, "leave out the simulation's log lines");
    // A returned value is the exit code to end with. The steps below need the parsed values, so
    // none of them may move above this line.
    if (const auto exit = cli.Parse(argc, argv)) return *exit;
    const bool botsGiven = bots->count() > 0;
    options.Input = input == "scripted" ? simulate::InputMode::Scripted : simulate::InputMode::Idle;

    // Each number is limited to kSlots by itself, so their sum can still be too large and needs
    // its own check.
    if (setup.Players + setup.Bots > simulate::MatchSetup::kSlots) {
        std::fprintf(stderr, "simulate: players and bots take at most %d slots\n", kSlots);
        return app::ExitCode::Usage;
    }
    // An explicit --bots wins: --tutorial --bots 0 keeps zero bots, while --tutorial alone gets
    // one.
    if (setup.Tutorial && !botsGiven) setup.Bots = 1;

    // Installed before Load, so that lines logged during loading are dropped too. The printf
    // output below does not pass through this sink.
    if (quietLog) lockstep::Log::SetSink([](lockstep::LogLevel, std::string_view) {});
    std::string error;
    // The settings go over what Load filled in, so the order matters. If Load fails, the short
    // circuit skips them and its error text is the one printed.
    if (!setup.Load(mapFile, assetFile, error) ||
        (!settingsFile.empty() && !setup.ApplySettingsFile(settingsFile, error))) {
        std::fprintf(stderr, "simulate: %s\n", error.c_str());
        return app::ExitCode::Failure;
    }

    // The delay shown is the effective one: --peers 2 --delay 0 prints delay 1, because several
    // peers need at least one tick.
    std::printf("match: map %s, %d player(s), %d bot(s), seed %d, %d peer(s), delay %d, jitter %d\n",
                mapFile.c_str(), setup.Players, setup.Bots, setup.Seed, options.Peers,
                options.EffectiveDelay(), options.Jitter);
    // The match holds a reference to setup but its own copy of options, so setup must outlive it,
    // and later changes to options would not reach it.
    simulate::HeadlessMatch match(setup, options);
    match.OnLine = [](const std::string& line) { std::printf("%s\n", line.c_str()); };
    const simulate::HeadlessResult result = match.Run();

    std::printf("ticks: %d%s\n", result.Ticks, result.Finished ? "" : " (stopped before the end)");
    std::printf("winner: pid %lld\n", static_cast<long long>(result.WinnerPid));
    std::printf("end-game actions:");
    for (int32_t n : result.EndGameActions)
        std::printf(" %d", n);
    std::printf("\nfinal checksum: %016llx\n", static_cast<unsigned long long>(result.FinalChecksum));
    std::printf("events: %d, log checksum %016llx\n", result.EventCount,
                static_cast<unsigned long long>(result.EventLogChecksum));
    bool agree = true;
    // A single peer has nothing to be compared with, so agree keeps its initial true and the peers
    // line is left out.
    if (options.Peers > 1) {
        agree = result.DifferingChecksums == 0 && result.HubMismatches == 0;
        std::printf("peers: %d checksums compared, %d differ, %llu mismatches reported, %llu rollbacks: %s\n",
                    result.ComparedChecksums, result.DifferingChecksums,
                    static_cast<unsigned long long>(result.HubMismatches),
                    static_cast<unsigned long long>(result.Rollbacks), agree ? "agree" : "DIFFER");
    }
    // Stopping at --ticks before the end counts as a failure, just as differing checksums do.
    return result.Finished && agree ? app::ExitCode::Ok : app::ExitCode::Failure;
}
