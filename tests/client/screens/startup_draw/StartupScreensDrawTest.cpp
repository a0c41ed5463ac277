/*
 * Builds the start-up screens in an off-screen frame and checks them pixel by pixel: title, terms,
 * intro video, character creation, nickname popup and the change from the first scene to Main. The
 * fixture registers the templates and screens, then creates the UI root, the camera and the
 * managers that the tests use to fetch and play a panel. A test plays a panel, changes its state
 * by calls or simulated clicks, lets frames pass where the panel needs them, and draws before it
 * reads pixels. Solid areas are checked at single points, texts by counting pixels of their colour
 * in a rectangle.
 */
#include <gtest/gtest.h>

#include "client/flow/AccountManager.h"
#include "client/foundation/ui/FontManager.h"
#include "client/foundation/ui/FoundationTemplates.h"
#include "client/foundation/ui/PrefabManager.h"
#include "client/foundation/ui/UIPopupPanelManager.h"
#include "client/screens/PanelCharacterCreation.h"
#include "client/screens/PanelIntroVideo.h"
#include "client/screens/PanelPopupCreateNickname.h"
#include "client/screens/PanelPopupPlayTerms.h"
#include "client/screens/PanelTitle.h"
#include "client/screens/StartupScreens.h"
#include "client/screens/StartupWidgets.h"
#include "platform/engine/Application.h"
#include "platform/engine/SceneManager.h"
#include "platform/localization/LocalizationManager.h"
#include "platform/sdk/LegalTextDownloads.h"
#include "platform/ui/UIBuilder.h"
#include "platform/ui/UICamera.h"
#include "platform/ui/UIRoot.h"
#include "tests/platform/render/OffscreenFixture.h"

namespace client {
namespace {

namespace colours = startup::colours;
using render::Rgba;
using render::testing::Describe;
using render::testing::Near;

// The screens on a 1280 x 720 frame, one pixel per layout unit, the origin at the centre.
class StartupScreensDrawTest : public render::testing::OffscreenTest {
protected:
    StartupScreensDrawTest() : OffscreenTest(startup::kScreenWidth, startup::kScreenHeight) {}

    void SetUp() override {
        OffscreenTest::SetUp();
        // The device gets the same size as the off-screen frame, so that one layout unit is one
        // pixel and At can turn a layout point into a pixel by adding half the frame size.
        engine::Application::Device().screenWidth = startup::kScreenWidth;
        engine::Application::Device().screenHeight = startup::kScreenHeight;
        // The texts come from this small table instead of the game's own; {0} and {1} are places
        // for the two length limits. The table is static state, which is why TearDown resets it.
        localization::LocalizationManager::ImportCsv(
            "Keys,English [en]\nTitleLoadingText,Loading\nProfile_NicknamePopUp_Desc,Use {0} to {1} letters\n"
            "Profile_NicknamePopUp_Err_Long,From {0} to {1} letters\n");
        FoundationTemplates::Register();
        RegisterStartupScreens();
        // The legal texts are served from a member of the fixture through a plain pointer, so
        // TearDown sets it back to null before the member is gone.
        sdk::LegalTexts::Set(&legal);
        engine::GameObject* root = engine::GameObject::Create("UI Root");
        root->AddComponent<ui::UIRoot>();
        engine::GameObject* camera = ui::build::Child(*root, "Camera");
        camera->AddComponent<engine::Camera>();
        camera->AddComponent<ui::UICamera>();
        engine::GameObject* managers = engine::GameObject::Create("Managers");
        // The prefab manager is handed the UI camera here, so the camera object has to be built
        // before the managers.
        managers->AddComponent<PrefabManager>()->UI2DCamera = camera->GetComponent<engine::Camera>();
        managers->AddComponent<FontManager>();
        managers->AddComponent<UIPopupPanelManager>()->Init();
    }
    void TearDown() override {
        sdk::LegalTexts::Set(nullptr);
        localization::LocalizationManager::Reset();
    }

    // The colour at a layout point.
    Rgba At(float x, float y) const { return AtScreen(kWidth / 2.0f + x, kHeight / 2.0f + y); }
    // How many pixels of a layout rectangle (centre, size) are near `colour`.
    int Count(float cx, float cy, int w, int h, engine::Color colour, int tolerance = 40) const {
        // The far edges are left out, so exactly w * h pixels are tested: a centre y of -210 with
        // height 40 covers -230 to -191. The centre is cut to a whole number first.
        int n = 0;
        const int top = static_cast<int>(cy) - h / 2, bottom = top + h;
        const int left = static_cast<int>(cx) - w / 2, right = left + w;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (Near(At(static_cast<float>(x), static_cast<float>(y)), colour, tolerance)) ++n;
        return n;
    }
    // At uses these two above their declaration, which works because member function bodies are
    // compiled once the class is complete.
    static constexpr int kWidth = startup::kScreenWidth;
    static constexpr int kHeight = startup::kScreenHeight;

    sdk::RecordingLegalTextDownloads legal;
};

TEST_F(StartupScreensDrawTest, TheTitleDrawsItsBarTextAndLaterTheStartButton) {
    auto* title = PrefabManager::Get<PanelTitle>(IPanelTitle::kName);
    ASSERT_NE(title, nullptr);
    UIPopupPanelManager::Play(title, UIPopupLevel::Bottom);
    driver.Step();
    // Three of seven steps fill 800 * 3 / 7 = 343 units, so the fill ends near x = -57. The points
    // at -80 and 0 lie on either side of that edge.
    title->UpdateData(3);
    Draw();
    // The bar from x -400 to 400 at y -260: three sevenths filled.
    EXPECT_TRUE(Near(At(-380, -260), colours::kBarFill)) << Describe(At(-380, -260));
    EXPECT_TRUE(Near(At(-80, -260), colours::kBarFill)) << Describe(At(-80, -260));
    EXPECT_TRUE(Near(At(0, -260), colours::kBarBack)) << Describe(At(0, -260));
    EXPECT_TRUE(Near(At(380, -260), colours::kBarBack)) << Describe(At(380, -260));
    EXPECT_GT(Count(0, -210, 800, 40, colours::kLightText, 60), 40) << "the progress text";
    EXPECT_EQ(Count(0, -330, 800, 40, colours::kLightText, 60), 0) << "nothing below it";
    // This rectangle overlaps the bar and its text, so the check rests on the button's colour
    // alone.
    EXPECT_EQ(Count(0, -250, 360, 90, colours::kAction), 0) << "no start button yet";

    title->UpdateData(7);
    Draw();
    // Two points near the left and right ends of the button, away from the label in its middle.
    EXPECT_TRUE(Near(At(-170, -250), colours::kAction)) << Describe(At(-170, -250));
    EXPECT_TRUE(Near(At(170, -280), colours::kAction)) << Describe(At(170, -280));
    // x = -300 was part of the filled bar before, and it lies outside the button, so the backdrop
    // must show through here now.
    EXPECT_TRUE(Near(At(-300, -260), colours::kBackdrop)) << "the bar is gone: " << Describe(At(-300, -260));
    EXPECT_TRUE(Near(At(500, 0), colours::kBackdrop));
}

TEST_F(StartupScreensDrawTest, TheTermsPopupDrawsItsMarksAndTheStartButtonByTheConsents) {
    // The text is stored under the path it is asked for and has to be there before the detail page
    // is opened below. Its two lines are what the row checks count on.
    legal.texts["/eula_page/privacy_policy_EN.txt"] = "Privacy policy\nWe keep little.";
    auto* popup = PrefabManager::Get<PanelPopupPlayTerms>(PanelPopupPlayTerms::kName);
    ASSERT_NE(popup, nullptr);
    popup->Init(false, nullptr);
    UIPopupPanelManager::PlayPopup(popup, true, UIPopupLevel::Bottom, true);
    driver.Step();
    Draw();
    // The privacy row's box at (-360, 160), the confirm at (-200, -220), agree-to-all at (200, -220).
    EXPECT_TRUE(Near(At(-360, 160), colours::kBox)) << Describe(At(-360, 160));
    EXPECT_TRUE(Near(At(-200, -220), colours::kDisabled)) << Describe(At(-200, -220));
    EXPECT_TRUE(Near(At(340, -240), colours::kAction)) << Describe(At(340, -240));
    EXPECT_EQ(Count(-360, -50, 30, 30, colours::kBox, 10), 0) << "no under-16 row outside GDPR mode";

    // The click is sent straight to the button object, without a pointer position, so this part
    // tests the popup's reaction and not the hit test.
    ui::UICamera::Notify(popup->buttonPersonal.Get(), "OnClick");
    ui::UICamera::Notify(popup->buttonTerms.Get(), "OnClick");
    Draw();
    EXPECT_TRUE(Near(At(-360, 160), colours::kCheck)) << Describe(At(-360, 160));
    EXPECT_TRUE(Near(At(-360, 90), colours::kCheck)) << Describe(At(-360, 90));
    // Night push is optional: the confirm button takes its active colour although this box is
    // still empty.
    EXPECT_TRUE(Near(At(-360, 20), colours::kBox)) << "night push not ticked: " << Describe(At(-360, 20));
    EXPECT_TRUE(Near(At(-330, -240), colours::kConfirm)) << Describe(At(-330, -240));

    // The detail page: the text's lines as dark text on the window, the consent rows gone.
    ui::UICamera::Notify(popup->buttonPersonalDetail.Get(), "OnClick");
    driver.StepFrames(2);
    Draw();
    // Rows 28 apart from the top of the page, the text starting at the left.
    EXPECT_GT(Count(-300, 176, 280, 20, colours::kText, 20), 30) << "the first line at the top left";
    EXPECT_GT(Count(-300, 148, 280, 20, colours::kText, 20), 30) << "the second line below it";
    EXPECT_EQ(Count(-300, 100, 280, 40, colours::kText, 20), 0) << "nothing after the last line";
    EXPECT_EQ(Count(250, 162, 300, 50, colours::kText, 20), 0) << "short lines leave the right side empty";
    // The same point showed the privacy check mark a moment ago; plain window colour means that
    // the row is hidden.
    EXPECT_TRUE(Near(At(-360, 160), colours::kWindow)) << Describe(At(-360, 160));
    EXPECT_TRUE(Near(At(120, -260), colours::kConfirm)) << "the back button: " << Describe(At(120, -260));
}

TEST_F(StartupScreensDrawTest, TheIntroVideoShowsItsClipAndTheSkipButton) {
    auto* video = PrefabManager::Get<PanelIntroVideo>(IPanelIntroVideo::kName);
    ASSERT_NE(video, nullptr);
    video->Setup(IPanelIntroVideo::VideoType::GameIntro, nullptr);
    UIPopupPanelManager::PlayPopup(video, false, UIPopupLevel::Bottom, true);
    Draw();
    // The expected colour is read from the video object itself, at the centre and far out, so the
    // test holds for whatever tint the clip has.
    EXPECT_TRUE(Near(At(0, 0), video->video_intro->tint)) << Describe(At(0, 0));
    EXPECT_TRUE(Near(At(500, 250), video->video_intro->tint)) << Describe(At(500, 250));
    EXPECT_TRUE(Near(At(-600, -320), colours::kDisabled)) << "skip: " << Describe(At(-600, -320));
    // The frame ends at 640 and 360, so this point is 40 and 20 units inside its upper right
    // corner, in the border around the picture.
    EXPECT_TRUE(Near(At(600, 340), engine::Color(0, 0, 0, 1))) << "black around the frame";
}

TEST_F(StartupScreensDrawTest, CharacterCreationDrawsItsTabsListAndCreateButton) {
    // The name is set before the screen is opened, as its text is looked for at the top of the
    // screen below.
    AccountManager::Instance()->SetNickName("Mira");
    auto* create = PrefabManager::Get<PanelCreate>(IPanelCreate::kName);
    ASSERT_NE(create, nullptr);
    UIPopupPanelManager::PlayPopup(create, false, UIPopupLevel::Bottom, true);
    driver.StepFrames(2);
    Draw();
    // The first tab is at y = 200 and the fourth at -70, which is 90 units per tab if they are
    // evenly spaced.
    EXPECT_TRUE(Near(At(-600, 200), colours::kConfirm)) << "the first tab: " << Describe(At(-600, 200));
    EXPECT_TRUE(Near(At(-600, -70), colours::kConfirm)) << "the fourth tab: " << Describe(At(-600, -70));
    EXPECT_TRUE(Near(At(600, -320), colours::kAction)) << "create: " << Describe(At(600, -320));
    EXPECT_TRUE(Near(At(400, 200), colours::kBackdrop))
        << "no colour toggles on the body tab: " << Describe(At(400, 200));
    EXPECT_GT(Count(0, 310, 200, 44, colours::kLightText, 60), 20) << "the nickname";

    // Index 1 is the second tab. Its colour toggles appear around x = 420, close to where the body
    // tab showed plain backdrop at 400.
    ui::UICamera::Notify(create->scriptToggleShapeType->m_listToggles[1]->GetGameObject(), "OnClick");
    driver.StepFrames(2);
    Draw();
    EXPECT_TRUE(Near(At(420, 200), engine::Color(1.0f, 0.5f, 0.1f, 1)))
        << "orange: " << Describe(At(420, 200));
    EXPECT_TRUE(Near(At(420, 120), engine::Color(0.05f, 0.05f, 0.05f, 1)))
        << "black: " << Describe(At(420, 120));
}

TEST_F(StartupScreensDrawTest, TheNicknamePopupDrawsTheChangeButtonOnlyForAnAcceptableName) {
    AccountManager::Instance()->SetNickName("Mira");
    auto* popup = PrefabManager::Get<PanelPopupCreateNickname>(PanelPopupCreateNickname::kName);
    ASSERT_NE(popup, nullptr);
    UIPopupPanelManager::PlayPopup(popup, true, UIPopupLevel::Bottom, true);
    driver.Step();
    // One letter is too short a name, so the button is expected in its disabled colour and the
    // message in red. The frame after the change lets the popup react before it is drawn.
    popup->m_inputNickName->value("x");
    driver.Step();
    Draw();
    EXPECT_TRUE(Near(At(-220, -160), colours::kDisabled)) << Describe(At(-220, -160));
    EXPECT_GT(Count(0, -30, 640, 60, PanelPopupCreateNickname::kDisabledColor, 50), 30)
        << "the length message in red";

    // Nine letters are within the limits: the same button point and the same message area must now
    // change colour.
    popup->m_inputNickName->value("Mirabelle");
    driver.Step();
    Draw();
    EXPECT_TRUE(Near(At(-220, -160), colours::kConfirm)) << Describe(At(-220, -160));
    EXPECT_GT(Count(0, -30, 640, 60, PanelPopupCreateNickname::kEnabledColor, 50), 30) << "the rule in blue";
    // The tolerance is 20 here instead of 50, because this check asks for no red at all and a wide
    // one could count blended edge pixels of the blue text.
    EXPECT_EQ(Count(0, -30, 640, 60, PanelPopupCreateNickname::kDisabledColor, 20), 0);
    EXPECT_GT(Count(0, 60, 520, 50, colours::kText, 60), 30) << "the typed name in the input";
}

// The first scene: the splash under the terms popup; once the player agrees, the splash waits 1.5 s
// and the scene "Main" takes its place.
TEST_F(StartupScreensDrawTest, TheFirstSceneShowsTheSplashUnderTheTermsThenLoadsMain) {
    StartupSettings settings;
    settings.askConsent = true;
    // The fixture has registered the screens with default settings already; this second call
    // brings in the consent question. Setting the recorder after it leaves the recorder in place
    // whatever the registration did.
    RegisterStartupScreens(settings);
    sdk::LegalTexts::Set(&legal);
    engine::SceneManager::Register("Main", [](engine::Scene&) { engine::GameObject::Create("MainMarker"); });
    ASSERT_TRUE(engine::SceneManager::LoadScene(StartupScreens::kStartupScene));
    driver.Step();
    Draw();
    // The backdrop at 40 % brightness is what a black layer of 60 % opacity leaves of it. The
    // tolerance of 10 below is narrow so that the undimmed backdrop is less likely to pass.
    const engine::Color dimmed{colours::kBackdrop.r * 0.4f, colours::kBackdrop.g * 0.4f,
                               colours::kBackdrop.b * 0.4f, 1};
    EXPECT_TRUE(Near(At(600, 340), dimmed, 10))
        << "the splash under the popup's dim: " << Describe(At(600, 340));
    EXPECT_TRUE(Near(At(340, -240), colours::kAction)) << "agree to all: " << Describe(At(340, -240));

    auto* terms = PrefabManager::Get<PanelPopupPlayTerms>(PanelPopupPlayTerms::kName);
    ASSERT_NE(terms, nullptr);
    ui::UICamera::Notify(terms->buttonAllStart.Get(), "OnClick");
    Draw();
    // The same corner point again: full brightness shows that the dimming went away with the popup
    // while the splash stayed.
    EXPECT_TRUE(Near(At(600, 340), colours::kBackdrop)) << Describe(At(600, 340));
    EXPECT_GT(Count(0, 40, 700, 140, colours::kLightText, 60), 200) << "the logo";
    EXPECT_TRUE(Near(At(340, -240), colours::kBackdrop)) << "the popup is gone";

    const auto mainLoaded = [] { return engine::SceneManager::GetSceneByName("Main") != nullptr; };
    // 14 steps of 0.1 s make 1.4 s, just short of the wait. Three more make 1.7 s, which leaves
    // room for rounding in the summed steps and a frame for the scene change.
    for (int frame = 0; frame < 14; ++frame)
        driver.Step(0.1f);
    EXPECT_FALSE(mainLoaded()) << "still the splash after 1.4 s";
    for (int frame = 0; frame < 3; ++frame)
        driver.Step(0.1f);
    EXPECT_TRUE(mainLoaded()) << "the scene Main after 1.5 s";
    // Main replaces the first scene instead of being added to it, so the old one can no longer be
    // found by name.
    EXPECT_EQ(engine::SceneManager::GetSceneByName(StartupScreens::kStartupScene), nullptr);
}

}  // namespace
}  // namespace client
