#pragma once
// Fixed-point helpers of the physics layer: the few vector and quaternion operations the shape tests,
// queries and the character controller need, written once on top of FP so that every peer computes
// them bit for bit alike. Products are floored through 128 bits like FP's own.

#include <cstdint>

#include "platform/lockstep/FP.h"
#include "platform/lockstep/FPQuaternion.h"
#include "platform/lockstep/FPVector3.h"

namespace lockstep::physics {

[[nodiscard]] constexpr int64_t Raw(FP v) noexcept {
    return v.RawValue;
}
[[nodiscard]] constexpr FP FromRaw(int64_t raw) noexcept {
    return FP::FromRaw(raw);
}
[[nodiscard]] constexpr FP FromInt(int64_t n) noexcept {
    return FP::FromRaw(n * 65536);
}

inline constexpr int64_t kOneRaw = 65536;

__extension__ using Int128 = __int128;
__extension__ using UInt128 = unsigned __int128;

[[nodiscard]] constexpr FP Mul(FP a, FP b) noexcept {
    return FromRaw(static_cast<int64_t>((static_cast<Int128>(Raw(a)) * Raw(b)) >> 16));
}
// Truncating division; a zero divisor gives 0 (FP's own).
[[nodiscard]] constexpr FP Div(FP a, FP b) noexcept {
    return a / b;
}
[[nodiscard]] constexpr FP Abs(FP a) noexcept {
    return Raw(a) < 0 ? FromRaw(-Raw(a)) : a;
}
[[nodiscard]] constexpr FP Min(FP a, FP b) noexcept {
    return Raw(a) < Raw(b) ? a : b;
}
[[nodiscard]] constexpr FP Max(FP a, FP b) noexcept {
    return Raw(a) > Raw(b) ? a : b;
}
[[nodiscard]] constexpr FP Clamp(FP v, FP lo, FP hi) noexcept {
    return Max(lo, Min(v, hi));
}

// Floor square root of a fixed-point value: isqrt(raw << 16), exact; 0 or less gives 0.
[[nodiscard]] constexpr FP Sqrt(FP v) noexcept {
    return FPMath::Sqrt(v);
}

[[nodiscard]] constexpr FPVector3 Vec(FP x, FP y, FP z) noexcept {
    return FPVector3{x, y, z};
}
[[nodiscard]] constexpr FPVector3 Zero3() noexcept {
    return Vec(FromRaw(0), FromRaw(0), FromRaw(0));
}
[[nodiscard]] constexpr FPVector3 Add(FPVector3 a, FPVector3 b) noexcept {
    return Vec(a.X + b.X, a.Y + b.Y, a.Z + b.Z);
}
[[nodiscard]] constexpr FPVector3 Sub(FPVector3 a, FPVector3 b) noexcept {
    return Vec(a.X - b.X, a.Y - b.Y, a.Z - b.Z);
}
[[nodiscard]] constexpr FPVector3 Neg(FPVector3 a) noexcept {
    return Vec(-a.X, -a.Y, -a.Z);
}
[[nodiscard]] constexpr FPVector3 Scale(FPVector3 a, FP s) noexcept {
    return Vec(Mul(a.X, s), Mul(a.Y, s), Mul(a.Z, s));
}
[[nodiscard]] constexpr FP Dot(FPVector3 a, FPVector3 b) noexcept {
    return Mul(a.X, b.X) + Mul(a.Y, b.Y) + Mul(a.Z, b.Z);
}
[[nodiscard]] constexpr FPVector3 Cross(FPVector3 a, FPVector3 b) noexcept {
    return Vec(Mul(a.Y, b.Z) - Mul(a.Z, b.Y), Mul(a.Z, b.X) - Mul(a.X, b.Z), Mul(a.X, b.Y) - Mul(a.Y, b.X));
}
[[nodiscard]] constexpr FP LengthSq(FPVector3 a) noexcept {
    return Dot(a, a);
}
// Length from the exact sum of the squared raw components, so that (0, y, 0) has length |y| exactly.
[[nodiscard]] constexpr FP Length(FPVector3 a) noexcept {
    const auto sq = [](FP c) { return static_cast<UInt128>(static_cast<Int128>(Raw(c)) * Raw(c)); };
    return FromRaw(static_cast<int64_t>(ISqrt128(sq(a.X) + sq(a.Y) + sq(a.Z))));
}
[[nodiscard]] constexpr bool IsZero(FPVector3 a) noexcept {
    return Raw(a.X) == 0 && Raw(a.Y) == 0 && Raw(a.Z) == 0;
}
// Unit vector along a, given its Length; the zero vector stays zero.
[[nodiscard]] constexpr FPVector3 NormalizeWithLength(FPVector3 a, FP len) noexcept {
    if (Raw(len) == 0) return Zero3();
    return Vec(Div(a.X, len), Div(a.Y, len), Div(a.Z, len));
}
// Unit vector along a; the zero vector stays zero.
[[nodiscard]] constexpr FPVector3 Normalize(FPVector3 a) noexcept {
    return NormalizeWithLength(a, Length(a));
}
[[nodiscard]] constexpr FPVector3 MinV(FPVector3 a, FPVector3 b) noexcept {
    return Vec(Min(a.X, b.X), Min(a.Y, b.Y), Min(a.Z, b.Z));
}
[[nodiscard]] constexpr FPVector3 MaxV(FPVector3 a, FPVector3 b) noexcept {
    return Vec(Max(a.X, b.X), Max(a.Y, b.Y), Max(a.Z, b.Z));
}

[[nodiscard]] constexpr FPQuaternion IdentityQ() noexcept {
    FPQuaternion q{};
    q.X = FromRaw(0);
    q.Y = FromRaw(0);
    q.Z = FromRaw(0);
    q.W = FromRaw(kOneRaw);
    return q;
}
[[nodiscard]] constexpr bool IsIdentity(const FPQuaternion& q) noexcept {
    return Raw(q.X) == 0 && Raw(q.Y) == 0 && Raw(q.Z) == 0 && Raw(q.W) == kOneRaw;
}
[[nodiscard]] constexpr FPQuaternion Conjugate(const FPQuaternion& q) noexcept {
    FPQuaternion r{};
    r.X = -q.X;
    r.Y = -q.Y;
    r.Z = -q.Z;
    r.W = q.W;
    return r;
}
[[nodiscard]] constexpr FPQuaternion MulQ(const FPQuaternion& a, const FPQuaternion& b) noexcept {
    FPQuaternion r{};
    r.W = Mul(a.W, b.W) - Mul(a.X, b.X) - Mul(a.Y, b.Y) - Mul(a.Z, b.Z);
    r.X = Mul(a.W, b.X) + Mul(a.X, b.W) + Mul(a.Y, b.Z) - Mul(a.Z, b.Y);
    r.Y = Mul(a.W, b.Y) - Mul(a.X, b.Z) + Mul(a.Y, b.W) + Mul(a.Z, b.X);
    r.Z = Mul(a.W, b.Z) + Mul(a.X, b.Y) - Mul(a.Y, b.X) + Mul(a.Z, b.W);
    return r;
}
// q × v for a unit quaternion: v + 2w(u × v) + 2u × (u × v). Identity is exact. With no vector part
// (identity, or the zero quaternion of a default transform) both cross products are zero and the
// sum is v itself, which is returned at once.
[[nodiscard]] constexpr FPVector3 Rotate(const FPQuaternion& q, FPVector3 v) noexcept {
    if (Raw(q.X) == 0 && Raw(q.Y) == 0 && Raw(q.Z) == 0) return v;
    const FPVector3 u = Vec(q.X, q.Y, q.Z);
    const FPVector3 t = Scale(Cross(u, v), FromInt(2));
    return Add(Add(v, Scale(t, q.W)), Cross(u, t));
}
[[nodiscard]] constexpr FPVector3 InverseRotate(const FPQuaternion& q, FPVector3 v) noexcept {
    return Rotate(Conjugate(q), v);
}

}  // namespace lockstep::physics
