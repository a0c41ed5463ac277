#pragma once
// Fixed-size bit sets held in frame state (per-slot connection bits, system enable bits). Bit b is bit
// (b mod 64) of word (b div 64). Indices are checked: an out-of-range bit reads as clear and is never
// written.

#include <cstdint>
#include <cstring>
#include <span>

#include "platform/lockstep/BitStream.h"

namespace lockstep {

template <int NBits>
struct BitSet {
    static constexpr int BitsSize = NBits;
    static constexpr int Words = (NBits + 63) / 64;

    uint64_t Bits[Words] = {};

    [[nodiscard]] static constexpr int Length() noexcept { return NBits; }
    constexpr void Set(int bit) noexcept {
        if (InRange(bit)) Bits[bit / 64] |= uint64_t{1} << (bit % 64);
    }
    constexpr void Clear(int bit) noexcept {
        if (InRange(bit)) Bits[bit / 64] &= ~(uint64_t{1} << (bit % 64));
    }
    [[nodiscard]] constexpr bool IsSet(int bit) const noexcept {
        return InRange(bit) && ((Bits[bit / 64] >> (bit % 64)) & 1) != 0;
    }
    constexpr void ClearAll() noexcept {
        for (auto& w : Bits)
            w = 0;
    }
    /// Copies exactly `Words` words; any other length leaves the set empty and answers false.
    bool FromArray(std::span<const uint64_t> words) noexcept {
        ClearAll();
        if (words.size() != static_cast<size_t>(Words)) return false;
        std::memcpy(Bits, words.data(), sizeof(Bits));
        return true;
    }
    /// The words in order, word 0 first.
    void Serialize(BitStream& s) noexcept {
        for (auto& w : Bits)
            s.Serialize(w);
    }
    friend constexpr bool operator==(const BitSet&, const BitSet&) = default;

private:
    static constexpr bool InRange(int bit) noexcept { return bit >= 0 && bit < Words * 64; }
};

using BitSet48 = BitSet<48>;
using BitSet128 = BitSet<128>;
using BitSet256 = BitSet<256>;
using BitSet512 = BitSet<512>;
using BitSet1024 = BitSet<1024>;
using BitSet2048 = BitSet<2048>;
using BitSet4096 = BitSet<4096>;

}  // namespace lockstep
