#pragma once
// The frame checksum's 64-bit hash (the xxHash64 algorithm), seeded with the frame number.

#include <cstddef>
#include <cstdint>
#include <span>

namespace lockstep {

[[nodiscard]] uint64_t Checksum64(std::span<const uint8_t> data, uint64_t seed) noexcept;

}  // namespace lockstep
