#pragma once
// The client's text input: markup is off in its label while focused, the change event fires on
// every focus, the platform's pending composition (IME) text is shown at the caret, and selecting a
// range of text clears and submits the value (the developer console's way of taking a line).

#include "platform/ui/UIInput.h"

namespace client {

class UICustomInput : public ui::UIInput {
public:
    void OnSelect(bool selected) override;
    void UpdateLabel() override;
    ui::UIInputOnGUI* OnGUI() const { return mOnGUI.Get(); }

private:
    engine::Ref<ui::UIInputOnGUI> mOnGUI;
    const ui::UILabel* m_labelAlignmentOf = nullptr;
    ui::UILabel::Alignment m_labelAlignment = ui::UILabel::Alignment::Automatic;
};

}  // namespace client
