/*
 * Tests the notice popups from the caller's side: open one through the manager or fetch it from
 * PrefabManager, press its buttons or the back key, and look at its texts, callbacks and
 * visibility. The common popup is a single object that is filled again for each notice, so what
 * one call leaves untouched still shows in the next. Several tests rely on this, and their table
 * rows and calls must keep their order. Opened links, a quit request and a disconnect are read
 * from recorders instead of taking effect.
 */
#include <gtest/gtest.h>

#include "client/foundation/Utility.h"
#include "platform/engine/Animation.h"
#include "tests/client/foundation/ui/PopupFixture.h"

namespace client {
namespace {

using engine::GameObject;

class NoticePopupTest : public ::testing::Test, public test::PopupFixture {
protected:
    // Asks the manager each time instead of keeping a pointer, so it has to be called after a
    // notice has been opened.
    PanelPopupCommon* Common() { return manager->panelPopupCommon(); }
    // A missing label gives "(none)", so a comparison fails with a readable text instead of going
    // through a null reference.
    static std::string Text(const engine::Ref<ui::UILabel>& label) {
        return label ? label->text() : "(none)";
    }
    // A button the popup does not have counts as hidden.
    static bool On(const engine::Ref<GameObject>& go) { return go && go->ActiveSelf(); }
    void Click(const engine::Ref<GameObject>& button) { ui::UICamera::Notify(button.Get(), "OnClick"); }
};

// Opens the same popup with one layout after another. The buttons of the previous layout have to
// disappear, so each row checks all six and not just those it expects.
TEST_F(NoticePopupTest, EachButtonTypeShowsItsButtons) {
    struct Case {
        NoticeButtonType type;
        bool centerOk, rightOk, leftCancel, close, centerCancel, discord;
    };
    // The order of the last two rows matters. CenterBuy changes no button, so its expected values
    // are those DiscordOk left behind; a new row between them would change what CenterBuy shows.
    const Case cases[] = {
        {NoticeButtonType::Ok, true, false, false, false, false, false},
        {NoticeButtonType::CancelOk, false, true, true, false, false, false},
        {NoticeButtonType::CenterCancel, false, false, false, false, true, false},
        {NoticeButtonType::DiscordOk, false, false, false, false, false, true},
        {NoticeButtonType::CenterBuy, false, false, false, false, false,
         true},  // unchanged from the row before
    };
    for (const Case& c : cases) {
        manager->SetNoticePopup(NoticeType::None, c.type, nullptr, nullptr, UIPopupLevel::Top);
        PanelPopupCommon* p = Common();
        const int row = static_cast<int>(c.type);
        EXPECT_EQ(On(p->m_CenterOkBtn), c.centerOk) << row;
        EXPECT_EQ(On(p->m_RightOkBtn), c.rightOk) << row;
        EXPECT_EQ(On(p->m_LeftCancel), c.leftCancel) << row;
        EXPECT_EQ(On(p->m_btnClose), c.close) << row;
        EXPECT_EQ(On(p->m_CenterCancelBtn), c.centerCancel) << row;
        EXPECT_EQ(On(p->m_CenterDiscordBtn), c.discord) << row;
    }
}

// A notice type supplies terms for whatever the caller leaves out. The form without a message
// takes the type's message and keeps the title, while the form with a message takes the type's
// title. Both set the button texts.
TEST_F(NoticePopupTest, EachNoticeTypeShowsItsTerms) {
    struct Case {
        NoticeType type;
        const char* message;  // from the message-less form; null: left as it was
        const char* title;    // from a form with a message
        const char* ok;
        const char* cancel;
    };
    // Each expected text is a term key behind "en:", so the table checks which term is chosen and
    // not how it is translated. The shortage types share one title and differ in their messages.
    const Case cases[] = {
        {NoticeType::None, nullptr, "en:PopupCommon_Title", "en:Common_Ok", "en:Common_Cancel"},
        {NoticeType::PatchFail, "en:NoticeType_PatchFail", "en:NoticeType_PatchFailTitle",
         "en:NoticeType_BtnPatchFail", "en:Common_Cancel"},
        {NoticeType::ErrorCode, "en:NoticeType_ErrorLabel", "en:NoticeType_ErrorTitle", "en:Common_Ok",
         "en:Common_Cancel"},
        {NoticeType::NetworkUnStable, "en:NoticeType_NetworkUnstable", "en:NoticeType_NetworkUnstableTitle",
         "en:Common_Ok", "en:Common_Cancel"},
        {NoticeType::QuantumNetworkUnStable, "en:NoticeType_QuantumUnstable",
         "en:NoticeType_QuantumUnstableTitle", "en:Common_Ok", "en:Common_Cancel"},
        {NoticeType::CostCaughtShort, "en:NoticeType_NeedMoreCurrency", "en:NoticeType_ErrorTitle",
         "en:Common_Ok", "en:Common_Cancel"},
        {NoticeType::GoldCaughtShort, "en:Error_113", "en:NoticeType_ErrorTitle", "en:Common_Ok",
         "en:Common_Cancel"},
        {NoticeType::DiamondCaughtShort, "en:Error_114", "en:NoticeType_ErrorTitle", "en:Common_Ok",
         "en:Common_Cancel"},
        {NoticeType::LoginOverlap, "en:DualDeviceLoginDesc1", "", "en:Common_Ok", "en:Common_Cancel"},
        {NoticeType::KickOutMember, "en:PartyRoom_KickMemberDesc", "en:PartyRoom_KickMember",
         "en:PartyRoom_KickMemberBtn", "en:Common_Cancel"},
        {NoticeType::Kicked, "en:PartyRoom_KickedDesc", "en:PartyRoom_Kicked", "en:Common_Ok",
         "en:Common_Cancel"},
        {NoticeType::AbnormalClose, nullptr, "en:PopupCommon_Title", "en:Common_Ok", "en:Common_Cancel"},
        {NoticeType::ServerReject, nullptr, "en:PopupCommon_Title", "en:Common_Ok", "en:Common_Cancel"},
        {NoticeType::WorldEventLeave, "en:WorldEvent_JoinLeave", "en:PopupCommon_Title", "en:Common_Exit",
         "en:Common_Stay"},
    };
    for (const Case& c : cases) {
        const int row = static_cast<int>(c.type);
        // Fills the popup with known texts first. Types without a message of their own must leave
        // "before" standing, and without this call the text from the previous row would be there
        // instead.
        manager->SetNoticePopup("before", "earlier title", NoticeType::None, NoticeButtonType::CancelOk,
                                nullptr, nullptr, "", UIPopupLevel::Top);
        manager->SetNoticePopup(c.type, NoticeButtonType::CancelOk, nullptr, nullptr, UIPopupLevel::Top);
        PanelPopupCommon* p = Common();
        EXPECT_EQ(Text(p->m_NoticeLabel), c.message ? c.message : "before") << row;
        EXPECT_EQ(Text(p->m_TitleLabel), "earlier title")
            << row << ": the message-less form leaves the title";
        // Index 0 is read after this form and index 1 after the next one, so both entries of the
        // button texts are covered by each row.
        EXPECT_EQ(Text(p->m_ButtonText[0]), c.ok) << row;
        EXPECT_EQ(Text(p->m_ButtonCancelText[0]), c.cancel) << row;

        manager->SetNoticePopup("the message", c.type, NoticeButtonType::CancelOk, nullptr, nullptr,
                                UIPopupLevel::Top);
        EXPECT_EQ(Text(p->m_NoticeLabel), "the message") << row;
        EXPECT_EQ(Text(p->m_TitleLabel), c.title) << row;
        EXPECT_EQ(Text(p->m_ButtonText[1]), c.ok) << row;
        EXPECT_EQ(Text(p->m_ButtonCancelText[1]), c.cancel) << row;
    }
    // Explicit title and button texts replace the type's; the cancel text is then the default.
    manager->SetNoticePopup("msg", "My title", NoticeType::WorldEventLeave, NoticeButtonType::CancelOk,
                            nullptr, nullptr, "Go", UIPopupLevel::Top);
    EXPECT_EQ(Text(Common()->m_TitleLabel), "My title");
    EXPECT_EQ(Text(Common()->m_ButtonText[0]), "Go");
    // WorldEventLeave would give "Common_Stay" in the forms above. The form with an explicit OK
    // text does not use the type's cancel term.
    EXPECT_EQ(Text(Common()->m_ButtonCancelText[0]), "en:Common_Cancel");
}

// The back key stands for the safest button of the layout: OK where it is the only one, cancel
// where there are both. The other two layouts run nothing, although both callbacks were given, and
// still close.
TEST_F(NoticePopupTest, TheBackKeyRunsTheCallbackOfTheLayoutAndCloses) {
    struct Case {
        NoticeButtonType type;
        const char* expected;
    };
    const Case cases[] = {{NoticeButtonType::Ok, "ok"},
                          {NoticeButtonType::CancelOk, "cancel"},
                          {NoticeButtonType::CenterCancel, ""},
                          {NoticeButtonType::DiscordOk, ""}};
    for (const Case& c : cases) {
        // Callbacks append to the string, so one that ran twice would show up as "okok".
        std::string ran;
        manager->SetNoticePopup(
            NoticeType::ErrorCode, c.type, [&] { ran += "ok"; }, [&] { ran += "cancel"; }, UIPopupLevel::Top);
        // A frame passes between opening and the key, and another between the key and the checks,
        // so neither falls into the same frame as its cause.
        driver.Step();
        ui::UICamera::InjectBackKey();
        driver.Step();
        EXPECT_EQ(ran, c.expected) << static_cast<int>(c.type);
        EXPECT_FALSE(Common()->GetGameObject()->ActiveSelf());
        EXPECT_EQ(Common()->NotiType(), NoticeType::None) << "closing resets the content";
    }
}

// Closing buttons and the community button treat a callback differently: the cancel button runs it
// and closes the popup, while the other runs it and leaves the popup open for further clicks.
TEST_F(NoticePopupTest, ClicksRunTheirCallbackOnceBeforeClosing) {
    int ok = 0, cancel = 0;
    manager->SetNoticePopup(
        NoticeType::ErrorCode, NoticeButtonType::CancelOk, [&] { ++ok; }, [&] { ++cancel; },
        UIPopupLevel::Top);
    Click(Common()->m_LeftCancel);
    EXPECT_EQ(cancel, 1);
    EXPECT_FALSE(Common()->GetGameObject()->ActiveSelf());

    manager->SetNoticePopup(
        NoticeType::None, NoticeButtonType::DiscordOk, [&] { ++ok; }, nullptr, UIPopupLevel::Top);
    Click(Common()->m_CenterDiscordBtn);
    Click(Common()->m_CenterDiscordBtn);
    // Two clicks, one run. The total of 1 also shows that the earlier click on cancel did not
    // touch the OK callback.
    EXPECT_EQ(ok, 1) << "run once, then forgotten";
    EXPECT_TRUE(Common()->GetGameObject()->ActiveSelf()) << "the community button leaves the popup open";
}

// The callback refills the very popup whose button is being handled. If closing came after the
// callback regardless, it would hide the new notice and reset its content, so the click has to
// notice that another one was opened.
TEST_F(NoticePopupTest, ANoticeOpenedByACallbackStaysOpen) {
    int second = 0;
    manager->SetNoticePopup(
        NoticeType::Kicked, NoticeButtonType::Ok,
        [&] {
            // Runs inside the click on the first notice. Its type and callback must both survive
            // until that click has finished.
            manager->SetNoticePopup(
                NoticeType::ErrorCode, NoticeButtonType::Ok, [&] { ++second; }, nullptr, UIPopupLevel::Top);
        },
        nullptr, UIPopupLevel::Top);
    Click(Common()->m_CenterOkBtn);
    EXPECT_TRUE(Common()->GetGameObject()->ActiveSelf());
    EXPECT_EQ(Common()->NotiType(), NoticeType::ErrorCode);
    EXPECT_TRUE(Common()->HasOkCallback());
    // The second notice opens nothing, so this click runs its callback and closes the popup in the
    // usual way.
    Click(Common()->m_CenterOkBtn);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(Common()->GetGameObject()->ActiveSelf());
}

TEST_F(NoticePopupTest, TheCommonPopupSitsAtItsZ) {
    manager->SetNoticePopup(NoticeType::None, NoticeButtonType::Ok, nullptr, nullptr, UIPopupLevel::Top);
    EXPECT_EQ(Common()->GetTransform()->LocalPosition().z, -500);
}

TEST_F(NoticePopupTest, TheStoreLinkMustBeAWebAddress) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://store.example/app", "https://store.example/app"},
        {"http://store.example", "http://store.example"},
        {"HTTPS://STORE.EXAMPLE", "HTTPS://STORE.EXAMPLE"},
        {"market://details?id=http", ""},
        {"javascript:alert('http')", ""},
        {"store.example/http", ""},
        {"", ""},
    };
    auto* update = PrefabManager::Get<PanelPopupUpdate>();
    ASSERT_NE(update, nullptr);
    update->In();
    for (const auto& [url, kept] : cases) {
        update->SetURL(url);
        EXPECT_EQ(update->MarketURL(), kept) << url;
    }
    update->SetURL("");
    ui::UICamera::Notify(update->m_btnMoveMarket.Get(), "OnClick");
    EXPECT_TRUE(engine::Application::OpenedURLs().empty());
    update->SetURL("https://store.example/app");
    ui::UICamera::Notify(update->m_btnMoveMarket.Get(), "OnClick");
    // Just one link in total, so the click made without an address has added nothing. The check is
    // fatal because the list is expected to hold that entry.
    ASSERT_EQ(engine::Application::OpenedURLs().size(), 1u);
    ui::UICamera::Notify(update->m_btnExit.Get(), "OnClick");
    EXPECT_TRUE(engine::Application::QuitRequested());
}

// The time of the last showing is stored as a tick count in text form. The popup writes the
// present time only when the cool time is over, so opening it again too early does not prolong the
// wait.
TEST_F(NoticePopupTest, TheStartNoticeRecordsAShowingOnlyOnceTheCoolTimeHasPassed) {
    // 86400 seconds are 24 hours, so a showing 10 hours ago still blocks and one 25 hours ago does
    // not.
    config.values = {{"NotiCoolTime", "86400"}, {"NotiURL", "0"}};
    const std::int64_t hour = engine::TimeSpan::TicksPerHour;
    const std::int64_t now = clock.now.Ticks();
    struct Case {
        std::string stored;
        bool records;
    };
    // Text that cannot be used as a time counts as "cool time over". The popup then shows and
    // stores a good value, where the opposite choice would keep it away for good.
    const Case cases[] = {
        {std::to_string(now - 10 * hour), false},
        {std::to_string(now - 25 * hour), true},
        {"", true},
        {"yesterday", true},
        {"99999999999999999999", true},                      // past 64 bits
        {std::to_string(engine::DateTime::MaxTicks), true},  // the cool time would leave the calendar
        {"-5", true},
    };
    auto* noti = PrefabManager::Get<PanelPopupNoti>();
    ASSERT_NE(noti, nullptr);
    for (const Case& c : cases) {
        Utility::TrySetString("playerprefs_NotiOpenTime", c.stored);
        // Asked before In(), because showing the popup may replace the stored time with the
        // present one, after which the cool time would be running again.
        EXPECT_EQ(PanelPopupNoti::IsCoolTimeOver(), c.records) << c.stored;
        noti->In();
        noti->OutNow(false);
        // The text must match to the tick, which works because `now` was read once and the loop
        // lets no frames pass.
        EXPECT_EQ(Utility::TryGetString("playerprefs_NotiOpenTime", ""),
                  c.records ? std::to_string(now) : c.stored)
            << c.stored;
    }
    EXPECT_FALSE(noti->m_btnDetail->ActiveSelf()) << "\"0\" is no link";
    config.values["NotiURL"] = "https://notice.example";
    // The link is read from the configuration when the popup opens, so the new value needs another
    // In() to show the button.
    noti->In();
    EXPECT_TRUE(noti->m_btnDetail->ActiveSelf());
    ui::UICamera::Notify(noti->m_btnDetail.Get(), "OnClick");
    EXPECT_EQ(engine::Application::OpenedURLs().back(), "https://notice.example");
    ui::UICamera::Notify(noti->m_btnClose.Get(), "OnClick");
    EXPECT_FALSE(noti->GetGameObject()->ActiveSelf());
}

// The cancel button has two meanings, depending on the last Init(). After the call with 600 it
// disconnects through the flow and does not quit; after the call with 0 it asks the application to
// quit.
TEST_F(NoticePopupTest, TheMaintenancePopupQuitsOrLogsOut) {
    auto* check = PrefabManager::Get<PanelPopupCommonCheck>();
    ASSERT_NE(check, nullptr);
    check->In();
    check->Init(600, "");
    ui::UICamera::Notify(check->buttonOpenURL.Get(), "OnClick");
    EXPECT_TRUE(engine::Application::OpenedURLs().empty()) << "no link";
    ui::UICamera::Notify(check->buttonCancel.Get(), "OnClick");
    EXPECT_EQ(flow.disconnects, 1);
    // Checked before the second Init(), since the request made at the end would hide a quit that
    // came too early.
    EXPECT_FALSE(engine::Application::QuitRequested());
    check->Init(0, "https://status.example");
    ui::UICamera::Notify(check->buttonOpenURL.Get(), "OnClick");
    EXPECT_TRUE(check->GetGameObject()->ActiveSelf()) << "the popup stays";
    ui::UICamera::Notify(check->buttonCancel.Get(), "OnClick");
    EXPECT_TRUE(engine::Application::QuitRequested());
}

// The 3 s include both animations: 0.5 s in, 2 s of holding and 0.5 s out. The closing one must
// therefore start at 2.5 s.
TEST_F(NoticePopupTest, AFadeMessagePlaysInHoldsPlaysOutAndClosesAfterItsTime) {
    auto* fade = PrefabManager::Get<PanelPopupCommonFadeOut>();
    ASSERT_NE(fade, nullptr);
    // The clips are put on the instance that PrefabManager returned, and the manager's call below
    // opens that same instance, so they have to be in place before it.
    auto* anim = fade->GetGameObject()->AddComponent<engine::Animation>();
    anim->playAutomatically = false;
    for (const char* name : {"In", "Out"}) {
        auto clip = std::make_shared<engine::AnimationClip>();
        clip->name = name;
        clip->length = 0.5f;
        anim->AddClip(clip, name);
        (std::string(name) == "In" ? fade->m_aniClipPopupIn : fade->m_aniClipPopupOut) = clip;
    }
    fade->m_aniPopupOpen = anim;
    manager->OpenFadeOutTextCommon("Saved", eMsgType::Success, 3.0f);
    EXPECT_EQ(fade->m_LabelTextInfo->text(), "Saved");
    // The message type selects the background: Success shows entry 1 and hides entry 0.
    EXPECT_FALSE(fade->m_objBack[0]->ActiveSelf());
    EXPECT_TRUE(fade->m_objBack[1]->ActiveSelf());
    EXPECT_TRUE(anim->IsPlaying("In"));
    // At 2.6 s the closing animation has run for 0.1 s. At 3.05 s, after the next run, it is over
    // and the object is off.
    driver.RunFor(2.6);
    EXPECT_TRUE(anim->IsPlaying("Out"));
    EXPECT_TRUE(fade->GetGameObject()->ActiveSelf());
    driver.RunFor(0.45);
    EXPECT_FALSE(fade->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(audio.played.empty()) << "shown without sound";
}

// ExecuteDisplayingPopups() calls back before it returns, with no frame in between.
// CheckDisplayingPopup() does so too, except for Home while the main menu is not showing, where
// the callback is dropped.
TEST_F(NoticePopupTest, TheDisplayQueueRunsTheCallbackAtOnce) {
    int runs = 0;
    display->ExecuteDisplayingPopups(DisplayPopupManager::CheckPosition::Home, [&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(display->IsDisplayPopup());
    display->CheckDisplayingPopup(DisplayPopupManager::CheckPosition::Home,
                                  DisplayPopupManager::CheckPositionSub::None, [&] { ++runs; });
    EXPECT_EQ(runs, 1) << "Home outside the main phase";
    flow.mainMenu = true;
    display->CheckDisplayingPopup(DisplayPopupManager::CheckPosition::Home,
                                  DisplayPopupManager::CheckPositionSub::None, [&] { ++runs; });
    flow.mainMenu = false;
    // The main menu flag is off again, yet the count rises: the condition belongs to Home and does
    // not hold for Shop.
    display->CheckDisplayingPopup(DisplayPopupManager::CheckPosition::Shop,
                                  DisplayPopupManager::CheckPositionSub::None, [&] { ++runs; });
    EXPECT_EQ(runs, 3);
}

// SetActive(true) starts a new showing and drops the action set for the old one. Whoever wants an
// action after closing must therefore set it after showing the popup.
TEST_F(NoticePopupTest, ADisplayPopupForgetsItsActionWhenShownAgain) {
    GameObject* go = engine::GameObject::Create("Display");
    auto* popup = go->AddComponent<PanelPopupDisplay>();
    int runs = 0;
    popup->SetEventAfterOut([&] { ++runs; });
    EXPECT_TRUE(popup->IsExistEventAfterOut());
    popup->ExecuteAfterOut();
    popup->SetActive(true);
    EXPECT_FALSE(popup->IsExistEventAfterOut());
    // With no action left the call does nothing, and the count stays at the one run from before.
    popup->ExecuteAfterOut();
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace client
