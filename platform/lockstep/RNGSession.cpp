/*
 * Turns one 64-bit state into 32-bit draws and scales those onto the range a caller asks for. Seed
 * sets the state and the increment, and the other draws all get their bits from NextUInt32. The
 * ranged draws take those bits before they look at the range.
 */
#include "platform/lockstep/RNGSession.h"

#include "platform/lockstep/BitStream.h"

namespace lockstep {

namespace {
constexpr uint64_t kMultiplier = 6364136223846793005ULL;

// Maps 32 random bits onto [0, span) by a multiply-high, so no draw is ever rejected.
uint64_t Scale(uint32_t bits, UInt128 span) noexcept {
    // The product of a 64-bit span and 32 bits needs up to 96 bits. Bits 0x80000000 with span 10
    // give 5.
    return static_cast<uint64_t>((span * bits) >> 32);
}
}  // namespace

void RNGSession::Seed(int32_t seed) noexcept {
    // The PCG32 reference seeding, with the stream chosen from the seed as well.
    uint64_t s = static_cast<uint64_t>(static_cast<int64_t>(seed));
    State = 0;
    // The low bit keeps the increment odd, which the generator needs for its full period; seed 3
    // gives 7.
    Inc = (s << 1) | 1;
    NextUInt32();
    State += s ^ 0x853C49E6748FEA9BULL;
    NextUInt32();
}

uint32_t RNGSession::NextUInt32() noexcept {
    uint64_t old = State;
    State = old * kMultiplier + Inc;
    auto xorshifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
    auto rot = static_cast<uint32_t>(old >> 59);
    // The mask turns a shift by 32, undefined when rot is 0, into a shift by 0.
    return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

FP RNGSession::Next() noexcept {
    return FP::FromRaw(static_cast<int64_t>(NextUInt32() >> 16));
}

FP RNGSession::Next(FP min, FP max) noexcept {
    uint32_t bits = NextUInt32();
    if (max <= min) return min;
    // Unsigned subtraction stays correct where a signed difference would overflow.
    auto span = static_cast<uint64_t>(max.RawValue) - static_cast<uint64_t>(min.RawValue);
    return FP::FromRaw(static_cast<int64_t>(static_cast<uint64_t>(min.RawValue) + Scale(bits, span)));
}

FP RNGSession::NextInclusive(FP min, FP max) noexcept {
    uint32_t bits = NextUInt32();
    if (max <= min) return min;
    // The widest range gives 2^64, one more than uint64_t holds.
    auto span =
        static_cast<UInt128>(static_cast<uint64_t>(max.RawValue) - static_cast<uint64_t>(min.RawValue)) + 1;
    return FP::FromRaw(static_cast<int64_t>(static_cast<uint64_t>(min.RawValue) + Scale(bits, span)));
}

int32_t RNGSession::Next(int32_t min, int32_t max) noexcept {
    uint32_t bits = NextUInt32();
    if (max <= min) return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int32_t>(min + static_cast<int64_t>(Scale(bits, span)));
}

int32_t RNGSession::NextInclusive(int32_t min, int32_t max) noexcept {
    uint32_t bits = NextUInt32();
    if (max <= min) return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min) + 1;
    return static_cast<int32_t>(min + static_cast<int64_t>(Scale(bits, span)));
}

void RNGSession::Serialize(BitStream& stream) {
    stream.Serialize(State);
    stream.Serialize(Inc);
}

}  // namespace lockstep
