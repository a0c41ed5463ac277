#pragma once
// A widget that shows a text in a font at a size. `ignoreFontChange` is the kit's addition that
// keeps the client's per-language font changer away from the label.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/ui/TrueTypeFont.h"
#include "platform/ui/UIWidget.h"

namespace ui {

// A bitmap font as labels ask it: which character codes it has glyphs for.
struct BitmapFont {
    std::set<int> glyphs;
};

class UILabel final : public UIWidget {
public:
    enum class Alignment { Automatic, Left, Center, Right, Justified };
    enum class Overflow { ShrinkContent, ClampContent, ResizeFreely, ResizeHeight };

    int fontSize = 16;
    std::shared_ptr<const TrueTypeFont> trueTypeFont;
    Alignment alignment = Alignment::Automatic;
    Overflow overflowMethod = Overflow::ShrinkContent;
    // Inline colour markup ("[ff0000]...[-]") is read rather than shown.
    bool supportEncoding = true;
    int maxLineCount = 0;  // 0: no limit
    bool ignoreFontChange = false;
    std::shared_ptr<const BitmapFont> bitmapFont;

    // The caret (and the selection between start and end, in code points of the shown text) that a
    // focused text input asks the label to draw over its text.
    struct Overlay {
        int start = 0;
        int end = 0;
        engine::Color caretColor;
        engine::Color selectionColor;
    };
    std::optional<Overlay> overlay;
    void PrintOverlay(int start, int end, engine::Color caretColor, engine::Color selectionColor) {
        overlay = Overlay{start, end, caretColor, selectionColor};
    }

    // How many leading code points of `text` to skip so that the rest fits the label's width on one
    // line, with glyphs estimated at half the font size (the drawn font measures exactly).
    int CalculateOffsetToFit(std::string_view text) const;

    const std::string& text() const { return m_text; }
    void text(std::string value) { m_text = std::move(value); }

    std::unique_ptr<engine::Component> Clone() const override;

private:
    std::string m_text;
};

}  // namespace ui
