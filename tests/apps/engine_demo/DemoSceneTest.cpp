/*
 * Draws the demo scene without a window and judges it by its pixels, then clicks its button and
 * lets its animations run. Each test starts with the scene built and one frame drawn; a test that
 * changes the scene has to draw again before it reads pixels. Things in the 3D world are sampled
 * through the scene's camera, while widgets are first turned into screen rectangles through the UI
 * camera.
 */
#include <gtest/gtest.h>

#include "apps/engine_demo/scene/DemoScene.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Layers.h"
#include "platform/ui/UICamera.h"
#include "tests/platform/render/OffscreenFixture.h"

namespace demo {
namespace {

using engine::Color;
using engine::Vector3;
using render::Rgba;
using render::testing::Describe;
using render::testing::Near;
using render::testing::SameHue;

// The demo scene drawn offscreen at 640 x 360 (its widget kit is laid out for 720 rows, so one
// virtual pixel is half a screen pixel).
class DemoSceneTest : public render::testing::OffscreenTest {
protected:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 360;
    DemoSceneTest() : OffscreenTest(kWidth, kHeight) {}

    void SetUp() override {
        OffscreenTest::SetUp();
        scene = DemoScene::Build();
        Draw();
    }

    // Screen rows count upwards here, so y1 is the top edge of a widget.
    struct Box {
        float x0, y0, x1, y1;
    };
    // A widget's rectangle in screen pixels.
    static Box ScreenBox(const ui::UIWidget& w) {
        const ui::UICamera* cam = ui::UICamera::current();
        // Starts inside out, so the first corner sets all four sides and the order of the corners
        // does not matter.
        Box b{1e9f, 1e9f, -1e9f, -1e9f};
        for (const Vector3& c : w.worldCorners()) {
            const engine::Vector2 p = cam->WorldToScreenPoint(c);
            b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
        }
        return b;
    }
    // How many pixels of a screen box are near `c`.
    int Count(const Box& b, Color c, int tolerance = 40) const {
        // Leaves out the pixels along the border, where a widget blends with what lies behind it.
        // For a box from x 10 to 20 the loop visits 11 to 18.
        int n = 0;
        for (int y = static_cast<int>(b.y0) + 1; y < static_cast<int>(b.y1) - 1; ++y)
            for (int x = static_cast<int>(b.x0) + 1; x < static_cast<int>(b.x1) - 1; ++x)
                n += Near(AtScreen(static_cast<float>(x), static_cast<float>(y)), c, tolerance) ? 1 : 0;
        return n;
    }
    // The character's position is at its feet, so one unit up lands on the body.
    Vector3 BodyOf(int i) const { return scene.characters[i]->GetTransform()->Position() + Vector3{0, 1, 0}; }

    DemoScene scene;
};

TEST_F(DemoSceneTest, TheCharactersStandOnTheFloorUnderTheSky) {
    for (int i = 0; i < 3; ++i) {
        const Rgba c = AtWorld(*scene.camera, BodyOf(i));
        EXPECT_TRUE(SameHue(c, DemoScene::kCharacterColors[i])) << "character " << i << ": " << Describe(c);
    }
    // Beside each character (and away from the ring) the floor shows, lit.
    const Rgba floor = AtWorld(*scene.camera, {-1.5f, 0, -2});
    EXPECT_TRUE(SameHue(floor, Color(0.3f, 0.7f, 0.3f)) || Near(floor, DemoScene::kFloor, 40))
        << Describe(floor);
    EXPECT_FALSE(SameHue(floor, DemoScene::kCharacterColors[0]));
    // The sky: the top corners are the camera's background.
    EXPECT_TRUE(Near(AtScreen(5, kHeight - 5.0f), DemoScene::kBackground))
        << Describe(AtScreen(5, kHeight - 5.0f));
    EXPECT_TRUE(Near(AtScreen(kWidth - 5.0f, kHeight - 60.0f), DemoScene::kBackground));
    // The head sits above the body, skin coloured, not red.
    const Rgba head = AtWorld(*scene.camera, BodyOf(0) + Vector3{0, 1.1f, 0});
    // This point is 2.1 units above the character's position: 1 to the body and 1.1 more to the
    // head.
    EXPECT_FALSE(SameHue(head, DemoScene::kCharacterColors[0])) << Describe(head);
    EXPECT_GT(head.r, 150);
}

// Records what lies behind each character while they are switched off, then switches them on and
// hides them by the mask alone. Both pictures must agree almost exactly, which a plain check for a
// missing colour would not show.
TEST_F(DemoSceneTest, ACullingMaskWithoutThePlayerLayerHidesEveryCharacter) {
    Rgba behind[3];
    for (int i = 0; i < 3; ++i)
        scene.characters[i]->SetActive(false);
    Draw();
    for (int i = 0; i < 3; ++i)
        behind[i] = AtWorld(*scene.camera, BodyOf(i));
    // They have to be active again, or the mask would have nothing to hide and the test would pass
    // without it.
    for (int i = 0; i < 3; ++i)
        scene.characters[i]->SetActive(true);
    // Clears the one layer bit and keeps the others, so the rest of the scene is still drawn.
    scene.camera->cullingMask &= ~engine::Layers::GetMask({"Player"});
    Draw();
    for (int i = 0; i < 3; ++i) {
        const Rgba c = AtWorld(*scene.camera, BodyOf(i));
        EXPECT_TRUE(Near(c, behind[i], 2))
            << "character " << i << ": " << Describe(c) << " vs " << Describe(behind[i]);
        EXPECT_FALSE(SameHue(c, DemoScene::kCharacterColors[i]));
    }
    // The ball is on its own layer and stays.
    EXPECT_TRUE(Near(AtWorld(*scene.camera, scene.ball->GetTransform()->Position()), Color(1, 1, 1, 1), 60));
}

TEST_F(DemoSceneTest, TheTitleAndTheButtonLabelHaveInkInsideAndNoneAbove) {
    const Box title = ScreenBox(*scene.title);
    const int ink = Count(title, DemoScene::kText);
    const int sky = Count(title, DemoScene::kBackground, 10);
    EXPECT_GT(ink, 300) << "the title's letters";
    EXPECT_GT(sky, ink) << "with the sky between them";
    // Starts two pixels above the title to stay clear of its edge, and is cut at the top of the
    // screen so that no sample falls outside the picture.
    const Box above{title.x0, title.y1 + 2, title.x1, std::min(title.y1 + 20, static_cast<float>(kHeight))};
    EXPECT_EQ(Count(above, DemoScene::kText), 0);

    const Box button = ScreenBox(*scene.buttonBackground);
    const Box label = ScreenBox(*scene.buttonLabel);
    EXPECT_GT(Count(label, DemoScene::kText), 30) << "\"Start\" is written on the button";
    // Beside the label, the button's green; at its very edge the atlas sprite's darker rim, so the
    // sprite is drawn from its atlas and tinted, not as a plain rectangle.
    const float mid = (button.y0 + button.y1) * 0.5f;
    // Halfway between the left edges of the button and its label, so no letter is hit.
    const Rgba side = AtScreen((button.x0 + label.x0) * 0.5f + 2, mid);
    EXPECT_TRUE(Near(side, DemoScene::kButton, 30)) << Describe(side);
    // Near the top edge and so above the letters, which makes it a clean sample of the button's
    // fill to compare the rim with.
    const Rgba centre = AtScreen((button.x0 + button.x1) * 0.5f, button.y1 - 6);
    EXPECT_TRUE(Near(centre, DemoScene::kButton, 12)) << Describe(centre);
    const Rgba edge = AtScreen(button.x0 + 0.5f, mid);
    EXPECT_LT(edge.g + 25, centre.g) << Describe(edge) << " vs " << Describe(centre);
    EXPECT_TRUE(SameHue(edge, DemoScene::kButton)) << Describe(edge);
}

// The box comes from the strip's full size, not from its visible part. 600 virtual pixels are 300
// on screen, so a quarter is 75 and the cuts lie 75 to each side of the centre. The samples at 72
// must show the strip and those at 78 must not.
TEST_F(DemoSceneTest, TheClippingPanelCutsTheStripAtItsRegion) {
    const Box strip = ScreenBox(*scene.clippedStrip);
    const float mid = (strip.y0 + strip.y1) * 0.5f;
    const float cx = (strip.x0 + strip.x1) * 0.5f;
    // The region is 300 of the strip's 600 virtual pixels: a quarter of the strip on each side is cut.
    const float quarter = (strip.x1 - strip.x0) * 0.25f;
    EXPECT_TRUE(Near(AtScreen(cx, mid), DemoScene::kStrip, 4));
    EXPECT_TRUE(Near(AtScreen(cx + quarter - 3, mid), DemoScene::kStrip, 4));
    EXPECT_TRUE(Near(AtScreen(cx - quarter + 3, mid), DemoScene::kStrip, 4));
    for (const float x : {cx + quarter + 3, strip.x1 - 3, cx - quarter - 3, strip.x0 + 3}) {
        const Rgba c = AtScreen(x, mid);
        EXPECT_FALSE(Near(c, DemoScene::kStrip, 60)) << "at " << x << ": " << Describe(c);
    }
}

TEST_F(DemoSceneTest, ClickingTheButtonThroughTheUiCameraRelabelsIt) {
    const Box button = ScreenBox(*scene.buttonBackground);
    const engine::Vector2 centre{(button.x0 + button.x1) * 0.5f, (button.y0 + button.y1) * 0.5f};
    // Counted before the click, since the click changes the label.
    const int before = Count(ScreenBox(*scene.buttonLabel), DemoScene::kText);
    ui::UICamera::InjectPress(centre);
    // A frame has to pass between press and release, so that the camera sees the button go down
    // before it comes up.
    driver.Step();
    ui::UICamera::InjectRelease(centre);
    Draw();
    EXPECT_EQ(scene.buttonLabel->text(), "Started");
    const auto plays = driver.GetWorld().GetAudio().Null().Plays();
    // Exactly one sound for one click; the assertion also guards the indexing below.
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].clip->name, "ui_click");
    EXPECT_EQ(plays[0].source, "ButtonStart");
    EXPECT_GT(Count(ScreenBox(*scene.buttonLabel), DemoScene::kText), before)
        << "the longer word has more ink";
}

TEST_F(DemoSceneTest, TheRunningCharacterSwingsItsSwordAndTheOthersIdle) {
    driver.StepFrames(10);
    auto state = [&](int i) {
        return scene.characters[i]->GetComponent<engine::Animator>()->GetCurrentAnimatorStateInfo(0);
    };
    EXPECT_TRUE(state(0).IsName("Idle"));
    EXPECT_TRUE(state(2).IsName("Run"));
    const float swing = scene.characters[2]->GetTransform()->Find("Body/Sword")->LocalEulerAngles().x;
    // Angles may be read back as 0 to 360, so a turn of -10 degrees appears as 350; taking the
    // smaller of 350 and 10 gives its real size.
    EXPECT_GT(std::min(swing, 360 - swing), 1.0f) << "the run pose turns the sword";
}

}  // namespace
}  // namespace demo
