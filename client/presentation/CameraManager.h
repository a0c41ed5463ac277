#pragma once
// The scene's one main camera, on a rig: the rig's transform is the pivot that follows the target
// and the camera below it sits on a fixed direction from it. In the lobby the camera only parks on
// the lobby stage's point; in a match it follows the followed player in top or back view, plays the
// round's intro clip until the match is active, turns under drags, turns by itself towards the
// player's opponent in lock-in mode, shakes, and lets the gyroscope controller steer it.
//
// The followed player view is held by handle: once the view is destroyed the camera follows nothing.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "client/flow/FlowServices.h"
#include "client/foundation/MonoObjectSingletonInScene.h"
#include "client/presentation/CameraMatchSource.h"
#include "platform/engine/AnimationClip.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Ref.h"
#include "platform/lockstep/EntityRef.h"

namespace client {

class CameraShakeController;
class GyroCameraController;

enum class CameraState { Lobby = 0, InGame = 1 };
enum class ThirdPersionCameraType { Default = 0, Lockin = 1 };

// What the camera reads of the player view it follows; the agent view implements it.
class ICameraTarget {
public:
    virtual ~ICameraTarget() = default;
    [[nodiscard]] virtual lockstep::EntityRef CameraEntity() const = 0;
    [[nodiscard]] virtual std::uint8_t CameraRoomID() const = 0;
    // The character model's transform, whose local yaw the camera starts from; null before it exists.
    [[nodiscard]] virtual engine::Transform* CameraModel() const { return nullptr; }
};

class CameraManager : public MonoObjectSingletonInScene<CameraManager>, public IMatchCamera {
public:
    // Editor values of the rig.
    engine::Ref<engine::Camera> m_Camera;
    engine::Vector3 m_Offset{55, 2.5f, 0};
    engine::Vector3 m_OffsetView{0, 5, 0};
    engine::Ref<engine::GameObject> m_InGameLight;
    float m_OtherXRotSpeed = 15;
    float m_OtherYRotSpeed = 30;
    engine::Vector3 m_OffsetView_BackView{0, 3, 0};
    float m_InGameFOV_BackView = 18;
    float m_MaxDistance_BackView = 25;
    engine::Vector3 m_OffsetView_TopView{0, 1, 0};
    float m_InGameFOV_TopView = 18;
    float m_MaxDistance_TopView = 30;
    float m_CamPosYFix = 1;
    engine::Vector3 m_CamEulerFix{30, 0, 0};
    float m_MaxDistance = 0;
    float m_InGameFOV = 18;

    // Where the camera reads the match from. Unset: the game flow's managers.
    std::shared_ptr<ICameraMatchSource> matchSource;

    void OnAwake() override;
    void LateUpdate() override;

    // ---- Accessors.
    [[nodiscard]] engine::Camera* MainCamera() const { return m_Camera.Get(); }
    [[nodiscard]] float MaxDistance() const { return m_MaxDistance; }
    [[nodiscard]] bool IsPauseCamera() const { return m_isPause; }
    [[nodiscard]] bool IsTargetPlayer() const { return static_cast<bool>(m_Target); }
    [[nodiscard]] bool IsAnimationPlay() const { return m_isAnimationPlay; }
    [[nodiscard]] lockstep::EntityRef TargetEntity() const { return m_TargetEntity; }
    [[nodiscard]] engine::Component* TargetPlayer() const { return m_TargetPlayer.Get(); }
    [[nodiscard]] bool IsInputState() const { return m_isInput; }
    [[nodiscard]] std::uint8_t TargetRoomID() const { return m_targetRoomID; }
    [[nodiscard]] ThirdPersionCameraType CurrentThirdPersionCamType() const {
        return m_CurrentThirdPersionCamType;
    }
    void CurrentThirdPersionCamType(ThirdPersionCameraType type) { m_CurrentThirdPersionCamType = type; }
    [[nodiscard]] CameraState GetCameraState() const { return m_CameraState; }
    [[nodiscard]] engine::Vector3 ShakeNoise() const { return m_ShakeNoise; }
    [[nodiscard]] bool UseGyroSensor() const { return m_useGyroSensor; }
    [[nodiscard]] lockstep::EntityRef LockinEntity() const { return m_lockinEntity; }
    void SetInput(bool isInput) { m_isInput = isInput; }
    void SetCameraState(CameraState state) { m_CameraState = state; }
    void ResetFOV();
    void SetFOV(float fov);

    // ---- Following. `player` must be a component that implements ICameraTarget.
    void SetTarget(engine::Component* player);
    void InitInGameCameraPos();
    void InitInGameCameraPos(engine::Vector3 pos, engine::Quaternion rot);
    [[nodiscard]] bool IsTarget(lockstep::EntityRef targetEntity) const;
    [[nodiscard]] bool IsTarget(const engine::Component* player) const;
    [[nodiscard]] bool IsTarget(const std::vector<lockstep::EntityRef>* list) const;
    [[nodiscard]] bool IsViewIn(engine::Vector3 pos) const;
    void SetCameraPause(bool isPause, bool isForcePosition);
    void UpdateTargetLayerRoomID(std::uint8_t roomID);
    void RefreshTargetLayerRoomID();
    void UpdateLayer(engine::Component* player);

    // ---- Turning.
    void SetClickCameraArea(bool isPressed);
    void UpdateIngameRotate_Default(float x, float y);
    void UpdateIngameRotate_Lockin(float x, float y);
    void UpdateIngameRotate_GyroValue(float yGyroRotate, float addcitvieDisttRatio);
    void CheckAndEnableGyroEvent();
    void ExitGyroEvent();
    // Turns and moves the camera towards the ball the target plays against; nothing calls it.
    void UpdateCameraRotationTowardsBall();

    // ---- Shake: level 0 light, 1 strong.
    void Shake(int level);
    void StopShake();
    void SetShakeNoise(float x, float y, float z) { m_ShakeNoise = {x, y, z}; }

    // ---- Match and lobby.
    bool SetInGame();
    void PlayRoundAnimation();
    void StopRoundAnimation();
    void SetLobbyRoom(int layer);
    void Clear(bool isAll);

    // ---- The game flow's calls.
    void CameraPlayRoundAnimation() override { PlayRoundAnimation(); }
    void CameraExitGyroEvent() override { ExitGyroEvent(); }
    void CameraCheckAndEnableGyroEvent() override { CheckAndEnableGyroEvent(); }
    void CameraClear(bool isAll) override { Clear(isAll); }

private:
    ICameraMatchSource& Match() const;
    ICameraTarget* Target() const;
    engine::Transform* Rig() const { return GetTransform(); }
    void RemoveClip();
    void InitCamPos();
    // The camera at its base distance and direction from the rig, looking at the rig; then the shake.
    void BasePlacement();
    void ApplyBase(engine::Vector3 localPosition, std::optional<engine::Quaternion> localRotation);
    void FollowStep();
    void FollowLockin();
    void LockinTurn(engine::Vector3 pivot);
    float RigYaw() const { return Rig()->EulerAngles().y; }

    engine::Ref<engine::Transform> m_Target;
    bool m_isAnimationPlay = false;
    std::shared_ptr<const engine::AnimationClip> m_CameraAniClip;
    engine::Ref<engine::Component> m_TargetPlayer;
    std::uint8_t m_targetRoomID = 255;
    std::optional<CameraBallExchange> m_Ball;
    lockstep::EntityRef m_lockinEntity;
    lockstep::EntityRef m_TargetEntity;
    CameraState m_CameraState = CameraState::Lobby;
    int m_OriLayer = -1;
    bool m_OriPostProcess = false;
    float m_XRotate = 0;
    float m_YRotate = 0;
    float m_distanceRatio = 1;
    bool m_isPause = false;
    bool m_isInput = false;
    ThirdPersionCameraType m_CurrentThirdPersionCamType = ThirdPersionCameraType::Default;
    bool m_useGyroSensor = false;
    engine::Ref<GyroCameraController> m_GyroControler;
    engine::Ref<CameraShakeController> m_ShakeControler;
    engine::Vector3 m_ShakeNoise;
    // The camera's local pose of this frame before the shake offset, so that shakes never add up.
    engine::Vector3 m_BaseLocalPosition;
    mutable FlowCameraMatchSource m_flowSource;
};

// Shake levels of the rig: how long a shake lasts and how far it moves the camera at its start.
struct ShakeNoizeLevelDecl {
    float m_NoiseDuration = 0.5f;
    float m_NoiseMagnitude = 0.1f;
};

// Makes the camera's shake offset: a random direction each frame, its amplitude falling linearly
// to zero over the level's duration.
class CameraShakeController : public engine::Behaviour {
public:
    std::vector<ShakeNoizeLevelDecl> m_ShakeLevels;
    [[nodiscard]] int declCount() const { return static_cast<int>(m_ShakeLevels.size()); }
    [[nodiscard]] bool IsShaking() const { return m_ShakingRoutine != 0; }
    [[nodiscard]] int RunLevel() const { return runLv; }

    void Awake() override;
    // Starts the shake of that level. Levels the table lacks are refused; a running shake gives way
    // only to one of its own level or stronger.
    void TriggerShake(int shakeLevel);
    void StopShake(bool reset);

private:
    engine::Routine ShakeRoutine(ShakeNoizeLevelDecl decl);

    engine::Ref<CameraManager> m_CameraManager;
    engine::RoutineId m_ShakingRoutine = 0;
    int runLv = 0;
};

}  // namespace client
