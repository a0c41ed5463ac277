/*
 * Pins the arithmetic of a fixed-point number held as a 64-bit raw value, where raw 65536 is 1.0.
 * Most results are compared as raw integers, so an error of one unit in the last place already
 * fails; the arc cosine gets a tolerance. The references come from 128-bit arithmetic or are
 * worked by hand. The operations do not round alike, and the cases rely on that: products floor,
 * while quotients and the conversion from float truncate towards zero.
 */
#include "platform/lockstep/FP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace lockstep {
namespace {

constexpr int64_t kRaws[] = {0,
                             1,
                             -1,
                             2,
                             32767,
                             32768,
                             -32768,
                             65535,
                             65536,
                             -65536,
                             65537,
                             98304,
                             -98304,
                             1092,
                             12345678,
                             -12345678,
                             FP::UseableMaxRaw,
                             FP::UseableMinRaw,
                             int64_t{1} << 40,
                             -(int64_t{1} << 40),
                             std::numeric_limits<int64_t>::max(),
                             std::numeric_limits<int64_t>::min()};

// Floor division of a 128-bit value by 2^16, written without shifts so it is an independent reference.
int64_t FloorDiv65536(Int128 v) {
    // C++ division truncates towards zero, so a negative value with a remainder needs one step
    // down: -1 / 65536 is 0 with remainder -1, and the result becomes -1. The quotient must fit in
    // 64 bits, or the cast cuts it.
    Int128 q = v / 65536;
    if (v % 65536 != 0 && v < 0) --q;
    return static_cast<int64_t>(q);
}

TEST(FPTest, ProductIsFlooredExactProductForAllPairsOfTheTable) {
    for (int64_t a : kRaws) {
        for (int64_t b : kRaws) {
            Int128 exact = static_cast<Int128>(a) * b;
            // Only pairs whose floored product fits in 64 bits are defined as exact; the others wrap.
            Int128 floored = exact >= 0 ? exact / 65536 : -((-exact + 65535) / 65536);
            // For a negative product the floor is a negated ceiling: -1 gives -((1 + 65535) /
            // 65536) = -1.
            if (floored > std::numeric_limits<int64_t>::max() ||
                floored < std::numeric_limits<int64_t>::min()) {
                continue;
            }
            EXPECT_EQ((FP::FromRaw(a) * FP::FromRaw(b)).RawValue, FloorDiv65536(exact)) << a << " * " << b;
        }
    }
}

// The rows with a negative fraction tell flooring from truncation: a truncating product would give
// 0 for raw -1 * 1, and -1 for -32768 * 3.
TEST(FPTest, ProductRoundsTowardsMinusInfinity) {
    struct Case {
        int64_t a, b, expected;
    };
    const Case cases[] = {
        {1, 1, 0},               // 2^-32 floors to 0
        {-1, 1, -1},             // -2^-32 floors to -2^-16
        {-1, -1, 0},             //
        {65536, -3, -3},         // 1 * -3 raw is exact
        {98304, 98304, 147456},  // 1.5 * 1.5 = 2.25
        {-98304, 98304, -147456},
        {32768, 3, 1},    // 0.5 * 3 raw = 1.5 raw -> 1
        {-32768, 3, -2},  // -1.5 raw -> -2
    };
    for (const auto& c : cases) {
        EXPECT_EQ((FP::FromRaw(c.a) * FP::FromRaw(c.b)).RawValue, c.expected) << c.a << " * " << c.b;
    }
}

// The dividend is scaled by 65536 before the division, so a raw divisor of 1 multiplies the raw
// dividend by 65536. A zero divisor has to be caught first, because integer division by zero is
// undefined in C++.
TEST(FPTest, QuotientTruncatesAndDivisionByZeroGivesZero) {
    struct Case {
        int64_t a, b, expected;
    };
    const Case cases[] = {
        {65536, 131072, 32768},    // 1 / 2
        {65536, 196608, 21845},    // 1 / 3 = 21845.33
        {-65536, 196608, -21845},  // truncated towards zero
        {196608, 65536, 196608},   //
        {1, 65536 * 4, 0},         //
        {65536, 0, 0},             // by zero
        {std::numeric_limits<int64_t>::min(), 0, 0},
        {FP::UseableMaxRaw, 1, static_cast<int64_t>(static_cast<Int128>(FP::UseableMaxRaw) * 65536)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ((FP::FromRaw(c.a) / FP::FromRaw(c.b)).RawValue, c.expected) << c.a << " / " << c.b;
    }
    EXPECT_EQ((FP::FromInt(7) / 0).RawValue, 0);
    // Dividing by an int works on the raw value and truncates as well: -7 / 2 is -3, where
    // flooring would give -4.
    EXPECT_EQ((FP::FromRaw(-7) / 2).RawValue, -3);
    EXPECT_EQ((FP::_1 % FP::Zero).RawValue, 0);
}

// The quotient and remainder against 128-bit references written out here, for dividends on both sides
// of the narrow path's bound and divisors that include -1 and the extremes.
TEST(FPTest, QuotientsAndRemaindersAreThoseOfTheWideIntegersOnEitherSideOfTheNarrowBound) {
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    std::vector<int64_t> dividends = {0, 1, -1, 65536, -65536, kMin, kMax, kMin + 1};
    // A dividend times 65536 leaves the 64-bit range at 2^47, because 2^47 * 2^16 = 2^63. Two
    // units either side of that power and of its neighbours catch a bound that is off by one.
    for (int64_t edge : {int64_t{1} << 46, int64_t{1} << 47, int64_t{1} << 48}) {
        for (int64_t d = -2; d <= 2; ++d)
            dividends.insert(dividends.end(), {edge + d, -edge + d});
    }
    std::vector<int64_t> divisors = {1, -1, 2, -2, 3, -7, 65536, -65536, 65537, kMax, kMin, kMin + 1};
    uint64_t state = 5;
    for (int i = 0; i < 600; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const auto v = static_cast<int64_t>(state ^ (state >> 31));
        // The shift by 0 to 63 bits spreads the sizes from full width down to 0 or -1. Without it
        // nearly all values would be huge and the quotients tiny.
        dividends.push_back(v >> (state % 64));
        divisors.push_back(v >> ((state >> 8) % 64));
    }
    for (int64_t a : dividends) {
        for (int64_t b : divisors) {
            // The shifts above can leave a divisor of 0, by which the reference itself could not
            // divide.
            if (b == 0) continue;
            const Int128 wide = (static_cast<Int128>(a) * 65536) / b;
            // Only quotients that fit are defined as exact; the others wrap.
            if (wide >= static_cast<Int128>(kMin) && wide <= static_cast<Int128>(kMax)) {
                ASSERT_EQ((FP::FromRaw(a) / FP::FromRaw(b)).RawValue, static_cast<int64_t>(wide))
                    << a << " / " << b;
            }
            // Wraps for kMin / -1.
            ASSERT_EQ((FP::FromRaw(a) / b).RawValue, static_cast<int64_t>(static_cast<Int128>(a) / b))
                << a << " / int " << b;
            // kMin % -1 overflows in 64-bit C++, so the reference takes the remainder in 128 bits,
            // where it is 0.
            ASSERT_EQ((FP::FromRaw(a) % FP::FromRaw(b)).RawValue,
                      static_cast<int64_t>(static_cast<Int128>(a) % b))
                << a << " % " << b;
        }
    }
}

// An int factor multiplies the raw value directly, so no fraction is floored away: raw 1000 * 65
// is exactly 65000.
TEST(FPTest, IntegerProductHasNoShift) {
    EXPECT_EQ((FP::FromRaw(1000) * 65).RawValue, 65000);
    EXPECT_EQ((FP::FromInt(3) * 655).RawValue, 3 * 65536 * 655);
    EXPECT_EQ((4292215 * FP::FromRaw(-2)).RawValue, -8584430);
}

TEST(FPTest, AdditionAndNegationWrapWithoutUndefinedBehaviour) {
    EXPECT_EQ(FP::MaxValue + FP::Epsilon, FP::MinValue);
    EXPECT_EQ(FP::MinValue - FP::Epsilon, FP::MaxValue);
    // The smallest 64-bit value has no positive counterpart, so its negation wraps back to itself.
    EXPECT_EQ(-FP::MinValue, FP::MinValue);
    EXPECT_EQ(FP::FromInt(2) + FP::FromInt(3), FP::_5);
}

TEST(FPTest, SquareRootIsExactFloorOverTheTable) {
    for (int64_t a : kRaws) {
        FP r = FPMath::Sqrt(FP::FromRaw(a));
        if (a <= 0) {
            EXPECT_EQ(r.RawValue, 0) << a;
            continue;
        }
        // The raw root is sqrt(raw * 65536), the same number as sqrt(raw / 65536) * 65536. A
        // square not above v, with the next square above it, leaves exactly one integer: the
        // floor.
        UInt128 v = static_cast<UInt128>(a) << 16;
        auto root = static_cast<UInt128>(r.RawValue);
        EXPECT_LE(root * root, v) << a;
        EXPECT_GT((root + 1) * (root + 1), v) << a;
    }
    EXPECT_EQ(FPMath::Sqrt(FP::FromInt(4)), FP::_2);
    EXPECT_EQ(FPMath::Sqrt(FP::FromInt(2)).RawValue, 92681);  // floor(sqrt(2) * 65536)
    EXPECT_EQ(FPMath::Sqrt(FP::FromRaw(1)).RawValue, 256);
    // This root is too large for a signed 64-bit value, so the integer root needs an unsigned
    // result.
    EXPECT_EQ(ISqrt128((static_cast<UInt128>(1) << 126)), uint64_t{1} << 63);
}

TEST(FPTest, SquareRootIsMonotonicAroundPerfectSquares) {
    for (int64_t n = 1; n < 3000; ++n) {
        int64_t sq = n * n;  // raw value whose root (of raw << 16) is n * 256
        EXPECT_EQ(FPMath::Sqrt(FP::FromRaw(sq)).RawValue, n * 256);
        // One unit less must already fall to a smaller root: for n = 2, raw 4 gives 512 and raw 3
        // gives floor(sqrt(196608)) = 443.
        EXPECT_LT(FPMath::Sqrt(FP::FromRaw(sq - 1)).RawValue, n * 256);
    }
}

// AsInt goes with Floor and not with a C++ cast: raw -32768, which is -0.5, gives -1 and not 0.
// Whole numbers stay where they are in both directions.
TEST(FPTest, FloorCeilAndWholePartRoundTowardsTheirSide) {
    struct Case {
        int64_t raw, floor, ceil;
        int32_t asInt;
    };
    const Case cases[] = {
        {0, 0, 0, 0},
        {1, 0, 65536, 0},
        {-1, -65536, 0, -1},
        {32768, 0, 65536, 0},
        {-32768, -65536, 0, -1},
        {65536, 65536, 65536, 1},
        {-65536, -65536, -65536, -1},
        {163840, 131072, 196608, 2},  // 2.5
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FPMath::Floor(FP::FromRaw(c.raw)).RawValue, c.floor) << c.raw;
        EXPECT_EQ(FPMath::Ceil(FP::FromRaw(c.raw)).RawValue, c.ceil) << c.raw;
        EXPECT_EQ(FP::FromRaw(c.raw).AsInt(), c.asInt) << c.raw;
    }
}

// Infinity and values out of range end at the useable limits and NaN at 0, since a plain C++ cast
// of them to an integer is undefined. The full deflection stays just under 1.0: 63 * 0.01587 *
// 65536 = 65523.5, cut to 65523.
TEST(FPTest, FromFloatTruncatesSaturatesAndMapsNaNToZero) {
    struct Case {
        float f;
        int64_t raw;
    };
    const Case cases[] = {
        {0.0f, 0},
        {1.5f, 98304},
        {-1.5f, -98304},
        {1.0f / 65536.0f * 0.75f, 0},
        {-1.0f / 65536.0f * 0.75f, 0},  // truncation towards zero
        {0.01587f, 1040},
        {63 * 0.01587f, 65523},  // a full input deflection
        {15 * 0.06666f, 65529},  // a full camera step
        {32767.5f, 2147450880},
        {1e9f, FP::UseableMaxRaw},
        {-1e9f, FP::UseableMinRaw},
        {std::numeric_limits<float>::infinity(), FP::UseableMaxRaw},
        {-std::numeric_limits<float>::infinity(), FP::UseableMinRaw},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FP::FromFloat(c.f).RawValue, c.raw) << c.f;
    }
    EXPECT_FLOAT_EQ(FP::FromRaw(98304).AsFloat(), 1.5f);
}

TEST(FPTest, AcosStaysWithinFourRawUnitsOfTheReference) {
    // Steps of 97 end at raw 65511, so the input 1.0 itself is only touched by the clamp check
    // below.
    for (int64_t raw = -65536; raw <= 65536; raw += 97) {
        double expected = std::acos(static_cast<double>(raw) / 65536.0) * 65536.0;
        EXPECT_NEAR(static_cast<double>(FPMath::Acos(FP::FromRaw(raw)).RawValue), expected, 4.0) << raw;
    }
    EXPECT_EQ(FPMath::Acos(FP::FromInt(5)), FPMath::Acos(FP::_1));  // clamped
    // acos(-1) is pi, and pi * 65536 = 205887.4.
    EXPECT_NEAR(static_cast<double>(FPMath::Acos(-FP::_1).RawValue), 205887.0, 2.0);
}

TEST(FPTest, MinMaxClampAndLerp) {
    EXPECT_EQ(FPMath::Clamp01(FP::FromInt(-3)), FP::Zero);
    EXPECT_EQ(FPMath::Clamp01(FP::_2), FP::_1);
    EXPECT_EQ(FPMath::Clamp(FP::_3, FP::_1, FP::_2), FP::_2);
    EXPECT_EQ(FPMath::Lerp(FP::_2, FP::FromInt(4), FP::_0_5), FP::_3);
    EXPECT_EQ(FPMath::Min(-FP::_1, FP::_1), -FP::_1);
    EXPECT_EQ(FPMath::Abs(FP::FromRaw(-5)).RawValue, 5);
}

}  // namespace
}  // namespace lockstep
