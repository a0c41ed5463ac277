#pragma once
// A widget that shows a text in a font at a size. `ignoreFontChange` is the kit's addition that
// keeps the client's per-language font changer away from the label.

#include <memory>
#include <string>

#include "platform/ui/TrueTypeFont.h"
#include "platform/ui/UIWidget.h"

namespace ui {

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

    const std::string& text() const { return m_text; }
    void text(std::string value) { m_text = std::move(value); }

    std::unique_ptr<engine::Component> Clone() const override;

private:
    std::string m_text;
};

}  // namespace ui
