#pragma once
// A progress bar that the player drags: a drag on it moves the value by the drag's share of the
// bar's length in pixels along its direction.

#include "platform/ui/UIProgressBar.h"

namespace ui {

class UISlider final : public UIProgressBar {
public:
    // The bar's length in pixels and whether it runs left to right (else bottom to top).
    float length = 100;
    bool horizontal = true;

    bool OnMessage(std::string_view name, const std::any& argument) override;
    std::unique_ptr<engine::Component> Clone() const override;
};

}  // namespace ui
