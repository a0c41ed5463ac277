#pragma once
// The frame's deterministic random generator (PCG32). It is plain data so it lives in the globals
// block and is copied, rolled back and checksummed with the frame. Every draw advances the state by
// exactly one step, whatever the range, so the number of draws a rule makes is part of its contract.
// A range with max <= min gives min (and still steps).

#include <cstdint>

#include "platform/lockstep/FP.h"

namespace lockstep {

class BitStream;

struct RNGSession {
    uint64_t State = 0;
    uint64_t Inc = 1;

    RNGSession() = default;
    explicit RNGSession(int32_t seed) noexcept { Seed(seed); }

    /// Resets the generator to the sequence of `seed`.
    void Seed(int32_t seed) noexcept;

    /// One step: the next 32 random bits.
    uint32_t NextUInt32() noexcept;

    /// FP in [0, 1).
    FP Next() noexcept;
    /// FP in [min, max).
    FP Next(FP min, FP max) noexcept;
    /// FP in [min, max].
    FP NextInclusive(FP min, FP max) noexcept;
    /// Integer in [min, max).
    int32_t Next(int32_t min, int32_t max) noexcept;
    /// Integer in [min, max].
    int32_t NextInclusive(int32_t min, int32_t max) noexcept;

    /// Writes or reads the state (two 64-bit words).
    void Serialize(BitStream& stream);

    friend bool operator==(const RNGSession&, const RNGSession&) = default;
};

}  // namespace lockstep
