/*
 * Checks the title screen's loading display: the step text, the bar and the start button that
 * replaces the bar at the last step. Init gives the number of steps before the panel is played,
 * and each UpdateData call then reports the step reached.
 */
#include "client/screens/PanelTitle.h"

#include <gtest/gtest.h>

#include "client/foundation/ui/PrefabManager.h"
#include "tests/client/screens/StartupScreensFixture.h"

namespace client {
namespace {

class PanelTitleTest : public ::testing::Test, public test::StartupScreensFixture {
protected:
    void SetUp() override {
        title = PrefabManager::Get<PanelTitle>(IPanelTitle::kName);
        ASSERT_NE(title, nullptr);
        title->Init(7);
        UIPopupPanelManager::Play(title, UIPopupLevel::Bottom);
        driver.Step();
    }
    PanelTitle* title = nullptr;
};

TEST_F(PanelTitleTest, ProgressShowsTheStepsAndTheStartButtonComesWithTheLast) {
    EXPECT_EQ(title->m_labelLoading->text(), "Loading( 0/7 )");
    EXPECT_FALSE(title->m_btnCacheDelete->ActiveSelf());
    struct Case {
        int step;
        const char* text;
        float bar;
        bool start;
    };
    // The bar is the step divided by the total, so step 3 of 7 gives 3/7. At 7 of 7 the bar's
    // object is hidden and the start button appears.
    const Case cases[] = {
        {1, "Loading( 1/7 )", 1 / 7.0f, false},
        {3, "Loading( 3/7 )", 3 / 7.0f, false},
        {6, "Loading( 6/7 )", 6 / 7.0f, false},
        {7, "Loading( 7/7 )", 1.0f, true},
    };
    for (const Case& c : cases) {
        title->UpdateData(c.step);
        EXPECT_EQ(title->m_labelLoading->text(), c.text);
        EXPECT_FLOAT_EQ(title->m_pbLoading->value(), c.bar) << c.step;
        EXPECT_EQ(title->m_btnStart->ActiveSelf(), c.start) << c.step;
        EXPECT_EQ(title->m_pbLoading->GetGameObject()->ActiveSelf(), !c.start) << c.step;
    }
    // One entry for each UpdateData call, in order; the 0 shown on opening is not among them.
    EXPECT_EQ(title->m_shownIndices, (std::vector<int>{1, 3, 6, 7}));

    // Every showing counts from 0 again.
    title->OutNow(false);
    // Played again without Init: the step returns to 0 but the total of 7 is kept.
    UIPopupPanelManager::Play(title, UIPopupLevel::Bottom);
    driver.Step();
    EXPECT_EQ(title->m_currentStateData, 0);
    EXPECT_FALSE(title->m_btnStart->ActiveSelf());
    EXPECT_TRUE(title->m_pbLoading->GetGameObject()->ActiveSelf());
    EXPECT_EQ(title->m_labelLoading->text(), "Loading( 0/7 )");
}

TEST_F(PanelTitleTest, TheTextFollowsTheLanguageAndAZeroStepCountLeavesTheBarEmpty) {
    // The language changes while the panel is open, and the next UpdateData builds its text in the
    // new one.
    ASSERT_TRUE(localization::LocalizationManager::SetCurrentLanguage("Korean"));
    title->UpdateData(2);
    EXPECT_EQ(title->m_labelLoading->text(), "로딩 중( 2/7 )");
    title->Init(0);
    // With 0 of 0 steps the bar must read 0 instead of the result of a division by zero, and the
    // start button shows because the step equals the total.
    title->UpdateData(0);
    EXPECT_FLOAT_EQ(title->m_pbLoading->value(), 0.0f);
    EXPECT_TRUE(title->m_btnStart->ActiveSelf()) << "no steps: all done";
    // The start button without a phase manager does nothing.
    Click(title->m_btnStart);
}

}  // namespace
}  // namespace client
