/*
 * Turns the device's tilt into a rotation of the controller's own transform, plus a yaw step and a
 * distance factor for the camera manager. CheckAndEnableGyroEvent has to succeed first: it creates
 * the rotator and enables the behaviour. Each LateUpdate then has the rotator take a reading,
 * eases the forward vector towards the result and passes the rest on. Leaving or disabling resets
 * the rotation and drops the rotator, so a later start captures a new heading.
 */
#include "client/presentation/GyroCameraController.h"

#include <algorithm>
#include <cmath>

#include "client/foundation/Utility.h"
#include "client/presentation/CameraManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Orientation.h"
#include "platform/engine/Time.h"

namespace client {

using engine::Quaternion;
using engine::Vector3;

// ---- Option values --------------------------------------------------------------------------------

float GyroOptionValues::TranslateXRot(float v) const {
    // The offset goes in before the clamp, so the bound holds for the final angle: with the
    // defaults 0 gives -20, and 100 gives 75 rather than 80.
    return std::clamp(v + xRotCalibratedOffset, -xRoationBound, xRoationBound);
}

float GyroOptionValues::TranslateYRot(float v) const {
    const float s = sensitivity * v;
    return yRotMode == GyroYRotMode::Stearing ? std::clamp(s, -yRoationBound, yRoationBound) : s;
}

float GyroOptionValues::TranslateZRot(float v) const {
    return std::clamp(sensitivity * v, -xRoationBound, xRoationBound);
}

float GyroOptionValues::DistanceRatio(float v) const {
    // A bound of 0 would send the camera to infinity; the distance then stays as it is.
    if (!useDistancRatio || distRatioBoundValue == 0) return 1;
    // With the default bound of 55, an angle of 54 gives 1 and 109 gives 2.
    return (v + 1) / distRatioBoundValue;
}

// ---- Rotator --------------------------------------------------------------------------------------

GyroRotator::GyroRotator() : MobileOrientaionRot(Quaternion::Euler({90, 0, 0})) {
    engine::Input::Gyro().enabled = true;
    const float z = ReadDeviceEuler().z;
    // Brings the captured heading to zero by the shorter way round: 30 gives -30, and 350 gives
    // 10.
    toGyroSpaceOffsetY = z <= eulerOverturnBoundary ? -z : eulerMaxAngleDegreeBoundary - z;
    toGyroSpaceRotate = engine::AngleAxis(toGyroSpaceOffsetY, UpDirection);
}

void GyroRotator::Dispose() {
    if (m_disposed) return;
    m_disposed = true;
    // The destructor also comes here, possibly when no world is current; the input is then left
    // alone.
    if (engine::World::CurrentOrNull()) engine::Input::Gyro().enabled = false;
}

Vector3 GyroRotator::ReadDeviceEuler() const {
    return (MobileOrientaionRot * engine::Input::Gyro().attitude.Inverse()).EulerAngles();
}

float GyroRotator::EulerOverTurn(float angle) {
    // One turn at most is added or taken off, so the input must lie within 540 degrees of zero for
    // a result from -180 to 180: 350 gives -10, and -190 gives 170.
    if (angle > eulerOverturnBoundary) return angle - eulerMaxAngleDegreeBoundary;
    if (angle < -eulerOverturnBoundary) return angle + eulerMaxAngleDegreeBoundary;
    return angle;
}

void GyroRotator::SnapGyroValues(const GyroOptionValues& constValues) {
    if (m_disposed) return;
    Vector3 e = ReadDeviceEuler();
    if (constValues.inveseYRot) e.y = -e.y;
    e = {EulerOverTurn(e.x), EulerOverTurn(e.y), EulerOverTurn(e.z)};
    if (constValues.Mode() == GyroYRotMode::Stearing)
        SnapStearing(e, constValues);
    else
        SnapArounding(e, constValues);
}

void GyroRotator::SnapStearing(Vector3 e, const GyroOptionValues& v) {
    const float s = std::clamp(e.y * v.sensitivity, -v.yRoationBound, v.yRoationBound);
    SnapYRot = -s;
    const float pitch = std::clamp(e.x + v.xRotCalibratedOffset, -v.xRoationBound, v.xRoationBound);
    const float side = v.useAddictiveViewSide ? -s : 0.0f;
    SnapRotation = engine::LookRotation(Quaternion::Euler({pitch, side, 0}) * ForwardDirection, UpDirection);
    SnapEuler = SnapRotation.EulerAngles();
    SnapForward = SnapRotation * ForwardDirection;
    SnapUp = v.useStearingYRotate ? Quaternion::Euler({0, 0, s}) * UpDirection : UpDirection;
    SnapRight = Vector3::Cross(SnapUp, SnapForward).Normalized();
    SnapDistantionRatio = v.DistanceRatio(e.x);
}

// Leaves SnapYRot as it was, so for a rotator used in this mode alone the steering angle stays 0.
void GyroRotator::SnapArounding(Vector3 e, const GyroOptionValues& v) {
    const float pitch =
        std::clamp(e.x * v.sensitivity + v.xRotCalibratedOffset, -v.xRoationBound, v.xRoationBound);
    // Adding the offset can leave the half-turn range again, so the sum is wrapped before scaling:
    // with an offset of 10, a reading of 175 gives 185 and then -175.
    const float heading = EulerOverTurn(e.z + toGyroSpaceOffsetY) * v.sensitivity;
    SnapEuler = {pitch, heading, 0};
    SnapForward = Quaternion::Euler(SnapEuler) * ForwardDirection;
    SnapUp = UpDirection;
    SnapRight = Vector3::Cross(SnapUp, SnapForward).Normalized();
    SnapDistantionRatio = v.DistanceRatio(e.x);
}

// ---- Controller -----------------------------------------------------------------------------------

bool GyroCameraController::IsSupportGyroSensor() {
    return engine::Input::Gyro().supported;
}

bool GyroCameraController::OptEnabled() {
    return Utility::TryGetInt(playerprefs_gyrosensor, 0) != 0 && IsSupportGyroSensor();
}

void GyroCameraController::OptEnabled(bool enabled) {
    Utility::TrySetInt(playerprefs_gyrosensor, enabled ? 1 : 0);
}

float GyroCameraController::OptSensitivityValue() {
    return Utility::TryGetFloat(playerprefs_gyrosensitivity, 0.3f);
}

void GyroCameraController::OptSensitivityValue(float value) {
    Utility::TrySetFloat(playerprefs_gyrosensitivity, value);
}

float GyroCameraController::SensitivityRealValue() {
    // Nothing clamps the stored value, so one outside 0 to 1 leaves the range; the default 0.3
    // gives 0.3 * 1.3 + 0.7 = 1.09.
    return OptSensitivityValue() * OptSensitivityRange + sensitivityMin;
}

void GyroCameraController::Awake() {
    m_OwnerCameraManager = GetGameObject()->GetComponentInParent<CameraManager>(true);
    engine::Input::Gyro().enabled = false;
    SetEnabled(false);
}

bool GyroCameraController::CheckAndEnableGyroEvent() {
    if (!IsSupportGyroSensor() || !OptEnabled()) return false;
    // Read once per start, so a changed option takes effect at the next one.
    m_GyroOptionValues.sensitivity = SensitivityRealValue();
    rotator = std::make_unique<GyroRotator>();
    m_BlendedForward = {0, 0, 1};
    m_BlendedDistancRatio = 1;
    m_BlendedYRot = 0;
    SetEnabled(true);
    return true;
}

void GyroCameraController::ExitGyroEvent() {
    GetTransform()->SetLocalRotation(Quaternion::Identity());
    Release();
    SetEnabled(false);
}

void GyroCameraController::OnDisable() {
    GetTransform()->SetLocalRotation(Quaternion::Identity());
    Release();
}

void GyroCameraController::Release() {
    if (rotator) rotator->Dispose();
    rotator.reset();
}

void GyroCameraController::LateUpdate() {
    CameraManager* owner = m_OwnerCameraManager.Get();
    if (!owner || !rotator) {
        ExitGyroEvent();
        return;
    }
    rotator->SnapGyroValues(m_GyroOptionValues);
    const float dt = engine::Time::DeltaTime();
    const float step = dt * m_BlendSpeed;
    m_BlendedForward = engine::MoveTowards(m_BlendedForward, rotator->SnapForward, step);
    m_BlendedDistancRatio = rotator->SnapDistantionRatio;
    const float y = rotator->SnapYRot;
    // Angles under the bound do not turn the camera, and the bound is subtracted from the others
    // so that the turn starts from zero: -25 gives -15 * 2 = -30.
    m_BlendedYRot = std::fabs(y) >= m_gyroYRotBound
                        ? std::copysign(std::fabs(y) - m_gyroYRotBound, y) * m_BlendSpeed
                        : 0.0f;
    GetTransform()->SetLocalRotation(engine::LookRotation(m_BlendedForward, rotator->SnapUp));
    float r = m_BlendedDistancRatio;
    // Stretches just the part above 1, so the factor stays continuous there: 1.2 becomes 1.6 with
    // the default 3.
    if (r > 1) r = (r - 1) * m_UpSideDistRatio + 1;
    owner->UpdateIngameRotate_GyroValue(m_BlendedYRot * dt * m_BlendSpeed, r);
}

}  // namespace client
