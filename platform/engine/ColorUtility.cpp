/*
 * Turns a colour text into a Color, or none when it is neither a known name nor well-formed hex.
 * Without a leading '#' the text is looked up in a fixed name table; with one, its digits are
 * checked and packed. Both paths meet in one 32-bit value, red in the top byte and alpha in the
 * lowest, which is then split into channels.
 */
#include "platform/engine/ColorUtility.h"

#include <array>
#include <cstdint>

namespace engine {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct NamedColor {
    const char* name;
    std::uint32_t rgba;
};

// Names must be in lower case, because the lookup folds only the caller's text.
constexpr std::array<NamedColor, 22> kNames{{
    {"red", 0xFF0000FF},       {"cyan", 0x00FFFFFF},    {"blue", 0x0000FFFF},   {"darkblue", 0x0000A0FF},
    {"lightblue", 0xADD8E6FF}, {"purple", 0x800080FF},  {"yellow", 0xFFFF00FF}, {"lime", 0x00FF00FF},
    {"fuchsia", 0xFF00FFFF},   {"white", 0xFFFFFFFF},   {"silver", 0xC0C0C0FF}, {"grey", 0x808080FF},
    {"black", 0x000000FF},     {"orange", 0xFFA500FF},  {"brown", 0xA52A2AFF},  {"maroon", 0x800000FF},
    {"green", 0x008000FF},     {"olive", 0x808000FF},   {"navy", 0x000080FF},   {"teal", 0x008080FF},
    {"aqua", 0x00FFFFFF},      {"magenta", 0xFF00FFFF},
}};

// For example, 0xFFA500FF gives r = 1, g = 165/255 (about 0.647), b = 0 and a = 1.
Color FromRgba(std::uint32_t v) {
    return {static_cast<float>((v >> 24) & 0xFF) / 255.0f, static_cast<float>((v >> 16) & 0xFF) / 255.0f,
            static_cast<float>((v >> 8) & 0xFF) / 255.0f, static_cast<float>(v & 0xFF) / 255.0f};
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char c = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (c != b[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<Color> ColorUtility::TryParseHtmlString(std::string_view html) {
    if (html.empty()) return std::nullopt;
    if (html[0] != '#') {
        for (const NamedColor& n : kNames)
            if (EqualsIgnoreCase(html, n.name)) return FromRgba(n.rgba);
        return std::nullopt;
    }
    const std::string_view digits = html.substr(1);
    std::uint32_t value = 0;
    // Rejects a bad digit before the length is looked at, so the short form below can call
    // HexDigit again without testing for -1. Beyond eight digits the first ones are shifted out,
    // but the switch refuses that length.
    for (char c : digits) {
        const int d = HexDigit(c);
        if (d < 0) return std::nullopt;
        value = (value << 4) | static_cast<std::uint32_t>(d);
    }
    switch (digits.size()) {
        case 3:
        case 4: {
            // Each short digit stands for two equal ones; a missing alpha is opaque.
            std::uint32_t rgba = 0;
            // Multiplying by 0x11 doubles a digit: "#F80" becomes 0xFF, 0x88, 0x00, and then gets
            // alpha 0xFF.
            for (char c : digits)
                rgba = (rgba << 8) | static_cast<std::uint32_t>(HexDigit(c) * 0x11);
            if (digits.size() == 3) rgba = (rgba << 8) | 0xFF;
            return FromRgba(rgba);
        }
        case 6:
            return FromRgba((value << 8) | 0xFF);
        case 8:
            return FromRgba(value);
        default:
            return std::nullopt;
    }
}

}  // namespace engine
