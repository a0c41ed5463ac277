/*
 * Draws three HUD widgets offscreen and checks them by reading single pixels of the finished
 * frame. SetUp lays a flat floor and two walls behind the widgets, so a sample can tell a widget's
 * colour from the scene showing through it. Each test sets up the fake match, creates its widget,
 * calls Draw and then samples at offsets from an object's own position. The stored frame changes
 * only in Draw, so any change to the match or a widget needs another Draw before it can be
 * sampled.
 */
#include <cmath>
#include <memory>
#include <string>

#include "client/foundation/ui/UIPopupPanelManager.h"
#include "client/screens/LobbyMenuWidgets.h"
#include "client/screens/PanelInGameResult.h"
#include "client/screens/UIInGameHPBar.h"
#include "client/screens/UIMinimap.h"
#include "platform/engine/Application.h"
#include "platform/render/GlRenderer.h"
#include "tests/client/screens/HudFixture.h"

namespace client::test {
namespace {

// Colours are compared as bytes: the floor's green is 115 and the wall's 77, far enough apart that
// the tolerance of 8 in Near cannot confuse them.
constexpr engine::Color kFloor{0.3f, 0.45f, 0.35f, 1};
constexpr engine::Color kWall{0.45f, 0.3f, 0.2f, 1};
// The expected widget colours are repeated here as literals, so recolouring a widget means
// changing its constant too. The health and close-button greens are close, 217 against 204, but
// still outside the default tolerance.
constexpr engine::Color kHealth{0.2f, 0.85f, 0.25f, 1};
constexpr engine::Color kRoom{0.85f, 0.85f, 0.9f, 1};
constexpr engine::Color kMapBack{0.1f, 0.14f, 0.2f, 1};
constexpr engine::Color kCloseButton{0.25f, 0.8f, 0.3f, 1};
constexpr engine::Color kFirst{1.0f, 0.8f, 0.1f, 1};
constexpr engine::Color kArrow{1.0f, 0.85f, 0.1f, 1};

// The HUD's widgets on a 1280 x 720 frame, one pixel per layout unit, over a floor with walls.
class HudWidgetsDrawTest : public ::testing::Test, public HudFixture {
protected:
    // The backdrop is built before any test adds a widget, with the floor at depth 0 and the walls
    // at 1. A failed assertion here skips the test body, but TearDown still runs, and resetting a
    // null pointer does nothing.
    void SetUp() override {
        engine::GameObject* scene = ui::build::Child(*root, "Match");
        ui::build::Panel(*scene, 0);
        menu::Box(*scene, "Floor", {0, 0, 0}, 1280, 720, 0, kFloor);
        menu::Box(*scene, "WallLeft", {-560, 0, 0}, 160, 720, 1, kWall);
        menu::Box(*scene, "WallTop", {0, 320, 0}, 1280, 80, 1, kWall);
        std::string error;
        const auto& device = engine::Application::Device();
        context = render::OffscreenContext::Create(device.screenWidth, device.screenHeight, &error);
        ASSERT_TRUE(context) << error;
        renderer = render::GlRenderer::Create(*context, &error);
        ASSERT_TRUE(renderer) << error;
        renderer->Attach(driver.GetWorld());
    }
    // The renderer was created from the context, so it goes first, while the context still exists.
    void TearDown() override {
        renderer.reset();
        context.reset();
    }
    // Advances the world one step and then copies the picture out. Waiting for an animation is
    // left to the test, which must run the driver itself beforehand.
    void Draw() {
        driver.Step();
        frame = renderer->ReadPixels();
    }
    engine::Vector2 ScreenOf(const engine::GameObject* target) const {
        return camera->GetComponent<ui::UICamera>()->WorldToScreenPoint(target->GetTransform()->Position());
    }
    // Screen y counts up from the bottom while the image's rows count down from the top, hence the
    // flip: on a 720-pixel-high frame, screen y 0 reads row 719. The position is the target's
    // current one, but the pixel comes from the last Draw.
    render::Rgba At(const engine::GameObject* target, float dx = 0, float dy = 0) const {
        const engine::Vector2 s = ScreenOf(target);
        return frame.At(static_cast<int>(s.x + dx), frame.height - 1 - static_cast<int>(s.y + dy));
    }
    // Compares red, green and blue separately and ignores alpha. An expected 0.2 becomes 51, so
    // with the default tolerance any byte from 43 to 59 passes.
    static bool Near(render::Rgba a, engine::Color b, int tolerance = 8) {
        auto c = [](float v) { return static_cast<int>(std::lround(v * 255)); };
        return std::abs(a.r - c(b.r)) <= tolerance && std::abs(a.g - c(b.g)) <= tolerance &&
               std::abs(a.b - c(b.b)) <= tolerance;
    }
    static std::string Describe(render::Rgba c) {
        return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
    }
    // The world point of a place on the HUD, in layout units from the screen's centre.
    engine::Vector3 HudPoint(float x, float y) const {
        return hud->GetTransform()->TransformPoint({x, y, 0});
    }

    std::unique_ptr<render::OffscreenContext> context;
    std::unique_ptr<render::GlRenderer> renderer;
    render::Image frame;
};

TEST_F(HudWidgetsDrawTest, AnHPBarIsDrawnOverItsPlayerAndDrainsToItsNewHealth) {
    auto* bar = Instantiate<UIInGameHPBar>(UIInGameHPBar::kName);
    ASSERT_NE(bar, nullptr);
    FakeRunPlayer* player = AddPlayer(7, Osvek::NetworkCommon::EPlayerType::User, "Ann");
    // The camera follows another player, so the bar under test is not that of the camera's target.
    match.cameraTarget = AddPlayer(8);
    // A slice of 100 in 300 health divides the bar into thirds. On a bar reaching from -60 to 60
    // the first separator falls at -60 + 120 / 3 = -20, which is where the sample below looks for
    // a break in the green.
    match.inGameConfig["HpUISliceValue"] = 100;
    player->hp = player->totalHp = player->maxHp = 300;
    player->headPos = HudPoint(200, -100);
    bar->SetTargetPlayer(player);
    driver.StepFrames(2);
    Draw();
    ASSERT_TRUE(bar->m_IsActive);
    const engine::GameObject* fill = bar->m_HPBar->GetGameObject();
    EXPECT_TRUE(Near(At(fill, -50, 0), kHealth)) << Describe(At(fill, -50, 0));
    EXPECT_TRUE(Near(At(fill, 50, 0), kHealth)) << Describe(At(fill, 50, 0));
    EXPECT_TRUE(Near(At(fill, 0, -40), kFloor))
        << "below the bar the floor shows " << Describe(At(fill, 0, -40));
    EXPECT_FALSE(Near(At(fill, -20, 0), kHealth)) << "a separator cuts the bar at a third";

    // A third of the health is left, so the fill should end near -20: the sample at -50 stays
    // green and the one at 50 does not. The verified values carry the same change as health, total
    // and maximum, and the second of running time lets the drain finish before the picture is
    // taken.
    player->hp = player->totalHp = 100;
    player->verified = {{100, 100, 300}};
    bar->SetPlayerHP();
    driver.RunFor(1.0);
    Draw();
    EXPECT_TRUE(Near(At(fill, -50, 0), kHealth)) << Describe(At(fill, -50, 0));
    EXPECT_FALSE(Near(At(fill, 50, 0), kHealth))
        << "the lost two thirds are drained " << Describe(At(fill, 50, 0));
    EXPECT_FALSE(Near(At(fill, 50, 0), kFloor)) << "the bar's back shows there";

    // Only the transform moves and headPos keeps its value, so the floor colour at the fill's
    // place shows the bar is no longer drawn there.
    player->GetTransform()->SetPosition({5000, 0, 0});
    Draw();
    EXPECT_TRUE(Near(At(fill, -50, 0), kFloor)) << "off screen: no bar " << Describe(At(fill, -50, 0));
}

TEST_F(HudWidgetsDrawTest, TheMinimapIsDrawnWithItsRoomsInsideItsArea) {
    auto* minimap = Instantiate<UIMinimap>(UIMinimap::kName);
    ASSERT_NE(minimap, nullptr);
    // Placed here, the map and the sample 150 pixels to its left both lie over plain floor, clear
    // of the left and top walls.
    minimap->GetTransform()->SetLocalPosition({480, 180, 0});
    FakeRunPlayer* follow = AddPlayer(1);
    match.cameraTarget = match.localPlayer = follow;
    follow->GetTransform()->SetPosition({0, 0, 0});
    // Rooms 2 and 3 are one room side, 80 units, right of and above room 1. On the map that
    // distance is about 47 pixels, which is why the samples below use 47 for the neighbours. The
    // diagonal at (-60, -60) has no room and shows the map's back.
    ASSERT_TRUE(minimap->Create({{1, 0, 0}, {2, 80, 0}, {3, 0, 80}, {4, 800, 0}}, 80, 1));
    minimap->Initialize();
    minimap->StartIngame();
    minimap->UpdateCurrRoom(1, follow);
    driver.Step();
    Draw();
    EXPECT_TRUE(Near(At(minimap->GetGameObject(), 0, 10), kArrow)) << "the arrow in the middle";
    EXPECT_TRUE(Near(At(minimap->GetGameObject(), 15, -15), kRoom))
        << "the followed player's room under it " << Describe(At(minimap->GetGameObject(), 15, -15));
    EXPECT_TRUE(Near(At(minimap->GetGameObject(), 47, -15), kRoom)) << "the room to its right";
    EXPECT_TRUE(Near(At(minimap->GetGameObject(), 15, 47), kRoom)) << "the room above it";
    EXPECT_TRUE(Near(At(minimap->GetGameObject(), -60, -60), kMapBack))
        << Describe(At(minimap->GetGameObject(), -60, -60));
    EXPECT_TRUE(Near(At(minimap->GetGameObject(), -150, 0), kFloor)) << "the area ends at its edge";
    // Room 4 lies 470 units to the right, beyond the clipped area.
    EXPECT_FALSE(Near(At(minimap->GetGameObject(), 300, 0), kRoom));
}

TEST_F(HudWidgetsDrawTest, TheResultPanelShowsItsRankAndCloseButton) {
    ScriptedMatch::NotifyEndGame packet;
    packet.Rank = 1;
    packet.RankPoint = 12;
    // The result has to be in the match before the panel is played, since the rank it shows comes
    // from there; rank 1 is what makes m_objRank1 the object to sample.
    match.endGame = packet;
    auto* panel =
        dynamic_cast<PanelInGameResult*>(PrefabManager::Get<IPanelInGameResult>(IPanelInGameResult::kName));
    ASSERT_NE(panel, nullptr);
    UIPopupPanelManager::Play(panel, UIPopupLevel::Bottom);
    Draw();
    EXPECT_TRUE(Near(At(panel->m_btnClose.Get(), 90, 0), kCloseButton))
        << Describe(At(panel->m_btnClose.Get(), 90, 0));
    EXPECT_TRUE(Near(At(panel->m_objRank1.Get(), 60, 60), kFirst))
        << Describe(At(panel->m_objRank1.Get(), 60, 60));
    // Two negative checks at one point: neither the button's green nor the floor may appear, so
    // something else of the panel must cover the match there.
    EXPECT_FALSE(Near(At(panel->m_btnClose.Get(), 0, 100), kCloseButton)) << "nothing green above the button";
    EXPECT_FALSE(Near(At(panel->m_btnClose.Get(), 0, 100), kFloor)) << "the panel's back covers the match";
}

}  // namespace
}  // namespace client::test
