// The relay connection of the client: the fixed region in the settings store, the region choice
// after the pings (filtered by the game data's available list, the list changed in place), the
// name-server routine against a relay with three regions of different delays and one switched off,
// the match room request and its answers, and the disconnect handling in a match.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "client/flow/ClientManager.h"
#include "client/foundation/Utility.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/SettingsStore.h"
#include "servers/relay/RelayServer.h"
#include "tests/client/flow/FlowWait.h"
#include "tests/platform/engine/TempDir.h"

namespace client {
namespace {

using relay::server::RelayConfig;
using relay::server::RelayServer;

// The game data's rule for "RegionAvailableList": codes separated by commas, compared in lower case.
std::function<bool(const std::string&)> Available(const std::string& list) {
    // The list is captured by value because the returned function is kept in a hook and outlives
    // the argument.
    return [list](const std::string& region) {
        if (region.empty() || list.empty()) return false;
        const auto lower = [](std::string s) {
            // The cast to unsigned char is needed because tolower is undefined for negative
            // values, which a plain char can hold.
            for (char& c : s)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return s;
        };
        // Example with "EU,kr" and region "kr": the first comma is at 2, so "EU" is compared and
        // fails, and start becomes 3. No further comma is found, so substr takes the rest, "kr",
        // which matches. Entries are not trimmed, so a space after a comma would become part of
        // the code.
        size_t start = 0;
        for (;;) {
            const size_t comma = list.find(',', start);
            if (lower(list.substr(start, comma - start)) == lower(region)) return true;
            if (comma == std::string::npos) return false;
            start = comma + 1;
        }
    };
}

// One recorded call of the SendNotifyLeaveRoom hook. The tests read from it why, how soon and with
// which error mark the client left a room.
struct Leave {
    float Delay;
    bool QuantumError;
    std::string Detail;
};

class ClientManagerFixture : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the store, whose file lies in the temporary
    // directory, is gone before the directory object is, and the driver outlives them all.
    engine::HeadlessDriver driver;
    engine::testing::TempDir dir;
    std::unique_ptr<engine::SettingsStore> store;
    std::unique_ptr<RelayServer> server;
    ClientManager* manager = nullptr;
    bool inMatch = false;
    bool endGameResult = false;
    std::vector<Leave> leaves;
    std::vector<std::string> notices;
    std::function<void()> noticeOk;
    int roundLoads = 0;

    // The settings, the hooks and the current store are reached through static functions and would
    // carry over from one test to the next, so each test begins by resetting them. The hooks are
    // emptied before they are filled, which leaves no handler from an earlier test in place.
    void SetUp() override {
        store = std::make_unique<engine::SettingsStore>(dir.Path() / "prefs.db");
        engine::SettingsStore::SetCurrent(store.get());
        ClientManager::ResetClient();
        ClientManager::Settings() = RelaySettings{};
        ClientManager::hooks() = ClientManager::Hooks{};
        ClientManager::hooks().IsInMatch = [this] { return inMatch; };
        ClientManager::hooks().IsEndGameResult = [this] { return endGameResult; };
        // The default list has no "kr". Tests that let the pings choose either rely on kr being
        // turned down or set a list of their own.
        ClientManager::hooks().ValidQuantumRegion = Available("jp,eu,us");
        ClientManager::hooks().QuantumRoomID = [] { return std::string("4242"); };
        ClientManager::hooks().PID = [] { return int64_t{77}; };
        ClientManager::hooks().SendNotifyLeaveRoom = [this](float delay, bool error,
                                                            const std::string& detail) {
            leaves.push_back({delay, error, detail});
        };
        // The confirmation is kept instead of being run, so that a test can check the state
        // between the notice and the click.
        ClientManager::hooks().ShowErrorNotice = [this](const std::string& text, std::function<void()> ok) {
            notices.push_back(text);
            noticeOk = std::move(ok);
        };
        // The counter goes up when the load starts, not when it ends. The half-second wait leaves
        // a span in which the room is joined but the load is not complete.
        ClientManager::hooks().LoadRound = [this]() -> engine::Routine {
            ++roundLoads;
            co_await engine::WaitForSecondsRealtime(0.5f);
        };
    }
    // The manager goes first, while the client, hooks and store it was set up with are still
    // there. The hooks capture this fixture and must be emptied before it is destroyed. The
    // current store is a raw pointer to a member, so it is reset before that member goes.
    void TearDown() override {
        if (manager) engine::GameObject::DestroyImmediate(manager->GetGameObject());
        ClientManager::ResetClient();
        ClientManager::hooks() = ClientManager::Hooks{};
        if (server) server->Stop();
        engine::SettingsStore::SetCurrent(nullptr);
    }
    void MakeManager() {
        // Tests that need a stored region or a relay port set them up before this call.
        manager = engine::GameObject::Create("ClientManager")->AddComponent<ClientManager>();
    }
    void StartRelay(const RelayConfig& config) {
        // The port is known only after Start, so it is copied into the client settings here, and a
        // test must call this before it connects. A failed ASSERT leaves just this helper; the
        // calling test goes on.
        server = std::make_unique<RelayServer>(config);
        std::string error;
        ASSERT_TRUE(server->Start(error)) << error;
        std::printf("relay name server on 127.0.0.1:%u\n", server->NameServerPort());
        ClientManager::Settings().AppSettings.Port = server->NameServerPort();
    }
    // Steps frames (the engine's clock moves a frame each) until `done`; sockets get real time.
    template <class F>
    bool StepUntil(F&& done, int seconds = 10) {
        return test::StepUntil(driver, std::forward<F>(done), seconds);
    }
    // Builds a region list with the pings already filled in, so that the choice of a region can be
    // tested without a relay or any waiting.
    static std::shared_ptr<relay::RegionHandler> List(
        const std::vector<std::pair<std::string, int32_t>>& pings) {
        std::vector<relay::Region> regions;
        for (auto& [code, ping] : pings) {
            relay::Region r;
            r.Code = code;
            r.Ping = ping;
            regions.push_back(r);
        }
        return std::make_shared<relay::RegionHandler>(std::move(regions));
    }
};

TEST_F(ClientManagerFixture, TheFixedRegionIsReadFromTheStoreOnceAndAForcedInitEmptiesIt) {
    Utility::TrySetString(ClientManager::kFixedRegionKey, "jp");
    MakeManager();
    EXPECT_EQ(manager->FixedRegion(), "jp");
    EXPECT_TRUE(manager->IsAbleQuantum());
    Utility::TrySetString(ClientManager::kFixedRegionKey, "eu");
    EXPECT_EQ(manager->FixedRegion(), "jp") << "copied once";
    // The setter writes through to the store, whereas the direct write of "eu" above did not reach
    // the manager. Code that changes the region has to go through the manager.
    manager->FixedRegion("kr");
    EXPECT_EQ(Utility::TryGetString(ClientManager::kFixedRegionKey, ""), "kr");
    // A forced init empties both the copy in memory and the stored value. Without a region the
    // manager also reports that it cannot connect.
    manager->InitFixedRegion(true);
    EXPECT_EQ(manager->FixedRegion(), "");
    EXPECT_EQ(Utility::TryGetString(ClientManager::kFixedRegionKey, "x"), "");
    EXPECT_FALSE(manager->IsAbleQuantum());
    EXPECT_EQ(manager->GetRegionPingString("kr"), "-") << "no list";
}

// The region with the lowest ping is tried first. If it is not available, the first entry of the
// list is dropped, the rest is ordered by ping and the test repeats. Third row: jp (10) is
// refused, so kr goes as first entry although it is available; jp is refused again and goes; eu is
// left and chosen. In the fourth row the last entry, jp, stays in the list although nothing was
// chosen.
TEST_F(ClientManagerFixture, ThePingsChooseTheBestAvailableRegionChangingTheListInPlace) {
    MakeManager();
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int32_t>> pings;
        std::string available;
        bool locked;
        bool match;
        std::string fixed;
        std::vector<std::string> listAfter;
    } cases[] = {
        {"best is available",
         {{"kr", 120}, {"jp", 10}, {"eu", 60}},
         "jp,eu",
         false,
         false,
         "jp",
         {"kr", "jp", "eu"}},
        {"second best, any case",
         {{"jp", 10}, {"eu", 60}, {"kr", 120}},
         "EU,kr",
         false,
         false,
         "eu",
         {"eu", "kr"}},
        {"the first entry goes, whatever its ping",
         {{"kr", 120}, {"jp", 10}, {"eu", 60}},
         "kr,eu",
         false,
         false,
         "eu",
         {"eu"}},
        {"none available", {{"kr", 120}, {"jp", 10}}, "us", false, false, "old", {"jp"}},
        {"locked", {{"kr", 120}, {"jp", 10}}, "jp", true, false, "old", {"kr", "jp"}},
        {"in a match", {{"kr", 120}, {"jp", 10}}, "jp", false, true, "old", {"kr", "jp"}},
    };
    for (const Case& c : cases) {
        // Starting from "old" makes a missing choice visible: the rows with no available region, a
        // lock or a running match must leave this value as it is.
        manager->FixedRegion("old");
        manager->IsLockRegion(c.locked);
        inMatch = c.match;
        ClientManager::hooks().ValidQuantumRegion = Available(c.available);
        auto list = List(c.pings);
        manager->OnCustomRegionPingCompleted(list);
        EXPECT_EQ(manager->FixedRegion(), c.fixed) << c.name;
        std::vector<std::string> after;
        // Reads the manager's own list after the call. In the locked and in-match rows it still
        // has both entries in their given order, so the list is taken over even when no choice is
        // made.
        for (const relay::Region& r : *manager->Regions())
            after.push_back(r.Code);
        EXPECT_EQ(after, c.listAfter) << c.name;
    }
    // The list is still that of the last row, kr 120 and jp 10. The lookup ignores case, so "JP"
    // finds 10, and an empty code gives the dash.
    EXPECT_EQ(manager->GetRegionPingString("JP"), "10");
    EXPECT_EQ(manager->GetRegionPingString(""), "-");
}

TEST_F(ClientManagerFixture, TheNameServerRoutineFixesARegionFromThreeRegionsWithDelaysAndOneSwitchedOff) {
    RelayConfig config;
    // The region us has the shortest delay and is on the allowed list, so it would win if the
    // relay listed it. That makes the switched-off case count in the result.
    for (auto [code, delay, enabled] : {std::tuple{"kr", 5, true}, std::tuple{"jp", 40, true},
                                        std::tuple{"eu", 100, true}, std::tuple{"us", 0, false}}) {
        relay::server::RegionConfig r;
        r.Code = code;
        r.DelayMs = delay;
        r.Enabled = enabled;
        config.Regions.push_back(r);
    }
    StartRelay(config);
    MakeManager();
    // The lock is set on purpose, because a locked manager keeps its region. The routine could not
    // choose one unless its start cleared the lock.
    manager->IsLockRegion(true);
    manager->StartConnectToNameServer();
    EXPECT_FALSE(manager->IsLockRegion()) << "starting clears the lock";
    EXPECT_TRUE(manager->IsConnectToNameServer());
    // The store is new and holds no region, so the first non-empty value can only come from the
    // routine.
    ASSERT_TRUE(StepUntil([&] { return !manager->FixedRegion().empty(); }));
    // kr answers fastest but is not available; us is available but off, so never listed. The list's
    // first entry (kr) goes and the rest is ordered by ping: jp.
    EXPECT_EQ(manager->FixedRegion(), "jp");
    EXPECT_EQ(Utility::TryGetString(ClientManager::kFixedRegionKey, ""), "jp");
    EXPECT_FALSE(manager->IsConnectToNameServer()) << "the ping completion ends the routine";
    ASSERT_NE(manager->Regions(), nullptr);
    ASSERT_EQ(manager->Regions()->size(), 2u);
    EXPECT_EQ((*manager->Regions())[0].Code, "jp");
    EXPECT_EQ((*manager->Regions())[1].Code, "eu");
    // These pings are measured over real sockets, so only their order is checked: the delays of 40
    // and 100 ms keep jp ahead of eu.
    EXPECT_LT((*manager->Regions())[0].Ping, (*manager->Regions())[1].Ping);
    EXPECT_FALSE(manager->IsConnected()) << "the region-list step dropped the name-server connection";
}

TEST_F(ClientManagerFixture, TheMatchRoomIsJoinedWithItsOptionsAndStartsTheRoundLoad) {
    StartRelay(RelayConfig::Default());
    MakeManager();
    // The region is set directly, so joining does not depend on the ping choice, in which kr would
    // not pass the fixture's list.
    manager->FixedRegion("kr");
    ClientManager::Settings().PlayerTTLInSeconds = 20;
    manager->JoinOrCreateRoom();
    EXPECT_TRUE(manager->IsInGameConnecting());
    // The round load begins once the room is joined, so a count of 1 also marks the join. It must
    // be looked at before the half-second wait ends, as the next checks expect a load still in
    // progress.
    ASSERT_TRUE(StepUntil([&] { return roundLoads == 1; }));
    EXPECT_EQ(manager->RoomState(), ClientManager::RoomStates::CreateOrJoin);
    EXPECT_FALSE(manager->IsLoadRoundComplete()) << "the round load still runs";
    const auto& params = manager->EnterRoomParams();
    ASSERT_TRUE(params);
    EXPECT_EQ(params->RoomName, "4242");
    EXPECT_FALSE(params->IsVisible);
    EXPECT_EQ(params->MaxPlayers, 16);
    EXPECT_EQ(params->Plugins, std::vector<std::string>{"QuantumPlugin"});
    // The setting is in seconds and the room options are in milliseconds, so 20 becomes 20000. The
    // same setting feeds the time for an absent player and the time for an empty room.
    EXPECT_EQ(params->PlayerTtlMs, 20000);
    EXPECT_EQ(params->EmptyRoomTtlMs, 20000);
    // The values are typed: the first is a bool and the map id a 32-bit integer, which is 0 here.
    // The comparison also covers the order of the two properties.
    EXPECT_EQ(params->CustomRoomProperties,
              (std::vector<relay::RoomProperty>{{"HIDE-ROOM", relay::PropertyValue::Of(true)},
                                                {"MAP-GUID", relay::PropertyValue::Of(int32_t{0})}}));
    relay::RelayClient* client = ClientManager::Client();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->NickName, "77");
    EXPECT_EQ(client->CurrentRoom()->Name, "4242");
    // The client is alone in the room it has just created, so it is the master.
    EXPECT_TRUE(manager->isMaster());
    EXPECT_GE(manager->GetQuantumTotalBytes(true), 0);
    // One second is longer than the half second the load waits, so the load must have finished by
    // then.
    driver.RunFor(1.0);
    EXPECT_TRUE(manager->IsLoadRoundComplete());
    EXPECT_TRUE(leaves.empty());
}

TEST_F(ClientManagerFixture, ARefusedRoomLeavesWithItsDetailAndALostRelayWithQuantumTimeOut) {
    StartRelay(RelayConfig::Default());
    // Another game's room of the same name, with another plug-in.
    relay::RelayClient other;
    other.NickName = "1";
    // The settings are copied so that the other client uses the same relay port while its region
    // is set without touching the manager's settings.
    relay::AppSettings settings = ClientManager::Settings().AppSettings;
    settings.FixedRegion = "kr";
    other.ConnectUsingSettings(settings);
    // This client belongs to no component, so stepping the engine does not move it on. Service has
    // to be called by hand in each wait. It must be in the room before the manager tries,
    // otherwise the manager would create the room itself and not be refused.
    ASSERT_TRUE(StepUntil([&] {
        other.Service();
        return other.State() == relay::ClientState::ConnectedToMasterServer;
    }));
    relay::EnterRoomParams foreign;
    foreign.RoomName = "4242";
    foreign.Plugins = {"OtherPlugin"};
    ASSERT_TRUE(other.OpJoinOrCreateRoom(foreign));
    ASSERT_TRUE(StepUntil([&] {
        other.Service();
        return other.State() == relay::ClientState::Joined;
    }));

    MakeManager();
    manager->FixedRegion("kr");
    manager->JoinOrCreateRoom();
    ASSERT_TRUE(StepUntil([&] { return !leaves.empty(); }));
    EXPECT_EQ(manager->RoomState(), ClientManager::RoomStates::Failed);
    // A refusal while joining is reported with a delay of 1 and without the error mark. The lost
    // relay further down gives 0 and the mark.
    EXPECT_EQ(leaves[0].Detail, "QuantumOnJoinRoomFailed");
    EXPECT_EQ(leaves[0].Delay, 1.0f);
    EXPECT_FALSE(leaves[0].QuantumError);

    // In a match, a relay that goes away gets one rejoin attempt, then the room is left once.
    ClientManager::hooks().QuantumRoomID = [] { return std::string("4243"); };
    // The earlier record is dropped so that the next wait sees only the new leave. The new room id
    // avoids the room that the other client holds, and the join also shows that a manager in the
    // Failed state can try again.
    leaves.clear();
    manager->JoinOrCreateRoom();
    ASSERT_TRUE(StepUntil([&] { return roundLoads == 1; }));
    // The match flag is set only after the room is joined and before the relay stops, because a
    // disconnect outside a match leaves no room.
    inMatch = true;
    server->Stop();
    ASSERT_TRUE(StepUntil([&] { return !leaves.empty(); }));
    // Ten more frames give a second leave the chance to appear before the count is checked.
    driver.StepFrames(10);
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0].Detail, "QuantumTimeOut");
    EXPECT_TRUE(leaves[0].QuantumError);
    EXPECT_EQ(leaves[0].Delay, 0.0f);
    // The refused join started no load and the rejoin attempt started no other, so the single load
    // is that of room 4243.
    EXPECT_EQ(roundLoads, 1);
}

TEST_F(ClientManagerFixture, NoRoomLeaveAfterTheEndOfGameNoticeOrOutsideAMatch) {
    MakeManager();
    struct Case {
        bool match;
        bool endGame;
        size_t leaves;
    } cases[] = {{false, false, 0}, {true, true, 0}, {true, false, 1}};
    for (const Case& c : cases) {
        inMatch = c.match;
        endGameResult = c.endGame;
        leaves.clear();
        // The callback is called directly and the result is read at once, with no frame in
        // between. Just the row with a running match and no end-of-game result records a leave.
        manager->OnDisconnected(relay::DisconnectCause::ServerTimeout);
        EXPECT_EQ(leaves.size(), c.leaves) << c.match << c.endGame;
    }
}

TEST_F(ClientManagerFixture, APluginDisconnectShowsItsNoticeAndLeavesOnConfirmation) {
    MakeManager();
    // The callback has no effect until EventActive has subscribed to it. The same call afterwards
    // shows the notice.
    manager->OnCallbackPluginDisconnect("ignored before EventActive");
    EXPECT_TRUE(notices.empty());
    manager->EventActive();
    manager->OnCallbackPluginDisconnect("config mismatch");
    ASSERT_EQ(notices, std::vector<std::string>{"Plugin Disconnect config mismatch"});
    EXPECT_TRUE(leaves.empty()) << "only its confirmation leaves";
    // Runs the handler that the notice was given, as a click on its button would. The leave
    // follows from this call and not from the disconnect itself.
    noticeOk();
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0].Detail, "PluginDisconnect");
    EXPECT_EQ(leaves[0].Delay, 1.0f);
    manager->EventClear();
    EXPECT_FALSE(manager->IsPluginDisconnectSubscribed());
    // The leave details are the names of these enum values as text, so renaming a value would
    // change what is reported.
    EXPECT_EQ(EnumName(ClientLeaveRoomReason::QuantumOnChecksumError), "QuantumOnChecksumError");
}

}  // namespace
}  // namespace client

#include "apps/simulate/match/MatchSetup.h"
#include "client/flow/CustomQunantumCallbacks.h"
#include "client/flow/GamePlayManager.h"
#include "client/flow/LocalInput.h"
#include "client/flow/RoundManager.h"
#include "client/flow/SimulationStart.h"
#include "platform/engine/Scene.h"
#include "simulation/Frame.h"
#include "tests/client/flow/RoundFixture.h"

namespace client {
namespace {

// The simulation started over the relay from the joined room: the runner in the client's slot, the
// own join data sent once the game starts, the mirrored state reaching Warmup with one ready report;
// a checksum error leaves the match; a spectator starts with no local player and sends nothing.
class SimulationStartFixture : public ClientManagerFixture {
protected:
    simulate::MatchSetup setup;
    int readyReports = 0;
    // Slots count from 0, so -1 means that the hook was not called.
    int joinDataSetLocal = -1;
    bool spectate = false;
    CustomQunantumCallbacks* callbacks = nullptr;
    GamePlayManager* gameplay = nullptr;

    void SetUp() override {
        // The base must run first because it empties the client hooks; anything set before it
        // would be lost. The hooks below then add to or replace its own, among them LoadRound.
        ClientManagerFixture::SetUp();
        std::string error;
        ASSERT_TRUE(setup.Load("data/maps/grid-3x3.json", "data/maps/assets.json", error)) << error;
        ClientManager::hooks().MakeContext = [this](const sim::RuntimeConfig&) {
            return setup.MakeContext();
        };
        ClientManager::hooks().DeterministicConfig = [] {
            relay::SessionSettings s;
            s.TickRate = 60;
            s.InputDelay = 2;
            s.ChecksumInterval = 30;
            return s;
        };
        ClientManager::hooks().IsSpectate = [this] { return spectate; };
        // The load ends at once, so that these tests start the simulation themselves through
        // JoinAndStart.
        ClientManager::hooks().LoadRound = []() -> engine::Routine { co_return; };
        CustomQunantumCallbacks::hooks() = CustomQunantumCallbacks::Hooks{};
        CustomQunantumCallbacks::hooks().PID = [] { return int64_t{77}; };
        // A spectator has no own player, so the hook gives no value. That is how the callbacks
        // learn that there is no join data to send.
        CustomQunantumCallbacks::hooks().GetOwnPlayer =
            [this]() -> std::optional<CustomQunantumCallbacks::OwnPlayer> {
            if (spectate) return std::nullopt;
            CustomQunantumCallbacks::OwnPlayer own;
            own.HP = 100;
            own.StartRoomID = 1;
            return own;
        };
        CustomQunantumCallbacks::hooks().SetLocalPlayer = [this](int32_t slot) { joinDataSetLocal = slot; };
        GamePlayManager::hooks() = GamePlayManager::Hooks{};
        GamePlayManager::hooks().SendNotifyReadyCompleted = [this] { ++readyReports; };
        StartRelay(RelayConfig::Default());
        MakeManager();
        manager->FixedRegion("kr");
        callbacks = engine::GameObject::Create("callbacks")->AddComponent<CustomQunantumCallbacks>();
        callbacks->PlayerData.CharacterPrototypes = sim::AssetId{simulate::MatchSetup::kCharacterPrototype};
        gameplay = engine::GameObject::Create("GamePlayManager")->AddComponent<GamePlayManager>();
        gameplay->m_LocalInput = engine::GameObject::Create("input")->AddComponent<LocalInput>();
    }
    void TearDown() override {
        // These two hook sets are static and capture this fixture, and the base does not know of
        // them. They are emptied here before the base takes down the manager and the relay.
        CustomQunantumCallbacks::hooks() = CustomQunantumCallbacks::Hooks{};
        GamePlayManager::hooks() = GamePlayManager::Hooks{};
        ClientManagerFixture::TearDown();
    }
    void JoinAndStart() {
        manager->JoinOrCreateRoom();
        ASSERT_TRUE(
            StepUntil([&] { return manager->RoomState() == ClientManager::RoomStates::CreateOrJoin; }));
        // Accepting the start does not mean that the runner exists yet: it appears some frames
        // later, hence the second wait. A failed ASSERT leaves only this helper, so the tests
        // check the runner again before they use it.
        EXPECT_TRUE(manager->StartGameQuantum(simulate::MatchSetup::kDefaultConfig, 16, 5));
        ASSERT_TRUE(StepUntil([&] { return ClientManager::DefaultRunner() != nullptr; }));
    }
};

TEST_F(SimulationStartFixture, TheGameStartsInTheClientsSlotSendsItsJoinDataAndReportsReadyOnce) {
    JoinAndStart();
    lockstep::Runner* game = manager->GetQuantumGame();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->GetLocalPlayers(), std::vector<int32_t>{0});
    // The comparison is "at least Warmup" because the state is read once per step and may already
    // have moved on.
    ASSERT_TRUE(StepUntil([&] { return gameplay->GamePlayState() >= sim::QGameplayState::Warmup; }));
    EXPECT_EQ(joinDataSetLocal, 0);
    EXPECT_FALSE(callbacks->IsSendingJoinData());
    EXPECT_EQ(callbacks->PlayerData.PID, 77);
    // Thirty more frames after Warmup would show a second ready report if one were sent on each
    // frame.
    driver.StepFrames(30);
    EXPECT_EQ(readyReports, 1);
    EXPECT_NE(manager->GetFrameVerified(), nullptr);
    // The ping is negative until a first answer has come back, so the test waits for it instead of
    // reading it at once.
    EXPECT_TRUE(StepUntil([&] { return manager->GetQuantumGamePing() >= 0; })) << "a keep-alive round trip";
    EXPECT_TRUE(leaves.empty());

    // The error is passed in directly, without a real mismatch. One frame later the leave is
    // recorded once and both the runner and the session are gone.
    callbacks->OnChecksumError(30, "");
    driver.Step();
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0].Detail, "QuantumOnChecksumError");
    EXPECT_EQ(leaves[0].Delay, 1.0f);
    EXPECT_EQ(manager->GetQuantumGame(), nullptr);
    EXPECT_EQ(ClientManager::Session(), nullptr);
}

TEST_F(SimulationStartFixture, ASpectatorStartsWithoutALocalPlayerAndSendsNoJoinData) {
    spectate = true;
    JoinAndStart();
    lockstep::Runner* game = manager->GetQuantumGame();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->GetLocalPlayers().empty());
    // Sixty frames give the join data time to go out if it were sent. With none sent the hook is
    // not called, the id stays 0 and the simulation keeps waiting for players.
    driver.StepFrames(60);
    EXPECT_EQ(joinDataSetLocal, -1);
    EXPECT_EQ(callbacks->PlayerData.PID, 0);
    EXPECT_EQ(static_cast<sim::Frame*>(manager->GetFrameVerified())->Global->GamePlayState,
              sim::QGameplayState::WaitingForPlayers);
}

// The whole start from the joined relay room: the round-load routine loads the view's round scene,
// fills the settings from the ready notice and starts the runner with the scene's map; the client
// reports ready once and enters the in-game phase at Warmup. A rejoin after a lost socket keeps the
// running match instead of loading the round again.
TEST_F(SimulationStartFixture, TheRoundLoadStartsTheRunnerReportsReadyOnceAndARejoinKeepsTheMatch) {
    // The tables are loaded first because the round and its settings are built from them later in
    // the test. Everything set up from here to the join has to be in place before the round-load
    // routine runs.
    round_test::LoadTables();
    sim::GamePlaySettings topSettings;
    sim::InGameItemData items;
    // Only the path of the top view gives settings; any other path gives null. Choosing the wrong
    // view would thus leave topSettings unfilled and fail the player count below.
    SimulationStart::assets().GamePlaySettings = [&](std::string_view path) {
        return path == SimulationStart::kGamePlayerSettingsTopView ? &topSettings : nullptr;
    };
    SimulationStart::assets().InGameItemData = [&](std::string_view) { return &items; };
    // This comes after the fixture's SetUp, so its wiring takes the place of the LoadRound hook
    // that ended at once. The player id in the join data is later 4, from the hook set next, and
    // not the 77 of the fixture.
    SimulationStart::Install();
    int inGamePhases = 0;
    SimulationStart::hooks().PID = [] { return int64_t{4}; };
    SimulationStart::hooks().MovePhaseInGame = [&] { ++inGamePhases; };
    RoundManager::hooks().PID = [] { return int64_t{4}; };
    int scenesBuilt = 0;
    // The scene is built in code. Its SimulationMap carries the asset id from which the runner
    // takes the map, and the counter shows how often the round was loaded.
    engine::SceneManager::Register(RoundManager::kTopViewScene, [&](engine::Scene&) {
        ++scenesBuilt;
        engine::GameObject* root = engine::GameObject::Create("Round");
        root->AddComponent<BaseRound>();
        root->AddComponent<SimulationMap>()->MapAssetId = simulate::MatchSetup::kDefaultConfig;
    });
    auto* round = engine::GameObject::Create("RoundManager")->AddComponent<RoundManager>();
    round->MatchRoomID(4242);  // even: "PIDEndsEvenView" (0) chooses the top view
    // The ready notice is handed over before joining, because the round load fills its settings
    // from it and has nothing to start from otherwise.
    ASSERT_TRUE(round->ReadyToStart(round_test::ReadyNotice()));

    manager->JoinOrCreateRoom();
    ASSERT_TRUE(StepUntil([&] { return inGamePhases == 1; }));
    EXPECT_TRUE(round->IsTopView);
    EXPECT_EQ(scenesBuilt, 1);
    EXPECT_EQ(topSettings.RoundPlayerCount, 7) << "users, bots and monsters";
    EXPECT_EQ(items.ListInGameItemData.size(), 5u);
    lockstep::Runner* game = manager->GetQuantumGame();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->GetLocalPlayers(), std::vector<int32_t>{0});
    EXPECT_EQ(callbacks->PlayerData.PID, 4);
    EXPECT_EQ(callbacks->PlayerData.StartRoomID, 1);
    EXPECT_EQ(round->Roster().LocalPlayer(), 0);
    // Ninety more frames after the in-game phase began show that neither the report nor the phase
    // change is repeated.
    driver.StepFrames(90);
    EXPECT_EQ(readyReports, 1);
    EXPECT_EQ(inGamePhases, 1);

    // A lost connection is followed by a rejoin only during a match, so the flag must be set
    // before the socket is cut. The relay itself keeps running, which lets the rejoin succeed.
    inMatch = true;
    ClientManager::Client()->KillSocket();
    // Two waits are needed. The state is still Joined just after the cut, so waiting only for
    // Joined could end at once on the old connection.
    ASSERT_TRUE(StepUntil([&] { return ClientManager::Client()->State() != relay::ClientState::Joined; }));
    ASSERT_TRUE(StepUntil([&] { return ClientManager::Client()->State() == relay::ClientState::Joined; }));
    const int32_t before = manager->GetFramePredicted()->Number();
    // The predicted frame may be missing for a while, so it is tested before it is read. Moving on
    // by more than 30 frames shows that the simulation runs and is not merely still there.
    ASSERT_TRUE(StepUntil([&] {
        return manager->GetFramePredicted() && manager->GetFramePredicted()->Number() > before + 30;
    }));
    EXPECT_EQ(manager->GetQuantumGame(), game) << "the same runner goes on";
    EXPECT_EQ(scenesBuilt, 1) << "the round is not loaded again";
    EXPECT_EQ(readyReports, 1);
    EXPECT_TRUE(leaves.empty());
    // The hooks and asset functions hold references to local variables of this test, so they are
    // emptied before those variables go out of scope. The tables loaded at the start are cleared
    // as well.
    SimulationStart::assets() = SimulationStart::Assets{};
    SimulationStart::hooks() = SimulationStart::Hooks{};
    RoundManager::hooks() = RoundManager::Hooks{};
    DataManager::Instance().ClearInGameData();
}

}  // namespace
}  // namespace client

#include "client/flow/PhotonPingCheck.h"

namespace client {
namespace {

// The in-match ping check against the relay's echo: it waits for the connected region, then keeps
// its window of results and the average; switched off, it stops and keeps its pinger.
TEST_F(ClientManagerFixture, ThePingCheckPingsTheConnectedRegionOnceItIsKnown) {
    // kr is the only region and answers after 20 ms, a known lower bound for every measured time
    // below. The available list is replaced too, because the fixture's default does not contain
    // kr.
    RelayConfig config;
    relay::server::RegionConfig kr;
    kr.Code = "kr";
    kr.DelayMs = 20;
    config.Regions.push_back(kr);
    StartRelay(config);
    ClientManager::hooks().ValidQuantumRegion = Available("kr");
    MakeManager();
    engine::GameObject* host = engine::GameObject::Create("ping");
    // The component is added while its object is switched off, so that it begins with the
    // SetActive(true) below. The manager exists by then but has no region, which is why the ping
    // reads -1.
    host->SetActive(false);
    PhotonPingCheck* check = host->AddComponent<PhotonPingCheck>();
    host->SetActive(true);
    EXPECT_EQ(check->Ping(), -1) << "no pinger without a region";
    EXPECT_EQ(check->PingResult(), "-1");
    // The region list from the name server, then the connection to the region.
    manager->StartConnectToNameServer();
    // Joining needs a chosen region, so the region list and its pings have to be done first. The
    // ping check then waits for the client to be connected to that region.
    ASSERT_TRUE(StepUntil([&] { return !manager->FixedRegion().empty(); }));
    manager->JoinOrCreateRoom();
    ASSERT_TRUE(StepUntil([&] { return ClientManager::Client()->CurrentRegion() == "kr"; }));
    // Both conditions matter: the window must hold its five results, and the average must have
    // been worked out from them. The limit is raised from the default 10 to 20 because several
    // delayed answers are needed.
    ASSERT_TRUE(StepUntil(
        [&] { return check->Pinger() && check->Pinger()->rttResults.size() == 5 && check->Ping() != 0; },
        20));
    EXPECT_GE(check->Ping(), 20) << "the echo answers after the region's delay";
    EXPECT_GE(check->PingMin(), 20);
    EXPECT_GE(check->PingMax(), check->PingMin());
    EXPECT_GE(check->GetLastPing(), 20);
    // Switching off marks the pinger as aborted but does not release it, so its results can still
    // be read afterwards.
    host->SetActive(false);
    EXPECT_TRUE(check->Pinger()->Aborted);
    EXPECT_NE(check->Pinger(), nullptr) << "the pinger survives switching off";
}

}  // namespace
}  // namespace client
