// The client playing a match from its script: steps that hold the movement pad and tap the HUD's
// buttons, refused at once when written wrong; and the game's diagnostic lines, which reach the
// console only with --verbose. Every wait has a deadline.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/apps/client/ClientProcesses.h"

namespace {

using namespace client_process;
using namespace std::chrono_literals;

// Rewrites one table of a content set: `edit` gets each row's fields and may change them.
template <class Edit>
void EditTable(const fs::path& table, Edit edit) {
    const std::string text = ReadFile(table);
    std::string out;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find("##", at), text.size());
        std::string row = text.substr(at, end - at);
        const std::size_t lead = row.find_first_not_of("\r\n");
        const std::string prefix = row.substr(0, lead == std::string::npos ? row.size() : lead);
        row.erase(0, prefix.size());
        std::vector<std::string> fields;
        for (std::size_t from = 0;;) {
            const std::size_t semi = row.find(';', from);
            fields.push_back(row.substr(from, semi == std::string::npos ? std::string::npos : semi - from));
            if (semi == std::string::npos) break;
            from = semi + 1;
        }
        if (!row.empty()) edit(fields);
        std::string joined;
        for (std::size_t i = 0; i < fields.size(); ++i)
            joined += (i ? ";" : "") + fields[i];
        out += prefix + (row.empty() ? row : joined);
        if (end == text.size()) break;
        out += "##";
        at = end + 2;
    }
    std::ofstream(table, std::ios::binary | std::ios::trunc) << out;
}

// A content set for a match the script can find its way through: the own player and three bots
// start in the centre room of the 3 x 3 map, whose four doors all lead on.
fs::path CentreRoomContent(const fs::path& folder) {
    fs::path content = folder / "content";
    fs::copy(SAMPLE_CONTENT_DIR, content, fs::copy_options::recursive);
    const fs::path tables = content / "tables";
    EditTable(tables / "RefRoomGroup.ref", [](std::vector<std::string>& f) {
        if (f.size() > 2 && f[0] == "1") f[2] = f[1] == "5" ? "1" : "0";
    });
    EditTable(tables / "RefMatchGroup.ref", [](std::vector<std::string>& f) {
        if (f.size() > 3) f[3] = "4";
    });
    EditTable(tables / "RefMapGroup.ref", [](std::vector<std::string>& f) {
        if (f.size() > 2 && f[0] == "1") f[2] = f[1] == "1" ? "100" : "0";
    });
    return content;
}

constexpr const char* kEnterMatch =
    "wait-phase Create; request create-character 1001 1002; wait-phase Main; request random-match; "
    "wait-phase InGame 60; expect-log hud countdown 0; ";

// From any start point of the centre room: to its upper wall (stopping at a door on the way), along
// it to the left (stopping at its door), through the door, or else back along the wall to the door.
constexpr const char* kThroughTheUpperDoor =
    "move up 6 until hud button BtnInteraction shown; move 290 4 until hud button BtnInteraction shown; "
    "interact 4 until interaction TeleportRoom completed; move 70 8 until hud button BtnInteraction shown; "
    "interact 4 until interaction TeleportRoom completed; ";

TEST(PlayProcess, AScriptedPlayerWalksToADoorAndThroughItIntoTheNextRoom) {
    TempFolder folder("client-play-rooms");
    const fs::path content = CentreRoomContent(folder.Path());
    const std::string script = std::string(kEnterMatch) + kThroughTheUpperDoor + "quit";
    // The bots' balls may put the own player out before it reaches the door; a new match is tried
    // then, at most three in all.
    Lines lines;
    std::string pid;
    for (int match = 0; match < 3; ++match) {
        fs::remove_all(folder.Path() / "data");
        ASSERT_EQ(RunClient({"--data", (folder.Path() / "data").string(), "--match-data", content.string(),
                             "--script", script},
                            lines, 90s),
                  0)
            << Joined(lines);
        pid = PidIn(lines, "Main");
        ASSERT_FALSE(pid.empty()) << Joined(lines);
        if (Has(lines, "event MoveRoom pid " + pid + " ")) break;
        // A match without the room change is one in which the own player went out first.
        ASSERT_TRUE(Has(lines, "event Died pid " + pid + " ")) << Joined(lines);
    }
    if (!Has(lines, "event MoveRoom pid " + pid + " "))
        GTEST_SKIP() << "the bots put the own player out before the door in every match tried";
    // The pad brought the own player to the door, the interaction button opened it, and the
    // simulation moved the player from the centre room on.
    EXPECT_TRUE(
        InOrder(lines, {"hud countdown 0", "step 7: move up", "hud button BtnInteraction shown",
                        "interaction TeleportRoom started room 5", "event MoveRoom pid " + pid + " index ",
                        "interaction TeleportRoom completed room "}))
        << Joined(lines);
    const Lines moved = Starting(lines, "event MoveRoom pid " + pid + " ");
    ASSERT_FALSE(moved.empty()) << Joined(lines);
    EXPECT_NE(moved.front().find(" value 5,"), std::string::npos) << moved.front();
    // The door's button sends the door's interaction in the own player's verified input.
    const Lines inputs = Starting(lines, "hud input tick ");
    EXPECT_TRUE(std::any_of(inputs.begin(), inputs.end(), [](const std::string& line) {
        return line.ends_with(" interaction -2");
    })) << Joined(inputs);
}

TEST(PlayProcess, PlayingStepsWrittenWrongAreRefusedBeforeTheClientStarts) {
    struct Case {
        const char* Step;
        const char* Why;
    };
    const Case cases[] = {
        {"move sideways 2", "takes up, down, left, right or an angle"},
        {"move 400 2", "takes up, down, left, right or an angle"},
        {"move up", "wrong number of arguments"},
        {"move up soon", "takes SECONDS, until TEXT"},
        {"move up -1", "seconds above 0"},
        {"move up 2 until", "until needs a text"},
        {"jump", "wrong number of arguments"},
        {"attack 0", "seconds above 0"},
        {"skill until", "until needs a text"},
        {"interact 2 3", "takes SECONDS, until TEXT"},
        {"interact forever", "takes SECONDS, until TEXT"},
    };
    TempFolder folder("client-play-refused");
    for (const Case& c : cases) {
        test_support::ChildProcess client;
        // The refusal is written to the error stream; the shell hands it to the lines read here.
        ASSERT_TRUE(
            client.Start({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", CLIENT_EXE, "--data",
                          (folder.Path() / "data").string(), "--script", std::string("wait 1; ") + c.Step}));
        const int code = client.Wait(In(30s));
        EXPECT_EQ(code, 2) << c.Step;
        const Lines output = client.Lines();
        EXPECT_TRUE(Has(output, "line 1: ") && Has(output, c.Why)) << c.Step << "\n" << Joined(output);
        EXPECT_FALSE(Has(ClientLines(output), "local data ")) << c.Step << ": nothing starts";
    }
}

TEST(PlayProcess, TheHelpListsThePlayingSteps) {
    test_support::ChildProcess client;
    ASSERT_TRUE(client.Start({CLIENT_EXE, "--help"}));
    ASSERT_EQ(client.Wait(In(30s)), 0);
    const Lines output = client.Lines();
    for (const char* step : {"move DIR FOR", "jump|attack|skill FOR", "interact FOR", "--verbose"})
        EXPECT_TRUE(Has(output, step)) << step << "\n" << Joined(output);
}

}  // namespace
