/*
 * Feeds the lobby popups known data, draws them through the shared fixture and compares single
 * pixels with the expected colours. The mail and ranking tests put their data into the managers
 * before the popup opens; the skill and settings tests open the popup directly. A pixel is
 * addressed by an offset from an object's own position, so a check follows the object wherever the
 * layout puts it. A changed state shows in the pixels after the next Draw, which is why each round
 * of checks comes after one.
 */
#include "client/foundation/ui/InfiniteScroller.h"
#include "client/screens/LobbyMenuWidgets.h"
#include "client/screens/PanelMail.h"
#include "client/screens/PanelPopupRanking.h"
#include "client/screens/PanelPopupSetting.h"
#include "client/screens/PanelPopupSkill.h"
#include "tests/client/screens/menus/draw/MenuDrawFixture.h"

namespace client::test {
namespace {

namespace NC = Osvek::NetworkCommon;

// Channels run from 0 to 1. These values have to match what the popups draw and stay further apart
// than the tolerance of Near, or the negative checks below would prove nothing.
constexpr engine::Color kRow{0.16f, 0.32f, 0.62f, 1};
constexpr engine::Color kAccept{0.25f, 0.8f, 0.3f, 1};
constexpr engine::Color kBack{0.85f, 0.2f, 0.2f, 1};
constexpr engine::Color kEmpty{0.95f, 0.85f, 0.2f, 1};
constexpr engine::Color kPanel{0.08f, 0.08f, 0.12f, 1};

TEST_F(MenuDrawTest, MailRowsAndButtonsAreDrawnWhereTheyStandAndNothingBelowTheLastRow) {
    std::vector<std::optional<NC::CGiftInfo>> gifts;
    for (std::int64_t id = 1; id <= 2; ++id) {
        NC::CGiftInfo gift;
        gift.GiftID = id;
        gift.ItemType = NC::EItemType::Gold;
        gift.ItemAmount = 3;
        gifts.emplace_back(gift);
    }
    // The manager is reached through a static Instance, so it is emptied first; the expected row
    // count of 2 then rests on these two gifts alone.
    GiftManager::Instance()->Clear();
    GiftManager::Instance()->OnGiftInfo(gifts);
    PanelMail* mail = Open<PanelMail>();
    Draw();
    // A fatal check, because the rows are indexed below and a missing one would be read out of
    // bounds.
    ASSERT_EQ(mail->m_SlotList.size(), 2u);
    for (const auto& row : mail->m_SlotList) {
        SCOPED_TRACE(row->GetGameObject()->Name());
        EXPECT_TRUE(Near(At(row->GetGameObject(), 80, 30), kRow))
            << Describe(At(row->GetGameObject(), 80, 30));
        EXPECT_TRUE(Near(At(row->m_btnAccept.Get(), 40, 18), kAccept))
            << Describe(At(row->m_btnAccept.Get(), 40, 18));
    }
    EXPECT_TRUE(Near(At(mail->m_BtnBack.Get(), 0, 15), kBack)) << Describe(At(mail->m_BtnBack.Get(), 0, 15));
    // Where a third row would stand there is only the popup's background; the empty mark is hidden.
    engine::GameObject* second = mail->m_SlotList[1]->GetGameObject();
    // The point lies 100 below the second row's origin, while the row's own colour was found 30
    // above it.
    EXPECT_TRUE(Near(At(second, 80, -100), kPanel)) << Describe(At(second, 80, -100));
    EXPECT_TRUE(Near(At(mail->m_EmptyObj.Get()), kRow) || !Near(At(mail->m_EmptyObj.Get()), kEmpty));

    GiftManager::Instance()->Clear();
    GiftManager::Instance()->OnGiftInfo({});
    // The popup is already open when the gifts go away, so its list is rebuilt by a direct call
    // before the next Draw. The slot list is still indexed afterwards: the first slot object stays
    // in it and just must not show.
    mail->SetScrollContents();
    Draw();
    EXPECT_TRUE(Near(At(mail->m_EmptyObj.Get(), 50, 10), kEmpty))
        << Describe(At(mail->m_EmptyObj.Get(), 50, 10));
    EXPECT_FALSE(Near(At(mail->m_SlotList[0]->GetGameObject(), 80, 30), kRow))
        << "no row is drawn: " << Describe(At(mail->m_SlotList[0]->GetGameObject(), 80, 30));
}

}  // namespace
}  // namespace client::test

namespace client::test {
namespace {

// The reopened unnamed namespace is the same one as above within this source file, so these names
// must differ from the first set.
constexpr engine::Color kSlot{0.2f, 0.3f, 0.55f, 1};
constexpr engine::Color kMine{0.9f, 0.55f, 0.1f, 1};
constexpr engine::Color kTabOn{0.3f, 0.75f, 0.95f, 1};
constexpr engine::Color kTabOff{0.3f, 0.3f, 0.35f, 1};

TEST_F(MenuDrawTest, RankingEntriesThePinnedOwnEntryAndTheTabsAreDrawn) {
    NC::CRankingSeasonInfo season;
    season.RankingType = NC::ERankingType::Daily;
    season.State = NC::ERankingSeasonState::Running;
    // With ticks of 100 ns, as in .NET's DateTime, 3600 * 10,000,000 is one hour, which keeps the
    // season running at the fixture's time. The LL suffix matters: 36,000,000,000 does not fit a
    // 32-bit int.
    season.EndTime = NC::DateTime{clock.now.Ticks() + 3600 * 10000000LL};
    GS::NotifyRankingSeasonInfo notice;
    notice.RankingSeasonInfo = season;
    RankingManager::Instance()->OnNotifyRankingSeasonInfoEvent(notice);
    GS::SearchRankingAck ack;
    ack.RankingType = NC::ERankingType::Daily;
    // Rank 1 gets 1001 and 99, rank 3 gets 1003 and 97, so the second value falls as the rank
    // number grows.
    for (int rank = 1; rank <= 3; ++rank)
        ack.RankingSeasonRecordInfos.push_back(
            NC::CRankingSeasonRecordInfo{1000 + rank, 100 - rank, rank, "P", "kr"});
    RankingManager::Instance()->OnSearchRankingAckEvent(ack);
    auto* popup = Open<PanelPopupRanking>();
    Draw();
    // The scroller can hold inactive items too, so the active ones are collected before they are
    // counted and indexed.
    std::vector<engine::GameObject*> rows;
    for (const auto& item : popup->scroller->Items())
        if (item->GetGameObject()->ActiveSelf()) rows.push_back(item->GetGameObject());
    ASSERT_EQ(rows.size(), 3u);
    for (engine::GameObject* row : rows)
        EXPECT_TRUE(Near(At(row, 150, 0), kSlot)) << row->Name() << " " << Describe(At(row, 150, 0));
    // The player is not listed: the pinned entry shows below the list with its own-entry mark.
    engine::GameObject* mine = popup->myRankSlot->GetGameObject();
    EXPECT_TRUE(Near(At(mine, 150, 0), kSlot)) << Describe(At(mine, 150, 0));
    // The own mark sits 312 left of the entry's centre; the same offset on the first listed row
    // must show something else.
    EXPECT_TRUE(Near(At(mine, -312, 0), kMine)) << Describe(At(mine, -312, 0));
    EXPECT_FALSE(Near(At(rows[0], -312, 0), kMine)) << "other players' entries carry no own mark";
    EXPECT_TRUE(Near(At(popup->btnTab_Daily.Get(), 0, 15), kTabOn))
        << Describe(At(popup->btnTab_Daily.Get(), 0, 15));
    EXPECT_TRUE(Near(At(popup->btnTab_All.Get(), 0, 15), kTabOff))
        << Describe(At(popup->btnTab_All.Get(), 0, 15));
    // Below the third entry the list is empty.
    EXPECT_FALSE(Near(At(rows[2], 150, -60), kSlot)) << Describe(At(rows[2], 150, -60));
}

}  // namespace
}  // namespace client::test

namespace client::test {
namespace {

TEST_F(MenuDrawTest, SkillItemsAndTheBuyButtonAreDrawnWhereTheyStand) {
    auto* popup = Open<PanelPopupSkill>();
    ASSERT_NE(popup, nullptr);
    popup->SetSkillInfo(5, false);
    Draw();
    int items = 0;
    for (const auto& slot : popup->m_SlotList) {
        if (!slot->GetGameObject()->ActiveInHierarchy()) continue;
        // An active slot can still be scrolled out of view, where the frame has no pixel to
        // compare, so its screen height is tested first.
        const auto at = ScreenOf(slot->GetGameObject());
        if (at.y < 0 || at.y > engine::Application::Device().screenHeight) continue;  // outside the screen
        ++items;
        EXPECT_TRUE(Near(At(slot->GetGameObject(), 60, 25), engine::Color(0.2f, 0.3f, 0.55f, 1)))
            << slot->GetGameObject()->Name() << " " << Describe(At(slot->GetGameObject(), 60, 25));
    }
    // Without this lower bound the loop would pass even if it had skipped every slot.
    EXPECT_GE(items, 4);
    EXPECT_TRUE(Near(At(popup->m_btnBuy.Get(), 60, 20), engine::Color(0.95f, 0.6f, 0.1f, 1)))
        << Describe(At(popup->m_btnBuy.Get(), 60, 20));
    EXPECT_FALSE(popup->m_btnEquip->ActiveInHierarchy());
    EXPECT_FALSE(Near(At(popup->m_btnEquip.Get(), 60, 20), engine::Color(0.25f, 0.8f, 0.3f, 1)))
        << "no equip button for a skill not owned";
}

TEST_F(MenuDrawTest, SettingsSwitchMarksAreDrawnForTheirState) {
    auto* popup = Open<PanelPopupSetting>();
    ASSERT_NE(popup, nullptr);
    Draw();
    const engine::Color on{0.25f, 0.8f, 0.3f, 1}, off{0.55f, 0.55f, 0.55f, 1};
    // Both points are offsets from the on mark: its colour 25 to the left, and no grey of the off
    // mark 25 to the right.
    EXPECT_TRUE(Near(At(popup->objSFXOn.Get(), -25, 0), on)) << Describe(At(popup->objSFXOn.Get(), -25, 0));
    EXPECT_FALSE(Near(At(popup->objSFXOn.Get(), 25, 0), off))
        << "the off mark is hidden while the sound is on";
    EXPECT_TRUE(Near(At(popup->buttonPolicy.Get(), 80, 0), engine::Color(0.3f, 0.45f, 0.7f, 1)))
        << Describe(At(popup->buttonPolicy.Get(), 80, 0));
    EXPECT_FALSE(popup->objectLanguage->ActiveInHierarchy());
}

}  // namespace
}  // namespace client::test
