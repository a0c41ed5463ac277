#pragma once
// The draw-call queue of the UI: panel by panel in draw order, each panel's widgets in draw order,
// consecutive widgets with the same material sharing one draw call. Render queues follow the
// panels' settings: Automatic panels continue one running queue from the first panel's
// `startingRenderQueue`, one step per draw call; StartAt panels start again at their own value;
// Explicit panels put every draw call at their value. Data only; a drawing backend (or a test)
// calls Rebuild when it draws.

#include <memory>
#include <vector>

#include "platform/engine/Material.h"

namespace ui {

class UIPanel;
class UIWidget;

struct UIDrawCall {
    UIPanel* panel = nullptr;
    int renderQueue = 3000;
    std::shared_ptr<engine::Material> material;
    std::vector<UIWidget*> widgets;

    // Builds the queue of the current world, gives every widget its draw call's render queue and
    // calls each widget's onRender with the draw call's material.
    static std::vector<UIDrawCall> Rebuild();
};

}  // namespace ui
