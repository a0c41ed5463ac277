/*
 * Checks the rotation and angle helpers against known directions, Euler angles and hand-worked
 * numbers, including zero vectors and out-of-range values. Vectors are compared within a
 * tolerance, and exact results are asked for only where no rounding is expected.
 */
#include "platform/engine/Orientation.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(OrientationTest, LookRotationTurnsForwardOntoTheDirectionAndKeepsUpUp) {
    // The last two point straight up and down, where the usual up axis gives no sideways
    // direction; the right axis must still be level and of length 1.
    const Vector3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {-3, -1, 2}, {0, 1, 0}, {0, -1, 0}};
    for (Vector3 d : dirs) {
        const Quaternion q = LookRotation(d);
        ExpectNear(q * Vector3::Forward(), d.Normalized());
        const Vector3 right = q * Vector3::Right();
        EXPECT_NEAR(right.y, 0, 1e-4f) << "no roll: the right axis stays level";
        EXPECT_NEAR(right.Magnitude(), 1, 1e-4f);
    }
    EXPECT_EQ(LookRotation({0, 0, 0}), Quaternion::Identity());
    // Pitch and yaw without roll, so looking along the turned forward axis must give back the same
    // angles.
    const Quaternion e = Quaternion::Euler({20, 70, 0});
    const Quaternion l = LookRotation(e * Vector3::Forward());
    ExpectNear(l.EulerAngles(), e.EulerAngles(), 1e-2f);
}

TEST(OrientationTest, AngleAxisTurnsAsEulerAnglesDo) {
    ExpectNear(AngleAxis(90, Vector3::Up()) * Vector3::Forward(),
               Quaternion::Euler({0, 90, 0}) * Vector3::Forward());
    ExpectNear(AngleAxis(30, {0, 0, 1}) * Vector3::Up(), Quaternion::Euler({0, 0, 30}) * Vector3::Up());
    EXPECT_EQ(AngleAxis(45, {}), Quaternion::Identity());
}

TEST(OrientationTest, AnglesStepsAndWraps) {
    EXPECT_NEAR(Angle({1, 0, 0}, {0, 0, 1}), 90, 1e-4f);
    EXPECT_NEAR(Angle({1, 0, 0}, {-2, 0, 0}), 180, 1e-3f);
    EXPECT_EQ(Angle({}, {1, 0, 0}), 0);
    // The target is 5 away: a step of 10 stops exactly on it, while a step of 1 covers a fifth of
    // the way.
    EXPECT_EQ(MoveTowards({0, 0, 0}, {3, 4, 0}, 10), Vector3(3, 4, 0));
    ExpectNear(MoveTowards({0, 0, 0}, {3, 4, 0}, 1), {0.6f, 0.8f, 0});
    // Pairs of input and result. The range leaves out -180 and includes 180, and several turns
    // come off at once: 725 - 720 = 5.
    const float wraps[][2] = {{190, -170}, {-190, 170}, {180, 180}, {-180, 180},
                              {350, -10},  {725, 5},    {0, 0}};
    for (const auto& w : wraps)
        EXPECT_FLOAT_EQ(WrapAngle180(w[0]), w[1]) << w[0];
    EXPECT_EQ(Clamp01(-1), 0);
    EXPECT_EQ(Lerp(2, 4, 0.5f), 3);
    // The fraction is held to 0..1, so 3 counts as 1 and gives the end value.
    EXPECT_EQ(Lerp(2, 4, 3), 4);
}

}  // namespace
}  // namespace engine
