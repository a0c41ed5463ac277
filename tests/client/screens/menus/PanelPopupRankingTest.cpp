/*
 * Tests the ranking popup, its country-code helper and the daily reward popup with a test server
 * and a hand-set clock. Scores are written straight into the server's store, so the request
 * counter shows what the popup itself sends. From there the data runs through RankingManager into
 * the popup's list, which the tests read back in display order. Where the server's answer does not
 * matter, a season notice or a result list is fed into the handlers directly. A season's end is
 * reached by moving the fixture's clock.
 */
#include "client/screens/PanelPopupRanking.h"

#include "client/foundation/ui/InfiniteScroller.h"
#include "client/foundation/ui/UIUtility.h"
#include "client/screens/LobbyMenuWidgets.h"
#include "tests/client/screens/menus/MenuFixture.h"

namespace client::test {
namespace {

namespace NC = Osvek::NetworkCommon;
using NC::ERankingSeasonState;
using NC::ERankingType;

// Add scores before opening the popup: opening it fetches both lists, and a later tab change
// reuses them without asking again.
class PanelPopupRankingTest : public MenuFixture {
protected:
    // Another account on the server with a score in the current season of `type`.
    std::int64_t AddScorer(const std::string& nickname, ERankingType type, int points) {
        // The lock is held until the function returns, so the season that is read and the score
        // written into it cannot be separated by other work under the same lock.
        std::lock_guard lock(world->Lock());
        servers::game::CAccount account;
        account.Nickname = nickname;
        auto [stored, key] = world->Store().CreateAccount(account);
        const auto season = world->Store().RankingSeason(static_cast<std::uint8_t>(type));
        // The score is filed under the PID of the account the store handed back, because the local
        // `account` was given nothing but a nickname. A season of this type must already exist,
        // since its number is taken from it here.
        world->Store().AddScore(static_cast<std::uint8_t>(type), season->SeasonNum, stored.PID, points);
        return stored.PID;
    }
    // Uses the PID of the logged-in account instead of creating one, so the login must be done
    // before this is called.
    void AddOwnScore(ERankingType type, int points) {
        std::lock_guard lock(world->Lock());
        const auto season = world->Store().RankingSeason(static_cast<std::uint8_t>(type));
        world->Store().AddScore(static_cast<std::uint8_t>(type), season->SeasonNum,
                                AccountManager::Instance()->PID, points);
    }
    int Searches() const { return logic->Stats().Requests; }
    // The entries the list shows, top down.
    std::vector<UIRankingSlot*> Shown(PanelPopupRanking* popup) {
        // The scroller's item order need not be the order on screen, so the entries are gathered
        // with their index and sorted. Inactive items are skipped because they show nothing.
        std::vector<std::pair<int, UIRankingSlot*>> byIndex;
        for (const auto& item : popup->scroller->Items())
            if (item && item->GetGameObject()->ActiveSelf())
                byIndex.emplace_back(item->Index, item->GetGameObject()->GetComponent<UIRankingSlot>());
        // Pairs compare by index first, which puts the topmost entry at position 0.
        std::sort(byIndex.begin(), byIndex.end());
        std::vector<UIRankingSlot*> out;
        for (auto& [i, slot] : byIndex)
            out.push_back(slot);
        return out;
    }
    // Hands the state to RankingManager as a season notice, the way a server message would arrive,
    // so a test can choose a state without changing the server's season.
    void SetSeason(ERankingType type, ERankingSeasonState state) {
        GS::NotifyRankingSeasonInfo notice;
        NC::CRankingSeasonInfo info;
        info.RankingType = type;
        info.State = state;
        // One second is 10,000,000 ticks, so the season ends one hour after the fixture's present
        // time and the count-down has time left.
        info.EndTime = NC::DateTime{clock.now.Ticks() + 3600 * 10000000LL};
        notice.RankingSeasonInfo = info;
        RankingManager::Instance()->OnNotifyRankingSeasonInfoEvent(notice);
    }
};

TEST_F(PanelPopupRankingTest, BothRankingsAreReadFromTheServerWithOneSearchEach) {
    AddScorer("[ff0000]Red", ERankingType::Daily, 50);
    AddOwnScore(ERankingType::Daily, 20);
    AddScorer("Point", ERankingType::RankPoint, 7);
    // Taken after the scores are added and before the popup opens, so the difference covers the
    // popup's own searches.
    const int before = Searches();
    auto* popup = Open<PanelPopupRanking>();
    ASSERT_TRUE(StepUntil([] {
        return RankingManager::Instance()->GetRankList(ERankingType::Daily) &&
               RankingManager::Instance()->GetRankList(ERankingType::RankPoint);
    }));
    driver.Step();
    EXPECT_EQ(Searches() - before, 2) << "one search per missing type";
    auto daily = Shown(popup);
    // The daily list holds 50 points for the other account and 20 for the own one, so the own
    // entry is second and carries the own mark.
    ASSERT_EQ(daily.size(), 2u);
    EXPECT_EQ(daily[0]->labelName->text(), "[ff0000]Red");
    EXPECT_FALSE(daily[0]->labelName->supportEncoding) << "a player's name is shown as typed";
    EXPECT_EQ(daily[0]->labelRank->text(), "1");
    EXPECT_TRUE(daily[0]->rankObj_1->ActiveSelf());
    EXPECT_FALSE(daily[0]->myObj->ActiveSelf());
    EXPECT_TRUE(daily[1]->myObj->ActiveSelf());
    EXPECT_EQ(daily[1]->labelScore->text(), "20");
    EXPECT_FALSE(popup->myRankSlot->GetGameObject()->ActiveSelf()) << "the own entry is in the list";
    EXPECT_TRUE(popup->timerBase->ActiveSelf());
    EXPECT_TRUE(popup->objTab_DailyOn->ActiveSelf());

    // The rank-point tab: no request, its records, and the pinned own entry with dashes.
    Tap(popup->btnTab_All.Get());
    driver.Step();
    EXPECT_EQ(Searches() - before, 2) << "a tab change sends nothing";
    EXPECT_TRUE(popup->objTab_AllOn->ActiveSelf());
    EXPECT_FALSE(popup->objTab_DailyOn->ActiveSelf());
    EXPECT_FALSE(popup->timerBase->ActiveSelf()) << "the count-down is the daily tab's";
    auto points = Shown(popup);
    // The own account has no rank-point score, so the list has one entry and the own slot below it
    // is pinned with dashes for rank and score.
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0]->labelName->text(), "Point");
    UIRankingSlot* mine = popup->myRankSlot.Get();
    EXPECT_TRUE(mine->GetGameObject()->ActiveSelf());
    EXPECT_EQ(mine->labelRank->text(), "-");
    EXPECT_EQ(mine->labelScore->text(), "-");
    EXPECT_EQ(mine->Slot_OwnerPID(), AccountManager::Instance()->PID);

    // An answer for the tab not shown changes nothing.
    std::vector<NC::CRankingSeasonRecordInfo> other{{1, 99, 1, "Other", "kr"}};
    // The rank-point tab is open while this daily answer arrives. Without the check of the type,
    // "Other" would replace "Point" in the visible list.
    popup->OnSearchRanking(ERankingType::Daily, &other);
    EXPECT_EQ(Shown(popup).at(0)->labelName->text(), "Point");
}

TEST_F(PanelPopupRankingTest, TheMessageInPlaceOfTheListFollowsTheSeason) {
    struct Case {
        ERankingType tab;
        ERankingSeasonState state;
        bool records;
        bool listShown;
        const char* label;  // "keep": the label is left as it was
    };
    // Records count just while the season is running: the paused and ended rows have one and still
    // hide the list. An ended daily season hides it too but writes no message, unlike an ended
    // rank-point season.
    const Case cases[] = {
        {ERankingType::Daily, ERankingSeasonState::Running, true, true, "keep"},
        {ERankingType::Daily, ERankingSeasonState::Running, false, false, "Ranking_Empty"},
        {ERankingType::Daily, ERankingSeasonState::Pause, true, false, "Ranking_Pause"},
        {ERankingType::RankPoint, ERankingSeasonState::Ended, true, false, "Ranking_Ended"},
        {ERankingType::Daily, ERankingSeasonState::Ended, true, false, "keep"},
    };
    auto* popup = Open<PanelPopupRanking>();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.tab)) + " state " +
                     std::to_string(static_cast<int>(c.state)));
        SetSeason(c.tab, c.state);
        // The tab is set directly because an answer for another tab is ignored, and setting it
        // this way needs no tap or search.
        popup->currentRankTab = c.tab;
        std::vector<NC::CRankingSeasonRecordInfo> records;
        if (c.records) records.push_back({1, 5, 1, "A", "kr"});
        // Reset before the call, so a text left by the previous row cannot pass for one written in
        // this row.
        popup->labelEmpty->text("keep");
        popup->OnSearchRanking(c.tab, &records);
        EXPECT_EQ(popup->objRankScollBase->ActiveSelf(), c.listShown);
        EXPECT_EQ(popup->objEmpty->ActiveSelf(), !c.listShown);
        EXPECT_EQ(popup->labelEmpty->text(), c.label) << "untranslated terms show as themselves";
    }
}

TEST_F(PanelPopupRankingTest, WhenTheDailySeasonEndsOneSearchGoesOutAndTheTimerShowsZero) {
    AddOwnScore(ERankingType::Daily, 5);  // an answer without records stores no list
    auto* popup = Open<PanelPopupRanking>();
    ASSERT_TRUE(
        StepUntil([] { return RankingManager::Instance()->GetRankList(ERankingType::Daily) != nullptr; }));
    const NC::CRankingSeasonInfo* season =
        RankingManager::Instance()->GetRankingSeasonInfo(ERankingType::Daily);
    ASSERT_NE(season, nullptr);
    // Two seconds before the end; the refresh that follows writes the remaining time at once,
    // giving "PublicTimeS 2".
    clock.now = engine::DateTime(season->EndTime.Ticks - 2 * engine::TimeSpan::TicksPerSecond);
    popup->RefreshRank(ERankingType::Daily);
    EXPECT_EQ(popup->labelTimer->text(), "PublicTimeS 2");
    const int before = Searches();
    // One second past the end, so the remaining time would be negative; the label has to stop at
    // zero.
    clock.now = engine::DateTime(season->EndTime.Ticks + engine::TimeSpan::TicksPerSecond);
    driver.RunFor(2.0);
    ASSERT_TRUE(StepUntil([&] { return Searches() > before; }));
    // The extra second gives a wrongly repeated search time to go out before the count is
    // compared.
    driver.RunFor(1.0);
    EXPECT_EQ(Searches() - before, 1) << "the answer of that search does not start another";
    EXPECT_EQ(popup->labelTimer->text(), UIUtility::GetTimeString(0.0, false));
    EXPECT_FALSE(popup->IsTimerRunning());
}

TEST_F(PanelPopupRankingTest, CountryCodesBecomeFlagNamesOnlyAsTwoOrThreeLetters) {
    // Blanks around a code are cut and capitals lowered, so " KR " gives "kr". Length alone is not
    // enough: "k/" and "k1" have two characters, and "é" takes two bytes in UTF-8, yet none
    // consists of plain letters.
    const std::pair<const char*, const char*> cases[] = {
        {"kr", "kr"}, {" KR ", "kr"}, {"usa", "usa"}, {"k", ""}, {"abcd", ""},
        {"../x", ""}, {"k/", ""},     {"", ""},       {"é", ""}, {"k1", ""},
    };
    for (const auto& [code, flag] : cases)
        EXPECT_EQ(FlagCode(code), flag) << code;
}

TEST_F(PanelPopupRankingTest, TheRewardPopupShowsTheRankWithItsOrdinalAndIcon) {
    struct Case {
        int rank;
        const char* bottom;
        const char* iconShown;  // "" for none
        const char* top;
    };
    // Ranks 11 to 13 take "th" although they end in 1, 2 and 3, while 21 takes "st" again. Ranks 1
    // to 3 have their own icon and leave the top label alone; from 4 on the "None" object shows
    // with the number. Rank 0 has no suffix and no icon object.
    const Case cases[] = {{1, "1st", "First", "t"},   {2, "2nd", "Second", "t"},  {3, "3rd", "Third", "t"},
                          {4, "4th", "None", "4"},    {11, "11th", "None", "11"}, {12, "12th", "None", "12"},
                          {13, "13th", "None", "13"}, {21, "21st", "None", "21"}, {0, "0", "", "t"}};
    auto* popup = PrefabManager::Get<PanelPopupDailyRankingReward>(PanelPopupDailyRankingReward::kName);
    ASSERT_NE(popup, nullptr);
    popup->GetGameObject()->SetActive(true);  // made on its first activation
    popup->GetGameObject()->SetActive(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rank);
        NC::CRankingPrevSeasonRecordInfo record;
        record.Rank = c.rank;
        record.RewardInfo = NC::CItemInfo{NC::EItemType::Gold, 0, 12000};
        popup->SetData(record);
        // Written after SetData, so a changed text must come from showing the popup: rank 4 turns
        // "t" into "4", rank 1 leaves it.
        popup->rankLabel_top->text("t");
        UIPopupPanelManager::PlayPopup(popup, false, UIPopupLevel::Bottom, true);
        driver.Step();
        EXPECT_EQ(popup->rankLabel_bottom->text(), c.bottom);
        EXPECT_EQ(popup->rankLabel_top->text(), c.top);
        for (const char* icon : {"None", "First", "Second", "Third"})
            EXPECT_EQ(menu::FindObject(*popup->GetGameObject(), std::string("Rank/") + icon)->ActiveSelf(),
                      std::string(icon) == c.iconShown)
                << icon;
        EXPECT_EQ(popup->rewardLabel->text(), "12,000");
        Tap(popup->btnOkay.Get());
        // The same popup serves the next row, so it has to be fully closed before new data is set.
        ASSERT_TRUE(StepUntil([&] { return !popup->GetGameObject()->ActiveSelf(); }, 5));
    }
}

}  // namespace
}  // namespace client::test
