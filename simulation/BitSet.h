#pragma once
// The frame's bit sets (BitSet48 to BitSet4096: 1 to 64 words of 64 bits; bit b is bit (b mod 64) of
// word (b div 64)), with the generated hash and the frame printer's text.

#include <cstdint>
#include <string>

#include "platform/lockstep/BitSet.h"
#include "simulation/Fields.h"

namespace sim {

using lockstep::BitSet;
using lockstep::BitSet1024;
using lockstep::BitSet128;
using lockstep::BitSet2048;
using lockstep::BitSet256;
using lockstep::BitSet4096;
using lockstep::BitSet48;
using lockstep::BitSet512;

// The per-size constant that a bit set's hash adds.
template <int N>
inline constexpr int32_t BitSetHashConstant = 401 + N / 16;

// The hash of the words plus the per-size constant.
template <int N>
int32_t FieldHash(const BitSet<N>& set) {
    int32_t hash = 0;
    for (uint64_t w : set.Bits)
        hash = WrapMul31Add(hash, HashInt64(static_cast<int64_t>(w)));
    return static_cast<int32_t>(static_cast<uint32_t>(hash) + static_cast<uint32_t>(BitSetHashConstant<N>));
}

// The set bits, as the frame printer shows them: "[1, 5, 47]".
template <int N>
std::string Print(const BitSet<N>& set) {
    std::string text = "[";
    bool first = true;
    for (int b = 0; b < N; ++b) {
        if (!set.IsSet(b)) continue;
        if (!first) text += ", ";
        text += std::to_string(b);
        first = false;
    }
    return text + "]";
}

}  // namespace sim
