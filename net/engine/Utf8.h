#pragma once
// UTF-8 helpers of the field encoding: texts decode the way the server's runtime decodes them (every
// ill-formed sequence becomes one U+FFFD per maximal subpart), and a char travels as one UTF-8 character.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace VRAX::Engine::NetworkCommon::Utf8 {

/// Length of the well-formed UTF-8 sequence at the start of `bytes`, or 0 when it is ill-formed or cut.
/// `subpart` receives the length of the maximal subpart that an ill-formed sequence replaces (at least 1).
[[nodiscard]] std::size_t SequenceLength(std::span<const uint8_t> bytes, std::size_t& subpart) noexcept;

/// The text of `bytes`, with U+FFFD for every ill-formed subpart.
[[nodiscard]] std::string Decode(std::span<const uint8_t> bytes);

/// Writes the UTF-8 form of one UTF-16 code unit into `out` (room for 3 bytes); returns its length, or
/// 0 for a lone surrogate, which has no UTF-8 form.
[[nodiscard]] std::size_t EncodeChar(char16_t c, uint8_t* out) noexcept;

}  // namespace VRAX::Engine::NetworkCommon::Utf8
