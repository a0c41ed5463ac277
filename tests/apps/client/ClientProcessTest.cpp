// The client as a player runs it, one process per client: the title sequence to the lobby against
// the local peers inside the client and against a devserver process, the lobby requests with their
// overlay and refusals, and the lost, duplicate and refused logins. Every wait has a deadline.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/apps/client/ClientProcesses.h"

namespace {

using namespace client_process;
using namespace std::chrono_literals;

constexpr const char* kCreateAndEnterLobby =
    "wait-phase Create; request create-character 1001 1002; wait-phase Main; quit";

// With the local peers inside the client, over one data folder: a new account goes
// through character creation to the lobby; the next start logs in with the stored identity and goes
// straight to the lobby.
TEST(ClientProcess, ANewAccountCreatesItsCharacterAndTheNextStartEntersTheLobbyWithTheStoredKeys) {
    TempFolder folder("client-s1");
    const fs::path data = folder.Path() / "data";
    Lines first;
    ASSERT_EQ(RunClient({"--data", data.string(), "--script", kCreateAndEnterLobby}, first), 0)
        << Joined(first);
    EXPECT_EQ(Starting(first, "phase "), (Lines{"phase Initialize pid 0", "phase Title pid 0",
                                                "phase Create pid " + PidIn(first, "Create"),
                                                "phase Main pid " + PidIn(first, "Create")}))
        << Joined(first);
    EXPECT_EQ(Starting(first, "title "),
              (Lines{"title 1", "title 2", "title 3", "title 4", "title 6", "title 6", "title 7"}));
    // The content steps of the title report their times once, before the login.
    ASSERT_EQ(Starting(first, "content ").size(), 1u) << Joined(first);
    EXPECT_TRUE(
        std::regex_match(Starting(first, "content ")[0],
                         std::regex("content downloads [0-9]+\\.[0-9] ms, table load [0-9]+\\.[0-9] ms")))
        << Joined(first);
    EXPECT_TRUE(InOrder(first, {"phase Title", "content downloads", "recv LoginAck"})) << Joined(first);
    EXPECT_TRUE(
        InOrder(first, {"recv LoginAck", "recv NotifySkillInfo", "recv NotifyProfileInfo", "phase Create",
                        "recv NotifyCustomizePartsInfo", "recv CreateCustomizeCharacterAck", "phase Main"}))
        << Joined(first);
    const std::string pid = PidIn(first, "Create");
    ASSERT_FALSE(pid.empty());
    ASSERT_NE(pid, "0");

    // The key is kept in the credential store, readable by the user alone, and never logged; the
    // settings store holds the PID but not the key.
    const fs::path credentials = data / "credentials";
    ASSERT_TRUE(fs::exists(credentials));
    struct stat info {};
    ASSERT_EQ(::stat(credentials.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0077, 0u);
    const std::string stored = ReadFile(credentials);
    EXPECT_NE(stored.find("playerprefs_accesskey"), std::string::npos);
    const std::string settings = ReadFile(data / "settings.db");
    EXPECT_NE(settings.find("playerprefs_pid"), std::string::npos);
    EXPECT_EQ(settings.find("playerprefs_accesskey"), std::string::npos);

    Lines second;
    ASSERT_EQ(RunClient({"--data", data.string(), "--script", "wait-phase Main; quit"}, second), 0)
        << Joined(second);
    EXPECT_EQ(Starting(second, "phase "),
              (Lines{"phase Initialize pid " + pid, "phase Title pid " + pid, "phase Main pid " + pid}))
        << Joined(second);
    EXPECT_EQ(Starting(second, "title "),
              (Lines{"title 1", "title 2", "title 3", "title 4", "title 6", "title 6", "title 7"}));
    EXPECT_TRUE(InOrder(
        second, {"recv LoginAck", "recv NotifySkillInfo", "recv NotifyCustomizePartsInfo", "phase Main"}))
        << Joined(second);
    EXPECT_FALSE(Has(second, "phase Create"));

    // No line of either run carries a 32-hex-digit key.
    for (const Lines* run : {&first, &second})
        for (const std::string& line : *run) {
            std::size_t hex = 0;
            for (const char c : line) {
                hex = std::isxdigit(static_cast<unsigned char>(c)) ? hex + 1 : 0;
                ASSERT_LT(hex, 32u) << line;
            }
        }
}

// On a first start no region is stored, so the title's region check waits for the relay pings: it
// goes on as soon as they have fixed the best region that the game data lists ("eu" of the sample
// content's "eu,US,Asia"; the relay serves kr, jp and eu), instead of waiting out its five seconds.
TEST(ClientProcess, AFirstStartFixesTheRegionByThePingsWithoutWaitingOutTheRegionCheck) {
    TempFolder folder("client-region");
    Lines lines;
    ASSERT_EQ(RunClient({"--data", (folder.Path() / "data").string(), "--script", "wait-phase Create; quit"},
                        lines),
              0)
        << Joined(lines);
    const Lines region = Starting(lines, "region ");
    ASSERT_EQ(region.size(), 1u) << Joined(lines);
    std::istringstream words(region.front());
    std::string word, code, after, unit;
    long long took = -1;
    words >> word >> code >> after >> took >> unit;
    EXPECT_EQ(code, "eu") << region.front();
    EXPECT_GE(took, 0) << region.front();
    EXPECT_LT(took, 1000) << region.front();
}

// Against a devserver: buy, level up and equip a skill, take a gift, change the nickname, search
// the ranking; each request raises the overlay, its notices come before its answer, and a refused
// request shows its error notice and changes nothing.
TEST(ClientProcess, LobbyRequestsRaiseTheOverlayFollowTheNoticesAndARefusalShowsItsError) {
    TempFolder folder("client-s2");
    Devserver devserver(folder.Path(), {"--start-gold", "10000"});
    ASSERT_TRUE(devserver.Ready);
    const std::string script =
        std::string(kCreateAndEnterLobby).substr(0, std::string(kCreateAndEnterLobby).rfind(';')) +
        "; request buy-skill 5; wait-overlay off"
        "; request level-skill 5; wait-overlay off"
        "; request equip-skill 5; wait-overlay off"
        "; request gift first; wait-overlay off"
        "; request nickname Tester; wait-overlay off"
        "; request ranking daily; expect-log recv SearchRankingAck"
        "; expect-no-notice"
        "; request buy-skill 5; wait-overlay off; expect-notice You already have this skill."
        "; tap BtnCenterOk; expect-no-notice; quit";
    Lines lines;
    ASSERT_EQ(RunClient(With(devserver.ClientArgs(folder.Path() / "data"), {"--script", script}), lines), 0)
        << Joined(lines);
    EXPECT_TRUE(InOrder(lines, {"step 4: request buy-skill 5", "overlay on", "recv NotifySkillInfo",
                                "recv NotifyMoneyInfo", "recv BuySkillAck", "overlay off"}))
        << Joined(lines);
    EXPECT_TRUE(Has(lines, "account gold 7500 ")) << Joined(lines);
    EXPECT_TRUE(Has(lines, "skills 1:1* 5:1 ")) << Joined(lines);
    EXPECT_TRUE(Has(lines, "skills 1:1* 5:2 ")) << Joined(lines);
    EXPECT_TRUE(Has(lines, "skills 1:1 5:2* ")) << Joined(lines);
    EXPECT_TRUE(InOrder(lines, {"request gift first", "recv ReceiveGiftAck", "gifts 0"})) << Joined(lines);
    EXPECT_TRUE(InOrder(lines, {"request nickname Tester", "recv NotifyProfileInfo", "nickname \"Tester\"",
                                "recv ChangeNicknameAck"}))
        << Joined(lines);
    // The refusal: its answer alone, the error notice, no change of money or skills after it.
    const auto refused = std::find(lines.begin(), lines.end(), "step 17: request buy-skill 5");
    ASSERT_NE(refused, lines.end()) << Joined(lines);
    const Lines after(refused, lines.end());
    // The notice shows the code's text; its line names the error's term and the code.
    EXPECT_TRUE(InOrder(after, {"overlay on", "recv BuySkillAck",
                                "notice \"You already have this skill.\" error Error_200 ALREADY_HAVE_SKILL",
                                "overlay off", "notice closed"}))
        << Joined(lines);
    EXPECT_FALSE(Has(after, "recv NotifySkillInfo"));
    EXPECT_FALSE(Has(after, "account gold"));
}

// F1: the game servers go down while the client is in the lobby. When the reconnect budget is spent
// the network-error notice shows; its OK logs out and the title runs again with the same PID.
TEST(ClientProcess, ALostGameServerShowsTheNetworkErrorAndOkReturnsToTheTitleWithTheSamePid) {
    TempFolder folder("client-f1");
    Devserver devserver(folder.Path(), {"--reconnect-sec", "2"});
    ASSERT_TRUE(devserver.Ready);
    test_support::ChildProcess client;
    const std::string script =
        std::string(kCreateAndEnterLobby).substr(0, std::string(kCreateAndEnterLobby).rfind(';')) +
        "; expect-notice Error_NetworkError; tap BtnCenterOk; wait-phase Title; wait-title 1; quit";
    ASSERT_TRUE(
        StartInLobby(client, With(devserver.ClientArgs(folder.Path() / "data"), {"--script", script})))
        << Joined(client.Lines());
    devserver.Process.Signal(SIGUSR1);
    ASSERT_TRUE(devserver.WaitFor("game servers stopped", 15s));
    ASSERT_EQ(client.Wait(In(60s)), 0) << Joined(client.Lines());
    const Lines lines = ClientLines(client.Lines());
    const std::string pid = PidIn(lines, "Main");
    ASSERT_FALSE(pid.empty());
    EXPECT_TRUE(InOrder(lines, {"phase Main pid " + pid, "notice \"Error_NetworkError",
                                "step 5: tap BtnCenterOk", "phase Title pid " + pid, "title 1"}))
        << Joined(lines);
}

// F2: a second process logs in with the same PID and key. The first shows the duplicate login,
// its OK quits it (exit 0), and the second stays in the lobby.
TEST(ClientProcess, ASecondProcessWithTheSamePidMakesTheFirstShowTheDuplicateLoginAndQuit) {
    TempFolder folder("client-f2");
    Devserver devserver(folder.Path());
    ASSERT_TRUE(devserver.Ready);
    const fs::path first = folder.Path() / "first";
    Lines created;
    ASSERT_EQ(RunClient(With(devserver.ClientArgs(first), {"--script", kCreateAndEnterLobby}), created), 0)
        << Joined(created);
    const std::string pid = PidIn(created, "Main");

    // The second device holds the same identity.
    const fs::path second = folder.Path() / "second";
    fs::create_directories(second);
    for (const char* file : {"settings.db", "credentials"})
        fs::copy_file(first / file, second / file);
    fs::permissions(second / "credentials", fs::perms::owner_read | fs::perms::owner_write);

    test_support::ChildProcess a;
    ASSERT_TRUE(StartInLobby(
        a, With(devserver.ClientArgs(first),
                {"--script", "wait-phase Main; expect-notice Error_DupeLogin; tap BtnCenterOk; wait 30"})))
        << Joined(a.Lines());

    Lines b;
    ASSERT_EQ(RunClient(With(devserver.ClientArgs(second),
                             {"--script", "wait-phase Main; wait 2; expect-no-notice; quit"}),
                        b),
              0)
        << Joined(b);
    EXPECT_EQ(PidIn(b, "Main"), pid);
    ASSERT_EQ(a.Wait(In(30s)), 0) << Joined(a.Lines());
    const Lines linesA = ClientLines(a.Lines());
    EXPECT_TRUE(InOrder(
        linesA, {"phase Main pid " + pid, "notice \"Error_DupeLogin\"", "tap BtnCenterOk", "quit requested"}))
        << Joined(linesA);
    // The rejection's loss adds no second notice.
    EXPECT_EQ(Starting(linesA, "notice \"").size(), 1u) << Joined(linesA);
    const auto notice = std::find(linesA.begin(), linesA.end(), "notice \"Error_DupeLogin\"");
    EXPECT_FALSE(Has(Lines(notice, linesA.end()), "phase Title"));
}

// F3: a login the server refuses (a key that is not the account's) shows "Error_{code}", and its OK
// logs out and runs the title again.
TEST(ClientProcess, ARefusedLoginShowsItsErrorAndOkRunsTheTitleAgain) {
    TempFolder folder("client-f3");
    Devserver devserver(folder.Path());
    ASSERT_TRUE(devserver.Ready);
    const fs::path data = folder.Path() / "data";
    Lines created;
    ASSERT_EQ(RunClient(With(devserver.ClientArgs(data), {"--script", kCreateAndEnterLobby}), created), 0)
        << Joined(created);
    const std::string pid = PidIn(created, "Main");

    // Another key for the same account: the credential file is the user's own, one entry per line.
    std::string stored = ReadFile(data / "credentials");
    const auto at = stored.find("playerprefs_accesskey");
    ASSERT_NE(at, std::string::npos);
    const auto valueAt = stored.find_first_of("=\t:", at);
    ASSERT_NE(valueAt, std::string::npos);
    const auto end = stored.find('\n', valueAt);
    for (std::size_t i = valueAt + 1; i < (end == std::string::npos ? stored.size() : end); ++i)
        if (std::isxdigit(static_cast<unsigned char>(stored[i]))) stored[i] = stored[i] == '0' ? '1' : '0';
    std::ofstream(data / "credentials", std::ios::binary | std::ios::trunc) << stored;

    Lines lines;
    ASSERT_EQ(RunClient(With(devserver.ClientArgs(data),
                             {"--script",
                              "expect-notice The request was not valid.; tap BtnCenterOk; wait-phase Title; "
                              "expect-notice The request was not valid.; quit"}),
                        lines),
              0)
        << Joined(lines);
    EXPECT_TRUE(
        InOrder(lines, {"phase Title pid " + pid, "title 3", "recv LoginAck",
                        "notice \"The request was not valid.\" error Error_-100 INVALID", "tap BtnCenterOk",
                        "phase Title pid " + pid, "title 1", "title 3", "recv LoginAck"}))
        << Joined(lines);
    EXPECT_FALSE(Has(lines, "phase Main"));
    EXPECT_FALSE(Has(lines, "recv NotifySkillInfo"));
}

// The script and option errors a user meets, with their exit codes.
// A settings store that is damaged, cut short or gone while the credential file holds an account
// never starts a new player: the start is refused with a clear error, every other file of the data
// folder is left byte for byte, a store that cannot be read is kept aside, and the old store put back
// reaches the old account again. Each refused start leaves the folder as it found it, so one start
// with the old store put back shows the account reached after every case.
TEST(ClientProcess, DamagedOrLostSettingsNeverReplaceTheAccountsKey) {
    constexpr int kStartFailed = 3;
    TempFolder folder("client-data");
    const fs::path data = folder.Path() / "data";
    Lines created;
    ASSERT_EQ(RunClient({"--data", data.string(), "--script", kCreateAndEnterLobby}, created), 0)
        << Joined(created);
    const std::string pid = PidIn(created, "Create");
    ASSERT_FALSE(pid.empty());
    const std::string settings = ReadFile(data / "settings.db");
    const std::string credentials = ReadFile(data / "credentials");
    ASSERT_GT(settings.size(), 4096u);
    ASSERT_FALSE(credentials.empty());
    // Every file of the folder but the settings store, by its path in the folder.
    const auto othersOf = [&data] {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(data)) {
            const std::string name = fs::relative(entry.path(), data).string();
            if (entry.is_regular_file() && name != "settings.db") files[name] = ReadFile(entry.path());
        }
        return files;
    };
    const auto before = othersOf();
    ASSERT_EQ(before.at("credentials"), credentials);

    std::string random(settings.size(), '\0');
    std::uint32_t seed = 7;
    for (char& c : random) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 24);
    }
    struct Case {
        const char* name;
        std::optional<std::string> store;  // none: the file is gone
        bool keptAside;
        const char* error;
    };
    const Case cases[] = {
        {"random bytes", random, true, "not starting as a new player"},
        {"cut in half", settings.substr(0, settings.size() / 2), true, "not starting as a new player"},
        {"cut to one page", settings.substr(0, 4096), true, "not starting as a new player"},
        {"cut to nothing", std::string(), false, "holds no player id"},
        {"gone", std::nullopt, false, "holds no player id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(data / "settings.db");
        if (c.store) std::ofstream(data / "settings.db", std::ios::binary) << *c.store;
        Lines lines;
        EXPECT_EQ(RunClient({"--data", data.string(), "--script", "wait-phase Main; quit"}, lines),
                  kStartFailed)
            << Joined(lines);
        EXPECT_TRUE(Has(lines, c.error)) << Joined(lines);
        EXPECT_FALSE(Has(lines, "phase Title")) << Joined(lines);
        EXPECT_EQ(ReadFile(data / "credentials"), credentials) << "the credential file is untouched";
        const fs::path aside = data / "settings.db.unreadable-1";
        EXPECT_EQ(fs::exists(aside), c.keptAside);
        if (c.keptAside) {
            EXPECT_EQ(ReadFile(aside), *c.store) << "the unreadable store is kept as it was";
            EXPECT_TRUE(Has(lines, "cannot be read")) << Joined(lines);
            fs::remove(aside);
        }
        EXPECT_EQ(othersOf(), before) << "the refused start changed the data folder";
    }
    fs::remove(data / "settings.db");
    std::ofstream(data / "settings.db", std::ios::binary) << settings;
    Lines again;
    ASSERT_EQ(RunClient({"--data", data.string(), "--script", "wait-phase Main; quit"}, again), 0)
        << Joined(again);
    EXPECT_EQ(PidIn(again, "Main"), pid) << "the old account is reached again";
    EXPECT_EQ(ReadFile(data / "credentials"), credentials);

    // Without an account in the credential file, an unreadable store is kept aside and the player
    // starts afresh.
    TempFolder fresh("client-data-fresh");
    const fs::path freshData = fresh.Path() / "data";
    fs::create_directories(freshData);
    std::ofstream(freshData / "settings.db", std::ios::binary) << random;
    Lines started;
    ASSERT_EQ(RunClient({"--data", freshData.string(), "--script", "wait-phase Create; quit"}, started), 0)
        << Joined(started);
    EXPECT_TRUE(Has(started, "cannot be read")) << Joined(started);
    EXPECT_EQ(ReadFile(freshData / "settings.db.unreadable-1"), random);

    // A data folder that cannot be written is reported at start.
    TempFolder locked("client-data-locked");
    const fs::path lockedData = locked.Path() / "data";
    fs::create_directories(lockedData / "cache");
    fs::permissions(lockedData, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    std::vector<std::string> args{"--data", lockedData.string(), "--script", "quit"};
    if (::geteuid() == 0) {
        // The superuser writes anywhere; the client runs as an ordinary user instead.
        ::chmod(locked.Path().c_str(), 0755);
        args.insert(args.begin(), {"--", CLIENT_EXE});
    }
    Lines refused;
    test_support::ChildProcess client;
    std::vector<std::string> command =
        ::geteuid() == 0
            ? std::vector<std::string>{"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"}
            : std::vector<std::string>{CLIENT_EXE};
    command.insert(command.end(), args.begin(), args.end());
    ASSERT_TRUE(client.Start(command));
    EXPECT_EQ(client.Wait(In(60s)), kStartFailed);
    refused = ClientLines(client.Lines());
    EXPECT_TRUE(Has(refused, "cannot be written")) << Joined(refused);
    fs::permissions(lockedData, fs::perms::owner_all);
}

// The help names each option's real default.
TEST(ClientProcess, TheHelpGivesTheChecksumLogDefault) {
    test_support::ChildProcess client;
    ASSERT_TRUE(client.Start({CLIENT_EXE, "--help"}));
    ASSERT_EQ(client.Wait(In(30s)), 0);
    std::string help;
    for (const std::string& line : client.Lines())
        help += line + "\n";
    // The option's description follows its name, on the same line or the next.
    const std::size_t option = help.find("--checksum-every");
    ASSERT_NE(option, std::string::npos) << help;
    const std::size_t lineEnd = help.find('\n', help.find('\n', option) + 1);
    EXPECT_NE(help.substr(option, lineEnd - option)
                  .find("logs every Nth verified checksum of a match (default 10: one every ten seconds)"),
              std::string::npos)
        << help;
}

TEST(ClientProcess, BadOptionsAndScriptsAreRefusedWithTheirExitCodes) {
    TempFolder folder("client-args");
    const std::string data = (folder.Path() / "data").string();
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int code;
    };
    const Case cases[] = {
        {"no data folder", {"--script", "quit"}, 2},
        {"unknown option", {"--data", data, "--nope"}, 2},
        {"unknown step", {"--data", data, "--script", "wait-phase Main; jump"}, 2},
        {"missing argument", {"--data", data, "--script", "tap"}, 2},
        {"server without trust", {"--data", data, "--server", "https://127.0.0.1:1/CheckClient.aspx"}, 2},
        {"bad relay", {"--data", data, "--relay", "nohost"}, 2},
        {"a relay port above 65535", {"--data", data, "--relay", "127.0.0.1:70000"}, 2},
        {"a window and offscreen at once", {"--data", data, "--window", "--offscreen"}, 2},
        {"screenshots without their folder", {"--data", data, "--offscreen", "--screenshot-every", "5"}, 2},
        {"a size without its height", {"--data", data, "--offscreen", "--size", "1280"}, 2},
        {"a wait that runs out", {"--data", data, "--step-timeout", "1", "--script", "wait-phase InGame"}, 1},
        {"an unknown phase", {"--data", data, "--script", "wait-phase Lobby"}, 1},
        // The script's own step line is not the awaited log line.
        {"a log line that never comes",
         {"--data", data, "--step-timeout", "1", "--script", "expect-log recv Nothing"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lines lines;
        EXPECT_EQ(RunClient(c.args, lines, 60s), c.code) << Joined(lines);
    }
}

}  // namespace
