/*
 * Converts between text and byte vectors for tests: hexadecimal text to bytes, bytes to lower-case
 * hexadecimal, and a string to its own bytes unchanged.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Bytes from hexadecimal text; spaces are skipped ("05 00 0a" or "05000a").
inline std::vector<std::uint8_t> HexBytes(std::string_view hex) {
    std::vector<std::uint8_t> bytes;
    // The first digit of a pair waits here; -1 means none is waiting. For "0a", 0 waits and then 0
    // << 4 | 10 gives 10.
    int high = -1;
    for (char c : hex) {
        int v = -1;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            continue;
        if (high < 0) {
            high = v;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    // A last digit without a partner is dropped, so "05 0" gives the single byte 05.
    return bytes;
}

inline std::string LowerHex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : bytes) {
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 15]);
    }
    return text;
}

inline std::vector<std::uint8_t> Utf8Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}
