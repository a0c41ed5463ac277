/*
 * Checks the fixed-point vectors and the quaternion against geometry with known answers. Cases
 * that leave no rounding are compared exactly; normalised vectors, rotated vectors and angles get
 * a tolerance in raw units or degrees. Rotations are mostly judged by where they send the axes,
 * not by their four components. Zero-length input has a defined answer throughout, zero or
 * Identity, so that nothing divides by a zero length.
 */
#include <gtest/gtest.h>

#include "platform/lockstep/FPQuaternion.h"
#include "platform/lockstep/FPVector2.h"
#include "platform/lockstep/FPVector3.h"

namespace lockstep {
namespace {

FP R(int64_t raw) {
    return FP::FromRaw(raw);
}
// The cast truncates, so 0.001 becomes raw 65 (from 65.5) and 0.6 becomes 39321 (from 39321.6).
// Whole numbers and halves come out exact, which the equality checks below depend on.
FPVector3 V(double x, double y, double z) {
    return {FP::FromRaw(static_cast<int64_t>(x * 65536)), FP::FromRaw(static_cast<int64_t>(y * 65536)),
            FP::FromRaw(static_cast<int64_t>(z * 65536))};
}

// The tolerance counts raw units for each axis: 4 allows a difference of 4 / 65536.
void ExpectNear(FPVector3 a, FPVector3 b, int64_t rawTolerance) {
    EXPECT_NEAR(static_cast<double>(a.X.RawValue), static_cast<double>(b.X.RawValue), rawTolerance);
    EXPECT_NEAR(static_cast<double>(a.Y.RawValue), static_cast<double>(b.Y.RawValue), rawTolerance);
    EXPECT_NEAR(static_cast<double>(a.Z.RawValue), static_cast<double>(b.Z.RawValue), rawTolerance);
}

TEST(FPVectorTest, NormalizedGivesZeroForZeroAndUnitLengthOtherwise) {
    EXPECT_EQ(FPVector3::Zero.Normalized(), FPVector3::Zero);
    EXPECT_EQ(FPVector2::Zero.Normalized(), FPVector2::Zero);
    // The last input is one raw unit long. Its square, 1 * 1 raw, floors to 0 in a plain
    // fixed-point product, yet the result must still have unit length and not be taken for a zero
    // vector.
    const FPVector3 inputs[] = {
        V(3, 4, 0), V(-1, -1, -1), V(0, 0, 0.001), V(20000, -15000, 100), {R(1), R(0), R(0)}};
    for (auto v : inputs) {
        FPVector3 n = v.Normalized();
        EXPECT_NEAR(static_cast<double>(n.Magnitude().RawValue), 65536.0, 300.0);
    }
    ExpectNear(V(3, 4, 0).Normalized(), V(0.6, 0.8, 0), 2);
    FPVector2 n2 = FPVector2(FP::_3, FP::FromInt(-4)).Normalized();
    EXPECT_NEAR(static_cast<double>(n2.X.RawValue), 0.6 * 65536, 2);
    EXPECT_NEAR(static_cast<double>(n2.Y.RawValue), -0.8 * 65536, 2);
}

TEST(FPVectorTest, DotCrossAndDistances) {
    // These two products fix the sign convention; with the operands swapped the results would be
    // negated.
    EXPECT_EQ(FPVector3::Cross(FPVector3::Right, FPVector3::Up), FPVector3::Forward);
    EXPECT_EQ(FPVector3::Cross(FPVector3::Up, FPVector3::Forward), FPVector3::Right);
    EXPECT_EQ(FPVector3::Dot(V(1, 2, 3), V(4, -5, 6)), FP::FromInt(12));
    EXPECT_EQ(FPVector3::DistanceSquared(V(1, 1, 1), V(4, 5, 1)), FP::FromInt(25));
    EXPECT_EQ(FPVector3::Distance(V(1, 1, 1), V(4, 5, 1)), FP::_5);
    EXPECT_EQ(FPVector3::Lerp(V(0, 0, 0), V(2, 4, -6), FP::_0_5), V(1, 2, -3));
    EXPECT_EQ(FPVector3::Scale(V(1, 2, 3), V(2, 2, -1)), V(2, 4, -3));
}

TEST(FPVectorTest, AngleInDegreesIsZeroWhenALengthIsZero) {
    struct Case {
        FPVector3 a, b;
        double degrees;
    };
    const Case cases[] = {
        {FPVector3::Right, FPVector3::Up, 90},    {FPVector3::Right, FPVector3::Right, 0},
        {FPVector3::Right, FPVector3::Left, 180}, {V(1, 1, 0), FPVector3::Right, 45},
        {FPVector3::Zero, FPVector3::Up, 0},      {FPVector3::Up, FPVector3::Zero, 0},
        {V(300, 0, 0), V(0, 0, -0.5), 90},
    };
    // The pair with lengths 300 and 0.5 shows that the angle does not depend on the lengths.
    for (const auto& c : cases) {
        EXPECT_NEAR(FPVector3::Angle(c.a, c.b).AsDouble(), c.degrees, 0.02);
    }
}

TEST(FPQuaternionTest, LookRotationPointsForwardAlongTheDirection) {
    // Up, Down and the short vertical vector are parallel to the up axis, so a cross product with
    // that axis is zero and cannot supply the right axis.
    const FPVector3 directions[] = {FPVector3::Forward, FPVector3::Back, FPVector3::Right, FPVector3::Left,
                                    V(1, 0, 1),         V(-3, 0.5, 2),   V(0.2, -1, 0.1),  FPVector3::Up,
                                    FPVector3::Down,    V(0, 1e-3, 0)};
    for (auto d : directions) {
        FPQuaternion q = FPQuaternion::LookRotation(d);
        ExpectNear(q.Forward(), d.Normalized(), 40);
        EXPECT_NEAR(static_cast<double>(FPQuaternion::Dot(q, q).RawValue), 65536.0, 40.0);
    }
    EXPECT_EQ(FPQuaternion::LookRotation(FPVector3::Forward), FPQuaternion::Identity);
}

TEST(FPQuaternionTest, ZeroInputsGiveIdentity) {
    EXPECT_EQ(FPQuaternion::LookRotation(FPVector3::Zero), FPQuaternion::Identity);
    // A zero quaternion has no direction to keep, so normalising it must fall back to a valid
    // rotation.
    EXPECT_EQ(FPQuaternion(FP::Zero, FP::Zero, FP::Zero, FP::Zero).Normalized(), FPQuaternion::Identity);
    EXPECT_EQ(FPQuaternion::Identity * V(1, 2, 3), V(1, 2, 3));
}

TEST(FPQuaternionTest, LookRotationKeepsUpWhenPossible) {
    FPQuaternion q = FPQuaternion::LookRotation(FPVector3::Right, FPVector3::Up);
    ExpectNear(q * FPVector3::Up, FPVector3::Up, 4);
    // The quarter turn about Y that takes Forward to Right also takes Right to Back.
    ExpectNear(q * FPVector3::Right, FPVector3::Back, 4);
    // Looking straight up keeps a defined right axis.
    FPQuaternion up = FPQuaternion::LookRotation(FPVector3::Up);
    ExpectNear(up * FPVector3::Right, FPVector3::Right, 4);
}

TEST(FPQuaternionTest, ProductComposesRotationsAndBlendNormalises) {
    FPQuaternion right = FPQuaternion::LookRotation(FPVector3::Right);  // 90 degrees about Y
    ExpectNear((right * right) * FPVector3::Forward, FPVector3::Back, 16);
    // The conjugate undoes a rotation only while the quaternion has unit length.
    ExpectNear(right.Conjugate() * (right * V(1, 2, 3)), V(1, 2, 3), 16);
    // The half-and-half sum is only about 0.92 long, so it has to be normalised before it can
    // rotate. The result lies midway between the two rotations, at 45 degrees.
    FPQuaternion blend = (FPQuaternion::Identity * (FP::_1 - FP::_0_5) + right * FP::_0_5).Normalized();
    EXPECT_NEAR(FPVector3::Angle(blend.Forward(), FPVector3::Forward).AsDouble(), 45.0, 0.05);
    EXPECT_EQ(-(-right), right);
}

}  // namespace
}  // namespace lockstep
