#pragma once
// A 128-bit decimal number as the wire carries it: the 96-bit integer in three 32-bit words and the
// flags word (scale in bits 16 to 23, sign in bit 31). Kept raw; no message of the game uses it.

#include <compare>
#include <cstdint>

namespace VRAX::Engine::NetworkCommon {

struct Decimal {
    int32_t Lo = 0;
    int32_t Mid = 0;
    int32_t Hi = 0;
    int32_t Flags = 0;

    static constexpr int32_t SignMask = static_cast<int32_t>(0x80000000u);
    static constexpr int32_t ScaleMask = 0x00FF0000;
    static constexpr int MaxScale = 28;

    /// Whether the flags word is one that a decimal can have: only scale and sign bits, scale at most 28.
    [[nodiscard]] constexpr bool HasValidFlags() const noexcept {
        return (Flags & ~(SignMask | ScaleMask)) == 0 && ((Flags & ScaleMask) >> 16) <= MaxScale;
    }

    auto operator<=>(const Decimal&) const = default;
};

}  // namespace VRAX::Engine::NetworkCommon
