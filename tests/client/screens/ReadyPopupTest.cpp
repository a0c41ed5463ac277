// The ready popups driven by touches: the counts, the dots and tips, the cancel and start requests
// as the game server records them, the start button and waiting sign as the room master changes,
// the invite copied to the clipboard and the voice channel named by the room code.
#include <gtest/gtest.h>

#include <set>

#include "client/foundation/ui/NoticePopups.h"
#include "client/screens/PanelPopupFriendlyMatch.h"
#include "client/screens/PanelPopupInGameReady.h"
#include "client/services/VoiceChatSessionState.h"
#include "tests/client/screens/LobbyFixture.h"

namespace client {
namespace {

using namespace test;
namespace RT = VRAX::ReferenceTable;

// Each test opens one of the two ready popups through OpenNormal or OpenFriendly. Both first enter
// a room, then the ready phase, and only then play the popup, so it opens on a room that is
// already filled in.
class ReadyPopupTest : public ::testing::Test, public LobbyFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(loggedIn);
        // The popups look their texts up by these keys. The Tip keys must match the descriptions
        // of the tip rows registered below, or no tip text would be found.
        localization::LocalizationManager::ImportCsv(
            "Keys,English [en]\nMatching_SearchingDesc,Searching\nFriendlyMatchRoom_WaitingDesc,Waiting\n"
            "FriendlyMatchRoom_CodeCopied,Copied!\nTip_A,tip a\nTip_B,tip b\nTip_C,tip c\nTip_X,tip "
            "x\nTip_Y,tip y\n");
        std::vector<RT::RowRef<RT::CRefGameTip>> tips;
        // The number becomes IsUsing. Only 1 makes a tip usable: the row with 2 shows that being
        // other than zero is not enough.
        const std::pair<const char*, int> rows[] = {
            {"Tip_A", 1}, {"Tip_X", 0}, {"Tip_B", 1}, {"Tip_Y", 2}, {"Tip_C", 1}};
        int id = 1;
        for (const auto& [term, using_] : rows) {
            auto row = std::make_shared<RT::CRefGameTip>();
            row->ID = id++;
            row->GameTipDesc = term;
            row->IsUsing = static_cast<std::uint8_t>(using_);
            tips.push_back(row);
        }
        ASSERT_TRUE(RT::CReferenceManager::Instance().RegisterRefGameTip(tips));
        AccountManager::Instance()->IsTutorialFinished(true);
    }

    PanelPopupInGameReady_Normal* OpenNormal() {
        // A normal room has neither a code nor a master here; 8 is the maximum shown after the
        // slash.
        EnterRoom(NC::ERoomType::Normal, 8, "", 0);
        EnterPhase(Phase::InGameReady);
        auto* popup = PrefabManager::Get<PanelPopupInGameReady_Normal>(IPanelPopupInGameReady_Normal::kName);
        UIPopupPanelManager::PlayPopup(popup, false, UIPopupLevel::Bottom, true);
        driver.Step();
        return popup;
    }
    PanelPopupInGameReady_FriendlyMatch* OpenFriendly(std::int64_t master, const std::string& code = "AB12") {
        // Both players join before the popup opens, so its first count is 2. The caller decides
        // through master whether the own player or 7001 leads the room.
        EnterRoom(NC::ERoomType::FriendlyMatch, 8, code, master);
        Join(OwnPID(), "Me");
        Join(7001, "Other");
        EnterPhase(Phase::InGameReady);
        auto* popup = PrefabManager::Get<PanelPopupInGameReady_FriendlyMatch>(
            IPanelPopupInGameReady_FriendlyMatch::kName);
        UIPopupPanelManager::PlayPopup(popup, false, UIPopupLevel::Bottom, true);
        driver.Step();
        return popup;
    }
};

TEST_F(ReadyPopupTest, TheNormalPopupCountsFromOneOfTheMaximumAndNeverShowsItsStartButton) {
    // The nickname looks like the colour markup of the count label, so it would lose its bracketed
    // part if markup were on for this label too.
    AccountManager::Instance()->SetNickName("[ff0000]Red");
    auto* popup = OpenNormal();
    EXPECT_EQ(popup->m_labelPlayerCount->text(), "1[75c5fd]/8[-]");
    EXPECT_TRUE(popup->m_labelPlayerCount->supportEncoding) << "the count's colour is markup";
    EXPECT_EQ(popup->m_labelNickName->text(), "[ff0000]Red");
    EXPECT_FALSE(popup->m_labelNickName->supportEncoding) << "a nickname is shown as typed";
    flow.maxUsers = 8;  // what the round answers the framework
    // SetPlayerCount passes only the current number, so the maximum has to be set before it is
    // called.
    manager->SetPlayerCount(3);
    EXPECT_EQ(popup->m_labelPlayerCount->text(), "3[75c5fd]/8[-]");
    // Even a direct request to show the start button must leave it hidden in this popup.
    popup->SetVisibleStartButton(true);
    EXPECT_FALSE(Shown(popup->m_btnStart));
    EXPECT_TRUE(Shown(popup->m_btnCacel));
}

TEST_F(ReadyPopupTest, TheNormalCancelHidesItselfAndLeavesTheRoomAsAClientClose) {
    auto* popup = OpenNormal();
    Tap(popup->m_btnCacel.Get());
    EXPECT_FALSE(Shown(popup->m_btnCacel));
    // Lets the pending requests reach the server before its record is read.
    Flush();
    const auto leaves = server->Requests<C2GS::NotifyLeaveRoom>();
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0].Reason, NC::ELeaveRoomReason::ClientClose);
    // Pins the number behind the name: a reordered enum would pass the line above and fail here.
    EXPECT_EQ(static_cast<int>(leaves[0].Reason), 3);
}

TEST_F(ReadyPopupTest, TheSearchingTextCyclesItsDotsEveryHalfSecond) {
    auto* popup = OpenNormal();
    // The first text is taken before any time passes. The cycle has four states, from no dots to
    // three, so the fifth sample is bare again and the sixth has one dot.
    std::vector<std::string> seen{popup->m_labelLoading->text()};
    for (int i = 0; i < 5; ++i) {
        Seconds(0.5f);
        seen.push_back(popup->m_labelLoading->text());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Searching", "Searching.", "Searching..", "Searching...",
                                              "Searching", "Searching."}));
}

TEST_F(ReadyPopupTest, OnlyUsableTipsAppearAndATipStaysWhileThePopupIsOpen) {
    std::set<std::string> shown;
    // With three tips drawn evenly, thirty equal draws have a chance of one in 3 to the 29th, so
    // asking for two different tips does not fail by bad luck in practice.
    for (int i = 0; i < 30; ++i) {
        auto* popup = OpenNormal();
        const std::string tip = popup->m_labelLoadingTip->text();
        shown.insert(tip);
        Seconds(1.0f);
        EXPECT_EQ(popup->m_labelLoadingTip->text(), tip) << "the tip does not rotate";
        // Closing ends the showing, so the next round opens the popup anew and gets a new draw.
        popup->OutNow(false);
        driver.Step();
    }
    for (const std::string& tip : shown)
        EXPECT_TRUE(tip == "tip a" || tip == "tip b" || tip == "tip c") << tip;
    EXPECT_GE(shown.size(), 2u) << "the tip is drawn at random";
}

TEST_F(ReadyPopupTest, TheRoomMasterStartsOnceAndTheStartButtonStaysHiddenAfterwards) {
    auto* popup = OpenFriendly(OwnPID());
    EXPECT_EQ(popup->labelPlayerCount->text(), "2[75c5fd]/8[-]");
    EXPECT_EQ(popup->labelFriendlyMatchCode->text(), "AB12");
    EXPECT_TRUE(Shown(popup->btnStart));
    EXPECT_FALSE(Shown(popup->waitObj));
    engine::GameObject* start = popup->btnStart.Get();
    Tap(start);
    EXPECT_FALSE(Shown(popup->btnStart));
    EXPECT_FALSE(Shown(popup->btnCancel));
    popup->OnClickFunction(start);  // a second press reaches the popup only through code now
    // This event names the own player as master, which brings the start button to a waiting player
    // in the next test; after a start it must not. The count going to 3 shows that the popup still
    // follows the room.
    round->OnNotifyRoomPropertyChanged(OwnPID(), round->RoomOptionsInfo());
    Join(7002, "Late");
    EXPECT_FALSE(Shown(popup->btnStart)) << "room events no longer bring the start button back";
    EXPECT_EQ(popup->labelPlayerCount->text(), "3[75c5fd]/8[-]");
    Flush();
    // Two presses reached the popup, yet only one request may arrive.
    EXPECT_EQ(Sent<C2GS::PlayRoomReq>(), 1u);
}

TEST_F(ReadyPopupTest, ANonMasterWaitsUntilTheRoomMakesItMaster) {
    auto* popup = OpenFriendly(7001);
    EXPECT_FALSE(Shown(popup->btnStart));
    EXPECT_TRUE(Shown(popup->waitObj));
    // Names the own player as the new master. The button and the waiting sign swap within the
    // call, as no frame is stepped before the checks.
    round->OnNotifyRoomPropertyChanged(OwnPID(), round->RoomOptionsInfo());
    EXPECT_TRUE(Shown(popup->btnStart));
    EXPECT_FALSE(Shown(popup->waitObj));
}

TEST_F(ReadyPopupTest, TheFriendlyCancelLeavesTheRoomAndHidesBothButtons) {
    auto* popup = OpenFriendly(OwnPID());
    Tap(popup->btnCancel.Get());
    EXPECT_FALSE(Shown(popup->btnCancel));
    EXPECT_FALSE(Shown(popup->btnStart));
    Flush();
    const auto leaves = server->Requests<C2GS::NotifyLeaveRoom>();
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0].Reason, NC::ELeaveRoomReason::ClientClose);
    // Leaving as master must not also start the match.
    EXPECT_EQ(Sent<C2GS::PlayRoomReq>(), 0u);
}

TEST_F(ReadyPopupTest, TheInvitePutsExactlyTheRoomCodeOnTheClipboardWithItsMessage) {
    auto* popup = OpenFriendly(7001, "ZX98");
    // A known text on the clipboard beforehand proves that the code comes from the tap.
    clipboard.SetText("before");
    Tap(popup->btnInvite.Get());
    EXPECT_EQ(clipboard.GetText(), "ZX98");
    PanelPopupCommonFadeOut* fade = manager->panelPopupCommonFadeOut();
    ASSERT_NE(fade, nullptr);
    EXPECT_TRUE(fade->GetGameObject()->ActiveSelf());
    EXPECT_EQ(fade->m_LabelTextInfo->text(), "Copied!");
}

TEST_F(ReadyPopupTest, TheRoomCodeNamesTheVoiceChannel) {
    OpenFriendly(7001, "QW34");
    // No button is pressed: the channel has its name by the time the popup is open.
    ASSERT_NE(voiceChat->SharedData(), nullptr);
    EXPECT_EQ(voiceChat->SharedData()->ChannelName, "QW34");
}

TEST_F(ReadyPopupTest, ThePlayerListButtonTogglesTheList) {
    auto* popup = OpenFriendly(OwnPID());
    // Fetched before the first tap, so the test can watch the same list object that the button
    // opens and closes.
    auto* list =
        PrefabManager::Get<PanelPopupFriendlyMatchPlayerList>(IPanelPopupFriendlyMatchPlayerList::kName);
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->GetGameObject()->ActiveSelf());
    Tap(popup->btnPlayerList.Get());
    EXPECT_TRUE(list->GetGameObject()->ActiveSelf());
    popup->OnClickFunction(popup->btnPlayerList.Get());  // the list now covers the button
    // Closing may take some frames, so the test steps until the list is gone. The limit lets a
    // list that stays open fail the check below instead of looping for good.
    StepUntil([&] { return !list->GetGameObject()->ActiveSelf(); }, 3);
    EXPECT_FALSE(list->GetGameObject()->ActiveSelf());
}

TEST_F(ReadyPopupTest, ClosingTheFriendlyPopupStopsFollowingTheRoom) {
    auto* popup = OpenFriendly(7001);
    // Others may listen to the same event, so the test compares with the count before closing and
    // expects exactly one handler fewer.
    const std::size_t handlers = round->friendlyPlayerListUpdated.Count();
    popup->OutNow(false);
    driver.Step();
    EXPECT_EQ(round->friendlyPlayerListUpdated.Count(), handlers - 1);
    // Closing also sets the count back, so a later opening does not start from the old room's
    // numbers.
    EXPECT_EQ(popup->labelPlayerCount->text(), "0[75c5fd]/0[-]");
}

}  // namespace
}  // namespace client
