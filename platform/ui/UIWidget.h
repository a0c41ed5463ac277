#pragma once
// A drawn element of the widget kit: its colour (with alpha), its depth among the widgets of its
// panel and its size in pixels. Labels, sprites and textures derive from it.

#include <memory>

#include "platform/engine/Color.h"
#include "platform/ui/UIWidgetContainer.h"

namespace ui {

class UIWidget : public UIWidgetContainer {
public:
    engine::Color color = engine::Color::White();
    int depth = 0;
    int width = 100;
    int height = 100;

    float alpha() const { return color.a; }
    void alpha(float a) { color.a = a; }

    std::unique_ptr<engine::Component> Clone() const override;

protected:
    // For the clones of derived widgets: the copy gets this widget's base values.
    void CopyWidgetTo(UIWidget& copy) const;
};

}  // namespace ui
