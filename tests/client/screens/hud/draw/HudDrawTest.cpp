// The HUD drawn over a room of a match: the buttons show where they stand once the match has started
// and the scene shows through everywhere else; before the start no control covers the scene.
#include <gtest/gtest.h>

#include "client/flow/GamePlayManager.h"
#include "client/flow/RoundManager.h"
#include "client/foundation/ui/FontManager.h"
#include "client/foundation/ui/FoundationTemplates.h"
#include "client/foundation/ui/PrefabManager.h"
#include "client/foundation/ui/UIPopupPanelManager.h"
#include "client/screens/InGameScreens.h"
#include "client/screens/PanelInGame.h"
#include "platform/engine/Application.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Material.h"
#include "platform/engine/Renderer.h"
#include "platform/ui/UIBuilder.h"
#include "platform/ui/UICamera.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UISprite.h"
#include "tests/client/screens/hud/draw/MatchBackdrop.h"
#include "tests/platform/render/OffscreenFixture.h"

namespace client {
namespace {

using engine::Color;
using engine::Vector3;
using render::testing::Describe;
using render::testing::Near;

// Draws a match picture and the HUD over it offscreen, then judges the result by single pixels.
// The backdrop is a wall of one flat colour, so a pixel that differs from it is covered by the
// HUD. The test samples the bare scene, then the HUD during the warm-up, then the same places
// again once the match state is Active. Each change needs frames to be stepped before the next
// draw, because Draw is a separate call from the driver's step.
constexpr int kScreenWidth = 1280, kScreenHeight = 720;
constexpr Color kSky{0.15f, 0.15f, 0.35f, 1};
constexpr Color kWall{0.5f, 0.5f, 0.5f, 1};

// Begins in the warm-up and always reports a predicted frame, so the test starts the match just by
// changing the public state.
class StartedMatch final : public IHudMatch {
public:
    std::optional<sim::QGameplayState> state = sim::QGameplayState::Warmup;
    bool HasPredictedFrame() const override { return true; }
    std::optional<sim::QGameplayState> GamePlayState() const override { return state; }
};

class HudDrawTest : public render::testing::OffscreenTest {
protected:
    HudDrawTest() : OffscreenTest(kScreenWidth, kScreenHeight) {}

    void SetUp() override {
        OffscreenTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the scene would be built on a fixture that is not ready.
        if (HasFatalFailure()) return;
        engine::Application::Device().screenWidth = kScreenWidth;
        engine::Application::Device().screenHeight = kScreenHeight;
        IHudMatch::Set(&match);
        IHudAudio::Set(&audio);
        FoundationTemplates::Register();
        RegisterInGameScreens();
        // The match: the room's far wall filling the match camera's picture.
        hud_draw::AddMatchBackdrop(kWall, kSky);
        // The HUD above it.
        engine::GameObject* root = engine::GameObject::Create("UI Root");
        root->AddComponent<ui::UIRoot>();
        engine::GameObject* uiCamera = ui::build::Child(*root, "Camera");
        auto* uiCam = uiCamera->AddComponent<engine::Camera>();
        uiCamera->AddComponent<ui::UICamera>();
        // The HUD's camera draws only the HUD, over the match camera's picture.
        uiCam->depth = 10;
        // Clearing only the depth keeps the colours already drawn; clearing the colour as well
        // would wipe out the wall.
        uiCam->clearFlags = engine::Camera::ClearFlags::Depth;
        // The mask has one bit per layer, so the layer's number becomes a shift: a layer numbered
        // 5 would give 32.
        uiCam->cullingMask = 1 << engine::Layers::NameToLayer("UI");
        engine::GameObject* managers = engine::GameObject::Create("Managers");
        managers->AddComponent<PrefabManager>()->UI2DCamera = uiCam;
        managers->AddComponent<FontManager>();
        managers->AddComponent<UIPopupPanelManager>()->Init();
        engine::GameObject::Create("RoundManager")->AddComponent<RoundManager>();
        engine::GameObject::Create("GamePlayManager")->AddComponent<GamePlayManager>();
    }
    void TearDown() override {
        IHudMatch::Set(nullptr);
        IHudAudio::Set(nullptr);
    }

    // Takes a place measured from the middle of the screen. For example, (-200, 200) becomes (640
    // - 200, 360 + 200), which is (440, 560).
    render::Rgba At(Vector3 ui) const {
        return AtScreen(kScreenWidth / 2.0f + ui.x, kScreenHeight / 2.0f + ui.y);
    }
    // The colour of a button's own box and where it stands on the screen.
    static Color ColourOf(const engine::Ref<engine::GameObject>& button) {
        // Read from the sprite itself, so the expected colour follows the HUD's own setting and is
        // not repeated in the test.
        return button->GetComponent<ui::UISprite>()->color;
    }
    // The local position is used as an offset from the middle of the screen, which holds only
    // while the button's parents add no shift or scale of their own.
    static Vector3 PlaceOf(const engine::Ref<engine::GameObject>& button) {
        return button->GetTransform()->LocalPosition();
    }

    StartedMatch match;
    IHudAudio audio;
};

TEST_F(HudDrawTest, TheButtonsCoverTheSceneOnlyOnceTheMatchHasStarted) {
    Draw();
    // A baseline taken before the HUD is shown: if the wall is missing here, the backdrop is at
    // fault and not a button.
    EXPECT_TRUE(Near(At({0, 0, 0}), kWall)) << "bare scene: " << Describe(At({0, 0, 0}));
    auto* hud = PrefabManager::Get<PanelInGame>(PanelInGame::kName);
    ASSERT_NE(hud, nullptr);
    UIPopupPanelManager::Play(hud, UIPopupLevel::Bottom);

    driver.Step();

    const engine::Ref<engine::GameObject> buttons[] = {hud->m_btnJump, hud->m_btnAttack, hud->m_btnSkill};
    Draw();
    for (const auto& button : buttons) {
        // The same offset is sampled again after the start, so one pixel must show the wall now
        // and the button's colour later.
        const render::Rgba c = At(PlaceOf(button) + Vector3(50, -50, 0));
        EXPECT_TRUE(Near(c, kWall)) << button->Name() << " hidden before the start: " << Describe(c);
    }
    EXPECT_TRUE(Near(At({0, 0, 0}), kWall)) << "the scene shows: " << Describe(At({0, 0, 0}));

    hud->SetVisibleCameraAni(false);
    match.state = sim::QGameplayState::Active;
    // The new state takes effect only as frames run, so the panel gets two before the picture is
    // drawn again.
    driver.StepFrames(2);
    Draw();
    for (const auto& button : buttons) {
        // Off the button's centre: clear of its icon, label and marks.
        const render::Rgba c = At(PlaceOf(button) + Vector3(50, -50, 0));
        EXPECT_TRUE(Near(c, ColourOf(button), 12)) << button->Name() << ": " << Describe(c);
    }
    EXPECT_TRUE(Near(At({0, 0, 0}), kWall)) << "the middle stays free: " << Describe(At({0, 0, 0}));
    // A second free point away from the middle, so an overlay that spares only the centre would
    // still be caught.
    EXPECT_TRUE(Near(At({-200, 200, 0}), kWall)) << Describe(At({-200, 200, 0}));
}

}  // namespace
}  // namespace client
