// The in-match settings and the leave confirmation against a scripted game server on loopback: the
// back key opens the settings, their exit opens one confirmation, and its leave reaches the server
// with the spectator's or the player's reason; the back key on the confirmation sends nothing.
#include "client/screens/PanelPopupIngameSetting.h"

#include "client/content/CommonDefine.h"
#include "client/flow/AccountManager.h"
#include "client/flow/RunNetworkManager.h"
#include "client/foundation/Utility.h"
#include "client/screens/LobbyMenuAudio.h"
#include "tests/client/screens/hud/HudFixture.h"
#include "tests/support/ScriptedGameServer.h"

namespace client::test {
namespace {

namespace NC = Osvek::NetworkCommon;
namespace C2GS = NC::C2GSProtocolData;
using NC::ELeaveRoomReason;

// Runs the settings and exit popups with a real network session logged in to the scripted server,
// and with a volume recorder in place of the audio. SetUp connects and waits for the login before
// a test opens a popup. Messages travel while frames are stepped, so a test taps, calls Flush, and
// only then reads what the server received. The audio recorder is global and is taken out again in
// TearDown.
class RecordingVolumes final : public ILobbyMenuAudio {
public:
    float bgm = 1, effect = 1;
    std::vector<std::string> calls;
    float GetBGMVolume() const override { return bgm; }
    float GetEffectVolume() const override { return effect; }
    void EffectOnOff(bool on) override {
        // The level is changed along with the record, so a second tap on the switch finds the
        // effects off and turns them on again.
        effect = on ? 1.0f : 0.0f, calls.push_back(on ? "effect on" : "effect off");
    }
    void BGMOnOff(bool on) override { bgm = on ? 1.0f : 0.0f, calls.push_back(on ? "bgm on" : "bgm off"); }
    void SaveVolume() override { calls.push_back("save"); }
    void PlaySound(CommonDefine::UISoundType type, bool) override {
        calls.push_back("ui " + std::to_string(static_cast<int>(type)));
    }
};

class PanelPopupIngameSettingTest : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        ILobbyMenuAudio::Set(&volumes);
        session = engine::GameObject::Create("Session")->AddComponent<RunNetworkManager>();
        // The PID is zeroed first because the wait below takes a nonzero PID as the login; one
        // left by an earlier test would end the wait at once.
        AccountManager::Instance()->PID = 0;
        AccountManager::Instance()->AccessKey.clear();
        session->SendConnect(server.Url());
        ASSERT_TRUE(StepUntil([] { return AccountManager::Instance()->PID != 0; })) << "logged in";
        manager->CloseTouchDefence();
    }
    void TearDown() override {
        ILobbyMenuAudio::Set(nullptr);
        // Destroyed at once, while the server is still alive: the server is a member and goes only
        // after TearDown.
        engine::GameObject::DestroyImmediate(session->GetGameObject());
        HudFixture::TearDown();
    }
    // Gives null both for a popup that cannot be got and for one that is inactive, so one
    // comparison with null covers every way of not showing.
    template <class T>
    T* Popup() {
        T* popup = PrefabManager::Get<T>(T::kName);
        return popup && popup->GetGameObject()->ActiveSelf() ? popup : nullptr;
    }
    // Everything sent before this call has reached the server: a kick request goes out behind it.
    void Flush() {
        // Each call uses a new number, starting at 1001, so an earlier kick request cannot satisfy
        // the wait.
        session->SendNotifyKickUser_FriendlyMatch(++marker);
        const std::int64_t wanted = marker;
        // A failed wait ends only this function, not the test that called it, though the test is
        // still marked as failed.
        ASSERT_TRUE(StepUntil([&] {
            const auto kicks = server.Requests<C2GS::NotifyKickUser>();
            return !kicks.empty() && kicks.back().PID == wanted;
        }));
    }
    void CloseOverlay() { manager->CloseTouchDefence(); }

    test_support::ScriptedGameServer server;
    RecordingVolumes volumes;
    RunNetworkManager* session = nullptr;
    std::int64_t marker = 1000;
};

TEST_F(PanelPopupIngameSettingTest, TheExitSendsTheLeaveReasonOfAPlayerOrASpectatorOnce) {
    const struct {
        const char* name;
        bool spectate;
        ELeaveRoomReason reason;
    } cases[] = {
        {"player", false, ELeaveRoomReason::ClientClose},
        {"spectator", true, ELeaveRoomReason::ClientCloseFromObserving},
    };
    // The server keeps its requests across both cases, so the expected total carries over: 1 after
    // the player's leave, 2 after the spectator's. The session is cleared per case because a match
    // sends its leave only once.
    std::size_t sent = 0;
    for (const auto& c : cases) {
        session->Clear(false);  // a new match
        round->IsSpectate(c.spectate);
        ShowHud();
        StartMatch();
        ui::UICamera::InjectBackKey();
        driver.StepFrames(2);
        auto* settings = Popup<PanelPopupIngameSetting>();
        ASSERT_NE(settings, nullptr) << c.name << ": the back key opens the settings";
        Tap(settings->m_btnExit);
        driver.StepFrames(2);
        EXPECT_EQ(Popup<PanelPopupIngameSetting>(), nullptr) << c.name << ": the settings close";
        auto* exit = Popup<PanelPopupExit>();
        ASSERT_NE(exit, nullptr) << c.name;
        EXPECT_EQ(Shown(exit->m_objSpectateExit), c.spectate) << c.name;
        EXPECT_EQ(Shown(exit->m_objPlayGameExit), !c.spectate) << c.name;
        Tap(exit->m_btnExit);
        Flush();
        auto leaves = server.Requests<C2GS::NotifyLeaveRoom>();
        ASSERT_EQ(leaves.size(), ++sent) << c.name;
        EXPECT_EQ(leaves.back().Reason, c.reason) << c.name;
        EXPECT_EQ(leaves.back().DetailReason, "") << c.name;
        CloseOverlay();
        // A second exit in the same match sends nothing more.
        driver.StepFrames(30);
        // Opens the confirmation directly, without the settings. The Flush after the tap makes the
        // unchanged count meaningful: a second leave would have arrived before the kick request.
        manager->PlayPopupExit();
        driver.StepFrames(2);
        ASSERT_NE(Popup<PanelPopupExit>(), nullptr);
        Tap(Popup<PanelPopupExit>()->m_btnExit);
        Flush();
        EXPECT_EQ(server.Requests<C2GS::NotifyLeaveRoom>().size(), sent) << c.name;
        CloseOverlay();
        driver.StepFrames(30);
    }
}

TEST_F(PanelPopupIngameSettingTest, TheBackKeyOnTheExitPopupClosesItAndSendsNothing) {
    ShowHud();
    StartMatch();
    // Two calls in a row must give one confirmation, since a single back key has to leave none
    // showing.
    manager->PlayPopupExit();
    manager->PlayPopupExit();
    driver.StepFrames(2);
    ASSERT_NE(Popup<PanelPopupExit>(), nullptr);
    ui::UICamera::InjectBackKey();
    int frames = 0;
    // Closing may take several frames. The limit of 300 lets a popup that never closes fail the
    // check below instead of hanging the test.
    while (Popup<PanelPopupExit>() && frames++ < 300)
        driver.Step();
    EXPECT_EQ(Popup<PanelPopupExit>(), nullptr);
    // Without this wait an empty list could just mean that a leave was still on its way.
    Flush();
    EXPECT_TRUE(server.Requests<C2GS::NotifyLeaveRoom>().empty());
}

TEST_F(PanelPopupIngameSettingTest, SwitchesActOnTheirOwnersAndTheNicknameChoiceIsStored) {
    ShowHud();
    StartMatch();
    hud->OpenSettingPopup();
    driver.StepFrames(2);
    auto* settings = Popup<PanelPopupIngameSetting>();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(Shown(settings->objSFXOn) && Shown(settings->objBGMOn) && Shown(settings->objNickOn));
    for (const auto& cheat :
         {settings->btnCheat_AutoAttack, settings->btnCheat_SelfKill, settings->btnCheat_KillOther_All})
        EXPECT_FALSE(Shown(cheat)) << "no developer button shows";
    Tap(settings->btnSFX);
    Tap(settings->btnSFX);
    Tap(settings->btnBGM);
    Tap(settings->btnPlayerNick);
    EXPECT_FALSE(Shown(settings->objNickOn));
    EXPECT_TRUE(Shown(settings->objBGMOff));
    // The fallback of -1 differs from the expected 0, so a choice that was never stored fails
    // here.
    EXPECT_EQ(Utility::TryGetInt(CommonDefine::playerprefs_PlayerNickActive, -1), 0);
    hud->OpenSettingPopup();  // already showing: nothing new
    Tap(settings->m_btnClose);
    driver.StepFrames(2);
    EXPECT_EQ(Popup<PanelPopupIngameSetting>(), nullptr);
    // The record is compared whole and in order, so an extra switch, sound or save would fail, as
    // would a save before the last change of volume.
    EXPECT_EQ(volumes.calls,
              (std::vector<std::string>{"effect off", "effect on", "ui 2", "bgm off", "save"}));
    // The choice is kept in the stored preferences, which outlive the fixture, so it is switched
    // back on for the tests that follow.
    CommonDefine::SetPlayerNickActive(true);
}

}  // namespace
}  // namespace client::test
