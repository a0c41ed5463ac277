/*
 * Turns the raw bytes of a table into UTF-8 text, cuts text into pieces and converts single cells
 * to numbers and flags. The integer parsers share one digit scanner, which hands back sign and
 * magnitude separately, and each parser then applies its own range; the bool parser builds on the
 * int32 one. These parsers write their out parameter only on success, so a value the caller put
 * there before survives a bad cell. The pieces are views into the text passed in, which must
 * outlive them.
 */
#include "client/content/TableText.h"

#include <limits>
#include <utility>

#include "client/foundation/Encryption.h"
#include "platform/bytes/Utf8.h"

namespace VRAX::ReferenceTable {

namespace {

constexpr bool IsCellSpace(char c) noexcept {
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

// The digits of an integer cell as a magnitude, saturated just above `limit` so that long texts
// report overflow instead of wrapping.
ECellError ParseMagnitude(std::string_view text, bool& negative, std::uint64_t& magnitude,
                          std::uint64_t limit) noexcept {
    std::size_t begin = 0;
    std::size_t end = text.size();
    // White space is trimmed before the sign is read, so " -5 " parses while "- 5" meets a blank
    // among the digits and is a format error.
    while (begin < end && IsCellSpace(text[begin]))
        ++begin;
    while (end > begin && IsCellSpace(text[end - 1]))
        --end;
    negative = false;
    if (begin < end && (text[begin] == '+' || text[begin] == '-')) {
        negative = text[begin] == '-';
        ++begin;
    }
    // Catches the empty cell, the blank cell and a lone sign alike.
    if (begin == end) return ECellError::Format;
    magnitude = 0;
    bool over = false;
    for (std::size_t i = begin; i < end; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return ECellError::Format;
        // After the limit is passed the digits no longer count, but the loop still checks them:
        // "99999999999x" is a format error, not an overflow. It also keeps the product small,
        // since magnitude is at most limit before each multiplication.
        if (!over) {
            magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
            over = magnitude > limit;
        }
    }
    return over ? ECellError::Overflow : ECellError::None;
}

// The UTF-16 decoder of the foundation serves both byte orders.
std::string DecodeUtf16(std::span<const std::uint8_t> bytes, bool bigEndian) {
    if (!bigEndian) return client::Encryption::Utf16LeToUtf8(bytes);
    std::vector<std::uint8_t> swapped(bytes.begin(), bytes.end());
    // Pairs are swapped in a copy because the input is read-only; an odd last byte stays where it
    // is and is left to the decoder.
    for (std::size_t i = 0; i + 1 < swapped.size(); i += 2)
        std::swap(swapped[i], swapped[i + 1]);
    return client::Encryption::Utf16LeToUtf8(swapped);
}

std::string DecodeUtf32(std::span<const std::uint8_t> bytes, bool bigEndian) {
    std::string out;
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        std::uint32_t cp = 0;
        // The most significant byte is shifted in first: 00 00 00 41 in big-endian order and 41 00
        // 00 00 in little-endian order both give 0x41.
        for (std::size_t k = 0; k < 4; ++k)
            cp = cp << 8 | bytes[i + (bigEndian ? k : 3 - k)];
        ::bytes::Utf8::Append(out, static_cast<char32_t>(cp));
    }
    // One to three left-over bytes become a single replacement character.
    if (bytes.size() % 4 != 0) ::bytes::Utf8::Append(out, 0xFFFD);
    return out;
}

bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> mark) {
    if (bytes.size() < mark.size()) return false;
    std::size_t i = 0;
    for (const std::uint8_t b : mark)
        if (bytes[i++] != b) return false;
    return true;
}

}  // namespace

std::string_view CellErrorName(ECellError error) noexcept {
    switch (error) {
        case ECellError::None:
            return "none";
        case ECellError::Format:
            return "format error";
        case ECellError::Overflow:
            return "overflow";
    }
    return "unknown error";
}

ECellError ParseInt32(std::string_view text, std::int32_t& out) noexcept {
    bool negative = false;
    std::uint64_t magnitude = 0;
    constexpr std::uint64_t kMaxNegative = std::uint64_t{1} << 31;
    const ECellError error = ParseMagnitude(text, negative, magnitude, kMaxNegative);
    if (error != ECellError::None) return error;
    // The scanner's limit of 2147483648 is right for negative values only; a positive value must
    // stop one lower.
    if (!negative && magnitude > kMaxNegative - 1) return ECellError::Overflow;
    // Negated in 64 bits, because 2147483648 has no positive int32 form although -2147483648 is
    // valid.
    out = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                   : static_cast<std::int32_t>(magnitude);
    return ECellError::None;
}

ECellError ParseUInt8(std::string_view text, std::uint8_t& out) noexcept {
    bool negative = false;
    std::uint64_t magnitude = 0;
    const ECellError error = ParseMagnitude(text, negative, magnitude, 255);
    if (error != ECellError::None) return error;
    if (negative && magnitude != 0) return ECellError::Overflow;
    out = static_cast<std::uint8_t>(magnitude);
    return ECellError::None;
}

ECellError ParseBool(std::string_view text, bool& out) noexcept {
    std::int32_t value = 0;
    const ECellError error = ParseInt32(text, value);
    if (error == ECellError::None) out = value != 0;
    return error;
}

// The separator must not be empty, since the search would then match at the same place for ever.
// With ";" the text "a;;b" gives "a", "" and "b".
std::vector<std::string_view> SplitText(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) break;
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

std::string DecodeTableText(std::span<const std::uint8_t> bytes) {
    using ::bytes::Utf8::Decode;
    if (StartsWith(bytes, {0xEF, 0xBB, 0xBF})) return Decode(bytes.subspan(3));
    // Must come before the UTF-16 test: the little-endian UTF-32 mark begins with the same FF FE.
    if (StartsWith(bytes, {0xFF, 0xFE, 0x00, 0x00})) return DecodeUtf32(bytes.subspan(4), false);
    if (StartsWith(bytes, {0x00, 0x00, 0xFE, 0xFF})) return DecodeUtf32(bytes.subspan(4), true);
    if (StartsWith(bytes, {0xFF, 0xFE})) return DecodeUtf16(bytes.subspan(2), false);
    if (StartsWith(bytes, {0xFE, 0xFF})) return DecodeUtf16(bytes.subspan(2), true);
    return Decode(bytes);
}

}  // namespace VRAX::ReferenceTable
