#pragma once
// Colours from HTML colour texts, as the engine reads them: "#RGB", "#RGBA", "#RRGGBB",
// "#RRGGBBAA" (hex digits in either case) and the engine's colour names ("red", "cyan", ...).

#include <optional>
#include <string_view>

#include "platform/engine/Color.h"

namespace engine {

class ColorUtility {
public:
    static std::optional<Color> TryParseHtmlString(std::string_view html);
};

}  // namespace engine
