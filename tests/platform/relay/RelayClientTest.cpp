// The client layer against a real relay on loopback (ephemeral ports): the region list and pings,
// rooms joined by name with their options, refused joins with their reasons, rejoin after a socket
// kill within the player's time to live and its refusal after it, and the disconnect causes. The
// relay's clock is the test's, so times to live pass without waiting; sockets are waited for with a
// deadline.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "platform/lockstep/demo/DemoGame.h"
#include "platform/lockstep/demo/DemoMatch.h"
#include "platform/relay/RelayClient.h"
#include "platform/relay/RelayTransport.h"
#include "platform/relay/SessionRunner.h"
#include "servers/relay/RelayServer.h"

namespace {

using namespace relay;
using relay::server::RelayConfig;
using relay::server::RelayServer;

struct Recorder : IRelayCallbacks {
    std::vector<std::string> Calls;
    std::vector<DisconnectCause> Causes;
    int16_t FailCode = 0;
    std::string FailMessage;
    void OnConnected() override { Calls.push_back("Connected"); }
    void OnConnectedToMaster() override { Calls.push_back("ConnectedToMaster"); }
    void OnDisconnected(DisconnectCause cause) override {
        Calls.push_back("Disconnected");
        Causes.push_back(cause);
    }
    void OnRegionListReceived(RegionHandler&) override { Calls.push_back("RegionList"); }
    void OnCreatedRoom() override { Calls.push_back("CreatedRoom"); }
    void OnJoinedRoom() override { Calls.push_back("JoinedRoom"); }
    void OnJoinRoomFailed(int16_t code, const std::string& message) override {
        Calls.push_back("JoinRoomFailed");
        FailCode = code;
        FailMessage = message;
    }
    void OnPlayerEnteredRoom(const ActorInfo&) override { Calls.push_back("PlayerEntered"); }
    void OnPlayerLeftRoom(int32_t, bool inactive) override {
        Calls.push_back(inactive ? "PlayerInactive" : "PlayerLeft");
    }
    void OnMasterClientSwitched(int32_t) override { Calls.push_back("MasterSwitched"); }
};

struct Peer {
    RelayClient Client;
    Recorder Calls;
    explicit Peer(std::string nick, std::function<int64_t()> clock = {}) : Client(std::move(clock)) {
        Client.NickName = std::move(nick);
        Client.AddCallbackTarget(&Calls);
    }
};

class RelayFixture : public ::testing::Test {
protected:
    std::atomic<int64_t> relayNow{1000};
    std::unique_ptr<RelayServer> server;
    std::vector<std::unique_ptr<Peer>> peers;

    /// The relay on the test's clock, or on the steady clock (for runners, which follow its time).
    void StartRelay(const RelayConfig& config = RelayConfig::Default(), bool steadyClock = false) {
        server = steadyClock ? std::make_unique<RelayServer>(config)
                             : std::make_unique<RelayServer>(config, [this] { return relayNow.load(); });
        std::string error;
        ASSERT_TRUE(server->Start(error)) << error;
        std::printf("relay name server on 127.0.0.1:%u\n", server->NameServerPort());
    }
    void TearDown() override {
        peers.clear();
        if (server) server->Stop();
    }
    AppSettings Settings(const std::string& region = "kr") const {
        AppSettings s;
        s.Port = server->NameServerPort();
        s.FixedRegion = region;
        return s;
    }
    Peer& AddPeer(const std::string& nick, std::function<int64_t()> clock = {}) {
        peers.push_back(std::make_unique<Peer>(nick, std::move(clock)));
        return *peers.back();
    }
    // Services every peer until `done` holds; false at the deadline.
    template <class F>
    bool PumpUntil(F&& done, int seconds = 5) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            for (auto& p : peers)
                p->Client.Service();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    static EnterRoomParams Room(const std::string& name, uint8_t maxPlayers = 16) {
        EnterRoomParams p;
        p.RoomName = name;
        p.IsVisible = false;
        p.MaxPlayers = maxPlayers;
        p.Plugins = {"QuantumPlugin"};
        p.PlayerTtlMs = 2000;
        p.EmptyRoomTtlMs = 2000;
        p.CustomRoomProperties = {{"HIDE-ROOM", PropertyValue::Of(true)},
                                  {"MAP-GUID", PropertyValue::Of(int32_t{0})}};
        return p;
    }
    void ConnectToMaster(Peer& p, const std::string& region = "kr") {
        ASSERT_TRUE(p.Client.ConnectUsingSettings(Settings(region)));
        ASSERT_TRUE(PumpUntil([&] { return p.Client.State() == ClientState::ConnectedToMasterServer; }));
    }
    void JoinRoom(Peer& p, const EnterRoomParams& room) {
        ConnectToMaster(p);
        ASSERT_TRUE(p.Client.OpJoinOrCreateRoom(room));
        ASSERT_TRUE(PumpUntil([&] { return p.Client.State() == ClientState::Joined; }));
    }
};

TEST_F(RelayFixture, TheNameServerListsTheEnabledRegionsAndThePingsFollowTheirDelays) {
    RelayConfig config;
    const std::pair<const char*, int> regions[] = {{"kr", 120}, {"jp", 10}, {"eu", 60}, {"us", 0}};
    for (auto [code, delay] : regions) {
        relay::server::RegionConfig r;
        r.Code = code;
        r.DelayMs = delay;
        r.Enabled = std::string(code) != "us";
        config.Regions.push_back(r);
    }
    StartRelay(config);
    Peer& p = AddPeer("7");
    int lists = 0;
    p.Client.RegionListCallback = [&](RegionHandler&) { ++lists; };
    ASSERT_TRUE(p.Client.ConnectToNameServer(Settings("")));
    ASSERT_TRUE(PumpUntil([&] { return p.Client.State() == ClientState::ConnectedToNameServer; }));
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(p.Client.Server(), ServerConnection::NameServer);
    auto handler = p.Client.Regions();
    ASSERT_TRUE(handler);
    ASSERT_EQ(handler->EnabledRegions.size(), 3u);
    EXPECT_EQ(handler->EnabledRegions[0].Code, "kr");
    EXPECT_EQ(handler->EnabledRegions[0].HostAndPort,
              "127.0.0.1:" + std::to_string(server->RegionPort("kr")));
    EXPECT_EQ(handler->EnabledRegions[0].Ping, INT32_MAX) << "not measured yet";
    bool complete = false;
    ASSERT_TRUE(handler->PingMinimumOfRegions([&](RegionHandler&) { complete = true; }, 2));
    EXPECT_FALSE(handler->PingMinimumOfRegions([](RegionHandler&) {}, 2)) << "one run at a time";
    ASSERT_TRUE(PumpUntil([&] { return complete; }));
    ASSERT_NE(handler->BestRegion(), nullptr);
    EXPECT_EQ(handler->BestRegion()->Code, "jp");
    int32_t kr = 0, jp = 0, eu = 0;
    for (const Region& r : handler->EnabledRegions)
        (r.Code == "kr" ? kr : r.Code == "jp" ? jp : eu) = r.Ping;
    EXPECT_GE(kr, 120);
    EXPECT_GE(eu, 60);
    EXPECT_GE(jp, 10);
    EXPECT_LT(jp, eu);
    EXPECT_LT(eu, kr);
    // A region switched off leaves the list, and its master refuses the login.
    server->SetRegionEnabled("jp", false);
    Peer& q = AddPeer("8");
    ASSERT_TRUE(q.Client.ConnectUsingSettings(Settings("jp")));
    ASSERT_TRUE(PumpUntil([&] { return !q.Calls.Causes.empty(); }));
    EXPECT_EQ(q.Calls.Causes[0], DisconnectCause::InvalidRegion);
    EXPECT_EQ(q.Client.Regions()->EnabledRegions.size(), 2u);
}

TEST_F(RelayFixture, FourClientsJoinOneRoomByNameWithItsPropertiesAndTheMasterMoves) {
    StartRelay();
    for (int i = 1; i <= 4; ++i) {
        Peer& p = AddPeer(std::to_string(100 + i));
        JoinRoom(p, Room("5001"));
    }
    Peer& first = *peers[0];
    EXPECT_EQ(
        first.Calls.Calls,
        (std::vector<std::string>{"Connected", "RegionList", "Connected", "ConnectedToMaster", "CreatedRoom",
                                  "JoinedRoom", "PlayerEntered", "PlayerEntered", "PlayerEntered"}));
    const auto& second = peers[1]->Calls.Calls;
    EXPECT_EQ(std::count(second.begin(), second.end(), "CreatedRoom"), 0) << "joined, not created";
    EXPECT_EQ(std::count(second.begin(), second.end(), "JoinedRoom"), 1);
    for (int i = 0; i < 4; ++i) {
        const auto& room = peers[static_cast<size_t>(i)]->Client.CurrentRoom();
        ASSERT_TRUE(room);
        EXPECT_EQ(peers[static_cast<size_t>(i)]->Client.LocalActorNr(), i + 1);
        EXPECT_EQ(room->Name, "5001");
        EXPECT_EQ(room->MaxPlayers, 16);
        EXPECT_EQ(room->PlayerTtlMs, 2000);
        EXPECT_EQ(room->Properties, Room("5001").CustomRoomProperties);
        EXPECT_EQ(peers[static_cast<size_t>(i)]->Client.Server(), ServerConnection::GameServer);
    }
    ASSERT_TRUE(PumpUntil([&] { return peers[3]->Client.CurrentRoom()->Actors.size() == 4; }));
    EXPECT_TRUE(first.Client.LocalPlayerIsMasterClient());
    first.Client.Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return peers[1]->Client.LocalPlayerIsMasterClient(); }));
    EXPECT_EQ(first.Calls.Causes, (std::vector<DisconnectCause>{DisconnectCause::DisconnectByClientLogic}));
    EXPECT_NE(std::find(peers[2]->Calls.Calls.begin(), peers[2]->Calls.Calls.end(), "MasterSwitched"),
              peers[2]->Calls.Calls.end());
}

TEST_F(RelayFixture, RefusedJoinsCarryTheirReasons) {
    StartRelay();
    Peer& a = AddPeer("1");
    JoinRoom(a, Room("full", 2));
    Peer& b = AddPeer("2");
    JoinRoom(b, Room("full", 2));
    struct Case {
        const char* name;
        EnterRoomParams room;
        int16_t code;
    } cases[] = {
        {"full", Room("full", 2), ErrorCode::GameFull},
        {"wrong plug-in",
         [] {
             auto r = Room("full", 2);
             r.Plugins = {"OtherPlugin"};
             return r;
         }(),
         ErrorCode::PluginMismatch},
    };
    Peer& c = AddPeer("3");
    ConnectToMaster(c);
    for (const Case& k : cases) {
        c.Calls.FailCode = 0;
        ASSERT_TRUE(c.Client.OpJoinOrCreateRoom(k.room)) << k.name;
        ASSERT_TRUE(PumpUntil([&] { return c.Calls.FailCode != 0; })) << k.name;
        EXPECT_EQ(c.Calls.FailCode, k.code) << k.name << ": " << c.Calls.FailMessage;
        EXPECT_EQ(c.Client.State(), ClientState::ConnectedToMasterServer);
    }
    // A session whose settings differ from the first joiner's is refused by the plug-in.
    RelayTransport ta(a.Client), tb(b.Client);
    std::string refusal;
    tb.PluginDisconnected = [&](const std::string& reason) { refusal = reason; };
    SessionSettings settings;
    settings.SettingsHash = 1;
    ASSERT_TRUE(ta.Join("1", 1, settings));
    ASSERT_TRUE(PumpUntil([&] { return ta.Started(); }));
    settings.SettingsHash = 2;
    ASSERT_TRUE(tb.Join("2", 1, settings));
    ASSERT_TRUE(PumpUntil([&] { return !refusal.empty(); }));
    EXPECT_EQ(refusal, "config mismatch");
    EXPECT_FALSE(tb.Started());
    EXPECT_EQ(ta.Slot(), 0);
}

// One connection holding the relay: the rooms it may create while they live are bounded, and a
// connection refused for the region's cap is never counted off it, so the cap holds.
TEST_F(RelayFixture, RoomsPerConnectionAndTheRegionsConnectionCapHold) {
    RelayConfig config = RelayConfig::Default();
    config.Regions[0].MaxConnections = 2;
    config.Regions[0].MaxRoomsPerConnection = 2;
    StartRelay(config);
    Peer& a = AddPeer("1");
    ConnectToMaster(a);
    for (const char* name : {"r1", "r2", "r3"}) {
        a.Calls.FailCode = 0;
        ASSERT_TRUE(a.Client.OpJoinOrCreateRoom(Room(name)));
        ASSERT_TRUE(
            PumpUntil([&] { return a.Client.State() == ClientState::Joined || a.Calls.FailCode != 0; }));
        if (std::string(name) == "r3") {
            EXPECT_EQ(a.Calls.FailCode, ErrorCode::InvalidOperation) << a.Calls.FailMessage;
            EXPECT_NE(a.Calls.FailMessage.find("too many rooms"), std::string::npos);
            break;
        }
        ASSERT_EQ(a.Client.State(), ClientState::Joined) << name;
        ASSERT_TRUE(a.Client.OpLeaveRoom(true));  // the room lives on for its time to live
        ASSERT_TRUE(PumpUntil([&] { return a.Client.State() == ClientState::ConnectedToMasterServer; }));
    }
    // Once the left rooms are over, the connection may create again.
    relayNow += 2 * 2000 + 100;
    ASSERT_TRUE(PumpUntil([&] { return a.Client.State() == ClientState::ConnectedToMasterServer; }));
    a.Calls.FailCode = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool joined = false;
    while (!joined && std::chrono::steady_clock::now() < deadline) {
        a.Calls.FailCode = 0;
        ASSERT_TRUE(a.Client.OpJoinOrCreateRoom(Room("r4")));
        ASSERT_TRUE(
            PumpUntil([&] { return a.Client.State() == ClientState::Joined || a.Calls.FailCode != 0; }));
        joined = a.Client.State() == ClientState::Joined;
    }
    EXPECT_TRUE(joined);

    // The region holds two connections: a third is refused, and its going does not make room for a fourth.
    Peer& b = AddPeer("2");
    ConnectToMaster(b);
    for (const char* nick : {"3", "4"}) {
        Peer& refused = AddPeer(nick);
        ASSERT_TRUE(refused.Client.ConnectUsingSettings(Settings("kr")));
        ASSERT_TRUE(PumpUntil([&] { return !refused.Calls.Causes.empty(); })) << nick;
        EXPECT_EQ(refused.Calls.Causes.back(), DisconnectCause::MaxCcuReached) << nick;
    }
    EXPECT_EQ(a.Client.State(), ClientState::Joined);
    EXPECT_EQ(b.Client.State(), ClientState::ConnectedToMasterServer);
}

TEST_F(RelayFixture, ARejoinAfterASocketKillKeepsTheActorWithinItsTimeToLiveAndIsRefusedAfter) {
    StartRelay();
    Peer& a = AddPeer("1");
    Peer& b = AddPeer("2");
    JoinRoom(a, Room("r"));
    JoinRoom(b, Room("r"));
    EXPECT_FALSE(b.Client.ReconnectAndRejoin()) << "still connected";
    b.Client.KillSocket();
    ASSERT_TRUE(PumpUntil([&] { return !b.Calls.Causes.empty(); }));
    EXPECT_EQ(b.Calls.Causes[0], DisconnectCause::ServerTimeout);
    ASSERT_TRUE(PumpUntil([&] { return a.Calls.Calls.back() == "PlayerInactive"; }));
    relayNow += 1500;  // within the 2000 ms
    ASSERT_TRUE(b.Client.ReconnectAndRejoin());
    ASSERT_TRUE(PumpUntil([&] { return b.Client.State() == ClientState::Joined; }));
    EXPECT_EQ(b.Client.LocalActorNr(), 2);

    b.Client.KillSocket();
    ASSERT_TRUE(PumpUntil([&] { return b.Calls.Causes.size() == 2; }));
    ASSERT_TRUE(PumpUntil([&] { return a.Calls.Calls.back() == "PlayerInactive"; }));
    relayNow += 2500;
    ASSERT_TRUE(PumpUntil([&] { return a.Calls.Calls.back() == "PlayerLeft"; }));
    b.Calls.FailCode = 0;
    ASSERT_TRUE(b.Client.ReconnectAndRejoin());
    ASSERT_TRUE(PumpUntil([&] { return b.Calls.FailCode != 0; }));
    EXPECT_EQ(b.Calls.FailCode, ErrorCode::JoinFailedWithRejoinerNotFound);
    EXPECT_EQ(b.Client.State(), ClientState::ConnectedToMasterServer);
}

TEST_F(RelayFixture, DisconnectCausesForAKilledRelayAWrongVersionAndTheClientsOwnDisconnect) {
    StartRelay();
    Peer& a = AddPeer("1");
    JoinRoom(a, Room("r"));
    a.Client.TrafficStatsEnabled = true;
    a.Client.ResetTrafficStats();
    ASSERT_TRUE(PumpUntil([&] { return a.Client.BytesIn() > 0 && a.Client.BytesOut() > 0; }));
    EXPECT_GE(a.Client.RoundTripTimeMs(), 0);
    server->Stop();
    ASSERT_TRUE(PumpUntil([&] { return !a.Calls.Causes.empty(); }));
    EXPECT_EQ(a.Calls.Causes, (std::vector<DisconnectCause>{DisconnectCause::ServerTimeout}));
    EXPECT_FALSE(a.Client.IsConnected());
    // No relay at all: the connect fails.
    Peer& b = AddPeer("2");
    ASSERT_TRUE(b.Client.ConnectUsingSettings(Settings()));
    ASSERT_TRUE(PumpUntil([&] { return !b.Calls.Causes.empty(); }));
    EXPECT_EQ(b.Calls.Causes[0], DisconnectCause::ExceptionOnConnect);

    StartRelay();
    Peer& c = AddPeer("3");
    AppSettings old = Settings();
    old.AppVersion = "0.9";
    ASSERT_TRUE(c.Client.ConnectUsingSettings(old));
    ASSERT_TRUE(PumpUntil([&] { return !c.Calls.Causes.empty(); }));
    EXPECT_EQ(c.Calls.Causes[0], DisconnectCause::InvalidAuthentication);
    Peer& d = AddPeer("4");
    ConnectToMaster(d);
    d.Client.Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return !d.Calls.Causes.empty(); }));
    EXPECT_EQ(d.Calls.Causes[0], DisconnectCause::DisconnectByClientLogic);
}

TEST_F(RelayFixture, AClientThatGoesSilentIsTimedOutByTheRelay) {
    StartRelay();
    Peer& a = AddPeer("1");
    ConnectToMaster(a);
    // The relay's clock jumps past its time-out between every two pumps, so a keep-alive that was
    // already on its way when the clock moved cannot hold the session open.
    ASSERT_TRUE(PumpUntil([&] {
        relayNow += 6000;
        return !a.Calls.Causes.empty();
    }));
    EXPECT_EQ(a.Calls.Causes[0], DisconnectCause::ClientTimeout);
}

}  // namespace

namespace {

// Live ticks that reach a rejoined peer before the replay of what it missed are not taken past the
// gap: the runner gets every tick in order once the missing ones come.
TEST(RelayTransportGaps, ATickPastAGapWaitsForTheMissingOnes) {
    RelayClient client;
    RelayTransport transport(client);
    const auto confirm = [&](int32_t tick) {
        TickConfirmedMsg message;
        message.Tick = tick;
        message.Slots.resize(2);
        transport.OnTickConfirmed(message);
    };
    const auto taken = [&] {
        std::vector<int32_t> ticks;
        lockstep::TickInput in;
        while (transport.PollConfirmed(in))
            ticks.push_back(in.Tick);
        return ticks;
    };
    for (int32_t t : {1, 2, 3})
        confirm(t);
    EXPECT_EQ(taken(), (std::vector<int32_t>{1, 2, 3}));
    for (int32_t t : {40, 41})  // live ticks after a rejoin, before the replay
        confirm(t);
    EXPECT_EQ(transport.LastConfirmedTick(), 3);
    EXPECT_TRUE(taken().empty());
    std::vector<int32_t> expected;
    for (int32_t t = 2; t <= 42; ++t) {  // the replay, from before the gap, then live again
        confirm(t);
        if (t > 3) expected.push_back(t);
    }
    EXPECT_EQ(taken(), expected);
    EXPECT_EQ(transport.LastConfirmedTick(), 42);
}

// The ticks the transport counts as closed: every confirmed one, those the relay's clock has passed
// and the input delay's worth after them less one; the clock is believed only so far past the
// newest confirmation, and a lead changes nothing. The tick the runner is paced to send is never
// among them.
TEST(RelayTransportClosedTicks, ConfirmedTicksAndThoseTooNearTheRelaysClockAreClosed) {
    int64_t now = 0;
    RelayClient client([&] { return now; });
    RelayTransport transport(client);
    EXPECT_EQ(transport.LastClosedTick(), 0) << "no session yet";
    SessionStartMsg start;
    start.Slot = 0;
    start.SessionStartMs = 1000;
    start.Settings.TickRate = 100;
    start.Settings.InputDelay = 2;
    start.Settings.PlayerCount = 1;
    transport.OnSessionStart(start);
    int32_t confirmed = 0;
    const auto confirmUpTo = [&](int32_t tick) {
        for (; confirmed < tick; ++confirmed) {
            TickConfirmedMsg message;
            message.Tick = confirmed + 1;
            message.Slots.resize(1);
            transport.OnTickConfirmed(message);
        }
    };
    struct Case {
        const char* name;
        int64_t nowMs;
        int32_t confirmedUpTo;
        int32_t lateBy;  // a late report before the reading, 0 for none
        int32_t closed;
    };
    const Case cases[] = {
        {"the first tick at the start", 1000, 0, 0, 1},
        {"one tick short of the paced one", 1505, 49, 0, 51},
        {"just into a relay tick: the guard reads the one before", 1501, 49, 0, 50},
        {"a lead runs the runner ahead, the closed ticks stay", 1505, 49, 3, 51},
        {"the clock far past the confirmed ticks", 2505, 60, 0, 91},
        {"confirmed ticks the clock has not reached", 2505, 200, 0, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        now = c.nowMs;
        confirmUpTo(c.confirmedUpTo);
        if (c.lateBy > 0) transport.OnTimeHint(c.lateBy);
        EXPECT_EQ(transport.LastClosedTick(), c.closed);
    }

    // Over every millisecond of a stretch of play, with the confirmed ticks a tick behind the clock:
    // the paced tick stays open, and every tick the relay's clock has passed is closed.
    for (now = 3000; now < 3100; ++now) {
        confirmUpTo(transport.RelayTick() - 1);
        EXPECT_LT(transport.LastClosedTick(), transport.TargetTick() + 2) << now;
        EXPECT_GE(transport.LastClosedTick(), transport.RelayTick()) << now;
    }
}

// Frames sent while the transport holds its sends leave only at the release, together and in
// order: a held input whose tick closes first never counts, and one released in time does.
TEST_F(RelayFixture, HeldSendsLeaveAtTheReleaseInOrder) {
    StartRelay();
    Peer& a = AddPeer("1");
    JoinRoom(a, Room("held"));
    RelayTransport transport(a.Client);
    SessionSettings settings;
    settings.TickRate = 100;
    settings.PlayerCount = 1;
    ASSERT_TRUE(transport.Join("1", 1, settings));
    ASSERT_TRUE(PumpUntil([&] { return transport.Started(); }));
    std::map<int32_t, lockstep::PlayerTickInput> seen;
    transport.OnConfirmed = [&](const lockstep::TickInput& t) { seen[t.Tick] = t.Players[0]; };
    const auto runTo = [&](int32_t tick) {
        return PumpUntil([&] {
            relayNow += 2;
            return transport.LastConfirmedTick() >= tick;
        });
    };

    const int32_t first = transport.LastConfirmedTick() + 20;
    transport.HoldSends();
    transport.SendInput(0, first, {7, lockstep::InputFlags::Repeatable, {}});
    ASSERT_TRUE(runTo(first));
    EXPECT_EQ(seen[first].Input, 0u) << "held past its tick: never sent in time";
    transport.ReleaseSends();

    const int32_t second = transport.LastConfirmedTick() + 20;
    const std::vector<uint8_t> command = {0x00, 0x01, 0xAB};
    transport.HoldSends();
    transport.SendInput(0, second, {9, lockstep::InputFlags::Command, command});
    transport.SendInput(0, second + 1, {11, 0, {}});
    transport.ReleaseSends();
    ASSERT_TRUE(runTo(second + 1));
    EXPECT_EQ(seen[second].Input, 9u);
    EXPECT_EQ(seen[second + 1].Input, 11u);
    bool commandSeen = false;
    for (const auto& [tick, in] : seen)
        commandSeen = commandSeen || (tick > first && in.Payload == command);
    EXPECT_TRUE(commandSeen);
}

TEST_F(RelayFixture, TheTransportCarriesInputCommandsAndJoinDataToEveryMemberSpectatorsIncluded) {
    StartRelay();
    Peer& a = AddPeer("1");
    Peer& b = AddPeer("2");
    Peer& watcher = AddPeer("3");
    for (Peer* p : {&a, &b, &watcher})
        JoinRoom(*p, Room("s"));
    RelayTransport ta(a.Client), tb(b.Client), tw(watcher.Client);
    SessionSettings settings;
    settings.TickRate = 100;
    settings.PlayerCount = 4;
    ASSERT_TRUE(ta.Join("1", 1, settings));
    ASSERT_TRUE(PumpUntil([&] { return ta.Started(); }));
    ASSERT_TRUE(tb.Join("2", 1, settings));
    ASSERT_TRUE(tw.Join("3", 0, settings));
    ASSERT_TRUE(PumpUntil([&] { return tb.Started() && tw.Started(); }));
    EXPECT_EQ(ta.Slot(), 0);
    EXPECT_EQ(tb.Slot(), 1);
    EXPECT_EQ(tw.Slot(), -1);

    const int32_t tick = ta.LastConfirmedTick() + 50;  // half a second ahead
    const std::vector<uint8_t> command = {0x00, 0x01, 0xAB};
    const std::vector<uint8_t> joinData = {0x10, 0x20};
    ta.SendInput(0, tick, {7, lockstep::InputFlags::Repeatable | lockstep::InputFlags::Command, command});
    tb.SendInput(1, tick, {9, 0, joinData});
    tb.SendInput(0, tick, {5, 0, {}});  // not its slot: dropped by the relay
    // The relay's clock moves 2 ms a pass here, so its ticks come due.
    ASSERT_TRUE(PumpUntil([&] {
        relayNow += 2;
        return ta.LastConfirmedTick() > tick && tb.LastConfirmedTick() > tick &&
               tw.LastConfirmedTick() > tick;
    }));

    std::vector<lockstep::TickInput> seen[3];
    RelayTransport* transports[] = {&ta, &tb, &tw};
    for (int i = 0; i < 3; ++i) {
        lockstep::TickInput in;
        while (transports[i]->PollConfirmed(in))
            seen[i].push_back(in);
    }
    ASSERT_FALSE(seen[0].empty());
    EXPECT_EQ(seen[0], seen[2]) << "the spectator sees the players' ticks";
    EXPECT_EQ(seen[1].back(), seen[0].back());
    bool commandSeen = false, joinSeen = false;
    for (const lockstep::TickInput& in : seen[0]) {
        ASSERT_EQ(in.Players.size(), 4u);
        EXPECT_EQ(in.Players[2].Flags, lockstep::InputFlags::PlayerNotPresent);
        if (in.Players[0].Payload == command) {
            commandSeen = true;
            EXPECT_TRUE(in.Players[0].Flags & lockstep::InputFlags::Command);
        }
        if (!in.Players[1].Payload.empty()) {
            joinSeen = true;
            EXPECT_EQ(in.Players[1].Payload, (std::vector<uint8_t>{0x10, 0x20, 2, 0, 0, 0}))
                << "actor 2 appended";
            EXPECT_FALSE(in.Players[1].Flags & lockstep::InputFlags::Command);
        }
        if (in.Tick == tick) {
            EXPECT_EQ(in.Players[0].Input, 7u);
            EXPECT_EQ(in.Players[1].Input, 9u);
        }
        if (in.Tick == tick + 1) {
            EXPECT_EQ(in.Players[0].Input, 7u) << "repeated";
            EXPECT_EQ(in.Players[1].Input, 0u) << "not repeatable";
        }
    }
    EXPECT_TRUE(commandSeen);
    EXPECT_TRUE(joinSeen);
}

}  // namespace

namespace {

TEST_F(RelayFixture, TheSessionRunnerStartsTheGameInItsSlotOrGivesUpAfterItsStartTimeOut) {
    StartRelay();
    Peer& a = AddPeer("1");
    Peer& b = AddPeer("2");
    JoinRoom(a, Room("t"));
    JoinRoom(b, Room("t"));
    const auto params = [](uint64_t hash) {
        relay::SessionRunnerParams p;
        p.ClientId = "x";
        p.Context = lockstep::demo::MakeDemoContext(4, 42);
        p.Settings.PlayerCount = 4;
        p.Settings.SettingsHash = hash;
        p.StartTimeoutMs = 300;
        return p;
    };
    SessionRunner first(a.Client, params(1)), second(b.Client, params(2));
    int started = 0;
    std::string refusal;
    first.OnGameStart = [&](lockstep::Runner& game) {
        ++started;
        EXPECT_EQ(game.GetLocalPlayers(), std::vector<int32_t>{0});
    };
    second.OnPluginDisconnect = [&](const std::string& reason) { refusal = reason; };
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(second.Start());
    ASSERT_TRUE(PumpUntil([&] {
        first.Update();
        second.Update();
        return started == 1 && second.TimedOut();
    }));
    EXPECT_NE(first.Game(), nullptr);
    EXPECT_EQ(second.Game(), nullptr);
    EXPECT_EQ(refusal, "config mismatch");
    first.Shutdown();
    EXPECT_EQ(first.Game(), nullptr);
}

}  // namespace

namespace {

// A peer whose socket dies mid-match rejoins, gets the ticks it missed replayed (with its own slot
// absent while it was away) and goes on verifying the same checksums as the peer that stayed.
TEST_F(RelayFixture, ARejoinedRunnerCatchesUpFromTheReplayAndAgreesOnEveryChecksum) {
    StartRelay(RelayConfig::Default(), true);
    Peer& a = AddPeer("1");
    Peer& b = AddPeer("2");
    JoinRoom(a, Room("m"));
    JoinRoom(b, Room("m"));
    const auto params = [] {
        relay::SessionRunnerParams p;
        p.ClientId = "x";
        p.Context = lockstep::demo::MakeDemoContext(4, 42);
        p.Settings.PlayerCount = 4;
        p.Settings.TickRate = 100;
        p.Settings.ChecksumInterval = 10;
        return p;
    };
    SessionRunner ra(a.Client, params()), rb(b.Client, params());
    std::map<int32_t, uint64_t> sa, sb;
    ra.OnChecksum = [&](int32_t t, uint64_t c) { sa[t] = c; };
    rb.OnChecksum = [&](int32_t t, uint64_t c) { sb[t] = c; };
    ra.OnPollInput = rb.OnPollInput = [](int32_t slot, int32_t tick, lockstep::PlayerTickInput& in) {
        in = lockstep::demo::DemoInputFor(3, slot, tick);
        return true;
    };
    int32_t absentFrom = 0;
    rb.Transport().OnConfirmed = [&](const lockstep::TickInput& t) {
        if (absentFrom == 0 && t.Tick > 1 && (t.Players[1].Flags & lockstep::InputFlags::PlayerNotPresent))
            absentFrom = t.Tick;
    };
    ASSERT_TRUE(ra.Start());
    ASSERT_TRUE(PumpUntil([&] {
        ra.Update();
        return ra.Game() != nullptr;
    }));
    ASSERT_TRUE(rb.Start());
    const auto run = [&](auto&& done) {
        return PumpUntil(
            [&] {
                ra.Update();
                rb.Update();
                return done();
            },
            20);
    };
    ASSERT_TRUE(run([&] { return rb.Game() && rb.Game()->Verified().Number() >= 50; }));
    // The local tick follows the relay's clock from the start: never far ahead of the confirmed one.
    EXPECT_LE(rb.Game()->LocalTick(), rb.Transport().LastConfirmedTick() + rb.Transport().LeadTicks() + 2 +
                                          SessionRunner::kMaxAheadOfConfirmed);
    b.Client.KillSocket();
    ASSERT_TRUE(run([&] { return !b.Calls.Causes.empty(); }));
    const int32_t killedAt = ra.Game()->Verified().Number();
    ASSERT_TRUE(run([&] { return ra.Game()->Verified().Number() >= killedAt + 60; }));
    ASSERT_TRUE(b.Client.ReconnectAndRejoin());
    ASSERT_TRUE(run([&] { return b.Client.State() == ClientState::Joined; }));
    ASSERT_TRUE(rb.Resync());
    ASSERT_TRUE(run([&] { return rb.Game()->Verified().Number() >= killedAt + 150; }))
        << "b verified " << rb.Game()->Verified().Number() << " local " << rb.Game()->LocalTick()
        << " target " << rb.Transport().TargetTick() << " confirmed " << rb.Transport().LastConfirmedTick();
    EXPECT_GT(absentFrom, 50) << "its own slot read as absent while it was away";
    int compared = 0;
    for (const auto& [tick, checksum] : sb) {
        auto it = sa.find(tick);
        if (it == sa.end()) continue;
        ++compared;
        EXPECT_EQ(it->second, checksum) << "tick " << tick;
    }
    EXPECT_GE(compared, 15);
}

// A runner that fell behind its session spends at most its budget per update on confirmed ticks:
// with none it runs one a frame and stays serviced, with the default budget the whole backlog of a
// long frame goes at once.
TEST_F(RelayFixture, ARunnerBehindItsSessionVerifiesWithinItsBudgetPerUpdate) {
    StartRelay(RelayConfig::Default(), true);
    struct Case {
        const char* name;
        int64_t budgetMs;
        bool wholeBacklog;
    };
    const Case cases[] = {{"no budget", 0, false},
                          {"the default budget", relay::SessionRunnerParams{}.VerifyBudgetMs, true}};
    int room = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peers.clear();
        Peer& a = AddPeer("1");
        JoinRoom(a, Room("budget" + std::to_string(room++)));
        relay::SessionRunnerParams params;
        params.ClientId = "x";
        params.Context = lockstep::demo::MakeDemoContext(1, 42);
        params.Settings.PlayerCount = 1;
        params.Settings.TickRate = 100;
        params.VerifyBudgetMs = c.budgetMs;
        SessionRunner runner(a.Client, std::move(params));
        ASSERT_TRUE(runner.Start());
        ASSERT_TRUE(PumpUntil([&] {
            runner.Update();
            return runner.Game() && runner.Game()->Verified().Number() >= 10;
        }));
        // A long frame: the relay confirms on while the runner is not updated.
        const int32_t before = runner.Game()->Verified().Number();
        ASSERT_TRUE(PumpUntil([&] { return runner.Transport().LastConfirmedTick() >= before + 30; }));
        runner.Update();
        const int32_t ran = runner.Game()->Verified().Number() - before;
        if (c.wholeBacklog) {
            EXPECT_GE(ran, 30);
        } else {
            EXPECT_EQ(ran, 1);
            EXPECT_GT(runner.Game()->ConfirmedBacklog(), 0u);
        }
        runner.Shutdown();
    }
}

}  // namespace

namespace {

// A client that stalls (the relay's clock, which it shares here, moves on by many ticks while the
// client neither services nor updates) and is pressed meanwhile finds the press in its verified
// input once it has caught up: the press is polled only for a tick the relay still takes, and only
// once.
TEST_F(RelayFixture, APressMadeDuringAStallReachesTheVerifiedInput) {
    StartRelay();
    Peer& a = AddPeer("1", [this] { return relayNow.load(); });
    JoinRoom(a, Room("stall"));
    relay::SessionRunnerParams params;
    params.ClientId = "x";
    params.Context = lockstep::demo::MakeDemoContext(1, 42);
    params.Settings.PlayerCount = 1;
    params.Settings.TickRate = 100;
    SessionRunner runner(a.Client, std::move(params));
    bool pressed = false;
    std::vector<int32_t> pressPolled;
    runner.OnPollInput = [&](int32_t, int32_t tick, lockstep::PlayerTickInput& in) {
        lockstep::demo::DemoInput input;
        input.MoveZ = 60;
        input.Drop = pressed;
        if (pressed) pressPolled.push_back(tick);
        pressed = false;
        in = lockstep::PlayerTickInput{input.Pack(), lockstep::InputFlags::Repeatable, {}};
        return true;
    };
    // The clock stands still until the session has started, so the session starts now.
    const int64_t startMs = relayNow;
    ASSERT_TRUE(runner.Start());
    ASSERT_TRUE(PumpUntil([&] {
        runner.Update();
        return runner.Game() != nullptr;
    }));
    std::vector<int32_t> pressVerified;
    runner.Game()->OnVerifiedTick = [&](lockstep::Frame& f) {
        uint64_t word = 0;
        std::memcpy(&word, f.PlayerInputSlot(0), sizeof(word));
        if (lockstep::demo::DemoInput::Unpack(word).Drop) pressVerified.push_back(f.Number());
    };
    // One frame of 10 ms: the client services until every tick now due has been confirmed to it,
    // then runs its runner. The frames fall in the middle of the relay's ticks: at a tick's very
    // start the transport still reads its clock as the tick before, and would count the next tick
    // open, which this test's clock then closes at the very next frame.
    relayNow += 5;
    const auto frame = [&] {
        relayNow += 10;
        const auto due = static_cast<int32_t>((relayNow - startMs) / 10);
        if (!PumpUntil([&] { return runner.Transport().LastConfirmedTick() >= due; })) return false;
        runner.Update();
        return true;
    };
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(frame());
    ASSERT_GE(runner.Game()->Verified().Number(), 25);

    relayNow += 800;  // the stall: 80 ticks confirmed without this client's input
    pressed = true;
    const int32_t stalledAt = runner.Game()->LocalTick();
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(frame());
    EXPECT_GT(runner.Game()->LocalTick(), stalledAt + 80) << "caught up";
    ASSERT_EQ(pressPolled.size(), 1u);
    EXPECT_GT(pressPolled[0], stalledAt + 80) << "polled for a tick after the stall";
    EXPECT_EQ(pressVerified, pressPolled) << "verified on the tick it was polled for";
    runner.Shutdown();
}

}  // namespace
