/*
 * Passes text to and from SDL's clipboard; a failed write is only logged, and a failed read gives
 * an empty string.
 */
#include "platform/render/SdlClipboard.h"

#include <SDL.h>

#include "platform/engine/Log.h"

namespace render {

void SdlClipboard::SetText(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) != 0)
        engine::Log::Warning(std::string("clipboard: ") + SDL_GetError());
}

std::string SdlClipboard::GetText() const {
    char* text = SDL_GetClipboardText();
    if (!text) return {};
    std::string copy(text);
    // SDL allocated this text, so SDL must free it.
    SDL_free(text);
    return copy;
}

}  // namespace render
