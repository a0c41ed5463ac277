#include "client/foundation/Culture.h"

#include <array>

namespace client {
namespace {

struct CultureRow {
    const char* code;  // the language part of a code
    const char* name;  // the specific culture
    const char* decimalSeparator;
    const char* groupSeparator;
};

// The languages the client ships, with the separators of their specific cultures.
constexpr std::array<CultureRow, 16> kCultures{{
    {"en", "en-US", ".", ","},
    {"ko", "ko-KR", ".", ","},
    {"ja", "ja-JP", ".", ","},
    {"zh", "zh-CN", ".", ","},
    {"th", "th-TH", ".", ","},
    {"de", "de-DE", ",", "."},
    {"es", "es-ES", ",", "."},
    {"it", "it-IT", ",", "."},
    {"pt", "pt-BR", ",", "."},
    {"id", "id-ID", ",", "."},
    {"tr", "tr-TR", ",", "."},
    {"vi", "vi-VN", ",", "."},
    {"fr", "fr-FR", ",", "\xE2\x80\xAF"},  // narrow no-break space
    {"ru", "ru-RU", ",", "\xC2\xA0"},      // no-break space
    {"pl", "pl-PL", ",", "\xC2\xA0"},
    {"ar", "ar-SA", ".", ","},
}};

}  // namespace

const Culture& Culture::Invariant() {
    static const Culture invariant;
    return invariant;
}

std::optional<Culture> Culture::FromLanguageCode(std::string_view code) {
    const std::string_view language = code.substr(0, code.find_first_of("-_"));
    for (const CultureRow& row : kCultures) {
        if (language != row.code) continue;
        Culture c;
        c.name = row.name;
        c.decimalSeparator = row.decimalSeparator;
        c.groupSeparator = row.groupSeparator;
        return c;
    }
    return std::nullopt;
}

}  // namespace client
