/*
 * Turns the state of a simulated agent into calls on its character model. Binding comes first: the
 * data-set event or the retry in Update leads through SetPlayerDataSet and Active to InitData,
 * which supplies the model and the PID. From then on Update copies the components, works out
 * visibility, speed, hits and stun, and passes on what changed. Events reach the same setters
 * between updates, so the cached speed, weapon and animation state are shared by both paths. The
 * getters answer from the last copies and fall back to defaults before there are any.
 */
#include "client/presentation/RunPlayer.h"

#include "client/flow/AccountManager.h"
#include "client/flow/ClientManager.h"
#include "client/foundation/TimeHelper.h"
#include "client/foundation/UtilCoroutine.h"
#include "client/presentation/PlayerManager.h"
#include "client/presentation/RoomManager.h"
#include "client/presentation/RunPlayerNeighbours.h"
#include "client/presentation/SimConversion.h"
#include "platform/engine/Physics.h"
#include "simulation/PlayerData.h"

namespace client {

using sim::QAnimationState;

namespace {

sim::Frame* PredictedFrame() {
    lockstep::Runner* game = ClientManager::DefaultRunner();
    return game && game->IsRunning() ? static_cast<sim::Frame*>(&game->Predicted()) : nullptr;
}

sim::Frame* VerifiedFrame() {
    lockstep::Runner* game = ClientManager::DefaultRunner();
    return game && game->IsRunning() ? static_cast<sim::Frame*>(&game->Verified()) : nullptr;
}

// Returns a copy, or nothing if the entity lacks the component. The frame is read through const so
// that the view cannot write to simulation state.
template <class T>
std::optional<T> Read(sim::Frame& frame, lockstep::EntityRef entity) {
    if (const T* p = std::as_const(frame).GetPointer<T>(entity)) return *p;
    return std::nullopt;
}

}  // namespace

void RunPlayer::Awake() {
    if (!m_EntityView) m_EntityView = GetComponent<EntityView>();
    if (EntityView* view = m_EntityView.Get()) {
        view->OnEntityInstantiated.Add([this](lockstep::Runner* game) { OnEntityInstantiated(game); });
        view->OnEntityDestroyed.Add([this](lockstep::Runner* game) { OnEntityDestroyed(game); });
    }
    m_events = eventSource();
    // A dispatcher set through eventSource() wins over the default runner's. With neither, nothing
    // is subscribed and only the retry in Update can bind the view.
    if (!m_events && ClientManager::DefaultRunner()) m_events = &ClientManager::DefaultRunner()->Events();
    if (!m_events) return;
    lockstep::EventDispatcher& d = *m_events;
    // The handlers capture a raw `this`, which is also the subscription key: the single
    // Unsubscribe(this) in OnDestroy removes them all, and without it the dispatcher would call
    // into a destroyed view.
    d.Subscribe<sim::EventPlayerDataSet>(this, [this](const auto& e) { OnPlayerDataSet(e); });
    d.Subscribe<sim::EventPlayerAnimation>(this, [this](const auto& e) { OnEventPlayerAnimation(e); });
    d.Subscribe<sim::EventPlayerState>(this, [this](const auto& e) { OnEventPlayerState(e); });
    d.Subscribe<sim::EventPlayerAction>(this, [this](const auto& e) { OnEventPlayerAction(e); });
    d.Subscribe<sim::EventPlayerBlink>(this, [this](const auto& e) { OnEventPlayerBlink(e); });
    d.Subscribe<sim::EventPlayerClientAnimation>(this,
                                                 [this](const auto& e) { OnEventPlayerClientAnimation(e); });
    d.Subscribe<sim::EventPlayerAttack>(this, [this](const auto& e) { OnEventEventPlayerAttack(e); });
    d.Subscribe<sim::EventPlayerHitBall>(this, [this](const auto& e) { OnEventPlayerHitBall(e); });
    d.Subscribe<sim::EventPlayerClientDanceAnimation>(
        this, [this](const auto& e) { OnEventPlayerClientDanceAnimation(e); });
    d.Subscribe<sim::EventUseInGameSkill>(this, [this](const auto& e) { OnEventUseInGameSkill(e); });
    d.Subscribe<sim::EventShotInGameSkill>(this, [this](const auto& e) { OnEventShotInGameSkill(e); });
    d.Subscribe<sim::EventEndInGameSkill>(this, [this](const auto& e) { OnEventEndInGameSkill(e); });
    d.Subscribe<sim::EventInteractionObject>(this, [this](const auto& e) { OnEventInteractionObject(e); });
    d.Subscribe<sim::EventEquipInGameItem>(this, [this](const auto& e) { OnEventEquipInGameItem(e); });
}

void RunPlayer::OnDestroy() {
    if (m_events) m_events->Unsubscribe(this);
    m_events = nullptr;
    RunPlayerNeighbours::Get().DestroySkill(*this);
}

lockstep::EntityRef RunPlayer::Entity() const {
    const EntityView* view = m_EntityView.Get();
    return view ? view->EntityRef : lockstep::EntityRef::None;
}

ClientPlayerInfo* RunPlayer::PlayerInfo() const {
    // Until the view is bound there is no entry, so the getters built on this give their defaults:
    // PID 0, an empty name, skill level 1.
    if (!m_isActive) return nullptr;
    const PlayerManager* players = PlayerManager::Instance();
    return players ? players->GetPlayerInfo(m_pid) : nullptr;
}

std::string RunPlayer::NickName() const {
    const ClientPlayerInfo* info = PlayerInfo();
    return info ? info->NickName() : std::string();
}

const std::optional<Osvek::NetworkCommon::CInGameSkillInfo>* RunPlayer::SkillInfo() const {
    const ClientPlayerInfo* info = PlayerInfo();
    return info ? &info->SkillInfo() : nullptr;
}

std::int32_t RunPlayer::SkillLevel() const {
    const ClientPlayerInfo* info = PlayerInfo();
    return info ? info->SkillLevel() : 1;
}

EffectManager::EffectOwner RunPlayer::AsEffectOwner() const {
    EffectManager::EffectOwner owner;
    owner.transform = GetTransform();
    // Two checks: the pointer is null without a roster entry, and the optional behind it is empty
    // when the entry has no skill.
    if (const auto* skill = SkillInfo(); skill && *skill) owner.skillID = (*skill)->SkillID;
    owner.skillLevel = SkillLevel();
    return owner;
}

// ---- Per frame.

void RunPlayer::Update() {
    if (!m_EntityView) return;
    sim::Frame* frame = PredictedFrame();
    if (!frame) return;
    const lockstep::EntityRef entity = Entity();
    auto agent = Read<sim::Agent>(*frame, entity);
    if (!agent) return;
    // If a later read fails, Update returns before this line, so the getters go on answering from
    // the last copy.
    m_CurrAgent = agent;

    if (!m_isActive) {
        if (m_AutoActiveTime > 0) m_AutoActiveTime -= TimeHelper::CheckDeltaTime();
        // Due at zero too: a count-down that lands exactly on 0 must still retry.
        if (m_AutoActiveTime <= 0) {
            // Rearmed before the checks below, so a missing or mismatched PlayerData costs one try
            // per interval rather than one per frame. The field starts at -1, which makes the
            // first try due at once unless OnEntityInstantiated has set the interval.
            m_AutoActiveTime = kBindRetryInterval;
            if (!m_CurrAgent->PlayerDataEntity.IsValid()) return;
            if (const auto data = Read<sim::PlayerData>(*frame, m_CurrAgent->PlayerDataEntity)) {
                // The player data must point back at this entity; otherwise it belongs to another
                // agent and must not be bound here.
                if (data->AgentEntity != entity) return;
                if (!m_CurrAgent->IsFinished()) SetPlayerDataSet(frame, data->PlayerRef, data->AgentEntity);
            }
        }
    }

    if (!m_PlayerModel) return;
    auto move = Read<sim::PlayerMove>(*frame, entity);
    auto ctrler = Read<lockstep::CharacterController3D>(*frame, entity);
    auto body = Read<lockstep::PhysicsBody3D>(*frame, entity);
    // The three copies are stored together or not at all, so the getters do not mix components of
    // different frames.
    if (!move || !ctrler || !body) return;
    m_CurrMoveInfo = move;
    m_CurrCtrler = ctrler;
    m_CurrPhysics = body;

    // m_IsShow is what was last applied, the other two are what is wanted. The model is switched
    // only when they differ, for example when the room becomes visible.
    if (m_IsShow != (m_isShow && m_isShowRoom)) SetVisibleModel();
    m_AgentState = m_CurrAgent->AgentState;

    // Not a real velocity but a switch for the model: 1 while the last move direction is non-zero,
    // 0 otherwise or in Idle.
    float speed = 0;
    if (m_CurrAniState != QAnimationState::Idle)
        speed = m_CurrMoveInfo->PrevDir == lockstep::FPVector3{} ? 0.0f : 1.0f;

    if (!m_isShow) return;
    bool isHit = false;
    // The start value, -65536 raw or -1, marks that no HP has been seen, so the first reading only
    // sets the baseline. After that 100 to 80 is a hit, while 80 to 100 just moves the baseline.
    if (m_CurrHP.RawValue < 0) {
        m_CurrHP = m_CurrAgent->HP;
    } else if (m_CurrHP != m_CurrAgent->HP) {
        isHit = m_CurrAgent->HP < m_CurrHP;
        m_CurrHP = m_CurrAgent->HP;
    }

    RunPlayerModel* model = m_PlayerModel.Get();
    // The HP baseline has already moved by now, so damage taken while the model is inactive causes
    // no late hit flash.
    if (!model->GetGameObject()->ActiveInHierarchy()) return;
    // The force flag carries speed and weapon past the equality checks in their setters. It is
    // cleared only after the animation has been sent too, so all three reach a model that has just
    // been shown.
    SetSpeed(speed, m_isForceInitAni);
    SetWeapon(m_CurrAgent->IsEquipWeapon(), m_isForceInitAni);
    if (m_isForceInitAni || model->AniState() != m_CurrAniState) {
        SetAniTrigger(m_CurrAniState, true);
        m_isForceInitAni = false;
    }
    model->SetAnimationSpeed(1);
    // Control type None ends the stun effect, and a running timer starts it. With the timer at
    // zero and another control type, the effect stays as it is.
    if (m_CurrMoveInfo->ControllType == sim::QPlayerControllType::None) {
        if (m_StunEffect) SetVisibleStunEffect(false);
    } else if (m_CurrMoveInfo->UnableControllTimer > lockstep::FP{} && !m_StunEffect) {
        SetVisibleStunEffect(true);
    }
    if (isHit) model->SetHit();
}

// ---- Binding.

void RunPlayer::SetPlayerDataSet(sim::Frame* frame, lockstep::PlayerRef playerRef,
                                 lockstep::EntityRef entity) {
    // Both the event and the retry may call this for the same agent. The bound flag makes the
    // second call harmless, and the entity check drops events meant for other views, since each
    // view receives them all.
    if (!frame || m_isActive || !m_EntityView || entity != Entity()) return;
    InitAnimator();
    // Makes the retry due at the next Update if Active cannot bind yet. Once bound, Update no
    // longer looks at the count-down.
    m_AutoActiveTime = -1;
    Active(*frame);
    PlayerManager* players = PlayerManager::Instance();
    if (players && playerRef == lockstep::PlayerRef(players->LocalPlayerID())) players->SetLocalPlayer(this);
    RunPlayerNeighbours::Get().AddPlayerHpBar(this);
}

void RunPlayer::Active(sim::Frame& frame) {
    if (m_isActive || !m_EntityView) return;
    const auto agent = Read<sim::Agent>(frame, Entity());
    // A PID of 0 means there is no roster entry to look up yet, so the view stays unbound.
    if (!agent || agent->PID == 0) return;
    if (!InitData(agent->PID)) return;
    m_isShow = true;
    if (PlayerManager* players = PlayerManager::Instance()) players->AddRunPlayer(this);
    // PlayerInfo and PID answer from here on. IsMine below relies on m_pid, which InitData has
    // just set.
    m_isActive = true;
    if (IsMine()) {
        // The user's own character is shown whatever room it is in; others follow the room
        // manager, or are shown if there is none.
        m_isShowRoom = true;
        UtilCoroutine::PlayCoroutine(spawnEffectCoroutine, SpawnEffectCoroutine(), this);
    } else {
        const RoomManager* rooms = RoomManager::Instance();
        m_isShowRoom = !rooms || rooms->IsRenderRoom(RoomID());
    }
}

bool RunPlayer::InitData(std::int64_t pid) {
    PlayerManager* players = PlayerManager::Instance();
    if (!players || !players->GetPlayerInfo(pid)) return false;
    // Everything that can fail comes before the first assignment, so a failed try leaves the model
    // and m_pid as they were.
    RunPlayerModel* model = players->GetorAddRunPlayerModel(pid);
    if (!model) return false;
    m_PlayerModel = model;
    m_pid = pid;
    model->SetPlayerInfo(pid, GetTransform(), Entity());
    return true;
}

bool RunPlayer::IsMine() const {
    const AccountManager* account = AccountManager::Instance_noneCreate();
    return account && m_pid != 0 && account->IsMyPID(m_pid);
}

// ---- Visibility and animation.

void RunPlayer::SetVisibleModel() {
    // The model is shown only if both flags are set; in the other three cases m_IsShow becomes
    // false and Hide runs.
    if (m_isShow) {
        m_IsShow = m_isShowRoom;
        if (m_isShowRoom) {
            // The next pass through the animation code in Update then resends speed, weapon and
            // animation even if the cached values are unchanged.
            m_isForceInitAni = true;
            if (RunPlayerModel* model = m_PlayerModel.Get()) {
                model->SetActive(true);
                model->SetEnableAnimator(true);
            }
            // Starts from no effect; when Update made this call, its stun check later in the same
            // pass can show the effect again if the timer still runs.
            SetVisibleStunEffect(false);
            if (RunPlayerModel* model = m_PlayerModel.Get()) model->OnHitReset();
            return;
        }
    } else {
        m_IsShow = false;
    }
    Hide();
}

void RunPlayer::Hide() {
    if (RunPlayerModel* model = m_PlayerModel.Get()) model->SetActive(false);
    SetVisibleStunEffect(false);
}

void RunPlayer::SetAniTrigger(QAnimationState state, bool isInit) {
    // Interaction and Attack may be triggered again while already current, so that repeated
    // attacks each play; other repeats are dropped unless forced.
    if (!isInit && state == m_CurrAniState && state != QAnimationState::Interaction &&
        state != QAnimationState::Attack)
        return;
    RunPlayerModel* model = m_PlayerModel.Get();
    if (!model) {
        // Without a model the state is only remembered; Update sends it once a model is there and
        // reports a different state.
        m_CurrAniState = state;
        return;
    }
    // The model has the last word: the state it returns may differ from the one asked for, and the
    // double-jump effect depends on the returned one.
    m_CurrAniState = model->SetAniTrigger(state, m_CurrAniState, Entity());
    if (m_CurrAniState == QAnimationState::JumpUp2)
        RunPlayerNeighbours::Get().ShowEffect(sim::QEffectTypes::DoubleJump, GetTransform()->Position(),
                                              Entity(), RoomID(), true);
}

void RunPlayer::SetSpeed(float speed, bool isInit) {
    RunPlayerModel* model = m_PlayerModel.Get();
    // Without a model the cached value is left alone, so m_Speed holds only what a model was given
    // or what InitAnimator reset.
    if (!model || (!isInit && speed == m_Speed)) return;
    m_Speed = speed;
    model->SetSpeed(speed);
}

void RunPlayer::SetWeapon(bool isWeapon, bool isInit) {
    RunPlayerModel* model = m_PlayerModel.Get();
    if (!model || (!isInit && isWeapon == m_IsWeapon)) return;
    m_IsWeapon = isWeapon;
    model->SetWeapon(isWeapon);
}

void RunPlayer::InitAnimator() {
    // The model may still be missing, as on the first binding; then only the cached values are
    // reset.
    if (RunPlayerModel* model = m_PlayerModel.Get()) model->InitAnimator();
    m_Speed = 0;
    m_IsWeapon = false;
    SetSpeed(0, true);
    SetAniTrigger(QAnimationState::Idle, true);
}

void RunPlayer::SetVisibleStunEffect(bool isVisible) {
    m_isStunEffect = isVisible;
    RunPlayerNeighbours& n = RunPlayerNeighbours::Get();
    // The reference ensures a single effect at a time, so repeated calls with the same value are
    // harmless. It is cleared after disabling so that the next stun asks for a new effect.
    if (isVisible && !m_StunEffect) {
        m_StunEffect = n.ShowEffect(sim::QEffectTypes::Stun, GetTransform(), Entity(), RoomID(), true);
    } else if (!isVisible && m_StunEffect) {
        n.DisableEffect(m_StunEffect.Get());
        m_StunEffect = nullptr;
    }
}

void RunPlayer::OnPlayerDataSet(const sim::EventPlayerDataSet& e) {
    SetPlayerDataSet(PredictedFrame(), e.Player, e.Entity);
}

void RunPlayer::OnEventPlayerAnimation(const sim::EventPlayerAnimation& e) {
    if (!m_EntityView || e.Entity != Entity()) return;
    if (!m_PlayerModel && !PredictedFrame()) return;
    SetSpeed(e.fValue.AsFloat(), false);
    SetAniTrigger(e.AniState, false);
}

// ---- Entity notifications.

void RunPlayer::OnEntityInstantiated(lockstep::Runner* /*game*/) {
    InitAnimator();
    // Gives the data-set event a full interval to bind the view before Update tries by itself.
    m_AutoActiveTime = kBindRetryInterval;
}

void RunPlayer::OnEntityDestroyed(lockstep::Runner* game) {
    RunPlayerNeighbours& n = RunPlayerNeighbours::Get();
    // PID() needs the roster entry, so the panel is told before the player is removed below.
    if (game && game->IsRunning() && m_PlayerModel && n.IsInGamePanelShown())
        n.OnPlayerEntityDestroyed(PID());
    if (RunPlayerModel* model = m_PlayerModel.Get()) model->ClearTarget();
    SetVisibleStunEffect(false);
    if (PlayerManager* players = PlayerManager::Instance(); players && m_isActive)
        players->RemoveInGamePlayer(m_pid);
}

engine::Routine RunPlayer::SpawnEffectCoroutine() {
    if (RunPlayerModel* model = m_PlayerModel.Get()) {
        engine::RaycastHit hit;
        // The ray starts 10 above the character and goes down, so the floor is found even if the
        // position lies slightly below it. Without a hit no effect is shown.
        const engine::Vector3 from = GetTransform()->Position() + engine::Vector3{0, kSpawnRayHeight, 0};
        if (engine::Physics::Raycast(from, engine::Vector3{0, -1, 0}, hit, engine::Physics::kInfinity,
                                     model->floorLayerMask))
            RunPlayerNeighbours::Get().ShowEffect(sim::QEffectTypes::PlayerSpawn, hit.point, Entity(),
                                                  RoomID(), true);
    }
    // The model pointer is not used after this wait, so the model may go away meanwhile.
    co_await engine::WaitForSeconds(kSpawnTail);
}

// ---- Derived values.

float RunPlayer::UnableControllTime() const {
    return m_CurrMoveInfo ? m_CurrMoveInfo->UnableControllTimer.AsFloat() : 0.0f;
}

float RunPlayer::InteractionTime() const {
    return m_CurrAgent ? m_CurrAgent->InteractionTimer.AsFloat() : 0.0f;
}

sim::QInteractionType RunPlayer::InteractionType() const {
    return m_CurrAgent ? m_CurrAgent->InteractionType : sim::QInteractionType::None;
}

int RunPlayer::GetCharacterJumpState() const {
    if (!m_CurrCtrler || m_CurrCtrler->Grounded) return 0;
    const std::int64_t v = m_CurrCtrler->Velocity.Y.RawValue;
    // Worked cases in the air: a controller speed of 2 is above the 0.1 threshold and gives 1;
    // exactly the threshold gives 0. Below it the sum with the body's speed decides: 0.05 + 0.2 is
    // rising, -3 + 0 is falling, and a sum of exactly 0 counts as falling.
    if (v > kJumpVelocityRaw) return 1;
    if (v == kJumpVelocityRaw) return 0;
    const float body = m_CurrPhysics ? m_CurrPhysics->Velocity.Y.AsFloat() : 0.0f;
    return body + m_CurrCtrler->Velocity.Y.AsFloat() > 0 ? 1 : 2;
}

engine::Vector3 RunPlayer::Velocity() const {
    return m_CurrPhysics ? ToVector3(m_CurrPhysics->Velocity) : engine::Vector3{};
}

engine::Color RunPlayer::CharacterColor() const {
    const RunPlayerModel* model = m_PlayerModel.Get();
    return model ? model->CharacterColor() : engine::Color{1, 1, 1, 1};
}

engine::Transform* RunPlayer::PlayerModelTransform() const {
    const RunPlayerModel* model = m_PlayerModel.Get();
    return model ? model->GetTransform() : nullptr;
}

engine::Vector3 RunPlayer::UIHeadPos() const {
    const engine::Vector3 pos = GetTransform()->Position();
    // Once movement data exists the height is three player radii, so a radius of 0.5 gives 1.5.
    // Without a running game the radius is 0 and the label sits at the character's position.
    if (m_CurrMoveInfo) {
        const sim::Frame* frame = PredictedFrame();
        const float radius = frame ? frame->Run().Common.OriPlayerRadius.AsFloat() : 0.0f;
        return pos + engine::Vector3{0, 3 * radius, 0};
    }
    if (const RunPlayerModel* model = m_PlayerModel.Get()) return model->UIHeadPos();
    return pos + engine::Vector3{0, kHeadFallbackHeight, 0};
}

float RunPlayer::PlayerHP() const {
    return m_CurrAgent ? m_CurrAgent->HP.AsFloat() : 0.0f;
}
float RunPlayer::PlayerMaxHP() const {
    return m_CurrAgent ? m_CurrAgent->MaxHP.AsFloat() : 0.0f;
}
float RunPlayer::PlayerTotalHP() const {
    return m_CurrAgent ? m_CurrAgent->CurrTotalHP().AsFloat() : 0.0f;
}

bool RunPlayer::GetVerifiedHP(float& hp, float& totalHp, float& max) const {
    // PlayerHP and its siblings use the copy of the predicted frame, which a rollback may still
    // correct; the verified frame is final. The outputs are written only after both checks.
    sim::Frame* frame = VerifiedFrame();
    if (!frame) return false;
    const auto agent = Read<sim::Agent>(*frame, Entity());
    if (!agent) return false;
    hp = agent->HP.AsFloat();
    totalHp = agent->CurrTotalHP().AsFloat();
    max = agent->MaxHP.AsFloat();
    return true;
}

float RunPlayer::GetAttackCoolTime() const {
    return m_CurrAgent ? m_CurrAgent->AttackCoolTime.AsFloat() : 0.0f;
}

sim::InGameSkill RunPlayer::GetCurrSKill() const {
    return m_CurrAgent ? m_CurrAgent->CurrSkill : sim::InGameSkill{};
}

void RunPlayer::GetSkillCoolTime(float& coolTime, float& baseCoolTime) const {
    coolTime = m_CurrAgent ? m_CurrAgent->GetSkillCoolTime() : 0.0f;
    // The base is 1 rather than 0 without an agent, so a caller may divide by it and gets 0 / 1 =
    // 0.
    baseCoolTime = m_CurrAgent ? m_CurrAgent->GetSkillBaseCoolTime() : 1.0f;
}

const Osvek::NetworkCommon::CInGameItemInfo* RunPlayer::GetPlayerIngameItemInfo(
    CommonDefine::IngameItemType itemType) const {
    const ClientPlayerInfo* info = PlayerInfo();
    return info ? info->GetEquipIngameItemInfo(itemType) : nullptr;
}

IngameItemRow RunPlayer::GetPlayerIngameItemRef(std::int32_t type) const {
    const ClientPlayerInfo* info = PlayerInfo();
    return info ? info->GetIngameItemRef(type) : nullptr;
}

const std::vector<std::optional<Osvek::NetworkCommon::CInGameItemInfo>>* RunPlayer::GetPlayerItemInfo()
    const {
    const ClientPlayerInfo* info = PlayerInfo();
    return info ? info->GetPlayerItemInfo() : nullptr;
}

void RunPlayer::SetPlayerIngameItemInfo(std::int32_t itemID) {
    // The roster entry and the model are updated independently; either may be missing without
    // stopping the other.
    if (ClientPlayerInfo* info = PlayerInfo()) info->SetIngameItem(itemID);
    if (RunPlayerModel* model = m_PlayerModel.Get()) model->LoadItem(itemID);
}

void RunPlayer::SetTargetPlayer() {
    if (RunPlayerModel* model = m_PlayerModel.Get()) model->SetTargetLayer();
}

void RunPlayer::ResetLayer() {
    if (RunPlayerModel* model = m_PlayerModel.Get()) model->ResetLayer();
}

}  // namespace client
