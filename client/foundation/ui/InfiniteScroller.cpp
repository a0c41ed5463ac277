/*
 * Shows a long list with a small pool of items. Initialize reads the view's direction and pivot,
 * RebuildItems fills the pool, and ResetPosition lays it out from index 0 and sets two scroll
 * thresholds. Update then compares the panel's position with those thresholds and, for each one
 * passed, moves a whole row of items to the other end, renumbers it and hands it to OnItemUpdate.
 * The items vector stays in list order throughout, so its front is the lowest row and its back the
 * highest. Positions are handled along the scroll axis only, through Along and WithAlong.
 */
#include "client/foundation/ui/InfiniteScroller.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/World.h"

namespace client {
namespace {

using Pivot = ui::UIWidget::Pivot;

float Clamp01(float v) {
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

}  // namespace

void ScrollerItem::Initialize() {
    m_object = GetGameObject();
    m_transform = GetTransform();
}

void InfiniteScrollbar::Draw(bool isVertical, float min, float max, float cur, float size) {
    ui::UISprite* fg = Foreground.Get();
    if (!fg) return;
    // The share of the content out of view. With ends 0 and 300 and a view of 100 it is 1 -
    // 100/400 = 0.75, which leaves a bar of 0.25.
    const float s = 1 - size / (std::abs(min - max) + size);
    float lo = 0, hi = 1;
    // Equal ends mean that nothing scrolls: the bar stays full, and the divisions below would be
    // by zero.
    if (min != max) {
        const float t = Clamp01((cur - min) / (max - min));
        const float u = Clamp01((cur - max) / (min - max));
        // Inside the range t + u is 1, so the bar keeps its length while it moves. In the example
        // above, cur = 0 gives the region 0.75 to 1 and cur = 300 gives 0 to 0.25; with descending
        // ends the bar starts at the low side instead.
        if (min > max) {
            lo = s * t;
            hi = 1 - s * u;
        } else {
            lo = s * u;
            hi = 1 - s * t;
        }
    }
    fg->drawRegion = isVertical ? engine::Vector4{0, lo, 1, hi} : engine::Vector4{lo, 0, hi, 1};
}

void InfiniteScroller::Awake() {
    if (!ScrollView) ScrollView = GetComponent<ui::UIScrollView>();
    ui::UIScrollView* view = ScrollView.Get();
    using M = ui::UIScrollView::Movement;
    // Recycling works along one axis, so a view that is missing or moves any other way makes the
    // component remove itself.
    if (!view || (view->movement != M::Horizontal && view->movement != M::Vertical)) {
        engine::Object::Destroy(this);
        return;
    }
    // Row numbers are found by dividing by groupSize, so it must be at least 1.
    if (groupSize <= 0) groupSize = 1;
    panel = view->panel();
    panelTransform = view->GetTransform();
}

bool InfiniteScroller::Vertical() const {
    const ui::UIScrollView* view = ScrollView.Get();
    return view && view->movement == ui::UIScrollView::Movement::Vertical;
}

engine::Vector3 InfiniteScroller::WithAlong(engine::Vector3 v, float a) const {
    if (Vertical())
        v.y = a;
    else
        v.x = a;
    return v;
}

bool InfiniteScroller::IsNegativeSortDirection() const {
    const ui::UIScrollView* view = ScrollView.Get();
    if (!view) return false;
    // Content pinned to the top or to the right grows towards smaller coordinates, and the panel
    // then moves towards larger ones to reveal later rows.
    const Pivot p = view->contentPivot;
    if (Vertical()) return p == Pivot::TopLeft || p == Pivot::Top || p == Pivot::TopRight;
    return p == Pivot::TopRight || p == Pivot::Right || p == Pivot::BottomRight;
}

float InfiniteScroller::GetGroupSortOffset() const {
    const ui::UIScrollView* view = ScrollView.Get();
    if (!view) return 0;
    // Relies on the enum numbering the pivots three to a row. In a vertical view the value 2 gives
    // 2 % 3 = 2, hence an offset of 1, which makes ResetPosition fill a row from the other side.
    const int p = static_cast<int>(view->contentPivot);
    const int part = Vertical() ? p % 3 : p / 3;  // the pivot's column, or its row
    return part == 0 ? 0.0f : part == 1 ? 0.5f : 1.0f;
}

float InfiniteScroller::GetPanelSize() const {
    const ui::UIPanel* p = panel.Get();
    if (!p) return 0;
    const engine::Vector4 r = p->finalClipRegion();
    return Vertical() ? r.w : r.z;
}

void InfiniteScroller::Initialize(int total, std::function<void(ScrollerItem*)> handler) {
    // The direction, offset and item size are read only here and must be set before RebuildItems
    // uses them. A later change of pivot or ItemSize takes effect with another Initialize.
    isNegativeSortDir = IsNegativeSortDirection();
    groupSortOffset = GetGroupSortOffset();
    itemSizeToMoveDir = Vertical() ? ItemSize.y : ItemSize.x;
    OnItemUpdate = std::move(handler);
    totalSize = total;
    RebuildItems();
}

void InfiniteScroller::SetTotalSize(int total) {
    totalSize = total;
    RebuildItems();
}

void InfiniteScroller::SetGroupSize(int group) {
    if (group <= 0) return;
    groupSize = group;
    RebuildItems();
}

void InfiniteScroller::RebuildItems() {
    // Still 0 before Initialize, so an earlier SetTotalSize or SetGroupSize only stores its value.
    if (itemSizeToMoveDir <= 0) return;
    // A panel of 450 with items of 100 needs 5 rows; the two spare rows make 7, so groups of 2
    // need 14 items. The pool only grows: a smaller need leaves the extra items in place.
    const int rows = static_cast<int>(std::ceil(GetPanelSize() / itemSizeToMoveDir));
    const std::size_t needed = static_cast<std::size_t>(std::max(0, (rows + 2) * groupSize));
    while (items.size() < needed) {
        ScrollerItem* item = nullptr;
        if (const engine::GameObject* prefab = Prefab.Get()) {
            auto* copy =
                dynamic_cast<engine::GameObject*>(engine::World::Current().Clone(*prefab, GetTransform()));
            item = copy ? copy->GetComponent<ScrollerItem>() : nullptr;
        } else if (Instantiator) {
            item = Instantiator();
        }
        // Leaving the loop matters, since a source that yields no item would never let the pool
        // reach the needed size.
        if (!item) break;  // nothing to make items from
        item->Initialize();
        items.emplace_back(item);
    }
    for (std::size_t i = 0; i < items.size(); ++i)
        if (ScrollerItem* item = items[i].Get())
            item->GetGameObject()->SetActive(static_cast<int>(i) < totalSize);
    ResetPosition();
}

void InfiniteScroller::ResetPosition() {
    if (items.empty() || !ScrollView) return;
    // The last row's number, rounded down: 14 items in groups of 2 give 6, that is rows 0 to 6.
    const int lastRow = (static_cast<int>(items.size()) - 1) / groupSize;
    const float a = groupSortOffset == 1 ? -1.0f : 1.0f;
    const float c = isNegativeSortDir ? -1.0f : 1.0f;
    for (int i = 0; i <= lastRow; ++i) {
        for (int j = 0; j < groupSize; ++j) {
            const int index = j + i * groupSize;
            const auto k = static_cast<std::size_t>(index);
            if (k >= items.size()) break;
            ScrollerItem* item = items[k].Get();
            if (!item) continue;
            // Numbers follow the pool order, so whatever rows the items showed before, the list
            // starts again at 0.
            item->Index = static_cast<int>(k);
            engine::Vector3 pos;
            if (Vertical()) {
                // Centres the row on 0: three items 100 wide start at -100 and stand at -100, 0
                // and 100. With an offset of 1 both the base and the step change sign, giving 100,
                // 0 and -100.
                float base = -(ItemSize.x * static_cast<float>(groupSize - 1) * 0.5f);
                if (groupSortOffset == 1) base = -base;
                pos = {base + a * ItemSize.x * static_cast<float>(j), c * ItemSize.y * static_cast<float>(i),
                       0};
            } else {
                // Across a horizontal view each column is centred and filled from the top.
                float base = ItemSize.y * static_cast<float>(groupSize - 1) * 0.5f;
                if (groupSortOffset == 1) base = -base;
                pos = {c * ItemSize.x * static_cast<float>(i), base - a * ItemSize.y * static_cast<float>(j),
                       0};
            }
            item->GetTransform()->SetLocalPosition(pos);
            item->Position = Along(pos);
        }
    }
    // The view must be reset before the panel's position is read, because that position becomes
    // the origin for the thresholds, the scroll bar and FocusOnChild.
    ScrollView->ResetPosition();
    originPosition = lastPosition = Along(panelTransform->LocalPosition());
    ResetBoundPositions();
    UpdateItems();
}

void InfiniteScroller::ResetBoundPositions() {
    // The thresholds lie half an item and one and a half items from the origin, on the side the
    // panel moves to as the list advances. With a top pivot, origin 0 and size 100 they are 50 and
    // 150; passing 150 shifts them to 150 and 250.
    const float s = isNegativeSortDir ? itemSizeToMoveDir : -itemSizeToMoveDir;
    boundPositions[0] = originPosition + 0.5f * s;
    boundPositions[1] = originPosition + 1.5f * s;
    boundIndex = 0;
}

void InfiniteScroller::UpdateItems() {
    for (const auto& item : items)
        UpdateItem(item.Get());
}

void InfiniteScroller::UpdateItem(ScrollerItem* item) {
    if (!item) return;
    // A recycled row can reach past the end of the list, as when 15 items stand in groups of 2 and
    // the last row has one number too many. Such an item is hidden and the handler never sees it.
    if (item->Index < 0 || item->Index >= totalSize) {
        item->GetGameObject()->SetActive(false);
        return;
    }
    item->GetGameObject()->SetActive(true);
    if (OnItemUpdate) OnItemUpdate(item);
}

void InfiniteScroller::IncrementBoundPositions(float signDirection, bool increaseBoundIndex) {
    boundPositions[0] += itemSizeToMoveDir * signDirection;
    boundPositions[1] += itemSizeToMoveDir * signDirection;
    boundIndex += increaseBoundIndex ? 1 : -1;
}

void InfiniteScroller::SetFirstItemToLast(float signDirection) {
    const std::size_t g = static_cast<std::size_t>(groupSize), n = items.size();
    if (g > n) return;
    // Both end rows are copied before the rotation, which changes what stands at the front and
    // back of items.
    firstItems.assign(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(g));
    lastItems.assign(items.end() - static_cast<std::ptrdiff_t>(g), items.end());
    std::rotate(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(g), items.end());
    for (std::size_t j = 0; j < g; ++j) {
        ScrollerItem* moved = firstItems[j].Get();
        const ScrollerItem* last = lastItems[j].Get();
        if (!moved || !last) continue;
        // Each item continues the column of its counterpart in the old last row: after 12 and 13
        // in groups of 2 come 14 and 15. Taking the counterpart's position keeps the place across
        // the row and changes only the scroll axis.
        moved->Index = last->Index + groupSize;
        const engine::Vector3 p = last->GetTransform()->LocalPosition();
        moved->GetTransform()->SetLocalPosition(WithAlong(p, Along(p) + itemSizeToMoveDir * signDirection));
        moved->Position = Along(moved->GetTransform()->LocalPosition());
        UpdateItem(moved);
    }
    firstItems.clear();
    lastItems.clear();
}

// The mirror of SetFirstItemToLast: the back row goes to the front and takes the numbers below the
// old first row, so 14 and 15 become 2 and 3 when the first row holds 4 and 5.
void InfiniteScroller::SetLastItemToFirst(float signDirection) {
    const std::size_t g = static_cast<std::size_t>(groupSize), n = items.size();
    if (g > n) return;
    firstItems.assign(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(g));
    lastItems.assign(items.end() - static_cast<std::ptrdiff_t>(g), items.end());
    std::rotate(items.begin(), items.end() - static_cast<std::ptrdiff_t>(g), items.end());
    for (std::size_t j = 0; j < g; ++j) {
        ScrollerItem* moved = lastItems[j].Get();
        const ScrollerItem* first = firstItems[j].Get();
        if (!moved || !first) continue;
        moved->Index = first->Index - groupSize;
        const engine::Vector3 p = first->GetTransform()->LocalPosition();
        moved->GetTransform()->SetLocalPosition(WithAlong(p, Along(p) + itemSizeToMoveDir * signDirection));
        moved->Position = Along(moved->GetTransform()->LocalPosition());
        UpdateItem(moved);
    }
    firstItems.clear();
    lastItems.clear();
}

void InfiniteScroller::Update() {
    if (!panelTransform || items.empty()) return;
    const int spare = totalSize - static_cast<int>(items.size());
    // When the pool covers the whole list no row needs to move, and only the bar follows the
    // scrolling.
    if (spare < 1) {
        UpdateScrollbar();
        return;
    }
    const float p = Along(panelTransform->LocalPosition());
    const float d = p - lastPosition;
    if (d == 0) {
        UpdateScrollbar();
        return;
    }
    // With negative sorting the panel's coordinate grows as the list advances, so a falling one
    // means going back; otherwise it is the reverse.
    const bool backward = isNegativeSortDir ? d < 0 : d > 0;
    if (backward) {
        // No row has been moved forward yet, so there is none to bring back. The position is still
        // stored, or the next frame would measure its direction from an old one.
        if (boundIndex < 1) {
            lastPosition = p;
            UpdateScrollbar();
            return;
        }
        while (isNegativeSortDir ? p < boundPositions[0] : p > boundPositions[0]) {
            IncrementBoundPositions(isNegativeSortDir ? -1.0f : 1.0f, false);
            // The row is placed against the direction in which later rows lie, hence the sign
            // opposite to that of the threshold step.
            SetLastItemToFirst(isNegativeSortDir ? 1.0f : -1.0f);
            if (boundIndex <= 0) break;
        }
    } else {
        if (boundIndex >= spare) {
            lastPosition = p;
            UpdateScrollbar();
            return;
        }
        // A loop, because one frame can pass several rows. From thresholds 50 and 150 a jump to
        // 420 makes three steps, to 350 and 450, and moves three rows.
        while (isNegativeSortDir ? p > boundPositions[1] : p < boundPositions[1]) {
            IncrementBoundPositions(isNegativeSortDir ? 1.0f : -1.0f, true);
            SetFirstItemToLast(isNegativeSortDir ? -1.0f : 1.0f);
            if (boundIndex >= spare) break;
        }
    }
    // The items have changed places, so the view must work out its content bounds anew.
    ScrollView->InvalidateBounds();
    lastPosition = p;
    UpdateScrollbar();
}

void InfiniteScroller::UpdateScrollbar() {
    InfiniteScrollbar* bar = Scrollbar.Get();
    if (!bar || !panelTransform) return;
    const float size = itemSizeToMoveDir;
    // Rounds up to whole rows: 15 items in groups of 2 take 8 rows. At size 100 and a view of 450
    // the panel can travel 350; content that fits leaves both ends equal and so a full bar.
    const int rows = (totalSize - 1) / groupSize + 1;
    const float length = size * static_cast<float>(rows);
    const float view = GetPanelSize();
    float end = originPosition;
    if (view < length)
        end = isNegativeSortDir ? originPosition + (length - view) : originPosition - (length - view);
    bar->Draw(Vertical(), originPosition, end, Along(panelTransform->LocalPosition()), view);
}

void InfiniteScroller::FocusOnChild(int index) {
    ui::SpringPanel* spring = Springer.Get();
    if (!spring || !panelTransform || totalSize <= 0) return;
    spring->SetEnabled(false);
    const float c = isNegativeSortDir ? -1.0f : 1.0f;
    const int lastRow = (totalSize - 1) / groupSize;
    // An index outside the list goes to the nearest row instead of failing.
    const int row = std::clamp(index / groupSize, 0, lastRow);
    const float view = GetPanelSize(), size = itemSizeToMoveDir;
    // Puts the row's middle at the view's middle. With one item per row, a top pivot, origin 0, a
    // view of 450 and size 100, row 5 gives -(225 - 500 - 50) = 325, while row 0 gives -175 and is
    // held at 0.
    float target = originPosition + c * (view * 0.5f - size * static_cast<float>(row) - size * 0.5f);
    const float limit = originPosition + c * (view - size * static_cast<float>(totalSize));
    if (!isNegativeSortDir) {
        // The smaller of limit and origin serves as the lower bound because a list shorter than
        // the view puts limit above origin, and std::clamp needs its bounds in order.
        target = std::clamp(target, std::min(limit, originPosition), originPosition);
    } else {
        if (target < originPosition) target = originPosition;
        if (target > limit) target = limit;
    }
    spring->target = WithAlong(panelTransform->LocalPosition(), target);
    spring->SetEnabled(true);
}

}  // namespace client
