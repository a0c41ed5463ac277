// Runs a match headless: the sample map, the rule settings (built-in defaults or a JSON file of
// ours), idle or scripted human players and the bots, on one peer or several over the loopback
// session. Prints progress, the events as they are dispatched, the winner and the final checksum.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "apps/simulate/match/HeadlessMatch.h"
#include "apps/simulate/match/MatchSetup.h"
#include "platform/lockstep/Log.h"

namespace {

constexpr const char* kUsage =
    "usage: simulate [options]\n"
    "  --map FILE         map file (default data/maps/grid-3x3.json)\n"
    "  --assets FILE      asset file (default data/maps/assets.json)\n"
    "  --settings FILE    rule settings of ours in JSON, applied over the defaults\n"
    "  --players N        human players, slots 0 .. N-1 (default 1)\n"
    "  --bots N           bots in the remaining slots (default 15)\n"
    "  --input MODE       idle or scripted input of the human players (default idle)\n"
    "  --seed N           the match's seed (default 1)\n"
    "  --tutorial         the join data ask for the tutorial match (default 1 bot)\n"
    "  --peers N          peers over the loopback session (default 1)\n"
    "  --delay N          ticks each message takes at least (default 1 with several peers)\n"
    "  --jitter [N]       up to N extra ticks per message (N default 3)\n"
    "  --net-seed N       seed of the jitter (default 7)\n"
    "  --force-rollback   re-simulate the whole prediction on every update\n"
    "  --interval N       ticks between checksums (default 60)\n"
    "  --ticks N          stop after this many verified ticks (default 36000)\n"
    "  --events N         0 none, 1 the outcome events, 2 every event (default 1)\n"
    "  --progress N       seconds of match time between progress lines, 0 none (default 10)\n"
    "  --quiet-log        leave out the simulation's log lines\n"
    "  --help             this text\n";

bool ParseInt(std::string_view text, int32_t& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
    std::string mapFile = "data/maps/grid-3x3.json";
    std::string assetFile = "data/maps/assets.json";
    std::string settingsFile;
    simulate::MatchSetup setup;
    simulate::HeadlessOptions options;
    bool quietLog = false;
    bool botsGiven = false;

    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0;
        const auto text = [&]() -> std::string_view { return hasValue ? argv[++i] : std::string_view{}; };
        const auto number = [&](int32_t& out, int32_t lo, int32_t hi) {
            const std::string_view value = text();
            if (!ParseInt(value, out) || out < lo || out > hi) {
                std::fprintf(stderr, "simulate: %s needs a whole number from %d to %d\n", argv[i - hasValue],
                             lo, hi);
                std::exit(2);
            }
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--map" && hasValue)
            mapFile = text();
        else if (arg == "--assets" && hasValue)
            assetFile = text();
        else if (arg == "--settings" && hasValue)
            settingsFile = text();
        else if (arg == "--players")
            number(setup.Players, 0, simulate::MatchSetup::kSlots);
        else if (arg == "--bots") {
            number(setup.Bots, 0, simulate::MatchSetup::kSlots);
            botsGiven = true;
        } else if (arg == "--seed")
            number(setup.Seed, 0, 2147483647);
        else if (arg == "--tutorial")
            setup.Tutorial = true;
        else if (arg == "--peers")
            number(options.Peers, 1, simulate::MatchSetup::kSlots);
        else if (arg == "--delay")
            number(options.Delay, 0, 60);
        else if (arg == "--jitter") {
            options.Jitter = 3;
            if (hasValue) number(options.Jitter, 0, 60);
        } else if (arg == "--net-seed")
            number(options.NetworkSeed, 0, 2147483647);
        else if (arg == "--force-rollback")
            options.ForceRollback = true;
        else if (arg == "--interval")
            number(options.ChecksumInterval, 1, 3600);
        else if (arg == "--ticks")
            number(options.MaxTicks, 1, 60 * 60 * 60);
        else if (arg == "--events")
            number(options.EventDetail, 0, 2);
        else if (arg == "--progress")
            number(options.ProgressSeconds, 0, 3600);
        else if (arg == "--quiet-log")
            quietLog = true;
        else if (arg == "--input" && hasValue) {
            const std::string_view mode = text();
            if (mode == "idle")
                options.Input = simulate::InputMode::Idle;
            else if (mode == "scripted")
                options.Input = simulate::InputMode::Scripted;
            else {
                std::fprintf(stderr, "simulate: --input is idle or scripted\n");
                return 2;
            }
        } else {
            std::fprintf(stderr, "simulate: unknown or incomplete option %s\n%s", argv[i], kUsage);
            return 2;
        }
    }
    if (setup.Players + setup.Bots > simulate::MatchSetup::kSlots) {
        std::fprintf(stderr, "simulate: players and bots take at most %d slots\n",
                     simulate::MatchSetup::kSlots);
        return 2;
    }
    if (setup.Tutorial && !botsGiven) setup.Bots = 1;

    if (quietLog) lockstep::Log::SetSink([](lockstep::LogLevel, std::string_view) {});
    std::string error;
    if (!setup.Load(mapFile, assetFile, error) ||
        (!settingsFile.empty() && !setup.ApplySettingsFile(settingsFile, error))) {
        std::fprintf(stderr, "simulate: %s\n", error.c_str());
        return 1;
    }

    std::printf("match: map %s, %d player(s), %d bot(s), seed %d, %d peer(s), delay %d, jitter %d\n",
                mapFile.c_str(), setup.Players, setup.Bots, setup.Seed, options.Peers,
                options.EffectiveDelay(), options.Jitter);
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
    if (options.Peers > 1) {
        agree = result.DifferingChecksums == 0 && result.HubMismatches == 0;
        std::printf("peers: %d checksums compared, %d differ, %llu mismatches reported, %llu rollbacks: %s\n",
                    result.ComparedChecksums, result.DifferingChecksums,
                    static_cast<unsigned long long>(result.HubMismatches),
                    static_cast<unsigned long long>(result.Rollbacks), agree ? "agree" : "DIFFER");
    }
    return result.Finished && agree ? 0 : 1;
}
