// The lobby stage of the client process, seen in its log: a random match with bots against the local
// peers inside the client, played to its result, whose rank sets the own model's pose on the result
// stage, and back to the lobby. Every wait has a deadline.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/apps/client/ClientProcesses.h"

namespace {

using namespace client_process;
using namespace std::chrono_literals;

TEST(LobbyStageProcess, TheResultStageShowsTheWinPoseForTheFirstThreeRanksAndTheDefeatPoseOtherwise) {
    TempFolder folder("client-lobby-pose");
    Lines lines;
    const std::string script =
        "wait-phase Create; request create-character 1001 1002; wait-phase Main; request random-match; "
        "wait-phase InGame 60; wait-phase InGameResult 120; tap BtnResultClose; wait-phase Main; quit";
    ASSERT_EQ(RunClient({"--data", (folder.Path() / "data").string(), "--script", script}, lines, 150s), 0)
        << Joined(lines);
    EXPECT_TRUE(InOrder(lines, {"phase InGame pid", "result rank ", "phase InGameResult", "lobby pose ",
                                "tap BtnResultClose", "phase Main pid"}))
        << Joined(lines);

    const Lines results = Starting(lines, "result rank ");
    ASSERT_EQ(results.size(), 1u) << Joined(lines);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(results.front(), m, std::regex(R"(result rank (\d+) rankpoint -?\d+)")))
        << results.front();
    const int rank = std::stoi(m[1]);

    const Lines poses = Starting(lines, "lobby pose ");
    ASSERT_EQ(poses.size(), 1u) << "one result stage, one pose\n" << Joined(lines);
    const std::string pose = rank >= 1 && rank <= 3 ? "Win" : "Defeat";
    EXPECT_EQ(poses.front(), "lobby pose " + pose + " rank " + std::to_string(rank));
}

}  // namespace
