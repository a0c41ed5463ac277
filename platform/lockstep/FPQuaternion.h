#pragma once
// Fixed-point rotation quaternion (X, Y, Z vector part, W scalar part). Rotations are built with
// LookRotation; blends are written by the game as component-wise sums followed by Normalize.

#include "platform/lockstep/FPVector3.h"

namespace lockstep {

struct FPQuaternion {
    FP X;
    FP Y;
    FP Z;
    FP W = FP::_1;

    constexpr FPQuaternion() = default;
    constexpr FPQuaternion(FP x, FP y, FP z, FP w) noexcept : X(x), Y(y), Z(z), W(w) {}

    static const FPQuaternion Identity;

    friend constexpr bool operator==(FPQuaternion a, FPQuaternion b) noexcept = default;
    friend constexpr FPQuaternion operator-(FPQuaternion q) noexcept { return {-q.X, -q.Y, -q.Z, -q.W}; }
    friend constexpr FPQuaternion operator+(FPQuaternion a, FPQuaternion b) noexcept {
        return {a.X + b.X, a.Y + b.Y, a.Z + b.Z, a.W + b.W};
    }
    /// Component-wise scale (for blends; the result is generally not unit length).
    friend constexpr FPQuaternion operator*(FPQuaternion q, FP s) noexcept {
        return {q.X * s, q.Y * s, q.Z * s, q.W * s};
    }
    /// Hamilton product: the rotation b followed by a.
    friend constexpr FPQuaternion operator*(FPQuaternion a, FPQuaternion b) noexcept {
        return {a.W * b.X + a.X * b.W + a.Y * b.Z - a.Z * b.Y, a.W * b.Y - a.X * b.Z + a.Y * b.W + a.Z * b.X,
                a.W * b.Z + a.X * b.Y - a.Y * b.X + a.Z * b.W, a.W * b.W - a.X * b.X - a.Y * b.Y - a.Z * b.Z};
    }
    /// The vector v rotated by q.
    friend constexpr FPVector3 operator*(FPQuaternion q, FPVector3 v) noexcept {
        FPVector3 u{q.X, q.Y, q.Z};
        FPVector3 t = FPVector3::Cross(u, v) * FP::_2;
        return v + t * q.W + FPVector3::Cross(u, t);
    }

    [[nodiscard]] static constexpr FP Dot(FPQuaternion a, FPQuaternion b) noexcept {
        return a.X * b.X + a.Y * b.Y + a.Z * b.Z + a.W * b.W;
    }
    [[nodiscard]] constexpr FPQuaternion Conjugate() const noexcept { return {-X, -Y, -Z, W}; }
    /// Unit quaternion in the same direction; a zero quaternion gives Identity.
    [[nodiscard]] FPQuaternion Normalized() const noexcept;
    [[nodiscard]] static FPQuaternion Normalize(FPQuaternion q) noexcept { return q.Normalized(); }
    /// The rotation whose forward (+Z) axis points along `forward` and whose up axis is as close to
    /// `up` as possible. A zero forward gives Identity; a forward parallel to up uses Back (looking up)
    /// or Forward (looking down) as the up hint, and Up when forward is along Z.
    [[nodiscard]] static FPQuaternion LookRotation(FPVector3 forward, FPVector3 up = FPVector3::Up) noexcept;
    /// This rotation's forward axis: q * (0, 0, 1).
    [[nodiscard]] constexpr FPVector3 Forward() const noexcept { return *this * FPVector3::Forward; }
};

inline constexpr FPQuaternion FPQuaternion::Identity{};

}  // namespace lockstep
