#pragma once
// Three-component fixed-point vector: positions, velocities and directions of the simulation.

#include "platform/lockstep/FP.h"

namespace lockstep {

struct FPVector3 {
    FP X;
    FP Y;
    FP Z;

    constexpr FPVector3() = default;
    constexpr FPVector3(FP x, FP y, FP z) noexcept : X(x), Y(y), Z(z) {}

    static const FPVector3 Zero, One, Up, Down, Forward, Back, Right, Left;

    friend constexpr bool operator==(FPVector3 a, FPVector3 b) noexcept = default;
    friend constexpr FPVector3 operator+(FPVector3 a, FPVector3 b) noexcept {
        return {a.X + b.X, a.Y + b.Y, a.Z + b.Z};
    }
    friend constexpr FPVector3 operator-(FPVector3 a, FPVector3 b) noexcept {
        return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
    }
    friend constexpr FPVector3 operator-(FPVector3 a) noexcept { return {-a.X, -a.Y, -a.Z}; }
    friend constexpr FPVector3 operator*(FPVector3 a, FP s) noexcept { return {a.X * s, a.Y * s, a.Z * s}; }
    friend constexpr FPVector3 operator*(FP s, FPVector3 a) noexcept { return a * s; }
    friend constexpr FPVector3 operator/(FPVector3 a, FP s) noexcept { return {a.X / s, a.Y / s, a.Z / s}; }
    FPVector3& operator+=(FPVector3 b) noexcept { return *this = *this + b; }
    FPVector3& operator-=(FPVector3 b) noexcept { return *this = *this - b; }
    FPVector3& operator*=(FP s) noexcept { return *this = *this * s; }

    [[nodiscard]] constexpr bool IsZero() const noexcept {
        return X.RawValue == 0 && Y.RawValue == 0 && Z.RawValue == 0;
    }
    /// Component-wise product.
    [[nodiscard]] static constexpr FPVector3 Scale(FPVector3 a, FPVector3 b) noexcept {
        return {a.X * b.X, a.Y * b.Y, a.Z * b.Z};
    }
    /// Sum of the three floored products.
    [[nodiscard]] static constexpr FP Dot(FPVector3 a, FPVector3 b) noexcept {
        return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
    }
    [[nodiscard]] static constexpr FPVector3 Cross(FPVector3 a, FPVector3 b) noexcept {
        return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
    }
    [[nodiscard]] constexpr FP SqrMagnitude() const noexcept { return X * X + Y * Y + Z * Z; }
    /// Floor of the exact length (computed from the raw squares in 128 bits, so short vectors keep
    /// their precision instead of squaring to zero).
    [[nodiscard]] FP Magnitude() const noexcept {
        return FP::FromRaw(static_cast<int64_t>(
            ISqrt128(RawSquare(X.RawValue) + RawSquare(Y.RawValue) + RawSquare(Z.RawValue))));
    }
    /// Unit vector in the same direction; zero in, zero out.
    [[nodiscard]] FPVector3 Normalized() const noexcept;
    [[nodiscard]] static constexpr FP DistanceSquared(FPVector3 a, FPVector3 b) noexcept {
        return (a - b).SqrMagnitude();
    }
    [[nodiscard]] static FP Distance(FPVector3 a, FPVector3 b) noexcept { return (a - b).Magnitude(); }
    /// a + (b - a) * t per component, t not clamped.
    [[nodiscard]] static constexpr FPVector3 Lerp(FPVector3 a, FPVector3 b, FP t) noexcept {
        return {FPMath::Lerp(a.X, b.X, t), FPMath::Lerp(a.Y, b.Y, t), FPMath::Lerp(a.Z, b.Z, t)};
    }
    /// Angle between the two vectors in degrees (0 to 180); 0 when either is zero.
    [[nodiscard]] static FP Angle(FPVector3 a, FPVector3 b) noexcept;
};

inline constexpr FPVector3 FPVector3::Zero{};
inline constexpr FPVector3 FPVector3::One{FP::_1, FP::_1, FP::_1};
inline constexpr FPVector3 FPVector3::Up{FP::Zero, FP::_1, FP::Zero};
inline constexpr FPVector3 FPVector3::Down{FP::Zero, -FP::_1, FP::Zero};
inline constexpr FPVector3 FPVector3::Forward{FP::Zero, FP::Zero, FP::_1};
inline constexpr FPVector3 FPVector3::Back{FP::Zero, FP::Zero, -FP::_1};
inline constexpr FPVector3 FPVector3::Right{FP::_1, FP::Zero, FP::Zero};
inline constexpr FPVector3 FPVector3::Left{-FP::_1, FP::Zero, FP::Zero};

}  // namespace lockstep
