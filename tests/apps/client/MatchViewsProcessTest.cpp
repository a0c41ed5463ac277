// A headless match of the client against the local peers it starts itself, watched by the match
// views: the agent views are bound to the roster, the camera follows the own player, and every
// agent view stands on its entity's newest predicted position on every drawn frame of the match.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/apps/client/ClientProcesses.h"

namespace {

using namespace client_process;

struct LagSummary {
    int worst = -1;
    int frames = 0;
    long rollbacks = -1;
};

// The summary line of the last match the views watched; worst -1 when there is none.
LagSummary LastLagSummary(const Lines& lines) {
    static const std::regex summary(
        R"(^views worst lag (\d+) frames over (\d+) frames with (\d+) rollbacks$)");
    LagSummary found;
    for (const std::string& line : lines) {
        std::smatch m;
        if (!std::regex_match(line, m, summary)) continue;
        found = {std::stoi(m[1]), std::stoi(m[2]), std::stol(m[3])};
    }
    return found;
}

int BoundViews(const std::string& line) {
    return std::stoi(line.substr(std::string("views ").size()));
}

TEST(MatchViewsProcess, EveryAgentViewFollowsItsEntityOnEveryDrawnFrameOfAHeadlessMatch) {
    TempFolder data("client-match-views");
    Lines lines;
    const int code =
        RunClient({"--data", data.Path().string(), "--script",
                   "wait-phase Create; request create-character 1001 1002; wait-phase Main; "
                   "request random-match; wait-phase InGame 45; expect-log follow pid; wait 8; quit"},
                  lines, 55s);
    ASSERT_EQ(code, 0) << Joined(lines);

    // The roster's views are bound once the match runs, and the camera follows the own player.
    const std::string pid = PidIn(lines, "Main");
    ASSERT_FALSE(pid.empty()) << Joined(lines);
    EXPECT_TRUE(InOrder(lines, {"phase InGame pid", "views ", "follow pid " + pid})) << Joined(lines);
    const Lines bound = Starting(lines, "views ");
    ASSERT_FALSE(bound.empty());
    int most = 0;
    for (const std::string& line : bound)
        if (line.find(" bound") != std::string::npos) most = std::max(most, BoundViews(line));
    EXPECT_GE(most, 2) << "the own player and at least one bot: " << Joined(bound);
    EXPECT_EQ(Starting(lines, "follow pid ").front(), "follow pid " + pid);

    // No view stood more than one drawn frame behind its entity, over every drawn frame with agents.
    const LagSummary lag = LastLagSummary(lines);
    ASSERT_GE(lag.worst, 0) << Joined(lines);
    EXPECT_LE(lag.worst, 1) << Joined(lines);
    EXPECT_GE(lag.frames, 60) << "the views were watched over the match's first seconds";
    EXPECT_TRUE(InOrder(lines, {"follow pid " + pid, "script done", "views worst lag "})) << Joined(lines);
}

}  // namespace
