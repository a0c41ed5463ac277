/*
 * Keeps a UTF-8 value with a selection counted in code points and mirrors both into a label.
 * Setting the value, inserting, selecting and changing focus all lead to UpdateLabel, which
 * chooses placeholder, plain or masked text and shows or hides the caret. Two static slots are
 * shared by all inputs: the one with the focus and the one whose event is running. Change events
 * come last, so handlers see the new text, selection and label.
 */
#include "platform/ui/UIInput.h"

#include <algorithm>

#include "platform/bytes/Utf8.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/UIPanel.h"

namespace ui {

int UIInput::CodePoints(std::string_view text) {
    return static_cast<int>(bytes::Utf8::CountCharacters(text));
}

std::string UIInput::Utf8Prefix(std::string_view text, int points) {
    // Negative counts become 0 first, because the cast to an unsigned size would turn them into
    // huge ones.
    return std::string(
        text.substr(0, bytes::Utf8::PrefixLength(text, static_cast<std::size_t>(std::max(points, 0)))));
}

void UIInput::Init() {
    m_initialised = true;
}

void UIInput::value(std::string text) {
    if (characterLimit > 0 && CodePoints(text) > characterLimit) text = Utf8Prefix(text, characterLimit);
    const bool changed = text != m_value;
    m_value = std::move(text);
    m_selectionStart = m_selectionEnd = CodePoints(m_value);
    UpdateLabel();
    if (changed) RaiseChange();
}

void UIInput::RaiseChange() {
    // Saving the previous input lets events nest: if A's handler changes B, current() is B during
    // B's event and A again afterwards.
    UIInput* previous = s_current;
    s_current = this;
    onChange();
    s_current = previous;
}

void UIInput::Submit() {
    UIInput* previous = s_current;
    s_current = this;
    onSubmit();
    s_current = previous;
}

void UIInput::SetSelection(int start, int end) {
    const int n = CodePoints(m_value);
    m_selectionStart = std::clamp(start, 0, n);
    m_selectionEnd = std::clamp(end, 0, n);
    UpdateLabel();
}

void UIInput::Insert(std::string_view text) {
    const int lo = std::min(m_selectionStart, m_selectionEnd),
              hi = std::max(m_selectionStart, m_selectionEnd);
    const std::string head = Utf8Prefix(m_value, lo);
    // Selection positions are code points but substr takes bytes, so the tail starts at the byte
    // length of the prefix. With "añb" and selection 1 to 2, the head is "a" and the tail starts
    // at byte 3; inserting "xy" gives "axyb" with the caret at 3.
    const std::string tail = m_value.substr(Utf8Prefix(m_value, hi).size());
    std::string next = head + std::string(text) + tail;
    // An insertion that would pass the limit is refused whole and the selected text stays, whereas
    // the value setter cuts the text.
    if (characterLimit > 0 && CodePoints(next) > characterLimit) return;
    m_value = std::move(next);
    m_selectionStart = m_selectionEnd = lo + CodePoints(text);
    UpdateLabel();
    RaiseChange();
}

void UIInput::isSelected(bool selected) {
    if (selected == isSelected()) return;
    OnSelect(selected);
}

void UIInput::OnSelect(bool selected) {
    if (selected)
        OnSelectEvent();
    else
        OnDeselectEvent();
}

void UIInput::OnSelectEvent() {
    if (!m_initialised) Init();
    s_selection = this;
    m_selectionStart = m_selectionEnd = CodePoints(m_value);
    UpdateLabel();
}

void UIInput::OnDeselectEvent() {
    // Clears the shared focus only if this input still holds it, so an input that has taken over
    // keeps it.
    if (s_selection.Get() == this) s_selection = nullptr;
    UpdateLabel();
}

UITexture* UIInput::EnsureOverlayWidget(engine::Ref<UITexture>& slot, const char* name) {
    UILabel* l = label.Get();
    if (!l) return nullptr;
    if (!m_blankTex) m_blankTex = std::make_shared<engine::Texture>("Blank", 2, 2);  // white, ARGB
    if (!slot) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->GetTransform()->SetParent(l->GetTransform(), false);
        auto* tex = go->AddComponent<UITexture>();
        // The new widget goes one above the highest depth in the label's panel: with a label at 3
        // and another widget at 7 it gets 8.
        int top = l->depth;
        if (const UIPanel* p = l->panel())
            for (const UIWidget* w : p->Widgets())
                top = std::max(top, w->depth);
        tex->depth = top + 1;
        tex->pivot = l->pivot;
        tex->mainTexture = m_blankTex;
        slot = tex;
    }
    // Cleanup disables the widget and leaves it in its slot, so a reused one has to be enabled
    // again.
    slot->SetEnabled(true);
    return slot.Get();
}

void UIInput::Cleanup() {
    if (UITexture* t = m_caret.Get()) t->SetEnabled(false);
    if (UITexture* t = m_highlight.Get()) t->SetEnabled(false);
    if (UILabel* l = label.Get()) l->overlay.reset();
}

void UIInput::UpdateLabel() {
    UILabel* l = label.Get();
    if (!l) return;
    if (!m_initialised) Init();
    if (m_value.empty() && !isSelected()) {
        l->text(defaultText);
        l->color = defaultColor;
        Cleanup();
        return;
    }
    std::string shown = m_value;
    // One star per code point, not per byte, keeps the selection positions valid for the masked
    // text.
    if (inputType == InputType::Password) shown.assign(static_cast<std::size_t>(CodePoints(m_value)), '*');
    l->text(shown);
    l->color = activeTextColor;
    if (!isSelected()) {
        Cleanup();
        return;
    }
    EnsureOverlayWidget(m_caret, "Input Caret");
    l->PrintOverlay(m_selectionStart, m_selectionEnd, caretColor, selectionColor);
    m_nextBlink = engine::Time::RealtimeSinceStartup() + 0.5f;
}

bool UIInput::OnMessage(std::string_view name, const std::any& argument) {
    if (name != "OnSelect") return false;
    // An argument that is not a bool changes nothing, yet the message still counts as handled.
    if (const auto* b = std::any_cast<bool>(&argument)) isSelected(*b);
    return true;
}

void UIInput::OnDisable() {
    if (isSelected()) OnSelect(false);
}

}  // namespace ui
