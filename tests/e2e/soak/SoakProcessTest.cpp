// Twenty matches in a row between four client processes, with delay and jitter on the relay: the
// clients agree on every checksum, and between matches none of them holds more threads or open
// files than after its first matches. Each client's resident memory after every match is reported.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/MatchProcesses.h"

namespace {

using namespace match_process;
using namespace std::chrono_literals;

constexpr int kMatches = 20;
constexpr const char* kBetweenMatches = "wait 2";  // the pause in the lobby when the sample is taken

struct Sample {
    long Threads = 0;
    long Files = 0;
    long ResidentKb = 0;
};

long Entries(const fs::path& folder) {
    std::error_code error;
    long count = 0;
    for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator();
         it.increment(error))
        ++count;
    return count;
}

Sample SampleOf(pid_t pid) {
    const fs::path proc = "/proc/" + std::to_string(pid);
    Sample sample{Entries(proc / "task"), Entries(proc / "fd"), 0};
    std::ifstream status(proc / "status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) sample.ResidentKb = std::stol(line.substr(6));
    return sample;
}

long Count(const Lines& lines, const std::string& text) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

TEST(MatchSoak, FourClientsPlayTwentyMatchesOverAJitteryRelayWithoutMismatchOrLeak) {
    Match match("e2e-soak", 4, {"--relay-delay", "40", "--relay-jitter", "30"});
    ASSERT_TRUE(match.Ready());
    ASSERT_TRUE(match.CreateAccounts());
    // From their eleventh match on, the players are in the sample content's second match group, which
    // fills no seats with bots and starts a room that is not full only after its 60 s wait: the wait
    // for the match allows for that.
    std::string script = "wait-phase Main";
    for (int i = 0; i < kMatches; ++i)
        script +=
            "; request random-match; wait-phase InGame 150; wait-phase InGameResult 120; tap BtnResultClose; "
            "wait-phase Main; " +
            std::string(kBetweenMatches);
    script += "; expect-no-notice; quit";
    ASSERT_TRUE(match.StartAll(script));

    // One sample per client at each pause in the lobby.
    std::vector<std::vector<Sample>> samples(match.Players.size());
    const auto deadline = In(std::chrono::seconds(kMatches * 150));
    bool done = false;
    while (!done && std::chrono::steady_clock::now() < deadline) {
        done = true;
        for (std::size_t i = 0; i < match.Players.size(); ++i) {
            Player& p = *match.Players[i];
            const Lines lines = p.Read();
            const long pauses = Count(lines, ": " + std::string(kBetweenMatches));
            if (static_cast<long>(samples[i].size()) < pauses && p.Process.Pid() > 0)
                samples[i].push_back(SampleOf(p.Process.Pid()));
            // A client whose script has ended takes no more samples.
            const bool ended = Has(lines, "script failed") || Has(lines, "script done");
            if (static_cast<int>(samples[i].size()) < kMatches && !ended) done = false;
        }
        std::this_thread::sleep_for(200ms);
    }
    std::vector<Lines> logs;
    for (auto& p : match.Players) {
        const int code = p->Process.Wait(In(60s));
        logs.push_back(p->Read());
        ASSERT_EQ(code, 0) << Joined(logs.back());
    }

    for (std::size_t i = 0; i < logs.size(); ++i) {
        SCOPED_TRACE("client " + std::to_string(i));
        EXPECT_EQ(Starting(logs[i], "phase InGameResult ").size(), static_cast<std::size_t>(kMatches));
        EXPECT_FALSE(Has(logs[i], "QuantumOnChecksumError"));
        ASSERT_EQ(samples[i].size(), static_cast<std::size_t>(kMatches));
        std::string resident;
        for (const Sample& s : samples[i])
            resident += " " + std::to_string(s.ResidentKb);
        std::printf("client %zu VmRSS kB after each match:%s\n", i, resident.c_str());
        RecordProperty("client" + std::to_string(i) + "_vmrss_kb_last",
                       std::to_string(samples[i].back().ResidentKb));
        // The first two matches start what lives for the process; after them nothing grows.
        const Sample& settled = samples[i][1];
        for (int m = 2; m < kMatches; ++m) {
            EXPECT_LE(samples[i][m].Threads, settled.Threads) << "threads after match " << m + 1;
            EXPECT_LE(samples[i][m].Files, settled.Files + 1) << "open files after match " << m + 1;
        }
    }
    // The checksums two clients logged for one match and tick are the same: all four play every
    // match together, so the n-th match of one client is the n-th of each.
    std::map<std::string, std::string> seen;  // "match tick" -> checksum
    int compared = 0;
    for (const Lines& lines : logs) {
        int started = 0;
        for (const std::string& line : lines) {
            if (line == "recv NotifyStartGame") ++started;
            if (line.rfind("checksum ", 0) != 0) continue;
            const auto space = line.find(' ', 9);
            const std::string key = std::to_string(started) + " " + line.substr(9, space - 9);
            const auto [it, fresh] = seen.emplace(key, line.substr(space + 1));
            if (!fresh) {
                EXPECT_EQ(it->second, line.substr(space + 1)) << "room and tick " << key;
                ++compared;
            }
        }
    }
    EXPECT_GE(compared, kMatches);
}

}  // namespace
