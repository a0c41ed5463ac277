/*
 * Turns pages by picking a child of the centring component and asking it to centre that child. No
 * page number is stored: each move looks the current page up from the centred object, works out a
 * target index and clamps it. The button moves clear scrollEnabled first, and while it is clear
 * both views ignore Press and Drag. UIScrollViewSmooth handles press and drag itself, and its
 * swipe calls CenterOn directly, leaving scrollEnabled set.
 */
#include "client/foundation/ui/PagingScrollViews.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/UICamera.h"
#include "platform/ui/UIPanel.h"

namespace client {

engine::GameObject* PagingScrollView::CenteredObject() const {
    const ui::UICenterOnChild* c = Centre();
    return c ? c->centeredObject() : nullptr;
}

std::vector<engine::Transform*> PagingScrollView::Children(bool byWorldX) const {
    std::vector<engine::Transform*> out;
    if (const ui::UICenterOnChild* c = Centre()) out = c->GetTransform()->Children();
    // Index 0 is the leftmost page; the sort is stable, so children at equal x keep their sibling
    // order.
    if (byWorldX)
        std::stable_sort(out.begin(), out.end(), [](const engine::Transform* a, const engine::Transform* b) {
            return a->Position().x < b->Position().x;
        });
    return out;
}

int PagingScrollView::CurrentIndex(const std::vector<engine::Transform*>& children, int none) const {
    const engine::GameObject* centred = CenteredObject();
    if (!centred) return none;
    // Two children of the same name both resolve to the first, so page names must be unique.
    for (std::size_t i = 0; i < children.size(); ++i)
        if (children[i]->GetGameObject()->Name() == centred->Name()) return static_cast<int>(i);
    return none;
}

// With 5 children, 7 becomes 4 and -1 becomes 0. With no children it still returns 0, so callers
// test for an empty list before indexing.
int PagingScrollView::GetValidIndex(int index) const {
    const ui::UICenterOnChild* c = Centre();
    const int count = c ? c->GetTransform()->ChildCount() : 0;
    return std::clamp(index, 0, std::max(count - 1, 0));
}

void PagingScrollView::CenterOn(bool isNext) {
    ui::UICenterOnChild* c = Centre();
    if (!c) return;
    const std::vector<engine::Transform*> children = Children(true);
    if (children.empty()) {
        c->CenterOn(nullptr, false);  // nothing to centre on; the view is released
        return;
    }
    // With nothing centred, current is -1: next gives 0 and previous gives -2, clamped to 0, so
    // both lead to the first page.
    const int current = CurrentIndex(children, -1);
    c->CenterOn(children[static_cast<std::size_t>(GetValidIndex(isNext ? current + 1 : current - 1))], false);
}

void PagingScrollView::OnMoveScroll(bool isNext) {
    // Without a centring component nothing would finish the move and free the view again.
    if (!Centre()) return;
    scrollEnabled = false;
    CenterOn(isNext);
}

void PagingScrollView::OnMoveScroll(int index, bool isForce) {
    ui::UICenterOnChild* c = Centre();
    if (!c) return;
    scrollEnabled = false;
    const std::vector<engine::Transform*> children = Children(true);
    if (children.empty()) {
        c->CenterOn(nullptr, isForce);  // releases the view rather than leaving it frozen
        return;
    }
    // Nothing centred counts as page 0 here. With 5 children, page 3 centred and an offset of 4,
    // the sum 7 is clamped to 4.
    const int current = CurrentIndex(children, 0);
    c->CenterOn(children[static_cast<std::size_t>(GetValidIndex(index + current))], isForce);
}

void PagingScrollView::OnIndexMoveScroll(int index, bool isForce) {
    ui::UICenterOnChild* c = Centre();
    if (!c) return;
    scrollEnabled = false;
    const std::vector<engine::Transform*> children = Children(SortsAbsoluteByX());
    if (children.empty()) {
        c->CenterOn(nullptr, isForce);
        return;
    }
    c->CenterOn(children[static_cast<std::size_t>(GetValidIndex(index))], isForce);
}

void UICenterOnChildScrollView::Press(bool pressed) {
    if (!scrollEnabled) return;
    ui::UIScrollView::Press(pressed);
}

void UICenterOnChildScrollView::Drag(engine::Vector2 delta) {
    if (!scrollEnabled) return;
    ui::UIScrollView::Drag(delta);
}

void UIScrollViewSmooth::Press(bool pressed) {
    if (!scrollEnabled) return;
    // Reset ahead of the returns below, so that a release that stops at one of them still lets the
    // next drag turn a page.
    if (!pressed) m_dragCount = 0;
    if (ui::UICamera::currentScheme() == ui::UICamera::ControlScheme::Controller) return;
    if (smoothDragStart && pressed) m_dragStarted = false;
    if (!IsActiveAndEnabled()) return;
    // The release of another finger leaves the owning touch in place.
    if (!pressed && ui::UICamera::currentTouchID() == m_dragId) m_dragId = -10;
    InvalidateBounds();
    if (!shouldMove()) return;
    m_pressed = pressed;
    if (pressed) {
        m_momentum = {};
        m_scroll = 0;
        DisableSpring();
        m_dragId = ui::UICamera::currentTouchID();
        // Whole units, halves to the even neighbour, so the pages line up.
        if (ui::UIPanel* p = panel())
            p->clipOffset({std::nearbyint(p->clipOffset().x), std::nearbyint(p->clipOffset().y)});
        const engine::Vector3 pos = GetTransform()->LocalPosition();
        GetTransform()->SetLocalPosition({std::nearbyint(pos.x), std::nearbyint(pos.y), pos.z});
        if (!smoothDragStart) {
            m_dragStarted = true;
            onDragStarted();
        }
        return;
    }
    const ui::UIPanel* p = panel();
    if (m_dragStarted && restrictWithinPanel && p && p->hasCumulativeClipping())
        RestrictWithinBounds(dragEffect == DragEffect::None, canMoveHorizontally(), canMoveVertically());
    if (m_dragStarted) onDragFinished();
    m_dragStarted = false;
}

void UIScrollViewSmooth::Drag(engine::Vector2 delta) {
    if (!m_pressed || !scrollEnabled) return;
    if (ui::UICamera::currentScheme() == ui::UICamera::ControlScheme::Controller) return;
    ++m_dragCount;
    // Just the first drag event since the last release can turn a page, however long the swipe. If
    // its x is 0, the turn is used up without a move.
    if (m_dragCount != 1 || !IsActiveAndEnabled()) return;
    if (delta.x < 0)
        CenterOn(true);
    else if (delta.x > 0)
        CenterOn(false);
}

}  // namespace client
