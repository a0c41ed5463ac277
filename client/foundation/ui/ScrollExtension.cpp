/*
 * Turns a requested point into a shift of the scroll view's panel and applies it at once or
 * through a spring. The centring calls measure both the target and the view's centre in panel
 * space, and the difference goes to MoveScroll, which does the moving for all of them. Move takes
 * another path: it works out an absolute panel position and starts its own spring, so that it can
 * hook the end of the motion. A scroll view without a panel is left as it is.
 */
#include "client/foundation/ui/ScrollExtension.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/SpringPanel.h"
#include "platform/ui/UIPanel.h"

namespace client {

// Averages two opposite corners in world space and converts the result, so it can be subtracted
// from targets converted by the same panel transform.
engine::Vector3 ScrollExtension::ViewCenter(const ui::UIScrollView& scroll) {
    const ui::UIPanel* panel = scroll.panel();
    if (!panel) return {};
    const auto corners = panel->worldCorners();
    const engine::Vector3 middle = (corners[0] + corners[2]) * 0.5f;
    return panel->GetTransform()->InverseTransformPoint(middle);
}

// An offset of (30, -40, 5) on a view that only moves vertically becomes (0, -40, 0). Clearing z
// keeps scrolling from changing the panel's depth.
engine::Vector3 ScrollExtension::MovableOnly(const ui::UIScrollView& scroll, engine::Vector3 offset) {
    if (!scroll.canMoveHorizontally()) offset.x = 0;
    if (!scroll.canMoveVertically()) offset.y = 0;
    offset.z = 0;
    return offset;
}

void ScrollExtension::SetTop(ui::UIScrollView& scroll, const engine::Transform& target, bool instant) {
    const ui::UIPanel* panel = scroll.panel();
    if (!panel) return;
    const float halfHeight = panel->finalClipRegion().w * 0.5f;
    // With a clip height of 400 this is the point 200 below the target; once it sits at the
    // centre, the target is 200 above it. The distance is in the target's units, so a scaled
    // target scales it too.
    const engine::Vector3 below = target.TransformPoint({0, -halfHeight, 0});
    const engine::Vector3 local = panel->GetTransform()->InverseTransformPoint(below);
    MoveScroll(scroll, MovableOnly(scroll, local - ViewCenter(scroll)), instant);
}

void ScrollExtension::SetCenter(ui::UIScrollView& scroll, const engine::Transform& target, bool instant) {
    const ui::UIPanel* panel = scroll.panel();
    if (!panel) return;
    const engine::Vector3 local = panel->GetTransform()->InverseTransformPoint(target.Position());
    MoveScroll(scroll, MovableOnly(scroll, local - ViewCenter(scroll)), instant);
}

void ScrollExtension::SetCenter(ui::UIScrollView& scroll, engine::Vector3 worldPosition, bool instant) {
    const ui::UIPanel* panel = scroll.panel();
    if (!panel) return;
    const engine::Vector3 local = panel->GetTransform()->InverseTransformPoint(worldPosition);
    // MovableOnly is left out here, so an axis the view is locked on moves as well.
    MoveScroll(scroll, local - ViewCenter(scroll), instant);
}

void ScrollExtension::SetCenterLocal(ui::UIScrollView& scroll, engine::Vector3 difference, bool instant) {
    MoveScroll(scroll, MovableOnly(scroll, difference), instant);
}

void ScrollExtension::MoveScroll(ui::UIScrollView& scroll, engine::Vector3 offset, bool instant) {
    ui::UIPanel* panel = scroll.panel();
    if (!panel) return;
    engine::Transform* t = panel->GetTransform();
    if (instant) {
        // Panel and clip offset must change by opposite amounts, or the visible window would
        // travel with the content. With panel y 100, clip y -100 and offset y -50 they become 150
        // and -150, and their sum stays 0.
        t->SetLocalPosition(t->LocalPosition() - offset);
        const engine::Vector2 clip = panel->clipOffset();
        panel->clipOffset({clip.x + offset.x, clip.y + offset.y});
        scroll.UpdateScrollbars(true);
        return;
    }
    // Only the spring's goal is set here; the clip offset is not written in this branch. A goal of
    // 150.4 is rounded to 150, so the content can stop up to half a unit away from the exact
    // point.
    const engine::Vector3 to = t->LocalPosition() - offset;
    (void)ui::SpringPanel::Begin(panel->GetGameObject(),
                                 {std::round(to.x), std::round(to.y), std::round(to.z)}, SPRING_STRENGTH);
}

engine::Vector3 ScrollExtension::GetScrollMoveTargetLocalPos(const ui::UIScrollView& scroll,
                                                             engine::Vector3 worldPosition) {
    const ui::UIPanel* panel = scroll.panel();
    if (!panel) return {};
    const engine::Transform* t = panel->GetTransform();
    const engine::Vector3 q = t->InverseTransformPoint(worldPosition);
    const engine::Vector3 p = t->LocalPosition();
    const engine::Vector2 clip = panel->clipOffset();
    // A locked axis keeps the panel's present coordinate. The later max sets the lower limit: with
    // p.y 120 and clip.y -100 the limit is 20, so a q.y of -300 gives 300, while a q.y of 50 gives
    // -50 and is raised to 20.
    const float x = scroll.canMoveHorizontally() ? -q.x : p.x;
    const float y = scroll.canMoveVertically() ? -q.y : p.y;
    return {std::max(x, p.x + clip.x), std::max(y, p.y + clip.y), -q.z};
}

// The callback runs only when a spring was started and finishes; without a panel or a spring it is
// dropped.
void ScrollExtension::Move(ui::UIScrollView& scroll, engine::Vector3 worldPosition, float strength,
                           std::function<void()> callback) {
    ui::UIPanel* panel = scroll.panel();
    if (!panel) return;
    ui::SpringPanel* spring = ui::SpringPanel::Begin(
        panel->GetGameObject(), GetScrollMoveTargetLocalPos(scroll, worldPosition), strength);
    if (!spring) return;
    // The spring ends in a later frame, so the view is held by a Ref and tested again then. The
    // callback runs even if the view has gone.
    engine::Ref<ui::UIScrollView> held(&scroll);
    spring->onFinished = [held, callback = std::move(callback)] {
        if (ui::UIScrollView* view = held.Get()) (void)view->RestrictWithinBounds(true);
        if (callback) callback();
    };
}

float ScrollExtension::GetTempMaxScrollPosY(const ui::UIScrollView& scroll, float target_pos, int item_count,
                                            int item_size) {
    const ui::UIPanel* panel = scroll.panel();
    const float centreY = panel ? panel->baseClipRegion.y : 0;
    const auto size = static_cast<float>(item_size);
    // Ten items of 100 with a clip centre of 0 give 50 - 900 = -850, so a target of -1000 is
    // raised to -850 and one of -300 is kept.
    return std::max(target_pos, size * 0.5f - centreY + static_cast<float>(1 - item_count) * size);
}

}  // namespace client
