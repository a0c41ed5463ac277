/*
 * Builds the hexadecimal text of a byte sequence in one pass; empty input gives an empty string.
 */
#include "net/engine/HexText.h"

namespace VRAX::Engine::NetworkCommon {

std::string ToHyphenHex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // n bytes take 3n - 1 characters, so this one allocation is enough.
    text.reserve(bytes.size() * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i != 0) text.push_back('-');
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return text;
}

}  // namespace VRAX::Engine::NetworkCommon
