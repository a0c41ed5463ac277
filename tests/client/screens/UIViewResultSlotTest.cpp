/*
 * Checks one entry of the death feed: how it is coloured and marked, how it slides, and how it
 * becomes free again. The cases share the slot that SetUp instantiates under the HUD. ShowResult
 * occupies it and sets its start height, SetDestPos starts a slide, and either the view time or
 * InitData returns it to its template place. Time passes only as the cases run the driver, so
 * heights and states can be checked at chosen moments.
 */
#include "client/screens/UIViewResultSlot.h"

#include "platform/engine/Time.h"
#include "tests/client/screens/HudFixture.h"

namespace client::test {
namespace {

class UIViewResultSlotTest : public ::testing::Test, public HudFixture {
protected:
    void SetUp() override {
        match.ownPid = 42;
        // The height of 200 given here is the template place that the later cases expect a freed
        // entry to return to.
        engine::GameObject* go = Utility::InstantiatePanel(
            std::string(kHudWidgetFolder) + UIViewResultSlot::kName, hud->GetTransform(), {0, 200, 0});
        // A fatal failure in SetUp makes the test framework skip the test body, so the cases can
        // use slot without a null check.
        ASSERT_NE(go, nullptr);
        go->SetActive(true);
        slot = go->GetComponent<UIViewResultSlot>();
        ASSERT_NE(slot, nullptr);
    }
    // The time scale is global and two cases change it; left at 0 or 0.25 it would carry over into
    // the tests that run next.
    void TearDown() override { engine::Time::SetTimeScale(1); }
    // The tolerance is far below one 8-bit colour step (1/255 is about 0.0039), so neighbouring
    // colours still differ. Alpha is not compared.
    static bool Near(engine::Color a, engine::Color b) {
        return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f && std::abs(a.b - b.b) < 1e-4f;
    }
    float Y() const { return slot->GetTransform()->LocalPosition().y; }

    UIViewResultSlot* slot = nullptr;
};

TEST_F(UIViewResultSlotTest, TheOwnPlateIsBlackOnItsColourAndOthersAreTheNameColourOnWhite) {
    const engine::Color black{0, 0, 0, 1}, white{1, 1, 1, 1};
    const engine::Color own{255 / 255.0f, 132 / 255.0f, 135 / 255.0f, 1},
        name{2 / 255.0f, 56 / 255.0f, 117 / 255.0f, 1};
    const std::tuple<std::int64_t, engine::Color, engine::Color> cases[] = {{42, black, own},
                                                                            {7, name, white}};
    for (const auto& [pid, text, back] : cases) {
        SCOPED_TRACE(pid);
        slot->SetCommonSlot(pid, "[00ff00]Zed", EActionType::Died, 0, 0);
        EXPECT_TRUE(Near(slot->m_labelCommonName->color, text));
        EXPECT_TRUE(Near(slot->m_sprCommonNameBack->color, back));
        EXPECT_EQ(slot->m_labelCommonName->text(), "[00ff00]Zed");
        EXPECT_FALSE(slot->m_labelCommonName->supportEncoding) << "a nickname's colour codes stay text";
        EXPECT_TRUE(Shown(slot->m_objCommon));
    }
}

TEST_F(UIViewResultSlotTest, ADeathShowsTheFailedMarkAloneAndTeamsTheirBackground) {
    // All these marks are lit first, so finding them dark later proves that the death cleared
    // them.
    for (auto* mark :
         {&slot->m_objSuccess, &slot->m_obj1st, &slot->m_obj2nd, &slot->m_obj3rd, &slot->m_objScoreUp})
        (*mark)->SetActive(true);
    slot->SetCommonSlot(7, "A", EActionType::GainItem, 0, 0);
    EXPECT_TRUE(slot->m_obj1st->ActiveSelf()) << "other kinds leave the marks";
    EXPECT_FALSE(slot->m_objFailed->ActiveSelf());
    slot->SetCommonSlot(7, "A", EActionType::Died, 0, 0);
    for (auto* mark :
         {&slot->m_objSuccess, &slot->m_obj1st, &slot->m_obj2nd, &slot->m_obj3rd, &slot->m_objScoreUp})
        EXPECT_FALSE((*mark)->ActiveSelf());
    EXPECT_TRUE(slot->m_objFailed->ActiveSelf());
    // Teams 0 and 3 light neither background. Going from 1 to 2 on the same slot also proves that
    // the previous team's background is switched off.
    for (int team : {0, 1, 2, 3}) {
        slot->SetCommonSlot(7, "A", EActionType::Died, 0, team);
        EXPECT_EQ(slot->m_objBGTeam1->ActiveSelf(), team == 1);
        EXPECT_EQ(slot->m_objBGTeam2->ActiveSelf(), team == 2);
    }
}

TEST_F(UIViewResultSlotTest, AShownEntryFreesItselfAfterItsRealViewTime) {
    EXPECT_TRUE(slot->IsEmpty());
    engine::Time::SetTimeScale(0.25f);
    slot->ShowResult(7, "A", EActionType::Died, 0, 0, 3, {0, 100, 0});
    EXPECT_EQ(slot->MoveIndex(), 0);
    EXPECT_FALSE(slot->IsEmpty());
    EXPECT_FLOAT_EQ(Y(), 100);
    // At a scale of 0.25 a timer on scaled time would have reached only about 0.78 s after 3.1
    // real seconds, so the entry would still be occupied at the second check.
    driver.RunFor(2.9);
    EXPECT_FALSE(slot->IsEmpty()) << "real seconds count, not slowed ones";
    driver.RunFor(0.2);
    EXPECT_TRUE(slot->IsEmpty());
    EXPECT_EQ(slot->m_TimeCheck, 0);
    EXPECT_FALSE(slot->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(slot->m_objCommon->ActiveSelf());
    EXPECT_FLOAT_EQ(Y(), 200) << "back at its template place";
}

TEST_F(UIViewResultSlotTest, TheSlideTakesAFifthOfASecondEvenWhileThePlayIsPaused) {
    engine::Time::SetTimeScale(0);
    slot->ShowResult(7, "A", EActionType::Died, 0, 0, 3, {0, 0, 0});
    slot->SetDestPos({0, -50, 0});
    EXPECT_FLOAT_EQ(Y(), 0);
    // Six frames at 60 per second are 0.1 s, half of the slide, hence half of the way to -50.
    // Seven more pass the end at 0.2 s, where the height must be exact.
    driver.StepFrames(6);
    EXPECT_NEAR(Y(), -25, 0.5f);
    driver.StepFrames(7);
    EXPECT_FLOAT_EQ(Y(), -50);
    EXPECT_EQ(slot->m_MoveCoroutine, 0) << "the routine ends and clears its slot";
}

TEST_F(UIViewResultSlotTest, AnEntryFreedWhileSlidingStopsAtItsTemplatePlace) {
    slot->ShowResult(7, "A", EActionType::Died, 0, 0, 3, {0, 0, 0});
    slot->SetDestPos({0, -50, 0});
    driver.StepFrames(3);
    slot->InitData();
    // Twenty frames outlast the slide, so a routine that InitData had left running would have
    // pulled the entry to -50 by now.
    driver.StepFrames(20);
    EXPECT_FLOAT_EQ(Y(), 200);
    EXPECT_TRUE(slot->IsEmpty());
}

}  // namespace
}  // namespace client::test
