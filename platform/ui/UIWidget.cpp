/*
 * Lays out a widget's rectangle around its pivot and finds the panel it belongs to. PivotOffset
 * gives the pivot as fractions of the size, localCorners builds the corners from them, and
 * worldCorners takes those through the object's transform. The panel is looked up at each call, so
 * a widget moved under another one needs no update here.
 */
#include "platform/ui/UIWidget.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/UIPanel.h"

namespace ui {

engine::Vector2 UIWidget::PivotOffset(Pivot p) {
    switch (p) {
        case Pivot::TopLeft:
            return {0, 1};
        case Pivot::Top:
            return {0.5f, 1};
        case Pivot::TopRight:
            return {1, 1};
        case Pivot::Left:
            return {0, 0.5f};
        case Pivot::Center:
            return {0.5f, 0.5f};
        case Pivot::Right:
            return {1, 0.5f};
        case Pivot::BottomLeft:
            return {0, 0};
        case Pivot::Bottom:
            return {0.5f, 0};
        case Pivot::BottomRight:
            return {1, 0};
    }
    // A value that matches no case counts as the centre.
    return {0.5f, 0.5f};
}

std::array<engine::Vector3, 4> UIWidget::localCorners() const {
    const engine::Vector2 po = pivotOffset();
    // The pivot is the local origin: a 100 by 40 widget with TopLeft spans x from 0 to 100 and y
    // from -40 to 0.
    const float x0 = -po.x * static_cast<float>(width);
    const float y0 = -po.y * static_cast<float>(height);
    const float x1 = x0 + static_cast<float>(width);
    const float y1 = y0 + static_cast<float>(height);
    return {engine::Vector3{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
}

std::array<engine::Vector3, 4> UIWidget::worldCorners() const {
    std::array<engine::Vector3, 4> c = localCorners();
    const engine::Transform* t = GetTransform();
    for (auto& v : c)
        v = t->TransformPoint(v);
    return c;
}

UIPanel* UIWidget::panel() const {
    return GetGameObject()->GetComponentInParent<UIPanel>(true);
}

UIWidget::RaycastDepth UIWidget::raycastDepth() const {
    const UIPanel* p = panel();
    // A widget without a panel ranks as if its panel had depth 0.
    return {p ? p->depth() : 0, depth};
}

std::unique_ptr<engine::Component> UIWidget::Clone() const {
    auto copy = std::make_unique<UIWidget>();
    CopyWidgetTo(*copy);
    return copy;
}

// Clone methods of derived widgets rely on this for the shared fields; one left out here would
// fall back to its default in their copies.
void UIWidget::CopyWidgetTo(UIWidget& copy) const {
    CopyEnabledTo(copy);
    copy.color = color;
    copy.depth = depth;
    copy.width = width;
    copy.height = height;
    copy.pivot = pivot;
}

}  // namespace ui
