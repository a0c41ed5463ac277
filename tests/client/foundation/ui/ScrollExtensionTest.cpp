/*
 * Moves a small vertical scroll view through the ScrollExtension helpers and checks where its
 * panel ends up. Instant moves are read back at once from the panel's position, clip offset and
 * corners. Spring moves are read first from the SpringPanel that the helper leaves on the view,
 * then again after the driver has stepped enough frames for it to finish. Every test starts with
 * the panel at its origin and one entry at (40, -250), so the expected numbers follow from that
 * layout.
 */
#include <gtest/gtest.h>

#include "client/foundation/ui/ScrollExtension.h"
#include "platform/ui/SpringPanel.h"
#include "platform/ui/UIPanel.h"
#include "tests/client/foundation/ui/PopupFixture.h"

namespace client {
namespace {

using engine::GameObject;
using engine::Vector3;

// A vertical 200 x 300 view with a few entries laid out below its top, in the panel's space.
class ScrollExtensionTest : public ::testing::Test, public test::PopupFixture {
protected:
    // The clip region is centred on 0 and 300 high, so the view covers y from 150 down to -150 and
    // the entry's origin at -250 starts out of sight. The closing step gives the new components
    // one frame before a test moves anything.
    void SetUp() override {
        view = ui::build::Child(*camera, "View");
        panel = ui::build::Panel(*view, 3);
        panel->clipping = ui::UIPanel::Clipping::SoftClip;
        panel->clipSoftness = {0, 0};
        panel->baseClipRegion = {0, 0, 200, 300};
        scroll = view->AddComponent<ui::UIScrollView>();
        scroll->movement = ui::UIScrollView::Movement::Vertical;
        entry = ui::build::Child(*view, "Entry", {40, -250, 0});
        ui::build::Sprite(*entry, "Back", {}, 200, 100, 0);
        driver.Step();
    }
    Vector3 PanelPos() const { return panel->GetTransform()->LocalPosition(); }
    // The middle of the view, in the panel's space.
    Vector3 Centre() const {
        // Corners 0 and 2 are diagonal, so their mean is the centre. In the panel's space that
        // centre travels with the clip offset, which is how a scroll shows up here.
        const auto corners = panel->worldCorners();
        return panel->GetTransform()->InverseTransformPoint((corners[0] + corners[2]) * 0.5f);
    }
    static void ExpectNear(Vector3 actual, Vector3 expected) {
        EXPECT_NEAR(actual.x, expected.x, 1e-3f);
        EXPECT_NEAR(actual.y, expected.y, 1e-3f);
        EXPECT_NEAR(actual.z, expected.z, 1e-3f);
    }
    // The condition is tested before each step and once more after the last one, so a condition
    // that already holds costs no frame. One that never holds ends in false after the limit
    // instead of hanging the run.
    bool StepUntil(const std::function<bool()>& done, int frames = 600) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            driver.Step();
        }
        return done();
    }
    GameObject* view = nullptr;
    GameObject* entry = nullptr;
    ui::UIPanel* panel = nullptr;
    ui::UIScrollView* scroll = nullptr;
};

TEST_F(ScrollExtensionTest, InstantMovesShiftThePanelAgainstItsClipOffsetOnTheMovableAxesOnly) {
    // The x of 30 and z of 7 are dropped because the view moves vertically. The panel goes down by
    // 50 while its clip offset goes up by 50, so the visible window stays in place and only the
    // contents slide.
    ScrollExtension::SetCenterLocal(*scroll, {30, 50, 7}, true);
    ExpectNear(PanelPos(), {0, -50, 0});
    EXPECT_FLOAT_EQ(panel->clipOffset().x, 0);
    EXPECT_FLOAT_EQ(panel->clipOffset().y, 50);

    // A transform comes to the centre along y only; a world point on every axis.
    ScrollExtension::SetCenter(*scroll, *entry->GetTransform(), true);
    EXPECT_NEAR(Centre().y, -250, 1e-3f);
    EXPECT_NEAR(Centre().x, 0, 1e-3f);
    // The view is already centred on y = -250, so this call only has x left to change, from 0 to
    // 40.
    ScrollExtension::SetCenter(*scroll, entry->GetTransform()->Position(), true);
    EXPECT_NEAR(Centre().x, 40, 1e-3f);
    EXPECT_NEAR(Centre().y, -250, 1e-3f);
}

TEST_F(ScrollExtensionTest, SetTopPutsTheTargetAtTheViewsTopEdge) {
    ScrollExtension::SetTop(*scroll, *entry->GetTransform(), true);
    const auto corners = panel->localCorners();
    EXPECT_NEAR(corners[1].y, -250, 1e-3f);  // corner 1: top left
    // The view is 300 high, so with its top at -250 the centre lies 150 lower, at -400.
    EXPECT_NEAR(Centre().y, -400, 1e-3f);
}

TEST_F(ScrollExtensionTest, ASpringMoveGoesToTheRoundedPosition) {
    ScrollExtension::MoveScroll(*scroll, {0, 10.6f, 0}, false);
    auto* spring = view->GetComponent<ui::SpringPanel>();
    ASSERT_NE(spring, nullptr);
    // The panel moves against the requested offset: 10.6 becomes -10.6, which rounds to -11.
    ExpectNear(spring->target, {0, -11, 0});
    EXPECT_FLOAT_EQ(spring->strength, ScrollExtension::SPRING_STRENGTH);
    ExpectNear(PanelPos(), {0, 0, 0});  // not yet
    // The spring disables itself on arrival, which serves here as the sign that the move is over.
    ASSERT_TRUE(StepUntil([&] { return !spring->Enabled(); }));
    ExpectNear(PanelPos(), {0, -11, 0});
}

TEST_F(ScrollExtensionTest, TheMoveTargetNeverGoesBeforeTheContentsStart) {
    struct Case {
        Vector3 local, target;
    };
    const Case cases[] = {
        {{40, -120, 0}, {0, 120, 0}},  // x is not movable: the panel's own x
        {{0, 50, 0}, {0, 0, 0}},       // above the start: held at the start
    };
    // The helper takes a world point, so each local point is converted first. A point at y = -120
    // needs the panel at +120; one at y = 50 would need -50, which lies before the start, so 0 is
    // returned.
    for (const Case& c : cases) {
        const Vector3 world = panel->GetTransform()->TransformPoint(c.local);
        ExpectNear(ScrollExtension::GetScrollMoveTargetLocalPos(*scroll, world), c.target);
    }
    // Each pair holds a wanted position and the expected result: -400 is too far and is held at
    // -350, while -100 is within the limit and comes back unchanged.
    const std::pair<float, float> tempMax[] = {{-400, -350}, {-100, -100}};
    for (const auto& [target, expected] : tempMax)
        EXPECT_FLOAT_EQ(ScrollExtension::GetTempMaxScrollPosY(*scroll, target, 5, 100), expected) << target;
}

TEST_F(ScrollExtensionTest, MoveSpringsThereThenRestrictsAndCallsBackOnce) {
    int calls = 0;
    ScrollExtension::Move(*scroll, entry->GetTransform()->Position(), 8, [&] { ++calls; });
    auto* spring = view->GetComponent<ui::SpringPanel>();
    ASSERT_NE(spring, nullptr);
    ExpectNear(spring->target, {0, 250, 0});
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(StepUntil([&] { return calls > 0; }));
    // The extra frames after the first call would expose a callback that fires again on later
    // updates.
    driver.StepFrames(5);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace client
