/*
 * Places and turns the game camera, which sits at a local offset while the rig transform carries
 * the followed position and the view angles. SetInGame chooses the values for top or back view and
 * prepares a round animation, SetTarget binds the followed player, and LateUpdate then moves the
 * rig each frame by the current mode. An active round animation suspends that following. The shake
 * controller only writes a noise offset, which the follow steps add to the stored base position.
 * Clear and SetLobbyRoom release the target and the clip.
 */
#include "client/presentation/CameraManager.h"

#include <algorithm>
#include <cmath>

#include "client/foundation/TimeHelper.h"
#include "client/presentation/GyroCameraController.h"
#include "platform/engine/Animation.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Orientation.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"

namespace client {

using engine::Quaternion;
using engine::Vector3;

namespace {
// Pitch limits in degrees, shared by both manual turn methods.
constexpr float kPitchMin = -30;
constexpr float kPitchMax = 45;
constexpr float kStartPitch = -10;
// Height above the target's position at which FollowLockin puts the rig.
constexpr float kLockinPivotHeight = 2.5f;
// LateUpdate ends the round animation once the predicted play state reaches this value.
constexpr int kGamePlayActive = 4;
}  // namespace

void CameraManager::OnAwake() {
    if (!m_Camera) m_Camera = GetGameObject()->GetComponent<engine::Camera>();
    if (!m_Camera) m_Camera = GetGameObject()->GetComponentInChildren<engine::Camera>(true);
    if (engine::Camera* camera = m_Camera.Get()) {
        // Remembered here because SetLobbyRoom overwrites both settings, and SetInGame puts them
        // back from these copies.
        m_OriLayer = camera->cullingMask;
        m_OriPostProcess = camera->renderPostProcessing;
    }
    // Also clears the animation flag and applies the in-game field of view, so it has to run after
    // the camera is found.
    RemoveClip();
    m_GyroControler = GetGameObject()->GetComponentInChildren<GyroCameraController>(true);
    m_ShakeControler = GetGameObject()->GetComponent<CameraShakeController>();
}

// An assigned matchSource takes precedence over the built-in one; callers get a reference and need
// no null check.
ICameraMatchSource& CameraManager::Match() const {
    return matchSource ? *matchSource : m_flowSource;
}

// Null when nobody is followed or the component is no camera target, so callers test the result.
ICameraTarget* CameraManager::Target() const {
    return dynamic_cast<ICameraTarget*>(m_TargetPlayer.Get());
}

void CameraManager::ResetFOV() {
    SetFOV(m_InGameFOV);
}

void CameraManager::SetFOV(float fov) {
    if (engine::Camera* camera = m_Camera.Get()) camera->fieldOfView = fov;
}

// ---- Placement ------------------------------------------------------------------------------------

void CameraManager::ApplyBase(Vector3 localPosition, std::optional<Quaternion> localRotation) {
    engine::Camera* camera = m_Camera.Get();
    if (!camera) return;
    engine::Transform* t = camera->GetTransform();
    // The position is stored apart from the transform so that shake noise is added to a fixed base
    // each frame and does not pile up.
    m_BaseLocalPosition = localPosition;
    t->SetLocalPosition(localPosition);
    if (localRotation) t->SetLocalRotation(*localRotation);
}

void CameraManager::BasePlacement() {
    engine::Camera* camera = m_Camera.Get();
    if (!camera) return;
    // Only the direction of m_Offset counts, its length is replaced: an offset of (0, 3, -4) with
    // a distance of 10 gives (0, 6, -8). A near-zero offset has no direction and puts the camera
    // at its local origin.
    const Vector3 direction = m_Offset.Magnitude() > 0.00001f ? m_Offset.Normalized() : Vector3::Zero();
    ApplyBase(direction * m_MaxDistance, std::nullopt);
    engine::Transform* t = camera->GetTransform();
    const Vector3 toRig = Rig()->Position() - t->Position();
    // A camera standing exactly on the rig has no direction to look in and keeps its rotation.
    if (toRig.SqrMagnitude() > 0) t->SetRotation(engine::LookRotation(toRig, Vector3::Up()));
}

void CameraManager::FollowStep() {
    engine::Transform* target = m_Target.Get();
    if (!target) return;
    Rig()->SetPosition(target->Position() + m_OffsetView);
    BasePlacement();
    // The noise comes after BasePlacement has aimed the camera, so a shake shifts the view without
    // turning it.
    if (engine::Camera* camera = m_Camera.Get())
        camera->GetTransform()->SetLocalPosition(m_BaseLocalPosition + m_ShakeNoise);
}

void CameraManager::InitCamPos() {
    Rig()->SetPosition(Vector3::Zero());
    Rig()->SetRotation(Quaternion::Identity());
    ApplyBase(Vector3::Zero(), Quaternion::Identity());
}

// ---- Following ------------------------------------------------------------------------------------

void CameraManager::SetTarget(engine::Component* player) {
    // A component that is null, dead, no camera target or without an entity is refused, and the
    // current target stays in place.
    auto* target = dynamic_cast<ICameraTarget*>(player);
    if (!player || !target || !player->IsAlive() || target->CameraEntity() == lockstep::EntityRef::None)
        return;
    m_isPause = false;
    m_CameraState = CameraState::InGame;
    UpdateTargetLayerRoomID(target->CameraRoomID());
    m_TargetPlayer = player;
    m_Target = player->GetTransform();
    m_TargetEntity = target->CameraEntity();
    // Must come last, as it reads m_Target and, through Target(), m_TargetPlayer.
    InitInGameCameraPos();
}

void CameraManager::InitInGameCameraPos() {
    engine::Transform* target = m_Target.Get();
    if (!target) return;
    BasePlacement();
    float yaw;
    const ICameraTarget* view = Target();
    // The model's yaw is preferred, since the model can be turned separately from the player's own
    // transform.
    if (engine::Transform* model = view ? view->CameraModel() : nullptr) {
        yaw = model->LocalEulerAngles().y;
    } else {
        const Vector3 f = target->Forward();
        const Vector3 flat{f.x, 0, f.z};
        // A forward that points straight up or down has no horizontal part, and the yaw falls back
        // to 0.
        yaw = flat.SqrMagnitude() > 0 ? engine::LookRotation(flat).EulerAngles().y : 0;
    }
    // Turning the rig after BasePlacement swings the already placed camera round with it.
    Rig()->SetEulerAngles({kStartPitch, yaw, 0});
}

// Unlike the overload above, this one moves the rig to the target at once. It ignores the position
// argument and takes yaw and roll from the rotation, while the pitch is the fixed start value.
void CameraManager::InitInGameCameraPos(Vector3 /*pos*/, Quaternion rot) {
    engine::Transform* target = m_Target.Get();
    if (!target) return;
    Rig()->SetPosition(target->Position() + m_OffsetView);
    BasePlacement();
    if (engine::Camera* camera = m_Camera.Get())
        camera->GetTransform()->SetLocalPosition(m_BaseLocalPosition + m_ShakeNoise);
    const Vector3 e = rot.EulerAngles();
    Rig()->SetEulerAngles({kStartPitch, e.y, e.z});
}

bool CameraManager::IsTarget(lockstep::EntityRef targetEntity) const {
    return m_CameraState != CameraState::Lobby && targetEntity == m_TargetEntity;
}

bool CameraManager::IsTarget(const engine::Component* player) const {
    return m_CameraState != CameraState::Lobby && player == m_TargetPlayer.Get();
}

bool CameraManager::IsTarget(const std::vector<lockstep::EntityRef>* list) const {
    if (m_CameraState != CameraState::InGame || !list) return false;
    return std::any_of(list->begin(), list->end(), [this](lockstep::EntityRef e) {
        // Skipping None keeps empty list entries from matching while no target is set.
        return e != lockstep::EntityRef::None && e == m_TargetEntity;
    });
}

bool CameraManager::IsViewIn(Vector3 pos) const {
    const engine::Camera* camera = m_Camera.Get();
    if (!camera) return false;
    const Vector3 v = camera->WorldToViewportPoint(pos);
    // A positive z means in front of the camera; the viewport edges 0 and 1 count as inside.
    return v.z > 0 && v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1;
}

void CameraManager::SetCameraPause(bool isPause, bool isForcePosition) {
    m_isPause = isPause;
    // Only a resume with isForcePosition goes on from here; it moves the rig to the target now and
    // does not wait for the next LateUpdate.
    if (isPause || !isForcePosition || !m_Target) return;
    FollowStep();
    if (const ICameraTarget* view = Target()) UpdateTargetLayerRoomID(view->CameraRoomID());
}

void CameraManager::UpdateTargetLayerRoomID(std::uint8_t roomID) {
    // Kept so that UpdateLayer can later apply the same room to a single player.
    m_targetRoomID = roomID;
    Match().ApplyTargetLayers(roomID);
}

void CameraManager::RefreshTargetLayerRoomID() {
    if (const ICameraTarget* view = Target()) UpdateTargetLayerRoomID(view->CameraRoomID());
}

void CameraManager::UpdateLayer(engine::Component* player) {
    if (player) Match().ApplyTargetLayer(player, m_targetRoomID);
}

// ---- Turning --------------------------------------------------------------------------------------

void CameraManager::SetClickCameraArea(bool isPressed) {
    // A press takes over the rig's current pitch so that the drag continues from it. The wrap
    // matters for the clamp: a pitch read as 350 becomes -10, while unwrapped it would be cut to
    // 45.
    if (isPressed) m_XRotate = engine::WrapAngle180(Rig()->EulerAngles().x);
}

void CameraManager::UpdateIngameRotate_Default(float x, float y) {
    const float dt = engine::Time::DeltaTime();
    // Yaw restarts from the rig each call, but pitch accumulates in m_XRotate; a positive y lowers
    // it.
    m_YRotate = RigYaw() + dt * x * m_OtherYRotSpeed;
    m_XRotate = std::clamp(m_XRotate - dt * y * m_OtherXRotSpeed, kPitchMin, kPitchMax);
    Rig()->SetEulerAngles({m_XRotate, m_YRotate, 0});
}

void CameraManager::UpdateIngameRotate_Lockin(float x, float y) {
    const float dt = engine::Time::DeltaTime();
    m_YRotate = RigYaw() + dt * x * m_OtherYRotSpeed;
    m_XRotate = std::clamp(m_XRotate - dt * y * m_OtherXRotSpeed, kPitchMin, kPitchMax);
    // With the gyro in use the rig stays level, although m_XRotate keeps tracking the input.
    Rig()->SetRotation(Quaternion::Euler({m_useGyroSensor ? 0.0f : m_XRotate, m_YRotate, 0}));
}

void CameraManager::UpdateIngameRotate_GyroValue(float yGyroRotate, float addcitvieDisttRatio) {
    // Stored because FollowLockin places the camera with the same ratio in later frames.
    m_distanceRatio = addcitvieDisttRatio;
    // The gyro value is added as it is, without scaling by frame time.
    m_YRotate = RigYaw() + yGyroRotate;
    if (m_useGyroSensor) Rig()->SetRotation(Quaternion::Euler({0, m_YRotate, 0}));
    if (engine::Camera* camera = m_Camera.Get()) {
        // Puts the camera straight behind the rig, looking along its forward: a distance of 10 and
        // a ratio of 0.8 give (0, 0, -8).
        ApplyBase(Vector3{0, 0, -1} * (m_MaxDistance * m_distanceRatio), Quaternion::Identity());
        camera->GetTransform()->SetLocalPosition(m_BaseLocalPosition + m_ShakeNoise);
    }
}

void CameraManager::CheckAndEnableGyroEvent() {
    GyroCameraController* gyro = m_GyroControler.Get();
    // Set only if a controller exists and reports success; the turn and follow methods branch on
    // this flag.
    m_useGyroSensor = gyro && gyro->CheckAndEnableGyroEvent();
}

void CameraManager::ExitGyroEvent() {
    if (GyroCameraController* gyro = m_GyroControler.Get()) gyro->ExitGyroEvent();
    // A ratio left over from the gyro would otherwise shorten or lengthen the next gyro placement
    // until a new value arrives.
    m_distanceRatio = 1;
    m_useGyroSensor = false;
}

void CameraManager::UpdateCameraRotationTowardsBall() {
    engine::Transform* target = m_Target.Get();
    engine::Camera* camera = m_Camera.Get();
    // Depends on m_Ball, which FollowLockin refreshes and Clear resets.
    if (!target || !m_Ball || !camera) return;
    const float dt = engine::Time::DeltaTime();
    engine::Transform* cam = camera->GetTransform();
    const Vector3 targetPos = target->Position();
    const Vector3 toBall = m_Ball->position - targetPos;
    Vector3 forward = cam->Forward();
    // Within one unit of the ball the direction is not used, and the camera's present forward is
    // kept.
    if (toBall.Magnitude() > 1) {
        const Quaternion towards = engine::LookRotation(toBall.Normalized());
        forward = engine::Lerp(forward, towards * Vector3::Forward(), engine::Clamp01(8 * dt)).Normalized();
    }
    // The wanted spot lies m_MaxDistance behind the smoothed forward, measured from a point 3.5
    // above the target.
    const Vector3 wanted = targetPos + Vector3{0, 3.5f, 0} - forward * m_MaxDistance;
    cam->SetPosition(engine::Lerp(cam->Position(), wanted, engine::Clamp01(10 * dt)));
    const Vector3 pivot = targetPos + Vector3{0, 2.5f, 0};
    const Vector3 toPivot = (pivot - cam->Position()).Normalized();
    const Vector3 camToBall = (m_Ball->position - cam->Position()).Normalized();
    // Mixes two directions: x comes from the pivot above the target, y and z from the ball.
    const Vector3 look{toPivot.x, camToBall.y, camToBall.z};
    if (look.SqrMagnitude() < 1e-10f) return;
    const Quaternion from = cam->Rotation();
    const Quaternion to = engine::LookRotation(look);
    const float t = engine::Clamp01(5 * dt);
    // A short blend of two nearby rotations: the normalised sum follows the shorter arc.
    const float sign = from.x * to.x + from.y * to.y + from.z * to.z + from.w * to.w < 0 ? -1.0f : 1.0f;
    Quaternion q{from.x + (to.x * sign - from.x) * t, from.y + (to.y * sign - from.y) * t,
                 from.z + (to.z * sign - from.z) * t, from.w + (to.w * sign - from.w) * t};
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Blending shortens the quaternion, so it is scaled back to unit length before use.
    if (n > 0) cam->SetRotation({q.x / n, q.y / n, q.z / n, q.w / n});
}

// ---- Shake ----------------------------------------------------------------------------------------

void CameraManager::Shake(int level) {
    if (CameraShakeController* shake = m_ShakeControler.Get()) shake->TriggerShake(level);
}

void CameraManager::StopShake() {
    if (CameraShakeController* shake = m_ShakeControler.Get()) shake->StopShake(true);
}

// ---- Match and lobby --------------------------------------------------------------------------------

bool CameraManager::SetInGame() {
    // Returns true only when a round clip has been attached and is ready for PlayRoundAnimation.
    if (engine::Camera* camera = m_Camera.Get()) {
        camera->cullingMask = m_OriLayer;
        camera->renderPostProcessing = m_OriPostProcess;
    }
    m_isPause = false;
    const bool top = Match().IsTopView();
    m_OffsetView = top ? m_OffsetView_TopView : m_OffsetView_BackView;
    // Not written to the camera here; LateUpdate eases towards it once a target is followed.
    m_InGameFOV = top ? m_InGameFOV_TopView : m_InGameFOV_BackView;
    m_MaxDistance = top ? m_MaxDistance_TopView : m_MaxDistance_BackView;
    if (engine::GameObject* light = m_InGameLight.Get()) light->SetActive(true);
    m_CameraState = CameraState::InGame;
    if (engine::Camera* camera = m_Camera.Get()) camera->antialiasing = engine::Camera::Antialiasing::None;

    engine::Animation* animation = _animation();
    if (!animation) return false;
    std::shared_ptr<const engine::AnimationClip> clip = Match().RoundCamAni();
    if (!clip) {
        StopRoundAnimation();
        return false;
    }
    // Raised before playback starts, so LateUpdate already leaves the camera alone.
    m_isAnimationPlay = true;
    // PlayRoundAnimation and RemoveClip both find the clip through this reference.
    m_CameraAniClip = clip;
    animation->AddClip(clip, clip->name);
    animation->clip = clip;
    return true;
}

void CameraManager::PlayRoundAnimation() {
    m_isAnimationPlay = true;
    if (engine::Animation* animation = _animation(); animation && m_CameraAniClip) {
        animation->Stop();
        animation->Play(m_CameraAniClip->name);
    }
    Match().SetVisibleCameraAni(true);
}

// Gives the camera back to the follow code but leaves the clip attached; RemoveClip detaches it.
void CameraManager::StopRoundAnimation() {
    if (engine::Animation* animation = _animation()) animation->Stop();
    m_isAnimationPlay = false;
    Match().SetVisibleCameraAni(false);
}

void CameraManager::RemoveClip() {
    if (engine::Animation* animation = _animation(); animation && m_CameraAniClip) {
        animation->Stop();
        animation->RemoveClip(m_CameraAniClip->name);
        // The component's default clip is cleared only if it is the one being removed.
        if (animation->clip == m_CameraAniClip) animation->clip = nullptr;
        m_CameraAniClip = nullptr;
    }
    // These two resets also run when there was no clip.
    m_isAnimationPlay = false;
    ResetFOV();
}

void CameraManager::SetLobbyRoom(int layer) {
    // Has to come first: it moves the rig to the origin and resets the field of view, which would
    // undo the stage point applied below.
    Clear(false);
    if (engine::Camera* camera = m_Camera.Get()) {
        if (layer < 0) {
            camera->cullingMask = m_OriLayer;
            camera->renderPostProcessing = m_OriPostProcess;
        } else {
            // The value is used as the whole culling mask, not as a layer index.
            camera->cullingMask = layer;
            camera->renderPostProcessing = false;
        }
    }
    m_CameraState = CameraState::Lobby;
    if (engine::Camera* camera = m_Camera.Get()) {
        camera->antialiasing = engine::Camera::Antialiasing::SMAA;
        camera->antialiasingQuality = engine::Camera::AntialiasingQuality::High;
    }
    // Without a stage point the rig stays at the origin with the in-game field of view.
    if (const std::optional<CameraStagePoint> point = Match().MainLobbyCamPos()) {
        Rig()->SetPosition(point->position);
        Rig()->SetRotation(point->rotation);
        SetFOV(point->fieldOfView);
    }
}

void CameraManager::Clear(bool isAll) {
    m_Target = nullptr;
    m_TargetPlayer = nullptr;
    m_TargetEntity = lockstep::EntityRef::None;
    m_lockinEntity = lockstep::EntityRef::None;
    m_Ball.reset();
    InitCamPos();
    if (engine::GameObject* light = m_InGameLight.Get()) light->SetActive(false);
    RemoveClip();
    // With isAll false the state is left for the caller to set, as SetLobbyRoom does.
    if (isAll) m_CameraState = CameraState::Lobby;
}

// ---- Per frame --------------------------------------------------------------------------------------

void CameraManager::LateUpdate() {
    if (m_CameraState != CameraState::InGame) return;
    if (m_isAnimationPlay) {
        // The intro owns the camera until the match is active, even when the clip loops.
        if (Match().IsInGamePhase()) {
            engine::Animation* animation = _animation();
            const std::optional<int> state = Match().PredictedGamePlayState();
            // A playing clip holds while the state is unknown or below the limit: state 3 holds,
            // state 4 ends it. A clip that has finished ends it at any state.
            const bool holding = animation && animation->IsPlaying() && (!state || *state < kGamePlayActive);
            if (!holding) StopRoundAnimation();
        }
        // Following resumes only in the next frame, even if the animation was stopped just now.
        return;
    }
    if (!m_Target) return;
    if (engine::Camera* camera = m_Camera.Get();
        camera && m_TargetPlayer && camera->fieldOfView != m_InGameFOV) {
        // Covers a share of the remaining gap per frame; the clamp prevents overshoot. With a step
        // of 0.02 the share is 0.06, so 60 on the way to 50 becomes 59.4.
        camera->fieldOfView +=
            (m_InGameFOV - camera->fieldOfView) * engine::Clamp01(3 * TimeHelper::CheckDeltaTime());
    }
    if (Match().IsTopView()) {
        if (m_TargetPlayer && !m_isPause) FollowStep();
        const Vector3 p = Rig()->Position();
        // Overrides the height that FollowStep has just taken from the target, so this must stay
        // after it. Height and angles are held even while paused.
        Rig()->SetPosition({p.x, m_CamPosYFix, p.z});
        Rig()->SetEulerAngles(m_CamEulerFix);
        return;
    }
    if (m_CurrentThirdPersionCamType == ThirdPersionCameraType::Default) {
        if (m_TargetPlayer && !m_isPause) FollowStep();
        return;
    }
    FollowLockin();
}

void CameraManager::FollowLockin() {
    ICameraMatchSource& match = Match();
    m_Ball = match.BallOfPlayer(m_TargetEntity);
    m_lockinEntity = lockstep::EntityRef::None;
    if (match.PredictedGamePlayState() && m_Target && m_Ball && m_TargetEntity != lockstep::EntityRef::None) {
        // Picks the other side of the exchange. If A is followed, PrevEntity is A and TargetEntity
        // is B, the lock goes to B. If B is followed in that state, it goes to A, but only when
        // PrevPrevEntity is B as well; otherwise there is no lock.
        if (m_TargetEntity == m_Ball->PrevEntity)
            m_lockinEntity = m_Ball->TargetEntity;
        else if (m_TargetEntity == m_Ball->TargetEntity && m_TargetEntity == m_Ball->PrevPrevEntity)
            m_lockinEntity = m_Ball->PrevEntity;
    }
    const bool hasLockin = m_lockinEntity != lockstep::EntityRef::None;
    // A pause stops the follow only without a lock or during input; a locked camera without input
    // keeps moving.
    if ((!hasLockin || m_isInput) && m_isPause) return;
    const Vector3 pivot = m_Target->Position() + Vector3{0, kLockinPivotHeight, 0};
    Rig()->SetPosition(pivot);
    // The gyro takes priority over the lock, so LockinTurn cannot fight its yaw.
    if (m_useGyroSensor) {
        ApplyBase(Vector3{0, 0, -1} * (m_MaxDistance * m_distanceRatio), Quaternion::Identity());
    } else if (hasLockin) {
        LockinTurn(pivot);
    }
    if (engine::Camera* camera = m_Camera.Get())
        camera->GetTransform()->SetLocalPosition(m_BaseLocalPosition + m_ShakeNoise);
}

void CameraManager::LockinTurn(Vector3 pivot) {
    engine::Camera* camera = m_Camera.Get();
    if (!camera) return;
    const Vector3 lockPos = Match().EntityPosition(m_lockinEntity);
    Vector3 dir = (lockPos - pivot).Normalized();
    // Dropping the height keeps the turn purely horizontal, however high the locked entity stands.
    dir.y = 0;
    Rig()->SetPosition(pivot);
    // Places and aims the camera anew before its forward is read below.
    BasePlacement();
    const Vector3 f = camera->GetTransform()->Forward();
    const Vector3 flatForward{f.x, 0, f.z};
    const float angle = engine::Angle(dir, flatForward);
    // The sign tells to which side the camera looks past the locked entity and thus which way to
    // turn.
    const float sign = Vector3::Cross(dir, f).y;
    if (angle != 0 && sign != 0) {
        const float dt = engine::Time::DeltaTime();
        const float h = std::min(angle / 180.0f, 1.0f);
        // Speed and blend both grow with the angle. At 90 degrees h is 0.5, the speed 375.5 and
        // the blend rate 30; a step of 0.02 gives 7.51 degrees times 0.6, a turn of about 4.5
        // degrees.
        const float speed = 1 + 749 * h;
        const Vector3 e = Rig()->EulerAngles();
        // Derived from the current yaw without wrapping, so the blend below does not run the long
        // way round at 360.
        const float targetYaw = sign > 0 ? e.y - speed * dt : e.y + speed * dt;
        const float t = engine::Clamp01(dt * (10 + 40 * h));
        Rig()->SetEulerAngles({e.x, engine::Lerp(e.y, targetYaw, t), engine::Lerp(e.z, 0, t)});
    }
    const Vector3 e = Rig()->EulerAngles();
    // Hands the resulting angles to the manual turn methods, so the next input starts from here;
    // pitch is wrapped to suit their clamp.
    m_XRotate = engine::WrapAngle180(e.x);
    m_YRotate = e.y;
}

// ---- Shake controller -----------------------------------------------------------------------------

void CameraShakeController::Awake() {
    m_CameraManager = GetGameObject()->GetComponent<CameraManager>();
}

void CameraShakeController::TriggerShake(int shakeLevel) {
    // Levels outside the declared range are ignored.
    if (shakeLevel < 0 || shakeLevel >= declCount()) return;
    if (m_ShakingRoutine) {
        // A weaker shake does not interrupt a running stronger one; an equal or stronger one
        // restarts it.
        if (shakeLevel < runLv) return;
        // The noise is not zeroed here, because the new routine takes it over.
        StopShake(false);
    }
    runLv = shakeLevel;
    // A level without duration ends inside its first step; the id is kept only while it runs.
    const engine::RoutineId id =
        StartCoroutine(ShakeRoutine(m_ShakeLevels[static_cast<std::size_t>(shakeLevel)]));
    m_ShakingRoutine = IsRoutineRunning(id) ? id : 0;
}

void CameraShakeController::StopShake(bool reset) {
    if (m_ShakingRoutine) StopCoroutine(m_ShakingRoutine);
    // Cleared so that the next TriggerShake skips the level comparison.
    m_ShakingRoutine = 0;
    if (reset)
        if (CameraManager* manager = m_CameraManager.Get()) manager->SetShakeNoise(0, 0, 0);
}

// The level is taken by value, so the coroutine holds its own copy across the frames it is
// suspended.
engine::Routine CameraShakeController::ShakeRoutine(ShakeNoizeLevelDecl decl) {
    for (float remaining = decl.m_NoiseDuration; remaining > 0;) {
        const engine::Vector2 p = engine::Random::InsideUnitCircle();
        const float m = p.Magnitude();
        // Only the direction of the random point is used, so the offset's length equals the
        // amplitude; a point at the centre gives no offset.
        const engine::Vector2 dir = m > 1e-5f ? engine::Vector2{p.x / m, p.y / m} : engine::Vector2{};
        // Fades linearly to zero: magnitude 0.4 and duration 0.5 with 0.25 remaining give 0.2. The
        // loop is entered only with a positive duration, so the division is defined.
        const float amplitude = decl.m_NoiseMagnitude * remaining / decl.m_NoiseDuration;
        if (CameraManager* manager = m_CameraManager.Get())
            manager->SetShakeNoise(dir.x * amplitude, dir.y * amplitude, 0);
        remaining -= engine::Time::DeltaTime();
        co_await engine::NextFrame();
    }
    // The last step still left a small offset, which is removed here.
    if (CameraManager* manager = m_CameraManager.Get()) manager->SetShakeNoise(0, 0, 0);
    m_ShakingRoutine = 0;
}

}  // namespace client
