/*
 * Plays the in-game result screen against a scripted match and checks the rank mark, labels,
 * reward boxes, sound and way back to the lobby. Show stores an end-of-game packet in the match,
 * plays the panel and steps one frame; the tests then read the panel's widgets and what the match
 * recorded. The packet is stored before the panel is played, because the screen fills itself from
 * the stored result as it opens.
 */
#include "client/screens/PanelInGameResult.h"

#include "client/foundation/ui/UIPopupPanelManager.h"
#include "tests/client/screens/HudFixture.h"

namespace client::test {
namespace {

using Osvek::NetworkCommon::CItemInfo;
using Osvek::NetworkCommon::EItemType;
using UISound = CommonDefine::UISoundType;

class PanelInGameResultTest : public ::testing::Test, public HudFixture {
protected:
    // Shows the result screen as the result phase does, through the flow's name.
    PanelInGameResult* Show(std::uint8_t rank, std::int32_t points,
                            std::optional<CItemInfo> reward = std::nullopt) {
        ScriptedMatch::NotifyEndGame packet;
        packet.Rank = rank;
        packet.RankPoint = points;
        packet.RewardInfo = reward;
        match.endGame = packet;
        auto* panel = dynamic_cast<PanelInGameResult*>(
            PrefabManager::Get<IPanelInGameResult>(IPanelInGameResult::kName));
        // A failed lookup is passed on as null instead of being played, so the caller's ASSERT_NE
        // can stop the test.
        if (panel) UIPopupPanelManager::Play(panel, UIPopupLevel::Bottom);
        driver.Step();
        return panel;
    }
};

TEST_F(PanelInGameResultTest, RankMarksNumberAndSoundFollowTheRank) {
    struct Case {
        std::uint8_t rank;
        const char* mark;
        UISound sound;
    };
    const Case cases[] = {
        {1, "Rank1", UISound::Outgame_Result_1st},      {2, "Rank2", UISound::Outgame_Result_2nd},
        {3, "Rank3", UISound::Outgame_Result_Other},    {0, "RankNone", UISound::Outgame_Result_Other},
        {4, "RankNone", UISound::Outgame_Result_Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.rank));
        // The match keeps its sounds for the whole test, so without this the second case would
        // compare two sounds with one.
        match.sounds.clear();
        PanelInGameResult* panel = Show(c.rank, 0);
        ASSERT_NE(panel, nullptr);
        // Exactly one of the four marks may be active, found by its object name. Rank 4 shows
        // RankNone while the label still reads "4".
        for (const auto* mark :
             {&panel->m_objRank1, &panel->m_objRank2, &panel->m_objRank3, &panel->m_objRankNone})
            EXPECT_EQ((*mark)->ActiveSelf(), (*mark)->Name() == c.mark) << (*mark)->Name();
        EXPECT_EQ(panel->m_labelRank->text(), std::to_string(c.rank));
        EXPECT_EQ(match.sounds, (std::vector<UISound>{c.sound}));
    }
}

TEST_F(PanelInGameResultTest, PointsAndRewardBoxes) {
    PanelInGameResult* panel = Show(2, 0);
    ASSERT_NE(panel, nullptr);
    // A known text planted before a second SetResult shows whether a missing reward touches the
    // label.
    panel->m_labelRewardAmount->text("template");
    panel->SetResult();
    EXPECT_TRUE(panel->m_objReward_rewardInfo->ActiveSelf()) << "kept without a reward";
    EXPECT_EQ(panel->m_labelRewardAmount->text(), "template");
    EXPECT_FALSE(panel->m_objReward_rankingPointInfo->ActiveSelf()) << "no points: no points box";

    CItemInfo gold;
    gold.ItemType = EItemType::Gold;
    gold.ItemAmount = 1500;
    panel = Show(1, 25, gold);
    EXPECT_TRUE(panel->m_objReward_rankingPointInfo->ActiveSelf());
    EXPECT_EQ(panel->m_labelRankingPoint->text(), "25");
    EXPECT_EQ(panel->m_labelRewardAmount->text(), "1500") << "the amount as it is, without separators";
    EXPECT_FLOAT_EQ(panel->m_objReward_rankingPointInfo->GetTransform()->LocalPosition().x, 220)
        << "the grid lays the boxes out again";
}

TEST_F(PanelInGameResultTest, WithoutAStoredResultNothingIsFilled) {
    // Fetches the panel without Show, so no packet is stored. RankNone staying hidden tells this
    // case from a stored rank of 0, which does show it.
    auto* panel =
        dynamic_cast<PanelInGameResult*>(PrefabManager::Get<IPanelInGameResult>(IPanelInGameResult::kName));
    ASSERT_NE(panel, nullptr);
    UIPopupPanelManager::Play(panel, UIPopupLevel::Bottom);
    driver.Step();
    EXPECT_FALSE(panel->m_objRankNone->ActiveSelf());
    EXPECT_TRUE(match.sounds.empty());
}

TEST_F(PanelInGameResultTest, TheCloseButtonReturnsToTheLobbyAndTheBackKeyDoesNothing) {
    PanelInGameResult* panel = Show(1, 10);
    ASSERT_NE(panel, nullptr);
    // The back key comes first, so the single move counted at the end can only come from the close
    // button.
    manager->BackButton();
    driver.Step();
    EXPECT_TRUE(panel->GetGameObject()->ActiveSelf());
    EXPECT_EQ(match.movesToMain, 0);
    Tap(panel->m_btnClose.Get());
    EXPECT_EQ(match.movesToMain, 1);
}

}  // namespace
}  // namespace client::test
