#pragma once
// A bar that shows a value from 0 to 1 (a loading bar, a gauge). With a number of steps above 1 the
// value snaps to the nearest step. Listeners hear every change of the value.

#include <memory>

#include "platform/engine/Event.h"
#include "platform/ui/UIWidgetContainer.h"

namespace ui {

class UIProgressBar : public UIWidgetContainer {
public:
    float value() const { return m_value; }
    // Kept within [0, 1] (NaN counts as 0) and snapped to the steps; onChange runs when it changed.
    void value(float v);

    int numberOfSteps() const { return m_numberOfSteps; }
    void numberOfSteps(int steps);

    engine::Event<> onChange;

    std::unique_ptr<engine::Component> Clone() const override;

protected:
    void CopyBarTo(UIProgressBar& copy) const;

private:
    float Snapped(float v) const;
    float m_value = 1;
    int m_numberOfSteps = 0;
};

}  // namespace ui
