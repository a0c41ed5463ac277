#pragma once
// UTF-8 as the client's texts use it. Decoding bytes from a peer or a file never fails: every
// ill-formed sequence becomes one U+FFFD per maximal subpart (the rule of the server's runtime and
// of the platform). Code points are read strictly (no overlong forms, surrogates or values past
// U+10FFFF) and reported as nothing when ill-formed.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace bytes::Utf8 {

// Length of the well-formed UTF-8 sequence at the start of `bytes` (which is not empty), or 0 when it
// is ill-formed or cut. `subpart` receives the length of the maximal subpart that an ill-formed
// sequence replaces (at least 1).
[[nodiscard]] size_t SequenceLength(std::span<const uint8_t> bytes, size_t& subpart) noexcept;

// The text of `bytes`, with U+FFFD for every ill-formed subpart.
[[nodiscard]] std::string Decode(std::span<const uint8_t> bytes);

// The same text into `out`, which keeps its memory when it has room.
void DecodeInto(std::span<const uint8_t> bytes, std::string& out);

// Whether the first `size` bytes at `data` are all ASCII, for a `size` of at most 15 when 15 bytes can
// be read there: two overlapping words, masked to the text, and no branch on its length.
[[nodiscard]] inline bool IsShortAscii(const uint8_t* data, size_t size) noexcept {
    static_assert(std::endian::native == std::endian::little, "the words are read little-endian");
    uint64_t head, tail;  // bytes 0 to 7, and 7 to 14
    std::memcpy(&head, data, 8);
    std::memcpy(&tail, data + 7, 8);
    const uint64_t headMask = size >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * size)) - 1;
    const uint64_t tailMask = size >= 8 ? ~uint64_t{0} >> (8 * (15 - size)) : 0;
    return (((head & headMask) | (tail & tailMask)) & 0x8080808080808080ull) == 0;
}

// The code point that starts at `text[pos]`, advancing `pos` past it; nothing (and `pos` unchanged)
// when the sequence there is ill-formed or cut.
[[nodiscard]] std::optional<char32_t> NextCodePoint(std::string_view text, size_t& pos) noexcept;

// The characters of a text as it is shown: a code point, or an ill-formed subpart (drawn as one
// U+FFFD), counts as one. Every widget, filter and server check that counts or cuts characters uses
// these, so that they agree on bad input too.
//
// The bytes of the character that starts at `text[pos]` (at least 1 while `pos` is inside the text).
[[nodiscard]] size_t CharacterLength(std::string_view text, size_t pos) noexcept;
// How many characters `text` holds.
[[nodiscard]] size_t CountCharacters(std::string_view text) noexcept;
// The byte length of the first `count` characters of `text` (all of it when it holds fewer).
[[nodiscard]] size_t PrefixLength(std::string_view text, size_t count) noexcept;
// Whether `text` holds no ill-formed sequence.
[[nodiscard]] bool IsWellFormed(std::string_view text) noexcept;

// Appends the UTF-8 form of a code point; a surrogate or a value past U+10FFFF appends U+FFFD.
void Append(std::string& out, char32_t codePoint);

// Writes the UTF-8 form of one UTF-16 code unit into `out` (room for 3 bytes); returns its length, or
// 0 for a lone surrogate, which has no UTF-8 form.
[[nodiscard]] size_t EncodeChar(char16_t c, uint8_t* out) noexcept;

}  // namespace bytes::Utf8
