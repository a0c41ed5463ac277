/*
 * Checks how panels order, clip and fade what they hold. Each test builds a small hierarchy with
 * the fixture, whose world origin is the screen centre, and reads the results straight from the
 * panels and widgets without stepping a frame.
 */
#include <gtest/gtest.h>

#include "tests/platform/ui/UIFixture.h"

namespace ui {
namespace {

using engine::GameObject;
using engine::Vector3;

class PanelTest : public ::testing::Test, public test::UIFixture {};

TEST_F(PanelTest, PanelsDrawByDepthAndWidgetsByDepthWithinTheirPanel) {
    GameObject* back = Panel("Back", 5);
    GameObject* front = Panel("Front", 7);
    GameObject* nested = Panel("Nested", 1, front);
    GameObject* a = Button("A", back, {}, 10, 10, 3);
    GameObject* b = Button("B", back, {}, 10, 10, 1);
    GameObject* c = Button("C", front, {}, 10, 10, 0);
    GameObject* d = Button("D", nested, {}, 10, 10, 9);
    GameObject* hidden = Button("Hidden", back, {}, 10, 10, 2);
    hidden->SetActive(false);

    const std::vector<UIPanel*> panels = UIPanel::List();
    ASSERT_EQ(panels.size(), 3u);
    // Depth is compared across the whole hierarchy, not within the parent: Nested has 1 and comes
    // before Back with 5, although its parent Front has 7.
    EXPECT_EQ(panels[0]->GetGameObject(), nested);
    EXPECT_EQ(panels[1]->GetGameObject(), back);
    EXPECT_EQ(panels[2]->GetGameObject(), front);

    std::vector<GameObject*> order;
    for (UIWidget* w : UIPanel::DrawOrder())
        order.push_back(w->GetGameObject());
    // The nested panel draws its own widget; the front panel does not draw it again.
    EXPECT_EQ(order, (std::vector<GameObject*>{d, b, a, c}));

    front->SetActive(false);
    // Nested goes with its inactive parent, so Back is the one left.
    EXPECT_EQ(UIPanel::List().size(), 1u);
}

TEST_F(PanelTest, TheClipOffsetMovesTheRegionAndIsAnnounced) {
    GameObject* go = Panel("Scroll", 1);
    auto* panel = go->GetComponent<UIPanel>();
    panel->clipping = UIPanel::Clipping::SoftClip;
    // The region is centre x, centre y, width and height.
    panel->baseClipRegion = {0, 0, 200, 100};
    int moves = 0;
    panel->onClipMove.Add([&](UIPanel*) { ++moves; });

    panel->clipOffset({50, 0});
    // Setting the same offset again is not announced.
    panel->clipOffset({50, 0});
    EXPECT_EQ(moves, 1);
    const auto corners = panel->localCorners();
    // The centre moves to x = 50 and half of 200 lies on each side, so x runs from -50 to 150.
    // Corner 0 is the bottom left and corner 2 the top right.
    EXPECT_EQ(corners[0], (Vector3{-50, -50, 0}));
    EXPECT_EQ(corners[2], (Vector3{150, 50, 0}));
    EXPECT_TRUE(panel->IsVisible(Vector3{140, 0, 0}));
    EXPECT_FALSE(panel->IsVisible(Vector3{-60, 0, 0}));

    GameObject* inside = Button("In", go, {100, 0, 0}, 20, 20);
    // It covers x from -210 to -190, wholly left of the region's edge at -50.
    GameObject* outside = Button("Out", go, {-200, 0, 0}, 20, 20);
    EXPECT_TRUE(panel->IsVisible(*inside->GetComponent<UIWidget>()));
    EXPECT_FALSE(panel->IsVisible(*outside->GetComponent<UIWidget>()));

    panel->clipping = UIPanel::Clipping::None;
    EXPECT_TRUE(panel->IsVisible(*outside->GetComponent<UIWidget>()));
    // Without clipping the size is that of the screen, but the offset still moves the centre.
    EXPECT_EQ(panel->finalClipRegion(), (engine::Vector4{50, 0, 1280, 720}));
}

TEST_F(PanelTest, WidgetCornersFollowThePivot) {
    GameObject* go = Panel("P", 0);
    auto* w = Button("W", go, {10, 20, 0}, 100, 40)->GetComponent<UIWidget>();
    w->pivot = UIWidget::Pivot::TopLeft;
    const auto c = w->worldCorners();
    // The position is the top left corner, so the widget reaches 100 to the right and 40 down from
    // (10, 20).
    EXPECT_EQ(c[0], (Vector3{10, -20, 0}));
    EXPECT_EQ(c[2], (Vector3{110, 20, 0}));
}

TEST_F(PanelTest, AlphaMultipliesDownThePanels) {
    GameObject* outer = Panel("Outer", 0);
    GameObject* inner = Panel("Inner", 1, outer);
    outer->GetComponent<UIPanel>()->alpha = 0.5f;
    inner->GetComponent<UIPanel>()->alpha = 0.5f;
    EXPECT_FLOAT_EQ(inner->GetComponent<UIPanel>()->finalAlpha(), 0.25f);
}

}  // namespace
}  // namespace ui
