/*
 * Shows a long list with a small pool of child objects, moving those that leave one end of the
 * view to the other end and filling them again. An item's index isn't stored: GetRealIndex derives
 * it from the local position, so it must stay the inverse of ResetChildPositions. Awaken finds the
 * panel and scroll view and listens for clip moves, and each move runs WrapContent, which shifts
 * children and passes them to UpdateItem. ResetContents, RefreshContents and SetCenter set new
 * contents; they raise mFirstTime around WrapContent so that children which stay in place are
 * filled too. Scrolling to an item runs in coroutines, whose handles go back to 0 when they end.
 */
#include "client/foundation/ui/CustomUIWrapContent.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "client/foundation/UtilCoroutine.h"
#include "platform/engine/Application.h"
#include "platform/engine/Collider.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/SpringPanel.h"
#include "platform/ui/UIBounds.h"

namespace client {
namespace {

int Round(float v) {
    return static_cast<int>(std::nearbyint(v));  // halves to the even neighbour
}

bool HasCollider(const engine::Transform* t) {
    return t->GetGameObject()->GetComponent<engine::Collider>() != nullptr;
}

}  // namespace

// Drops references whose object is gone, so a place in this list can differ from the place in
// mChildren. The pool index given to onInitializeItem is the place in this list.
std::vector<engine::Transform*> CustomUIWrapContent::Pool() const {
    std::vector<engine::Transform*> out;
    for (const auto& ref : mChildren)
        if (engine::Transform* t = ref.Get()) out.push_back(t);
    return out;
}

std::vector<engine::Transform*> CustomUIWrapContent::CollidedChildren() const {
    std::vector<engine::Transform*> out;
    for (engine::Transform* child : GetTransform()->Children())
        if (HasCollider(child)) out.push_back(child);
    return out;
}

int CustomUIWrapContent::Pivot() const {
    const ui::UIScrollView* sv = mScroll.Get();
    return sv ? static_cast<int>(sv->contentPivot) : 0;
}

// True when indices grow towards negative coordinates: leftwards in a horizontal list, downwards
// in a vertical one. Layout and GetRealIndex both rely on it, so a change here affects both.
bool CustomUIWrapContent::Flips() const {
    const int p = Pivot();
    return mHorizontal ? (p == 2 || p == 5 || p == 8) : (p == 0 || p == 1 || p == 2);
}

// True when the cells of a grid line are spread evenly about zero. ResetChildPositions subtracts
// the half size for these pivots and GetRealIndex has to undo it.
bool CustomUIWrapContent::CentresRows() const {
    const int p = Pivot();
    return mHorizontal ? (p == 3 || p == 5) : (p == 1 || p == 4 || p == 7);
}

// Length of the visible area along the scroll axis: the clip region holds its width in z and its
// height in w. Gives 0 without a panel.
float CustomUIWrapContent::ViewAlong() const {
    const ui::UIPanel* p = mPanel.Get();
    if (!p) return 0;
    const engine::Vector4 r = p->finalClipRegion();
    return mHorizontal ? r.z : r.w;
}

// ---- Set-up.

void CustomUIWrapContent::Awake() {
    // ScrollModifier moves the list out of view and needs this position to bring it back.
    mOriPos = GetTransform()->LocalPosition();
}

// Succeeds if the nearest panel above also carries a scroll view that moves along one axis.
// Otherwise it falls back to a panel on the direct parent, leaves mHorizontal as it was and
// returns false, though mPanel and mScroll may still be set.
bool CustomUIWrapContent::CacheScrollView() {
    mTrans = GetTransform();
    mPanel = GetGameObject()->GetComponentInParent<ui::UIPanel>(true);
    mScroll = mPanel ? mPanel->GetComponent<ui::UIScrollView>() : nullptr;
    using M = ui::UIScrollView::Movement;
    if (mScroll && (mScroll->movement == M::Horizontal || mScroll->movement == M::Vertical)) {
        mHorizontal = mScroll->movement == M::Horizontal;
        return true;
    }
    const engine::Transform* parent = GetTransform()->Parent();
    mPanel = parent ? parent->GetGameObject()->GetComponent<ui::UIPanel>() : nullptr;
    mScroll = mPanel ? mPanel->GetComponent<ui::UIScrollView>() : nullptr;
    return false;
}

// Takes the pool order from where the children now stand, left to right or top to bottom, then
// lays them out evenly from index 0. Without a single-axis scroll view the pool is left untouched.
void CustomUIWrapContent::SortBasedOnScrollMovement() {
    if (!CacheScrollView()) return;
    std::vector<engine::Transform*> pool = CollidedChildren();
    if (mHorizontal)
        std::stable_sort(pool.begin(), pool.end(),
                         [](const engine::Transform* a, const engine::Transform* b) {
                             return a->LocalPosition().x < b->LocalPosition().x;
                         });
    else
        std::stable_sort(pool.begin(), pool.end(),
                         [](const engine::Transform* a, const engine::Transform* b) {
                             return a->LocalPosition().y > b->LocalPosition().y;
                         });
    mChildren.assign(pool.begin(), pool.end());
    ResetChildPositions(pool, 0);
}

void CustomUIWrapContent::Awaken(bool is_first) {
    // A found panel marks the set-up as done, which keeps the clip listener from being added
    // twice. With no panel there is no scroll view and so no listener either, and a later call can
    // try again.
    if (mPanel) return;
    CacheScrollView();
    if (is_first) {
        SortBasedOnScrollMovement();
        WrapContent();
        mFirstTime = false;
    } else if (mChildren.empty()) {
        // The layout is left to the caller here; ResetContents, RefreshContents and SetCenter each
        // go on to place the children themselves.
        const std::vector<engine::Transform*> pool = CollidedChildren();
        mChildren.assign(pool.begin(), pool.end());
    }
    if (const std::vector<engine::Transform*> pool = Pool(); !pool.empty())
        mTransWrapContent = pool.front()->Parent();
    if (ui::UIScrollView* sv = mScroll.Get()) {
        m_onMove = [this](ui::UIPanel* panel) { OnMove(panel); };
        if (ui::UIPanel* viewPanel = sv->panel()) viewPanel->onClipMove.Add(m_onMove);
    }
    // With 3 columns of 100 this is 100, so a centred row has its cells at -100, 0 and 100.
    if (columnLimit > 1)
        mColumnLimitedHalfSize =
            static_cast<float>(otherItemSize) * static_cast<float>(columnLimit - 1) * 0.5f;
    // The resting position and clip offset are the reference for later work: ResetPosition and
    // SetCenter return to them, and the spring scroll measures its target from mDefaultPos.
    if (const ui::UIScrollView* sv = mScroll.Get()) mDefaultPos = sv->GetTransform()->LocalPosition();
    if (const ui::UIPanel* p = mPanel.Get()) {
        mDefaultOffset = p->clipOffset();
        if (p->isAnchored) {
            // An anchored panel gets its default position corrected a moment later by
            // CalcAnchorPos. Cancelling first leaves no more than one such call pending.
            CancelInvoke("CalcAnchorPos");
            Invoke("CalcAnchorPos", 0.05f, [this] { CalcAnchorPos(); });
        }
    }
}

// Wrapping comes first, so onMoveItem sees the children in their new places.
void CustomUIWrapContent::OnMove(ui::UIPanel* /*panel*/) {
    WrapContent();
    if (onMoveItem) onMoveItem();
}

// ---- Layout and indices.

void CustomUIWrapContent::ResetChildPositions(const std::vector<engine::Transform*>& list,
                                              int target_start_index) {
    const float flip = Flips() ? -1.0f : 1.0f;
    for (std::size_t i = 0; i < list.size(); ++i) {
        engine::Vector3 pos;
        if (columnLimit < 2) {
            // With itemSize 100, a start index of 3 and flipping, the first two children go to
            // -300 and -400.
            const float along = static_cast<float>(target_start_index + static_cast<int>(i)) *
                                static_cast<float>(itemSize) * flip;
            pos = mHorizontal ? engine::Vector3{along, 0, 0} : engine::Vector3{0, along, 0};
        } else {
            const int r = static_cast<int>(i) / columnLimit, c = static_cast<int>(i) % columnLimit;
            const float along = static_cast<float>(r) * static_cast<float>(itemSize) * flip;
            float e = static_cast<float>(c) * static_cast<float>(otherItemSize);
            if (CentresRows()) e -= mColumnLimitedHalfSize;
            if (mHorizontal)
                pos = {along, Flips() ? e : -e, 0};
            else
                pos = {e, along, 0};
        }
        list[i]->SetLocalPosition(pos);
    }
}

// Rounds a local position to the nearest slot and turns that into a data index. itemSize must not
// be 0, nor otherItemSize in a grid, since both are divisors and the result is cast to int.
int CustomUIWrapContent::GetRealIndex(engine::Vector3 pos) const {
    const float o = mAddOffsetValue;
    const float size = static_cast<float>(itemSize);
    const int p = Pivot();
    if (columnLimit < 2) {
        // Once SetCenter has run, local position 0 stands for mCenterIndex. In a list that doesn't
        // flip, with centre 10 and size 100, a child at 100 has index 11. The value -1 means no
        // centre is set.
        const float k = mCenterIndex == -1 ? 0.0f : static_cast<float>(mCenterIndex) * size;
        const int i = Round(((mHorizontal ? pos.x : pos.y) + k - o) / size);
        return Flips() ? -i : i;
    }
    const float h = CentresRows() ? mColumnLimitedHalfSize : 0.0f;
    const float other = static_cast<float>(otherItemSize);
    if (!mHorizontal) {
        // Flipped lines have negative numbers, hence the subtraction below. With 3 columns,
        // itemSize 100, otherItemSize 80, pivot 0 and no offset, a child at (160, -200) gives r =
        // -2 and c = 2, so the index is 2 + 6 = 8.
        const int r = Round((pos.y - o) / size);
        const int c = std::abs(Round((pos.x - o + h) / other));
        if (p == 0 || p == 1 || p == 2 || p == 4) return c - r * columnLimit;
        if (p == 6 || p == 7 || p == 8) return c + r * columnLimit;
        return 0;
    }
    const int r = Round((pos.x - o) / size);
    if (p == 3) {
        // Left pivot: columns are laid out from the top, so they are numbered from the top too.
        const int c = std::abs(Round((pos.y - o - mColumnLimitedHalfSize) / other));
        return c + r * columnLimit;
    }
    const int c = std::abs(Round((pos.y - o + h) / other));
    if (p == 0 || p == 6) return c + r * columnLimit;
    if (p == 2 || p == 5 || p == 8) return c - r * columnLimit;
    return 0;
}

// ---- Wrapping.

void CustomUIWrapContent::CheckItem(engine::Transform* item, engine::Vector3 pos, int /*index*/,
                                    bool& moved) {
    // The index is worked out for the proposed position, not the present one. If it lies outside
    // minIndex to maxIndex - 1, the child stays where it is and moved keeps the caller's false,
    // which is how a list that doesn't loop stops at its ends.
    const int realIndex = GetRealIndex(pos);
    if (!IsLoop && (realIndex < minIndex || realIndex >= maxIndex)) return;
    item->SetLocalPosition(pos);
    moved = true;
}

void CustomUIWrapContent::WrapContent() {
    const std::vector<engine::Transform*> pool = Pool();
    const ui::UIPanel* panel = mPanel.Get();
    const int count = static_cast<int>(pool.size());
    // Number of lines, rounded up: 7 children in 3 columns make 3 lines.
    const int n = columnLimit < 2 ? count : (count + columnLimit - 1) / columnLimit;
    engine::Vector3 centre;
    if (panel) {
        const auto corners = panel->worldCorners();
        // The midpoint of two opposite panel corners, taken in the list's own space so that it
        // compares directly with the children's local positions.
        centre = (GetTransform()->InverseTransformPoint(corners[0]) +
                  GetTransform()->InverseTransformPoint(corners[2])) *
                 0.5f;
    }
    const float extents = static_cast<float>(itemSize) * 0.5f * static_cast<float>(n);
    const float span = extents * 2;
    bool allMoved = true;
    for (int i = 0; i < count; ++i) {
        engine::Transform* child = pool[static_cast<std::size_t>(i)];
        const engine::Vector3 pos = child->LocalPosition();
        const float d = Along(pos) - Along(centre);
        bool moved = false;
        // A child more than half the pool's length from the centre jumps by the whole length. With
        // 6 items of 100, one at -320 from the centre lands at +280. It jumps once per call at
        // most, so long moves have to come in steps, as in WrapContentMove.
        if (d < -extents || d > extents) {
            const float shift = d < -extents ? span : -span;
            const engine::Vector3 candidate = mHorizontal ? engine::Vector3{pos.x + shift, pos.y, pos.z}
                                                          : engine::Vector3{pos.x, pos.y + shift, pos.z};
            CheckItem(child, candidate, i, moved);
        }
        if (moved) {
            UpdateItem(true, child, i);
        } else {
            // A child that stays put is filled again only on a first pass, but the call is still
            // needed: UpdateItem also hides children whose index is out of range.
            UpdateItem(mFirstTime, child, i);
            allMoved = false;
        }
    }
    if (ui::UIScrollView* sv = mScroll.Get()) {
        // Restriction goes off when no child kept its place, which includes an empty pool. The
        // bounds are dropped because the children may have moved.
        sv->restrictWithinPanel = !allMoved;
        sv->InvalidateBounds();
    }
    onWrappedContent();
}

// The range check comes before the isUpdate test, so a child past the end is hidden even when it
// isn't being filled. Looping lists skip the check and can pass negative or large indices to
// onInitializeItem.
void CustomUIWrapContent::UpdateItem(bool isUpdate, engine::Transform* item, int index) {
    const int realIndex = GetRealIndex(item->LocalPosition());
    if (!IsLoop && (realIndex < 0 || realIndex >= maxIndex)) {
        item->GetGameObject()->SetActive(false);
        return;
    }
    if (!isUpdate) return;
    item->GetGameObject()->SetActive(true);
    // IsScrollStarted and IsScrollCompleted look children up by this name, so it must remain the
    // plain index.
    item->GetGameObject()->SetName(std::to_string(realIndex));
    if (onInitializeItem) onInitializeItem(item->GetGameObject(), index, realIndex);
}

// Fills the whole pool again in place, for data that changed while count and scroll position did
// not.
void CustomUIWrapContent::UpdateItemForRefresh() {
    const std::vector<engine::Transform*> pool = Pool();
    for (std::size_t i = 0; i < pool.size(); ++i)
        UpdateItem(true, pool[i], static_cast<int>(i));
}

// Hides children with or without a collider. The pool itself is kept.
void CustomUIWrapContent::HideChildItem() {
    for (engine::Transform* child : GetTransform()->Children())
        child->GetGameObject()->SetActive(false);
}

// ---- New contents.

void CustomUIWrapContent::RebuildPool() {
    // Reads maxIndex, so the new count must be set before this call. Children are hidden first and
    // shown again if kept, which leaves no surplus child visible when there are fewer items than
    // children.
    mChildren.clear();
    const std::vector<engine::Transform*> children = GetTransform()->Children();
    for (std::size_t s = 0; s < children.size(); ++s) {
        engine::Transform* child = children[s];
        if (!HasCollider(child)) continue;
        child->GetGameObject()->SetActive(false);
        if (IsLoop || static_cast<int>(s) < maxIndex) {
            child->GetGameObject()->SetActive(true);
            mChildren.emplace_back(child);
        }
    }
}

// Starts over from the first item and then scrolls to move_index. An anchored panel is brought up
// to date first because WrapContent reads its corners, and maxIndex is set before the pool is
// rebuilt.
void CustomUIWrapContent::ResetContents(int max_count, int move_index, WrapContentMoveTypes type,
                                        std::function<void()> callback, bool isSpring, float /*strength*/,
                                        float scroll_delay) {
    if (!mPanel) Awaken(false);
    if (ui::UIPanel* p = mPanel.Get(); p && p->isAnchored) p->UpdateAnchors();
    maxIndex = max_count;
    mFirstTime = true;
    // Lets a scroll view that sizes its bar by item count learn the new count; one without a
    // handler for the message is accepted too.
    if (ui::UIScrollView* sv = mScroll.Get())
        sv->GetGameObject()->SendMessage("OnUpdateItemCount", max_count,
                                         engine::SendMessageOptions::DontRequireReceiver);
    RebuildPool();
    ResetChildPositions(Pool(), 0);
    WrapContent();
    mFirstTime = false;
    // A scroll still waiting from an earlier call would act on the new contents, so it is stopped
    // first.
    UtilCoroutine::ClearCoroutine(m_ScrollMoveCoroutine, this);
    if (GetGameObject()->ActiveInHierarchy()) {
        UtilCoroutine::PlayCoroutine(
            m_ScrollModifier, ScrollModifier(move_index, type, std::move(callback), isSpring, scroll_delay),
            this);
    } else {
        // An inactive object gets no scroll routine, so neither the move nor the callback happens.
        UtilCoroutine::ClearCoroutine(m_ScrollModifier, this);
    }
}

// Resets the scroll position with the list pushed far back in z, waits a frame, then either
// finishes at the start or hands the callback on to one of the two scroll routines.
engine::Routine CustomUIWrapContent::ScrollModifier(int move_index, WrapContentMoveTypes type,
                                                    std::function<void()> callback, bool isSpring,
                                                    float scroll_delay) {
    // Out of view while it is re-laid.
    GetTransform()->SetLocalPosition({mOriPos.x, mOriPos.y, -10000});
    if (scroll_delay > 0) co_await engine::WaitForSeconds(scroll_delay);
    ResetPosition();
    if (ui::UIScrollView* sv = mScroll.Get()) {
        if (ui::UIProgressBar* bar = sv->verticalScrollBar.Get()) bar->value(0);
        if (ui::UIProgressBar* bar = sv->horizontalScrollBar.Get()) bar->value(0);
    }
    co_await engine::NextFrame();
    if (move_index < 1) {
        GetTransform()->SetLocalPosition(mOriPos);
        if (callback) callback();
        m_ScrollModifier = 0;
        co_return;
    }
    move_index = std::min(move_index, maxIndex - 1);
    if (columnLimit > 0) move_index /= columnLimit;
    if (isSpring) {
        // A spring scroll is meant to be seen, so the list comes back before it starts. The
        // instant move brings it back at the end of ScrollToMove instead.
        GetTransform()->SetLocalPosition(mOriPos);
        UtilCoroutine::PlayCoroutine(m_ScrollMoveCoroutine,
                                     ScrollToMoveSpring(move_index, type, std::move(callback), 0), this);
    } else {
        UtilCoroutine::PlayCoroutine(m_ScrollMoveCoroutine,
                                     ScrollToMove(move_index, std::move(callback), type, mOriPos), this);
    }
    m_ScrollModifier = 0;
}

engine::Routine CustomUIWrapContent::ScrollToMove(int center_index, std::function<void()> callback,
                                                  WrapContentMoveTypes type, engine::Vector3 oriPos) {
    co_await engine::NextFrame();
    WrapContentMove(center_index, maxIndex, type);
    // The callback runs before the list returns to oriPos, so its changes are made while the list
    // is still out of view.
    if (callback) callback();
    GetTransform()->SetLocalPosition(oriPos);
    m_ScrollMoveCoroutine = 0;
}

// Jumps to an item without animation, measuring from the start of the list; ScrollModifier resets
// the position beforehand.
void CustomUIWrapContent::WrapContentMove(int realIndex, int MaxCount, WrapContentMoveTypes type) {
    ui::UIScrollView* sv = mScroll.Get();
    if (realIndex == 0 || !sv || itemSize <= 0) return;
    const float view = ViewAlong();
    const float size = static_cast<float>(itemSize);
    // Nothing to scroll if the view holds the whole list: a view of 400 with items of 100 leaves
    // lists of up to 4 items alone.
    if (std::ceil(view / size) >= static_cast<float>(MaxCount)) return;
    float distance = 0;
    // For index 9, size 100 and a view of 400 the distances are 600 to show it at the end, 900 at
    // the start and 750 in the centre. A distance of zero or less, for an item already in view,
    // skips the loop below.
    switch (type) {
        case WrapContentMoveTypes::RightorBottom:
            distance = static_cast<float>(realIndex + 1) * size - view;
            break;
        case WrapContentMoveTypes::LeftorTop:
            distance = static_cast<float>(realIndex) * size;
            break;
        case WrapContentMoveTypes::Center:
            distance = (static_cast<float>(realIndex) + 0.5f) * size - view * 0.5f;
            break;
    }
    const engine::DeviceFacts& d = engine::Application::Device();
    float step = static_cast<float>(mHorizontal ? d.screenWidth : d.screenHeight) * 0.5f;
    // A screen of no size would never get there: one step then.
    if (step <= 0) step = distance;
    float sum = 0;
    while (sum < distance) {
        // Moves half a screen at a time so the children can wrap along the way. The last step is
        // cut to what is left: a distance of 750 with steps of 300 moves 300, 300 and 150.
        const float move = std::min(step, distance - sum);
        sum += step;
        sv->MoveRelative(mHorizontal ? engine::Vector3{-move, 0, 0} : engine::Vector3{0, move, 0});
    }
    // Start and centre alignment can run past the end of the list for the last items; this pulls
    // the contents back inside.
    sv->RestrictWithinBounds(true);
}

// Springs from the current scroll position without laying the list out again. The strength and
// delay arguments are not used.
void CustomUIWrapContent::StartScrollMoveSpring(int center_index, WrapContentMoveTypes type,
                                                std::function<void()> callback, float /*strength*/,
                                                float /*scroll_delay*/) {
    UtilCoroutine::PlayCoroutine(m_ScrollMoveCoroutine,
                                 ScrollToMoveSpring(center_index, type, std::move(callback), 0), this);
}

// Works out an absolute target from mDefaultPos, so the result doesn't depend on where the list
// has been scrolled to.
engine::Routine CustomUIWrapContent::ScrollToMoveSpring(int center_index, WrapContentMoveTypes type,
                                                        std::function<void()> callback, float scroll_delay) {
    co_await engine::NextFrame();
    if (scroll_delay > 0) co_await engine::WaitForSeconds(scroll_delay);
    ui::UIScrollView* sv = mScroll.Get();
    const float size = static_cast<float>(itemSize);
    const float visible = size > 0 ? ViewAlong() / size : 0;
    const float full = std::floor(visible);
    // With no scroll view, or with the whole list in view, there is no movement to wait for and
    // the callback runs at once.
    if (!sv || full >= static_cast<float>(maxIndex)) {
        if (callback) callback();
        m_ScrollMoveCoroutine = 0;
        co_return;
    }
    // Counts items from 1, so c is how many items there are up to and including the target.
    const float c = static_cast<float>(center_index + 1);
    const float half = std::ceil(visible * 0.5f);
    const float base = Along(mDefaultPos);
    const float dir = mHorizontal ? -1.0f : 1.0f;  // a horizontal list moves the other way
    const float end = base + dir * (static_cast<float>(maxIndex) - visible) * size;
    float t = base;
    // With base 0, 20 items of 100 and 4 visible in a vertical list, end is 1600. Index 9 gives c
    // = 10 and targets of 600 at the bottom, 900 at the top and 800 for the centre. Index 17 at
    // the top would pass the end, so it takes 1600.
    switch (type) {
        case WrapContentMoveTypes::RightorBottom:
            if (full < c) t = base + dir * (c - visible) * size;
            break;
        case WrapContentMoveTypes::LeftorTop:
            t = static_cast<float>(maxIndex) - full < c
                    ? end
                    : base + dir * size * static_cast<float>(center_index);
            break;
        case WrapContentMoveTypes::Center:
            if (half < c) t = base + dir * size * (c - half);
            break;
    }
    // In a horizontal list end is less than base, so the limits are put in order before clamping.
    t = std::clamp(t, std::min(base, end), std::max(base, end));
    const engine::Vector3 target = mHorizontal ? engine::Vector3{t, 0, 0} : engine::Vector3{0, t, 0};
    if (ui::SpringPanel* spring = ui::SpringPanel::Begin(sv->GetGameObject(), target, kSpringStrength)) {
        // The spring finishes later, when the scroll view may be gone, so the lambda holds a Ref
        // and checks it.
        engine::Ref<ui::UIScrollView> view = sv;
        spring->onFinished = [callback, view] {
            if (callback) callback();
            if (ui::UIScrollView* v = view.Get()) v->RestrictWithinBounds(false);
        };
    }
    m_ScrollMoveCoroutine = 0;
}

// ---- Count change, position and centring.

void CustomUIWrapContent::RefreshContents(int max_count) {
    if (!mPanel) Awaken(false);
    maxIndex = max_count;
    mFirstTime = true;
    if (ui::UIScrollView* sv = mScroll.Get())
        sv->GetGameObject()->SendMessage("OnUpdateItemCount", max_count,
                                         engine::SendMessageOptions::DontRequireReceiver);
    if (!IsLoop) {
        int first = std::numeric_limits<int>::max();
        int over = 0;
        bool anyActive = false;
        for (engine::Transform* child : GetTransform()->Children()) {
            if (!child->GetGameObject()->ActiveSelf() || !HasCollider(child)) continue;
            anyActive = true;
            const int real = GetRealIndex(child->LocalPosition());
            first = std::min(first, real);
            if (real >= maxIndex) ++over;
        }
        if (!anyActive) first = 0;
        // The list got shorter than what is shown, so the pool slides back. Showing 10 to 15 with
        // a new count of 13 gives over = 3 and start = 7, hence items 7 to 12.
        if (over > 0) {
            int start = first - over;
            // Too few items are left for the whole pool, so a child is dropped for each step below
            // 0. Showing 2 to 7 with a count of 4 gives start = -2: two children go and the other
            // four show 0 to 3.
            while (start < 0 && !mChildren.empty()) {
                if (engine::Transform* dropped = mChildren.front().Get())
                    dropped->GetGameObject()->SetActive(false);
                mChildren.erase(mChildren.begin());
                ++start;
            }
            ResetChildPositions(Pool(), std::max(start, 0));
        } else if (mChildren.size() < static_cast<std::size_t>(GetTransform()->ChildCount())) {
            const std::vector<engine::Transform*> children = GetTransform()->Children();
            for (std::size_t s = 0; s < children.size() && static_cast<int>(s) < maxIndex; ++s) {
                engine::Transform* child = children[s];
                const bool pooled = std::any_of(
                    mChildren.begin(), mChildren.end(),
                    [child](const engine::Ref<engine::Transform>& r) { return r.Get() == child; });
                if (!HasCollider(child) || pooled) continue;
                child->GetGameObject()->SetActive(true);
                mChildren.emplace_back(child);
            }
            ResetChildPositions(Pool(), first);
        }
    }
    WrapContent();
    mFirstTime = false;
    if (ui::UIScrollView* sv = mScroll.Get()) sv->RestrictWithinBounds(false);
}

// Returns the panel to its default position and gives the clip offset the difference, so their sum
// stays the same. With a default y of 0, a panel at 300 with offset -300 ends at 0 and 0. Momentum
// and spring are stopped first, or they would move the panel again.
void CustomUIWrapContent::ResetPosition() {
    ui::UIPanel* p = mPanel.Get();
    ui::UIScrollView* sv = mScroll.Get();
    if (!p || !sv) return;
    const engine::Vector3 pos = p->GetTransform()->LocalPosition();
    sv->currentMomentum({});
    sv->DisableSpring();
    p->GetTransform()->SetLocalPosition(mDefaultPos);
    engine::Vector2 offset = p->clipOffset();
    if (sv->canMoveHorizontally()) offset.x += pos.x - mDefaultPos.x;
    if (sv->canMoveVertically()) offset.y += pos.y - mDefaultPos.y;
    p->clipOffset(offset);
    sv->ResetPosition();
}

// Anchoring can change the panel's size after Awaken took its snapshot, so the contents are laid
// out again and the offset needed to fit them is added to mDefaultPos along the scroll axis.
void CustomUIWrapContent::CalcAnchorPos() {
    ui::UIPanel* p = mPanel.Get();
    if (!p) return;
    p->UpdateAnchors();
    ResetChildPositions(CollidedChildren(), 0);
    const ui::UIBounds b = ui::CalculateRelativeWidgetBounds(*p->GetTransform(), *p->GetTransform(), true);
    const engine::Vector3 offset = p->CalculateConstrainOffset({b.min.x, b.min.y}, {b.max.x, b.max.y});
    const ui::UIScrollView* sv = mScroll.Get();
    if (sv && !sv->canMoveVertically()) mDefaultPos.x += offset.x;
    if (sv && !sv->canMoveHorizontally()) mDefaultPos.y += offset.y;
    mDefaultPos.z += offset.z;
}

// The count has to be stored before the other overload runs, since that one rebuilds the pool from
// maxIndex.
engine::GameObject* CustomUIWrapContent::SetCenter(int max_count, int data_index, bool reset) {
    maxIndex = max_count;
    if (ui::UIScrollView* sv = mScroll.Get())
        sv->GetGameObject()->SendMessage("OnUpdateItemCount", max_count,
                                         engine::SendMessageOptions::DontRequireReceiver);
    return SetCenter(data_index, reset);
}

engine::GameObject* CustomUIWrapContent::SetCenter(int data_index, bool reset) {
    if (!mPanel) Awaken(false);
    RebuildPool();
    const std::vector<engine::Transform*> pool = Pool();
    const int size = static_cast<int>(pool.size());
    const int m = (size + 1) / 2;
    if (reset || data_index != mCenterIndex) {
        // Set before the layout because GetRealIndex, used by WrapContent, counts from this index.
        mCenterIndex = data_index;
        mFirstTime = true;
        // The size test also guards the modulo against an empty pool.
        ResetChildPositions(pool, size > 0 ? (data_index % size) - m : data_index - m);
        WrapContent();
        mFirstTime = false;
        if (ui::UIScrollView* sv = mScroll.Get()) {
            sv->currentMomentum({});
            sv->DisableSpring();
        }
        if (ui::UIPanel* p = mPanel.Get()) {
            p->GetTransform()->SetLocalPosition(mDefaultPos);
            p->clipOffset(mDefaultOffset);
        }
    } else {
        // The same centre without a reset keeps the scroll position and just wraps.
        WrapContent();
    }
    // Gives null for a pool of no children or one, as m is then not below size; with 5 children it
    // is the one at place 3.
    return m < size ? pool[static_cast<std::size_t>(m)]->GetGameObject() : nullptr;
}

// Finds the pooled child nearest to the clip offset along the scroll axis. On a tie the earlier
// one wins, and a child must be nearer than 999999 to count.
engine::GameObject* CustomUIWrapContent::GetCenterItem() const {
    const std::vector<engine::Transform*> pool = Pool();
    const ui::UIPanel* p = mPanel.Get();
    if (pool.empty() || !p) return nullptr;
    const engine::Vector3 list = mTransWrapContent ? mTransWrapContent->LocalPosition() : engine::Vector3{};
    float best = 999999;
    engine::GameObject* found = nullptr;
    for (engine::Transform* child : pool) {
        const engine::Vector3 c = child->LocalPosition();
        const float d = mHorizontal ? std::abs(c.x + list.x - p->clipOffset().x)
                                    : std::abs(c.y - list.y - p->clipOffset().y);
        if (d < best) {
            best = d;
            found = child->GetGameObject();
        }
    }
    return found;
}

// Tells whether the start of a horizontal list is in view: the view's left edge must be at or
// before the left edge of item 0. With that item at x = 0 and a size of 100, the limit is -50.
bool CustomUIWrapContent::IsScrollStarted() const {
    const ui::UIPanel* p = mPanel.Get();
    const ui::UIScrollView* sv = mScroll.Get();
    if (!p || !sv || !sv->canMoveHorizontally()) return false;
    const engine::Transform* first = GetTransform()->Find("0");
    // UpdateItem hides a child without renaming it, so a hidden one can still be called "0".
    if (!first || !first->GetGameObject()->ActiveSelf()) return false;
    const float left = GetTransform()->InverseTransformPoint(p->worldCorners()[0]).x;
    return left <= first->LocalPosition().x - static_cast<float>(itemSize) * 0.5f;
}

// The mirror of IsScrollStarted for the last item, found by the name maxIndex - 1, using the
// view's right edge and the item's right edge.
bool CustomUIWrapContent::IsScrollCompleted() const {
    const ui::UIPanel* p = mPanel.Get();
    const ui::UIScrollView* sv = mScroll.Get();
    if (!p || !sv || !sv->canMoveHorizontally()) return false;
    const engine::Transform* last = GetTransform()->Find(std::to_string(maxIndex - 1));
    if (!last || !last->GetGameObject()->ActiveSelf()) return false;
    const float right = GetTransform()->InverseTransformPoint(p->worldCorners()[3]).x;
    return right >= last->LocalPosition().x + static_cast<float>(itemSize) * 0.5f;
}

}  // namespace client
