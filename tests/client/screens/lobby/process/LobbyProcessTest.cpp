// The lobby screens as a player uses them, one client process each: the home's match button into
// the matchmaking popup; a friendly room created from the home by one client and joined by code by
// another, with a refused and an empty code, then the guest kicked back to the lobby; and a friendly
// room whose master starts the match once the guest is counted. Buttons are tapped by name and the
// code is typed into the join popup; every wait has a deadline.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/apps/client/ClientProcesses.h"
#include "tests/e2e/MatchProcesses.h"

namespace {

using namespace client_process;
using namespace std::chrono_literals;

// The first start of an account: its character, then the lobby.
constexpr const char* kNewAccount =
    "wait-phase Create; request create-character 1001 1002; wait-phase Main; ";

TEST(LobbyProcess, TheHomesMatchButtonSearchesARandomRoomAndOpensTheMatchmakingPopup) {
    TempFolder folder("lobby-random");
    Lines lines;
    const std::string script =
        std::string(kNewAccount) +
        "tap BtnMatching; wait-phase InGameReady; "
        "expect-label PlayerCount [75c5fd]/; expect-label Loading \"Searching for players\"; quit";
    ASSERT_EQ(RunClient({"--data", (folder.Path() / "data").string(), "--script", script}, lines), 0)
        << Joined(lines);
    EXPECT_TRUE(InOrder(lines, {"phase Main", "overlay on", "recv SearchRandomRoomAck", "recv JoinRoomAck",
                                "phase InGameReady"}))
        << Joined(lines);
}

// Reads the client's lines until one contains `text`; the line, or empty at the deadline.
std::string ReadUntil(test_support::ChildProcess& process, const std::string& text,
                      std::chrono::seconds within) {
    const auto deadline = In(within);
    while (auto line = process.ReadLine(deadline))
        if (line->find(text) != std::string::npos) return *line;
    return {};
}

TEST(LobbyProcess, AFriendlyRoomIsCreatedFromTheHomeAndJoinedByCodeAfterARefusedCodeThenKicked) {
    TempFolder folder("lobby-friendly");
    Devserver devserver(folder.Path());
    ASSERT_TRUE(devserver.Ready);

    // The tutorial is marked done before the lobby opens, so the home offers friendly matches.
    const std::string setup = "wait-title 6; request finish-tutorial; " + std::string(kNewAccount);
    test_support::ChildProcess master;
    ASSERT_TRUE(master.Start(
        With({CLIENT_EXE},
             With(devserver.ClientArgs(folder.Path() / "master"),
                  {"--script", setup + "tap BtnFriendlyMatch; tap BtnCreate; "
                                       "wait-phase InGameReady; expect-label PlayerCount 2[75c5fd]/; "
                                       "request kick other; expect-log recv NotifyLeaveUser; "
                                       "tap BtnCancel; wait-phase Main; quit"}))));
    const std::string room = ReadUntil(master, "client: room ", 90s);
    ASSERT_NE(room.find(" code "), std::string::npos) << room;
    const std::string code = room.substr(room.find(" code ") + 6);
    ASSERT_FALSE(code.empty());

    Lines guestLines;
    const std::string join = "tap BtnFriendlyMatch; tap BtnJoin; type " + code + "; tap BtnJoin; ";
    const std::string guest =
        setup + "tap BtnFriendlyMatch; tap BtnJoin; type zz" + code +
        "; tap BtnJoin; expect-label InlineError \"No room has this code\"; " +
        "type \"\"; tap BtnJoin; expect-label InlineError \"valid room code\"; tap BtnClose; " + join +
        "wait-phase InGameReady; wait-phase Main; expect-notice removed you; tap BtnCenterOk; quit";
    EXPECT_EQ(
        RunClient(With(devserver.ClientArgs(folder.Path() / "guest"), {"--script", guest}), guestLines, 180s),
        0)
        << Joined(guestLines);
    EXPECT_TRUE(
        InOrder(guestLines, {"phase Main", "recv SearchRoomAck", "recv SearchRoomAck", "recv JoinRoomAck",
                             "phase InGameReady", "recv NotifyLeaveUser", "phase Main"}))
        << Joined(guestLines);

    const int exit = master.Wait(In(120s));
    const Lines masterLines = ClientLines(master.Lines());
    EXPECT_EQ(exit, 0) << Joined(masterLines);
    EXPECT_TRUE(InOrder(masterLines, {"phase Main", "overlay on", "recv CreateRoomAck", "phase InGameReady",
                                      "recv NotifyJoinUser", "recv NotifyLeaveUser", "phase Main"}))
        << Joined(masterLines);
}

// Two players of one devserver in a friendly room made and joined through the lobby's buttons: the
// master's waiting room counts itself, then the guest as soon as the guest is in, and the guest's
// counts both; the master starts, and both clients play the match to its result and return to the
// lobby.
TEST(LobbyProcess, AFriendlyRoomCountsItsGuestAndTheMastersStartTakesBothToTheResult) {
    match_process::Match match("lobby-friendly-start", 2);
    ASSERT_TRUE(match.Ready());
    ASSERT_TRUE(match.CreateAccounts());
    match_process::Player& master = *match.Players[0];
    match_process::Player& guest = *match.Players[1];
    constexpr const char* kLobby =
        "wait-title 4; request finish-tutorial; wait-phase Main; tap BtnFriendlyMatch; ";
    constexpr const char* kPlay =
        "wait-phase InGame 60; wait-phase InGameResult 120; tap BtnResultClose; "
        "wait-phase Main; expect-no-notice; quit";
    fs::remove(master.Log);
    ASSERT_TRUE(master.Start(match.Server(), std::string(kLobby) +
                                                 "tap BtnCreate; wait-phase InGameReady; "
                                                 "expect-label PlayerCount 1[75c5fd]/; "
                                                 "expect-label PlayerCount 2[75c5fd]/; tap BtnStart; " +
                                                 kPlay));
    ASSERT_TRUE(master.WaitForLog(" code ", 60s)) << Joined(master.Read());
    const std::string room = match_process::ValueOf(master.Read(), "room ");
    const std::string code = room.substr(room.find(" code ") + 6);
    fs::remove(guest.Log);
    ASSERT_TRUE(guest.Start(match.Server(), std::string(kLobby) + "tap BtnJoin; type " + code +
                                                "; tap BtnJoin; wait-phase InGameReady; "
                                                "expect-label PlayerCount 2[75c5fd]/; " +
                                                kPlay));
    const int guestExit = guest.Process.Wait(In(180s));
    const int masterExit = master.Process.Wait(In(60s));
    const Lines masterLines = master.Read();
    const Lines guestLines = guest.Read();
    ASSERT_EQ(masterExit, 0) << Joined(masterLines) << Joined(guestLines);
    ASSERT_EQ(guestExit, 0) << Joined(guestLines) << Joined(masterLines);
    // The master hears of its own join, then of the guest's.
    EXPECT_TRUE(InOrder(
        masterLines, {"recv CreateRoomAck", "recv JoinRoomAck", "recv NotifyJoinUser", "recv NotifyJoinUser",
                      "tap BtnStart", "recv NotifyReadyToStart", "phase InGame", "recv NotifyStartGame",
                      "recv NotifyEndGame", "phase InGameResult", "phase Main"}))
        << Joined(masterLines);
    EXPECT_TRUE(InOrder(
        guestLines, {"recv SearchRoomAck", "recv JoinRoomAck", "phase InGameReady", "recv NotifyJoinUser",
                     "recv NotifyReadyToStart", "phase InGame", "recv NotifyStartGame", "recv NotifyEndGame",
                     "phase InGameResult", "phase Main"}))
        << Joined(guestLines);
    EXPECT_EQ(match_process::ValueOf(guestLines, "room "), room) << "one room";
    EXPECT_EQ(match_process::ValueOf(guestLines, "winner "), match_process::ValueOf(masterLines, "winner "));
    EXPECT_FALSE(Has(masterLines, "QuantumOnChecksumError"));
    EXPECT_FALSE(Has(guestLines, "QuantumOnChecksumError"));
}

}  // namespace
