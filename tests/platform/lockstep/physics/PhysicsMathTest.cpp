// The quick forms of the physics arithmetic must give exactly the wide forms' results.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/lockstep/PhysicsMath.h"

namespace lockstep {
namespace {

using physics::Int128;
using physics::UInt128;

// Steps a 64-bit linear congruential state, which wraps modulo 2^64, and folds its high bits into
// the low ones. The callers start from fixed seeds, so a failing value comes up again on the next
// run.
uint64_t Next(uint64_t& state) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return state ^ (state >> 29);
}

// The floor root x of n is the one with x^2 <= n < (x + 1)^2.
bool IsFloorRoot(UInt128 n, UInt128 x) {
    // Both products have to fit in 128 bits. The largest inputs below stay under 2^104, so x + 1
    // is at most 2^52 for a correct root.
    return x * x <= n && (x + 1) * (x + 1) > n;
}

TEST(PhysicsMath, SquareRootsAreExactFloorsAcrossTheRange) {
    std::vector<UInt128> values = {0,
                                   1,
                                   2,
                                   3,
                                   4,
                                   15,
                                   16,
                                   17,
                                   65535,
                                   65536,
                                   4294967295ULL,
                                   4294967296ULL,
                                   UINT64_MAX,
                                   static_cast<UInt128>(UINT64_MAX) + 1,
                                   static_cast<UInt128>(1) << 100};
    for (uint64_t r = 1; r < (uint64_t{1} << 32); r = r * 3 + 1) {
        // Widened before multiplying, so the product and its neighbour above are formed in 128
        // bits. For r = 1 the lower neighbour is 0, still a valid input.
        const UInt128 square = static_cast<UInt128>(r) * r;
        values.insert(values.end(), {square - 1, square, square + 1});
    }
    // Where a double no longer holds the value exactly (from 2^53) its root may round up or down to a
    // whole number: every square and its neighbours near there and at the top of the range.
    for (uint64_t base : {uint64_t{94906265}, (uint64_t{1} << 32) - 40}) {
        for (uint64_t r = base; r < base + 40; ++r) {
            const UInt128 square = static_cast<UInt128>(r) * r;
            // square + 2 * r equals (r + 1)^2 - 1, the last value whose root is still r. For r =
            // 2^32 - 1 that is exactly 2^64 - 1.
            values.insert(values.end(), {square - 2, square - 1, square, square + 1, square + 2 * r});
        }
    }
    for (int shift = 50; shift < 64; ++shift) {
        const UInt128 power = static_cast<UInt128>(1) << shift;
        values.insert(values.end(), {power - 1, power, power + 1});
    }
    uint64_t state = 7;
    for (int i = 0; i < 20000; ++i) {
        const uint64_t v = Next(state);
        // The shift of 0 to 63 bits spreads the samples over all magnitudes; unshifted draws would
        // nearly all be huge.
        values.push_back(v >> (v % 64));
        values.push_back((static_cast<UInt128>(Next(state)) << 40) | v);
    }
    for (UInt128 n : values) {
        const UInt128 x = ISqrt128(n);
        ASSERT_TRUE(IsFloorRoot(n, x)) << static_cast<uint64_t>(n);
        if ((n >> 64) == 0) {
            // x has just passed the definition, so it can serve as the expected value for the
            // 64-bit form.
            ASSERT_EQ(ISqrt64(static_cast<uint64_t>(n)), x);
        }
    }
}

TEST(PhysicsMath, DivisionGivesTheWideQuotientOnEitherPath) {
    // With 65536 raw units to one, 2^46 scales to 2^62 and still fits in 64 bits, while 2^50
    // scales to 2^66 and does not.
    std::vector<int64_t> dividends = {0,
                                      1,
                                      -1,
                                      65536,
                                      -65536,
                                      (int64_t{1} << 46) - 1,
                                      -(int64_t{1} << 46) + 1,
                                      int64_t{1} << 46,
                                      -(int64_t{1} << 46),
                                      int64_t{1} << 50,
                                      INT64_MAX / 2};
    std::vector<int64_t> divisors = {1,        -1, 2, -3, 7, 65536, -65536, 123456789, -(int64_t{1} << 40),
                                     INT64_MAX};
    uint64_t state = 11;
    for (int i = 0; i < 2000; ++i) {
        const auto v = static_cast<int64_t>(Next(state));
        dividends.push_back(v >> (Next(state) % 63));
        // Setting the lowest bit keeps a divisor from being zero, for which the wide formula below
        // has no result.
        divisors.push_back((v >> (Next(state) % 63)) | 1);
    }
    for (int64_t a : dividends) {
        for (int64_t b : divisors) {
            // The 128-bit quotient is cut towards zero: -1 over 7 gives -65536 / 7 = -9362. A
            // quotient too large for 64 bits keeps its low 64 bits, and Div has to match that too.
            const int64_t wide = static_cast<int64_t>((static_cast<Int128>(a) * physics::kOneRaw) / b);
            ASSERT_EQ(physics::Raw(physics::Div(physics::FromRaw(a), physics::FromRaw(b))), wide)
                << a << " / " << b;
        }
    }
    // A zero divisor is checked apart because Div defines the result as 0.
    EXPECT_EQ(physics::Raw(physics::Div(physics::FromRaw(5), physics::FromRaw(0))), 0);
}

}  // namespace
}  // namespace lockstep
