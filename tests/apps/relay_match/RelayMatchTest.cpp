// Three processes of the headless peer play one bot match over the relay to its end: the relay runs
// in the test, the peers are real processes on loopback. Every verified checksum must agree across
// the peers, and every peer must see the same single winner; once with the region's delay and
// jitter, once with one peer killed mid-match (the others play on and read its slot as absent).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "servers/relay/RelayServer.h"
#include "tests/support/ChildProcess.h"

namespace {

using Clock = std::chrono::steady_clock;
using relay::server::RelayConfig;
using relay::server::RelayServer;

constexpr int kPeers = 3;

struct PeerResult {
    std::map<int, std::string> Checksums;
    long long Winner = 0;
    int Slot = -1;
    int Exit = -2;
    bool Killed = false;
    std::map<int, int> AbsentAt;  // slot to the tick it went absent
    std::string Joined;           // the room as the peer joined it
    std::string Verdict;          // the closing line
    std::vector<std::string> Lines;
};

void Parse(const std::string& line, PeerResult& out) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "checksum") {
        int tick = 0;
        std::string hex;
        if (in >> tick >> hex) out.Checksums[tick] = hex;
    } else if (word == "winner:") {
        in >> word >> out.Winner;
    } else if (word == "joined") {
        out.Joined = line;
    } else if (word == "verdict:") {
        out.Verdict = line;
    } else if (word == "slot") {
        int slot = 0;
        std::string what;
        in >> slot >> what;
        if (what == "actor") out.Slot = slot;
        int tick = 0;
        if (what == "absent" && (in >> word >> word >> tick)) out.AbsentAt[slot] = tick;
    }
}

// Plays a match; with `killSlot` set, the peer in that slot is killed once it has verified
// `killAtTick` (slot 0 plays the game server's part, so it is never the one killed).
std::vector<PeerResult> Play(RelayConfig config, const std::string& room, int killSlot = -1,
                             int killAtTick = 0) {
    RelayServer server(std::move(config));
    std::string error;
    EXPECT_TRUE(server.Start(error)) << error;
    std::printf("relay name server on 127.0.0.1:%u\n", server.NameServerPort());
    std::vector<std::unique_ptr<test_support::ChildProcess>> peers;
    for (int p = 0; p < kPeers; ++p) {
        auto child = std::make_unique<test_support::ChildProcess>();
        EXPECT_TRUE(
            child->Start({RELAY_MATCH_EXE, "--relay", "127.0.0.1:" + std::to_string(server.NameServerPort()),
                          "--room", room, "--pid", std::to_string(p + 1), "--players", std::to_string(kPeers),
                          "--bots", "1", "--settings", "tests/apps/relay_match/short-match.json",
                          "--tick-rate", "120", "--deadline", "50"}));
        peers.push_back(std::move(child));
    }
    std::vector<PeerResult> results(kPeers);
    std::vector<bool> done(kPeers, false);
    const auto deadline = Clock::now() + std::chrono::seconds(55);
    while (Clock::now() < deadline && std::find(done.begin(), done.end(), false) != done.end()) {
        for (int p = 0; p < kPeers; ++p) {
            if (done[static_cast<size_t>(p)]) continue;
            auto& child = *peers[static_cast<size_t>(p)];
            auto& result = results[static_cast<size_t>(p)];
            while (auto line = child.ReadLine(Clock::now() + std::chrono::milliseconds(5))) {
                Parse(*line, result);
                result.Lines.push_back(*line);
                if (killSlot > 0 && result.Slot == killSlot && !result.Checksums.empty() &&
                    result.Checksums.rbegin()->first >= killAtTick) {
                    child.Kill();
                    result.Killed = true;
                    done[static_cast<size_t>(p)] = true;
                    break;
                }
                if (line->rfind("disconnected:", 0) == 0 || line->rfind("deadline", 0) == 0) break;
            }
            if (done[static_cast<size_t>(p)]) continue;
            if (!result.Lines.empty() && (result.Lines.back().rfind("disconnected:", 0) == 0 ||
                                          result.Lines.back().rfind("deadline", 0) == 0)) {
                result.Exit = child.Wait(Clock::now() + std::chrono::seconds(5));
                done[static_cast<size_t>(p)] = true;
            }
        }
    }
    for (auto& child : peers)
        child->Kill();
    server.Stop();
    return results;
}

void ExpectAgreement(const std::vector<PeerResult>& results) {
    long long winner = 0;
    for (int p = 0; p < kPeers; ++p) {
        const PeerResult& r = results[static_cast<size_t>(p)];
        if (r.Killed) continue;
        EXPECT_EQ(r.Exit, 0) << "peer " << p << " last line: " << (r.Lines.empty() ? "" : r.Lines.back());
        EXPECT_NE(r.Winner, 0) << "peer " << p;
        EXPECT_EQ(r.Verdict, "verdict: finished, 0 checksum error(s): agree") << "peer " << p;
        if (winner == 0) winner = r.Winner;
        EXPECT_EQ(r.Winner, winner) << "peer " << p;
    }
    // Every peer joined the one room by name, with the room's properties, each as its own actor.
    std::set<std::string> actors;
    for (const PeerResult& r : results) {
        EXPECT_THAT(r.Joined,
                    ::testing::MatchesRegex("joined room match-[a-z]+ actor [1-3] max 16 HIDE-ROOM=true "
                                            "MAP-GUID=0"));
        actors.insert(r.Joined);
    }
    EXPECT_EQ(actors.size(), static_cast<size_t>(kPeers));
    // Every pair of peers agrees on every tick both verified; the survivors share most of the match
    // (a checksum every 30 ticks).
    int survivorsCompared = 0;
    for (int a = 0; a < kPeers; ++a)
        for (int b = a + 1; b < kPeers; ++b)
            for (const auto& [tick, checksum] : results[static_cast<size_t>(b)].Checksums) {
                const auto& reference = results[static_cast<size_t>(a)].Checksums;
                auto it = reference.find(tick);
                if (it == reference.end()) continue;
                if (!results[static_cast<size_t>(a)].Killed && !results[static_cast<size_t>(b)].Killed)
                    ++survivorsCompared;
                EXPECT_EQ(it->second, checksum)
                    << "peers " << a << " and " << b << " differ at tick " << tick;
            }
    EXPECT_GT(survivorsCompared, 20);
}

RelayConfig OneRegion(int delayMs, int jitterMs) {
    RelayConfig config;
    relay::server::RegionConfig kr;
    kr.Code = "kr";
    kr.DelayMs = delayMs;
    kr.JitterMs = jitterMs;
    config.Regions.push_back(kr);
    return config;
}

TEST(RelayMatch, ThreeProcessesAgreeOnEveryChecksumUnderDelayAndJitter) {
    const std::vector<PeerResult> results = Play(OneRegion(40, 20), "match-delay");
    ExpectAgreement(results);
}

TEST(RelayMatch, KilledProcessReadsAsAbsentAndTheOthersPlayToTheEnd) {
    const int killedSlot = 2;
    const int killAtTick = 240;
    const std::vector<PeerResult> results = Play(OneRegion(0, 0), "match-kill", killedSlot, killAtTick);
    ASSERT_EQ(std::count_if(results.begin(), results.end(), [](const PeerResult& r) { return r.Killed; }), 1);
    ExpectAgreement(results);
    for (const PeerResult& r : results) {
        if (r.Killed) continue;
        auto it = r.AbsentAt.find(killedSlot);
        ASSERT_NE(it, r.AbsentAt.end())
            << "slot " << r.Slot << " never saw slot " << killedSlot << " go absent";
        EXPECT_GT(it->second, killAtTick);
    }
}

}  // namespace
