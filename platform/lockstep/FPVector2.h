#pragma once
// Two-component fixed-point vector (move directions on the ground plane).

#include "platform/lockstep/FP.h"

namespace lockstep {

struct FPVector2 {
    FP X;
    FP Y;

    constexpr FPVector2() = default;
    constexpr FPVector2(FP x, FP y) noexcept : X(x), Y(y) {}

    static const FPVector2 Zero, One, Up, Right;

    friend constexpr bool operator==(FPVector2 a, FPVector2 b) noexcept = default;
    friend constexpr FPVector2 operator+(FPVector2 a, FPVector2 b) noexcept { return {a.X + b.X, a.Y + b.Y}; }
    friend constexpr FPVector2 operator-(FPVector2 a, FPVector2 b) noexcept { return {a.X - b.X, a.Y - b.Y}; }
    friend constexpr FPVector2 operator-(FPVector2 a) noexcept { return {-a.X, -a.Y}; }
    friend constexpr FPVector2 operator*(FPVector2 a, FP s) noexcept { return {a.X * s, a.Y * s}; }
    friend constexpr FPVector2 operator*(FP s, FPVector2 a) noexcept { return a * s; }
    friend constexpr FPVector2 operator/(FPVector2 a, FP s) noexcept { return {a.X / s, a.Y / s}; }
    FPVector2& operator+=(FPVector2 b) noexcept { return *this = *this + b; }
    FPVector2& operator-=(FPVector2 b) noexcept { return *this = *this - b; }

    [[nodiscard]] constexpr bool IsZero() const noexcept { return X.RawValue == 0 && Y.RawValue == 0; }
    [[nodiscard]] static constexpr FP Dot(FPVector2 a, FPVector2 b) noexcept { return a.X * b.X + a.Y * b.Y; }
    [[nodiscard]] constexpr FP SqrMagnitude() const noexcept { return X * X + Y * Y; }
    /// Floor of the exact length (computed from the raw squares in 128 bits, so short vectors keep
    /// their precision instead of squaring to zero).
    [[nodiscard]] FP Magnitude() const noexcept {
        return FP::FromRaw(static_cast<int64_t>(ISqrt128(RawSquare(X.RawValue) + RawSquare(Y.RawValue))));
    }
    /// Unit vector in the same direction; zero in, zero out.
    [[nodiscard]] FPVector2 Normalized() const noexcept;
    [[nodiscard]] static FP Distance(FPVector2 a, FPVector2 b) noexcept { return (a - b).Magnitude(); }
    [[nodiscard]] static constexpr FPVector2 Lerp(FPVector2 a, FPVector2 b, FP t) noexcept {
        return {FPMath::Lerp(a.X, b.X, t), FPMath::Lerp(a.Y, b.Y, t)};
    }
};

inline constexpr FPVector2 FPVector2::Zero{};
inline constexpr FPVector2 FPVector2::One{FP::_1, FP::_1};
inline constexpr FPVector2 FPVector2::Up{FP::Zero, FP::_1};
inline constexpr FPVector2 FPVector2::Right{FP::_1, FP::Zero};

}  // namespace lockstep
