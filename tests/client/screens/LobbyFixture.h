#pragma once
// The scene of the lobby screens for tests: the game flow's scene (see FlowFixture) with the phases,
// the round, the relay client with a fixed region and a session logged in to a scripted game server
// on loopback, whose record shows what the screens sent; voice chat on the loopback voice service;
// the lobby screens' templates. Touches are injected through the UI camera at a widget's centre.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/content/CReferenceManager.h"
#include "client/flow/AccountManager.h"
#include "client/flow/ClientManager.h"
#include "client/flow/PhaseManager.h"
#include "client/flow/RoundManager.h"
#include "client/flow/RunNetworkManager.h"
#include "client/foundation/MainThreadDispatcher.h"
#include "client/screens/LobbyScreens.h"
#include "client/services/PlatformPermission_Android.h"
#include "client/services/VoiceChatManager.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/UICamera.h"
#include "platform/voice/DevicePermissions.h"
#include "platform/voice/LoopbackVoiceService.h"
#include "tests/client/flow/FlowFixture.h"
#include "tests/client/flow/FlowWait.h"
#include "tests/support/ScriptedGameServer.h"

namespace client::test {

namespace NC = Osvek::NetworkCommon;
namespace C2GS = NC::C2GSProtocolData;
using Phase = PhaseManager::Phase;

class NullPhase : public PhaseBase {};

// The voice service outlives the scene that holds the voice manager.
struct LobbyVoice {
    voice::LoopbackVoiceHub hub;
    std::shared_ptr<voice::LoopbackVoiceService> service = std::make_shared<voice::LoopbackVoiceService>(hub);
};

class LobbyFixture : public LobbyVoice, public FlowFixture {
public:
    static constexpr std::int64_t kRoomId = 4242;

    // Without `connect` the session stays offline and no game server runs (the offscreen drawings,
    // whose leak checker cannot see the crypto library's per-thread state).
    explicit LobbyFixture(bool connect = true) {
        if (connect) server.emplace();
        if (server) std::printf("game server listening on %s\n", server->Url().c_str());
        ui::Clipboard::SetCurrent(&clipboard);
        RegisterLobbyScreens();
        ClientManager::ResetClient();
        ClientManager::hooks() = ClientManager::Hooks{};
        RoundManager::hooks() = RoundManager::Hooks{};
        RunNetworkManager::roomHooks() = RunNetworkManager::RoomHooks{};
        RoundManager::hooks().PID = [] { return AccountManager::Instance()->PID; };
        RoundManager::hooks().IsInGameReadyPhase = [this] {
            return phases->CurrentPhase() == Phase::InGameReady;
        };
        RoundManager::hooks().IsInGamePhase = [this] { return phases->CurrentPhase() == Phase::InGame; };

        PlatformPermission_Android::Reset();
        voice::IDevicePermissions::SetCurrent(&permissions);
        managers->AddComponent<MainThreadDispatcher>();
        voiceChat = engine::GameObject::Create("_VoiceChatManager")->AddComponent<VoiceChatManager>();
        voiceChat->SetVoiceService(service);
        voiceChat->Init();

        phases = engine::GameObject::Create("PhaseManager")->AddComponent<PhaseManager>();
        for (int p = 0; p <= static_cast<int>(Phase::InGameResult); ++p)
            phases->RegisterPhase(static_cast<Phase>(p),
                                  engine::GameObject::Create("phase")->AddComponent<NullPhase>());
        round = engine::GameObject::Create("RoundManager")->AddComponent<RoundManager>();
        client = engine::GameObject::Create("ClientManager")->AddComponent<ClientManager>();
        client->FixedRegion("kr");
        session = engine::GameObject::Create("Session")->AddComponent<RunNetworkManager>();
        AccountManager::Instance()->PID = 0;
        AccountManager::Instance()->AccessKey.clear();
        if (server) {
            session->SendConnect(server->Url());
            loggedIn = StepUntil([] { return AccountManager::Instance()->PID != 0; });
        } else {
            AccountManager::Instance()->PID = 9001;
            loggedIn = true;
        }
        phases->ChangePhase(Phase::Main, true, true, true, 0);
        driver.Step();
    }
    ~LobbyFixture() {
        engine::GameObject::DestroyImmediate(session->GetGameObject());
        ClientManager::ResetClient();
        ClientManager::hooks() = ClientManager::Hooks{};
        RoundManager::hooks() = RoundManager::Hooks{};
        RunNetworkManager::roomHooks() = RunNetworkManager::RoomHooks{};
        voice::IDevicePermissions::SetCurrent(nullptr);
        PlatformPermission_Android::Reset();
        ui::Clipboard::SetCurrent(nullptr);
    }

    template <class F>
    bool StepUntil(F&& done, int seconds = 10) {
        return test::StepUntil(driver, std::forward<F>(done), seconds);
    }
    // Everything sent before this call has reached the server: requests arrive in order, and a
    // kick of a fresh PID goes out behind them.
    void Flush() {
        session->SendNotifyKickUser_FriendlyMatch(++marker);
        const std::int64_t wanted = marker;
        ASSERT_TRUE(StepUntil([&] {
            const auto kicks = server->Requests<C2GS::NotifyKickUser>();
            return !kicks.empty() && kicks.back().PID == wanted;
        }));
    }
    // The kicks sent by the screens, the flush markers left out.
    std::vector<std::int64_t> Kicks() const {
        std::vector<std::int64_t> out;
        for (const auto& kick : server->Requests<C2GS::NotifyKickUser>())
            if (kick.PID < kMarkerBase) out.push_back(kick.PID);
        return out;
    }
    template <class M>
    std::size_t Sent() const {
        return server->Requests<M>().size();
    }

    std::int64_t OwnPID() const { return AccountManager::Instance()->PID; }
    void EnterPhase(Phase phase) { phases->ChangePhase(phase, true, true, true, 0); }

    // A room of the given type as the flow holds it after a search or creation and the join.
    void EnterRoom(NC::ERoomType type, std::uint8_t maxUsers, const std::string& code,
                   std::int64_t masterPid) {
        NC::CRoomOptionsInfo options;
        options.RoomType = type;
        options.MaxUserCnt = maxUsers;
        if (!code.empty()) options.DictAddOption.Set(NC::ERoomAddOptionKey::RoomCode, code);
        round->SetResultMatchMaking(kRoomId, options);
        round->SetRoomMaster(masterPid);
        round->ClearFriendlyList();
    }
    // A user joins the friendly room (the flow's own notice handling).
    void Join(std::int64_t pid, const std::string& nickname) {
        GS::NotifyJoinUser notice;
        notice.RoomID = kRoomId;
        notice.RoomUserCnt = round->CurrentFriendlyPlayerListCount() + 1;
        notice.RoomUserInfo = CRoomUserInfo{pid, nickname};
        round->OnNotifyJoinUserAction(&notice);
    }
    void Leave(std::int64_t pid) {
        GS::NotifyLeaveUser notice;
        notice.RoomID = kRoomId;
        notice.PID = pid;
        notice.RoomUserCnt = round->CurrentFriendlyPlayerListCount() - 1;
        notice.Reason = NC::ELeaveRoomReason::ClientClose;
        round->OnNotifyLeaveUserAction(&notice);
    }

    // A touch at the centre of the object (pressed and released in one frame), then a frame.
    void Tap(engine::GameObject* target) {
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(target->ActiveInHierarchy()) << target->Name() << " is not shown";
        const engine::Vector3 screen = ScreenOf(target);
        const engine::GameObject* hit = ui::UICamera::Raycast({screen.x, screen.y});
        EXPECT_TRUE(hit == target || (hit && hit->GetTransform()->IsChildOf(target->GetTransform())))
            << "a touch on " << target->Name() << " at " << screen.x << "," << screen.y << " reaches "
            << (hit ? hit->Name() : std::string("nothing"));
        ui::UICamera::InjectPress({screen.x, screen.y});
        driver.Step();
        ui::UICamera::InjectRelease({screen.x, screen.y});
        driver.Step();
    }
    engine::Vector3 ScreenOf(const engine::GameObject* target) const {
        const engine::Vector2 at =
            camera->GetComponent<ui::UICamera>()->WorldToScreenPoint(target->GetTransform()->Position());
        return {at.x, at.y, 0};
    }
    static bool Shown(const engine::GameObject* go) { return go && go->ActiveInHierarchy(); }
    template <class T>
    static bool Shown(const engine::Ref<T>& ref) {
        if constexpr (std::is_same_v<T, engine::GameObject>)
            return Shown(ref.Get());
        else
            return ref && Shown(ref->GetGameObject());
    }

    // Seconds of game time in frames of 0.1 s.
    void Seconds(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 0.1f)
            driver.Step(0.1f);
    }

    static constexpr std::int64_t kMarkerBase = 1'000'000'000;
    std::optional<test_support::ScriptedGameServer> server;
    ui::InProcessClipboard clipboard;
    voice::RecordingPermissions permissions;
    VoiceChatManager* voiceChat = nullptr;
    PhaseManager* phases = nullptr;
    RoundManager* round = nullptr;
    ClientManager* client = nullptr;
    RunNetworkManager* session = nullptr;
    bool loggedIn = false;
    std::int64_t marker = kMarkerBase;
};

}  // namespace client::test
