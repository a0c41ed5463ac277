/*
 * Runs the intro video panel in simulated quarter-second frames and checks when it ends, what a
 * skip does and which tutorial clip belongs to which language. Show sets the video type with a
 * callback that counts the ends and then plays the popup. OutNow closes a showing, and the next
 * Show arms the panel again, so one panel serves several cases.
 */
#include "client/screens/PanelIntroVideo.h"

#include <gtest/gtest.h>

#include "client/foundation/ui/PrefabManager.h"
#include "tests/client/screens/StartupScreensFixture.h"

namespace client {
namespace {

class PanelIntroVideoTest : public ::testing::Test, public test::StartupScreensFixture {
protected:
    void SetUp() override {
        // The tutorial test switches languages by the names in this header, so each language it
        // selects needs a column here.
        localization::LocalizationManager::ImportCsv(
            "Keys,English [en],Korean [ko],Hindi [hi],Portuguese/Brazil [pt-BR]\nA,a,b,c,d\n");
        video = PrefabManager::Get<PanelIntroVideo>(IPanelIntroVideo::kName);
        ASSERT_NE(video, nullptr);
    }
    void Show(IPanelIntroVideo::VideoType type) {
        video->Setup(type, [this] { ++ends; });
        UIPopupPanelManager::PlayPopup(video, false, UIPopupLevel::Bottom, true);
    }
    // Steps quarter-second frames for `seconds`.
    void Run(float seconds) {
        // 0.25 has an exact float form, so the sum does not drift: Run(0.75f) is exactly three
        // frames. A length that is no multiple of 0.25 is rounded up to the next frame.
        for (float t = 0; t < seconds; t += 0.25f)
            driver.Step(0.25f);
    }

    PanelIntroVideo* video = nullptr;
    int ends = 0;
};

TEST_F(PanelIntroVideoTest, TheEndComesTwoSecondsAfterTheClipHasPlayedOut) {
    Show(IPanelIntroVideo::VideoType::GameIntro);
    ASSERT_NE(video->videoPlayer->clip, nullptr);
    EXPECT_EQ(video->videoPlayer->clip, video->video_intro);
    EXPECT_EQ(neighbours.bgmVolumes, (std::vector<float>{0})) << "the phase music is silenced";
    Run(1.0f);  // the clip is one second long
    EXPECT_TRUE(video->videoPlayer->isPaused());
    EXPECT_FALSE(video->IsVideoPlayFinished) << "not at once";
    // This makes 2.5 seconds in all, 1.5 of them after the clip, so the two-second wait is still
    // running. The next 0.75 brings it to 3.25, past the end at 3.0.
    Run(1.5f);
    EXPECT_FALSE(video->IsVideoPlayFinished);
    Run(0.75f);
    EXPECT_TRUE(video->IsVideoPlayFinished);
    EXPECT_EQ(ends, 1);
    // Five more seconds give a repeated end time to show up in the count.
    Run(5.0f);
    EXPECT_EQ(ends, 1);
    video->OutNow(false);
    EXPECT_EQ(neighbours.bgmVolumes, (std::vector<float>{0, 1}));
}

// A skip in the two seconds between the end of the clip and the scheduled end ends the video once.
TEST_F(PanelIntroVideoTest, ASkipEndsAtOnceAndTheEndFiresOncePerShowing) {
    struct Case {
        float skipAfter;  // seconds after showing
        int ends;
    };
    // The skips fall during the clip, early and late in the wait after it, and at 4.0 after the
    // end has already come at 3.0. In the last case the skip must not add a second end.
    const Case cases[] = {{0.25f, 1}, {1.5f, 1}, {2.75f, 1}, {4.0f, 1}};
    for (const Case& c : cases) {
        ends = 0;
        Show(IPanelIntroVideo::VideoType::GameIntro);
        Run(c.skipAfter);
        Click(video->skipBtn_BottomLeft);
        EXPECT_TRUE(video->IsVideoPlayFinished);
        // Long enough for an end still scheduled from the clip to fire. After a skip at 1.5 it
        // would come at 3.0, well inside these four seconds.
        Run(4.0f);
        EXPECT_EQ(ends, c.ends) << c.skipAfter;
        video->OutNow(false);
    }
    // The next showing is armed again.
    ends = 0;
    Show(IPanelIntroVideo::VideoType::GameIntro);
    EXPECT_FALSE(video->IsVideoPlayFinished);
    Run(3.5f);
    EXPECT_EQ(ends, 1);
    // The log is not cleared between showings: four cases and the one above give five entries, one
    // for each showing.
    EXPECT_EQ(std::count(screenLog.begin(), screenLog.end(), "intro video ended"), 5);
}

TEST_F(PanelIntroVideoTest, TutorialClipsExistInTwoLanguagesOnly) {
    struct Case {
        const char* language;
        // A member pointer lets the table name the clip without a panel at hand; nullptr marks a
        // language that has none.
        std::shared_ptr<const VideoClip> PanelIntroVideo::*clip;
        bool desc1, desc2, valid;
    };
    const Case cases[] = {
        {"Hindi", &PanelIntroVideo::video_tutorial_hi, true, false, true},
        {"Portuguese/Brazil", &PanelIntroVideo::video_tutorial_ptBr, false, true, true},
        {"English", nullptr, false, false, false},
        {"Korean", nullptr, false, false, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(localization::LocalizationManager::SetCurrentLanguage(c.language)) << c.language;
        EXPECT_EQ(PanelIntroVideo::IsValidTutorialVideo(), c.valid) << c.language;
        ends = 0;
        Show(PanelIntroVideo::TutorialIntro);
        EXPECT_EQ(video->currentVideoType, PanelIntroVideo::TutorialIntro);
        EXPECT_EQ(video->videoPlayer->clip, c.clip ? video->*c.clip : nullptr) << c.language;
        EXPECT_EQ(video->labelNoti_Desc1->ActiveSelf(), c.desc1) << c.language;
        EXPECT_EQ(video->labelNoti_Desc2->ActiveSelf(), c.desc2) << c.language;
        Run(4.0f);
        // The end is counted from the clip, so with no clip the four seconds pass and the callback
        // is not called.
        EXPECT_EQ(ends, c.clip ? 1 : 0) << "without a clip only the skip ends it: " << c.language;
        video->OutNow(false);
    }
    // Any other type leaves the clip as it was.
    video->Setup(IPanelIntroVideo::VideoType::GameIntro, nullptr);
    video->Setup(IPanelIntroVideo::VideoType::None, nullptr);
    EXPECT_EQ(video->videoPlayer->clip, video->video_intro);
    // The end without a callback only marks the video finished.
    video->EndVideo();
    EXPECT_TRUE(video->IsVideoPlayFinished);
}

}  // namespace
}  // namespace client
