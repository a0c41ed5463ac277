/*
 * Draws a text input's value into its label and manages the component that exists only while the
 * input is selected. OnSelect adds or removes that component. UpdateLabel builds the shown string
 * from the value, the mask and the composition text, then cuts off its first s_drawStart
 * characters so the caret stays in view. An unfocused input ends there with a cleanup; a focused
 * one goes on to the caret or the range handling.
 */
#include "client/foundation/ui/UICustomInput.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Time.h"

namespace client {

void UICustomInput::OnSelect(bool selected) {
    if (selected) {
        if (ui::UILabel* l = label.Get()) l->supportEncoding = false;
        // The test keeps a repeated select from adding a second component.
        if (!mOnGUI) mOnGUI = GetGameObject()->AddComponent<ui::UIInputOnGUI>();
        OnSelectEvent();
        RaiseChange();
        return;
    }
    if (ui::UIInputOnGUI* gui = mOnGUI.Get()) engine::Object::DestroyImmediate(gui);
    // Cleared so that the next select adds a new component.
    mOnGUI = nullptr;
    OnDeselectEvent();
}

void UICustomInput::UpdateLabel() {
    ui::UILabel* l = label.Get();
    if (!l) return;
    if (!m_initialised) Init();
    // The label's own alignment, kept for the times the text needs no scrolling.
    if (m_labelAlignmentOf != l) {
        // Taken once per label. Reading it on each call would pick up the Left or Right that the
        // scrolling below sets.
        m_labelAlignmentOf = l;
        m_labelAlignment = l->alignment;
    }
    const bool focused = isSelected();
    const std::string text = value();
    const std::string& ime = engine::Input::CompositionString();
    if (text.empty() && ime.empty()) {
        l->text(focused ? "" : defaultText);
        l->color = focused ? activeTextColor : defaultColor;
        l->alignment = m_labelAlignment;
        s_drawStart = 0;
        // A focused empty input carries on, because its caret still has to be drawn.
        if (!focused) {
            Cleanup();
            return;
        }
    } else {
        std::string shownValue = text;
        if (inputType == InputType::Password) {
            // 42 is the character code of '*'; a bitmap font without that glyph gets 'x'. The mask
            // has one character per code point, so caret positions fit it unchanged.
            const bool star = !l->bitmapFont || l->bitmapFont->glyphs.contains(42);
            shownValue.assign(static_cast<std::size_t>(CodePoints(text)), star ? '*' : 'x');
        }
        std::string shown = shownValue;
        if (focused) {
            // The caret counts code points while substr counts bytes, so head.size() does the
            // conversion: in "aéb" a caret of 2 gives a head of 3 bytes, leaving "b".
            const int caret = std::min(selectionEnd(), CodePoints(shownValue));
            const std::string head = Utf8Prefix(shownValue, caret);
            shown = head + ime + shownValue.substr(head.size());
        }
        l->color = activeTextColor;
        const bool clamped = l->overflowMethod == ui::UILabel::Overflow::ClampContent && l->maxLineCount == 1;
        if (focused && clamped) {
            // An offset of 0 means the whole text fits. Otherwise the start moves only when it
            // must: from 8, a caret at 3 pulls it back to 3, and an offset of 6 after text was
            // deleted pulls it to 6. If the text up to the caret needs a start of 10, it moves on
            // to 10; if not, start and alignment stay.
            const int offset = l->CalculateOffsetToFit(shown);
            const int caret = selectionEnd();
            if (offset == 0) {
                s_drawStart = 0;
                l->alignment = m_labelAlignment;
            } else if (caret < s_drawStart) {
                s_drawStart = caret;
                l->alignment = ui::UILabel::Alignment::Left;
            } else if (offset < s_drawStart) {
                s_drawStart = offset;
                l->alignment = ui::UILabel::Alignment::Left;
            } else {
                const int toCaret = l->CalculateOffsetToFit(Utf8Prefix(shown, caret));
                if (toCaret > s_drawStart) {
                    s_drawStart = toCaret;
                    l->alignment = ui::UILabel::Alignment::Right;
                }
            }
            shown = shown.substr(Utf8Prefix(shown, s_drawStart).size());
        } else {
            s_drawStart = 0;
            l->alignment = m_labelAlignment;
        }
        l->text(shown);
        if (!focused) {
            Cleanup();
            return;
        }
    }
    EnsureOverlayWidget(m_caret, "Input Caret");
    if (selectionStart() == selectionEnd()) {
        // The overlay counts from the first drawn character: caret 12 with a start of 8 is drawn
        // at 4.
        l->PrintOverlay(selectionStart() - s_drawStart, selectionEnd() - s_drawStart, caretColor,
                        selectionColor);
        if (ui::UITexture* h = m_highlight.Get()) h->SetEnabled(false);
    } else {
        // A selected range empties the input and submits it.
        m_value.clear();
        // The old positions would point past the end of the emptied text.
        m_selectionStart = m_selectionEnd = 0;
        l->text("");
        Submit();
    }
    // Each redraw of a focused input moves the next blink half a second ahead, in real time, so a
    // changed time scale has no effect.
    m_nextBlink = engine::Time::RealtimeSinceStartup() + 0.5f;
    m_lastAlpha = l->alpha();
}

}  // namespace client
