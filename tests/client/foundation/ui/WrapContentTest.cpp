/*
 * Tests a list that shows many entries through a small pool of reused rows, together with its
 * scroll view, scroll bar, drag forwarders and a table layout. The fixture wires up a view while
 * it is inactive, then activates it and steps one frame so that the components start with their
 * settings in place. Tests then drag by injected input or call ResetContents and RefreshContents,
 * let driver run, and read the row names, which are the indices of the entries shown. The last two
 * tests build extra objects of their own under the camera.
 */
#include <gtest/gtest.h>

#include "client/foundation/ui/CustomDragScrollView.h"
#include "client/foundation/ui/CustomScrollView.h"
#include "client/foundation/ui/CustomUITable.h"
#include "client/foundation/ui/CustomUIWrapContent.h"
#include "platform/ui/UIScrollBar.h"
#include "tests/client/foundation/ui/PopupFixture.h"

namespace client {
namespace {

using engine::GameObject;
using Wrap = CustomUIWrapContent::WrapContentMoveTypes;

// A vertical recycling list with a top pivot: a 200 x 300 view at the screen's centre over a pool of
// five 200 x 100 rows, each with a drag forwarder.
class WrapContentTest : public ::testing::Test, public test::PopupFixture {
protected:
    void SetUp() override {
        view = ui::build::Child(*camera, "View");
        // The view stays inactive until it is fully wired, so the components do not start before
        // their sizes, targets and callbacks are set.
        view->SetActive(false);
        panel = ui::build::Panel(*view, 3);
        panel->clipping = ui::UIPanel::Clipping::SoftClip;
        panel->clipSoftness = {0, 0};
        panel->baseClipRegion = {0, 0, 200, 300};
        scroll = view->AddComponent<CustomScrollView>();
        scroll->movement = ui::UIScrollView::Movement::Vertical;
        scroll->contentPivot = ui::UIWidget::Pivot::Top;
        scroll->verticalScrollBar = engine::GameObject::Create("Bar")->AddComponent<ui::UIScrollBar>();
        // The view is 300 high and centred, so its top edge is at 150. A row 100 high placed at y
        // = 100 reaches from 50 to 150 and touches that edge.
        GameObject* list = ui::build::Child(*view, "List", {0, 100, 0});
        wrap = list->AddComponent<CustomUIWrapContent>();
        wrap->itemSize = 100;
        wrap->maxIndex = 20;
        scroll->targetWrapContent = wrap;
        for (int i = 0; i < 5; ++i) {
            GameObject* row = ui::build::Child(*list, "Row");
            ui::build::Sprite(*row, "Back", {}, 200, 100, 0);
            ui::build::Collider(*row, 200, 100);
            row->AddComponent<CustomDragScrollView>();
        }
        // Records which pool slot was filled with which entry. Tests clear the list before an
        // action to see only the refills it caused.
        wrap->onInitializeItem = [this](GameObject*, int wrapIndex, int realIndex) {
            filled.emplace_back(wrapIndex, realIndex);
        };
        view->SetActive(true);
        driver.Step();
    }
    // An inactive row is listed as "-", so the result keeps one item for each pool slot and shows
    // which ones are unused.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (engine::Transform* t : wrap->Pool())
            out.push_back(t->GetGameObject()->ActiveSelf() ? t->GetGameObject()->Name() : "-");
        return out;
    }
    // The pointer starts at the screen's centre and moves in ten parts with a frame after each.
    // For 250 that is 25 per frame, a quarter of a row, so the list can wrap rows along the way
    // instead of facing one large jump.
    void Drag(float dy) {
        ui::UICamera::InjectPress({640, 360});
        driver.Step();
        for (int i = 1; i <= 10; ++i) {
            ui::UICamera::InjectMove({640, 360 + dy * static_cast<float>(i) / 10});
            driver.Step();
        }
        ui::UICamera::InjectRelease({640, 360 + dy});
        driver.Step();
    }
    GameObject* view = nullptr;
    ui::UIPanel* panel = nullptr;
    CustomScrollView* scroll = nullptr;
    CustomUIWrapContent* wrap = nullptr;
    std::vector<std::pair<int, int>> filled;
};

TEST_F(WrapContentTest, ThePoolIsNamedByRealIndexAndDragsRefillItBothWays) {
    EXPECT_EQ(Names(), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    EXPECT_FLOAT_EQ(wrap->Pool()[3]->LocalPosition().y, -300) << "a top pivot grows downwards";
    // The first filling would otherwise be counted among the refills checked below.
    filled.clear();
    Drag(250);  // the content moves up: the top rows wrap to the bottom
    EXPECT_FALSE(filled.empty());
    for (const auto& [wrapIndex, realIndex] : filled)
        EXPECT_GE(realIndex, 5) << wrapIndex;
    const std::vector<std::string> down = Names();
    EXPECT_NE(std::find(down.begin(), down.end(), "5"), down.end());
    filled.clear();
    Drag(-250);
    for (const auto& [wrapIndex, realIndex] : filled)
        EXPECT_LT(realIndex, 5) << wrapIndex;
    // Gives any movement left after the release time to settle before the exact names are
    // compared.
    driver.RunFor(1.0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
}

TEST_F(WrapContentTest, RealIndicesByPivotAndLayout) {
    struct Case {
        ui::UIWidget::Pivot pivot;
        int columnLimit;
        engine::Vector3 pos;
        int expected;
    };
    using P = ui::UIWidget::Pivot;
    // The distance from the start is divided by the row size and rounded, halves to the even
    // neighbour: 250 gives 2 and 350 gives 4. With three columns the index is row x 3 + column, so
    // {200, -100} is 1 x 3 + 2 = 5. Bottom pivots count upwards, and the plain left pivot yields 0
    // here.
    const Case cases[] = {
        {P::Top, 0, {0, -300, 0}, 3},       {P::Bottom, 0, {0, 300, 0}, 3},
        {P::Top, 0, {0, -250, 0}, 2},       {P::Top, 0, {0, -350, 0}, 4},
        {P::TopLeft, 3, {200, -100, 0}, 5}, {P::BottomLeft, 3, {100, 200, 0}, 7},
        {P::Center, 3, {100, -100, 0}, 4},  {P::Left, 3, {100, -100, 0}, 0},
    };
    for (const Case& c : cases) {
        scroll->contentPivot = c.pivot;
        wrap->columnLimit = c.columnLimit;
        wrap->otherItemSize = 100;
        EXPECT_EQ(wrap->GetRealIndex(c.pos), c.expected) << static_cast<int>(c.pivot) << " " << c.pos.y;
    }
}

TEST_F(WrapContentTest, ResetContentsSendsTheCountAndMovesAfterAFrame) {
    int called = 0;
    wrap->ResetContents(
        12, 8, Wrap::LeftorTop, [&] { ++called; }, false, 8, 0.02f);
    // Twelve entries of 100 make 1200. The scroll view has this length at once, while the list's
    // move waits for later frames.
    EXPECT_EQ(scroll->MaxSize(), 1200) << "the count arrived by name";
    EXPECT_EQ(wrap->GetTransform()->LocalPosition().z, -10000) << "out of view while re-laid";
    driver.RunFor(0.1);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(wrap->GetTransform()->LocalPosition().z, 0);
    // Entry 8 starts 8 x 100 = 800 below the first one, so the view has to rise by 800 to bring it
    // to the top.
    EXPECT_NEAR(view->GetTransform()->LocalPosition().y, 800, 0.5)
        << "entry 8 at the top, in half-screen steps";
    const std::vector<std::string> names = Names();
    EXPECT_NE(std::find(names.begin(), names.end(), "8"), names.end());

    // An empty list has no entry 3 to move to, yet the callback must still come, or a caller
    // waiting for it would hang.
    wrap->ResetContents(
        0, 3, Wrap::Center, [&] { ++called; }, false, 8, 0);
    EXPECT_EQ(Names(), std::vector<std::string>{}) << "a count of 0 pools nothing";
    driver.RunFor(0.1);
    EXPECT_EQ(called, 2) << "and still calls back";

    // Three rows of 100 fill the 300 high view exactly, so there is nothing to scroll even though
    // a spring move is requested. The pool also holds no more rows than there are entries.
    wrap->ResetContents(
        3, 2, Wrap::Center, [&] { ++called; }, true, 8, 0);
    driver.RunFor(0.1);
    EXPECT_EQ(called, 3) << "everything fits: the spring move calls back at once";
    EXPECT_EQ(Names(), (std::vector<std::string>{"0", "1", "2"}));
}

TEST_F(WrapContentTest, TheSpringMoveBringsTheEntryToTheCentre) {
    int called = 0;
    // Entry 10 lies at 100 - 10 x 100 = -900 inside the view, so raising the view by 900 puts it
    // at the centre. The callback waits for the spring to arrive: not yet called after 0.05 s,
    // called once by the end.
    wrap->ResetContents(
        20, 10, Wrap::Center, [&] { ++called; }, true, 8, 0);
    driver.RunFor(0.05);
    EXPECT_EQ(called, 0);
    driver.RunFor(3.0);
    EXPECT_EQ(called, 1);
    // visible 3, half 2, c 11: base + 100 x (11 - 2).
    EXPECT_NEAR(view->GetTransform()->LocalPosition().y, 900, 0.2);
}

TEST_F(WrapContentTest, RefreshingWithFewerEntriesKeepsTheLastOneLast) {
    // With entry 17 at the bottom, rows 15 to 17 fill the view, an offset of 1500. Ten entries
    // allow just 10 x 100 - 300 = 700, so the refresh has to bring the view back and rename the
    // rows to indices below 10.
    wrap->ResetContents(20, 17, Wrap::RightorBottom, nullptr, false, 8, 0);
    driver.RunFor(0.1);
    wrap->RefreshContents(10);
    driver.RunFor(2.0);
    const std::vector<std::string> names = Names();
    EXPECT_NE(std::find(names.begin(), names.end(), "9"), names.end());
    // Unused slots are skipped because stoi throws on "-".
    for (const std::string& n : names)
        if (n != "-") {
            EXPECT_LT(std::stoi(n), 10);
        }
    EXPECT_LT(view->GetTransform()->LocalPosition().y, 1500) << "the spring pulled the view back";
}

TEST_F(WrapContentTest, AllInactiveChildrenRefreshFromIndexZero) {
    // With no active row there is no index to carry on from, so the refresh begins at 0. Four
    // entries in a pool of five leave the last row inactive but still in the pool.
    for (engine::Transform* t : wrap->GetTransform()->Children())
        t->GetGameObject()->SetActive(false);
    wrap->RefreshContents(4);
    EXPECT_EQ(Names(), (std::vector<std::string>{"0", "1", "2", "3", "-"}));
}

TEST_F(WrapContentTest, AnAnchoredPanelPlacesTheListAfterADelay) {
    GameObject* other = ui::build::Child(*camera, "Other");
    other->SetActive(false);
    ui::UIPanel* p = ui::build::Panel(*other, 1);
    p->isAnchored = true;
    auto* list = ui::build::Child(*other, "List")->AddComponent<CustomUIWrapContent>();
    other->SetActive(true);
    driver.Step();  // the list sets itself up when it starts
    // The placement is a delayed call looked up by its name. It is still pending 0.03 s later and
    // has run after a further 0.04 s.
    EXPECT_TRUE(list->IsInvoking("CalcAnchorPos"));
    driver.RunFor(0.03);
    EXPECT_TRUE(list->IsInvoking("CalcAnchorPos"));
    driver.RunFor(0.04);
    EXPECT_FALSE(list->IsInvoking("CalcAnchorPos"));
}

TEST_F(WrapContentTest, TheCentreItemNeedsAPool) {
    // Moving the list from y = 100 to 0 takes row 0 from the top of the view to its centre.
    wrap->GetTransform()->SetLocalPosition({0, 0, 0});
    EXPECT_EQ(wrap->GetCenterItem()->Name(), "0") << "row 0 sits on the view's centre";
    // A count of 0 empties the pool, and the centre item must then be null and not a row from
    // before.
    wrap->ResetContents(0, 0, Wrap::Center, nullptr, false, 8, 0);
    EXPECT_EQ(wrap->GetCenterItem(), nullptr);
    EXPECT_FALSE(wrap->IsScrollCompleted()) << "always false on a vertical list";
}

TEST_F(WrapContentTest, TheBarShowsTheWholeListLength) {
    struct Case {
        int count, columns;
        float maxSize;
    };
    // Entries are grouped into rows, and a partly filled row counts in full: 7 entries in 3
    // columns need 3 rows, or 300, and 6 need 2. A column limit of 0 means one entry per row.
    const Case cases[] = {{7, 3, 300}, {6, 3, 200}, {7, 0, 700}};
    for (const Case& c : cases) {
        wrap->columnLimit = c.columns;
        scroll->OnUpdateItemCount(c.count);
        EXPECT_EQ(scroll->MaxSize(), c.maxSize) << c.count << "/" << c.columns;
    }
    wrap->columnLimit = 0;
    wrap->ResetContents(20, 0, Wrap::Center, nullptr, false, 8, 0);
    driver.RunFor(0.1);
    // The cast holds because SetUp created this bar as a UIScrollBar.
    auto* bar = static_cast<ui::UIScrollBar*>(scroll->verticalScrollBar.Get());
    scroll->UpdateScrollbars(true);
    EXPECT_FLOAT_EQ(bar->value(), 0);
    // A bar sized from the five pooled rows would be near 300 / 500 = 0.6. The expected share is
    // about 0.14, which tells the two apart.
    EXPECT_NEAR(bar->barSize(), 300.0f / 2150.0f, 0.001f) << "the whole list, not the pool";
    wrap->ResetContents(1, 0, Wrap::Center, nullptr, false, 8, 0);
    driver.RunFor(0.1);
    scroll->UpdateScrollbars(true);
    EXPECT_FLOAT_EQ(bar->value(), 0) << "fits, top pivot";
    EXPECT_FLOAT_EQ(bar->barSize(), 1);
}

TEST_F(WrapContentTest, TheFirstDragChoosesOneOfTwoViews) {
    auto makeView = [&](const char* name, ui::UIScrollView::Movement m) {
        GameObject* go = ui::build::Child(*camera, name);
        ui::UIPanel* p = ui::build::Panel(*go, 1);
        p->clipping = ui::UIPanel::Clipping::SoftClip;
        p->clipSoftness = {0, 0};
        p->baseClipRegion = {0, 0, 100, 100};
        auto* v = go->AddComponent<ui::UIScrollView>();
        v->movement = m;
        ui::build::Sprite(*go, "Content", {}, 1000, 1000, 0);
        return v;
    };
    auto* horizontal = makeView("H", ui::UIScrollView::Movement::Horizontal);
    auto* vertical = makeView("V", ui::UIScrollView::Movement::Vertical);
    GameObject* cell = ui::build::Child(*vertical->GetGameObject(), "Cell");
    // The cell is kept inactive until both views are assigned, so the forwarder does not start
    // without them.
    cell->SetActive(false);
    auto* both = cell->AddComponent<CustomDragScrollViewBoth>();
    both->verticalScrollView = vertical;
    both->horizontalScrollView = horizontal;
    cell->SetActive(true);
    struct Case {
        engine::Vector2 first;
        bool verticalChosen;
    };
    // The larger part of the first drag decides: {3, 5} is mostly vertical, and a tie such as {5,
    // 5} goes to the horizontal view. The later {50, 50} is a tie as well and would pick the
    // horizontal view if it were judged afresh, so the vertical case shows that the choice holds
    // until release.
    for (const Case& c : {Case{{3, 5}, true}, Case{{5, 5}, false}}) {
        both->OnPress(true);
        both->OnDrag(c.first);
        both->OnDrag({50, 50});
        EXPECT_EQ(both->CurrentScroll(),
                  c.verticalChosen ? static_cast<ui::UIScrollView*>(vertical) : horizontal);
        both->OnPress(false);
        EXPECT_EQ(both->CurrentScroll(), nullptr);
    }
}

TEST_F(WrapContentTest, TheTableLaysOutCollidedChildrenOnlyAndSortsThem) {
    GameObject* tableObject = ui::build::Child(*camera, "Table");
    auto* table = tableObject->AddComponent<CustomUITable>();
    table->columns = 2;
    table->sorting = CustomUITable::Sorting::Custom;  // no custom sort: by name
    // The cells are created out of name order and far from their places, so the expected positions
    // can only come from sorting and laying them out.
    for (const char* name : {"c", "a", "b"}) {
        GameObject* cell = ui::build::Child(*tableObject, name, {999, 999, 0});
        ui::build::Sprite(*cell, "Back", {}, 100, 50, 0)->pivot = ui::UIWidget::Pivot::TopLeft;
        ui::build::Collider(*cell, 100, 50);
    }
    GameObject* loose = ui::build::Child(*tableObject, "loose", {7, 7, 0});
    ui::build::Sprite(*loose, "Back", {}, 10, 10, 0);
    // The layout must also work on a disabled table: setting repositionNow gets it done by the end
    // of the next frame, exactly once, and the table is still disabled afterwards.
    table->SetEnabled(false);
    int repositioned = 0;
    table->onReposition = [&] { ++repositioned; };
    table->repositionNow(true);
    EXPECT_EQ(repositioned, 0) << "laid out at the end of the frame";
    driver.Step();
    EXPECT_EQ(repositioned, 1);
    EXPECT_FALSE(table->Enabled());
    const auto pos = [&](const char* name) {
        return tableObject->GetTransform()->Find(name)->LocalPosition();
    };
    // Cells are 100 x 50 with a top-left pivot. In two columns, "b" goes one width to the right
    // and "c" starts the second row, 50 lower.
    EXPECT_EQ(pos("a"), (engine::Vector3{0, 0, 0}));
    EXPECT_EQ(pos("b"), (engine::Vector3{100, 0, 0}));
    EXPECT_EQ(pos("c"), (engine::Vector3{0, -50, 0}));
    EXPECT_EQ(pos("loose"), (engine::Vector3{7, 7, 0})) << "no collider: never moved";
}

}  // namespace
}  // namespace client
