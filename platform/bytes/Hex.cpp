#include "platform/bytes/Hex.h"

namespace bytes {

void AppendHex(std::string& out, std::span<const uint8_t> data, char separator) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out.reserve(out.size() + data.size() * (separator ? 3 : 2));
    for (size_t i = 0; i < data.size(); ++i) {
        if (separator && i != 0) out += separator;
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 0x0F];
    }
}

std::string ToHex(std::span<const uint8_t> data, char separator) {
    std::string text;
    AppendHex(text, data, separator);
    return text;
}

}  // namespace bytes
