/*
 * Works out where the target entry lies from its index and the entry size, compares its edges with
 * the panel's clip corners, and pins or hides the copy to match. Activate subscribes this to the
 * list's wraps and caches the panel and the scroll axis, but places nothing itself: the copy first
 * changes on the next OnWrapped.
 */
#include "client/foundation/ui/FixedScrollObject.h"

#include "platform/engine/GameObject.h"

namespace client {

void FixedScrollObject::Activate(int target_index, std::function<void(bool)> callback) {
    OnCallback = std::move(callback);
    m_targetIndex = target_index;
    // Built once and kept, so that Remove, here and in Clear, is given the same delegate that Add
    // was.
    if (!m_onWrapped) m_onWrapped = [this] { OnWrapped(); };
    if (CustomUIWrapContent* list = wrapContent.Get()) {
        // Activating again must not make one wrap place the copy twice.
        list->onWrappedContent.Remove(m_onWrapped);
        list->onWrappedContent.Add(m_onWrapped);
    }
    if (!mPanel.Get())
        if (ui::UIScrollView* view = scrollView.Get()) {
            mPanel = view->panel();
            mIsHorizontal = view->canMoveHorizontally();
        }
}

void FixedScrollObject::Clear() {
    m_targetIndex = -1;
    if (CustomUIWrapContent* list = wrapContent.Get()) list->onWrappedContent.Remove(m_onWrapped);
    // Dropping the panel makes the next Activate read the scroll view and its axis again.
    mPanel = nullptr;
    OnCallback = nullptr;
    m_viewState = VIEW_STATE::HIDE;
    if (engine::Transform* copy = transFixxedTarget.Get()) copy->GetGameObject()->SetActive(false);
}

void FixedScrollObject::OnWrapped() {
    const ui::UIPanel* panel = mPanel.Get();
    const CustomUIWrapContent* list = wrapContent.Get();
    if (m_targetIndex == -1 || !panel || !list) return;
    const auto corners = panel->localCorners();
    // Half an entry, and the distance of the entry's centre from the first one's. With size 100
    // and index 7, s is 50 and p is 700, so the entry spans 650 to 750, or -650 to -750 on a
    // vertical list. At offset 0 a right edge at 740 already pins the copy, although most of the
    // entry is visible.
    const float s = static_cast<float>(list->itemSize) * 0.5f;
    const float p = static_cast<float>(list->itemSize) * static_cast<float>(m_targetIndex);
    VIEW_STATE state = VIEW_STATE::HIDE;
    if (mIsHorizontal) {
        if (corners[2].x < p + s - offset)
            state = VIEW_STATE::SHOW_IN_SCROLL_MAX;
        else if (corners[0].x > p - (s + offset))
            state = VIEW_STATE::SHOW_IN_SCROLL_MIN;
    } else {
        if (corners[0].y > -p - (s - offset))
            state = VIEW_STATE::SHOW_IN_SCROLL_MAX;
        else if (corners[2].y < s - offset - p)
            state = VIEW_STATE::SHOW_IN_SCROLL_MIN;
    }
    m_viewState = state;
    engine::Transform* copy = transFixxedTarget.Get();
    if (state == VIEW_STATE::HIDE) {
        if (copy) copy->GetGameObject()->SetActive(false);
        if (OnCallback) OnCallback(false);
        return;
    }
    if (copy) {
        const engine::Vector3 at = panel->GetTransform()->LocalPosition();
        const engine::Vector2 clip = panel->clipOffset();
        engine::Vector3 pos = copy->LocalPosition();
        const bool toMax = state == VIEW_STATE::SHOW_IN_SCROLL_MAX;
        if (mIsHorizontal) {
            // The centre of the visible area in the space of the panel's parent, so the copy must
            // use that same space. A width of 600 and entries of 100 put the copy 250 either side
            // of it, flush inside the edge.
            const float m = at.x + clip.x + panel->baseClipRegion.x;
            const float w = panel->baseClipRegion.z * 0.5f;
            pos.x = toMax ? m + (w - s) : m - (w - s);
        } else {
            const float m = at.y + clip.y + panel->baseClipRegion.y;
            const float w = panel->baseClipRegion.w * 0.5f;
            pos.y = toMax ? m - (offset + w - s) : m + (offset + w - s);
        }
        copy->SetLocalPosition(pos);
        copy->GetGameObject()->SetActive(true);
    }
    if (OnCallback) OnCallback(true);
}

}  // namespace client
