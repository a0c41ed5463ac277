/*
 * Checks a player's in-game health bar against a fake match whose health, rooms, states and camera
 * target are set by hand. A test binds a player, advances frames through driver and reads the
 * bar's fills, grid and flags. Frames lay the bar out and show or hide it, while Hit calls
 * SetPlayerHP directly, so a change can be examined before the next frame. The camera target is a
 * second player, so the two can differ in room and state.
 */
#include "client/screens/UIInGameHPBar.h"

#include "tests/client/screens/HudFixture.h"

namespace client::test {
namespace {

using Osvek::NetworkCommon::EPlayerType;
using sim::QAgentState;

class UIInGameHPBarTest : public ::testing::Test, public HudFixture {
protected:
    void SetUp() override {
        localization::LocalizationManager::ImportCsv(
            "Keys,English [en],Korean [ko]\nBot_Sam,Robot Sam,로봇 샘\n");
        bar = Instantiate<UIInGameHPBar>(UIInGameHPBar::kName);
        ASSERT_NE(bar, nullptr);
        player = AddPlayer(7, EPlayerType::User, "Ann");
        target = AddPlayer(8);
        match.cameraTarget = target;
        match.inGameConfig["HpUISliceValue"] = 100;
    }
    // Binds the player with full health `max`; the first frame lays the bar out, the second shows it.
    void BindFull(float max) {
        player->hp = player->totalHp = player->maxHp = max;
        bar->SetTargetPlayer(player);
        driver.StepFrames(2);
    }
    // A hit: the verified and the predicted frame agree on the new health.
    void Hit(float hp, float total) {
        player->hp = hp;
        player->totalHp = total;
        // SetPlayerHP changes nothing without a verified frame, so the hit has to be written there
        // as well as on the player.
        player->verified = {{hp, total, player->maxHp}};
        bar->SetPlayerHP();
    }
    int SeparatorsShown() const {
        int n = 0;
        for (const auto& block : bar->m_sprHPBlock)
            n += block->GetGameObject()->ActiveSelf() ? 1 : 0;
        return n;
    }
    float EventFill() const { return bar->m_EventHPBar->fillAmount(); }

    UIInGameHPBar* bar = nullptr;
    FakeRunPlayer* player = nullptr;
    FakeRunPlayer* target = nullptr;
};

TEST_F(UIInGameHPBarTest, SegmentsFollowTheMaximumAndTheConfiguredSlice) {
    struct Case {
        float max;
        int slice;
        int separators;
        float cellWidth;  // 0: the grid keeps the width it had
    };
    // The widths are the bar's 120 units divided by the whole segments: 250 / 100 gives 2
    // segments, so 120 / 2 = 60 with one separator between them. At 2000 / 100 the width follows
    // all 20 segments, 120 / 20 = 6, but the separators stop at 9. A slice of zero or below, or
    // one larger than the maximum, gives no separator and leaves the width alone.
    const Case cases[] = {
        {300, 100, 2, 40}, {250, 100, 1, 60}, {1000, 100, 9, 12}, {2000, 100, 9, 6},
        {300, 0, 0, 0},    {100, 300, 0, 0},  {300, -100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.max) + " / " + std::to_string(c.slice));
        // The cases share one bar, so the old binding, maximum and width are wiped first; the
        // zeroed width lets an expected 0 prove that the grid was not written.
        bar->InitData(true);
        bar->GetGameObject()->SetActive(true);
        bar->m_MaxHP = 0;
        bar->m_HpBlockGrid->cellWidth = 0;
        match.inGameConfig["HpUISliceValue"] = c.slice;
        BindFull(c.max);
        EXPECT_EQ(bar->m_BlcokHP, c.slice);
        EXPECT_EQ(SeparatorsShown(), c.separators);
        EXPECT_FLOAT_EQ(bar->m_HpBlockGrid->cellWidth, c.cellWidth);
        EXPECT_FLOAT_EQ(bar->m_prevHP, c.max) << "laid out on the first frame with a maximum";
    }
}

TEST_F(UIInGameHPBarTest, SeparatorsSitOnTheSegmentBoundaries) {
    BindFull(300);
    // The left edge is the bar's centre minus half its size; 300 health in slices of 100 puts the
    // separators 40 and 80 from it. Their positions are relative to the parent, whose offset is
    // added.
    const float left = bar->m_HPBar->GetTransform()->LocalPosition().x - bar->m_HpSize / 2.0f;
    for (int i = 0; i < 2; ++i) {
        const engine::Transform* t = bar->m_sprHPBlock[i]->GetTransform();
        EXPECT_FLOAT_EQ(t->Parent()->LocalPosition().x + t->LocalPosition().x, left + 40.0f * (i + 1));
    }
}

TEST_F(UIInGameHPBarTest, NothingIsLaidOutBeforeTheMaximumIsKnown) {
    // A maximum of 0 stands for health that is not known yet. m_prevHP keeps its -1 through three
    // frames, and the first frame with 200 fills it without another bind.
    player->maxHp = 0;
    bar->SetTargetPlayer(player);
    driver.StepFrames(3);
    EXPECT_FLOAT_EQ(bar->m_prevHP, -1);
    EXPECT_FALSE(bar->m_IsActive);
    player->hp = player->totalHp = player->maxHp = 200;
    driver.Step();
    EXPECT_FLOAT_EQ(bar->m_prevHP, 200);
    EXPECT_FLOAT_EQ(bar->m_MaxHP, 200);
}

TEST_F(UIInGameHPBarTest, ALossDrainsTheTrailingBarWithinASecondAndASecondLossRestartsFromTheFirst) {
    BindFull(300);
    ASSERT_TRUE(bar->m_IsActive);
    // The trailing bar falls from the old total to the new one. After 300 to 200 it moves from 1
    // towards 2/3; the second hit comes while it is still above 2/3, restarts it at 200 / 300 and
    // lets it end at 100 / 300.
    Hit(200, 200);
    EXPECT_FLOAT_EQ(bar->m_HPBar->fillAmount(), 2.0f / 3);
    EXPECT_FLOAT_EQ(bar->m_ItemHPBar->fillAmount(), 2.0f / 3);
    EXPECT_LT(EventFill(), 1.0f);
    EXPECT_GT(EventFill(), 2.0f / 3) << "the drain begins, it does not jump";
    driver.StepFrames(5);
    const float midway = EventFill();
    EXPECT_GT(midway, 2.0f / 3);

    Hit(100, 100);
    EXPECT_LE(EventFill(), 2.0f / 3) << "restarted from the first loss's total, not from where it was";
    EXPECT_GT(EventFill(), 1.0f / 3);
    driver.RunFor(1.0);
    EXPECT_FLOAT_EQ(EventFill(), 1.0f / 3);
    EXPECT_FLOAT_EQ(bar->m_prevHP, 100);
}

TEST_F(UIInGameHPBarTest, GainsAndEqualHealthMoveTheTrailingBarAtOnceOrNotAtAll) {
    BindFull(300);
    // The drain has to be finished at 100 / 300 before the gain, so that a jump to 200 / 300 can
    // be told from a fall still under way.
    Hit(100, 100);
    driver.RunFor(1.0);
    // Health above the bonus total: the base fill shows the smaller of the two.
    Hit(250, 200);
    EXPECT_FLOAT_EQ(EventFill(), 2.0f / 3) << "a gain shows at once";
    EXPECT_FLOAT_EQ(bar->m_HPBar->fillAmount(), 2.0f / 3);
    // Neither this 0.5 nor the 0.1 below matches a health set in this test, so finding it after
    // the call shows that the bar was not written.
    bar->m_EventHPBar->fillAmount(0.5f);
    bar->SetPlayerHP();
    EXPECT_FLOAT_EQ(EventFill(), 0.5f) << "an unchanged total leaves the trailing bar";
    player->verified.reset();
    bar->m_HPBar->fillAmount(0.1f);
    bar->SetPlayerHP();
    EXPECT_FLOAT_EQ(bar->m_HPBar->fillAmount(), 0.1f) << "no verified frame: nothing changes";
}

TEST_F(UIInGameHPBarTest, TheCameraRuleShowsAndHidesTheBar) {
    struct Case {
        const char* what;
        QAgentState playerState, targetState;
        std::uint8_t playerRoom;
        float x;
        bool shownBefore;
        bool shownAfter;
    };
    // A dead camera target neither shows nor hides the bar, which takes two rows to prove, one
    // from each starting state. The other rows start opposite to the expected state, so an
    // unchanged bar fails them.
    const Case cases[] = {
        {"alive, same room, in view", QAgentState::Alive, QAgentState::Alive, 1, 0, false, true},
        {"same room but off screen", QAgentState::Alive, QAgentState::Alive, 1, 2000, true, false},
        {"another room", QAgentState::Alive, QAgentState::Alive, 2, 0, true, false},
        {"the player died", QAgentState::Die, QAgentState::Alive, 1, 0, true, false},
        {"only the camera's target is dead: kept shown", QAgentState::Alive, QAgentState::Die, 1, 0, true,
         true},
        {"only the camera's target is dead: kept hidden", QAgentState::Alive, QAgentState::Die, 1, 0, false,
         false},
    };
    BindFull(300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bar->SetHPBarActive(c.shownBefore);
        player->state = c.playerState;
        target->state = c.targetState;
        player->room = c.playerRoom;
        player->GetTransform()->SetPosition({c.x, 0, 0});
        driver.Step();
        EXPECT_EQ(bar->m_IsActive, c.shownAfter);
        EXPECT_EQ(Shown(bar->m_HPBar), c.shownAfter);
        EXPECT_EQ(Shown(bar->m_HpBlockGrid), c.shownAfter);
    }
    match.cameraTarget = nullptr;
    bar->SetHPBarActive(true);
    player->room = 5;
    driver.Step();
    EXPECT_TRUE(bar->m_IsActive) << "without a camera target the bar keeps its state";
}

TEST_F(UIInGameHPBarTest, ABarComingIntoViewShowsWithoutADrainAndFollowsTheHead) {
    BindFull(300);
    player->GetTransform()->SetPosition({2000, 0, 0});
    driver.Step();
    ASSERT_FALSE(bar->m_IsActive);
    // The total is lowered without a call to SetPlayerHP, so the fill of 150 / 300 = 0.5 has to
    // come from the bar appearing. The bar also sits 0.2 above the head: 3 + 0.2 = 3.2.
    player->totalHp = 150;
    player->GetTransform()->SetPosition({10, 0, 0});
    player->headPos = {10, 3, 0};
    driver.Step();
    EXPECT_TRUE(bar->m_IsActive);
    EXPECT_FLOAT_EQ(bar->m_prevHP, 150);
    EXPECT_FLOAT_EQ(EventFill(), 0.5f);
    EXPECT_FLOAT_EQ(bar->GetTransform()->Position().x, 10);
    EXPECT_FLOAT_EQ(bar->GetTransform()->Position().y, 3.2f);
}

TEST_F(UIInGameHPBarTest, AFailedPlayerFreesAShownBarWithTheStoredNameSetting) {
    BindFull(300);
    // The name is switched off first, so that the hidden label at the end shows the setting
    // outliving the release.
    bar->UpdateNickNameOnOff(false);
    ASSERT_TRUE(bar->m_IsActive);
    EXPECT_EQ(bar->PID(), 7);
    // Between two followed players the camera has no target, and the shown bar reaches its player's end.
    match.cameraTarget = nullptr;
    player->state = QAgentState::Failed;
    driver.Step();
    EXPECT_TRUE(bar->IsEmpty());
    EXPECT_EQ(bar->PID(), 0);
    EXPECT_FALSE(bar->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(bar->labelName->GetGameObject()->ActiveSelf());
}

// The counterpart of the test before: with a camera target the bar is hidden, but its binding to
// player 7 remains.
TEST_F(UIInGameHPBarTest, WithACameraTargetAFailedPlayersBarIsHiddenAndStaysBound) {
    BindFull(300);
    player->state = QAgentState::Failed;
    driver.Step();
    EXPECT_FALSE(bar->m_IsActive);
    EXPECT_EQ(bar->PID(), 7);
}

TEST_F(UIInGameHPBarTest, NamesOfPlayersStayAsTypedAndBotNamesAreTerms) {
    const std::tuple<EPlayerType, const char*, const char*> cases[] = {
        {EPlayerType::User, "[ff0000]B", "[ff0000]B"},
        {EPlayerType::AI, "Bot_Sam", "Robot Sam"},
        {EPlayerType::Monster, "Bot_Sam", "Robot Sam"},
    };
    for (const auto& [type, nick, shown] : cases) {
        FakeRunPlayer* p = AddPlayer(100 + static_cast<int>(type), type, nick);
        bar->SetTargetPlayer(p);
        EXPECT_EQ(bar->labelName->text(), shown);
        EXPECT_EQ(bar->PID(), p->pid);
        EXPECT_FALSE(bar->IsEmpty());
    }
    EXPECT_FALSE(bar->labelName->supportEncoding) << "a nickname's colour codes stay text";
    bar->InitData(true);
    EXPECT_TRUE(bar->IsEmpty());
    EXPECT_FALSE(bar->m_IsActive);
}

}  // namespace
}  // namespace client::test
