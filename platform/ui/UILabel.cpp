/*
 * Estimates how much leading text to skip for a one-line fit and clones the label's settings.
 */
#include "platform/ui/UILabel.h"

#include "platform/bytes/Utf8.h"

namespace ui {

int UILabel::CalculateOffsetToFit(std::string_view text) const {
    const int points = static_cast<int>(bytes::Utf8::CountCharacters(text));
    // A size below 1 counts as 1, which avoids dividing by zero. At size 20 and width 100 a glyph
    // takes 10, so 10 fit and a text of 14 skips 4.
    const float glyph = static_cast<float>(fontSize > 0 ? fontSize : 1) * 0.5f;
    const int capacity = static_cast<int>(static_cast<float>(width) / glyph);
    return points > capacity ? points - capacity : 0;
}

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
    copy->bitmapFont = bitmapFont;
    copy->m_text = m_text;
    // The overlay is left out, so a clone of a focused input's label starts without a caret.
    return copy;
}

}  // namespace ui
