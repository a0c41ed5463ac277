/*
 * Checks a scroll view from the touch down to the panel's position, along with its scroll bar, its
 * centring helper and the panel's constraint and draw calls. Injected touches are routed to a row,
 * whose forwarder hands them to the view; the view then moves its panel and shifts the clip offset
 * against it. Movement that takes time, such as a spring, advances when the driver runs frames.
 */
#include <gtest/gtest.h>

#include "platform/ui/SpringPanel.h"
#include "platform/ui/UIBuilder.h"
#include "platform/ui/UICenterOnChild.h"
#include "platform/ui/UIDrawCall.h"
#include "platform/ui/UIScrollBar.h"
#include "platform/ui/UIScrollView.h"
#include "tests/platform/ui/UIFixture.h"

namespace ui {
namespace {

using engine::GameObject;
using engine::Vector3;

// A vertical list: a 200 x 300 view with ten 200 x 100 rows from y = 100 downwards.
class ScrollViewTest : public ::testing::Test, public test::UIFixture {
protected:
    void SetUp() override {
        view = Panel("View", 1);
        panel = view->GetComponent<UIPanel>();
        panel->clipping = UIPanel::Clipping::SoftClip;
        panel->clipSoftness = {0, 0};
        panel->baseClipRegion = {0, 0, 200, 300};
        scroll = view->AddComponent<UIScrollView>();
        scroll->movement = UIScrollView::Movement::Vertical;
        for (int i = 0; i < 10; ++i) {
            // Row 0 covers y from 50 to 150 and so touches the top edge of the view; row 9 ends at
            // -850, which makes the content 1000 high.
            GameObject* row = Button("Row" + std::to_string(i), view, {0, 100.0f - 100.0f * i, 0}, 200, 100);
            row->AddComponent<Forwarder>()->view = scroll;
        }
    }
    // A drag forwarder on each row: presses and drags reach the view.
    class Forwarder final : public engine::Behaviour {
    public:
        UIScrollView* view = nullptr;
        bool OnMessage(std::string_view name, const std::any& argument) override {
            // The casts are by value and throw on another type, so a press must carry a bool and a
            // drag a Vector2.
            if (name == "OnPress") view->Press(std::any_cast<bool>(argument));
            if (name == "OnDrag") view->Drag(std::any_cast<engine::Vector2>(argument));
            return false;
        }
    };
    // Presses at the centre, on row 1, and moves there in equal steps with a frame after each: 200
    // in 4 steps stops at 50, 100, 150 and 200.
    void DragBy(float dy, int steps) {
        UICamera::InjectPress(Screen(0, 0));
        driver.Step();
        for (int i = 1; i <= steps; ++i) {
            UICamera::InjectMove(Screen(0, dy * static_cast<float>(i) / static_cast<float>(steps)));
            driver.Step();
        }
        UICamera::InjectRelease(Screen(0, dy));
        driver.Step();
    }
    // Positive when the content has moved up, towards the later rows.
    float Offset() const { return view->GetTransform()->LocalPosition().y; }
    GameObject* view = nullptr;
    UIPanel* panel = nullptr;
    UIScrollView* scroll = nullptr;
};

TEST_F(ScrollViewTest, ADragMovesThePanelAndTheClipOffsetTheOtherWay) {
    DragBy(200, 4);
    EXPECT_GT(Offset(), 150);
    EXPECT_FLOAT_EQ(Offset() + panel->clipOffset().y, 0) << "the region stays where it is on screen";
    EXPECT_EQ(scroll->bounds().size().y, 1000);
}

TEST_F(ScrollViewTest, ADragPastTheStartSpringsBackWithinBounds) {
    DragBy(-300, 6);  // pulls the first row down, away from the top edge
    EXPECT_LT(Offset(), -10) << "it went past the bounds, at half speed";
    // The release starts the spring, which needs frames to move the panel and switches itself off
    // on arrival.
    driver.RunFor(2.0);
    EXPECT_NEAR(Offset(), 0, 0.11) << "the spring brought the top row back to the top";
    EXPECT_FALSE(view->GetComponent<SpringPanel>()->Enabled());
}

TEST_F(ScrollViewTest, TheScrollEnabledFlagIgnoresPressAndDrag) {
    scroll->scrollEnabled = false;
    // The rows still receive and forward the touches; it is the view that ignores them.
    DragBy(200, 4);
    EXPECT_EQ(Offset(), 0);
}

TEST_F(ScrollViewTest, TheVerticalBarFollowsTheContent) {
    GameObject* barObject = engine::GameObject::Create("Bar");
    auto* bar = barObject->AddComponent<UIScrollBar>();
    scroll->verticalScrollBar = bar;
    scroll->UpdateScrollbars(true);
    EXPECT_FLOAT_EQ(bar->value(), 0) << "at the top";
    // The view shows 300 of 1000.
    EXPECT_FLOAT_EQ(bar->barSize(), 0.3f);
    // 1000 of content less 300 of view leaves 700 to scroll, so this reaches the end.
    scroll->MoveRelative({0, 700, 0});
    EXPECT_FLOAT_EQ(bar->value(), 1) << "at the bottom";
}

TEST_F(ScrollViewTest, CentringSpringsOrJumpsAndAlwaysReleasesTheView) {
    GameObject* grid = Child("Grid", view);
    for (int i = 0; i < 3; ++i)
        Button("Page" + std::to_string(i), grid, {0, -300.0f * i, 0}, 200, 300);
    auto* centre = grid->AddComponent<UICenterOnChild>();
    int finished = 0;
    centre->onFinished = [&] { ++finished; };
    scroll->scrollEnabled = false;
    centre->CenterOn(grid->GetTransform()->GetChild(2), false);
    // The view stays locked while the spring is still on its way.
    EXPECT_FALSE(scroll->scrollEnabled);
    driver.RunFor(3.0);
    // Page2 lies at y = -600, so the panel has to rise by 600 to centre it.
    EXPECT_NEAR(Offset(), 600, 0.11);
    EXPECT_TRUE(scroll->scrollEnabled);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(centre->centeredObject()->Name(), "Page2");

    scroll->scrollEnabled = false;
    centre->CenterOn(grid->GetTransform()->GetChild(0), true);
    EXPECT_FLOAT_EQ(Offset(), 0) << "the force flag jumps at once";
    EXPECT_TRUE(scroll->scrollEnabled);
    scroll->scrollEnabled = false;
    centre->CenterOn(grid->GetTransform()->GetChild(0), false);  // already there
    driver.Step();
    driver.Step();
    EXPECT_TRUE(scroll->scrollEnabled) << "a move of no distance still ends";
    scroll->scrollEnabled = false;
    // With no target there is nothing to move to, yet the view is released and the end is
    // reported.
    centre->CenterOn(nullptr, false);
    EXPECT_TRUE(scroll->scrollEnabled);
    // One for each CenterOn call: the spring, the jump, the move of no distance and the null
    // target.
    EXPECT_EQ(finished, 4);
}

TEST_F(ScrollViewTest, ConstrainOffsetsOfSmallAndLargeContent) {
    struct Case {
        float minY, maxY, expected;
    };
    // The view covers y from -150 to 150. Content that fits is pushed just far enough inside: a
    // bottom at -200 needs +50, a top at 180 needs -30. Larger content is moved to close a gap: a
    // top at 100 needs +50 to reach 150, a bottom at -100 needs -50.
    const Case cases[] = {
        {-100, 100, 0},    // inside the 300 view
        {-200, 0, 50},     // small, crossing the bottom edge
        {-100, 180, -30},  // small, crossing the top edge
        {-900, 150, 0},    // large, covering the view
        {-900, 100, 50},   // large, a gap at the top
        {-100, 900, -50},  // large, a gap at the bottom
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(panel->CalculateConstrainOffset({-50, c.minY}, {50, c.maxY}).y, c.expected) << c.minY;
}

TEST_F(ScrollViewTest, DrawCallsTakeTheirPanelsQueues) {
    GameObject* front = Panel("Front", 5);
    front->GetComponent<UIPanel>()->renderQueue = UIPanel::RenderQueue::Explicit;
    // The starting queue is set together with the explicit mode; the View panel keeps its defaults
    // and gets 3000.
    front->GetComponent<UIPanel>()->startingRenderQueue = 4000;
    build::Sprite(*front, "A", {}, 10, 10, 0);
    build::Sprite(*front, "B", {}, 10, 10, 1);
    const std::vector<UIDrawCall> calls = UIDrawCall::Rebuild();
    ASSERT_EQ(calls.size(), 2u) << "one call for each panel: the widgets share the kit's material";
    EXPECT_EQ(calls[0].renderQueue, 3000);
    EXPECT_EQ(calls[0].widgets.size(), 10u);
    EXPECT_EQ(calls[1].renderQueue, 4000);
    // The rebuild also writes the queue back to the widgets it put in the call.
    EXPECT_EQ(*calls[1].widgets[0]->drawCallRenderQueue, 4000);
}

}  // namespace
}  // namespace ui
