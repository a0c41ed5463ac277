/*
 * Clamps and snaps a bar's value before storing it, and raises onChange only when the stored
 * result differs.
 */
#include "platform/ui/UIProgressBar.h"

#include <cmath>

namespace ui {

float UIProgressBar::Snapped(float v) const {
    v = v >= 1 ? 1 : v > 0 ? v : 0;
    if (m_numberOfSteps > 1) {
        const float last = static_cast<float>(m_numberOfSteps - 1);
        // With 5 steps, 0.6 becomes round(0.6 * 4) / 4 = 0.5.
        v = std::round(v * last) / last;
    }
    return v;
}

void UIProgressBar::value(float v) {
    const float next = Snapped(v);
    if (next == m_value) return;
    m_value = next;
    onChange();
}

void UIProgressBar::numberOfSteps(int steps) {
    m_numberOfSteps = steps > 0 ? steps : 0;
    // Snaps the current value to the new steps, which may raise onChange.
    value(m_value);
}

std::unique_ptr<engine::Component> UIProgressBar::Clone() const {
    auto copy = std::make_unique<UIProgressBar>();
    CopyBarTo(*copy);
    return copy;
}

void UIProgressBar::CopyBarTo(UIProgressBar& copy) const {
    CopyEnabledTo(copy);
    copy.m_value = m_value;
    copy.m_numberOfSteps = m_numberOfSteps;
}

}  // namespace ui
