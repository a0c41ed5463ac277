/*
 * Groups the widgets of the ordered panels into draw calls, then walks the finished list to hand
 * each widget its queue and material.
 */
#include "platform/ui/UIDrawCall.h"

#include "platform/ui/UIPanel.h"
#include "platform/ui/UIWidget.h"

namespace ui {

std::vector<UIDrawCall> UIDrawCall::Rebuild() {
    std::vector<UIDrawCall> calls;
    int next = -1;
    for (UIPanel* panel : UIPanel::List()) {
        if (next < 0 || panel->renderQueue != UIPanel::RenderQueue::Automatic)
            next = panel->startingRenderQueue;
        const bool fixed = panel->renderQueue == UIPanel::RenderQueue::Explicit;
        const std::size_t first = calls.size();
        for (UIWidget* w : panel->Widgets()) {
            const std::shared_ptr<engine::Material> mat = w->material();
            // The size test starts a new call for each panel, even when the material matches the
            // previous panel's last one, and keeps back() off an empty list. Only neighbours
            // merge: materials A, A, B, A give three calls.
            if (calls.size() == first || calls.back().material != mat) {
                calls.push_back(UIDrawCall{panel, fixed ? panel->startingRenderQueue : next, mat, {}});
                if (!fixed) ++next;
            }
            calls.back().widgets.push_back(w);
        }
    }
    for (const UIDrawCall& call : calls)
        for (UIWidget* w : call.widgets) {
            w->drawCallRenderQueue = call.renderQueue;
            if (w->onRender) w->onRender(call.material.get());
        }
    return calls;
}

}  // namespace ui
