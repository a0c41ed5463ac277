#pragma once
// A text input: its value shown in its label (the placeholder while empty and unfocused), focus by
// selection, a caret and a selection in code points, typing, submit and change events, and a
// password form. While focused it shows a caret widget "Input Caret" and, over a selection, a
// highlight "Input Highlight" under the label's object.

#include <memory>
#include <string>

#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Texture.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITexture.h"
#include "platform/ui/UIWidgetContainer.h"

namespace ui {

// The per-object companion that receives the platform's text events while an input has the focus.
class UIInputOnGUI final : public engine::Behaviour {};

class UIInput : public UIWidgetContainer {
public:
    enum class InputType { Standard, AutoCorrect, Password };

    engine::Ref<UILabel> label;
    InputType inputType = InputType::Standard;
    std::string defaultText;  // the placeholder
    engine::Color defaultColor{0.7f, 0.7f, 0.7f, 1};
    engine::Color activeTextColor = engine::Color::White();
    engine::Color caretColor{1, 1, 1, 0.8f};
    engine::Color selectionColor{1, 0.875f, 0.55f, 0.5f};
    int characterLimit = 0;  // code points; 0 is none
    engine::Event<> onSubmit;
    engine::Event<> onChange;

    // The input whose submit or change event runs, during it.
    static UIInput* current() { return s_current; }
    static UIInput* selection() { return s_selection.Get(); }

    const std::string& value() const { return m_value; }
    // Sets the value (cut to the limit), puts the caret at its end and raises onChange when it changed.
    void value(std::string text);
    bool isSelected() const { return s_selection.Get() == this; }
    void isSelected(bool selected);
    int selectionStart() const { return m_selectionStart; }
    int selectionEnd() const { return m_selectionEnd; }
    int cursorPosition() const { return m_selectionEnd; }
    // Selects [start, end) in code points (clamped); equal values place the caret.
    void SetSelection(int start, int end);
    // Types `text` at the caret, replacing the selection.
    void Insert(std::string_view text);
    void Submit();

    virtual void OnSelect(bool selected);
    virtual void UpdateLabel();
    void Init();
    bool IsInitialised() const { return m_initialised; }
    // Hides the caret and the highlight.
    void Cleanup();
    UITexture* Caret() const { return m_caret.Get(); }
    UITexture* Highlight() const { return m_highlight.Get(); }
    static int DrawStart() { return s_drawStart; }

    bool OnMessage(std::string_view name, const std::any& argument) override;
    void OnDisable() override;

protected:
    void OnSelectEvent();
    void OnDeselectEvent();
    void RaiseChange();
    // The caret or highlight widget named `name` under the label, made once at the highest depth.
    UITexture* EnsureOverlayWidget(engine::Ref<UITexture>& slot, const char* name);
    static int CodePoints(std::string_view text);
    static std::string Utf8Prefix(std::string_view text, int points);

    std::string m_value;
    int m_selectionStart = 0;
    int m_selectionEnd = 0;
    bool m_initialised = false;
    engine::Ref<UITexture> m_caret;
    engine::Ref<UITexture> m_highlight;
    std::shared_ptr<const engine::Texture> m_blankTex;
    float m_nextBlink = 0;
    float m_lastAlpha = 1;
    static inline int s_drawStart = 0;

private:
    static inline UIInput* s_current = nullptr;
    static inline engine::Ref<UIInput> s_selection;
};

}  // namespace ui
