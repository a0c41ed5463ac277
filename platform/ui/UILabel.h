#pragma once
// A widget that shows a text.

#include <string>

#include "platform/ui/UIWidget.h"

namespace ui {

class UILabel final : public UIWidget {
public:
    const std::string& text() const { return m_text; }
    void text(std::string value) { m_text = std::move(value); }

    std::unique_ptr<engine::Component> Clone() const override;

private:
    std::string m_text;
};

}  // namespace ui
