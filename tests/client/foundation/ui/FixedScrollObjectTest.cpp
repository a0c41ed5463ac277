#include <gtest/gtest.h>

#include "client/foundation/ui/CustomDragScrollView.h"
#include "client/foundation/ui/CustomScrollView.h"
#include "client/foundation/ui/CustomUIWrapContent.h"
#include "client/foundation/ui/FixedScrollObject.h"
#include "client/foundation/ui/ScrollExtension.h"
#include "tests/client/foundation/ui/PopupFixture.h"

namespace client {
namespace {

using engine::GameObject;
using View = FixedScrollObject::VIEW_STATE;

// A vertical recycling list of 20 rows of 100 in a 200 x 300 view, with a copy of row 5 to pin.
class FixedScrollObjectTest : public ::testing::Test, public test::PopupFixture {
protected:
    // The view stays inactive until its parts refer to each other, so that they are enabled as a
    // complete set. The closing step gives the list a frame to lay out its rows before a test
    // scrolls.
    void SetUp() override {
        view = ui::build::Child(*camera, "View");
        view->SetActive(false);
        panel = ui::build::Panel(*view, 3);
        panel->clipping = ui::UIPanel::Clipping::SoftClip;
        panel->clipSoftness = {0, 0};
        panel->baseClipRegion = {0, 0, 200, 300};
        scroll = view->AddComponent<CustomScrollView>();
        scroll->movement = ui::UIScrollView::Movement::Vertical;
        scroll->contentPivot = ui::UIWidget::Pivot::Top;
        GameObject* list = ui::build::Child(*view, "List");
        wrap = list->AddComponent<CustomUIWrapContent>();
        wrap->itemSize = 100;
        wrap->maxIndex = 20;
        scroll->targetWrapContent = wrap;
        // A view 300 high can touch four rows of 100 at once, so five row objects cover it with
        // one to spare and are reused for the 20 indexes.
        for (int i = 0; i < 5; ++i) {
            GameObject* row = ui::build::Child(*list, "Row");
            ui::build::Sprite(*row, "Back", {}, 200, 100, 0);
            ui::build::Collider(*row, 200, 100);
            row->AddComponent<CustomDragScrollView>();
        }
        // The x of 7 is there to be noticed: placing the copy may change y only.
        pinned = ui::build::Child(*view, "Pinned", {7, 0, 0});
        pinned->SetActive(false);
        fixed = view->AddComponent<FixedScrollObject>();
        fixed->wrapContent = wrap;
        fixed->scrollView = scroll;
        fixed->transFixxedTarget = pinned->GetTransform();
        view->SetActive(true);
        driver.Step();
    }
    // Scrolls so that the view's centre is at `centre` in the panel's space; the list wraps.
    void ScrollTo(float centre) {
        // MoveScroll() takes a distance, so the present clip offset is subtracted. Going from -10
        // to -500 passes -490.
        ScrollExtension::MoveScroll(*scroll, {0, centre - panel->clipOffset().y, 0}, true);
    }
    GameObject* view = nullptr;
    GameObject* pinned = nullptr;
    ui::UIPanel* panel = nullptr;
    CustomScrollView* scroll = nullptr;
    CustomUIWrapContent* wrap = nullptr;
    FixedScrollObject* fixed = nullptr;
};

TEST_F(FixedScrollObjectTest, TheCopyIsPinnedToTheEdgeTheEntryLeftByAndHiddenWhileItIsInView) {
    std::vector<bool> shown;
    fixed->Activate(5, [&](bool show) { shown.push_back(show); });
    struct Case {
        float offset, centre;
        View state;
        float y;  // of the copy, when shown
    };
    // Row 5 is centred at -500 and the view reaches 150 each way, so the row is fully in view for
    // centres from -400 to -600. A pinned copy sits at 150 - 50 = 100 from the middle. An offset
    // of 20 widens both: the limits become -380 and -620, and the copy sits at 120. That is why
    // -390 shows the copy without an offset while -395 hides it with one.
    const Case cases[] = {
        {0, -10, View::SHOW_IN_SCROLL_MAX, -100},  // row 5 lies below the view
        {0, -500, View::HIDE, 0},                  // in view
        {0, -700, View::SHOW_IN_SCROLL_MIN, 100},  // scrolled past: pinned at the top
        {0, -390, View::SHOW_IN_SCROLL_MAX, -100},
        {20, -395, View::HIDE, 0},                  // the offset moves the limit up
        {20, -10, View::SHOW_IN_SCROLL_MAX, -120},  // and the pinned copy with it
        {20, -630, View::SHOW_IN_SCROLL_MIN, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.centre);
        // Has to come before the scroll, since the placing under test happens during it.
        fixed->offset = c.offset;
        shown.clear();
        ScrollTo(c.centre);
        ASSERT_FALSE(shown.empty());
        // Compares just the last report, the one that matches the state in which the scroll ended.
        EXPECT_EQ(shown.back(), c.state != View::HIDE);
        EXPECT_EQ(fixed->ViewState(), c.state);
        EXPECT_EQ(pinned->ActiveSelf(), c.state != View::HIDE);
        if (c.state != View::HIDE) {
            EXPECT_NEAR(pinned->GetTransform()->LocalPosition().y, c.y, 1e-3f);
            EXPECT_FLOAT_EQ(pinned->GetTransform()->LocalPosition().x, 7) << "the other axes stay";
        }
    }
}

// Walks through the ways to start and stop following, with one counter that must rise only for the
// scroll made while a target is active.
TEST_F(FixedScrollObjectTest, ItFollowsOnlyFromActivateUntilClearAndOncePerWrap) {
    int calls = 0;
    const auto count = [&](bool) { ++calls; };
    ScrollTo(-10);
    EXPECT_EQ(calls, 0);
    fixed->Activate(5, count);
    fixed->Activate(5, count);  // again: still one placement per wrap
    ScrollTo(-20);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(pinned->ActiveSelf());

    // A target of -1 stops the reports without Clear() being called.
    fixed->SetTarget(-1);  // idle
    ScrollTo(-30);
    EXPECT_EQ(calls, 1);

    // Makes the component active again first, so that Clear() has something to undo: it resets the
    // index, hides the copy and leaves the wrap event without listeners.
    fixed->SetTarget(5);
    fixed->Clear();
    EXPECT_EQ(fixed->TargetIndex(), -1);
    EXPECT_FALSE(pinned->ActiveSelf());
    ScrollTo(-40);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(wrap->onWrappedContent.HasTargets());
}

}  // namespace
}  // namespace client
