#include "platform/ui/UILabel.h"

namespace ui {

std::unique_ptr<engine::Component> UILabel::Clone() const {
    auto copy = std::make_unique<UILabel>();
    CopyWidgetTo(*copy);
    copy->fontSize = fontSize;
    copy->trueTypeFont = trueTypeFont;
    copy->alignment = alignment;
    copy->overflowMethod = overflowMethod;
    copy->supportEncoding = supportEncoding;
    copy->maxLineCount = maxLineCount;
    copy->ignoreFontChange = ignoreFontChange;
    copy->m_text = m_text;
    return copy;
}

}  // namespace ui
