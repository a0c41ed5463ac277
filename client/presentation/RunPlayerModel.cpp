/*
 * Drives the visible character: it follows a bound transform, turns agent states into animator
 * triggers and draws a hit overlay and a ground shadow. SetPlayerInfo binds the model to a target
 * and its agent view, and LateUpdate then copies the target's pose before it updates the shadow
 * and overlay. With a null target the model stays where the lobby or result methods place it. The
 * flash and parry routines keep their ids in members where 0 means not running, and deactivation
 * resets both. SetAnimatorController must run before clip overrides can take effect.
 */
#include "client/presentation/RunPlayerModel.h"

#include <algorithm>
#include <cmath>

#include "client/flow/AccountManager.h"
#include "client/presentation/CharacterNeighbours.h"
#include "client/presentation/PlayerManager.h"
#include "client/presentation/RunPlayerBase.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Time.h"

namespace client {

using sim::QAgentState;
using sim::QAnimationState;
using Anim = CommonDefine::ClientAnimation;

namespace {

// The triggers that a state's trigger resets, minus its exceptions.
constexpr std::string_view kMainTriggers[] = {"Run",         "Jump",  "DoubleJump", "JumpFall",
                                              "SuperJump",   "Tired", "Swim",       "Reaction",
                                              "Interaction", "Win",   "Defeat",     "Spawn"};

// Serves as both the length of the flash in seconds and its starting alpha, because HitRoutine
// writes the remaining time as the alpha.
constexpr float kHitDuration = 0.5f;
// The ray starts this far above the model's position, so a floor level with the feet is still
// below its origin.
constexpr float kShadowRayHeight = 2.0f;

bool IsDeadState(QAgentState state) {
    return state == QAgentState::Die || state == QAgentState::Failed;
}

}  // namespace

// ---- Creation and per-frame step -------------------------------------------------------------------

void RunPlayerModel::Awake() {
    // The x scale alone is kept as the shadow's full size, since UpdateShadow scales all axes
    // equally. The shadow starts hidden.
    m_Animator = GetGameObject()->GetComponent<engine::Animator>();
    if (m_objShadow) {
        if (auto* renderer = m_objShadow->GetComponent<engine::Renderer>())
            m_matShadow = renderer->material(0);
        m_OriScaleShadow = m_objShadow->GetTransform()->LocalScale().x;
        m_objShadow->SetActive(false);
    }
}

// Runs after the frame's Update calls, so the pose copied is the one the target has reached. The
// pose comes first because the shadow ray starts from the model's new position.
void RunPlayerModel::LateUpdate() {
    if (m_Target) {
        _position(m_Target->Position());
        _rotation(m_Target->Rotation());
    }
    if (m_isShowShadow) UpdateShadow();
    UpdateTargetOverlay();
}

bool RunPlayerModel::OnMessage(std::string_view name, const std::any& argument) {
    if (name != "OnRunEvent") return false;
    // The pointer form of any_cast gives null when the argument is empty or not an int, and the
    // event then counts as 0. The return value tells the sender whether the name was handled.
    const int* splint = std::any_cast<int>(&argument);
    OnRunEvent(splint ? *splint : 0);
    return true;
}

void RunPlayerModel::UpdateShadow() {
    if (!m_objShadow) return;
    const engine::Vector3 origin = _position() + engine::Vector3::Up() * kShadowRayHeight;
    // With no floor below, the shadow is hidden for this frame; the next hit shows it again.
    if (!engine::Physics::Raycast(origin, engine::Vector3{0, -1, 0}, m_HitInfo, engine::Physics::kInfinity,
                                  floorLayerMask)) {
        m_objShadow->SetActive(false);
        return;
    }
    m_objShadow->SetActive(true);
    const engine::Vector3 here = _position();
    // Lifted 0.1 above the floor so that the shadow does not coincide with the surface.
    m_objShadow->GetTransform()->SetPosition({here.x, m_HitInfo.point.y + 0.1f, here.z});
    // The shadow shrinks by 5% of its full size for each unit of distance beyond 0.5. Standing on
    // the floor gives a distance of 2, a fall of 1.5 and 92.5% of full size; a distance of 10.5
    // gives 50%, and from 20.5 on the clamp holds it at 0.
    const float fall = std::max(0.0f, m_HitInfo.distance - 0.5f);
    const float scale = std::clamp(m_OriScaleShadow * (1 - 0.05f * fall), 0.0f, m_OriScaleShadow);
    // The scale is rewritten only after it has moved by more than 0.1 from the last one applied,
    // so small height changes leave it alone.
    if (std::fabs(scale - m_CurrScaleShadow) > 0.1f) {
        m_CurrScaleShadow = scale;
        m_objShadow->GetTransform()->SetLocalScale({scale, scale, scale});
    }
}

void RunPlayerModel::UpdateTargetOverlay() {
    PlayerManager* manager = PlayerManager::Instance();
    // The red target mark is for the local player's own model; other models keep whatever overlay
    // their flash wrote.
    if (!manager || !manager->IsLocalPlayer(BoundView())) return;
    if (m_TargetEntity != lockstep::EntityRef::None) {
        const auto target = CharacterNeighbours::Get().RoomBallTarget(m_TargetEntity);
        // Being the ball's target takes precedence over a running flash: the red is written again
        // each frame, after which the flash no longer shows through.
        if (target && *target == m_TargetEntity) {
            TurnRed();
            return;
        }
    }
    // A running flash owns the overlay until it ends.
    if (m_HitCoroutine == 0) TurnNormal();
}

RunPlayerBase* RunPlayerModel::BoundView() const {
    return m_TargeRunPlayer.Get();
}

// ---- Binding and placement ---------------------------------------------------------------------------

void RunPlayerModel::SetPlayerInfo(std::int64_t pid, engine::Transform* target,
                                   lockstep::EntityRef targetEntity) {
    m_TargetEntity = targetEntity;
    m_Target = target;
    // The agent view is looked up on the target's own object. A target without one is still
    // followed, but the checks that need a view, such as the dead state or run sounds, then find
    // none.
    m_TargeRunPlayer = target ? target->GetGameObject()->GetComponent<RunPlayerBase>() : nullptr;
    m_ResultCell = nullptr;
    m_PID = pid;
}

void RunPlayerModel::SetParent(engine::Transform* tr) {
    // Unbinds even when the new parent is null, so after this call the model is inactive and
    // follows nothing.
    ClearTarget();
    if (tr) _transform()->SetParent(tr, false);
}

void RunPlayerModel::ClearTarget() {
    // The view is dropped before SetActive, which would otherwise delay hiding the model of a dead
    // agent by a second. The animator is reset while the object has not yet been switched off.
    m_Target = nullptr;
    m_TargeRunPlayer = nullptr;
    m_TargetEntity = lockstep::EntityRef::None;
    InitAnimator();
    SetActive(false);
}

void RunPlayerModel::SetActive(bool isActive) {
    // While the bound agent is dead or failed, the requested value is not applied: Deactive is
    // scheduled for one second later, which leaves time for the death animation. A repeated call
    // restarts the wait, so calls at 0 and 0.6 seconds lead to one deactivation at 1.6.
    if (const RunPlayerBase* view = BoundView(); view && IsDeadState(view->AgentState())) {
        CancelInvoke("Deactive");
        Invoke("Deactive", 1.0f, [this] { Deactive(); });
        return;
    }
    MonoBehaviourObject::SetActive(isActive);
    if (!isActive) {
        // Deactivation stopped the routines.
        m_HitCoroutine = 0;
        parryingRoutine = 0;
        // With the flash id already 0 this stops nothing; it only clears the overlay and the
        // remaining time.
        OnHitReset();
    }
}

void RunPlayerModel::SetEnableAnimator(bool isEnable) {
    if (m_Animator) m_Animator->SetEnabled(isEnable);
}

void RunPlayerModel::SetLobbyPlayerInfo(engine::Transform* trPos, bool /*isLobbyStart*/, bool isVisible) {
    // The PID is kept but the target is dropped, so LateUpdate does not overwrite the placement
    // below and SetActive applies at once, without the dead-state delay.
    SetPlayerInfo(m_PID, nullptr, lockstep::EntityRef::None);
    if (trPos) {
        _position(trPos->Position());
        _rotation(trPos->Rotation());
    }
    // Activation comes before the trigger because SetAniTrigger ignores an object that is inactive
    // in the hierarchy. With isVisible false the Idle request therefore has no effect.
    SetActive(isVisible);
    SetAniTrigger(QAnimationState::Idle);
}

void RunPlayerModel::SetInGameReady() {
    // Unbinding first lets SetActive(true) take effect even if the last agent was dead; the object
    // must be active before the Run trigger is set.
    SetPlayerInfo(m_PID, nullptr, lockstep::EntityRef::None);
    SetActive(true);
    SetAniTrigger(QAnimationState::Run);
    SetSpeed(0.5f);
}

void RunPlayerModel::SetGameEndResult(engine::Transform* trPos, bool /*isFinalWinner*/, bool /*isReward*/) {
    // Drops the target for the same reason as the lobby placement: a bound model would be moved
    // back in the next LateUpdate.
    SetPlayerInfo(m_PID, nullptr, lockstep::EntityRef::None);
    if (trPos) {
        _position(trPos->Position());
        _rotation(trPos->Rotation());
    }
    SetActive(true);
}

void RunPlayerModel::SetRotation(float value) {
    // Limits one call to 15 degrees either way and turns against the sign of the value. A value of
    // 40 turns the model by -15 degrees about y, relative to its present local rotation.
    const float degrees = std::clamp(value, -15.0f, 15.0f);
    _localrotation(_localrotation() * engine::Quaternion::Euler({0, -degrees, 0}));
}

void RunPlayerModel::OnSaveLobbyRotation(engine::Transform* trPos) {
    // Saved before the model is placed at trPos, so SetLobbyAngle brings back the earlier angles.
    // The position is not saved.
    m_LobbyRotation = _eulerAngles();
    if (trPos) {
        _position(trPos->Position());
        _rotation(trPos->Rotation());
    }
}

void RunPlayerModel::SetLobbyAngle() {
    _eulerAngles(m_LobbyRotation);
}

engine::Vector3 RunPlayerModel::UIHeadPos() const {
    return _position() + engine::Vector3::Up() * 2.8f;
}

// ---- Animation ----------------------------------------------------------------------------------

void RunPlayerModel::SetAnimatorController(bool isShadow) {
    if (!m_Animator) return;
    // Prefers the in-game controller and otherwise wraps the one the animator already uses.
    SetAnimatorController(
        isShadow, m_InGameAniController ? m_InGameAniController : m_Animator->runtimeAnimatorController());
}

void RunPlayerModel::SetAnimatorController(bool isShadow,
                                           std::shared_ptr<const engine::RuntimeAnimatorController> ctrler) {
    if (!m_Animator) return;
    m_isShowShadow = isShadow;
    if (m_objShadow) m_objShadow->SetActive(isShadow);
    // A new override controller wraps the given one, and the clip list is rebuilt from its
    // overrides. Clips set earlier through OverrideAnimation are dropped with the old list and
    // must be set again after this call.
    m_overrideController = std::make_shared<engine::AnimatorOverrideController>(std::move(ctrler));
    m_Animator->runtimeAnimatorController(m_overrideController);
    m_OverrideAnimationClips.Clear();
    for (auto& [base, over] : m_overrideController->GetOverrides())
        m_OverrideAnimationClips.pairs.emplace_back(base, over);
}

void RunPlayerModel::InitAnimator() {
    // Clears pending triggers so that none left from the previous use fires later, and restores
    // normal playback speed. The remembered states are reset even when there is no animator.
    if (engine::Animator* animator = m_Animator.Get()) {
        for (std::string_view trigger : {"Run", "Jump", "SuperJump", "DoubleJump", "JumpFall", "Swim",
                                         "Tired", "Die", "Interaction", "Attack"})
            animator->ResetTrigger(trigger);
        animator->SetInteger(Parameter_ReturnAttack, -1);
        animator->ResetTrigger(Parameter_Win);
        animator->speed = 1;
    }
    m_AniState = QAnimationState::None;
    m_SubAniState = Anim::None;
    if (m_Animator) m_Animator->SetEnabled(true);
}

// A trigger stays set until a transition consumes it, so stale ones are cleared before a new one
// is fired. The keep list spares the trigger about to fire and, for several states, a pending
// super jump. Triggers outside kMainTriggers, such as Die and Attack, are not touched.
void RunPlayerModel::ResetTriggers(std::initializer_list<std::string_view> keep) {
    engine::Animator* animator = m_Animator.Get();
    if (!animator) return;
    for (std::string_view trigger : kMainTriggers)
        if (std::find(keep.begin(), keep.end(), trigger) == keep.end()) animator->ResetTrigger(trigger);
}

void RunPlayerModel::SetAniTrigger(QAnimationState state) {
    // An inactive object returns before m_AniState changes, so the remembered state stays as it
    // was.
    if (!_activeInHierarchy()) return;
    engine::Animator* animator = m_Animator.Get();
    const auto fire = [animator](std::string_view trigger) {
        if (animator) animator->SetTrigger(trigger);
    };
    m_AniState = state;
    // Handled ahead of the attack check, so that death interrupts an attack. It also turns the
    // body particles off.
    if (state == QAnimationState::Die) {
        ResetTriggers({Parameter_SuperJump});
        fire(Parameter_Die);
        SetBodyParticles(false);
        return;
    }
    // While the attack clip plays on layer 0, other states fire no trigger, so the attack is not
    // cut off. m_AniState has already taken the new state by then.
    if (animator && animator->GetCurrentAnimatorStateInfo(0).IsName("Attack") &&
        state != QAnimationState::Attack)
        return;
    switch (state) {
        case QAnimationState::None:
        case QAnimationState::Idle:
        case QAnimationState::Run:
            ResetTriggers({Parameter_Run, Parameter_SuperJump});
            fire(Parameter_Run);
            break;
        case QAnimationState::JumpUp:
            ResetTriggers({Parameter_Jump});
            fire(Parameter_Jump);
            break;
        case QAnimationState::JumpUp2:
            ResetTriggers({Parameter_DoubleJump});
            fire(Parameter_DoubleJump);
            break;
        case QAnimationState::JumpFall:
            ResetTriggers({Parameter_JumpFall});
            fire(Parameter_JumpFall);
            break;
        case QAnimationState::Tired:
            ResetTriggers({Parameter_Tired});
            fire(Parameter_Tired);
            break;
        case QAnimationState::Attack:
            ResetTriggers({});
            // The parrying triggers are not in the main list, so they are cleared here; a leftover
            // one could otherwise pull the animator back into or out of the parry after the
            // attack.
            if (animator) {
                animator->ResetTrigger(Parameter_Parrying);
                animator->ResetTrigger(Parameter_ParryingOff);
            }
            fire(Parameter_Attack);
            break;
        case QAnimationState::SuperJump:
            ResetTriggers({Parameter_SuperJump});
            fire(Parameter_SuperJump);
            break;
        case QAnimationState::Interaction:
            ResetTriggers({Parameter_Interaction});
            fire(Parameter_Interaction);
            break;
        case QAnimationState::Hit:
            ResetTriggers({Parameter_Reaction});
            fire(Parameter_Reaction);
            break;
        case QAnimationState::Dance:
            ResetTriggers({Parameter_Win});
            fire(Parameter_Win);
            break;
        case QAnimationState::Win:
            ResetTriggers({Parameter_Win, Parameter_SuperJump});
            fire(Parameter_Win);
            break;
        case QAnimationState::Defeat:
            ResetTriggers({Parameter_Defeat, Parameter_SuperJump});
            fire(Parameter_Defeat);
            break;
        case QAnimationState::Spawn:
            ResetTriggers({Parameter_Spawn, Parameter_SuperJump});
            fire(Parameter_Spawn);
            break;
        // Already dealt with before the switch.
        case QAnimationState::Die:
            break;
    }
}

QAnimationState RunPlayerModel::SetAniTrigger(QAnimationState state, QAnimationState prevState,
                                              lockstep::EntityRef /*entity*/) {
    // Fires the trigger, then records the motion that the ReturnAttack parameter carries. The
    // result is the state the caller should remember, which for Hit and Dance is the previous one:
    // Hit during Run fires the reaction but returns Run.
    SetAniTrigger(state);
    QAnimationState remembered = state;
    switch (state) {
        case QAnimationState::Idle:
        case QAnimationState::Run:
            m_SubAniState = Anim::Run;
            break;
        case QAnimationState::JumpUp:
            m_SubAniState = Anim::Jump;
            break;
        case QAnimationState::JumpUp2:
            m_SubAniState = Anim::DoubleJump;
            break;
        case QAnimationState::JumpFall:
            m_SubAniState = Anim::JumpFall;
            break;
        case QAnimationState::SuperJump:
            m_SubAniState = Anim::SuperJump;
            break;
        case QAnimationState::Interaction:
            m_SubAniState = Anim::Interaction;
            break;
        // m_SubAniState is left alone, so ReturnAttack goes on carrying the motion from before the
        // attack.
        case QAnimationState::Attack:
            break;
        case QAnimationState::Hit:
            // Restoring the previous state keeps OnRunEvent working after a hit, since it requires
            // m_AniState to be Run.
            m_AniState = prevState;
            remembered = prevState;
            break;
        case QAnimationState::Dance:
            m_SubAniState = Anim::Dance;
            m_AniState = prevState;
            remembered = prevState;
            break;
        default:
            m_SubAniState = Anim::None;
            break;
    }
    // Runs for each state, also when the trigger itself was held back by an attack in progress, so
    // the parameter follows the latest motion.
    SetReturnAttack(static_cast<std::int32_t>(m_SubAniState));
    return remembered;
}

bool RunPlayerModel::IsAnimationPlaying(std::string_view animationName) const {
    // Checks the current state on layer 0 only; an empty name or a missing animator gives false.
    return m_Animator && !animationName.empty() &&
           m_Animator->GetCurrentAnimatorStateInfo(0).IsName(animationName);
}

void RunPlayerModel::SetSpeed(float speed) {
    // Sets the controller's Speed parameter. SetAnimationSpeed instead changes the playback rate
    // of the whole animator.
    if (m_Animator) m_Animator->SetFloat("Speed", speed);
}

void RunPlayerModel::SetWeapon(bool isWeapon) {
    if (m_Animator) m_Animator->SetFloat("Weapon", isWeapon ? 1.0f : 0.0f);
}

void RunPlayerModel::SetReturnAttack(std::int32_t value) {
    if (m_Animator) m_Animator->SetInteger(Parameter_ReturnAttack, value);
}

void RunPlayerModel::SetAnimationSpeed(float speed) {
    if (m_Animator && m_Animator->speed != speed) m_Animator->speed = speed;
}

void RunPlayerModel::SetAttackReady(float lifeTime) {
    if (!_activeInHierarchy()) return;
    if (m_Animator) m_Animator->SetTrigger(Parameter_Parrying);
    // A second ready call replaces the waiting routine, so the release time of the first one does
    // not end the new parry early.
    if (parryingRoutine != 0) StopCoroutine(parryingRoutine);
    parryingRoutine = 0;
    parryingRoutine = StartCoroutine(ParryingOffRoutine(lifeTime));
}

engine::Routine RunPlayerModel::ParryingOffRoutine(float lifeTime) {
    // The end is fixed as an absolute time: a call at 10.0 with a life of 1.5 releases the parry
    // at the first check from 11.5 on.
    const double offTime = engine::Time::PreciseTime() + lifeTime;
    co_await engine::WaitUntil([offTime] { return engine::Time::PreciseTime() >= offTime; });
    // A zero id means the parry was cancelled, as on deactivation, and no release trigger is sent.
    if (parryingRoutine != 0) {
        if (m_Animator) m_Animator->SetTrigger(Parameter_ParryingOff);
        parryingRoutine = 0;
    }
}

void RunPlayerModel::OverrideAnimation(
    CommonDefine::OverrideMotionType motion_type,
    const std::vector<std::shared_ptr<const engine::AnimationClip>>& clips) {
    // An empty list keeps the current clips; it does not restore the defaults.
    if (clips.empty()) return;
    using Motion = CommonDefine::OverrideMotionType;
    std::string_view first;
    std::string_view second;
    switch (motion_type) {
        case Motion::Run:
            first = RUN_ANISTATE;
            break;
        case Motion::Splint:
            first = SPLINT_ANISTATE;
            break;
        case Motion::Jump:
            first = JUMP0_ANISTATE, second = JUMP1_ANISTATE;
            break;
        case Motion::JumpAir:
            first = JUMPAIR_ANISTATE;
            break;
        case Motion::Landing:
            first = LANDING0_ANISTATE, second = LANDING1_ANISTATE;
            break;
        case Motion::Idle:
            first = IDLE_ANISTATE;
            break;
        case Motion::Reaction:
            first = REACTION_ANISTATE;
            break;
        case Motion::Swim:
            first = SWIM_ANISTATE;
            break;
        case Motion::WinPose:
            first = RESULT_WIN_ANISTATE;
            break;
        default:
            return;
    }
    // Jump and Landing have two animator states. With two clips each state gets its own; with one
    // clip only the first state changes and the second keeps what it had.
    m_OverrideAnimationClips.Set(first, clips[0]);
    if (!second.empty() && clips.size() > 1) m_OverrideAnimationClips.Set(second, clips[1]);
    RefreshAnimations();
}

void RunPlayerModel::RefreshAnimations() {
    // Before SetAnimatorController has created the override controller, clips stay in the list and
    // are not applied.
    if (!m_overrideController) return;
    std::vector<engine::AnimatorOverrideController::Override> overrides(
        m_OverrideAnimationClips.pairs.begin(), m_OverrideAnimationClips.pairs.end());
    m_overrideController->ApplyOverrides(overrides);
}

void RunPlayerModel::SetBodyParticles(bool is_on) {
    for (const auto& particle : m_listAliveParticles)
        if (particle) particle->SetActive(is_on);
}

void RunPlayerModel::OnRunEvent(std::int32_t splint) {
    const RunPlayerBase* view = BoundView();
    // Run sounds need a grounded agent in the Run state, so an event from a clip that is still
    // blending out in the air is silent.
    if (!view || !view->IsGrounded() || m_AniState != QAnimationState::Run) return;
    // Only the agent that the camera follows is heard, in the room its view reports; a nonzero
    // argument selects the splint clip.
    if (!CharacterNeighbours::Get().CameraIsTarget(m_TargetEntity)) return;
    CharacterNeighbours::Get().PlayEffectClip(splint != 0 ? m_clipSplint : m_clipRun, view->RoomID());
}

// ---- Overlay and layers -------------------------------------------------------------------------------

void RunPlayerModel::CreateHitMat() {
    // Gives each eligible renderer its own clone of the red material as an extra last slot. The
    // old clones are set aside first so that they can be recognised by pointer and removed from
    // the slots. Without m_MatRed the list stays empty and WriteOverlay has nothing to colour.
    const std::vector<std::shared_ptr<engine::Material>> previous = std::move(m_listHitMats);
    m_listHitMats.clear();
    if (!m_MatRed) return;
    // Inactive renderers count too: match models are dressed while hidden.
    for (engine::Renderer* renderer : GetGameObject()->GetComponentsInChildren<engine::Renderer>(true)) {
        // Particles and the shadow get no overlay, so a flash does not tint them.
        if (renderer->GetKind() == engine::Renderer::Kind::Particle) continue;
        if (m_objShadow && renderer->GetGameObject() == m_objShadow.Get()) continue;
        // An overlay of an earlier outfit (kept by an item) is replaced, not stacked.
        auto slots = renderer->sharedMaterials();
        std::erase_if(slots, [&previous](const auto& m) {
            return std::find(previous.begin(), previous.end(), m) != previous.end();
        });
        auto clone = engine::Material::Clone(*m_MatRed);
        slots.push_back(clone);
        renderer->sharedMaterials(std::move(slots));
        m_listHitMats.push_back(std::move(clone));
    }
}

void RunPlayerModel::WriteOverlay(engine::Color color) {
    for (const auto& clone : m_listHitMats)
        if (clone && clone->HasProperty("_BaseColor")) clone->SetColor("_BaseColor", color);
}

engine::Color RunPlayerModel::HitColor() const {
    // Red marks the account's own player, blue everyone else; without an account the colour is
    // blue. The PID comes from SetPlayerInfo, so it must be set before a flash starts.
    const AccountManager* account = AccountManager::Instance();
    return account && account->IsMyPID(m_PID) ? m_HitColorRed : m_HitColorBlue;
}

void RunPlayerModel::SetHit() {
    // Set before the routine starts, because its loop runs on this value. A hit during a flash
    // only refills the time: hits at 0 and 0.3 seconds make one flash that ends at about 0.8.
    m_CurrHitDuration = kHitDuration;
    if (m_HitCoroutine != 0 || !_activeInHierarchy()) return;
    // Marked before the first step runs, so that the late overlay already leaves it alone.
    m_HitCoroutine = ~engine::RoutineId{0};
    m_HitCoroutine = StartCoroutine(HitRoutine());
}

engine::Routine RunPlayerModel::HitRoutine() {
    // The colour is chosen once for the whole flash. The remaining time is the alpha, so the
    // overlay starts at 0.5 and stands at 0.3 after 0.2 seconds.
    const engine::Color hit = HitColor();
    while (m_CurrHitDuration > 0) {
        WriteOverlay({hit.r, hit.g, hit.b, m_CurrHitDuration});
        co_await engine::NextFrame();
        m_CurrHitDuration -= engine::Time::DeltaTime();
    }
    // The last step can take the time below 0, so an exact alpha of 0 is written. Clearing the id
    // then hands the overlay back to UpdateTargetOverlay.
    WriteOverlay({hit.r, hit.g, hit.b, 0});
    m_CurrHitDuration = 0;
    m_HitCoroutine = 0;
}

void RunPlayerModel::OnHitReset() {
    // Stops the routine before the alpha is cleared, so that it cannot write the overlay again
    // afterwards.
    if (m_HitCoroutine != 0) StopCoroutine(m_HitCoroutine);
    const engine::Color hit = HitColor();
    WriteOverlay({hit.r, hit.g, hit.b, 0});
    m_CurrHitDuration = 0;
    m_HitCoroutine = 0;
}

void RunPlayerModel::TurnRed() {
    WriteOverlay({m_HitColorRed.r, m_HitColorRed.g, m_HitColorRed.b, 0.5f});
}

void RunPlayerModel::TurnNormal() {
    // Hides the overlay through alpha 0 and leaves the material slots in place.
    WriteOverlay({m_HitColorRed.r, m_HitColorRed.g, m_HitColorRed.b, 0});
}

void RunPlayerModel::SetTargetLayer() {
    SetLayerChange(CommonDefine::Layer_PlayeWithPostRender);
}

void RunPlayerModel::ResetLayer() {
    SetLayerChange(CommonDefine::Layer_Player);
}

void RunPlayerModel::SetLayerChange(std::string_view layerName) {
    const int layer = engine::Layers::NameToLayer(layerName);
    // An unknown layer name gives a negative index and is ignored, and so is the layer already
    // set, which avoids walking the hierarchy again. Inactive children are included, so hidden
    // parts are on the right layer when they appear.
    if (layer < 0 || layer == m_CurrLayer) return;
    m_CurrLayer = layer;
    for (engine::Transform* t : GetGameObject()->GetComponentsInChildren<engine::Transform>(true))
        t->GetGameObject()->SetLayer(layer);
}

}  // namespace client
