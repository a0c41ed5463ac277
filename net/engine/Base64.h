#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace VRAX::Engine::NetworkCommon {

// Standard Base64 (RFC 4648 alphabet with '+' and '/', '=' padding, no line breaks).
class Base64 {
public:
    static std::string Encode(std::span<const std::uint8_t> bytes);

    // Strict decoding: the length must be a multiple of 4, only the alphabet may appear, and padding
    // only at the end. Anything else throws std::invalid_argument.
    static std::vector<std::uint8_t> Decode(std::string_view text);
};

}  // namespace VRAX::Engine::NetworkCommon
