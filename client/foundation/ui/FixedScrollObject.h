#pragma once
// Pins a copy of one entry of a recycling list to the near edge of the view while the entry itself
// is scrolled out of sight (a player's own row in a long ranking, say), and hides the copy while
// the entry is in view. It follows the list's wraps from Activate until Clear.

#include <functional>

#include "client/foundation/ui/CustomUIWrapContent.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Delegate.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIScrollView.h"

namespace client {

class FixedScrollObject : public engine::Behaviour {
public:
    enum class VIEW_STATE { HIDE = 0, SHOW_IN_SCROLL_MAX = 1, SHOW_IN_SCROLL_MIN = 2 };

    engine::Ref<CustomUIWrapContent> wrapContent;
    engine::Ref<ui::UIScrollView> scrollView;
    engine::Ref<engine::Transform> transFixxedTarget;
    // Shifts the edge limits and, on a vertical list, the pinned position.
    float offset = 0;
    // Whether the pinned copy is shown, after every wrap.
    std::function<void(bool)> OnCallback;

    // Follows the entry of real index `target_index`.
    void Activate(int target_index, std::function<void(bool)> callback);
    void SetTarget(int target_index) { m_targetIndex = target_index; }
    // Stops following and hides the copy.
    void Clear();
    // Places or hides the copy for the view as the list's last wrap left it.
    void OnWrapped();

    [[nodiscard]] int TargetIndex() const noexcept { return m_targetIndex; }
    [[nodiscard]] VIEW_STATE ViewState() const noexcept { return m_viewState; }

private:
    int m_targetIndex = -1;
    engine::Ref<ui::UIPanel> mPanel;
    bool mIsHorizontal = false;
    VIEW_STATE m_viewState = VIEW_STATE::HIDE;
    engine::Delegate<void()> m_onWrapped;
};

}  // namespace client
