#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bytes {

// Standard Base64 (RFC 4648 alphabet with '+' and '/', '=' padding, no line breaks), for the network
// engine's encrypted texts and the client's archives held as text.
class Base64 {
public:
    [[nodiscard]] static std::string Encode(std::span<const std::uint8_t> bytes);

    // Strict decoding: the length must be a multiple of 4, only the alphabet may appear, and padding
    // only at the end. Anything else throws std::invalid_argument.
    [[nodiscard]] static std::vector<std::uint8_t> Decode(std::string_view text);
};

}  // namespace bytes
