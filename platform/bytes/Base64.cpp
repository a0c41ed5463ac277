/*
 * Converts between bytes and Base64 text by regrouping bits: three bytes become four 6-bit
 * alphabet indexes, and back. Encoding reads the alphabet directly, while decoding uses a reverse
 * table built from it at compile time, so the two cannot drift apart.
 */
#include "platform/bytes/Base64.h"

#include <array>
#include <stdexcept>

namespace bytes {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::int8_t kInvalid = -1;

constexpr std::array<std::int8_t, 256> MakeReverse() {
    std::array<std::int8_t, 256> table{};
    for (auto& entry : table)
        entry = kInvalid;
    // Stops at 64 so that the literal's terminating NUL is not entered as a digit.
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}

constexpr std::array<std::int8_t, 256> kReverse = MakeReverse();

[[noreturn]] void Invalid() {
    throw std::invalid_argument("The input is not a valid Base-64 string");
}

}  // namespace

std::string Base64::Encode(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t triple = static_cast<std::uint32_t>(bytes[i]) << 16 |
                                     static_cast<std::uint32_t>(bytes[i + 1]) << 8 | bytes[i + 2];
        text.push_back(kAlphabet[triple >> 18 & 63]);
        text.push_back(kAlphabet[triple >> 12 & 63]);
        text.push_back(kAlphabet[triple >> 6 & 63]);
        text.push_back(kAlphabet[triple & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest != 0) {
        // The absent bytes count as zero bits. One byte 0x4D gives indexes 19 and 16, then two
        // pads: "TQ==".
        std::uint32_t triple = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (rest == 2) triple |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        text.push_back(kAlphabet[triple >> 18 & 63]);
        text.push_back(kAlphabet[triple >> 12 & 63]);
        text.push_back(rest == 2 ? kAlphabet[triple >> 6 & 63] : '=');
        text.push_back('=');
    }
    return text;
}

std::vector<std::uint8_t> Base64::Decode(std::string_view text) {
    if (text.size() % 4 != 0) Invalid();
    std::size_t padding = 0;
    // Only the last two characters can count as padding. An earlier '=' is looked up like any
    // other character, found invalid and refused.
    if (!text.empty() && text.back() == '=')
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;

    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    const std::size_t dataChars = text.size() - padding;
    std::uint32_t accumulator = 0;
    int bits = 0;
    for (std::size_t i = 0; i < dataChars; ++i) {
        // The cast matters where char is signed: a byte from 0x80 up would otherwise be a negative
        // index.
        const std::int8_t value = kReverse[static_cast<unsigned char>(text[i])];
        if (value == kInvalid) Invalid();
        accumulator = accumulator << 6 | static_cast<std::uint32_t>(value);
        bits += 6;
        // At most 12 bits are pending here. Older bits above them are cut off by the cast to a
        // byte, and the 2 or 4 left over after padded text are not written.
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<std::uint8_t>(accumulator >> bits));
        }
    }
    return bytes;
}

}  // namespace bytes
