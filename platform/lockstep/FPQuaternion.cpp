/*
 * Normalizes fixed-point quaternions and builds a rotation from a view direction. LookRotation
 * forms three perpendicular unit axes and reads them as a rotation matrix. It converts that matrix
 * to a quaternion and ends in Normalized, which reduces the rounding error of the fixed-point
 * steps.
 */
#include "platform/lockstep/FPQuaternion.h"

namespace lockstep {

FPQuaternion FPQuaternion::Normalized() const noexcept {
    FP m = FP::FromRaw(static_cast<int64_t>(ISqrt128(RawSquare(X.RawValue) + RawSquare(Y.RawValue) +
                                                     RawSquare(Z.RawValue) + RawSquare(W.RawValue))));
    if (m.RawValue == 0) return Identity;
    return {X / m, Y / m, Z / m, W / m};
}

FPQuaternion FPQuaternion::LookRotation(FPVector3 forward, FPVector3 up) noexcept {
    FPVector3 f = forward.Normalized();
    if (f.IsZero()) return Identity;
    FPVector3 r = FPVector3::Cross(up, f).Normalized();
    if (r.IsZero()) {
        FPVector3 hint = f.Y.RawValue > 0 ? FPVector3::Back : FPVector3::Forward;
        r = FPVector3::Cross(hint, f).Normalized();
        if (r.IsZero()) r = FPVector3::Cross(FPVector3::Up, f).Normalized();
    }
    // f and r are perpendicular unit vectors, so their cross product needs no normalizing.
    FPVector3 u = FPVector3::Cross(f, r);
    // Rotation matrix with columns r, u, f to quaternion.
    FP m00 = r.X, m01 = u.X, m02 = f.X;
    FP m10 = r.Y, m11 = u.Y, m12 = f.Y;
    FP m20 = r.Z, m21 = u.Z, m22 = f.Z;
    FP trace = m00 + m11 + m22;
    FPQuaternion q;
    // In each branch s is four times the component being solved, chosen to keep the divisor well
    // above zero. Identity axes give trace 3, s = 2 * sqrt(4) = 4 and W = 4 / 4 = 1.
    if (trace.RawValue > 0) {
        FP s = FPMath::Sqrt(trace + FP::_1) * FP::_2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, s / 4};
    } else if (m00 > m11 && m00 > m22) {
        FP s = FPMath::Sqrt(FP::_1 + m00 - m11 - m22) * FP::_2;
        q = {s / 4, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        FP s = FPMath::Sqrt(FP::_1 + m11 - m00 - m22) * FP::_2;
        q = {(m01 + m10) / s, s / 4, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        FP s = FPMath::Sqrt(FP::_1 + m22 - m00 - m11) * FP::_2;
        q = {(m02 + m20) / s, (m12 + m21) / s, s / 4, (m10 - m01) / s};
    }
    return q.Normalized();
}

}  // namespace lockstep
