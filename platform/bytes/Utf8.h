#pragma once
// UTF-8 as the client's texts use it. Decoding bytes from a peer or a file never fails: every
// ill-formed sequence becomes one U+FFFD per maximal subpart (the rule of the server's runtime and
// of the platform). Code points are read strictly (no overlong forms, surrogates or values past
// U+10FFFF) and reported as nothing when ill-formed.

#include <cstddef>
#include <cstdint>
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

// The code point that starts at `text[pos]`, advancing `pos` past it; nothing (and `pos` unchanged)
// when the sequence there is ill-formed or cut.
[[nodiscard]] std::optional<char32_t> NextCodePoint(std::string_view text, size_t& pos) noexcept;

// Appends the UTF-8 form of a code point; a surrogate or a value past U+10FFFF appends U+FFFD.
void Append(std::string& out, char32_t codePoint);

// Writes the UTF-8 form of one UTF-16 code unit into `out` (room for 3 bytes); returns its length, or
// 0 for a lone surrogate, which has no UTF-8 form.
[[nodiscard]] size_t EncodeChar(char16_t c, uint8_t* out) noexcept;

}  // namespace bytes::Utf8
