// Whole matches between client processes and a devserver: a random room from the search to the
// result and back to the lobby with every client agreeing on the match, a friendly room by code with
// a kick, a client killed mid-match and the game servers stopped mid-match. Each client writes its
// log to a file of its own; every wait has a deadline.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <thread>

#include "tests/e2e/MatchProcesses.h"

namespace {

using namespace client_process;
using namespace match_process;
using namespace std::chrono_literals;

constexpr const char* kPlayMatch =
    "wait-phase Main; request random-match; wait-phase InGame 60; wait-phase InGameResult 120; "
    "tap BtnResultClose; wait-phase Main; expect-no-notice; quit";

// Three players search at once and are matched into one room with bots. Every client plays the
// match to its end, shows the result and returns to the lobby; they agree on every checksum they
// logged, on the simulation's outcomes and on the winner, and the server gives each its own rank.
TEST(MatchProcess, ThreePlayersOfARandomRoomPlayOneMatchToTheResultAndAgreeOnItAll) {
    Match match("e2e-random", 3);
    ASSERT_TRUE(match.Ready());
    ASSERT_TRUE(match.CreateAccounts());
    ASSERT_TRUE(match.StartAll(kPlayMatch));
    std::vector<Lines> logs;
    for (auto& [code, log] : match.WaitAll(180s)) {
        ASSERT_EQ(code, 0) << Joined(log);
        logs.push_back(std::move(log));
    }
    std::set<std::string> ranks;
    for (const Lines& lines : logs) {
        EXPECT_TRUE(InOrder(lines, {"step 2: request random-match", "recv SearchRandomRoomAck",
                                    "recv JoinRoomAck", "phase InGameReady", "recv NotifyReadyToStart",
                                    "phase InGame", "recv NotifyStartGame", "winner ", "result rank ",
                                    "phase InGameResult", "step 5: tap BtnResultClose", "phase Main"}))
            << Joined(lines);
        // The end notice follows the first peer to reach the end; a client whose simulation is
        // behind then gets it before its own winner and still shows the result only after it.
        EXPECT_TRUE(InOrder(lines, {"recv NotifyStartGame", "recv NotifyEndGame", "result rank "}))
            << Joined(lines);
        EXPECT_EQ(ValueOf(lines, "room "), ValueOf(logs[0], "room ")) << "one room";
        EXPECT_EQ(ValueOf(lines, "winner "), ValueOf(logs[0], "winner "));
        EXPECT_EQ(Starting(lines, "event "), Starting(logs[0], "event "))
            << "the same outcomes in the same order";
        const std::string rank = ValueOf(lines, "result rank ");
        ranks.insert(rank.substr(0, rank.find(' ')));
        // The closing summary repeats the rank and the winner, and says how the player went out.
        const std::string summary = ValueOf(lines, "summary rank ");
        EXPECT_EQ(summary.substr(0, summary.find(' ')), rank.substr(0, rank.find(' '))) << Joined(lines);
        EXPECT_NE(summary.find(" of "), std::string::npos) << summary;
        EXPECT_EQ(summary.substr(summary.rfind("winner pid ") + 11), ValueOf(lines, "winner ")) << summary;
        const bool won = ValueOf(lines, "winner ") == PidIn(lines, "Main");
        EXPECT_EQ(summary.find(won ? ", won, " : ", out"), summary.find(", ")) << summary;
        // Every checksum both logged is the same.
        const auto mine = Checksums(lines);
        const auto first = Checksums(logs[0]);
        EXPECT_GE(mine.size(), 2u) << Joined(lines);
        for (const auto& [tick, sum] : mine)
            if (first.count(tick)) {
                EXPECT_EQ(sum, first.at(tick)) << "tick " << tick;
            }
        EXPECT_FALSE(Has(lines, "QuantumOnChecksumError"));
    }
    EXPECT_EQ(ranks.size(), logs.size()) << "each player has a rank of its own";
    // The winner, when a player, is given rank 1.
    for (std::size_t i = 0; i < logs.size(); ++i)
        if (ValueOf(logs[i], "winner ") == PidIn(logs[i], "Main")) {
            EXPECT_EQ(ValueOf(logs[i], "result rank ").substr(0, 2), "1 ");
        }
}

// Two players claim the same chest at once: the game server approves the first claim and refuses the
// second, each client hands its verdict to the simulation, and both simulations still agree after it.
TEST(MatchProcess, AChestClaimedByTwoPlayersIsApprovedForOneAndBothSimulationsAgree) {
    Match match("e2e-claim", 2);
    ASSERT_TRUE(match.Ready());
    ASSERT_TRUE(match.CreateAccounts());
    const auto script = [](const std::string& seq) {
        return "wait-phase Main; request random-match; wait-phase InGame 60; expect-log recv "
               "NotifyStartGame; "
               "request claim-item " +
               seq + " first; expect-log claim " + seq +
               " verdict; "
               "wait-phase InGameResult 120; tap BtnResultClose; wait-phase Main; quit";
    };
    for (std::size_t i = 0; i < match.Players.size(); ++i) {
        Player& p = *match.Players[i];
        fs::remove(p.Log);
        ASSERT_TRUE(p.Start(match.Server(), script(std::to_string(900001 + i))));
    }
    std::vector<Lines> logs;
    for (auto& [code, log] : match.WaitAll(180s)) {
        ASSERT_EQ(code, 0) << Joined(log);
        logs.push_back(std::move(log));
    }
    std::multiset<std::string> verdicts;
    long lastVerdict = 0;
    for (std::size_t i = 0; i < logs.size(); ++i) {
        const std::string seq = std::to_string(900001 + i);
        EXPECT_EQ(ValueOf(logs[i], "claim " + seq + " value "), ValueOf(logs[0], "claim 900001 value "))
            << "one chest";
        const std::string verdict = ValueOf(logs[i], "claim " + seq + " verdict ");
        ASSERT_FALSE(verdict.empty()) << Joined(logs[i]);
        verdicts.insert(verdict.substr(0, verdict.find(' ')));
        lastVerdict = std::max(lastVerdict, std::stol(verdict.substr(verdict.rfind(' ') + 1)));
        EXPECT_EQ(ValueOf(logs[i], "room "), ValueOf(logs[0], "room ")) << "one room";
        EXPECT_FALSE(Has(logs[i], "QuantumOnChecksumError"));
    }
    EXPECT_EQ(verdicts, (std::multiset<std::string>{"approved", "refused"}));
    // The checksums both logged agree, some of them from after both verdicts.
    const auto first = Checksums(logs[0]);
    const auto second = Checksums(logs[1]);
    int compared = 0;
    int afterVerdicts = 0;
    for (const auto& [tick, sum] : first)
        if (second.count(tick)) {
            EXPECT_EQ(sum, second.at(tick)) << "tick " << tick;
            ++compared;
            if (std::stol(tick) > lastVerdict) ++afterVerdicts;
        }
    EXPECT_GE(compared, 2);
    EXPECT_GE(afterVerdicts, 1);
}

// A friendly room made by one player is found by its code by another; the master kicks the
// other, who is told and returns to the lobby.
TEST(MatchProcess, AFriendlyRoomIsJoinedByItsCodeAndTheKickedPlayerReturnsToTheLobby) {
    Match match("e2e-friendly", 2);
    ASSERT_TRUE(match.Ready());
    ASSERT_TRUE(match.CreateAccounts());
    Player& master = *match.Players[0];
    Player& guest = *match.Players[1];
    fs::remove(master.Log);
    ASSERT_TRUE(master.Start(match.Server(),
                             "wait-phase Main; request create-friendly; wait-phase InGameReady; "
                             "expect-label PlayerCount 2[75c5fd]/; request kick other; "
                             "expect-log recv NotifyLeaveUser; wait 1; quit"));
    ASSERT_TRUE(master.WaitForLog(" code ", 60s)) << Joined(master.Read());
    const std::string room = ValueOf(master.Read(), "room ");
    const std::string code = room.substr(room.find(" code ") + 6);
    ASSERT_EQ(code.size(), 6u) << room;
    fs::remove(guest.Log);
    ASSERT_TRUE(
        guest.Start(match.Server(), "wait-phase Main; request join-friendly " + code +
                                        "; wait-phase InGameReady; expect-notice removed you from the room; "
                                        "wait-phase Main; quit"));
    ASSERT_EQ(guest.Process.Wait(In(90s)), 0) << Joined(guest.Read()) << Joined(master.Read());
    ASSERT_EQ(master.Process.Wait(In(60s)), 0) << Joined(master.Read());
    const Lines guestLines = guest.Read();
    EXPECT_EQ(ValueOf(guestLines, "room "), room);
    EXPECT_TRUE(InOrder(
        guestLines, {"recv SearchRoomAck", "recv JoinRoomAck", "phase InGameReady", "recv NotifyLeaveUser",
                     "phase Main", "notice \"The room master removed you from the room\""}))
        << Joined(guestLines);
    EXPECT_TRUE(InOrder(master.Read(), {"recv NotifyJoinUser", "request kick other", "recv NotifyLeaveUser"}))
        << Joined(master.Read());
}

// A client killed mid-match: the other plays on to the result, and the game server tells it that
// the killed player left once its session is given up.
TEST(MatchProcess, AClientKilledMidMatchLeavesAndTheOtherFinishesTheMatch) {
    Match match("e2e-kill", 2, {"--reconnect-sec", "2"});
    ASSERT_TRUE(match.Ready());
    ASSERT_TRUE(match.CreateAccounts());
    ASSERT_TRUE(match.StartAll(kPlayMatch));
    Player& killed = *match.Players[1];
    ASSERT_TRUE(killed.WaitForLog("recv NotifyStartGame", 90s)) << Joined(killed.Read());
    const std::string killedPid = PidIn(killed.Read(), "Main");
    killed.Process.Kill();
    Player& survivor = *match.Players[0];
    ASSERT_EQ(survivor.Process.Wait(In(180s)), 0) << Joined(survivor.Read());
    const Lines lines = survivor.Read();
    EXPECT_TRUE(InOrder(lines, {"phase InGame", "recv NotifyLeaveUser", "recv NotifyEndGame",
                                "phase InGameResult", "phase Main"}))
        << Joined(lines);
    EXPECT_EQ(ValueOf(lines, "room "), ValueOf(killed.Read(), "room "));
    EXPECT_FALSE(killedPid.empty());
}

// F1 in a match: the game servers stop mid-match. When the reconnect budget is spent the client
// shows the network error; its OK leaves the match and runs the title again with the same PID.
TEST(MatchProcess, GameServersStoppedMidMatchShowTheNetworkErrorAndOkReturnsToTheTitle) {
    Match match("e2e-gs", 1, {"--reconnect-sec", "2"});
    ASSERT_TRUE(match.Ready());
    ASSERT_TRUE(match.CreateAccounts());
    ASSERT_TRUE(
        match.StartAll("wait-phase Main; request random-match; wait-phase InGame 60; "
                       "expect-notice Error_NetworkError; tap BtnCenterOk; wait-phase Title; quit"));
    Player& player = *match.Players[0];
    ASSERT_TRUE(player.WaitForLog("recv NotifyStartGame", 90s)) << Joined(player.Read());
    match.Server().Process.Signal(SIGUSR1);
    ASSERT_TRUE(match.Server().WaitFor("game servers stopped", 15s));
    ASSERT_EQ(player.Process.Wait(In(60s)), 0) << Joined(player.Read());
    const Lines lines = player.Read();
    const std::string pid = PidIn(lines, "Main");
    EXPECT_TRUE(InOrder(lines, {"phase InGame pid " + pid, "notice \"Error_NetworkError", "tap BtnCenterOk",
                                "phase Title pid " + pid}))
        << Joined(lines);
    EXPECT_FALSE(Has(lines, "phase InGameResult"));
}

}  // namespace
