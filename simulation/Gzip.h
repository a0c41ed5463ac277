#pragma once
// gzip compression of frame snapshots.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sim {

std::vector<uint8_t> GzipCompress(std::span<const uint8_t> data);
// Nothing when the data is not a complete gzip stream or inflates beyond `maxBytes`.
std::optional<std::vector<uint8_t>> GzipDecompress(std::span<const uint8_t> data, size_t maxBytes);

}  // namespace sim
