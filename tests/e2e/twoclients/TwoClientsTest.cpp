// Two complete clients in one process, stepped in turn by the test thread, against one set of local
// peers the test runs itself: each makes its character, searches a random match, and both play it
// with bots to its result and back to the lobby. They agree on every checksum both logged and on
// one winner.

#include <gtest/gtest.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apps/client/ClientApp.h"
#include "apps/client/ClientScript.h"
#include "apps/common/DataFolders.h"
#include "net/engine/LoopClock.h"
#include "net/engine/NetClock.h"
#include "platform/engine/Clock.h"
#include "servers/local/CLocalPeers.h"
#include "tests/platform/engine/TempDir.h"

namespace {

using client::app::ClientApp;
using client::app::ClientOptions;
using client::app::ExitCode;
using Lines = std::vector<std::string>;
namespace NC = VRAX::Engine::NetworkCommon;

// Creation, the lobby, one random match played to its result, and back to the lobby.
constexpr const char* kPlayMatch =
    "wait-phase Create; request create-character 1001 1002; wait-phase Main; request random-match; "
    "wait-phase InGame 60; expect-log hud countdown 0; move up 3; attack 2; move 160 3; "
    "wait-phase InGameResult 300; tap BtnResultClose; wait-phase Main; quit";

// The longest the whole run may take by the clients' clock.
constexpr double kRunSeconds = 400;
// A frame of the run on the manual clock (60 a second).
constexpr std::chrono::milliseconds kFrame{16};

// The threads of the process now.
int ThreadCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// The one clock of the run: both clients read it, and the run's deadline is measured on it. The
// peers run on threads of their own, on real time, so this clock is the steady one.
class SharedTime {
public:
    [[nodiscard]] const engine::Clock& Clock() const noexcept { return m_Clock; }
    [[nodiscard]] double Now() const { return m_Clock.Now(); }

private:
    engine::SteadyClock m_Clock;
};

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The client's own log lines, without their prefix.
Lines LogLines(const std::filesystem::path& path) {
    Lines lines;
    std::string text = ReadFile(path);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        if (line.rfind("client: ", 0) == 0) lines.push_back(line.substr(8));
        at = end + 1;
    }
    return lines;
}

Lines Starting(const Lines& lines, const std::string& prefix) {
    Lines found;
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

std::string ValueOf(const Lines& lines, const std::string& prefix) {
    const Lines found = Starting(lines, prefix);
    return found.empty() ? std::string() : found.front().substr(prefix.size());
}

// "checksum <tick> <hex>" lines by tick.
std::map<std::string, std::string> Checksums(const Lines& lines) {
    std::map<std::string, std::string> byTick;
    for (const std::string& line : Starting(lines, "checksum ")) {
        const auto space = line.find(' ', 9);
        byTick[line.substr(9, space - 9)] = line.substr(space + 1);
    }
    return byTick;
}

std::string Joined(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// One client of the test: its data folder, its log and the app.
struct Player {
    engine::testing::TempDir Data;
    std::filesystem::path Log = Data.Path() / "client.log";
    std::unique_ptr<ClientApp> App;
};

// Both clients finished with Done, were in one room as two accounts, saw one winner and a result,
// and agree on every checksum both logged.
void ExpectOneMatchAgreedOn(const std::vector<std::unique_ptr<Player>>& players) {
    std::vector<Lines> logs;
    for (const auto& player : players) {
        logs.push_back(LogLines(player->Log));
        ASSERT_EQ(player->App->Exit(), ExitCode::Done) << Joined(logs.back());
    }
    const Lines& first = logs.front();
    const std::string winner = ValueOf(first, "winner ");
    EXPECT_FALSE(winner.empty()) << Joined(first);
    EXPECT_NE(ValueOf(first, "room "), "");
    for (const Lines& lines : logs) {
        EXPECT_EQ(ValueOf(lines, "room "), ValueOf(first, "room ")) << "one room";
        EXPECT_EQ(Starting(lines, "winner ").size(), 1u) << Joined(lines);
        EXPECT_EQ(ValueOf(lines, "winner "), winner);
        EXPECT_FALSE(ValueOf(lines, "result rank ").empty()) << Joined(lines);
    }
    // The two players are two accounts, each with its own log.
    EXPECT_NE(ValueOf(logs[0], "phase Main pid "), ValueOf(logs[1], "phase Main pid "));
    const auto mine = Checksums(logs[0]);
    const auto theirs = Checksums(logs[1]);
    int shared = 0;
    for (const auto& [tick, sum] : mine)
        if (const auto other = theirs.find(tick); other != theirs.end()) {
            EXPECT_EQ(sum, other->second) << "tick " << tick;
            ++shared;
        }
    EXPECT_GE(shared, 2) << Joined(logs[0]) << Joined(logs[1]);
}

TEST(TwoClients, PlayOneMatchTogetherInOneProcessToOneWinnerWithEqualChecksums) {
    const app::DataFolders folders = app::FindDataFolders();
    engine::testing::TempDir peersFolder;
    servers::local::CLocalPeersSettings peerSettings;
    peerSettings.DataDir = folders.Data;
    peerSettings.ContentDir = folders.Content;
    peerSettings.StorePath = peersFolder.Path() / "accounts.db";
    servers::local::CLocalPeers peers(peerSettings);
    peers.Start();
    for (const std::string& line : peers.ListeningLines())
        std::printf("local peers: %s\n", line.c_str());
    const std::filesystem::path trust = peersFolder.Path() / "ca.pem";
    std::ofstream(trust) << peers.CertificateAuthorityPem();

    const client::app::ScriptParse script = client::app::ParseScript(kPlayMatch);
    ASSERT_TRUE(script.Error.empty()) << script.Error;

    SharedTime time;
    std::vector<std::unique_ptr<Player>> players;
    for (int i = 0; i < 2; ++i) {
        auto player = std::make_unique<Player>();
        ClientOptions options;
        options.Data = player->Data.Path();
        options.Server = peers.ResourceCheckUrl();
        options.Trust = trust;
        options.Relay = peerSettings.Host + ":" + std::to_string(peers.RelayNameServerPort());
        options.Script = script.Steps;
        options.LogFile = player->Log;
        options.StepTimeout = 60;
        options.ChecksumEvery = 1;  // a checksum every second of play: a short match has several
        options.Clock = &time.Clock();
        player->App = std::make_unique<ClientApp>(std::move(options));
        ASSERT_TRUE(player->App->Start()) << Joined(LogLines(player->Log));
        players.push_back(std::move(player));
    }

    const double deadline = time.Now() + kRunSeconds;
    for (bool running = true; running;) {
        running = false;
        for (const auto& player : players)
            running = player->App->Step() || running;
        ASSERT_LT(time.Now(), deadline) << "the clients did not finish";
    }

    ExpectOneMatchAgreedOn(players);
}

// The network's clock as the clients' clock: one clock for the whole run, in seconds since the
// run began.
class NetSeconds final : public engine::Clock {
public:
    explicit NetSeconds(const NC::INetClock& clock) : m_Clock(clock), m_Start(clock.UtcNow()) {}
    [[nodiscard]] double Now() const override {
        return static_cast<double>(m_Clock.UtcNow().Ticks - m_Start.Ticks) /
               static_cast<double>(NC::TicksPerSecond);
    }

private:
    const NC::INetClock& m_Clock;
    NC::DateTime m_Start;
};

// Every loop timer of the process reads the run's clock for as long as the run lasts.
struct DrivenLoopClock {
    explicit DrivenLoopClock(const NC::INetClock& clock) { NC::DriveLoopClock(&clock); }
    ~DrivenLoopClock() { NC::DriveLoopClock(nullptr); }
    DrivenLoopClock(const DrivenLoopClock&) = delete;
    DrivenLoopClock& operator=(const DrivenLoopClock&) = delete;
};

// Runs what is ready on the loop until nothing is: loopback sockets deliver at once, but an answer
// may take a few rounds to come back.
void Settle(boost::asio::io_context& loop) {
    for (int round = 0, idle = 0; round < 10'000 && idle < 4; ++round) {
        loop.restart();
        idle = loop.poll() == 0 ? idle + 1 : 0;
    }
}

// The same match with nothing of its own on real time: the peers and both clients' connections on
// one loop that the test thread runs, every time read from one clock that the test moves a frame at
// a time. The run is the same on every machine, however fast, and waits for nothing.
TEST(TwoClients, PlayOneMatchOnOneManualClockWithNoThreadOrRealTimeWait) {
    NC::CManualNetClock netClock;
    const NetSeconds clock(netClock);
    const DrivenLoopClock driven(netClock);
    boost::asio::io_context loop;
    const auto busy = boost::asio::make_work_guard(loop);

    const app::DataFolders folders = app::FindDataFolders();
    engine::testing::TempDir peersFolder;
    servers::local::CLocalPeersSettings peerSettings;
    peerSettings.DataDir = folders.Data;
    peerSettings.ContentDir = folders.Content;
    peerSettings.StorePath = peersFolder.Path() / "accounts.db";
    peerSettings.Loop = &loop;
    peerSettings.Clock = &netClock;
    servers::local::CLocalPeers peers(peerSettings);
    peers.Start();
    for (const std::string& line : peers.ListeningLines())
        std::printf("local peers: %s\n", line.c_str());
    const std::filesystem::path trust = peersFolder.Path() / "ca.pem";
    std::ofstream(trust) << peers.CertificateAuthorityPem();

    const client::app::ScriptParse script = client::app::ParseScript(kPlayMatch);
    ASSERT_TRUE(script.Error.empty()) << script.Error;
    const int threadsBefore = ThreadCount();

    std::vector<std::unique_ptr<Player>> players;
    for (int i = 0; i < 2; ++i) {
        auto player = std::make_unique<Player>();
        ClientOptions options;
        options.Data = player->Data.Path();
        options.Server = peers.ResourceCheckUrl();
        options.Trust = trust;
        options.Relay = peerSettings.Host + ":" + std::to_string(peers.RelayNameServerPort());
        options.Script = script.Steps;
        options.LogFile = player->Log;
        options.StepTimeout = 60;
        options.ChecksumEvery = 1;  // a checksum every second of play: a short match has several
        options.Clock = &clock;
        options.Loop = &loop;
        options.NetClock = &netClock;
        player->App = std::make_unique<ClientApp>(std::move(options));
        ASSERT_TRUE(player->App->Start()) << Joined(LogLines(player->Log));
        players.push_back(std::move(player));
        Settle(loop);
    }

    // A frame of the clock, then every peer's and client's I/O, then each client's frame in turn.
    const double deadline = clock.Now() + kRunSeconds;
    for (bool running = true; running;) {
        netClock.Advance(kFrame);
        Settle(loop);
        running = false;
        for (const auto& player : players) {
            running = player->App->Step() || running;
            Settle(loop);
        }
        ASSERT_LT(clock.Now(), deadline) << "the clients did not finish:\n"
                                         << Joined(LogLines(players[0]->Log)) << "----\n"
                                         << Joined(LogLines(players[1]->Log));
    }
    EXPECT_EQ(ThreadCount(), threadsBefore) << "nothing of the run has a thread of its own";

    ExpectOneMatchAgreedOn(players);
    players.clear();
    peers.Stop();
    Settle(loop);
}

}  // namespace

namespace {

// A client stepped by its caller reads every time from the caller's clock: a script's waits end, and
// its deadlines run out, when the clock says so, however few frames that took.
TEST(SteppedClient, ItsWaitsAndDeadlinesFollowTheCallersClock) {
    struct Case {
        const char* script;
        ExitCode exit;
        const char* logged;
    };
    const Case cases[] = {
        {"wait 3; quit", ExitCode::Done, "script done"},
        {"wait-phase InGame 2", ExitCode::ScriptFailed, "script failed at line 1: the wait ran out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        engine::testing::TempDir data;
        engine::ManualClock clock;
        ClientOptions options;
        options.Data = data.Path();
        options.LogFile = data.Path() / "client.log";
        options.Script = client::app::ParseScript(c.script).Steps;
        options.Clock = &clock;
        ClientApp app(std::move(options));
        EXPECT_FALSE(app.Step()) << "nothing runs before the start";
        ASSERT_TRUE(app.Start()) << Joined(LogLines(data.Path() / "client.log"));
        EXPECT_EQ(app.Exit(), std::nullopt);
        // A second a frame: the three-second wait takes four frames, the deadline three; no step
        // may take ten.
        int frames = 0;
        while (frames < 10 && app.Step()) {
            clock.Advance(1);
            ++frames;
        }
        EXPECT_LE(frames, 5);
        EXPECT_EQ(app.Exit(), c.exit);
        EXPECT_FALSE(app.Step()) << "a finished client stays finished";
        const Lines lines = LogLines(data.Path() / "client.log");
        EXPECT_EQ(Starting(lines, c.logged).size(), 1u) << Joined(lines);
    }
}

TEST(SteppedClient, AStartThatFailsEndsTheClient) {
    engine::testing::TempDir folder;
    const std::filesystem::path notAFolder = folder.Path() / "file";
    std::ofstream(notAFolder) << "x";
    ClientOptions options;
    options.Data = notAFolder;
    ClientApp app(std::move(options));
    EXPECT_FALSE(app.Start());
    EXPECT_EQ(app.Exit(), ExitCode::StartFailed);
    EXPECT_FALSE(app.Step());
}

}  // namespace
