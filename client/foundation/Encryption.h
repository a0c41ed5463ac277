#pragma once
// Archives held in memory: the first entry of a ZIP archive, as bytes or as the text of a Base64
// form of the archive.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace client {

class Encryption {
public:
    // An entry that would unpack beyond this is refused as damaged.
    static constexpr std::uint64_t kMaxEntrySize = 64u << 20;

    // The uncompressed bytes of the archive's first entry; none for an empty array or an archive
    // without entries. A damaged archive or an oversized entry throws std::runtime_error.
    static std::optional<std::vector<std::uint8_t>> UnzipDataOneFile(std::span<const std::uint8_t> array);
    // `data` decoded from Base64, unzipped as above, and the entry read as UTF-16 little-endian
    // text (returned in UTF-8). Text that is not Base64 throws std::invalid_argument.
    static std::optional<std::string> UnzipDataOneFile(std::string_view data);

    static std::vector<std::uint8_t> FromBase64(std::string_view text);
    // Unpaired surrogates and a trailing odd byte become U+FFFD.
    static std::string Utf16LeToUtf8(std::span<const std::uint8_t> bytes);
};

}  // namespace client
