#pragma once
// The lobby of a logged-in player for the menu popups: the screen framework's scene with the menu
// templates, the design tables of the sample content, and a real game server (the lobby rules and an
// in-memory account store) on an ephemeral loopback port that the session logs in to. Taps are
// injected touches at a widget's place on the screen; every wait has a deadline.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "client/content/DataManager.h"
#include "client/flow/AccountManager.h"
#include "client/flow/GiftManager.h"
#include "client/flow/RunNetworkManager.h"
#include "client/foundation/ui/PrefabManager.h"
#include "client/foundation/ui/UIPopupPanelManager.h"
#include "client/screens/LobbyMenuScreens.h"
#include "servers/game/CGameLogic.h"
#include "servers/game/CGameServer.h"
#include "servers/game/CGameWorld.h"
#include "tests/client/flow/FlowFixture.h"
#include "tests/client/flow/FlowWait.h"

namespace client::test {

class MenuFixture : public ::testing::Test, public FlowFixture {
protected:
    static constexpr std::int64_t kStartGold = 10000;

    // The drawing tests run without a server and a session.
    virtual bool WithServer() const { return true; }
    // Managers that must hear the login's notices are made here.
    virtual void BeforeLogin() {}

    void SetUp() override {
        RegisterLobbyMenuScreens();
        LoadMenuTables();
        if (!WithServer()) return;
        StartServer();
        session = engine::GameObject::Create("Session")->AddComponent<RunNetworkManager>();
        AccountManager::Instance()->PID = 0;
        AccountManager::Instance()->AccessKey.clear();
        GiftManager::Instance()->Clear();
        BeforeLogin();
        session->SendConnect(server->Url());
        ASSERT_TRUE(StepUntil([] {
            return AccountManager::Instance()->PID != 0 && GiftManager::Instance()->GiftInfos();
        })) << "logged in, with the account's notices";
        // The login's overlay belongs to the title sequence, which these tests skip.
        manager->CloseTouchDefence();
        flow.mainMenu = true;
    }
    void TearDown() override {
        if (session) engine::GameObject::DestroyImmediate(session->GetGameObject());
        if (logic) logic->Stop();
        if (server) server->Stop();
    }

    void StartServer() {
        servers::game::CGameWorldSettings settings;
        settings.ContentDir = std::filesystem::path(GAME_SOURCE_DIR) / "data" / "content";
        settings.Lobby.StartGold = kStartGold;
        settings.Rooms.RelayRegions = {"kr"};
        world = std::make_unique<servers::game::CGameWorld>(settings);
        server = std::make_unique<servers::game::CGameServer>(servers::game::CGameServerSettings{});
        servers::game::CGameLogicSettings logicSettings;
        logicSettings.TickInterval = std::chrono::milliseconds(0);
        logic = std::make_unique<servers::game::CGameLogic>(*world, *server, logicSettings);
        server->Start();
        logic->Start();
        std::printf("game server listening on %s\n", server->Url().c_str());
    }
    static void LoadMenuTables() {
        DataManager& d = DataManager::Instance();
        d.Clear();
        d.SetLocalClientSource(nullptr);
        d.SetLoadDataHook(nullptr);
        d.SetTableBytesSource([] {
            std::ifstream in(GAME_REFS_ARCHIVE, std::ios::binary);
            return std::optional(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
        });
        ASSERT_TRUE(d.Load());
    }

    template <class F>
    bool StepUntil(F&& done, int seconds = 10) {
        return test::StepUntil(driver, std::forward<F>(done), seconds);
    }
    // Opens a menu popup as the home screen does.
    template <class T>
    T* Open() {
        T* panel = PrefabManager::Get<T>(T::kName);
        if (panel) UIPopupPanelManager::PlayPopup(panel, true, UIPopupLevel::Bottom, true);
        driver.Step();
        return panel;
    }
    // Presses and releases a touch at the widget's place on the screen, a frame each.
    void Tap(engine::GameObject* target) {
        ASSERT_NE(target, nullptr);
        const engine::Vector2 s = ScreenOf(target);
        ui::UICamera::InjectPress({s.x, s.y});
        driver.Step();
        ui::UICamera::InjectRelease({s.x, s.y});
        driver.Step();
    }
    // Where the UI camera shows an object, in screen pixels from the bottom left.
    engine::Vector2 ScreenOf(engine::GameObject* target) const {
        return camera->GetComponent<ui::UICamera>()->WorldToScreenPoint(target->GetTransform()->Position());
    }
    std::optional<servers::game::CAccount> StoredAccount() {
        std::lock_guard lock(world->Lock());
        return world->Store().Load(AccountManager::Instance()->PID);
    }

    std::unique_ptr<servers::game::CGameWorld> world;
    std::unique_ptr<servers::game::CGameServer> server;
    std::unique_ptr<servers::game::CGameLogic> logic;
    RunNetworkManager* session = nullptr;
};

}  // namespace client::test
