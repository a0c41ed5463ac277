// The match HUD of the client process, seen in its log: a random match with bots against the local
// peers inside the client, played from the count-down to the result and back to the lobby with the
// jump and attack buttons tapped, and the exit popup's leave of a running match. Every wait has a
// deadline.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

#include "tests/apps/client/ClientProcesses.h"

namespace {

using namespace client_process;
using namespace std::chrono_literals;

constexpr const char* kEnterMatch =
    "wait-phase Create; request create-character 1001 1002; wait-phase Main; request random-match; "
    "wait-phase InGame 60; expect-log hud countdown 0; ";

// The values after `prefix` of the lines that start with it, by their first word.
std::map<std::string, std::vector<int>> ValuesBy(const Lines& lines, const std::string& prefix) {
    std::map<std::string, std::vector<int>> values;
    for (const std::string& line : Starting(lines, prefix)) {
        const std::string rest = line.substr(prefix.size());
        const auto space = rest.find(' ');
        if (space == std::string::npos) continue;
        values[rest.substr(0, space)].push_back(std::stoi(rest.substr(space + 1)));
    }
    return values;
}

// The index of the first line that contains `text` at or after `from`; the line count when none.
std::size_t IndexOf(const Lines& lines, const std::string& text, std::size_t from = 0) {
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos) return i;
    return lines.size();
}

TEST(HudProcess, AMatchShowsTheHudFromTheCountDownToTheResultAndTheTappedButtonsReachTheVerifiedInput) {
    TempFolder folder("client-hud-match");
    Lines lines;
    const std::string script =
        std::string(kEnterMatch) +
        "tap BtnJump; wait 0.3; tap BtnAttack; wait 0.3; tap BtnJump; wait 0.3; tap BtnAttack; "
        "wait-phase InGameResult 120; tap BtnResultClose; wait-phase Main; quit";
    ASSERT_EQ(RunClient({"--data", (folder.Path() / "data").string(), "--script", script}, lines, 150s), 0)
        << Joined(lines);
    const std::string pid = PidIn(lines, "Main");

    EXPECT_TRUE(InOrder(lines, {"phase InGame pid", "hud countdown 1", "hud countdown 0",
                                "hud minimap shown icons ", "winner ", "phase InGameResult",
                                "hud result shown", "tap BtnResultClose", "phase Main pid " + pid}))
        << Joined(lines);
    // The minimap shows every room of the map at least.
    const std::string minimap = Starting(lines, "hud minimap shown icons ").at(0);
    EXPECT_GE(std::stoi(minimap.substr(minimap.rfind(' ') + 1)), 9) << minimap;

    // Each tapped button is in a verified tick's input of the own player, after its tap.
    const std::size_t jumpTap = IndexOf(lines, "tap BtnJump");
    const std::size_t attackTap = IndexOf(lines, "tap BtnAttack");
    EXPECT_LT(IndexOf(lines, "hud input tick ", jumpTap), lines.size()) << Joined(lines);
    const auto hasButton = [&](const std::string& button, std::size_t after) {
        for (std::size_t i = after; i < lines.size(); ++i)
            if (lines[i].rfind("hud input tick ", 0) == 0 && lines[i].find(" " + button) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(hasButton("jump", jumpTap)) << Joined(Starting(lines, "hud input"));
    EXPECT_TRUE(hasButton("attack", attackTap)) << Joined(Starting(lines, "hud input"));
    EXPECT_EQ(IndexOf(lines, "hud input tick "), IndexOf(lines, "hud input tick ", jumpTap))
        << "no button reaches the input before it is tapped";

    // HP bars drain: some player's shown health falls, and each line is a change.
    bool drained = false;
    for (const auto& [player, hp] : ValuesBy(lines, "hud hp pid ")) {
        for (std::size_t i = 1; i < hp.size(); ++i) {
            EXPECT_NE(hp[i], hp[i - 1]) << "pid " << player << " logged only on changes";
            if (hp[i] < hp[i - 1]) drained = true;
        }
    }
    EXPECT_TRUE(drained) << Joined(Starting(lines, "hud hp"));

    // The death feed takes the match's deaths: each entry is a death the simulation reported.
    const Lines deaths = Starting(lines, "hud death ");
    ASSERT_FALSE(deaths.empty()) << Joined(lines);
    for (const std::string& death : deaths) {
        const std::string victim = death.substr(death.rfind(' ') + 1);
        EXPECT_TRUE(Has(lines, "event Died pid " + victim + " ")) << death;
    }

    // Eliminated before the end, the own player watches the others, never itself.
    const std::size_t ownDeath = IndexOf(lines, "event Died pid " + pid + " ");
    if (ownDeath < IndexOf(lines, "winner ")) {
        EXPECT_LT(IndexOf(lines, "hud watch pid ", ownDeath), lines.size()) << Joined(lines);
        EXPECT_FALSE(Has(lines, "hud watch pid " + pid)) << Joined(Starting(lines, "hud watch"));
    } else {
        const Lines winners = Starting(lines, "winner ");
        ASSERT_FALSE(winners.empty()) << Joined(lines);
        EXPECT_EQ(winners.front().substr(7), pid) << "only the winner is never eliminated";
    }
}

// Whether the match of a client's output had nobody for its own player to watch: the player was never
// put out, or was the last one put out, and the match ended there.
bool NothingToWatch(const Lines& output) {
    const Lines lines = ClientLines(output);
    const std::string pid = PidIn(lines, "Main");
    if (pid.empty()) return false;
    const std::size_t death = IndexOf(lines, "event Died pid " + pid + " ");
    return death == lines.size() ||
           IndexOf(lines, "winner ", death) < IndexOf(lines, "hud watch pid ", death);
}

TEST(HudProcess, TheExitPopupLeavesWithThePlayersReasonOrTheSpectatorsAndReturnsToTheLobby) {
    struct Case {
        const char* Name;
        // From the running match to the exit popup's leave.
        const char* Steps;
        int Reason;
        // Whether the client must be back in the lobby: a spectator's leave may cross the end of the
        // match, which then shows its result first.
        bool BackInLobby;
        // The client's options beside the data folder and the script.
        std::vector<std::string> Options;
    };
    const Case cases[] = {
        // Still in the match: the settings button, its exit, then the exit popup's own exit button.
        {"player",
         "tap BtnDisconnect; tap BtnExit; wait 0.2; tap BtnExit; wait-phase Main 30; ",
         3,
         true,
         {"--verbose"}},
        // Out and watching: the HUD's exit button, then the exit popup's.
        {"spectator",
         "expect-log hud watch pid ; tap BtnExit; wait 0.2; tap BtnExit; expect-log hud left pid ; ",
         8,
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder folder(std::string("client-hud-exit-") + c.Name);
        const std::string script = std::string(kEnterMatch) + c.Steps + "quit";
        auto client = std::make_unique<test_support::ChildProcess>();
        // The error stream too: the game's diagnostic lines reach the console only with --verbose.
        std::vector<std::string> command{"/bin/sh",
                                         "-c",
                                         "exec \"$0\" \"$@\" 2>&1",
                                         CLIENT_EXE,
                                         "--data",
                                         (folder.Path() / "data").string(),
                                         "--step-timeout",
                                         "90",
                                         "--script",
                                         script};
        command.insert(command.end(), c.Options.begin(), c.Options.end());
        ASSERT_TRUE(client->Start(command));
        int status = client->Wait(In(150s));
        // An idle player now and then outlasts the bots, or is the last one they put out: such a
        // match has no spectator, and another one is played, at most three in all.
        for (int match = 1; match < 3 && status != 0 && c.Reason == 8 && NothingToWatch(client->Lines());
             ++match) {
            fs::remove_all(folder.Path() / "data");
            client = std::make_unique<test_support::ChildProcess>();
            ASSERT_TRUE(client->Start(command));
            status = client->Wait(In(150s));
        }
        ASSERT_EQ(status, 0) << Joined(client->Lines());
        const Lines lines = ClientLines(client->Lines());
        const std::string pid = PidIn(lines, "Main");
        // The game server confirms the leave with the reason the exit popup gave.
        EXPECT_TRUE(InOrder(lines, {"hud countdown 0", "tap BtnExit", "recv NotifyLeaveUser",
                                    "hud left pid " + pid + " reason " + std::to_string(c.Reason)}))
            << Joined(lines);
        if (c.BackInLobby) {
            EXPECT_TRUE(InOrder(lines, {"hud left pid " + pid, "phase Main pid " + pid})) << Joined(lines);
            EXPECT_FALSE(Has(lines, "phase InGameResult"));
        }
        EXPECT_EQ(Starting(lines, "hud left pid ").size(), 1u) << "one leave";
        if (c.Reason == 8) {
            EXPECT_LT(IndexOf(lines, "event Died pid " + pid + " "), IndexOf(lines, "hud left pid "))
                << "the spectator was out before it left";
        } else {
            EXPECT_FALSE(Has(lines, "event Died pid " + pid + " ")) << "the player left while in the match";
        }
        // The game's diagnostic lines keep their level; without --verbose none reaches the console.
        const bool verbose = !c.Options.empty();
        EXPECT_EQ(Has(client->Lines(), "[error] MakeAI >> "), verbose) << Joined(client->Lines());
        EXPECT_EQ(Has(client->Lines(), "[error] "), verbose);
    }
}

TEST(HudProcess, TheGamesDiagnosticLinesKeepTheirLevelInTheLogFile) {
    TempFolder folder("client-hud-log");
    const fs::path log = folder.Path() / "client.log";
    test_support::ChildProcess client;
    ASSERT_TRUE(client.Start({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", CLIENT_EXE, "--data",
                              (folder.Path() / "data").string(), "--log", log.string(), "--script",
                              std::string(kEnterMatch) + "quit"}));
    ASSERT_EQ(client.Wait(In(120s)), 0) << ReadFile(log);
    const std::string written = ReadFile(log);
    EXPECT_NE(written.find("client: [error] MakeAI >> "), std::string::npos) << written;
    EXPECT_NE(written.find("client: hud countdown 0"), std::string::npos) << written;
    EXPECT_FALSE(Has(client.Lines(), "[error] ")) << Joined(client.Lines());
}

}  // namespace
