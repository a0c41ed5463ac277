#pragma once
// Fixed-point scalar of the simulation: 16.16 held in a signed 64-bit raw value (value = raw / 65536).
// Every operation is total and deterministic on every platform: products and quotients are those of
// 128-bit integers (a quotient whose operands fit takes the 64-bit division, which truncates the same
// way), signed overflow wraps explicitly, and division by zero gives 0. No result depends on a float:
// floats appear only in the explicit FromFloat/AsFloat conversions and as the first guess of the
// integer square root, which is then corrected to the exact floor.

#include <cmath>
#include <compare>
#include <cstdint>
#include <type_traits>

namespace lockstep {

// 128-bit integers for exact products (a compiler extension on every target we build for).
__extension__ using Int128 = __int128;
__extension__ using UInt128 = unsigned __int128;

struct FP {
    int64_t RawValue = 0;

    static constexpr int Precision = 16;
    static constexpr int64_t One = int64_t{1} << Precision;

    /// Largest and smallest raw values that the game treats as usable (about +-32768).
    static constexpr int64_t UseableMaxRaw = 0x7FFFFFFF;
    static constexpr int64_t UseableMinRaw = -(int64_t{1} << 31);

    constexpr FP() = default;

    [[nodiscard]] static constexpr FP FromRaw(int64_t raw) noexcept {
        FP f;
        f.RawValue = raw;
        return f;
    }
    [[nodiscard]] static constexpr FP FromInt(int64_t n) noexcept {
        return FromRaw(static_cast<int64_t>(static_cast<uint64_t>(n) << Precision));
    }
    /// trunc(f * 65536) with the multiply in single precision; NaN gives 0 and the result saturates to
    /// the usable range, so a bad float from outside never reaches undefined behaviour.
    [[nodiscard]] static FP FromFloat(float f) noexcept;
    [[nodiscard]] float AsFloat() const noexcept { return static_cast<float>(RawValue) / 65536.0f; }
    [[nodiscard]] double AsDouble() const noexcept { return static_cast<double>(RawValue) / 65536.0; }
    /// The whole part, rounded towards minus infinity.
    [[nodiscard]] constexpr int64_t AsLong() const noexcept { return RawValue >> Precision; }
    [[nodiscard]] constexpr int32_t AsInt() const noexcept {
        return static_cast<int32_t>(RawValue >> Precision);
    }

    // Constants.
    static const FP Zero, _0_5, _1, _2, _3, _5, _10, _30, _60, _100, _180, _360, Pi, PiHalf, Deg2Rad, Rad2Deg,
        Epsilon, UseableMax, UseableMin, MaxValue, MinValue;

    // The check misreads the defaulted comparison's own 0 as a null pointer.
    friend constexpr auto operator<=>(FP a, FP b) noexcept = default;  // NOLINT(modernize-use-nullptr)
    friend constexpr bool operator==(FP a, FP b) noexcept = default;

    friend constexpr FP operator+(FP a, FP b) noexcept {
        return FromRaw(
            static_cast<int64_t>(static_cast<uint64_t>(a.RawValue) + static_cast<uint64_t>(b.RawValue)));
    }
    friend constexpr FP operator-(FP a, FP b) noexcept {
        return FromRaw(
            static_cast<int64_t>(static_cast<uint64_t>(a.RawValue) - static_cast<uint64_t>(b.RawValue)));
    }
    friend constexpr FP operator-(FP a) noexcept {
        return FromRaw(static_cast<int64_t>(uint64_t{0} - static_cast<uint64_t>(a.RawValue)));
    }
    /// (a * b) >> 16, floored, computed in 128 bits.
    friend constexpr FP operator*(FP a, FP b) noexcept {
        Int128 p = static_cast<Int128>(a.RawValue) * b.RawValue;
        return FromRaw(static_cast<int64_t>(p >> Precision));
    }
    /// FP times an integer: raw * n with no shift.
    friend constexpr FP operator*(FP a, int64_t n) noexcept {
        return FromRaw(static_cast<int64_t>(static_cast<uint64_t>(a.RawValue) * static_cast<uint64_t>(n)));
    }
    friend constexpr FP operator*(int64_t n, FP a) noexcept { return a * n; }
    /// (a << 16) / b truncated towards zero in 128 bits; b = 0 gives 0.
    friend constexpr FP operator/(FP a, FP b) noexcept {
        if (b.RawValue == 0) return FP{};
        // Below 2^47 in magnitude the shifted dividend fits in 64 bits, and so does the quotient.
        constexpr int64_t kNarrow = int64_t{1} << 47;
        if (a.RawValue > -kNarrow && a.RawValue < kNarrow) return FromRaw(a.RawValue * One / b.RawValue);
        Int128 n = static_cast<Int128>(a.RawValue) * One;
        return FromRaw(static_cast<int64_t>(n / b.RawValue));
    }
    /// raw / n truncated towards zero; n = 0 gives 0, and MinValue / -1 wraps to MinValue.
    friend constexpr FP operator/(FP a, int64_t n) noexcept {
        if (n == 0) return FP{};
        if (n == -1) return -a;  // the one quotient that 64 bits cannot hold
        return FromRaw(a.RawValue / n);
    }
    /// Remainder of the raw values (sign of the dividend); b = 0 gives 0.
    friend constexpr FP operator%(FP a, FP b) noexcept {
        if (b.RawValue == 0 || b.RawValue == -1) return FP{};
        return FromRaw(a.RawValue % b.RawValue);
    }

    FP& operator+=(FP b) noexcept { return *this = *this + b; }
    FP& operator-=(FP b) noexcept { return *this = *this - b; }
    FP& operator*=(FP b) noexcept { return *this = *this * b; }
    FP& operator/=(FP b) noexcept { return *this = *this / b; }
};

inline constexpr FP FP::Zero = FP::FromRaw(0);
inline constexpr FP FP::_0_5 = FP::FromRaw(32768);
inline constexpr FP FP::_1 = FP::FromInt(1);
inline constexpr FP FP::_2 = FP::FromInt(2);
inline constexpr FP FP::_3 = FP::FromInt(3);
inline constexpr FP FP::_5 = FP::FromInt(5);
inline constexpr FP FP::_10 = FP::FromInt(10);
inline constexpr FP FP::_30 = FP::FromInt(30);
inline constexpr FP FP::_60 = FP::FromInt(60);
inline constexpr FP FP::_100 = FP::FromInt(100);
inline constexpr FP FP::_180 = FP::FromInt(180);
inline constexpr FP FP::_360 = FP::FromInt(360);
inline constexpr FP FP::Pi = FP::FromRaw(205887);        // round(pi * 65536)
inline constexpr FP FP::PiHalf = FP::FromRaw(102944);    // round(pi / 2 * 65536)
inline constexpr FP FP::Deg2Rad = FP::FromRaw(1144);     // round(pi / 180 * 65536)
inline constexpr FP FP::Rad2Deg = FP::FromRaw(3754936);  // round(180 / pi * 65536)
inline constexpr FP FP::Epsilon = FP::FromRaw(1);
inline constexpr FP FP::UseableMax = FP::FromRaw(FP::UseableMaxRaw);
inline constexpr FP FP::UseableMin = FP::FromRaw(FP::UseableMinRaw);
inline constexpr FP FP::MaxValue = FP::FromRaw(INT64_MAX);
inline constexpr FP FP::MinValue = FP::FromRaw(INT64_MIN);

/// Math on FP; all functions are deterministic and total.
struct FPMath {
    [[nodiscard]] static constexpr FP Abs(FP a) noexcept { return a.RawValue < 0 ? -a : a; }
    [[nodiscard]] static constexpr FP Min(FP a, FP b) noexcept { return a < b ? a : b; }
    [[nodiscard]] static constexpr FP Max(FP a, FP b) noexcept { return a > b ? a : b; }
    [[nodiscard]] static constexpr FP Clamp(FP v, FP lo, FP hi) noexcept {
        return v < lo ? lo : (v > hi ? hi : v);
    }
    [[nodiscard]] static constexpr FP Clamp01(FP v) noexcept { return Clamp(v, FP::Zero, FP::_1); }
    [[nodiscard]] static constexpr FP Floor(FP a) noexcept {
        return FP::FromRaw(a.RawValue & ~(FP::One - 1));
    }
    [[nodiscard]] static constexpr FP Ceil(FP a) noexcept {
        return Floor(FP::FromRaw(a.RawValue + (FP::One - 1)));
    }
    [[nodiscard]] static constexpr int32_t FloorToInt(FP a) noexcept { return a.AsInt(); }
    [[nodiscard]] static constexpr int32_t CeilToInt(FP a) noexcept { return Ceil(a).AsInt(); }
    [[nodiscard]] static constexpr int Sign(FP a) noexcept {
        return a.RawValue < 0 ? -1 : (a.RawValue > 0 ? 1 : 0);
    }
    /// a + (b - a) * t, t not clamped.
    [[nodiscard]] static constexpr FP Lerp(FP a, FP b, FP t) noexcept { return a + (b - a) * t; }
    /// Floor of the exact square root; negative input gives 0.
    [[nodiscard]] static constexpr FP Sqrt(FP a) noexcept;
    /// Arc cosine in radians of a value clamped to [-1, 1]; error below 2e-5 rad.
    [[nodiscard]] static FP Acos(FP a) noexcept;
};

namespace detail {
// Digit-by-digit floor square root; `bit` is the highest power of four not above n.
template <typename U>
[[nodiscard]] constexpr U FloorRootDigits(U n, U bit) noexcept {
    U x = 0;
    while (bit != 0) {
        if (n >= x + bit) {
            n -= x + bit;
            x = (x >> 1) + bit;
        } else {
            x >>= 1;
        }
        bit >>= 2;
    }
    return x;
}
}  // namespace detail

/// Floor of the square root of an unsigned 64-bit value (exact).
[[nodiscard]] constexpr uint64_t ISqrt64(uint64_t n) noexcept {
    if (n == 0) return 0;
    if (std::is_constant_evaluated())
        return detail::FloorRootDigits<uint64_t>(n, uint64_t{1} << ((63 - __builtin_clzll(n)) & ~1));
    // The double root is within a unit or two of the answer; the steps below make it the exact floor
    // whatever the estimate was, so the result depends on n alone.
    constexpr uint64_t kMaxRoot = 0xFFFFFFFFu;
    uint64_t x = static_cast<uint64_t>(std::sqrt(static_cast<double>(n)));
    if (x > kMaxRoot) x = kMaxRoot;
    while (x * x > n)
        --x;
    while (x < kMaxRoot && (x + 1) * (x + 1) <= n)
        ++x;
    return x;
}

/// Floor of the square root of an unsigned 128-bit value (exact); values that fit in 64 bits take the
/// 64-bit path, which gives the same result.
[[nodiscard]] constexpr uint64_t ISqrt128(UInt128 n) noexcept {
    const uint64_t high = static_cast<uint64_t>(n >> 64);
    if (high == 0) return ISqrt64(static_cast<uint64_t>(n));
    const int top = 64 + 63 - __builtin_clzll(high);
    return static_cast<uint64_t>(detail::FloorRootDigits<UInt128>(n, static_cast<UInt128>(1) << (top & ~1)));
}

constexpr FP FPMath::Sqrt(FP a) noexcept {
    if (a.RawValue <= 0) return FP{};
    return FP::FromRaw(static_cast<int64_t>(ISqrt128(static_cast<UInt128>(a.RawValue) << FP::Precision)));
}

/// Square of a raw value, exact in 128 bits (a sum of four such squares cannot overflow).
[[nodiscard]] constexpr UInt128 RawSquare(int64_t raw) noexcept {
    UInt128 m = raw < 0 ? UInt128{0} - static_cast<UInt128>(raw) : static_cast<UInt128>(raw);
    return m * m;
}

}  // namespace lockstep
