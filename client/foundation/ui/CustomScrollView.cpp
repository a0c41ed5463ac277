/*
 * Drives a vertical scroll bar from the number of items in a list, not just from the children laid
 * out at the moment. OnUpdateItemCount turns a count into the full length m_maxSize;
 * UpdateScrollbars measures how far the content reaches past the clip region at both ends, and
 * UpdateScrollBarPos turns that into the bar's value and size. Until a count has given a non-zero
 * length, the bar is left alone.
 */
#include "client/foundation/ui/CustomScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/UIPanel.h"
#include "platform/ui/UIScrollBar.h"

namespace client {

void CustomScrollView::Awake() {
    if (const CustomUIWrapContent* list = targetWrapContent.Get()) m_itemSize = list->itemSize;
}

bool CustomScrollView::OnMessage(std::string_view name, const std::any& argument) {
    if (name == "OnUpdateItemCount") {
        if (const auto* count = std::any_cast<int>(&argument)) OnUpdateItemCount(*count);
        return true;
    }
    return UIScrollView::OnMessage(name, argument);
}

void CustomScrollView::OnUpdateItemCount(int count) {
    // A size still at 0 is read again, for a list that was assigned or sized after Awake.
    if (m_itemSize == 0)
        if (const CustomUIWrapContent* list = targetWrapContent.Get()) m_itemSize = list->itemSize;
    const CustomUIWrapContent* list = targetWrapContent.Get();
    if (list && list->columnLimit > 1) {
        // Rounds up so that a partly filled row counts: 10 items in 3 columns give 12 / 3 = 4
        // rows.
        const int rows = (count + list->columnLimit - 1) / list->columnLimit;
        m_maxSize = static_cast<float>(m_itemSize) * static_cast<float>(rows);
    } else {
        m_maxSize = static_cast<float>(m_itemSize) * static_cast<float>(count);
    }
}

void CustomScrollView::UpdateScrollbars(bool recalculateBounds) {
    const ui::UIPanel* p = panel();
    if (!p) return;
    if (!horizontalScrollBar && !verticalScrollBar) {
        if (recalculateBounds) InvalidateBounds();
        return;
    }
    if (recalculateBounds) {
        InvalidateBounds();
        // The stored answer is dropped and asked for again at once; the returned value is not
        // needed here.
        m_shouldMove.reset();
        shouldMove();
    }
    const ui::UIBounds b = bounds();
    float lo = b.min.y, hi = b.max.y;
    const auto widen = [&](float v) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    };
    if (movement == Movement::Vertical && m_itemSize > 0) {
        const float size = static_cast<float>(m_itemSize);
        const int rows = static_cast<int>(std::nearbyint(m_maxSize / size));
        const int last = std::max(rows - 1, 0);
        // Row 0 is centred on 0 and the rows go downwards: 5 rows of 100 reach from 50 to -450.
        // The real bounds are only widened, never cut.
        widen(size * 0.5f);
        widen(-(static_cast<float>(last) * size) - size * 0.5f);
    } else {
        widen(-0.5f);
        widen(0.5f);
    }
    if (hi <= lo || !verticalScrollBar) return;
    const engine::Vector4 cr = p->finalClipRegion();
    // Clears the lowest bit to make the height even, so 601 becomes 600 and half is a whole 300.
    const int view = static_cast<int>(std::nearbyint(cr.w)) & ~1;
    float half = std::nearbyint(static_cast<float>(view) * 0.5f);
    if (p->clipping == ui::UIPanel::Clipping::SoftClip) half -= p->clipSoftness.y;
    UpdateScrollBarPos(cr.y - half, cr.y + half, (cr.y - half) - lo, hi - (cr.y + half), hi - lo, 2 * half,
                       true);
}

void CustomScrollView::UpdateScrollBarPos(float view_min, float view_max, float contentMin, float contentMax,
                                          float contentSize, float viewSize, bool inverted) {
    if (m_maxSize == 0) return;
    ui::UIProgressBar* bar = verticalScrollBar.Get();
    if (!bar) return;
    ignoreScrollbarCallbacks = true;
    float value = 0;
    // With content from -450 to 50 and a view from -300 to -100, 150 hangs over at each end: a and
    // b are 0.3 and the value is 0.5. At the top b is 0 and the inverted value 0.
    if (m_maxSize > viewSize) {
        const float a = std::clamp(contentMin / contentSize, 0.0f, 1.0f);
        const float b = std::clamp(contentMax / contentSize, 0.0f, 1.0f);
        const float pad = a + b;
        // Guards the division when almost nothing hangs over at either end.
        if (pad > 0.001f)
            value = std::clamp(inverted ? 1 - a / pad : a / pad, 0.0f, 1.0f);
        else
            value = inverted ? 0.0f : 1.0f;
    } else {
        const int p = static_cast<int>(contentPivot);
        value = p >= 6 ? 1.0f : 0.0f;  // a bottom pivot rests at the end
    }
    bar->value(value);
    // The handle's size is the visible share: in the same example (0 + 500) / 200 = 2.5, so 0.4.
    // The lower limit of 1 keeps the size from exceeding the whole bar.
    if (auto* sb = dynamic_cast<ui::UIScrollBar*>(bar))
        sb->barSize(1 /
                    std::max(1.0f, (std::max(view_max, 0.0f) - std::min(view_min, -m_maxSize)) / viewSize));
    ignoreScrollbarCallbacks = false;
}

}  // namespace client
