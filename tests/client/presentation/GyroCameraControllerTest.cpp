/*
 * Checks how the attitude of a device turns into camera yaw, pitch and distance. Table cases run
 * single angles through GyroOptionValues; the other tests inject an attitude, step frames and read
 * the rotator or the camera rig. AttitudeReading builds the attitude backwards from the wanted
 * angles, so tests can state what should be read. The stored options and the injected gyroscope
 * live outside the tested objects, and an injection is followed by a frame before anything reads
 * it.
 */
#include "client/presentation/GyroCameraController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Input.h"
#include "platform/engine/Orientation.h"
#include "tests/client/presentation/CameraFixture.h"

namespace client::testing {
namespace {

using engine::Quaternion;
using engine::Vector3;

// The device attitude whose reading (90 degrees about x times the inverse attitude) has these angles.
Quaternion AttitudeReading(Vector3 euler) {
    // With R the wanted rotation and Q the 90 degree turn, the attitude is R⁻¹·Q. The reading is
    // then Q·(R⁻¹·Q)⁻¹ = Q·Q⁻¹·R = R.
    return Quaternion::Euler(euler).Inverse() * Quaternion::Euler({90, 0, 0});
}

// One row of the table: a formula, the options it runs with, one input angle and the result.
// `name` becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct OptionCase {
    const char* name;
    float (*formula)(const GyroOptionValues&, float);
    GyroOptionValues values;
    float input;
    float expected;
};

GyroOptionValues Arounding() {
    GyroOptionValues v;
    v.yRotMode = GyroYRotMode::Arounding;
    return v;
}
GyroOptionValues Sensitive(float s) {
    GyroOptionValues v;
    v.sensitivity = s;
    return v;
}
GyroOptionValues NoRatio() {
    GyroOptionValues v;
    v.useDistancRatio = false;
    return v;
}
// A ratio taken against this bound would divide by zero; the table expects 1 in that case.
GyroOptionValues ZeroBound() {
    GyroOptionValues v;
    v.distRatioBoundValue = 0;
    return v;
}

// OptionCase holds a plain function pointer, to which a member function does not convert, hence
// these four wrappers.
float X(const GyroOptionValues& v, float a) {
    return v.TranslateXRot(a);
}
float Y(const GyroOptionValues& v, float a) {
    return v.TranslateYRot(a);
}
float Z(const GyroOptionValues& v, float a) {
    return v.TranslateZRot(a);
}
float D(const GyroOptionValues& v, float a) {
    return v.DistanceRatio(a);
}

class GyroFormulas : public ::testing::TestWithParam<OptionCase> {};

TEST_P(GyroFormulas, Hold) {
    const OptionCase& c = GetParam();
    EXPECT_NEAR(c.formula(c.values, c.input), c.expected, 1e-4f);
}

// With default options the pitch is shifted by -20 and held within 75: 30 gives 10, 120 gives 100
// and stops at 75, -70 gives -90 and stops at -75. Steering at sensitivity 2 turns 60 into 120,
// cut to 85, and roll turns 50 into 100, cut to 75. The ratio fits (angle + 1) / 55, so 54 gives 1
// and 109 gives 2.
INSTANTIATE_TEST_SUITE_P(
    Table, GyroFormulas,
    ::testing::Values(OptionCase{"PitchGetsTheOffset", X, {}, 30, 10},
                      OptionCase{"PitchClampedHigh", X, {}, 120, 75},
                      OptionCase{"PitchClampedLow", X, {}, -70, -75},
                      OptionCase{"SteeringScaledBySensitivity", Y, Sensitive(2), 30, 60},
                      OptionCase{"SteeringClampedInStearing", Y, Sensitive(2), 60, 85},
                      OptionCase{"SteeringUnboundWhenArounding", Y, Arounding(), 120, 120},
                      OptionCase{"RollClampedByThePitchBound", Z, Sensitive(2), 50, 75},
                      OptionCase{"RatioOneAt54", D, {}, 54, 1}, OptionCase{"RatioTwoAt109", D, {}, 109, 2},
                      OptionCase{"RatioOffGivesOne", D, NoRatio(), 109, 1},
                      OptionCase{"RatioWithAZeroBoundGivesOne", D, ZeroBound(), 109, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GyroRotatorTest, AnglesAreBroughtIntoAHalfTurn) {
    // Both ends of the range stay as they are, so 180 and -180 remain different results for the
    // same direction. Beyond them a full turn is added or taken off: 190 - 360 = -170.
    const float cases[][2] = {{190, -170}, {-190, 170}, {180, 180}, {-180, -180}, {10, 10}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(GyroRotator::EulerOverTurn(c[0]), c[1]) << c[0];
}

TEST(GyroCameraControllerTest, SensitivityAndTheSwitchComeFromTheStore) {
    CameraFixture f;
    // Has to come before the loop, which overwrites the stored option.
    EXPECT_NEAR(GyroCameraController::SensitivityRealValue(), 1.09f, 1e-5f) << "the default option 0.3";
    // The option from 0 to 1 maps linearly onto 0.7 to 2.0: 0.3 gives 0.7 + 0.3 * 1.3 = 1.09.
    const float cases[][2] = {{0, 0.7f}, {1, 2.0f}, {0.3f, 1.09f}};
    for (const auto& c : cases) {
        GyroCameraController::OptSensitivityValue(c[0]);
        EXPECT_NEAR(GyroCameraController::SensitivityRealValue(), c[1], 1e-5f) << c[0];
    }
    GyroCameraController::OptEnabled(true);
    EXPECT_FALSE(GyroCameraController::OptEnabled()) << "stored on, but the device has no gyroscope";
    EXPECT_FALSE(f.gyro->CheckAndEnableGyroEvent());
    engine::Input::InjectGyroscope(true, Quaternion::Identity());
    f.Step();
    // Nothing was stored again; the getter combines the stored switch with the device, so the
    // earlier `true` takes effect once a gyroscope is there.
    EXPECT_TRUE(GyroCameraController::OptEnabled());
    GyroCameraController::OptEnabled(false);
    EXPECT_FALSE(f.gyro->CheckAndEnableGyroEvent());
    EXPECT_FALSE(f.gyro->Enabled());
}

class GyroSteering : public ::testing::Test {
protected:
    void SetUp() override {
        // The gyroscope has to be present before the controller is enabled, since the option reads
        // as off without one.
        engine::Input::InjectGyroscope(true, AttitudeReading({0, 0, 0}));
        f.Step();
        GyroCameraController::OptEnabled(true);
        GyroCameraController::OptSensitivityValue(0.3f);
        f.camera->SetInGame();
        f.camera->SetTarget(f.MakePlayer(1, {}));
        f.camera->CheckAndEnableGyroEvent();
        ASSERT_TRUE(f.camera->UseGyroSensor());
        ASSERT_TRUE(engine::Input::Gyro().enabled) << "the rotator switches the gyroscope on";
        EXPECT_NEAR(f.gyro->m_GyroOptionValues.sensitivity, 1.09f, 1e-5f);
        // Must follow CheckAndEnableGyroEvent, which loads 1.09 from the store. A factor of 1 lets
        // the tests calculate in plain degrees.
        f.gyro->m_GyroOptionValues.sensitivity = 1;
    }
    // Degrees of yaw per second that the rig turns with the device held at `reading`, measured over
    // a quarter second so that no turn passes half a circle.
    float YawPerSecond(Vector3 reading) {
        engine::Input::InjectGyroscope(true, AttitudeReading(reading));
        // Two frames let the new reading take hold before the starting yaw is read.
        f.Step(2);
        const float before = f.Rig()->EulerAngles().y;
        f.Step(15);
        // Fifteen frames are a quarter second, hence the factor 4. The fastest turn tested is 300
        // degrees a second, or 75 in that time, so the wrapped difference is unambiguous.
        return engine::WrapAngle180(f.Rig()->EulerAngles().y - before) * 4;
    }

    CameraFixture f;
};

TEST_F(GyroSteering, ADeadZoneOfTenDegreesThenFourDegreesPerSecondPerDegree) {
    // The dead zone is subtracted, not just skipped: 9 gives nothing, and 20 gives (20 - 10) * 4 =
    // 40 degrees a second.
    EXPECT_NEAR(YawPerSecond({0, 9, 0}), 0, 1e-3f);
    EXPECT_NEAR(std::fabs(YawPerSecond({0, 20, 0})), 40, 0.5f);
    EXPECT_NEAR(YawPerSecond({0, -20, 0}), -YawPerSecond({0, 20, 0}), 0.5f) << "both ways alike";
    EXPECT_NEAR(std::fabs(YawPerSecond({0, 150, 0})), (85 - 10) * 4, 2) << "the steering angle stops at 85";
}

TEST_F(GyroSteering, PitchAndDistanceFollowTheReading) {
    engine::Input::InjectGyroscope(true, AttitudeReading({54, 0, 0}));
    f.Step(2);
    const GyroRotator* r = f.gyro->Rotator();
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(r->SnapDistantionRatio, 1, 1e-3f);
    EXPECT_NEAR((f.Cam()->LocalPosition()).Magnitude(), 25, 1e-2f) << "a factor of 1 keeps the view distance";
    engine::Input::InjectGyroscope(true, AttitudeReading({89, 0, 0}));
    f.Step(2);
    EXPECT_NEAR(r->SnapDistantionRatio, 90.0f / 55, 1e-2f);
    // 90 / 55 is about 1.636; the 0.636 above 1 is tripled to 1.909, so the distance is 25 *
    // 2.909, about 72.7.
    EXPECT_NEAR(f.Cam()->LocalPosition().Magnitude(), 25 * ((90.0f / 55 - 1) * 3 + 1), 0.05f)
        << "the part above 1 is widened by the up-side gain";
    EXPECT_NEAR(engine::WrapAngle180(r->SnapEuler.x), 69, 0.05f) << "89 - 20, within the bound";
    // The smoothed direction moves at most twice the frame time per frame.
    const Vector3 before = f.gyro->BlendedForward();
    // A swing from 89 to -60 is far more than one frame may cover, so the limit of 2/60 is really
    // put to the test.
    engine::Input::InjectGyroscope(true, AttitudeReading({-60, 0, 0}));
    f.Step();
    EXPECT_LE((f.gyro->BlendedForward() - before).Magnitude(), 2.0f / 60 + 1e-4f);
}

TEST_F(GyroSteering, LeavingResetsTheControllerAndSwitchesTheGyroscopeOff) {
    engine::Input::InjectGyroscope(true, AttitudeReading({30, 25, 0}));
    f.Step(30);
    // Without a turned controller to begin with, the reset checked below would prove nothing.
    ASSERT_NE(f.gyro->GetTransform()->LocalRotation(), Quaternion::Identity());
    f.camera->ExitGyroEvent();
    EXPECT_EQ(f.gyro->GetTransform()->LocalRotation(), Quaternion::Identity());
    EXPECT_FALSE(engine::Input::Gyro().enabled);
    EXPECT_EQ(f.gyro->Rotator(), nullptr);
    EXPECT_FALSE(f.gyro->Enabled());
    // The device is still held at 25 degrees, which would steer by (25 - 10) * 4 = 60 degrees a
    // second, or 30 degrees over the next 30 frames.
    const float yaw = f.Rig()->EulerAngles().y;
    f.Step(30);
    EXPECT_NEAR(f.Rig()->EulerAngles().y, yaw, 1e-3f) << "nothing steers any more";
}

TEST(GyroRotatorTest, AroundingTurnsTheViewByTheHeadingFromTheCapturedStart) {
    CameraFixture f;
    engine::Input::InjectGyroscope(true, AttitudeReading({0, 0, 30}));
    f.Step();
    // The constructor captures the current heading as its zero, so the reading of 30 must be
    // injected and stepped before this line.
    GyroRotator rotator;
    EXPECT_NEAR(rotator.toGyroSpaceOffsetY, -30, 1e-3f);
    GyroOptionValues v = Arounding();
    v.sensitivity = 1;
    engine::Input::InjectGyroscope(true, AttitudeReading({0, 0, 50}));
    f.Step();
    rotator.SnapGyroValues(v);
    // 50 - 30 = 20. The pitch of -20 checked next is a level reading plus the fixed pitch offset.
    EXPECT_NEAR(rotator.SnapEuler.y, 20, 1e-2f) << "the heading counts from where the match began";
    EXPECT_NEAR(rotator.SnapEuler.x, -20, 1e-2f);
    ExpectNear(rotator.SnapUp, {0, 1, 0});
    EXPECT_NEAR(Vector3::Dot(rotator.SnapRight, rotator.SnapForward), 0, 1e-4f);
    rotator.Dispose();
    EXPECT_FALSE(engine::Input::Gyro().enabled);
}

}  // namespace
}  // namespace client::testing
