/*
 * Scrolls a panel's content by moving its transform and its clip offset in opposite directions.
 * Press, Drag and Scroll fill m_momentum and m_scroll, and Update spends them once no press is
 * held. RestrictWithinBounds then pulls the content back, at once or through a SpringPanel. The
 * content box and the shouldMove answer are cached together, so code that changes the content has
 * to call InvalidateBounds before it relies on either.
 */
#include "platform/ui/UIScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/SpringPanel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIScrollBar.h"

namespace ui {
namespace {

float Clamp01(float v) {
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

}  // namespace

UIPanel* UIScrollView::panel() const {
    return GetComponent<UIPanel>();
}

UIBounds UIScrollView::bounds() {
    if (!m_calculatedBounds) {
        m_calculatedBounds = true;
        // The cached shouldMove answer was worked out from the old box, so it goes with it.
        m_shouldMove.reset();
        m_bounds = CalculateRelativeWidgetBounds(*GetTransform(), *GetTransform());
    }
    return m_bounds;
}

bool UIScrollView::canMoveHorizontally() const {
    return movement == Movement::Horizontal || movement == Movement::Unrestricted ||
           (movement == Movement::Custom && customMovement.x != 0);
}

bool UIScrollView::canMoveVertically() const {
    return movement == Movement::Vertical || movement == Movement::Unrestricted ||
           (movement == Movement::Custom && customMovement.y != 0);
}

bool UIScrollView::shouldMoveHorizontally() {
    const UIPanel* p = panel();
    if (!p) return false;
    float size = bounds().size().x;
    if (p->clipping == UIPanel::Clipping::SoftClip) size += p->clipSoftness.x * 2;
    // Rounding ignores an overflow below half a unit. Content 296 wide with softness 4 counts as
    // 304, so it overflows a region of 300 by 4.
    return std::lround(size - p->finalClipRegion().z) > 0;
}

bool UIScrollView::shouldMoveVertically() {
    const UIPanel* p = panel();
    if (!p) return false;
    float size = bounds().size().y;
    if (p->clipping == UIPanel::Clipping::SoftClip) size += p->clipSoftness.y * 2;
    return std::lround(size - p->finalClipRegion().w) > 0;
}

bool UIScrollView::shouldMove() {
    // With disableDragIfFits clear the size of the content is not looked at, and even a view
    // without a panel answers true.
    if (!disableDragIfFits) return true;
    const UIPanel* p = panel();
    if (!p) return false;
    if (m_shouldMove && m_calculatedBounds) return *m_shouldMove;
    const engine::Vector4 clip = p->finalClipRegion();
    const UIBounds b = bounds();
    const float hx = clip.z * 0.5f, hy = clip.w * 0.5f;
    bool move = false;
    // The 0.001 slack keeps float noise from counting as overflow. An axis that the movement mode
    // locks is left out, however far the content sticks out along it.
    if (canMoveHorizontally() && (b.min.x + 0.001f < clip.x - hx || b.max.x - 0.001f > clip.x + hx))
        move = true;
    if (canMoveVertically() && (b.min.y + 0.001f < clip.y - hy || b.max.y - 0.001f > clip.y + hy))
        move = true;
    m_shouldMove = move;
    return move;
}

void UIScrollView::MoveRelative(engine::Vector3 relative) {
    engine::Transform* t = GetTransform();
    t->SetLocalPosition(t->LocalPosition() + relative);
    // A move of 10 to the right adds 10 to the position and takes 10 off the clip offset. Changing
    // one without the other would drag the visible window along with the content.
    if (UIPanel* p = panel()) p->clipOffset({p->clipOffset().x - relative.x, p->clipOffset().y - relative.y});
    UpdateScrollbars(false);
}

void UIScrollView::MoveAbsolute(engine::Vector3 absolute) {
    const engine::Transform* parent = GetTransform()->Parent();
    if (!parent) {
        MoveRelative(absolute);
        return;
    }
    // The amount is a direction, not a point: subtracting the transformed origin removes the
    // parent's translation and leaves its rotation and scale. Under a parent scaled by 0.5, a
    // world move of 10 becomes a local one of 20.
    MoveRelative(parent->InverseTransformPoint(absolute) -
                 parent->InverseTransformPoint(engine::Vector3::Zero()));
}

bool UIScrollView::RestrictWithinBounds(bool instant, bool horizontal, bool vertical) {
    const UIPanel* p = panel();
    if (!p) return false;
    const UIBounds b = bounds();
    engine::Vector3 constraint = p->CalculateConstrainOffset({b.min.x, b.min.y}, {b.max.x, b.max.y});
    if (!horizontal) constraint.x = 0;
    if (!vertical) constraint.y = 0;
    // This is a squared length, so a correction shorter than about 0.32 units counts as being
    // inside.
    if (constraint.SqrMagnitude() <= 0.1f) return false;
    if (!instant && dragEffect == DragEffect::MomentumAndSpring) {
        engine::Vector3 pos = GetTransform()->LocalPosition() + constraint;
        // The spring's target is rounded to whole units, so the content does not come to rest
        // between them.
        pos.x = std::nearbyint(pos.x);
        pos.y = std::nearbyint(pos.y);
        SpringPanel::Begin(GetGameObject(), pos, 8);
    } else {
        // DragEffect::Momentum also ends up here when instant is false, since only
        // MomentumAndSpring uses the spring. Just the corrected axes lose their momentum, so a
        // glide along the other axis goes on.
        MoveRelative(constraint);
        if (std::abs(constraint.x) > 0.01f) m_momentum.x = 0;
        if (std::abs(constraint.y) > 0.01f) m_momentum.y = 0;
        if (std::abs(constraint.z) > 0.01f) m_momentum.z = 0;
        m_scroll = 0;
    }
    return true;
}

void UIScrollView::DisableSpring() {
    SpringPanel::Stop(GetGameObject());
}

void UIScrollView::ResetPosition() {
    const UIPanel* p = panel();
    if (!p) return;
    // Drops the cached box so that widgets added, removed or resized since the last measurement
    // count.
    InvalidateBounds();
    const UIBounds b = bounds();
    const engine::Vector4 cr = p->finalClipRegion();
    const engine::Vector2 po = UIWidget::PivotOffset(contentPivot);
    engine::Vector3 offset;
    // Lines up the same fractional point of the view and the content. For TopLeft the y fraction
    // is 1, so tops meet: a view from -100 to 100 and content from -350 to 50 give an offset of
    // 100 - 50 = 50.
    if (canMoveHorizontally()) offset.x = (cr.x - cr.z * 0.5f + po.x * cr.z) - (b.min.x + po.x * b.size().x);
    if (canMoveVertically()) offset.y = (cr.y - cr.w * 0.5f + po.y * cr.w) - (b.min.y + po.y * b.size().y);
    // Leftover momentum or a running spring would carry the content away from the position set
    // below.
    m_momentum = {};
    DisableSpring();
    if (offset.SqrMagnitude() > 0) MoveRelative(offset);
    InvalidateBounds();
    UpdateScrollbars(true);
}

// contentMin and contentMax are the lengths of content hidden before and after the view. With
// content 400, view 200, 50 hidden before and 150 after, the shares are 0.125 and 0.375: the value
// is 0.125 / 0.5 = 0.25 (0.75 when inverted) and the thumb size is 1 - 0.5 = 0.5.
void UIScrollView::UpdateScrollbars(UIProgressBar* bar, float contentMin, float contentMax, float contentSize,
                                    float viewSize, bool inverted) {
    if (!bar) return;
    // Setting the bar's value raises its onChange, so the mark has to be up before that and stay
    // up until the bar is done.
    ignoreScrollbarCallbacks = true;
    float padding = 0;
    if (viewSize < contentSize) {
        contentMin = Clamp01(contentMin / contentSize);
        contentMax = Clamp01(contentMax / contentSize);
        padding = contentMin + contentMax;
        bar->value(inverted ? (padding > 0.001f ? 1 - contentMin / padding : 0)
                            : (padding > 0.001f ? contentMin / padding : 1));
    } else {
        // When the content fits, the two amounts are negative margins, so they are negated to show
        // how the free room is split. An empty content box skips the division and ends with a full
        // thumb.
        contentMin = contentSize > 0 ? Clamp01(-contentMin / contentSize) : 0;
        contentMax = contentSize > 0 ? Clamp01(-contentMax / contentSize) : 0;
        padding = contentMin + contentMax;
        bar->value(inverted ? (padding > 0.001f ? 1 - contentMin / padding : 0)
                            : (padding > 0.001f ? contentMin / padding : 1));
        if (contentSize > 0) {
            contentMin = Clamp01(contentMin / contentSize);
            contentMax = Clamp01(contentMax / contentSize);
            padding = contentMin + contentMax;
        }
    }
    if (auto* sb = dynamic_cast<UIScrollBar*>(bar)) sb->barSize(1 - padding);
    ignoreScrollbarCallbacks = false;
}

void UIScrollView::UpdateScrollbars(bool recalculateBounds) {
    const UIPanel* p = panel();
    if (!p) return;
    // Comes before the check for bars, so a view without any still measures afresh at the next
    // bounds() call.
    if (recalculateBounds) InvalidateBounds();
    if (!horizontalScrollBar && !verticalScrollBar) return;
    const UIBounds b = bounds();
    const engine::Vector4 cr = p->finalClipRegion();
    const engine::Vector2 soft =
        p->clipping == UIPanel::Clipping::SoftClip ? p->clipSoftness : engine::Vector2{};
    if (UIProgressBar* bar = horizontalScrollBar.Get()) {
        const float viewMin = cr.x - cr.z * 0.5f + soft.x, viewMax = cr.x + cr.z * 0.5f - soft.x;
        UpdateScrollbars(bar, viewMin - b.min.x, b.max.x - viewMax, b.size().x, viewMax - viewMin, false);
    }
    if (UIProgressBar* bar = verticalScrollBar.Get()) {
        const float viewMin = cr.y - cr.w * 0.5f + soft.y, viewMax = cr.y + cr.w * 0.5f - soft.y;
        // Inverted because y grows upwards: with the content's top at the view's top nothing is
        // hidden above, and the value is 1 - 1 = 0. Scrolled to the end it is 1.
        UpdateScrollbars(bar, viewMin - b.min.y, b.max.y - viewMax, b.size().y, viewMax - viewMin, true);
    }
}

void UIScrollView::Press(bool pressed) {
    if (!scrollEnabled || !IsActiveAndEnabled()) return;
    const UIPanel* p = panel();
    InvalidateBounds();
    if (!shouldMove()) return;
    if (pressed) {
        m_pressed = true;
        m_momentum = {};
        m_scroll = 0;
        DisableSpring();
        // With smoothDragStart the start is put off until the first Drag, so a plain tap raises
        // neither onDragStarted nor onDragFinished.
        m_dragStarted = !smoothDragStart;
        if (m_dragStarted) onDragStarted();
        return;
    }
    m_pressed = false;
    if (restrictWithinPanel && p && p->hasCumulativeClipping())
        RestrictWithinBounds(dragEffect == DragEffect::None, canMoveHorizontally(), canMoveVertically());
    if (m_dragStarted) onDragFinished();
    m_dragStarted = false;
}

void UIScrollView::Drag(engine::Vector2 delta) {
    if (!scrollEnabled || !m_pressed || !IsActiveAndEnabled() || !shouldMove()) return;
    if (!m_dragStarted) {
        m_dragStarted = true;
        onDragStarted();
    }
    engine::Vector3 offset{delta.x, delta.y, 0};
    switch (movement) {
        case Movement::Horizontal:
            offset.y = 0;
            break;
        case Movement::Vertical:
            offset.x = 0;
            break;
        case Movement::Unrestricted:
            break;
        case Movement::Custom:
            offset.x *= customMovement.x;
            offset.y *= customMovement.y;
            break;
    }
    // With momentumAmount 35, a drag of 10 units adds 10 * 0.35 * 0.67 = 2.345.
    m_momentum = m_momentum + (offset * (0.01f * momentumAmount) * 0.67f);
    const UIPanel* p = panel();
    if (dragEffect == DragEffect::MomentumAndSpring && p) {
        const UIBounds b = bounds();
        // Content already more than one unit out of bounds follows at half speed, so a drag of 10
        // moves it 5. The whole momentum is halved too, not just the part added now, and the
        // release starts the spring back.
        if (p->CalculateConstrainOffset({b.min.x, b.min.y}, {b.max.x, b.max.y}).Magnitude() > 1) {
            MoveAbsolute(offset * 0.5f);
            m_momentum = m_momentum * 0.5f;
            return;
        }
    }
    MoveAbsolute(offset);
    if (restrictWithinPanel && p && p->hasCumulativeClipping() && dragEffect != DragEffect::MomentumAndSpring)
        RestrictWithinBounds(true, canMoveHorizontally(), canMoveVertically());
}

void UIScrollView::Scroll(float delta) {
    if (!IsActiveAndEnabled() || scrollWheelFactor == 0 || !shouldMove()) return;
    // A spring still running would pull against the wheel. The wheel amount is only gathered here;
    // Update turns it into momentum.
    DisableSpring();
    m_scroll += delta * scrollWheelFactor;
}

void UIScrollView::Pan(engine::Vector2 delta) {
    if (!IsActiveAndEnabled()) return;
    // Moves at once, without looking at scrollEnabled or shouldMove, and neither adds momentum nor
    // pulls the content back into bounds.
    MoveAbsolute({canMoveHorizontally() ? delta.x : 0, canMoveVertically() ? delta.y : 0, 0});
}

// A known name counts as handled even when its argument has another type; the message is then
// dropped.
bool UIScrollView::OnMessage(std::string_view name, const std::any& argument) {
    if (name == "OnPress") {
        if (const auto* b = std::any_cast<bool>(&argument)) Press(*b);
    } else if (name == "OnDrag") {
        if (const auto* d = std::any_cast<engine::Vector2>(&argument)) Drag(*d);
    } else if (name == "OnScroll") {
        if (const auto* f = std::any_cast<float>(&argument)) Scroll(*f);
    } else {
        return false;
    }
    return true;
}

void UIScrollView::Update() {
    // While the press is held Drag moves the content itself, and the gathered momentum waits for
    // the release.
    if (m_pressed) return;
    const float dt = engine::Time::DeltaTime();
    if (std::abs(m_scroll) > 0.0001f) {
        // The wheel feeds the momentum along the view's axis.
        const engine::Vector3 axis =
            canMoveVertically() ? engine::Vector3{0, 1, 0} : engine::Vector3{-1, 0, 0};
        // A wheel delta of 1 with factor 0.25 and momentumAmount 35 adds 0.25 * 0.05 * 35 =
        // 0.4375. A view that can move both ways scrolls vertically.
        m_momentum = m_momentum + axis * (m_scroll * 0.05f * momentumAmount);
        m_scroll = 0;
    }
    if (m_momentum.SqrMagnitude() > 0.0001f) {
        MoveAbsolute(SpringDampen(m_momentum, dampenStrength, dt));
        const UIPanel* p = panel();
        if (restrictWithinPanel && p && p->hasCumulativeClipping()) {
            if (dragEffect == DragEffect::MomentumAndSpring) {
                RestrictWithinBounds(false, canMoveHorizontally(), canMoveVertically());
            } else if (RestrictWithinBounds(true, canMoveHorizontally(), canMoveVertically())) {
                // Stops the glide on both axes, where RestrictWithinBounds itself clears only the
                // corrected ones.
                m_momentum = {};
            }
        }
        // Sits inside the check for momentum, so onStoppedMoving is raised once as a glide ends
        // and not on idle frames. Press and ResetPosition clear the momentum without raising it.
        if (m_momentum.SqrMagnitude() <= 0.0001f) {
            m_momentum = {};
            onStoppedMoving();
        }
    }
}

}  // namespace ui
