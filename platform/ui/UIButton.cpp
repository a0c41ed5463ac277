/*
 * Turns the OnClick message that UICamera sends into a call of onClick; other messages and
 * disabled buttons report it as unhandled.
 */
#include "platform/ui/UIButton.h"

namespace ui {

bool UIButton::OnMessage(std::string_view name, const std::any&) {
    if (name != "OnClick" || !isEnabled || !IsActiveAndEnabled()) return false;
    onClick();
    return true;
}

std::unique_ptr<engine::Component> UIButton::Clone() const {
    auto copy = std::make_unique<UIButton>();
    CopyEnabledTo(*copy);
    copy->isEnabled = isEnabled;
    return copy;
}

}  // namespace ui
