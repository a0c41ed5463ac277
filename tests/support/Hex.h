/*
 * Converts between byte arrays and hex text, so that tests can state expected bytes readably and
 * print actual ones.
 */
#pragma once
// Byte images written as hex text in the tests ("00 01 FF").

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

inline std::vector<uint8_t> Hex(std::string_view text) {
    std::vector<uint8_t> bytes;
    int high = -1;
    for (char c : text) {
        int nibble = c >= '0' && c <= '9'   ? c - '0'
                     : c >= 'a' && c <= 'f' ? c - 'a' + 10
                     : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                            : -1;
        // Anything but a hex digit is skipped, even between the two digits of a byte.
        if (nibble < 0) continue;
        if (high < 0) {
            high = nibble;
        } else {
            // The first digit is the high half: "1F" gives 1 << 4 | 15 = 31.
            bytes.push_back(static_cast<uint8_t>(high << 4 | nibble));
            high = -1;
        }
    }
    return bytes;
}

inline std::string ToHex(std::span<const uint8_t> bytes) {
    std::string text;
    // Room for a space, two digits and the terminator.
    char part[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(part, sizeof part, i == 0 ? "%02X" : " %02X", bytes[i]);
        text += part;
    }
    return text;
}

}  // namespace test_support
