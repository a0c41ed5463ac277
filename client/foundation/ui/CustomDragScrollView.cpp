/*
 * Passes a widget's input messages on to the scroll views above it. OnMessage turns a named
 * message into a handler call through Dispatch, and the handlers forward it to the views.
 * CustomDragScrollView serves one view, assigned or looked up among the parents;
 * CustomDragScrollViewBoth serves a vertical and a horizontal one and can hold a drag to one of
 * them until the next press or release.
 */
#include "client/foundation/ui/CustomDragScrollView.h"

#include <cmath>

#include "client/foundation/ui/CustomUIWrapContent.h"
#include "platform/engine/GameObject.h"

namespace client {
namespace {

ui::UIScrollView* NearestView(const engine::Transform* t) {
    return t ? t->GetGameObject()->GetComponentInParent<ui::UIScrollView>() : nullptr;
}

// Hands the kit's input messages to the handlers.
template <class T>
bool Dispatch(T& self, std::string_view name, const std::any& argument) {
    // The cast needs the exact type: an OnScroll that carries a double calls no handler, yet still
    // counts as handled. Only an unknown name returns false.
    if (name == "OnPress") {
        if (const auto* b = std::any_cast<bool>(&argument)) self.OnPress(*b);
    } else if (name == "OnDrag") {
        if (const auto* d = std::any_cast<engine::Vector2>(&argument)) self.OnDrag(*d);
    } else if (name == "OnScroll") {
        if (const auto* f = std::any_cast<float>(&argument)) self.OnScroll(*f);
    } else {
        return false;
    }
    return true;
}

}  // namespace

// ---- CustomDragScrollView.

void CustomDragScrollView::OnEnable() {
    mTrans = GetTransform();
    // The older field is moved over only when scrollView is empty, and is then cleared so that it
    // is taken once.
    if (!scrollView && draggablePanel) {
        scrollView = draggablePanel;
        draggablePanel = nullptr;
    }
    // Before Start the search is left to Start. Later enables repeat it if the view was found
    // automatically or there is none yet.
    if (mStarted && (mAutoFind || !mScroll)) FindScrollView();
}

void CustomDragScrollView::Start() {
    mStarted = true;
    FindScrollView();
}

void CustomDragScrollView::FindScrollView() {
    ui::UIScrollView* found = NearestView(mTrans.Get());
    // An assigned view is kept even if another one is nearer; automatic mode is turned on only
    // when the assigned view is also the one found.
    if (!scrollView) {
        scrollView = found;
        mAutoFind = true;
    } else if (scrollView.Get() == found) {
        mAutoFind = true;
    }
    mScroll = scrollView;
}

void CustomDragScrollView::OnPress(bool pressed) {
    // scrollView was changed from outside since the last search: take the new view and stop
    // looking for one automatically.
    if (mAutoFind && mScroll.Get() != scrollView.Get()) {
        mScroll = scrollView;
        mAutoFind = false;
    }
    if (ui::UIScrollView* view = scrollView.Get(); view && Usable()) {
        view->Press(pressed);
        if (!pressed && mAutoFind) {
            // Looks again after the release, so that a widget moved under another parent uses its
            // new view from the next press.
            scrollView = NearestView(mTrans.Get());
            mScroll = scrollView;
        }
    }
    // Stands outside the check above, so the re-centring does not depend on there being a usable
    // view.
    if (!pressed && isOnlyCheckDrag)
        if (ui::UICenterOnChild* centre = centerChild.Get()) centre->Recenter();
}

void CustomDragScrollView::OnDrag(engine::Vector2 delta) {
    if (ui::UIScrollView* view = scrollView.Get(); view && Usable()) view->Drag(delta);
}

void CustomDragScrollView::OnScroll(float delta) {
    if (ui::UIScrollView* view = scrollView.Get(); view && Usable()) view->Scroll(delta);
}

bool CustomDragScrollView::OnMessage(std::string_view name, const std::any& argument) {
    return Dispatch(*this, name, argument);
}

// ---- CustomDragScrollViewBoth.

void CustomDragScrollViewBoth::Start() {
    mStarted = true;
    FindScrollView();
}

void CustomDragScrollViewBoth::OnEnable() {
    if (mStarted && (!verticalScrollView || !horizontalScrollView)) FindScrollView();
}

void CustomDragScrollViewBoth::FindScrollView() {
    if (verticalScrollView && horizontalScrollView) return;
    // The first view listed for each direction wins, assigned fields are not replaced, and views
    // with any other movement are skipped.
    for (ui::UIScrollView* view : GetGameObject()->GetComponentsInParent<ui::UIScrollView>()) {
        if (view->movement == ui::UIScrollView::Movement::Vertical) {
            if (!verticalScrollView) verticalScrollView = view;
        } else if (view->movement == ui::UIScrollView::Movement::Horizontal) {
            if (!horizontalScrollView) horizontalScrollView = view;
        }
    }
    currScroll = nullptr;
}

void CustomDragScrollViewBoth::OnPress(bool pressed) {
    mPressed = pressed;
    if (IsActiveAndEnabled()) {
        // Both views get the press because the direction is known only at the first drag; both
        // therefore need the release too.
        for (ui::UIScrollView* view : {verticalScrollView.Get(), horizontalScrollView.Get()}) {
            if (!view) continue;
            view->Press(pressed);
            if (!pressed) view->RestrictWithinBounds(false);
        }
    }
    // Cleared on press and on release, even while inactive, so that the next drag chooses afresh.
    currScroll = nullptr;
}

void CustomDragScrollViewBoth::OnDrag(engine::Vector2 delta) {
    if (!IsActiveAndEnabled()) return;
    ui::UIScrollView* vertical = verticalScrollView.Get();
    ui::UIScrollView* horizontal = horizontalScrollView.Get();
    if (!isOnlyOneMove) {
        if (horizontal) horizontal->Drag(delta);
        if (vertical) vertical->Drag(delta);
        return;
    }
    if (!currScroll) {
        const bool verticalMoves = vertical && vertical->canMoveContent();
        const bool horizontalMoves = horizontal && horizontal->canMoveContent();
        // Horizontal is the choice unless vertical can move and either horizontal cannot or the
        // drag is steeper. With both movable, (3, 5) picks vertical and the tie (4, 4) horizontal.
        // If the choice is null, the next drag tries again.
        ui::UIScrollView* chosen = horizontal;
        if (verticalMoves && (!horizontalMoves || std::abs(delta.y) > std::abs(delta.x))) chosen = vertical;
        currScroll = chosen;
    }
    if (ui::UIScrollView* view = currScroll.Get()) view->Drag(delta);
}

void CustomDragScrollViewBoth::OnScroll(float delta) {
    if (!IsActiveAndEnabled()) return;
    // The wheel follows movementWheel, not the view chosen by a drag; any value but Vertical means
    // the horizontal view.
    ui::UIScrollView* view = movementWheel == ui::UIScrollView::Movement::Vertical
                                 ? verticalScrollView.Get()
                                 : horizontalScrollView.Get();
    if (view) view->Scroll(delta);
}

void CustomDragScrollViewBoth::OnPan(engine::Vector2 delta) {
    for (ui::UIScrollView* view : {horizontalScrollView.Get(), verticalScrollView.Get()})
        if (view) view->Pan(delta);
}

bool CustomDragScrollViewBoth::OnMessage(std::string_view name, const std::any& argument) {
    // Handled here because Dispatch also serves CustomDragScrollView, which has no OnPan.
    if (name == "OnPan") {
        if (const auto* d = std::any_cast<engine::Vector2>(&argument)) OnPan(*d);
        return true;
    }
    return Dispatch(*this, name, argument);
}

void CustomDragScrollViewBoth::OnDisable() {
    ui::UIScrollView* chosen = currScroll.Get();
    // While inactive, OnPress forwards nothing, so a press cut off by disabling is released here,
    // provided a drag had already chosen a view.
    if (!mPressed || !chosen) return;
    // A view holding a recycling list keeps its press.
    if (chosen->GetGameObject()->GetComponentInChildren<CustomUIWrapContent>(true)) return;
    for (ui::UIScrollView* view : {verticalScrollView.Get(), horizontalScrollView.Get()})
        if (view) view->Press(false);
    currScroll = nullptr;
}

}  // namespace client
