#pragma once
// A scroll view whose vertical bar shows the whole length of a recycling list, not only the pooled
// children that exist. The list sends it its item count as "OnUpdateItemCount".

#include "client/foundation/ui/CustomUIWrapContent.h"
#include "platform/ui/UIScrollView.h"

namespace client {

class CustomScrollView : public ui::UIScrollView {
public:
    engine::Ref<CustomUIWrapContent> targetWrapContent;

    void OnUpdateItemCount(int count);
    void UpdateScrollbars(bool recalculateBounds) override;
    void UpdateScrollBarPos(float view_min, float view_max, float contentMin, float contentMax,
                            float contentSize, float viewSize, bool inverted);
    float MaxSize() const { return m_maxSize; }

    void Awake() override;
    bool OnMessage(std::string_view name, const std::any& argument) override;

private:
    int m_itemSize = 0;
    float m_maxSize = 0;
};

}  // namespace client
