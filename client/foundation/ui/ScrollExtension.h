#pragma once
// Scroll-to operations on a scroll view of the widget kit: bring a transform, a world point or a
// local difference to the centre (or the top) of the view, at once or with a spring. The view's
// centre is the middle of its panel's world corners, seen from the panel.

#include <functional>

#include "platform/engine/Math.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UIScrollView.h"

namespace client {

class ScrollExtension {
public:
    static inline float SPRING_STRENGTH = 8;

    // Brings the point half the view's height below `target` (in the target's space) to the view's
    // centre, so that the target lands at the top edge.
    static void SetTop(ui::UIScrollView& scroll, const engine::Transform& target, bool instant);
    // Brings the transform to the centre, along the axes the view can move on.
    static void SetCenter(ui::UIScrollView& scroll, const engine::Transform& target, bool instant);
    // Brings the world point to the centre, on all three axes.
    static void SetCenter(ui::UIScrollView& scroll, engine::Vector3 worldPosition, bool instant);
    // Moves the content by `difference` (panel space), along the axes the view can move on.
    static void SetCenterLocal(ui::UIScrollView& scroll, engine::Vector3 difference, bool instant);
    // Instant: the panel moves by -offset and its clip offset by +offset; otherwise a spring takes
    // the panel to its position minus offset, rounded to whole units.
    static void MoveScroll(ui::UIScrollView& scroll, engine::Vector3 offset, bool instant);
    // The panel position that shows `worldPosition` at the view's start, never before the content's
    // current start.
    [[nodiscard]] static engine::Vector3 GetScrollMoveTargetLocalPos(const ui::UIScrollView& scroll,
                                                                     engine::Vector3 worldPosition);
    // Springs the panel to GetScrollMoveTargetLocalPos; once there, the view is kept within its
    // bounds at once and `callback` runs.
    static void Move(ui::UIScrollView& scroll, engine::Vector3 worldPosition, float strength,
                     std::function<void()> callback);
    // The lowest panel y that still shows the last of `item_count` entries of `item_size`.
    [[nodiscard]] static float GetTempMaxScrollPosY(const ui::UIScrollView& scroll, float target_pos,
                                                    int item_count, int item_size);

private:
    [[nodiscard]] static engine::Vector3 ViewCenter(const ui::UIScrollView& scroll);
    [[nodiscard]] static engine::Vector3 MovableOnly(const ui::UIScrollView& scroll, engine::Vector3 offset);
};

}  // namespace client
