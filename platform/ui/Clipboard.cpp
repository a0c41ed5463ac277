/*
 * Looks up the current clipboard at each call; switching does not carry text over from one
 * clipboard to the other.
 */
#include "platform/ui/Clipboard.h"

namespace ui {
namespace {

InProcessClipboard& ProcessClipboard() noexcept {
    static InProcessClipboard clipboard;
    return clipboard;
}

IClipboard* s_current = nullptr;

}  // namespace

IClipboard& Clipboard::Current() noexcept {
    return s_current ? *s_current : ProcessClipboard();
}

void Clipboard::SetCurrent(IClipboard* clipboard) noexcept {
    s_current = clipboard;
}

}  // namespace ui
