#pragma once
// The desktop's clipboard through SDL2, for the client in a window (SDL's video must be running).

#include <string>

#include "platform/ui/Clipboard.h"

namespace render {

class SdlClipboard final : public ui::IClipboard {
public:
    void SetText(const std::string& text) override;
    [[nodiscard]] std::string GetText() const override;
};

}  // namespace render
