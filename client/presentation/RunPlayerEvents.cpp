// The agent view's reactions to its agent's events: state changes, scored actions, attacks, ball
// hits, interactions and equipment.

#include "client/content/CReferenceManager.h"
#include "client/flow/AccountManager.h"
#include "client/flow/ClientManager.h"
#include "client/foundation/UtilCoroutine.h"
#include "client/presentation/PlayerManager.h"
#include "client/presentation/RoomManager.h"
#include "client/presentation/RunPlayer.h"
#include "client/presentation/RunPlayerNeighbours.h"
#include "client/presentation/SimConversion.h"
#include "simulation/ItemManager.h"

namespace client {

using sim::QAgentState;
using sim::QEffectTypes;
using EActionType = Osvek::NetworkCommon::EActionType;
using VRAX::ReferenceTable::CReferenceManager;

namespace {

constexpr engine::Vector3 kRaise{0, 1, 0};

// A null or stopped runner counts as no frame, and the Success and Failed reactions then end
// before they do anything.
bool HasPredictedFrame() {
    const lockstep::Runner* game = ClientManager::DefaultRunner();
    return game && game->IsRunning();
}

// Without a room manager every room counts as shown, so a view is not hidden merely because the
// manager is absent.
bool RoomShown(std::uint8_t roomID) {
    const RoomManager* rooms = RoomManager::Instance();
    return !rooms || rooms->IsRenderRoom(roomID);
}

// The HP and attack values an item group carries: the last HP entry's current value and the last
// attack entry's base value.
struct GroupValues {
    std::int32_t hp = 0;
    std::int32_t attack = 0;
};

// Later entries overwrite earlier ones instead of adding up: HP entries of 50 and then 80 give hp
// 80. A type that is absent stays 0, and the equip reaction compares that 0 like a real value. HP
// is read from CurrItemValue1, attack from Value1.
GroupValues ValuesOf(const sim::ItemEffectGroup& group) {
    GroupValues out;
    for (const sim::ItemEffect& effect : group.groupArray) {
        if (effect.type == sim::QItemTargetValueType::HP) out.hp = effect.CurrItemValue1;
        if (effect.type == sim::QItemTargetValueType::AttackDamage) out.attack = effect.Value1;
    }
    return out;
}

// A rarity outside 1 to 4 gives nullopt, and the equip reaction then shows no rarity effect.
std::optional<QEffectTypes> RarityEffect(std::uint8_t rarity) {
    switch (rarity) {
        case 1:
            return QEffectTypes::EquipRarityCommon;
        case 2:
            return QEffectTypes::EquipRarityRare;
        case 3:
            return QEffectTypes::EquipRarityEpic;
        case 4:
            return QEffectTypes::EquipRarityLegendary;
        default:
            return std::nullopt;
    }
}

}  // namespace

// Handlers filter with this because an event may concern another agent. A view without an entity
// view owns no event, whatever Entity() would return.
bool RunPlayer::IsOwnEvent(lockstep::EntityRef entity) const {
    return m_EntityView && entity == Entity();
}

bool RunPlayer::IsCameraTarget() const {
    return RunPlayerNeighbours::Get().CameraIsTarget(Entity());
}

// Compares view pointers, while IsCameraTarget compares the entity with the camera's target. The
// two can differ when the camera follows another agent.
bool RunPlayer::IsLocalPlayer() const {
    const PlayerManager* players = PlayerManager::Instance();
    return players && players->GetLocalPlayer() == this;
}

// ---- State.

void RunPlayer::OnEventPlayerState(const sim::EventPlayerState& e) {
    // Leaving the switch by break reaches the skill clean-up at the bottom. The returns in
    // Success, Failed and default skip it.
    if (!IsOwnEvent(e.Entity)) return;
    RunPlayerNeighbours& n = RunPlayerNeighbours::Get();
    const bool isMonster = CurrentAgentType() == sim::QAgentType::Monster;
    switch (e.AgentState) {
        case QAgentState::Alive:
            m_isShow = true;
            m_isShowRoom = RoomShown(RoomID());
            InitAnimator();
            break;
        case QAgentState::Die:
            // A monster stays visible so that its death animation can be seen. Any other agent is
            // hidden at once: both flags are cleared first, then SetVisibleModel is called.
            if (isMonster) {
                SetAniTrigger(sim::QAnimationState::Die, true);
            } else {
                m_isShow = m_isShowRoom = false;
                SetVisibleModel();
            }
            if (IsCameraTarget())
                n.PlaySound(isMonster ? CommonDefine::SoundTypes::MonsterDie : CommonDefine::SoundTypes::Die);
            break;
        case QAgentState::RespawnWait:
            m_isShow = false;
            break;
        case QAgentState::Respawn:
            m_isShowRoom = RoomShown(RoomID());
            n.ShowEffect(QEffectTypes::TeleportEnd, GetTransform(), e.Entity, RoomID(), true);
            // This releases the camera pause that the teleport reaction in
            // OnEventInteractionObject set, and moves the camera's layers to the new room. A view
            // that the camera does not follow only has its own layer updated.
            if (IsCameraTarget()) {
                n.SetCameraPause(false, true);
                n.UpdateTargetLayerRoomID(RoomID());
            } else {
                n.UpdateLayer(this);
            }
            if (n.IsInGamePanelShown()) n.SetUpdateCurrRoom(RoomID(), this);
            break;
        case QAgentState::Success:
            if (!HasPredictedFrame()) return;
            if (IsCameraTarget()) n.PlaySound(CommonDefine::SoundTypes::FirstComeSuccess);
            // A success is reported at once. A failure goes through ShowResult instead, which
            // waits and turns spectating on first.
            if (IsLocalPlayer()) n.SetRoundResult(true, e.CurrAlivePlayerCount, false);
            break;
        case QAgentState::Failed:
            if (!HasPredictedFrame()) return;
            // Failed is the one case here that writes m_AgentState itself, and it does so before
            // the death trigger.
            m_AgentState = QAgentState::Failed;
            SetAniTrigger(sim::QAnimationState::Die, true);
            if (!isMonster) {
                m_isShow = m_isShowRoom = false;
                SetVisibleModel();
            }
            if (IsCameraTarget()) n.PlaySound(CommonDefine::SoundTypes::DieInGameFailed);
            if (IsLocalPlayer()) {
                UtilCoroutine::PlayCoroutine(showResult, ShowResult(false, e.CurrAlivePlayerCount, true),
                                             this);
                if (IsMine()) n.Shake(1);
            }
            break;
        default:
            return;
    }
    // Both ways of dying drop the agent's skill effects, after the case above has played its
    // animation and sound. A Failed event without a running session has already returned.
    if (e.AgentState == QAgentState::Die || e.AgentState == QAgentState::Failed) n.ClearSkillEffects(*this);
}

// Popups close immediately, then the routine waits kResultDelay before it turns spectating on and
// shows the result, in that order. The neighbours are fetched again after the wait, not held
// across the suspension.
engine::Routine RunPlayer::ShowResult(bool isSuccess, std::uint8_t aliveCount, bool isWatch) {
    RunPlayerNeighbours::Get().CloseIngameUIPopup();
    co_await engine::WaitForSeconds(kResultDelay);
    RunPlayerNeighbours& n = RunPlayerNeighbours::Get();
    n.SetSpectate(true);
    n.SetRoundResult(isSuccess, aliveCount, isWatch);
}

// ---- Actions.

void RunPlayer::OnEventPlayerAction(const sim::EventPlayerAction& e) {
    RunPlayerNeighbours& n = RunPlayerNeighbours::Get();
    // An action without a value is passed on with an empty string.
    const std::string value = e.value.value_or(std::string());
    if (!IsOwnEvent(e.Entity)) {
        // The end of the match comes with the null entity; the session sends each index once.
        if (e.ActionType == sim::QActionType::EndGame)
            n.SendPlayerActionInfoReq(e.Entity, e.PID, e.EventScoreIndex, EActionType::EndGame, value);
        return;
    }
    const EActionType type = CommonDefine::GetActionType(static_cast<std::int32_t>(e.ActionType));
    if (e.ActionType == sim::QActionType::MoveRoom || e.ActionType == sim::QActionType::GetItem) {
        // Each client reports its own player's moves and pick-ups; every client reports a bot's.
        const ClientPlayerInfo* info = PlayerInfo();
        if (!info || !info->IsValid()) return;
        // For a User the report goes on only if an account exists and owns the PID, so a missing
        // account silences it too. Actions other than these two skip this filter.
        const AccountManager* account = AccountManager::Instance_noneCreate();
        if (info->PlayerType() == Osvek::NetworkCommon::EPlayerType::User &&
            !(account && account->IsMyPID(e.PID)))
            return;
    }
    // For the local client a pick-up becomes a command and ends here, so neither the request nor
    // the result view below follows.
    if (e.ActionType == sim::QActionType::GetItem && n.IsLocalClient()) {
        n.CommandPlayerAction(e.EventScoreIndex, e.Entity, value, type);
        return;
    }
    n.SendPlayerActionInfoReq(Entity(), e.PID, e.EventScoreIndex, type, value);
    n.ShowResultView(e.PID, type, value);
}

// ---- Attacks and hits.

void RunPlayer::OnEventEventPlayerAttack(const sim::EventPlayerAttack& e) {
    if (!IsOwnEvent(e.Entity) || !m_PlayerModel) return;
    switch (e.AttackState) {
        case sim::QAttackState::Ready:
            // The inner call runs first: the view's SetAttackReady shows the range effect and
            // returns its life, and the model uses that time to decide when to release its
            // parrying trigger.
            m_PlayerModel->SetAttackReady(SetAttackReady());
            break;
        case sim::QAttackState::Attack:
            PlayAttack(e.TargetEntity, e.BallHitPos);
            if (IsMine()) RunPlayerNeighbours::Get().Shake(0);
            break;
        default:
            break;
    }
}

// Shows the ready effect at the size of the attack range and returns how long it lives, or 0
// without an agent or an effect instance. A range of 3 and a waiting time of 1.5 give the scale
// {3, 3, 3} and a life of 1.5; a waiting time of 0 gives kAttackReadyFallbackLife.
float RunPlayer::SetAttackReady() {
    if (!m_CurrAgent) return 0;
    const float range = m_CurrAgent->AttackRange.AsFloat();
    const RunPlayerNeighbours::Effect effect = RunPlayerNeighbours::Get().ShowEffect(
        QEffectTypes::AttackReady, GetTransform(), kRaise, {range, range, range},
        engine::Quaternion::Identity(), Entity(), RoomID());
    EffectLifeTime* instance = effect.Get();
    if (!instance) return 0;
    const float waiting = m_CurrAgent->AttackWatingTime.AsFloat();
    const float life = waiting > 0 ? waiting : kAttackReadyFallbackLife;
    instance->SetLifeTime(life, false, true);
    return life;
}

void RunPlayer::PlayAttack(lockstep::EntityRef target, lockstep::FPVector3 hitPos) {
    RunPlayerNeighbours& n = RunPlayerNeighbours::Get();
    SetAniTrigger(sim::QAnimationState::Attack, false);
    // The ready effect is found by type and entity, so this must be the same entity that
    // SetAttackReady showed it with.
    n.DisableEffect(QEffectTypes::AttackReady, Entity());
    n.ShowEffect(QEffectTypes::Attack, GetTransform()->Position() + kRaise, GetTransform()->Rotation(),
                 Entity(), RoomID());
    // An attack without a valid target still plays its animation and attack effect; only the hit
    // effect is left out.
    if (!target.IsValid()) return;
    // A zero hit position is read as none given, and the position of the ball's view takes its
    // place.
    std::optional<engine::Vector3> point;
    if (hitPos != lockstep::FPVector3{})
        point = ToVector3(hitPos);
    else
        point = n.BallViewPosition(target);
    // With neither a hit position nor a view of the ball there is no place to show the hit.
    if (point) n.ShowEffect(QEffectTypes::Hit, *point, target, RoomID(), true);
}

// Asks the verified frame, not the predicted one, so the answer rests on confirmed state. It is
// false without a running runner or before the item manager singleton exists, which is checked
// ahead of the item query.
bool RunPlayer::IsShockWaveAttack(lockstep::EntityRef attacker) const {
    const lockstep::Runner* game = ClientManager::DefaultRunner();
    if (!game || !game->IsRunning()) return false;
    auto& frame = static_cast<sim::Frame&>(const_cast<lockstep::Runner*>(game)->Verified());
    if (!frame.GetSingletonEntityRef<sim::ItemManager>().IsValid()) return false;
    return sim::ItemManager::ContainsType_Player(frame, attacker, sim::QItemTargetValueType::ShockWaveDamage);
}

void RunPlayer::OnEventPlayerHitBall(const sim::EventPlayerHitBall& e) {
    RunPlayerNeighbours& n = RunPlayerNeighbours::Get();
    if (!e.IsRestrictedArea && m_PlayerModel && IsOwnEvent(e.HitEntity)) {
        const engine::Vector3 at = GetTransform()->Position() + kRaise;
        const bool mine = IsMine();
        // The player's own view gets the red effect, the damage UI and a shake; any other agent
        // that is hit gets just the blue effect.
        if (mine) {
            n.ShowEffect(QEffectTypes::PlayerHitRed, at, e.HitEntity, RoomID(), true);
            n.ActivatePlayerDamageUI();
            n.Shake(1);
            // The reaction starts only from Idle or Run, so a jump or an attack in progress is not
            // cut short. The effects above appear in any state.
            if (m_CurrAniState == sim::QAnimationState::Idle || m_CurrAniState == sim::QAnimationState::Run)
                SetAniTrigger(sim::QAnimationState::Hit, false);
        } else {
            n.ShowEffect(QEffectTypes::PlayerHitBlue, at, e.HitEntity, RoomID(), true);
        }
        // Comes on top of the red or blue effect, not in place of it.
        if (IsShockWaveAttack(e.AttackerEntity))
            n.ShowEffect(QEffectTypes::PlayerItemEffect_ShockWave_Hit, at, e.HitEntity, RoomID(), true);
    }
    // Stands outside the ownership check, so this view's bar is refreshed on hits to other agents
    // and in restricted areas as well.
    n.SetPlayerHpBar(this, true);
}

// ---- Interactions.

void RunPlayer::OnEventInteractionObject(const sim::EventInteractionObject& e) {
    if (!IsOwnEvent(e.PlayerEntity)) return;
    RunPlayerNeighbours& n = RunPlayerNeighbours::Get();
    const bool isTeleportDone = e.InteractionType == sim::QInteractionType::TeleportRoom &&
                                e.InteractionState == sim::QInteractionState::Complete;
    // Shared by the two branches below: another agent that the camera follows, and the player's
    // own agent. The camera pause set here is lifted by the Respawn state event.
    auto teleport = [&] {
        n.ShowEffect(QEffectTypes::TeleportStart, GetTransform()->Position(), Entity(), RoomID(), true);
        if (IsCameraTarget()) n.SetCameraPause(true, false);
    };
    // For an agent that is not the player's own, the one interaction that matters is a finished
    // teleport while the camera follows it.
    if (!IsMine()) {
        if (isTeleportDone && IsCameraTarget()) teleport();
        return;
    }
    // From here on the agent is the player's own, and its interactions, teleports included, need
    // the in-game panel.
    if (!n.IsInGamePanel()) return;
    if (e.InteractionType == sim::QInteractionType::None) return;
    switch (e.InteractionState) {
        case sim::QInteractionState::None:
            n.SetInteraction(false);
            break;
        case sim::QInteractionState::Start:
            if (e.InteractionType == sim::QInteractionType::Box)
                n.PlaySound(CommonDefine::SoundTypes::PlayerItemBoxOpen);
            n.ActiveInteraction(e.InteractionType, e.InteractionEntity);
            break;
        case sim::QInteractionState::Complete:
            // Other completed interactions, such as a box, change nothing here.
            if (isTeleportDone) {
                n.SetInteraction(false);
                teleport();
            }
            break;
    }
}

// ---- Equipment.

void RunPlayer::OnEventEquipInGameItem(const sim::EventEquipInGameItem& e) {
    if (!IsOwnEvent(e.PlayerEntity)) return;
    RunPlayerNeighbours& n = RunPlayerNeighbours::Get();
    if (IsMine() && n.IsInGamePanel())
        n.OnItemChangeComplete(e.UniqueIndex, this, e.itemEffectGroupData_prev, e.itemEffectGroupData_new,
                               e.PlayerEntity);
    n.SetPlayerHpBar(this, false);

    const Osvek::NetworkCommon::CInGameItemInfo* record = n.GetIngameItem(e.UniqueIndex);
    // Without a record the item effects and the item update are skipped, but the panel and the HP
    // bar have already been told.
    if (!record) return;
    const std::int32_t itemID = record->ID;

    bool isSameRarity = false;
    if (const IngameItemRow row = CReferenceManager::Instance().FindRefIngameItem(itemID)) {
        // Read before SetPlayerIngameItemInfo receives the new ID below. Read after it, the new
        // item could be compared with itself.
        const IngameItemRow current = GetPlayerIngameItemRef(row->Type);
        isSameRarity = current && current->Rarity == row->Rarity;
        const auto group = CReferenceManager::Instance().FindRefItemEffectGroup(row->ItemEffectGroupID);
        if (group && m_PlayerModel) m_PlayerModel->ShowEffectAtParts(row, e.itemEffectGroupData_new, group);
    }
    const GroupValues prev = ValuesOf(e.itemEffectGroupData_prev);
    const GroupValues next = ValuesOf(e.itemEffectGroupData_new);

    SetPlayerIngameItemInfo(itemID);
    const ClientPlayerInfo* info = PlayerInfo();
    const IngameItemRow item = info ? info->GetInGameItemByID(itemID) : nullptr;
    // An item that the player info does not return after the update ends the reaction without an
    // equip effect.
    if (!item) return;
    // Equal rarity comes first, whatever the values are. Otherwise both values must hold or rise:
    // going from hp 100, attack 20 to hp 120, attack 15 shows nothing, while hp 100, attack 25
    // shows the effect of the new item's rarity.
    if (isSameRarity) {
        n.ShowEffect(QEffectTypes::EquipSame, GetTransform(), e.PlayerEntity, RoomID(), true);
    } else if (next.hp >= prev.hp && next.attack >= prev.attack) {
        if (const auto effect = RarityEffect(item->Rarity))
            n.ShowEffect(*effect, GetTransform(), e.PlayerEntity, RoomID(), true);
    }
}

// ---- Skills.

void RunPlayer::OnEventUseInGameSkill(const sim::EventUseInGameSkill& e) {
    // The skill handlers only filter by owner, then hand over this view together with the event.
    if (IsOwnEvent(e.Entity)) RunPlayerNeighbours::Get().OnUseInGameSkill(*this, e);
}

void RunPlayer::OnEventShotInGameSkill(const sim::EventShotInGameSkill& e) {
    if (IsOwnEvent(e.Entity)) RunPlayerNeighbours::Get().OnShotInGameSkill(*this, e);
}

void RunPlayer::OnEventEndInGameSkill(const sim::EventEndInGameSkill& e) {
    if (IsOwnEvent(e.Entity)) RunPlayerNeighbours::Get().OnEndInGameSkill(*this, e);
}

}  // namespace client
