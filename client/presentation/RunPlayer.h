#pragma once
// The view of one simulated agent (a player, a bot or a monster). It binds itself to the roster
// entry and character model of the agent's PID, reads the agent from the newest predicted frame
// every frame and drives the model from it (visibility, animation, speed, weapon pose, stun effect,
// hit flash), and answers what the HUD, the minimap, the camera and room visibility ask of it. Its
// reactions to the agent's events are in RunPlayerEvents.cpp.
//
// The components are copied out of the frame on every read: a rollback replaces the frame's data,
// so a pointer into it would not outlive the frame it was taken from.

#include <cstdint>
#include <optional>
#include <string>

#include "client/foundation/ClientSlots.h"
#include "client/presentation/CameraManager.h"
#include "client/presentation/ClientPlayerInfo.h"
#include "client/presentation/EffectLifeTime.h"
#include "client/presentation/EffectManager.h"
#include "client/presentation/EntityView.h"
#include "client/presentation/RunPlayerBase.h"
#include "client/presentation/RunPlayerModel.h"
#include "platform/engine/Color.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/lockstep/CharacterController3D.h"
#include "platform/lockstep/PhysicsBody3D.h"
#include "simulation/Agent.h"
#include "simulation/Events.h"
#include "simulation/Frame.h"
#include "simulation/PlayerMove.h"
#include "simulation/SkillInfo.h"

namespace client {

class RunPlayer : public RunPlayerBase, public ICameraTarget {
public:
    static constexpr std::int64_t kJumpVelocityRaw = 6553;  // 0.1 in 16.16
    static constexpr float kBindRetryInterval = 2;
    static constexpr float kHeadFallbackHeight = 2.8f;
    static constexpr float kSpawnRayHeight = 10;
    static constexpr float kSpawnTail = 0.3f;
    static constexpr float kResultDelay = 1;
    static constexpr float kAttackReadyFallbackLife = 0.1f;

    // Set on the template: the entity view on the same object.
    engine::Ref<EntityView> m_EntityView;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // ---- Entity notifications (bound to the entity view's).
    void OnEntityInstantiated(lockstep::Runner* game);
    void OnEntityDestroyed(lockstep::Runner* game);

    // ---- Getters.
    [[nodiscard]] lockstep::EntityRef Entity() const override;
    [[nodiscard]] std::int64_t PID() const override { return PlayerInfo() ? m_pid : 0; }
    // The roster entry, looked up by PID so that a cleared roster leaves nothing dangling.
    [[nodiscard]] ClientPlayerInfo* PlayerInfo() const;
    [[nodiscard]] RunPlayerModel* GetRunPlayerModel() const { return m_PlayerModel.Get(); }
    [[nodiscard]] const sim::Agent* CurrAgent() const { return m_CurrAgent ? &*m_CurrAgent : nullptr; }
    [[nodiscard]] std::string NickName() const;
    [[nodiscard]] const std::optional<Osvek::NetworkCommon::CInGameSkillInfo>* SkillInfo() const;
    [[nodiscard]] std::int32_t SkillLevel() const;
    [[nodiscard]] std::uint8_t RoomID() const override { return m_CurrAgent ? m_CurrAgent->RoomID : 0; }
    [[nodiscard]] sim::QAgentType CurrentAgentType() const {
        return m_CurrAgent ? m_CurrAgent->AgentType : sim::QAgentType::None;
    }
    [[nodiscard]] sim::QAgentState AgentState() const override { return m_AgentState; }
    [[nodiscard]] bool IsActive() const override { return !IsFinished(); }
    [[nodiscard]] bool IsFailed() const override { return m_AgentState == sim::QAgentState::Failed; }
    [[nodiscard]] bool IsDie() const { return m_AgentState == sim::QAgentState::Die; }
    [[nodiscard]] bool IsSuccess() const override { return m_AgentState == sim::QAgentState::Success; }
    [[nodiscard]] bool IsFinished() const { return IsSuccess() || IsFailed(); }
    [[nodiscard]] bool IsShow() const { return m_IsShow; }
    [[nodiscard]] bool IsRun() const { return m_Speed > 0; }
    [[nodiscard]] bool IsBound() const { return m_isActive; }
    [[nodiscard]] bool IsShowRoom() const { return m_isShowRoom; }
    [[nodiscard]] bool IsShowState() const { return m_isShow; }
    [[nodiscard]] sim::QAnimationState CurrAniState() const { return m_CurrAniState; }
    [[nodiscard]] float AutoActiveTime() const { return m_AutoActiveTime; }
    [[nodiscard]] float UnableControllTime() const;
    [[nodiscard]] float InteractionTime() const;
    [[nodiscard]] sim::QInteractionType InteractionType() const;
    // 0 on the ground or without controller, 1 rising, 2 falling.
    [[nodiscard]] int GetCharacterJumpState() const;
    [[nodiscard]] engine::Vector3 Velocity() const;
    [[nodiscard]] bool IsGrounded() const override { return !m_CurrCtrler || m_CurrCtrler->Grounded; }
    [[nodiscard]] engine::Color CharacterColor() const;
    [[nodiscard]] engine::Transform* PlayerModelTransform() const;
    // Where the HUD puts labels above the head.
    [[nodiscard]] engine::Vector3 UIHeadPos() const;
    [[nodiscard]] float PlayerHP() const;
    [[nodiscard]] float PlayerMaxHP() const;
    [[nodiscard]] float PlayerTotalHP() const;
    [[nodiscard]] bool IsStunEffectShown() const { return static_cast<bool>(m_StunEffect); }
    [[nodiscard]] engine::RoutineId ShowResultRoutine() const { return showResult; }
    // What the effect pool's events need of this view: where it stands and its skill.
    [[nodiscard]] EffectManager::EffectOwner AsEffectOwner() const;

    // ---- Operations.
    // HP, total HP and maximum HP of the verified frame; false and the outputs untouched without it.
    bool GetVerifiedHP(float& hp, float& totalHp, float& max) const;
    [[nodiscard]] float GetAttackCoolTime() const;
    [[nodiscard]] sim::InGameSkill GetCurrSKill() const;
    void GetSkillCoolTime(float& coolTime, float& baseCoolTime) const;
    [[nodiscard]] const Osvek::NetworkCommon::CInGameItemInfo* GetPlayerIngameItemInfo(
        CommonDefine::IngameItemType itemType) const;
    [[nodiscard]] IngameItemRow GetPlayerIngameItemRef(std::int32_t type) const;
    [[nodiscard]] const std::vector<std::optional<Osvek::NetworkCommon::CInGameItemInfo>>* GetPlayerItemInfo()
        const;
    void SetPlayerIngameItemInfo(std::int32_t itemID);
    void SetShow(bool isVisible) { m_isShow = isVisible; }
    void SetShowRoom(bool isVisible) { m_isShowRoom = isVisible; }
    void SetTargetPlayer();
    void ResetLayer();
    void SetAttack() { SetAniTrigger(sim::QAnimationState::Attack, false); }
    void HideEffect() { SetVisibleStunEffect(false); }
    void ClearEffects() { SetVisibleStunEffect(false); }
    void SetAniTrigger(sim::QAnimationState state, bool isInit);
    void SetSpeed(float speed, bool isInit);
    void SetWeapon(bool isWeapon, bool isInit);
    void InitAnimator();
    void SetVisibleModel();
    void SetVisibleStunEffect(bool isVisible);
    // Binds the view to its roster entry and model; called by the data-set event and the retry.
    void SetPlayerDataSet(sim::Frame* frame, lockstep::PlayerRef playerRef, lockstep::EntityRef entity);

    // ---- Agent events.
    void OnPlayerDataSet(const sim::EventPlayerDataSet& e);
    void OnEventPlayerAnimation(const sim::EventPlayerAnimation& e);
    void OnEventPlayerState(const sim::EventPlayerState& e);
    void OnEventPlayerAction(const sim::EventPlayerAction& e);
    void OnEventPlayerBlink(const sim::EventPlayerBlink&) {}
    void OnEventPlayerClientAnimation(const sim::EventPlayerClientAnimation&) {}
    void OnEventEventPlayerAttack(const sim::EventPlayerAttack& e);
    void OnEventPlayerHitBall(const sim::EventPlayerHitBall& e);
    void OnEventPlayerClientDanceAnimation(const sim::EventPlayerClientDanceAnimation&) {}
    void OnEventUseInGameSkill(const sim::EventUseInGameSkill& e);
    void OnEventShotInGameSkill(const sim::EventShotInGameSkill& e);
    void OnEventEndInGameSkill(const sim::EventEndInGameSkill& e);
    void OnEventInteractionObject(const sim::EventInteractionObject& e);
    void OnEventEquipInGameItem(const sim::EventEquipInGameItem& e);

    // The attack-ready effect; its life time in seconds, 0 when none was shown.
    float SetAttackReady();
    void PlayAttack(lockstep::EntityRef target, lockstep::FPVector3 hitPos);
    [[nodiscard]] bool IsShockWaveAttack(lockstep::EntityRef attacker) const;
    engine::Routine ShowResult(bool isSuccess, std::uint8_t aliveCount, bool isWatch);

    // ---- The camera's view of it.
    [[nodiscard]] lockstep::EntityRef CameraEntity() const override { return Entity(); }
    [[nodiscard]] std::uint8_t CameraRoomID() const override { return RoomID(); }
    [[nodiscard]] engine::Transform* CameraModel() const override { return PlayerModelTransform(); }

    // Events go to the dispatcher of this runner from creation on; none: the client's running game.
    [[nodiscard]] static lockstep::EventDispatcher*& eventSource() noexcept {
        return CurrentSlot<EventSource>().Dispatcher;
    }

private:
    struct EventSource {
        lockstep::EventDispatcher* Dispatcher = nullptr;
    };
    void Active(sim::Frame& frame);
    bool InitData(std::int64_t pid);
    [[nodiscard]] bool IsMine() const;
    [[nodiscard]] bool IsOwnEvent(lockstep::EntityRef entity) const;
    [[nodiscard]] bool IsCameraTarget() const;
    [[nodiscard]] bool IsLocalPlayer() const;
    void Hide();
    engine::Routine SpawnEffectCoroutine();

    engine::Ref<RunPlayerModel> m_PlayerModel;
    sim::QAgentState m_AgentState = sim::QAgentState::None;
    sim::QAnimationState m_CurrAniState = sim::QAnimationState::None;
    std::optional<sim::PlayerMove> m_CurrMoveInfo;
    std::optional<sim::Agent> m_CurrAgent;
    std::optional<lockstep::CharacterController3D> m_CurrCtrler;
    std::optional<lockstep::PhysicsBody3D> m_CurrPhysics;
    float m_Speed = 0;
    bool m_IsWeapon = false;
    bool m_isForceInitAni = false;
    bool m_isShow = false;
    bool m_isShowRoom = false;
    bool m_isActive = false;
    std::int64_t m_pid = 0;  // of the roster entry bound to
    float m_AutoActiveTime = -1;
    lockstep::FP m_CurrHP = lockstep::FP::FromRaw(-65536);
    bool m_IsShow = false;
    engine::RoutineId showResult = 0;
    engine::RoutineId spawnEffectCoroutine = 0;
    bool m_isStunEffect = false;
    engine::Ref<EffectLifeTime> m_StunEffect;
    lockstep::EventDispatcher* m_events = nullptr;
};

}  // namespace client
