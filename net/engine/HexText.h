#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace VRAX::Engine::NetworkCommon {

// Bytes as upper-case hexadecimal pairs joined by hyphens ("0A-FF-10"), the form the engine's error
// texts use to show keys and data.
std::string ToHyphenHex(std::span<const std::uint8_t> bytes);

}  // namespace VRAX::Engine::NetworkCommon
