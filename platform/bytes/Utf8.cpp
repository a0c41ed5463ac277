#include "platform/bytes/Utf8.h"

#include <cstring>

namespace bytes::Utf8 {

namespace {
constexpr char kReplacement[] = "\xEF\xBF\xBD";

bool InRange(uint8_t b, uint8_t lo, uint8_t hi) noexcept {
    return b >= lo && b <= hi;
}
}  // namespace

size_t SequenceLength(std::span<const uint8_t> bytes, size_t& subpart) noexcept {
    subpart = 1;
    const uint8_t lead = bytes[0];
    if (lead < 0x80) return 1;
    size_t length = 0;
    uint8_t secondLo = 0x80, secondHi = 0xBF;
    if (InRange(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (InRange(lead, 0xE0, 0xEF)) {
        length = 3;
        if (lead == 0xE0) secondLo = 0xA0;
        if (lead == 0xED) secondHi = 0x9F;  // no surrogates
    } else if (InRange(lead, 0xF0, 0xF4)) {
        length = 4;
        if (lead == 0xF0) secondLo = 0x90;
        if (lead == 0xF4) secondHi = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if (i >= bytes.size()) return 0;
        const uint8_t lo = i == 1 ? secondLo : 0x80;
        const uint8_t hi = i == 1 ? secondHi : 0xBF;
        if (!InRange(bytes[i], lo, hi)) return 0;
        subpart = i + 1;
    }
    return length;
}

namespace {

// The length of the well-formed start of `bytes`; ASCII, which most texts are, is passed over 32
// bytes at a time.
size_t WellFormedPrefix(std::span<const uint8_t> bytes) noexcept {
    const uint8_t* data = bytes.data();
    const size_t size = bytes.size();
    size_t i = 0;
    while (i < size) {
        for (; i + 32 <= size; i += 32) {
            uint64_t words[4];
            std::memcpy(words, data + i, sizeof words);
            if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ull) != 0) break;
        }
        for (; i + 8 <= size; i += 8) {
            uint64_t word;
            std::memcpy(&word, data + i, 8);
            if ((word & 0x8080808080808080ull) != 0) break;
        }
        while (i < size && data[i] < 0x80)
            ++i;
        if (i >= size) break;
        size_t subpart = 0;
        const size_t length = SequenceLength(bytes.subspan(i), subpart);
        if (length == 0) break;
        i += length;
    }
    return i;
}

}  // namespace

void DecodeInto(std::span<const uint8_t> bytes, std::string& out) {
    // Find the first flaw before building anything.
    size_t i = WellFormedPrefix(bytes);
    out.assign(reinterpret_cast<const char*>(bytes.data()), i);
    while (i < bytes.size()) {
        size_t subpart = 0;
        const size_t length = SequenceLength(bytes.subspan(i), subpart);
        if (length == 0) {
            out += kReplacement;
            i += subpart;
        } else {
            out.append(reinterpret_cast<const char*>(bytes.data() + i), length);
            i += length;
        }
    }
}

std::string Decode(std::span<const uint8_t> bytes) {
    std::string text;
    DecodeInto(bytes, text);
    return text;
}

std::optional<char32_t> NextCodePoint(std::string_view text, size_t& pos) noexcept {
    if (pos >= text.size()) return std::nullopt;
    const auto* data = reinterpret_cast<const uint8_t*>(text.data()) + pos;
    size_t subpart = 0;
    const size_t length = SequenceLength({data, text.size() - pos}, subpart);
    if (length == 0) return std::nullopt;
    static constexpr uint8_t kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t codePoint = data[0] & kLeadMask[length];
    for (size_t i = 1; i < length; ++i)
        codePoint = codePoint << 6 | (data[i] & 0x3Fu);
    pos += length;
    return codePoint;
}

void Append(std::string& out, char32_t cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

size_t EncodeChar(char16_t c, uint8_t* out) noexcept {
    if (c < 0x80) {
        out[0] = static_cast<uint8_t>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<uint8_t>(0xC0 | (c >> 6));
        out[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c >= 0xD800 && c <= 0xDFFF) return 0;
    out[0] = static_cast<uint8_t>(0xE0 | (c >> 12));
    out[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    return 3;
}

}  // namespace bytes::Utf8
