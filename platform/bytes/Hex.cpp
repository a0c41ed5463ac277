/*
 * Writes each byte as two hex digits, high half first, appending to the caller's string or
 * returning a new one.
 */
#include "platform/bytes/Hex.h"

namespace bytes {

void AppendHex(std::string& out, std::span<const uint8_t> data, char separator, HexCase digits) {
    const char* kDigits = digits == HexCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
    out.reserve(out.size() + data.size() * (separator ? 3 : 2));
    for (size_t i = 0; i < data.size(); ++i) {
        // Separators go only between pairs: three bytes take 8 characters, one under the 9
        // reserved.
        if (separator && i != 0) out += separator;
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 0x0F];
    }
}

std::string ToHex(std::span<const uint8_t> data, char separator, HexCase digits) {
    std::string text;
    AppendHex(text, data, separator, digits);
    return text;
}

}  // namespace bytes
