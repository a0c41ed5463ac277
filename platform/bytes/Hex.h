#pragma once
// Bytes as hexadecimal text: upper case for the logs, the frame dump, the engine's error texts and
// percent forms; lower case where a stored key or a hash's text form was written that way.

#include <cstdint>
#include <span>
#include <string>

namespace bytes {

enum class HexCase { Upper, Lower };

// Appends two digits a byte ("0AFF10"), or with `separator` between the pairs ("0A-FF-10").
void AppendHex(std::string& out, std::span<const uint8_t> data, char separator = '\0',
               HexCase digits = HexCase::Upper);

[[nodiscard]] std::string ToHex(std::span<const uint8_t> data, char separator = '\0',
                                HexCase digits = HexCase::Upper);

}  // namespace bytes
