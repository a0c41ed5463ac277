#pragma once
// The number symbols of a culture, as the composite formatter uses them. The invariant culture is
// the one the client formats with unless a caller passes the UI culture.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace client {

struct Culture {
    std::string name;  // "" for the invariant culture
    std::string decimalSeparator = ".";
    std::string groupSeparator = ",";
    std::vector<int> groupSizes{3};
    std::string negativeSign = "-";
    std::string percentSymbol = "%";
    std::string currencySymbol = "\xC2\xA4";  // ¤
    std::string nanSymbol = "NaN";
    std::string positiveInfinity = "Infinity";
    std::string negativeInfinity = "-Infinity";
    int numberDecimalDigits = 2;
    int percentDecimalDigits = 2;
    int currencyDecimalDigits = 2;

    static const Culture& Invariant();
    // The specific culture of a language code ("en", "ko", "de", ... or "en-US"), by its number
    // symbols; none for a code the table does not know.
    static std::optional<Culture> FromLanguageCode(std::string_view code);
};

}  // namespace client
