/*
 * Runs the popup manager against panels made by the fixture and checks stacking, focus, the touch
 * overlay, notices and calls passed on to screens. Showing or closing a panel changes the
 * manager's lists at once, while focus returns to the panel underneath only on the next frame, so
 * many tests step the driver before looking. The panels write their callbacks to a shared log, the
 * fake screens write to the calls list, and opening sounds are recorded separately. Tests clear
 * these lists after their setup so that the comparison covers only the action of interest.
 */
#include <gtest/gtest.h>

#include "tests/client/foundation/ui/PopupFixture.h"

namespace client {
namespace {

using engine::GameObject;
using test::TestPanel;
using Lines = std::vector<std::string>;

// The HUD and the lobby as the manager sees them, recording what reaches them.
class FakeHud final : public IPanelInGame {
public:
    // Filled in by RegisterScreen when the screen is built and owned by the test; it must be set
    // before a method is called, since the methods use it unchecked.
    std::vector<std::string>* calls = nullptr;
    // The two flags are written side by side: success without watching and 3 alive gives
    // "SetRonudResult 10 3".
    void SetRonudResult(bool isSuccess, bool isWatch, std::uint8_t alive) override {
        Write("SetRonudResult " + std::to_string(isSuccess) + std::to_string(isWatch) + " " +
              std::to_string(alive));
    }
    void SetRoundEnd(bool isEnd) override { Write("SetRoundEnd " + std::to_string(isEnd)); }
    void SetEndGame(bool leave) override { Write("SetEndGame " + std::to_string(leave)); }
    void ShowRestrictedArea() override { Write("ShowRestrictedArea"); }
    void SetVisibleCameraAni(bool visible) override {
        Write("SetVisibleCameraAni " + std::to_string(visible));
    }
    void ShowResult(std::int64_t pid, EActionType type, const std::string& value) override {
        Write("ShowResult " + std::to_string(pid) + " " + std::to_string(static_cast<int>(type)) + " " +
              value);
    }
    void OnAddPlayerHPBar(RunPlayer* p) override {
        Write(std::string("OnAddPlayerHPBar ") + (p ? "p" : "null"));
    }
    void OnHPChange(RunPlayer*, bool isHit) override { Write("OnHPChange " + std::to_string(isHit)); }
    // These three queries answer true unconditionally, so a false result from the manager can only
    // come from the manager's own check of whether the screen is shown.
    bool IsActiveInteraction() const override { return true; }
    bool IsActiveIteractionObj() const override { return true; }
    bool IsActiveInteractionDropItem() const override { return true; }

private:
    void Write(std::string line) { calls->push_back(std::move(line)); }
};

class FakeReady final : public IPanelPopupInGameReady_Normal {
public:
    std::vector<std::string>* calls = nullptr;
    void SetPlayerCount(int count, int maxCount) override {
        calls->push_back("SetPlayerCount " + std::to_string(count) + "/" + std::to_string(maxCount));
    }
};

class FakeHome final : public IPanelHome {
public:
    std::vector<std::string>* calls = nullptr;
    void StartCheckBestRegion() override { calls->push_back("StartCheckBestRegion"); }
};

class FakeEffect final : public IPanelEffectDirection {
public:
    std::vector<std::string>* calls = nullptr;
    // Records the type, the time cut to whole seconds and the count, then completes at once, so a
    // test sees the callback without stepping frames.
    void ShowEffectDirection(int type, engine::Transform*, engine::Vector3, engine::Vector3,
                             const Callback& onComplete, float time, const Callback&, int count) override {
        calls->push_back("ShowEffectDirection " + std::to_string(type) + " " +
                         std::to_string(static_cast<int>(time)) + " " + std::to_string(count));
        if (onComplete) onComplete(type);
    }
};

class UIPopupPanelManagerTest : public ::testing::Test, public test::PopupFixture {
protected:
    // The sorting depth is the level's band plus 1000 for each index plus the panel's own 2. Bands
    // are 100000 apart from Bottom at 0, so the first popup at Middle gets 100000 + 1000 + 2 =
    // 101002.
    int Depth(UIPopupPanel* p) { return p->CalculatePanelDepth(); }
    // A covered popup is moved far off to the side and stays active, so ActiveSelf can't tell
    // whether it is hidden. The exact comparison works because a float holds -100000 exactly.
    bool Hidden(UIPopupPanel* p) { return p->GetTransform()->LocalPosition().x == -100000; }
    // Shows a panel through the same static call as the game code would. A name used again brings
    // back the same panel, so repeated calls don't add entries to the stack.
    UIPopupPanel* Popup(const std::string& name, UIPopupLevel level) {
        TestPanel* p = Panel(name);
        UIPopupPanelManager::PlayPopup(p, false, level, true);
        return p;
    }
    // Only registers the builder; nothing is created until someone asks PrefabManager for the
    // name. The builder captures this test, so it must not run after the test has ended.
    template <class T>
    void RegisterScreen(const std::string& name) {
        engine::Resources::Register(std::string(PrefabManager::kPrefabFolder) + name, [this](GameObject& go) {
            ui::build::Panel(go, 1);
            go.AddComponent<T>()->calls = &calls;
        });
    }
    // Creates the screen straight away but doesn't show it, which lets a test tell an existing
    // screen from a shown one.
    template <class T>
    T* Screen(const std::string& name) {
        RegisterScreen<T>(name);
        return PrefabManager::Get<T>(name);
    }
    std::vector<std::string> calls;
};

TEST_F(UIPopupPanelManagerTest, PopupsAtALevelStackByIndexAndTheFocusReturnsOnTheNextFrame) {
    UIPopupPanel* first = Popup("First", UIPopupLevel::Middle);
    UIPopupPanel* second = Popup("Second", UIPopupLevel::Middle);
    EXPECT_EQ(Depth(first), 101002);
    EXPECT_EQ(Depth(second), 102002);
    EXPECT_EQ(manager->CurrentPopup(), second);
    EXPECT_TRUE(Hidden(first));
    EXPECT_FALSE(first->IsFocus());
    // Lets the focus changes from opening settle, then empties the log so that it holds only what
    // closing causes.
    driver.Step();
    log.clear();

    // The stack shrinks immediately, but the closed popup remains current until the next step
    // moves the focus. Code that runs in between sees a current popup that is no longer in the
    // stack.
    second->OutNow(false);
    EXPECT_EQ(manager->CurrentPopup(), second) << "the focus moves in the next frame";
    EXPECT_EQ(manager->PopupStack().size(), 1u);
    driver.Step();
    EXPECT_EQ(manager->CurrentPopup(), first);
    EXPECT_TRUE(first->IsFocus());
    EXPECT_FALSE(Hidden(first));
    EXPECT_EQ(log, (Lines{"Second(Clone) OnOut", "First(Clone) OnFocus"}));
}

TEST_F(UIPopupPanelManagerTest, SkyIsAboveTopAndALowerPopupLeavesTheCurrentOneHidden) {
    UIPopupPanel* top = Popup("Top", UIPopupLevel::Top);
    UIPopupPanel* sky = Popup("Sky", UIPopupLevel::Sky);
    EXPECT_EQ(Depth(top), 201002);
    EXPECT_EQ(Depth(sky), 301002);
    EXPECT_EQ(manager->CurrentPopup(), sky);
    // Clears both popups so that the second half starts with no current popup and fresh indices.
    manager->CloseAll();

    UIPopupPanel* middle = Popup("Middle", UIPopupLevel::Middle);
    // The Bottom popup sorts behind the Middle one, which stays current and first in the stack.
    // Opening it still hides the Middle popup and takes its focus, so being current doesn't imply
    // being visible here.
    UIPopupPanel* bottom = Popup("Bottom", UIPopupLevel::Bottom);
    EXPECT_EQ(Depth(bottom), 1002);
    EXPECT_EQ(manager->CurrentPopup(), middle) << "a popup sorting below stays below";
    EXPECT_TRUE(Hidden(middle));
    EXPECT_FALSE(middle->IsFocus());
    EXPECT_EQ(manager->PopupStack().front().mainPanel.Get(), middle);
}

TEST_F(UIPopupPanelManagerTest, FullScreenPanelsAboveBottomCountTheirLevel) {
    TestPanel* home = Panel("Home");
    // A full-screen panel at Bottom gets no index and keeps its own depth of 2, whereas a popup at
    // Bottom starts at 1002.
    UIPopupPanelManager::Play(home, UIPopupLevel::Bottom);
    EXPECT_EQ(Depth(home), 2) << "left alone at Bottom";
    TestPanel* shop = Panel("Shop");
    UIPopupPanelManager::Play(shop, UIPopupLevel::Middle);
    EXPECT_EQ(Depth(shop), 101002);
    // The shop already holds index 1 at Middle, so the popup gets index 2 and lands 1000 above it.
    UIPopupPanel* popup = Popup("Popup", UIPopupLevel::Middle);
    EXPECT_EQ(Depth(popup), 102002) << "the index counts the full-screen panel of the level";
    EXPECT_EQ(manager->FullScreenPanels().back().Get(), shop);
}

TEST_F(UIPopupPanelManagerTest, ShowingAgainNeverLeavesTheLevelsBand) {
    UIPopupPanel* popup = nullptr;
    // Each showing raises the index. Unchecked, 150 rounds would give 100000 + 150000 + 2 =
    // 250002, inside the Top band. The index stops at 99, which gives 199002.
    for (int i = 0; i < 150; ++i)
        popup = Popup("Again", UIPopupLevel::Middle);
    EXPECT_LT(Depth(popup), 200000);
    EXPECT_EQ(Depth(popup), 199002);
    EXPECT_EQ(manager->PopupStack().size(), 1u);
}

TEST_F(UIPopupPanelManagerTest, TheBackKeyGoesToTheCurrentPopupElseTheLastScreen) {
    TestPanel* home = Panel("Home");
    UIPopupPanelManager::Play(home, UIPopupLevel::Bottom);
    Popup("Dialog", UIPopupLevel::Middle);
    driver.Step();
    log.clear();
    // The injected key is handled during the next step, so the log is compared only after it.
    ui::UICamera::InjectBackKey();
    driver.Step();
    EXPECT_EQ(log, (Lines{"Dialog(Clone) OnBackButton"}));
    // With the dialog closed, the step hands control back, and the second key press reaches the
    // last full-screen screen.
    manager->ClosePopup(true);
    driver.Step();
    log.clear();
    ui::UICamera::InjectBackKey();
    driver.Step();
    EXPECT_EQ(log, (Lines{"Home(Clone) OnBackButton"}));
}

TEST_F(UIPopupPanelManagerTest, TheOverlayBlocksTouchesBelowItAndTheBackKey) {
    TestPanel* home = Panel("Home");
    UIPopupPanelManager::Play(home, UIPopupLevel::Bottom);
    UserTouchDefence* overlay = manager->TouchDefence();
    ASSERT_NE(overlay, nullptr);
    // 50000 lies above the Bottom screen at depth 2 and below Middle, which starts at 101002, so
    // one overlay can block the first without covering popups at the second.
    EXPECT_EQ(overlay->GetComponent<ui::UIPanel>()->depth(), 50000);
    EXPECT_FALSE(UIPopupPanelManager::IsActiveInputDefence());
    const engine::Vector2 centre{640, 360};
    EXPECT_EQ(ui::UICamera::Raycast(centre)->Name(), "Btn");

    manager->OpenTouchDefence(0);
    EXPECT_TRUE(UIPopupPanelManager::IsActiveInputDefence());
    EXPECT_EQ(ui::UICamera::Raycast(centre), overlay->m_goCollider.Get());
    UIPopupPanel* middle = Popup("Middle", UIPopupLevel::Middle);
    // The ray hits a child of the popup, so the comparison is made with that child's parent.
    EXPECT_EQ(ui::UICamera::Raycast(centre)->GetTransform()->Parent()->GetGameObject(),
              middle->GetGameObject())
        << "popups at Middle and above stay above the overlay";
    driver.Step();
    log.clear();
    // Touches reach the Middle popup above the overlay, but the back key doesn't: while the
    // overlay is open no panel hears it.
    ui::UICamera::InjectBackKey();
    driver.Step();
    EXPECT_TRUE(log.empty());
    manager->CloseTouchDefence();
    EXPECT_FALSE(UIPopupPanelManager::IsActiveInputDefence());
}

TEST_F(UIPopupPanelManagerTest, TheLoadingIconShowsAfterItsDelayAndTheOverlayClosesByItself) {
    UserTouchDefence* overlay = manager->TouchDefence();
    int closedByTimer = 0;
    // Starts two timers: the icon appears after 0.5 seconds and the overlay closes itself after
    // 10. Touches are blocked from the start, before there is anything to see.
    manager->SetInputDefenceLoadingIcon(0.5f, 10.0f, "Loading");
    manager->SetInvokeTouchDefenceDelegate([&] { ++closedByTimer; });
    EXPECT_TRUE(UIPopupPanelManager::IsActiveInputDefence()) << "touches are blocked at once";
    EXPECT_TRUE(manager->IsInvoking("InvokeCloseTouchDefence"));
    EXPECT_TRUE(manager->IsInvoking("InvokSetLoadingIcon"));
    EXPECT_FALSE(overlay->m_loadingIcon->ActiveSelf());
    // Checked at 0.45 and again at 0.55 seconds, on either side of the 0.5 second delay.
    driver.RunFor(0.45);
    EXPECT_FALSE(overlay->m_loadingIcon->ActiveSelf());
    driver.RunFor(0.1);
    EXPECT_TRUE(overlay->m_loadingIcon->ActiveSelf());
    EXPECT_EQ(overlay->m_labelDesc->text(), "Loading");
    EXPECT_FALSE(overlay->m_blackBack->ActiveSelf());

    driver.RunFor(5.0);
    // About 5.55 seconds of the first timer have passed. The new call must replace both timers, or
    // the overlay would close roughly 4.45 seconds from here.
    manager->SetInputDefenceLoadingIcon(0.5f, 10.0f, "Again");  // restarts both timers
    manager->SetInvokeTouchDefenceDelegate([&] { ++closedByTimer; });
    EXPECT_TRUE(manager->IsInvoking("InvokSetLoadingIcon"));
    driver.RunFor(0.55);
    EXPECT_EQ(overlay->m_labelDesc->text(), "Again");
    // That makes 9.5 seconds since the restart and about 15 since the first call, so the first
    // close timer would have fired long ago. The next 0.6 seconds pass the 10 second mark of the
    // second one.
    driver.RunFor(8.95);
    EXPECT_TRUE(UIPopupPanelManager::IsActiveInputDefence()) << "the first close timer was replaced";
    driver.RunFor(0.6);
    EXPECT_FALSE(UIPopupPanelManager::IsActiveInputDefence());
    // One call in total shows that the replaced timer never reached the delegate.
    EXPECT_EQ(closedByTimer, 1);
    EXPECT_FALSE(overlay->m_loadingIcon->ActiveSelf());
    EXPECT_EQ(overlay->m_labelDesc->text(), "");

    manager->SetInputDefenceLoadingIcon(0.5f, 10.0f, "Answered");
    // Closing by hand cancels both timers. Without that the icon would turn up on a closed
    // overlay, which the one second run, longer than the icon's delay, would show.
    manager->CloseTouchDefence();
    EXPECT_FALSE(manager->IsInvoking("InvokeCloseTouchDefence"));
    EXPECT_FALSE(manager->IsInvoking("InvokSetLoadingIcon"));
    driver.RunFor(1.0);
    EXPECT_FALSE(overlay->m_loadingIcon->ActiveSelf());

    // A time of 0 shows the black background and sets no close timer, so the overlay stays until
    // something closes it.
    manager->SetInputDefenceBlackBack(0);
    EXPECT_TRUE(overlay->m_blackBack->ActiveSelf());
    EXPECT_FALSE(manager->IsInvoking("InvokeCloseTouchDefence"));
}

TEST_F(UIPopupPanelManagerTest, ErrorNoticesUseTheTranslationOrTheTermItself) {
    struct Case {
        bool resource;
        int code;
        const char* text;
    };
    // The term is built from a prefix and the code, and resource errors have a prefix of their
    // own. Where a translation exists the text starts with "en:"; otherwise the bare term is
    // shown, so an unknown code still gives a readable notice.
    const Case cases[] = {{false, 57, "Error_57"},
                          {false, 113, "en:Error_113"},
                          {false, 9999, "Error_9999"},
                          {true, 7, "en:ResourceError_7"},
                          {true, 8, "ResourceError_8"}};
    for (const Case& c : cases) {
        if (c.resource)
            manager->SetResourceNoticeError(c.code, NoticeButtonType::Ok, nullptr, nullptr,
                                            UIPopupLevel::Top);
        else
            manager->SetNoticeError(c.code, NoticeButtonType::Ok, nullptr, nullptr, UIPopupLevel::Top);
        PanelPopupCommon* p = manager->panelPopupCommon();
        EXPECT_EQ(p->m_NoticeLabel->text(), c.text) << c.code;
        EXPECT_EQ(p->m_TitleLabel->text(), "en:NoticeType_ErrorTitle");
        EXPECT_TRUE(manager->IsNotiPopupError());
    }
    EXPECT_EQ(audio.played, (Lines{"PopupOpen 1"})) << "replaced in place: one open sound";
    // Five notices in a row leave the popup at index 1 of the Top band, unlike a popup that is
    // simply shown again, whose index climbs each time.
    EXPECT_EQ(Depth(manager->panelPopupCommon()), 201002);
    manager->panelPopupCommon()->OutNow(false);
    EXPECT_FALSE(manager->IsNotiPopupError());
}

TEST_F(UIPopupPanelManagerTest, CloseAllClosesEveryRecordedPanelAndTheNextPopupStartsAtIndexOne) {
    TestPanel* home = Panel("Home");
    TestPanel* sub = Panel("Sub");
    // A main panel with a sub panel at Bottom, so that CloseAll has to deal with sub panels and
    // full-screen panels as well as popups.
    manager->PlayPopup(home, {sub}, false, false, UIPopupLevel::Bottom, true);
    Popup("A", UIPopupLevel::Middle);
    Popup("B", UIPopupLevel::Middle);
    log.clear();
    // Opens the overlay too, so the check below proves that CloseAll takes it down with the
    // panels.
    manager->SetInputDefenceLoadingIcon(1, 10, "");
    manager->CloseAll();
    // Panels go out in the order they were shown, with a main panel ahead of its sub panel, the
    // reverse of how the two come in.
    EXPECT_EQ(log, (Lines{"Home(Clone) OnOut(all)", "Sub(Clone) OnOut(all)", "A(Clone) OnOut(all)",
                          "B(Clone) OnOut(all)"}));
    EXPECT_FALSE(UIPopupPanelManager::IsActiveInputDefence());
    EXPECT_EQ(manager->CurrentPopup(), nullptr);
    EXPECT_TRUE(manager->PopupStack().empty());
    EXPECT_TRUE(manager->FullScreenPanels().empty());
    // The index starts over: had A and B still counted, C would be at 103002.
    EXPECT_EQ(Depth(Popup("C", UIPopupLevel::Middle)), 101002);
}

TEST_F(UIPopupPanelManagerTest, SubPanelsAreShownBeforeTheirMainPanel) {
    TestPanel* main = Panel("Main");
    TestPanel* sub = Panel("Side");
    manager->PlayPopup(main, {sub}, true, true, UIPopupLevel::Middle, true);
    EXPECT_EQ(log, (Lines{"Side(Clone) OnIn(first)", "Main(Clone) OnIn(first)"}));
    // The pair makes a single opening sound, not one for each panel.
    EXPECT_EQ(audio.played, (Lines{"PopupOpen 1"}));
    TestPanel* quiet = Panel("Quiet");
    // With the last argument false the sub panel is left inactive although it was passed in.
    manager->PlayPopup(quiet, {Panel("Unseen")}, true, true, UIPopupLevel::Middle, false);
    EXPECT_FALSE(PrefabManager::Get<TestPanel>("Unseen")->GetGameObject()->ActiveSelf());
}

TEST_F(UIPopupPanelManagerTest, ClosingPopupsKeepsTheMaintenancePopupUntilTheNextFrame) {
    TestPanel* home = Panel("Home");
    UIPopupPanelManager::Play(home, UIPopupLevel::Bottom);
    auto* check = PrefabManager::Get<PanelPopupCommonCheck>();
    UIPopupPanelManager::PlayPopup(check, false, UIPopupLevel::Sky, true);
    UIPopupPanel* other = Popup("Other", UIPopupLevel::Middle);
    // The stack is emptied at once and the other popup goes away, but the check popup stays active
    // and current until the next frame.
    manager->ClosePopup(false);
    EXPECT_TRUE(check->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(other->GetGameObject()->ActiveSelf());
    EXPECT_EQ(manager->CurrentPopup(), check);
    EXPECT_TRUE(manager->PopupStack().empty());
    log.clear();
    driver.Step();
    EXPECT_EQ(manager->CurrentPopup(), nullptr);
    EXPECT_TRUE(check->GetGameObject()->ActiveSelf());
    // The focus passes to the full-screen screen, since no popup is left in the stack, even though
    // the check popup's object is still active.
    EXPECT_EQ(log, (Lines{"Home(Clone) OnFocus"}));
}

// The answer is whether the stack holds a popup other than the one passed in. Null excludes
// nothing, so it means any popup at all: false on an empty stack and true with one open.
TEST_F(UIPopupPanelManagerTest, IsOpenCheckPopupLooksAtTheStack) {
    UIPopupPanel* only = nullptr;
    EXPECT_FALSE(manager->IsOpenCheckPopup(nullptr));
    only = Popup("Only", UIPopupLevel::Middle);
    EXPECT_FALSE(manager->IsOpenCheckPopup(only));
    EXPECT_TRUE(manager->IsOpenCheckPopup(nullptr));
    Popup("Second", UIPopupLevel::Middle);
    EXPECT_TRUE(manager->IsOpenCheckPopup(only));
}

TEST_F(UIPopupPanelManagerTest, ForwardersReachAShownScreenOnly) {
    FakeHud* hud = Screen<FakeHud>(IPanelInGame::kName);
    FakeReady* ready = Screen<FakeReady>(IPanelPopupInGameReady_Normal::kName);
    FakeHome* home = Screen<FakeHome>(IPanelHome::kName);
    // Used twice, first with the screens created but not shown, then with them shown, so the same
    // calls must first reach nothing and then reach everything that applies.
    const auto callAll = [&] {
        manager->SetRoundResult(true, 3, false);
        manager->SetRoundEnd(true);
        manager->SetEndGame(false);
        manager->ShowRestrictedArea();
        manager->SetVisibleCameraAni(false);
        manager->ShowResultView(77, EActionType::Died, "Bob");
        // Of the two results only the death is passed on to the HUD; an item gain leaves no line
        // in the list.
        manager->ShowResultView(78, EActionType::GainItem, "ignored");
        manager->AddPlayerHpBar(nullptr);
        manager->SetPlayerHpBar(nullptr, true);
        manager->SetPlayerCount(4);
        manager->CheckBestRegion();
        // The chain stops at the first false, so while the HUD is not shown only the first query
        // is actually made.
        return manager->IsActiveInteraction() && manager->IsActiveInteractionObj() &&
               manager->IsActiveInteractionDropItem();
    };
    EXPECT_FALSE(callAll());
    EXPECT_TRUE(calls.empty());

    UIPopupPanelManager::Play(hud, UIPopupLevel::Bottom);
    UIPopupPanelManager::PlayPopup(ready, false, UIPopupLevel::Middle, true);
    UIPopupPanelManager::Play(home, UIPopupLevel::Bottom);
    EXPECT_TRUE(callAll());
    EXPECT_EQ(calls, (Lines{"SetRonudResult 10 3", "SetRoundEnd 1", "SetEndGame 0", "ShowRestrictedArea",
                            "SetVisibleCameraAni 0", "ShowResult 77 1 Bob", "OnAddPlayerHPBar null",
                            "OnHPChange 1", "StartCheckBestRegion"}))
        << "no player count without a round";
    calls.clear();
    // The player count is passed on only once the game flow knows a maximum, which then appears as
    // the second number.
    flow.maxUsers = 16;
    manager->SetPlayerCount(4);
    EXPECT_EQ(calls, (Lines{"SetPlayerCount 4/16"}));
}

TEST_F(UIPopupPanelManagerTest, TheEffectDirectionIsPassedOnShownOrNot) {
    // Registered but neither created nor shown, so the manager has to fetch the screen itself.
    // Unlike the forwarders above, this call doesn't require the screen to be visible.
    RegisterScreen<FakeEffect>(IPanelEffectDirection::kName);
    // Starts at -1, which no call passes as a type, so the final 2 must have come through the
    // completion callback.
    int completed = -1;
    manager->ShowEffectDirection(
        2, nullptr, {}, {1, 1, 0}, [&](int type) { completed = type; }, 1.0f, nullptr, 5);
    EXPECT_EQ(calls, (Lines{"ShowEffectDirection 2 1 5"}));
    EXPECT_EQ(completed, 2);
}

TEST_F(UIPopupPanelManagerTest, ExitAndFriendlyPopupsOpenAndCloseWithTheBaseOperations) {
    // The manager looks these panels up by name, so each name needs a registered prefab before its
    // popup is opened or closed.
    for (const char* name :
         {"PanelPopupExit", "PanelPopupFriendlyMatchPlayerList", "PanelPopupFriendlyMatchSetting"})
        RegisterTestPanel(name);
    manager->PlayPopupExit();
    auto* exit = PrefabManager::Get<UIPopupPanel>("PanelPopupExit");
    EXPECT_TRUE(exit->GetGameObject()->ActiveSelf());
    EXPECT_EQ(exit->PopupLevel, UIPopupLevel::Bottom);
    manager->ClosePlayPopupExit();
    EXPECT_FALSE(exit->IsIn());
    auto* list = PrefabManager::Get<UIPopupPanel>("PanelPopupFriendlyMatchPlayerList");
    UIPopupPanelManager::PlayPopup(list, false, UIPopupLevel::Middle, true);
    manager->CloseIngameUIPopup();
    EXPECT_FALSE(list->IsIn());
    // IsIn turns false as soon as the popup is closed; the object's active state is checked a
    // frame later.
    driver.Step();
    EXPECT_FALSE(list->GetGameObject()->ActiveSelf());
}

}  // namespace
}  // namespace client
