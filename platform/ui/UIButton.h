#pragma once
// A clickable widget container: a click that reaches its object runs onClick while the button is
// enabled for input.

#include <any>
#include <memory>
#include <string_view>

#include "platform/engine/Event.h"
#include "platform/ui/UIWidgetContainer.h"

namespace ui {

class UIButton final : public UIWidgetContainer {
public:
    bool isEnabled = true;
    engine::Event<> onClick;

    bool OnMessage(std::string_view name, const std::any& argument) override;
    // The copy keeps the flag; handlers stay with the original.
    std::unique_ptr<engine::Component> Clone() const override;
};

}  // namespace ui
