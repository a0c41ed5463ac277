#include "platform/ui/UIWidget.h"

namespace ui {

std::unique_ptr<engine::Component> UIWidget::Clone() const {
    auto copy = std::make_unique<UIWidget>();
    CopyWidgetTo(*copy);
    return copy;
}

void UIWidget::CopyWidgetTo(UIWidget& copy) const {
    CopyEnabledTo(copy);
    copy.color = color;
    copy.depth = depth;
    copy.width = width;
    copy.height = height;
}

}  // namespace ui
