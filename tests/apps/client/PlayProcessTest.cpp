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

// The centre-room match made calm enough for a walk of half a minute through the start room, which
// holds a chest on both of its chest points: one bot that stands where it starts and neither throws nor
// takes items, a ball that takes ten minutes to rise, a camera that keeps the direction it started
// with (so the pad's directions stay the room's), and the restricted area's first phase two minutes
// away.
fs::path CalmChestRoomContent(const fs::path& folder) {
    fs::path content = CentreRoomContent(folder);
    const fs::path tables = content / "tables";
    const fs::path ingame = content / "ingame";
    EditTable(tables / "RefMatchGroup.ref", [](std::vector<std::string>& f) {
        if (f.size() > 3) f[3] = "2";
    });
    EditTable(tables / "RefRoomGroup.ref", [](std::vector<std::string>& f) {
        if (f.size() > 3 && f[0] == "1") f[3] = f[1] == "5" ? "1" : "0";
    });
    // The map's chests all spawn in the centre room, as many as the map allows a room: one for each
    // of its two chest points.
    EditTable(tables / "RefChestSpawnGroup.ref", [](std::vector<std::string>& f) {
        if (f.size() > 1 && f[0] == "1") f[1] = "5";
    });
    // Chase, run-out, hit, skill, room-change (with and without the restricted area) and farming
    // rates of every bot type.
    const auto idleBots = [](std::vector<std::string>& f) {
        for (const std::size_t rate : {4U, 5U, 6U, 8U, 19U, 21U, 23U})
            if (rate < f.size()) f[rate] = "0";
    };
    EditTable(tables / "RefAIType.ref", idleBots);
    EditTable(ingame / "AITypeData.txt", idleBots);
    EditTable(ingame / "IngameConfigData.txt", [](std::vector<std::string>& f) {
        if (f.size() < 2) return;
        if (f[0] == "IsCameraLockOn") f[1] = "0";
        if (f[0] == "BallSpawnTime") f[1] = "600000";
    });
    bool first = true;
    EditTable(tables / "RefRestrictionGroup.ref", [&first](std::vector<std::string>& f) {
        if (first && f.size() > 2) f[2] = "120000";
        first = false;
    });
    first = true;
    EditTable(ingame / "RestrictionGroupData.txt", [&first](std::vector<std::string>& f) {
        if (first && f.size() > 1) f[1] = "120000";
        first = false;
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

// The first number of an item action's value: the item taken ("2,4": item 2, the worn item 4 dropped).
std::string TakenItem(const std::string& event) {
    const std::size_t at = event.find(" value ");
    if (at == std::string::npos) return {};
    const std::string value = event.substr(at + 7);
    return value.substr(0, value.find(','));
}

TEST(PlayProcess, AScriptedPlayerOpensAChestAndThePickUpListShowsTheItemItTakes) {
    TempFolder folder("client-play-chest");
    const fs::path content = CalmChestRoomContent(folder.Path());
    // The camera looks along the room's -X axis from the start, so the pad's up-right leads from
    // any start point into the room's corner at (-X, +Z), by walls without door gaps, and from
    // there down-left reaches the chest point at (-15, +15) first. Then down, a little to the
    // right, into the room's water pool: the own player goes out, and the bot wins.
    const std::string script =
        std::string(kEnterMatch) +
        "move 45 16; move 225 6 until hud button BtnInteractionItem shown; interact 6 until hud pickup; "
        "interact 3 until event GetItem; move 173 8 until hud death; wait-phase InGameResult 60; "
        "tap BtnResultClose; wait-phase Main; quit";
    Lines lines;
    ASSERT_EQ(RunClient({"--data", (folder.Path() / "data").string(), "--match-data", content.string(),
                         "--script", script},
                        lines, 150s),
              0)
        << Joined(lines);
    const std::string pid = PidIn(lines, "Main");
    ASSERT_FALSE(pid.empty()) << Joined(lines);

    // The pick-up button, the chest's timed opening, its item in the pick-up list, the press that
    // takes it, the chest emptied, and the match's end to the result panel and back to the lobby.
    EXPECT_TRUE(InOrder(
        lines, {"hud countdown 0", "hud button BtnInteractionItem shown", "interaction Box started room 5",
                "interaction Box ended room 5", "hud pickup ", "event GetItem pid " + pid + " ",
                "interaction Box completed room 5", "event Died pid " + pid + " ", "winner ",
                "phase InGameResult", "hud result shown", "tap BtnResultClose", "phase Main pid " + pid}))
        << Joined(lines);

    // The list offers what the opened chest holds, and the item the simulation reports taken is the
    // one its first entry showed, pressed into the own player's verified input.
    const auto opened = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("interaction Box ended room ");
    });
    ASSERT_NE(opened, lines.end()) << Joined(lines);
    const Lines after(opened, lines.end());
    const Lines offered = Starting(after, "hud pickup ");
    ASSERT_FALSE(offered.empty()) << Joined(lines);
    const std::string item = offered.front().substr(std::string("hud pickup ").size());
    const Lines taken = Starting(after, "event GetItem pid " + pid + " ");
    ASSERT_FALSE(taken.empty()) << Joined(lines);
    EXPECT_EQ(TakenItem(taken.front()), item) << taken.front() << "\n" << Joined(offered);
    EXPECT_TRUE(std::any_of(after.begin(), after.end(), [&](const std::string& line) {
        return line.starts_with("hud input tick ") && line.ends_with(" interaction " + item);
    })) << Joined(Starting(lines, "hud input tick "));
    // No pick-up entry shows before a chest is opened.
    EXPECT_FALSE(Has(Lines(lines.begin(), opened), "hud pickup ")) << Joined(lines);
    // The own player went out in the pool, not by the bot or the restricted area.
    const Lines died = Starting(lines, "event Died pid " + pid + " ");
    ASSERT_FALSE(died.empty());
    EXPECT_TRUE(died.front().ends_with(" value 0")) << died.front();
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
