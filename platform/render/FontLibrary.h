#pragma once
// The fonts that labels draw in, found by the name their TrueType reference carries and loaded once
// each. Every font falls back per glyph to the default font and then to the fallback fonts, so a
// text in a script that its own font lacks (a Korean nickname in a Latin font) still shows real
// glyphs wherever an installed font has them.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Font.h"

namespace render {

class FontLibrary {
public:
    // Null (with `error`) when the default font cannot be read. Fallbacks that are not installed
    // are left out, logged.
    static std::unique_ptr<FontLibrary> Create(
        const std::string& defaultPath, std::string* error,
        const std::vector<std::string>& fallbackNames = {kKoreanFontName},
        const std::string& folder = kSystemFontFolder);

    // The font named `name` (a file stem, as FindFontFile takes it); the default font for an empty
    // name and, logged once, for a name that is not installed or cannot be read.
    Font& Get(std::string_view name);
    Font& Default() { return *m_default; }

private:
    FontLibrary() = default;

    std::string m_folder;
    std::vector<std::string> m_fallbackPaths;
    std::unique_ptr<Font> m_default;
    std::vector<std::unique_ptr<Font>> m_named;
    std::map<std::string, Font*, std::less<>> m_byName;
};

}  // namespace render
