#include "platform/ui/UILabel.h"

namespace ui {

std::unique_ptr<engine::Component> UILabel::Clone() const {
    auto copy = std::make_unique<UILabel>();
    CopyWidgetTo(*copy);
    copy->m_text = m_text;
    return copy;
}

}  // namespace ui
