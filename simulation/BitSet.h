#pragma once
// Fixed-size bit sets held in the frame: arrays of 64-bit words, bit b being bit (b mod 64) of word
// (b div 64).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "simulation/Fields.h"

namespace sim {

template <int BitCount, int32_t HashConstant>
struct BitSet {
    static constexpr int BitsSize = BitCount;
    static constexpr int WordCount = (BitCount + 63) / 64;

    std::array<uint64_t, WordCount> Bits{};

    static constexpr int Length() { return BitsSize; }

    // A bit outside the set is ignored by the writers and reads as clear; callers keep to Length.
    constexpr void Set(int bit) {
        if (InRange(bit)) Bits[Word(bit)] |= Mask(bit);
    }
    constexpr void Clear(int bit) {
        if (InRange(bit)) Bits[Word(bit)] &= ~Mask(bit);
    }
    constexpr bool IsSet(int bit) const { return InRange(bit) && (Bits[Word(bit)] & Mask(bit)) != 0; }
    constexpr void ClearAll() { Bits.fill(0); }

    static constexpr void Set(BitSet* set, int bit) { set->Set(bit); }
    static constexpr void Clear(BitSet* set, int bit) { set->Clear(bit); }
    static constexpr bool IsSet(const BitSet* set, int bit) { return set->IsSet(bit); }
    static constexpr void ClearAll(BitSet* set) { set->ClearAll(); }

    // Copies the words; nothing unless exactly WordCount words are given.
    static std::optional<BitSet> FromArray(std::span<const uint64_t> words) {
        if (words.size() != static_cast<size_t>(WordCount)) return std::nullopt;
        BitSet set;
        for (int i = 0; i < WordCount; ++i)
            set.Bits[static_cast<size_t>(i)] = words[static_cast<size_t>(i)];
        return set;
    }

    int32_t GetHashCode() const {
        int32_t hash = 0;
        for (uint64_t w : Bits)
            hash = WrapMul31Add(hash, HashInt64(static_cast<int64_t>(w)));
        return static_cast<int32_t>(static_cast<uint32_t>(hash) + static_cast<uint32_t>(HashConstant));
    }

    // The set bits, as the frame printer shows them: "[1, 5, 47]".
    std::string Print() const {
        std::string text = "[";
        bool first = true;
        for (int b = 0; b < BitsSize; ++b) {
            if (!IsSet(b)) continue;
            if (!first) text += ", ";
            text += std::to_string(b);
            first = false;
        }
        return text + "]";
    }

    friend constexpr bool operator==(const BitSet&, const BitSet&) = default;

private:
    static constexpr bool InRange(int bit) { return bit >= 0 && bit < WordCount * 64; }
    static constexpr size_t Word(int bit) { return static_cast<size_t>(bit / 64); }
    static constexpr uint64_t Mask(int bit) { return uint64_t{1} << (bit % 64); }
};

using BitSet48 = BitSet<48, 401>;
using BitSet128 = BitSet<128, 409>;
using BitSet256 = BitSet<256, 419>;
using BitSet512 = BitSet<512, 421>;
using BitSet1024 = BitSet<1024, 431>;
using BitSet2048 = BitSet<2048, 433>;
using BitSet4096 = BitSet<4096, 439>;

template <int N, int32_t C>
int32_t FieldHash(const BitSet<N, C>& set) {
    return set.GetHashCode();
}

}  // namespace sim
