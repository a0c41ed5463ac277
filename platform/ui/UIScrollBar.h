#pragma once
// A scroll bar: a progress bar whose thumb covers `barSize` of the track (0 to 1).

#include "platform/ui/UIProgressBar.h"

namespace ui {

class UIScrollBar final : public UIProgressBar {
public:
    float barSize() const { return m_barSize; }
    void barSize(float size) { m_barSize = size >= 1 ? 1 : size > 0 ? size : 0; }
    std::unique_ptr<engine::Component> Clone() const override {
        auto copy = std::make_unique<UIScrollBar>();
        CopyBarTo(*copy);
        copy->m_barSize = m_barSize;
        return copy;
    }

private:
    float m_barSize = 1;
};

}  // namespace ui
