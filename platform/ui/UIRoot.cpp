/*
 * Turns the device's pixel size into virtual pixels. activeHeight picks the virtual height,
 * pixelSizeAdjustment divides it by the real one, and ActiveSize scales both sides by that single
 * factor, which keeps the aspect. The results are worked out anew at each call, so a changed
 * screen size shows at once.
 */
#include "platform/ui/UIRoot.h"

#include <cmath>

#include "platform/engine/Application.h"
#include "platform/engine/World.h"

namespace ui {
namespace {

engine::Vector2 RealScreen() {
    const engine::DeviceFacts& d = engine::Application::Device();
    // Headless hosts keep a size; a zero one would divide by zero in every mapping.
    return {static_cast<float>(d.screenWidth > 0 ? d.screenWidth : 1),
            static_cast<float>(d.screenHeight > 0 ? d.screenHeight : 1)};
}

}  // namespace

int UIRoot::activeHeight() const {
    const engine::Vector2 screen = RealScreen();
    // Only Flexible is told apart: ConstrainedOnMobiles takes the same path as Constrained on
    // every device.
    if (scalingStyle == Scaling::Flexible) return static_cast<int>(screen.y);
    // Width 1280 on a 1000 by 2000 screen gives 1280 * 2000 / 1000 = 2560. With both fits set the
    // manual height wins.
    if (fitWidth && !fitHeight)
        return static_cast<int>(std::lround(static_cast<float>(manualWidth) * screen.y / screen.x));
    return manualHeight;
}

float UIRoot::pixelSizeAdjustment() const {
    return static_cast<float>(activeHeight()) / RealScreen().y;
}

engine::Vector2 UIRoot::ActiveSize() const {
    const engine::Vector2 screen = RealScreen();
    const float s = pixelSizeAdjustment();
    return {screen.x * s, screen.y * s};
}

UIRoot* UIRoot::Find() {
    engine::World* world = engine::World::CurrentOrNull();
    return world ? world->FindObjectOfType<UIRoot>() : nullptr;
}

engine::Vector2 UIRoot::ScreenSize() {
    if (const UIRoot* root = Find()) return root->ActiveSize();
    return RealScreen();
}

std::unique_ptr<engine::Component> UIRoot::Clone() const {
    auto copy = std::make_unique<UIRoot>();
    CopyEnabledTo(*copy);
    copy->scalingStyle = scalingStyle;
    copy->manualWidth = manualWidth;
    copy->manualHeight = manualHeight;
    copy->fitWidth = fitWidth;
    copy->fitHeight = fitHeight;
    return copy;
}

}  // namespace ui
