/*
 * Turns drag messages into value changes, leaving clamping, snapping and onChange to the base
 * class's setter.
 */
#include "platform/ui/UISlider.h"

#include "platform/engine/Math.h"

namespace ui {

bool UISlider::OnMessage(std::string_view name, const std::any& argument) {
    if (name != "OnDrag") return false;
    const auto* delta = std::any_cast<engine::Vector2>(&argument);
    // The negated comparison refuses a NaN length along with zero and negative ones, before the
    // division below.
    if (!delta || !(length > 0)) return false;
    value(value() + (horizontal ? delta->x : delta->y) / length);
    return true;
}

std::unique_ptr<engine::Component> UISlider::Clone() const {
    auto copy = std::make_unique<UISlider>();
    CopyBarTo(*copy);
    copy->length = length;
    copy->horizontal = horizontal;
    return copy;
}

}  // namespace ui
