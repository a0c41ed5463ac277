#pragma once
// The text layout shared by the reference tables and the per-match tables: rows separated by "##",
// cells by ";", no header, no quoting, no escaping. Cells convert to four forms:
//   int32  decimal in the invariant culture: optional white space (TAB LF VT FF CR SP) around it, an
//          optional leading sign, ASCII digits and nothing else. Empty or malformed text is a format
//          error; a value outside the signed 32-bit range an overflow error.
//   uint8  the same text form, range 0 to 255 ("-0" is 0, "256" and "-1" overflow).
//   bool   an int32 first: 0 is false, every other value true ("true" is a format error).
//   text   the cell unchanged, white space and line breaks included.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace VRAX::ReferenceTable {

enum class ECellError : std::uint8_t { None = 0, Format = 1, Overflow = 2 };

[[nodiscard]] std::string_view CellErrorName(ECellError error) noexcept;

[[nodiscard]] ECellError ParseInt32(std::string_view text, std::int32_t& out) noexcept;
[[nodiscard]] ECellError ParseUInt8(std::string_view text, std::uint8_t& out) noexcept;
[[nodiscard]] ECellError ParseBool(std::string_view text, bool& out) noexcept;

/// Every piece of `text` between occurrences of `separator` (left to right, not overlapping), empty
/// pieces included: an empty text is one empty piece, and k separators give k + 1 pieces.
[[nodiscard]] std::vector<std::string_view> SplitText(std::string_view text, std::string_view separator);

/// The bytes of a table entry as UTF-8 text: a UTF-8 byte-order mark is dropped, a UTF-16 or UTF-32
/// mark (either byte order) switches the decoding, and every ill-formed sequence becomes U+FFFD.
[[nodiscard]] std::string DecodeTableText(std::span<const std::uint8_t> bytes);

}  // namespace VRAX::ReferenceTable
