#pragma once
// Camera control by the phone's tilt. Each frame the controller (on an object under the camera rig)
// turns the device attitude into a view direction through a GyroRotator, eases towards it, turns
// its own object, and gives the camera manager a yaw step and a distance factor. Whether it is on,
// and how sensitive, is kept in the settings store.

#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace client {

class CameraManager;

enum class GyroYRotMode { Stearing = 0, Arounding = 1 };

// The tuning of the mapping from the device's angles to the camera's.
struct GyroOptionValues {
    GyroYRotMode yRotMode = GyroYRotMode::Stearing;
    float yRoationBound = 85;
    float xRoationBound = 75;
    float sensitivity = 1;
    float xRotCalibratedOffset = -20;
    bool inveseYRot = false;
    bool useDistancRatio = true;
    float distRatioBoundValue = 55;
    bool useStearingYRotate = true;
    bool useAddictiveViewSide = false;

    [[nodiscard]] GyroYRotMode Mode() const { return yRotMode; }
    [[nodiscard]] float TranslateXRot(float v) const;
    [[nodiscard]] float TranslateYRot(float v) const;
    [[nodiscard]] float TranslateZRot(float v) const;
    // (v + 1) / distRatioBoundValue; 1 when the ratio is off or its bound is 0.
    [[nodiscard]] float DistanceRatio(float v) const;
};

// One period of gyroscope control: it switches the gyroscope on at creation, captures the heading,
// and turns each reading into a view direction, up vector, steering angle and distance factor.
class GyroRotator {
public:
    static constexpr engine::Vector3 ForwardDirection{0, 0, 1};
    static constexpr engine::Vector3 UpDirection{0, 1, 0};
    static constexpr engine::Vector3 RightDirection{1, 0, 0};
    static constexpr float eulerOverturnBoundary = 180;
    static constexpr float eulerMaxAngleDegreeBoundary = 360;

    GyroRotator();
    ~GyroRotator() { Dispose(); }
    GyroRotator(const GyroRotator&) = delete;
    GyroRotator& operator=(const GyroRotator&) = delete;
    // Switches the gyroscope off; the rotator reads nothing more.
    void Dispose();

    // Reads the device and updates the results by the option values' mode.
    void SnapGyroValues(const GyroOptionValues& constValues);
    // The device's attitude turned into the game's frame, as Euler angles each in [0, 360).
    [[nodiscard]] engine::Vector3 ReadDeviceEuler() const;
    [[nodiscard]] static float EulerOverTurn(float angle);

    engine::Vector3 SnapForward = ForwardDirection;
    engine::Vector3 SnapUp = UpDirection;
    engine::Vector3 SnapRight = RightDirection;
    engine::Vector3 SnapEuler;
    float SnapYRot = 0;
    engine::Quaternion SnapRotation;
    float SnapDistantionRatio = 1;
    float toGyroSpaceOffsetY = 0;
    [[nodiscard]] engine::Quaternion ToGyroSpaceRotate() const { return toGyroSpaceRotate; }
    engine::Quaternion MobileOrientaionRot;

private:
    void SnapStearing(engine::Vector3 e, const GyroOptionValues& v);
    void SnapArounding(engine::Vector3 e, const GyroOptionValues& v);

    engine::Quaternion toGyroSpaceRotate;
    bool m_disposed = false;
};

class GyroCameraController : public engine::Behaviour {
public:
    static constexpr const char* playerprefs_gyrosensor = "playerprefs_usegyrosensor";
    static constexpr const char* playerprefs_gyrosensitivity = "playerprefs_gyro_sensitivity";
    static constexpr float sensitivityMin = 0.7f;
    static constexpr float sensitivityMax = 2.0f;
    static constexpr float OptSensitivityRange = 1.3f;

    float m_BlendSpeed = 2;
    GyroOptionValues m_GyroOptionValues;
    float m_gyroYRotBound = 10;
    float m_UpSideDistRatio = 3;

    [[nodiscard]] static bool IsSupportGyroSensor();
    // The stored switch, and only when the device has a gyroscope.
    [[nodiscard]] static bool OptEnabled();
    static void OptEnabled(bool enabled);
    [[nodiscard]] static float OptSensitivityValue();
    static void OptSensitivityValue(float value);
    // The option's 0 to 1 mapped onto 0.7 to 2.0.
    [[nodiscard]] static float SensitivityRealValue();

    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;

    // Starts gyroscope control when the device has one and the player wants it.
    bool CheckAndEnableGyroEvent();
    void ExitGyroEvent();

    [[nodiscard]] const GyroRotator* Rotator() const { return rotator.get(); }
    [[nodiscard]] engine::Vector3 BlendedForward() const { return m_BlendedForward; }
    [[nodiscard]] float BlendedYRot() const { return m_BlendedYRot; }
    [[nodiscard]] float BlendedDistancRatio() const { return m_BlendedDistancRatio; }

private:
    void Release();

    engine::Ref<CameraManager> m_OwnerCameraManager;
    std::unique_ptr<GyroRotator> rotator;
    engine::Vector3 m_BlendedForward{0, 0, 1};
    float m_BlendedDistancRatio = 1;
    float m_BlendedYRot = 0;
};

}  // namespace client
