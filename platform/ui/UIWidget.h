#pragma once
// A drawn element of the widget kit: its colour (with alpha), its depth among the widgets of its
// panel, its size in pixels and its pivot. Labels, sprites and textures derive from it.
//
// Geometry: a widget covers `width` x `height` units of its object's local space, placed so that
// its pivot sits on the object's origin. Corners are given bottom-left, top-left, top-right,
// bottom-right (indices 0 to 3), as every rectangle of the kit.

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "platform/engine/Color.h"
#include "platform/engine/Math.h"
#include "platform/ui/UIWidgetContainer.h"

namespace engine {
class Material;
}

namespace ui {

class UIPanel;

class UIWidget : public UIWidgetContainer {
public:
    enum class Pivot { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

    engine::Color color = engine::Color::White();
    int depth = 0;
    int width = 100;
    int height = 100;
    Pivot pivot = Pivot::Center;

    float alpha() const { return color.a; }
    void alpha(float a) { color.a = a; }

    // The pivot as a fraction of the size: x 0 left to 1 right, y 0 bottom to 1 top.
    engine::Vector2 pivotOffset() const { return PivotOffset(pivot); }
    static engine::Vector2 PivotOffset(Pivot p);
    std::array<engine::Vector3, 4> localCorners() const;
    std::array<engine::Vector3, 4> worldCorners() const;

    // The panel that draws this widget: the nearest one on its object or its ancestors.
    UIPanel* panel() const;
    // The order in which touches see widgets: by panel depth, then by widget depth.
    struct RaycastDepth {
        int panelDepth = 0;
        int widgetDepth = 0;
        friend constexpr auto operator<=>(RaycastDepth,
                                          RaycastDepth) = default;  // NOLINT(modernize-use-nullptr)
    };
    RaycastDepth raycastDepth() const;

    // Drawing: the material the widget draws with (none: the kit's own), the render queue of the
    // draw call that holds it after the last draw-call rebuild, and the notification that the
    // rebuild sends with the draw call's material.
    virtual std::shared_ptr<engine::Material> material() const { return nullptr; }
    std::optional<int> drawCallRenderQueue;
    std::function<void(engine::Material*)> onRender;

    std::unique_ptr<engine::Component> Clone() const override;

protected:
    // For the clones of derived widgets: the copy gets this widget's base values.
    void CopyWidgetTo(UIWidget& copy) const;
};

}  // namespace ui
