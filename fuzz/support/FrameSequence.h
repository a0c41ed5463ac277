#pragma once
// Splits a fuzzer's input into a sequence of frames: each a 16-bit little-endian length, then that
// many bytes (what is left when the input is shorter), so one input can walk a connection through
// a handshake and the frames after it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzzsupport {

inline std::vector<std::vector<std::uint8_t>> SplitFrames(const std::uint8_t* data, std::size_t size) {
    std::vector<std::vector<std::uint8_t>> frames;
    std::size_t offset = 0;
    while (offset + 2 <= size && frames.size() < 64) {
        const std::size_t length = data[offset] | (std::size_t{data[offset + 1]} << 8);
        offset += 2;
        const std::size_t take = length < size - offset ? length : size - offset;
        frames.emplace_back(data + offset, data + offset + take);
        offset += take;
    }
    return frames;
}

/// Joins frames into one input of the form above (seed corpora).
inline std::vector<std::uint8_t> JoinFrames(const std::vector<std::vector<std::uint8_t>>& frames) {
    std::vector<std::uint8_t> input;
    for (const auto& frame : frames) {
        input.push_back(static_cast<std::uint8_t>(frame.size()));
        input.push_back(static_cast<std::uint8_t>(frame.size() >> 8));
        input.insert(input.end(), frame.begin(), frame.end());
    }
    return input;
}

}  // namespace fuzzsupport
