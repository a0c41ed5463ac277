#pragma once
// The top of a UI hierarchy. Everything under it is laid out in virtual pixels: the screen shows
// `activeHeight()` units from bottom to top whatever its real size, centred on the root's origin,
// and the width follows the screen's aspect.

#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"

namespace ui {

class UIRoot final : public engine::Behaviour {
public:
    enum class Scaling { Flexible, Constrained, ConstrainedOnMobiles };

    Scaling scalingStyle = Scaling::Constrained;
    int manualWidth = 1280;
    int manualHeight = 720;
    bool fitWidth = false;
    bool fitHeight = true;

    // The height in virtual pixels: the screen's own height when flexible, else the manual
    // height, or the height that fits the manual width when only the width is fitted.
    int activeHeight() const;
    // Virtual pixels per screen pixel.
    float pixelSizeAdjustment() const;
    // The screen in virtual pixels.
    engine::Vector2 ActiveSize() const;

    // The first root of the current world (on an active object), or null.
    static UIRoot* Find();
    // The screen size in virtual pixels of the first root; the screen itself without a root.
    static engine::Vector2 ScreenSize();

    std::unique_ptr<engine::Component> Clone() const override;
};

}  // namespace ui
