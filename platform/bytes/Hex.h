#pragma once
// Bytes as upper-case hexadecimal text, the form of the logs, the frame dump and the engine's error
// texts.

#include <cstdint>
#include <span>
#include <string>

namespace bytes {

// Appends two digits a byte ("0AFF10"), or with `separator` between the pairs ("0A-FF-10").
void AppendHex(std::string& out, std::span<const uint8_t> data, char separator = '\0');

[[nodiscard]] std::string ToHex(std::span<const uint8_t> data, char separator = '\0');

}  // namespace bytes
