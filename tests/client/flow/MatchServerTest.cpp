// The session against the real game server and relay on loopback: a random search is matched with
// bots, the ready notice is taken by the round state and the relay room named after the match is
// joined; the exit button leaves once, and the server's answer returns the client to the lobby.
#include <gtest/gtest.h>

#include <chrono>

#include "client/flow/AccountManager.h"
#include "client/flow/ClientManager.h"
#include "client/flow/GamePlayManager.h"
#include "client/flow/PhaseManager.h"
#include "client/flow/RoundManager.h"
#include "client/flow/RunNetworkManager.h"
#include "net/engine/NetClock.h"
#include "servers/game/CGameLogic.h"
#include "servers/game/CGameServer.h"
#include "servers/game/CGameWorld.h"
#include "servers/relay/RelayServer.h"
#include "tests/client/flow/FlowFixture.h"
#include "tests/client/flow/FlowWait.h"
#include "tests/client/flow/RoundFixture.h"

namespace client {
namespace {

using Phase = PhaseManager::Phase;
using namespace std::chrono_literals;

class NullPhase : public PhaseBase {};

class MatchServerTest : public ::testing::Test, public test::FlowFixture {
protected:
    VRAX::Engine::NetworkCommon::CManualNetClock clock;
    std::unique_ptr<servers::game::CGameWorld> world;
    std::unique_ptr<servers::game::CGameServer> gameServer;
    std::unique_ptr<servers::game::CGameLogic> logic;
    std::unique_ptr<relay::server::RelayServer> relayServer;
    PhaseManager* phases = nullptr;
    RoundManager* round = nullptr;
    RunNetworkManager* session = nullptr;
    ClientManager* relayControl = nullptr;
    int readyEntries = 0;

    void SetUp() override {
        servers::game::CGameWorldSettings settings;
        settings.ContentDir = std::filesystem::path(GAME_SOURCE_DIR) / "data" / "content";
        settings.Clock = &clock;
        settings.Rooms.RelayRegions = {"kr"};
        settings.Rooms.SimulationVersions = {""};
        settings.Rooms.Seed = 7;
        world = std::make_unique<servers::game::CGameWorld>(settings);
        gameServer = std::make_unique<servers::game::CGameServer>(servers::game::CGameServerSettings{});
        servers::game::CGameLogicSettings logicSettings;
        logicSettings.TickInterval = 0ms;
        logic = std::make_unique<servers::game::CGameLogic>(*world, *gameServer, logicSettings);
        gameServer->Start();
        logic->Start();
        std::printf("game server listening on %s\n", logic->Url().c_str());
        relayServer = std::make_unique<relay::server::RelayServer>(relay::server::RelayConfig::Default());
        std::string error;
        ASSERT_TRUE(relayServer->Start(error)) << error;
        std::printf("relay name server on 127.0.0.1:%u\n", relayServer->NameServerPort());

        round_test::LoadTables();
        ClientManager::ResetClient();
        ClientManager::Settings() = RelaySettings{};
        ClientManager::Settings().AppSettings.Port = relayServer->NameServerPort();
        ClientManager::hooks() = ClientManager::Hooks{};
        ClientManager::hooks().PID = [] { return AccountManager::Instance()->PID; };
        ClientManager::hooks().QuantumRoomID = [this] { return round->QuantumRoomID().value_or(""); };
        ClientManager::hooks().IsInMatch = [this] {
            return phases->CurrentPhase() == Phase::InGameReady || phases->CurrentPhase() == Phase::InGame;
        };
        ClientManager::hooks().LoadRound = []() -> engine::Routine { co_return; };
        RoundManager::hooks() = RoundManager::Hooks{};
        RoundManager::hooks().PID = [] { return AccountManager::Instance()->PID; };
        RoundManager::hooks().MovePhaseInGameReady = [this] {
            ++readyEntries;
            phases->ChangePhase(Phase::InGameReady, true, true, true, 0);
        };
        phases = engine::GameObject::Create("PhaseManager")->AddComponent<PhaseManager>();
        for (int p = 0; p <= static_cast<int>(Phase::InGameResult); ++p)
            phases->RegisterPhase(static_cast<Phase>(p),
                                  engine::GameObject::Create("phase")->AddComponent<NullPhase>());
        round = engine::GameObject::Create("RoundManager")->AddComponent<RoundManager>();
        relayControl = engine::GameObject::Create("ClientManager")->AddComponent<ClientManager>();
        relayControl->FixedRegion("kr");
        engine::GameObject::Create("GamePlayManager")->AddComponent<GamePlayManager>();
        session = engine::GameObject::Create("Session")->AddComponent<RunNetworkManager>();
        AccountManager::Instance()->PID = 0;
        AccountManager::Instance()->AccessKey.clear();
        session->SendConnect(logic->Url());
        ASSERT_TRUE(StepUntil([] { return AccountManager::Instance()->PID != 0; })) << "logged in";
        phases->ChangePhase(Phase::Main, true, true, true, 0);
    }
    void TearDown() override {
        engine::GameObject::DestroyImmediate(session->GetGameObject());
        ClientManager::ResetClient();
        ClientManager::hooks() = ClientManager::Hooks{};
        GamePlayManager::hooks() = GamePlayManager::Hooks{};
        RoundManager::hooks() = RoundManager::Hooks{};
        DataManager::Instance().ClearInGameData();
        if (logic) logic->Stop();
        if (gameServer) gameServer->Stop();
        if (relayServer) relayServer->Stop();
    }
    // Steps the client's frames and the rooms' timers until `done`.
    template <class F>
    bool StepUntil(F&& done) {
        return test::StepUntil(driver, std::forward<F>(done), 10, [this] { logic->Tick(); });
    }
};

// A move to another game server with a room to join there: the new server's login answer comes
// before the join's, and the touch-blocking overlay stays up until the join is answered.
TEST_F(MatchServerTest, TheOverlayStaysUpThroughAServerChangeUntilTheRoomJoinIsAnswered) {
    // The same server under another name: the room answer names the server's own address, which is
    // not the one this client connected with, so joining the room moves the client.
    std::string otherName = logic->Url();
    otherName.replace(otherName.find("127.0.0.1"), 9, "localhost");
    RunNetworkManager::Net().Close(true);
    AccountManager::Instance()->PID = 0;
    session->SendConnect(otherName);
    ASSERT_TRUE(StepUntil([] { return AccountManager::Instance()->PID != 0; })) << "logged in";
    int logins = 0;
    bool overlayAtLogin = false;
    session->OnLoginDelegate.Add([&](bool) {
        ++logins;
        overlayAtLogin = UIPopupPanelManager::IsActiveInputDefence();
    });
    int joins = 0;
    session->OnJoinRoomAckAction = [&](const auto&) { ++joins; };
    session->SendSearchRandomRoomReq(Osvek::NetworkCommon::ERoomType::Normal, "");
    ASSERT_TRUE(StepUntil([&] { return logins == 1; })) << "logged in to the new server";
    EXPECT_TRUE(overlayAtLogin) << "the login answer took the overlay down before the join's answer";
    EXPECT_TRUE(UIPopupPanelManager::IsActiveInputDefence());
    ASSERT_TRUE(StepUntil([&] { return joins == 1; })) << "the room join was answered";
    EXPECT_FALSE(UIPopupPanelManager::IsActiveInputDefence());
}

TEST_F(MatchServerTest, ARandomRoomFilledWithBotsReachesTheRelayRoomAndTheExitLeavesOnceBackToTheLobby) {
    session->SendSearchRandomRoomReq(Osvek::NetworkCommon::ERoomType::Normal, "");
    ASSERT_TRUE(StepUntil([&] { return readyEntries == 1; })) << "matched and joined";
    EXPECT_EQ(phases->CurrentPhase(), Phase::InGameReady);
    const int64_t roomId = round->MatchRoomID();
    EXPECT_NE(roomId, 0);

    // The bots take the free seats after the matching wait; the ready notice follows.
    ASSERT_TRUE(StepUntil([&] {
        clock.Advance(500ms);
        return round->QuantumRoomID().has_value();
    })) << NoticeText();
    EXPECT_EQ(*round->QuantumRoomID(), std::to_string(roomId));
    EXPECT_EQ(Notice(), nullptr) << NoticeText();
    EXPECT_GT(round->Roster().PlayerInfoCount(), 1) << "the player and bots";
    EXPECT_TRUE(session->IsActivePlayerRunning());
    ASSERT_TRUE(
        StepUntil([&] { return relayControl->RoomState() == ClientManager::RoomStates::CreateOrJoin; }));
    ASSERT_NE(ClientManager::Client(), nullptr);
    EXPECT_EQ(ClientManager::Client()->CurrentRoom()->Name, std::to_string(roomId));

    // The exit button twice: one leave; the server's answer with the own PID goes to the lobby quietly.
    session->SendNotifyLeaveRoom(false, 1, "");
    session->SendNotifyLeaveRoom(false, 1, "");
    ASSERT_TRUE(StepUntil([&] { return phases->CurrentPhase() == Phase::Main; }));
    EXPECT_EQ(Notice(), nullptr);
    EXPECT_EQ(session->LeaveRoomReason(), Osvek::NetworkCommon::ELeaveRoomReason::ClientClose);
    EXPECT_FALSE(UIPopupPanelManager::IsActiveInputDefence());
}

}  // namespace
}  // namespace client
