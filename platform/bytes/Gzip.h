#pragma once
// gzip streams (zlib's deflate with a gzip header). One contract for every user: nothing on failure,
// never an exception; callers that must raise an error raise their own.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace bytes {

// The gzip stream of the data; nothing when zlib fails or the data exceeds 4 GiB.
[[nodiscard]] std::optional<std::vector<uint8_t>> GzipCompress(std::span<const uint8_t> data);

// The inflated bytes of one complete gzip stream that the data holds exactly (no bytes after its
// end); nothing for an empty, damaged or cut stream, trailing bytes, or one that would inflate
// beyond `maxBytes`. Data longer than `maxBytes` is refused unread: a stream never needs more room
// than its inflated form allows.
[[nodiscard]] std::optional<std::vector<uint8_t>> GzipDecompress(std::span<const uint8_t> data,
                                                                 size_t maxBytes);

}  // namespace bytes
