/*
 * Checks, decodes, measures and writes UTF-8. SequenceLength is the single judge of what is well
 * formed, and the reading functions are built on it, so they agree on where a character or a flaw
 * ends. DecodeInto copies the well-formed start in one piece, found with wide ASCII scans, and
 * goes sequence by sequence only from the first flaw. Append and EncodeChar work the other way,
 * from code points and UTF-16 units to bytes.
 */
#include "platform/bytes/Utf8.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__ARM_NEON) && defined(__aarch64__)
#include <arm_neon.h>
#endif

namespace bytes::Utf8 {

namespace {
// U+FFFD in UTF-8, three bytes long, so a repaired text can be longer than its input.
constexpr char kReplacement[] = "\xEF\xBF\xBD";

bool InRange(uint8_t b, uint8_t lo, uint8_t hi) noexcept {
    return b >= lo && b <= hi;
}
}  // namespace

// Returns the length of the sequence at the start, or 0 if it is malformed or cut off. `subpart`
// then says how many bytes form one flaw, at least 1, so a caller that skips it always moves on.
// For E2 82 41 the result is 0 with subpart 2, and 41 is left to be read as 'A'. The span must not
// be empty, as the first byte is read unchecked.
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
        // A smaller second byte would spell a value below U+0800, which has a shorter form. The
        // limit 0x90 after F0 does the same for values below U+10000.
        if (lead == 0xE0) secondLo = 0xA0;
        if (lead == 0xED) secondHi = 0x9F;  // no surrogates
    } else if (InRange(lead, 0xF0, 0xF4)) {
        length = 4;
        if (lead == 0xF0) secondLo = 0x90;
        if (lead == 0xF4) secondHi = 0x8F;  // nothing above U+10FFFF
    } else {
        // Continuation bytes, C0, C1 and everything from F5 up cannot start a sequence.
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

constexpr uint64_t kHighBits = 0x8080808080808080ull;

// The index, in memory order, of the first byte with its high bit set in a word loaded from memory
// (`highBits` holds only the high bits, and one at least).
template <class Word>
size_t FirstHighByte(Word highBits) noexcept {
    // The first byte in memory is the lowest of the word on little-endian machines and the highest
    // on others. On little-endian, 0x800000 has 23 trailing zeros, and 23 / 8 gives index 2.
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<size_t>(std::countr_zero(highBits)) / 8;
    else
        return static_cast<size_t>(std::countl_zero(highBits)) / 8;
}

template <class Word>
Word LoadWord(const uint8_t* at) noexcept {
    Word word;
    // memcpy allows a load from any address, where a cast pointer would need alignment.
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Whether one of the 16 bytes at `at` is not ASCII.
bool BlockHasHighByte(const uint8_t* at) noexcept {
#if defined(__SSE2__)
    return _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))) != 0;
#elif defined(__ARM_NEON) && defined(__aarch64__)
    return vmaxvq_u8(vld1q_u8(at)) >= 0x80;
#else
    return ((LoadWord<uint64_t>(at) | LoadWord<uint64_t>(at + 8)) & kHighBits) != 0;
#endif
}

// Whether one of the 64 bytes at `at` is not ASCII.
bool WideBlockHasHighByte(const uint8_t* at) noexcept {
#if defined(__SSE2__)
    const auto* v = reinterpret_cast<const __m128i*>(at);
    const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(v), _mm_loadu_si128(v + 1)),
                                     _mm_or_si128(_mm_loadu_si128(v + 2), _mm_loadu_si128(v + 3)));
    return _mm_movemask_epi8(any) != 0;
#elif defined(__ARM_NEON) && defined(__aarch64__)
    const uint8x16_t any =
        vorrq_u8(vorrq_u8(vld1q_u8(at), vld1q_u8(at + 16)), vorrq_u8(vld1q_u8(at + 32), vld1q_u8(at + 48)));
    return vmaxvq_u8(any) >= 0x80;
#else
    uint64_t any = 0;
    for (size_t k = 0; k < 64; k += 8)
        any |= LoadWord<uint64_t>(at + k);
    return (any & kHighBits) != 0;
#endif
}

// The index of the first byte of `data[0, size)` that is not ASCII, or `size`. Texts are mostly ASCII,
// so they are passed over 64 and 16 bytes at a time; a short text is tested with two overlapping words.
// Every load stays inside the range.
size_t FirstNonAscii(const uint8_t* data, size_t size) noexcept {
    if (size < 16) {
        if (size >= 8) {
            const uint64_t head = LoadWord<uint64_t>(data) & kHighBits;
            if (head != 0) return FirstHighByte(head);
            // The last word may overlap the first. With size 11 it covers bytes 3 to 10, and 3 to
            // 7 are already known to be ASCII, so a hit lies at 8 or later.
            const uint64_t tail = LoadWord<uint64_t>(data + size - 8) & kHighBits;
            return tail != 0 ? size - 8 + FirstHighByte(tail) : size;
        }
        if (size >= 4) {
            const uint32_t high = 0x80808080u;
            const uint32_t head = LoadWord<uint32_t>(data) & high;
            if (head != 0) return FirstHighByte(head);
            const uint32_t tail = LoadWord<uint32_t>(data + size - 4) & high;
            return tail != 0 ? size - 4 + FirstHighByte(tail) : size;
        }
        size_t i = 0;
        while (i < size && data[i] < 0x80)
            ++i;
        return i;
    }
    size_t i = 0;
    while (i + 64 <= size && !WideBlockHasHighByte(data + i))
        i += 64;
    while (i + 16 <= size && !BlockHasHighByte(data + i))
        i += 16;
    // Fewer than 16 bytes are left, or the block at i holds the first high byte: the last 16 bytes of
    // the range, or that block, cover it in two words.
    const size_t block = i + 16 <= size ? i : size - 16;
    const uint64_t head = LoadWord<uint64_t>(data + block) & kHighBits;
    if (head != 0) return block + FirstHighByte(head);
    const uint64_t tail = LoadWord<uint64_t>(data + block + 8) & kHighBits;
    return tail != 0 ? block + 8 + FirstHighByte(tail) : size;
}

// The length of the well-formed start of `bytes`.
size_t WellFormedPrefix(std::span<const uint8_t> bytes) noexcept {
    const uint8_t* data = bytes.data();
    const size_t size = bytes.size();
    size_t i = 0;
    for (;;) {
        i += FirstNonAscii(data + i, size - i);
        // Runs of non-ASCII characters go sequence by sequence until the next ASCII byte.
        while (i < size && data[i] >= 0x80) {
            size_t subpart = 0;
            const size_t length = SequenceLength(bytes.subspan(i), subpart);
            if (length == 0) return i;
            i += length;
        }
        if (i >= size) return size;
    }
}

}  // namespace

void DecodeInto(std::span<const uint8_t> bytes, std::string& out) {
    // Find the first flaw before building anything.
    size_t i = WellFormedPrefix(bytes);
    // `bytes` must not view `out` itself, because its content is cleared before the copy.
    out.clear();
    out.append(reinterpret_cast<const char*>(bytes.data()), i);
    while (i < bytes.size()) {
        size_t subpart = 0;
        const size_t length = SequenceLength(bytes.subspan(i), subpart);
        if (length == 0) {
            // One replacement for each flaw, not for each byte: E2 82 41 becomes U+FFFD followed
            // by 'A'.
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

// Returns nothing both at the end and at a malformed sequence, and leaves `pos` unmoved in either
// case. Compare `pos` with the text's size to tell them apart, and step over a flaw with
// CharacterLength.
std::optional<char32_t> NextCodePoint(std::string_view text, size_t& pos) noexcept {
    if (pos >= text.size()) return std::nullopt;
    const auto* data = reinterpret_cast<const uint8_t*>(text.data()) + pos;
    size_t subpart = 0;
    const size_t length = SequenceLength({data, text.size() - pos}, subpart);
    if (length == 0) return std::nullopt;
    // Indexed by length, keeping the lead byte's payload bits. E2 82 AC starts with 2, then gives
    // 0x82 and finally 0x20AC.
    static constexpr uint8_t kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t codePoint = data[0] & kLeadMask[length];
    for (size_t i = 1; i < length; ++i)
        codePoint = codePoint << 6 | (data[i] & 0x3Fu);
    pos += length;
    return codePoint;
}

size_t CharacterLength(std::string_view text, size_t pos) noexcept {
    if (pos >= text.size()) return 0;
    if (static_cast<uint8_t>(text[pos]) < 0x80) return 1;
    size_t subpart = 0;
    const size_t length =
        SequenceLength({reinterpret_cast<const uint8_t*>(text.data()) + pos, text.size() - pos}, subpart);
    // A flaw counts as one character, just as DecodeInto writes one replacement for it. The result
    // is never 0 inside the text, which the loops in CountCharacters and PrefixLength need in
    // order to end.
    return length != 0 ? length : subpart;
}

size_t CountCharacters(std::string_view text) noexcept {
    size_t count = 0;
    for (size_t pos = 0; pos < text.size(); pos += CharacterLength(text, pos))
        ++count;
    return count;
}

// Gives a byte offset that never splits a sequence: for 61 C3 A9 a count of 2 gives 3. A count
// beyond the text gives its whole size.
size_t PrefixLength(std::string_view text, size_t count) noexcept {
    size_t pos = 0;
    for (; pos < text.size() && count > 0; --count)
        pos += CharacterLength(text, pos);
    return pos;
}

bool IsWellFormed(std::string_view text) noexcept {
    for (size_t pos = 0; pos < text.size();) {
        if (static_cast<uint8_t>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        size_t subpart = 0;
        const size_t length =
            SequenceLength({reinterpret_cast<const uint8_t*>(text.data()) + pos, text.size() - pos}, subpart);
        if (length == 0) return false;
        pos += length;
    }
    return true;
}

void Append(std::string& out, char32_t cp) {
    // Surrogates and values above U+10FFFF have no UTF-8 form, so the replacement character is
    // written and the output stays well formed.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // U+00E9 becomes C3 A9: the upper bits, 3, go into the lead byte and the lower six, 0x29,
        // into the second.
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

// Writes up to three bytes without a bounds check, so `out` needs room for 3.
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
    // Half of a surrogate pair is no character alone: 0 is returned and nothing is written. A
    // caller has to join the pair into one code point, which Append can encode in four bytes.
    if (c >= 0xD800 && c <= 0xDFFF) return 0;
    out[0] = static_cast<uint8_t>(0xE0 | (c >> 12));
    out[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    return 3;
}

}  // namespace bytes::Utf8
