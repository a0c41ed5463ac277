/*
 * Drives scrolling lists and paged views in a headless scene and checks which rows or pages they
 * end up showing. MakeView returns an inactive clipping view, the test sets its fields and adds
 * components, and switching the object on comes last. Scrolls and animated moves show their result
 * after the inherited driver has run frames, so those checks follow a Step or RunFor.
 * SmoothPagesTest adds three pages and injects pointer input, which reaches the view through the
 * Forwarder on the sprite of each page.
 */
#include <gtest/gtest.h>

#include "client/foundation/ui/InfiniteScroller.h"
#include "client/foundation/ui/PagingScrollViews.h"
#include "tests/client/foundation/ui/PopupFixture.h"

namespace client {
namespace {

using engine::GameObject;

// gtest builds a new object for each test, so PopupFixture's constructor and destructor give each
// case its own scene.
class PagingTest : public ::testing::Test, public test::PopupFixture {
protected:
    // A clipping view of 1000 x `length` on the camera.
    template <class View>
    View* MakeView(ui::UIScrollView::Movement movement, float length) {
        GameObject* go = ui::build::Child(*camera, "View");
        // Switched off before the components go on, so the caller can finish the setup first. The
        // caller must switch it on again.
        go->SetActive(false);
        ui::UIPanel* panel = ui::build::Panel(*go, 3);
        panel->clipping = ui::UIPanel::Clipping::SoftClip;
        panel->clipSoftness = {0, 0};
        // The last two numbers are width and height. length runs along the scroll axis and the
        // other axis stays at 400, so a vertical view of 1000 is 400 wide and 1000 high.
        panel->baseClipRegion = movement == ui::UIScrollView::Movement::Vertical
                                    ? engine::Vector4{0, 0, 400, length}
                                    : engine::Vector4{0, 0, length, 400};
        View* view = go->AddComponent<View>();
        view->movement = movement;
        return view;
    }
};

TEST_F(PagingTest, TheInfiniteScrollerPoolCoversTheViewPlusTwoRowsAndRecyclesRows) {
    auto* view = MakeView<ui::UIScrollView>(ui::UIScrollView::Movement::Vertical, 1000);
    view->contentPivot = ui::UIWidget::Pivot::Top;
    GameObject* go = view->GetGameObject();
    auto* scroller = go->AddComponent<InfiniteScroller>();
    scroller->ItemSize = {400, 100};
    // Makes rows for the pool, not for the list: 100 entries still give 12 items.
    scroller->Instantiator = [go]() {
        GameObject* item = ui::build::Child(*go, "Item");
        ui::build::Sprite(*item, "Back", {}, 400, 100, 0);
        return item->AddComponent<ScrollerItem>();
    };
    go->SetActive(true);
    std::vector<int> refilled;
    scroller->Initialize(3, [&](ScrollerItem* item) { refilled.push_back(item->Index); });
    // A view of 1000 over rows of 100 shows 10 rows, and two spare ones make 12, even for 3
    // entries.
    EXPECT_EQ(scroller->Items().size(), 12u);
    int active = 0;
    for (const auto& item : scroller->Items())
        active += item->GetGameObject()->ActiveSelf() ? 1 : 0;
    // The nine rows without an entry stay in the pool, switched off.
    EXPECT_EQ(active, 3);
    view->MoveRelative({0, 150, 0});
    driver.Step();
    EXPECT_EQ(scroller->BoundIndex(), 0) << "3 entries: nothing is recycled";

    scroller->SetTotalSize(100);
    EXPECT_EQ(scroller->Items().size(), 12u) << "the pool never shrinks, nor grows past the need";
    // Drops what Initialize and SetTotalSize recorded, so the next check sees the fills of the
    // scroll alone.
    refilled.clear();
    view->MoveRelative({0, 151, 0});  // just past one and a half rows
    driver.Step();
    EXPECT_EQ(scroller->BoundIndex(), 1);
    EXPECT_EQ(scroller->Items().back()->Index, 12) << "the first row went to the end";
    // Row 0 moves behind row 11 and becomes 12. Rows 1 to 11 keep their entries and are not filled
    // again.
    EXPECT_EQ(refilled, (std::vector<int>{12}));
    // A row sits at minus its index times the row height: 12 x 100 gives -1200.
    EXPECT_FLOAT_EQ(scroller->Items().back()->GetTransform()->LocalPosition().y, -1200);

    view->MoveRelative({0, 100000, 0});
    driver.Step();
    // The highest first index is 100 entries minus 12 rows, 88, which puts entry 99 on the last
    // row.
    EXPECT_EQ(scroller->BoundIndex(), 88) << "recycling stops at the end";
    EXPECT_EQ(scroller->Items().back()->Index, 99);
    view->MoveRelative({0, -100000, 0});
    driver.Step();
    EXPECT_EQ(scroller->BoundIndex(), 1) << "back at one and a half rows: one row stays moved";
    EXPECT_EQ(scroller->Items().front()->Index, 1);
}

// Every setting-up of the pool fills the items it shows, a list shorter than the pool too.
TEST_F(PagingTest, TheInfiniteScrollerFillsItsItemsWhenSetUpAndResized) {
    auto* view = MakeView<ui::UIScrollView>(ui::UIScrollView::Movement::Vertical, 1000);
    view->contentPivot = ui::UIWidget::Pivot::Top;
    GameObject* go = view->GetGameObject();
    auto* scroller = go->AddComponent<InfiniteScroller>();
    scroller->ItemSize = {400, 100};
    scroller->Instantiator = [go]() {
        GameObject* item = ui::build::Child(*go, "Item");
        ui::build::Sprite(*item, "Back", {}, 400, 100, 0);
        return item->AddComponent<ScrollerItem>();
    };
    go->SetActive(true);
    std::vector<int> filled;
    scroller->Initialize(3, [&](ScrollerItem* item) { filled.push_back(item->Index); });
    EXPECT_EQ(filled, (std::vector<int>{0, 1, 2})) << "a list shorter than the pool";
    // The cases share one scroller and run in this order: growth within the pool, growth past its
    // 12 rows, then an empty list, for which the callback must not run and the 12 rows must go
    // off.
    const struct {
        int total;
        std::vector<int> filled;
    } resizes[] = {
        {5, {0, 1, 2, 3, 4}},
        {30, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {0, {}},
    };
    for (const auto& r : resizes) {
        filled.clear();
        scroller->SetTotalSize(r.total);
        EXPECT_EQ(filled, r.filled) << r.total;
        int active = 0;
        for (const auto& item : scroller->Items())
            active += item->GetGameObject()->ActiveSelf() ? 1 : 0;
        EXPECT_EQ(active, static_cast<int>(r.filled.size())) << r.total;
    }
}

TEST_F(PagingTest, APagingViewWithoutACentringComponentIsNeverFrozen) {
    auto* view = MakeView<UIScrollViewSmooth>(ui::UIScrollView::Movement::Horizontal, 400);
    view->GetGameObject()->SetActive(true);
    driver.Step();
    for (const bool next : {true, false}) {
        // m_centerOnChild is null here. A move normally holds scrolling until the centring ends,
        // and with nothing to centre that end would not come.
        view->OnMoveScroll(next);
        driver.RunFor(1.0);
        EXPECT_TRUE(view->scrollEnabled) << next;
    }
}

TEST_F(PagingTest, TheInfiniteScrollbarDrawsTheVisiblePart) {
    GameObject* go = engine::GameObject::Create("Bar");
    auto* bar = go->AddComponent<InfiniteScrollbar>();
    bar->Foreground = ui::build::Sprite(*go, "Thumb", {}, 10, 100, 0);
    bar->Draw(true, 0, 0, 0, 1000);
    EXPECT_EQ(bar->Foreground->drawRegion, (engine::Vector4{0, 0, 1, 1})) << "content that fits: everything";
    // Half the track is thumb; at the start the thumb is at the top (y from the bottom).
    bar->Draw(true, 0, 1000, 0, 1000);
    EXPECT_EQ(bar->Foreground->drawRegion, (engine::Vector4{0, 0.5f, 1, 1}));
    // The range of 1000 plus the view of 1000 makes 2000, so the thumb is 1000 / 2000 = 0.5 long.
    // Position 500 shifts it 0.25 down from the top, to 0.25 to 0.75.
    bar->Draw(true, 0, 1000, 500, 1000);
    EXPECT_EQ(bar->Foreground->drawRegion, (engine::Vector4{0, 0.25f, 1, 0.75f}));
    bar->Draw(false, 0, 1000, 1000, 1000);
    EXPECT_EQ(bar->Foreground->drawRegion, (engine::Vector4{0, 0, 0.5f, 1}));
}

// Hands the presses and drags of a page to the view.
class Forwarder final : public engine::Behaviour {
public:
    ui::UIScrollView* view = nullptr;
    // any_cast throws if the payload is not a bool or a Vector2 respectively. view is used
    // unchecked, so it must be set before the first press.
    bool OnMessage(std::string_view name, const std::any& argument) override {
        if (name == "OnPress") view->Press(std::any_cast<bool>(argument));
        if (name == "OnDrag") view->Drag(std::any_cast<engine::Vector2>(argument));
        return false;
    }
};

class SmoothPagesTest : public PagingTest {
protected:
    void SetUp() override {
        view = MakeView<UIScrollViewSmooth>(ui::UIScrollView::Movement::Horizontal, 400);
        GameObject* go = view->GetGameObject();
        GameObject* grid = ui::build::Child(*go, "Grid");
        for (int i = 0; i < 3; ++i) {
            // Pages lie one view width apart, at 0, 400 and 800, so centring page i puts the view
            // at x = -400 x i.
            GameObject* page = ui::build::Child(*grid, "Page" + std::to_string(i), {400.0f * i, 0, 0});
            ui::build::Collider(*ui::build::Sprite(*page, "Back", {}, 400, 400, 0)->GetGameObject(), 400,
                                400);
            // The Forwarder must sit on the object with the collider, the page's first child,
            // because that is what the pointer hits.
            page->GetTransform()->GetChild(0)->GetGameObject()->AddComponent<Forwarder>()->view = view;
        }
        view->m_centerOnChild = grid->AddComponent<ui::UICenterOnChild>();
        go->SetActive(true);
        driver.Step();
    }
    // Each move gets its own frame. With dx = -300 the pointer passes 580, 520, 460, 400 and 340,
    // and the last two seconds let the centring finish.
    void Swipe(float dx) {
        ui::UICamera::InjectPress({640, 360});
        driver.Step();
        for (int i = 1; i <= 5; ++i) {
            ui::UICamera::InjectMove({640 + dx * static_cast<float>(i) / 5, 360});
            driver.Step();
        }
        ui::UICamera::InjectRelease({640 + dx, 360});
        driver.Step();
        driver.RunFor(2.0);
    }
    std::string Centred() const { return view->CenteredObject() ? view->CenteredObject()->Name() : "none"; }
    UIScrollViewSmooth* view = nullptr;
};

TEST_F(SmoothPagesTest, OneSwipeMovesOnePageWhateverTheFingerDoesAfter) {
    view->OnIndexMoveScroll(0, true);
    EXPECT_EQ(Centred(), "Page0");
    // 300 is less than the page width of 400, yet the swipe must turn a full page.
    Swipe(-300);
    EXPECT_EQ(Centred(), "Page1");
    EXPECT_NEAR(view->GetTransform()->LocalPosition().x, -400, 0.11);
    Swipe(-300);
    Swipe(-300);
    EXPECT_EQ(Centred(), "Page2") << "the last page stays";
    Swipe(300);
    EXPECT_EQ(Centred(), "Page1");
}

TEST_F(SmoothPagesTest, MoveHooksHoldTheViewUntilTheCentringEnds) {
    view->OnIndexMoveScroll(0, true);
    // Without the force flag the move is animated, so scrolling is off right after the call.
    view->OnMoveScroll(true);
    EXPECT_FALSE(view->scrollEnabled);
    driver.RunFor(2.0);
    EXPECT_TRUE(view->scrollEnabled);
    EXPECT_EQ(Centred(), "Page1");
    view->OnMoveScroll(5, true);
    EXPECT_EQ(Centred(), "Page2") << "clamped to the last child, at once with the force flag";
    EXPECT_TRUE(view->scrollEnabled);
    // -4 is clamped to the first child, and the unforced move needs time to arrive.
    view->OnIndexMoveScroll(-4, false);
    driver.RunFor(2.0);
    EXPECT_EQ(Centred(), "Page0");
    view->OnMoveScroll(false);
    driver.RunFor(2.0);
    EXPECT_EQ(Centred(), "Page0") << "CenterOn(false) on the first child keeps it";
    EXPECT_TRUE(view->scrollEnabled);
}

}  // namespace
}  // namespace client
