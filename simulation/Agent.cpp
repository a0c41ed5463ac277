/*
 * Carries one agent through a match: spawning, per-tick input, attack and skill timers, damage,
 * equipment, elimination and success. Update is the tick entry; it lets UpdateState settle the
 * life state first, then feeds PlayerMove's input to the skill, attack and interaction steps.
 * Physics contacts and ball hits arrive from outside the tick method and end in SetDamage or
 * OutRange, which lead to SetDie when the agent is out. SetAgentState is the common gate for state
 * changes, with their side effects and the event that reports them. Equipment feeds the same
 * fields that combat reads: AttackDamage, HP_Additional and the shock wave pair.
 */
#include "simulation/Agent.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "simulation/Ball.h"
#include "simulation/CommonDefine.h"
#include "simulation/DropInGameItem.h"
#include "simulation/Frame.h"
#include "simulation/ItemBox.h"
#include "simulation/ItemManager.h"
#include "simulation/PlayerMove.h"
#include "simulation/PlayerSpawnPoint.h"
#include "simulation/RoomCheck.h"
#include "simulation/RoomManager.h"
#include "simulation/RuntimePlayer.h"
#include "simulation/TeleportRoom.h"
#include "simulation/TutorialManager.h"

namespace sim {

namespace {

// The elimination state lasts the single-precision 0.1 s truncated to fixed point.
constexpr FP kFailedStateTime = FP::FromRaw(6553);
// The longest defence window an item may add.
constexpr FP kMaxAdditionalWaitingTime = FP::_5;

// Whole hit points as fixed point, in 64 bits.
FP WholePoints(int64_t points) {
    // FP::One is the raw value of 1, so 100 points become 100 times that raw unit.
    return FP::FromRaw(points * FP::One);
}

// It has to be constexpr, because the trigger handler uses its results as case labels against a
// plain integer tag.
constexpr int32_t ShapeTag(CommonDefine::EShapeUserTag tag) {
    return static_cast<int32_t>(tag);
}

// Pins a 64-bit result to the nearest 32-bit limit instead of letting the cast wrap: 3,000,000,000
// becomes 2,147,483,647.
int32_t SaturateInt32(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Feet come before Head here, the reverse of the order used for absorbing damage, so the two
// arrays are not interchangeable.
constexpr std::array<QInGameItemType, 5> kStartingEquipOrder = {QInGameItemType::RHand,
                                                                QInGameItemType::LHand, QInGameItemType::Back,
                                                                QInGameItemType::Feet, QInGameItemType::Head};
// The order in which equipment absorbs damage and its hit points are summed.
constexpr std::array<QInGameItemType, 5> kHitPointOrder = {QInGameItemType::RHand, QInGameItemType::LHand,
                                                           QInGameItemType::Back, QInGameItemType::Head,
                                                           QInGameItemType::Feet};

}  // namespace

bool Agent::IsAutoAttack() const {
    return IsAutoAttackMode || CurrSkill.IsAutoAttack();
}

// The first test matters when there is no target: without it an empty entity would compare equal
// to an empty target.
bool Agent::IsSkillTarget(EntityRef entity) const {
    return CurrSkill.SkillTargetEntity != EntityRef{} && CurrSkill.SkillTargetEntity == entity;
}

// CoolTime holds thousandths of a second, so 5000 yields 5.0. With no skill, or a cool time of
// zero or less, the answer is 1 second.
float Agent::GetSkillBaseCoolTime() const {
    const SkillInfo& info = CurrSkill.CurrSkillInfo;
    if (info.SkillID != 0 && info.CoolTime > FP::Zero) return info.CoolTime.AsFloat() / 1000.0f;
    return 1.0f;
}

bool Agent::IsActiveGame(Frame& f) {
    return f.Global->GamePlayState == QGameplayState::Active;
}

// A custom map that failed to load counts as an ended game too, so contacts and success are
// ignored after it.
bool Agent::IsGameEnd(Frame& f) {
    const QGameplayState state = f.Global->GamePlayState;
    return state == QGameplayState::FinishWait || state == QGameplayState::Finished ||
           state == QGameplayState::CustomMapLoadFailed;
}

// The order matters: base attack and base hit points are set before the starting equipment,
// because SetEquipItem adds to AttackDamage and derives MaxHP from BaseHP. Setting them later
// would wipe out what the items gave.
void Agent::Initialize(Frame& f, EntityRef entity, EntityRef playerDataEntity, const RuntimePlayer& data,
                       QAgentType agentType, FP attackRange, int32_t baseAttack) {
    AgentState = QAgentState::None;
    PlayerDataEntity = playerDataEntity;
    SelfEntity = entity;
    AttackRange = attackRange;
    Timer = FP::Zero;
    PID = data.PID;

    // A base attack of zero or less means none was given, and the common ball damage is used.
    AttackDamage = baseAttack > 0 ? baseAttack : f.Run().Common.BallDefaultDamage;
    AttackDamage_ShockWave_Additional = 0;
    AttackDamage_ShockWave_Probability = 0;

    HP = MaxHP = BaseHP = WholePoints(data.HP);
    HP_Additional = FP::Zero;
    AttackWatingTime_Additional = FP::Zero;
    CamDir = FPVector3{};

    AgentType = agentType;
    ItemManager* items = f.TryGetSingleton<ItemManager>();
    // Monsters get no starting equipment; what they drop is picked from the item manager's records
    // in OnItemDrop instead.
    if (AgentType != QAgentType::Monster && items) {
        for (QInGameItemType slot : kStartingEquipOrder)
            SetEquipItem(f, slot, items->InitCreateInGameItem(f, PID, slot));
    }

    CurrSkill = InGameSkill{};
    CurrSkill.CurrSkillInfo = data.SkillData;
    RoomID = data.StartRoomID;

    // A repeated initialization frees the earlier list first; overwriting the handle would leave
    // that list allocated with nothing pointing to it.
    if (!ListInteractionItemPtr.IsNone()) f.FreeList(ListInteractionItemPtr);
    ListInteractionItemPtr = f.AllocateList<int16_t>(8);
    ViewInteractionItem = EntityRef{};
    ViewInteractionObject = EntityRef{};
    ViewInteractionItemList = false;
    InteractionEntity = EntityRef{};
    InteractionType = QInteractionType::None;
    InteractionTimer = -FP::_1;
    IngameItemInfo = InGameItemInfo{};
}

void Agent::Deinitialize(Frame& f, EntityRef entity) {
    (void)entity;
    if (!ListInteractionItemPtr.IsNone()) f.FreeList(ListInteractionItemPtr);
    // The handle is reset so that a second call, or a later Initialize, does not free the same
    // list again.
    ListInteractionItemPtr = {};
}

// Both attack timers run down before the input is looked at, so a cool time that expires in this
// tick already allows an attack in it.
void Agent::Update(Frame& f, AgentFilter& filter) {
    const FP dt = f.DeltaTime();
    if (AttackWatingTime > FP::Zero) AttackWatingTime -= dt;
    if (AttackCoolTime > FP::Zero) AttackCoolTime -= dt;

    PlayerMove* move = filter.Move;
    // UpdateState answers true when the life state has used up the tick, hence the negation. The
    // tick in which an agent turns Alive therefore still reads no input and does not move.
    const bool alive = !UpdateState(f, filter);
    if (alive && move) move->GetPlayerInputData(f, this, filter.Transform);
    if (alive) {
        if (move) move->Update(f, filter.Entity, this);
        UpdateInteraction(f, filter);
    }

    // A copy, taken after movement has run; the skill, attack and interaction steps below all work
    // from this one snapshot.
    const InputData input = move ? move->InputData : InputData{};
    if (!f.Run().IsTutorialMatch) {
        CurrSkill.UpdateInGameSkill(f, filter.Entity, *this, move, filter.Transform, input.UseSkill);
        IsSkillAvailable = CurrSkill.IsSkillAvailable(f, *this, move);
    }
    // A held attack press has no effect until the cool time is used up, since SetAttackWatingTime
    // restarts it on each accepted press.
    if (move && move->IsControllAttack() && AttackCoolTime <= FP::Zero && input.Attack)
        SetAttackWatingTime(f, filter.Transform ? filter.Transform->Position : FPVector3{});
    if (input.UseInteraction != 0) OnInteraction(f, filter, input.UseInteraction);

    CamDir = input.CamDirection;
    // Comes last, once this tick's input has been copied and used.
    if (move) move->InitInputData();
}

// The respawn path is Die, RespawnWait, Respawn, Alive, with Timer holding the time left in the
// current step. The answer is true if the agent may not act in this tick.
bool Agent::UpdateState(Frame& f, AgentFilter& filter) {
    // Counted down before the switch, so a step ends in the same tick its time reaches zero.
    if (Timer > FP::Zero) Timer -= f.DeltaTime();
    if (InvincibilityTime > FP::Zero) InvincibilityTime = FP::Zero;

    const auto becomeAlive = [&] {
        if (filter.Move) filter.Move->SetControll(QPlayerControllType::None, true);
        SetAgentState(f, filter.Entity, QAgentState::Alive, FP::Zero);
    };
    switch (AgentState) {
        case QAgentState::None:
            becomeAlive();
            return true;
        case QAgentState::Alive:
            return false;
        case QAgentState::Die:
            if (Timer > FP::Zero) return true;
            SetAgentState(f, filter.Entity, QAgentState::RespawnWait, f.Run().Common.PlayerRoomOutTime);
            return true;
        case QAgentState::RespawnWait:
            if (Timer > FP::Zero) return true;
            // The agent is moved to its spawn point at the start of the Respawn state, so the
            // room-in time passes at the new place.
            Respawn(f, filter);
            SetAgentState(f, filter.Entity, QAgentState::Respawn, f.Run().Common.PlayerRoomInTime);
            return true;
        case QAgentState::Respawn:
            if (Timer > FP::Zero) return true;
            becomeAlive();
            return true;
        // Final states: no timer leads out of them, and the agent stays inactive.
        case QAgentState::Success:
        case QAgentState::Failed:
            return true;
    }
    return false;
}

// Timer and state are written before the side effects, so whatever those call already sees the new
// state. The event goes out last.
void Agent::SetAgentState(Frame& f, EntityRef entity, QAgentState state, FP time) {
    Timer = time;
    AgentState = state;
    PlayerMove* move = f.TryGet<PlayerMove>(entity);
    switch (state) {
        case QAgentState::Alive:
            if (move) move->OnColliderEnabled(f, entity, true);
            break;
        case QAgentState::Die:
            if (move) move->PlayerDie(f, entity);
            OnItemDrop(f);
            CancelInteraction(f, entity);
            break;
        case QAgentState::Success:
            if (move) move->PlayerFinish(f, entity);
            SetFinish(f, entity);
            CancelInteraction(f, entity);
            break;
        case QAgentState::Failed:
            if (move) move->PlayerDie(f, entity);
            OnItemDrop(f);
            // Follows PlayerDie and the item drop, as it strips the agent's physics components.
            SetFinish(f, entity);
            CancelInteraction(f, entity);
            break;
        default:
            break;
    }
    // The alive count is the one at this moment; on an elimination SetDie takes the agent out of
    // its room only afterwards.
    f.Events.PlayerState(entity, state, f.Global->CurrAlivePlayerCount);
}

// Without a spawn point, its transform or a move component the agent is not moved, yet UpdateState
// still goes on to the Respawn state.
void Agent::Respawn(Frame& f, AgentFilter& filter) {
    if (SpawnPointEntity == EntityRef{} || !f.Has<PlayerSpawnPoint>(SpawnPointEntity)) return;
    const Transform3D* point = f.TryGetConst<Transform3D>(SpawnPointEntity);
    if (!point || !filter.Move) return;
    filter.Move->RespawnInit(f, filter.Entity, point->Position, point->Rotation, false);
}

// The room is stored along with the point because item drops, the water effect and the removal
// from the room on elimination all use RoomID.
void Agent::SetSpawnPoint(uint8_t roomId, EntityRef spawnPoint) {
    RoomID = roomId;
    SpawnPointEntity = spawnPoint;
}

void Agent::SetSuccess(Frame& f, EntityRef entity, EntityRef other) {
    (void)other;
    if (IsFinished() || IsGameEnd(f)) return;
    if (PlayerMove* move = f.TryGet<PlayerMove>(entity)) move->SetFinsihed(f, entity);
    SetAgentState(f, entity, QAgentState::Success, FP::Zero);
}

// Used by both final states. None of the methods here puts the components back, so it suits only
// an agent that will not play on.
void Agent::SetFinish(Frame& f, EntityRef entity) {
    f.Remove<lockstep::PhysicsCollider3D>(entity);
    f.Remove<lockstep::PhysicsBody3D>(entity);
    f.Remove<lockstep::CharacterController3D>(entity);
}

void Agent::SetAttackWatingTime(Frame& f, FPVector3 position) {
    const auto& common = f.Run().Common;
    // The defence window is the common duration plus the item bonus, which the setter keeps
    // between 0 and 5 seconds. Both timers are set before CheckHitBall receives the agent, so it
    // sees the window open.
    AttackWatingTime = AttackWatingTime_Additional + common.PlayerAttackWaitingDuration;
    AttackCoolTime = common.PlayerAttackCoolTime;
    RoomManager* rooms = f.TryGetSingleton<RoomManager>();
    // The Ready event is sent only if no ball was hit by this press.
    if (rooms && rooms->CheckHitBall(f, position, this)) return;
    f.Events.PlayerAttack(SelfEntity, QAttackState::Ready, EntityRef{}, FPVector3{});
}

// Clearing both timers closes the defence window and lets the agent attack again without waiting.
// The result is 0 without an active skill, otherwise the number of the skill type.
uint8_t Agent::PlayAttack(Frame& f, EntityRef ball, FPVector3 ballPosition) {
    AttackWatingTime = FP::Zero;
    AttackCoolTime = FP::Zero;
    if (!IsUseSkill()) {
        f.Events.PlayerAttack(SelfEntity, QAttackState::Attack, ball, ballPosition);
        return 0;
    }
    // Copied up front, since the calls below work on CurrSkill while the type is still needed for
    // the result.
    const QSkillTypes type = CurrSkill.CurrSkillInfo.SkillType;
    switch (type) {
        case QSkillTypes::ForceField:
            CurrSkill.ShotInGameSkill(f, SelfEntity, ball);
            break;
        case QSkillTypes::RagingDeflect:
        case QSkillTypes::CalmingDeflect:
        case QSkillTypes::FlashCounter:
            CurrSkill.EndInGameSkill(f, SelfEntity, ball, QSkillEndTypes::Action);
            break;
        // These two end the skill and also report a normal attack; the deflect and counter skills
        // above send no attack event from here.
        case QSkillTypes::Freeze:
        case QSkillTypes::Pull:
            CurrSkill.EndInGameSkill(f, SelfEntity, ball, QSkillEndTypes::Action);
            f.Events.PlayerAttack(SelfEntity, QAttackState::Attack, ball, ballPosition);
            break;
        default:
            break;
    }
    return static_cast<uint8_t>(type);
}

// Tutorials cancel the damage, not the hit: a damage of 0 still passes through SetDamage, so the
// hit event goes out and the attack timers are cleared.
void Agent::HitBall(Frame& f, EntityRef entity, EntityRef attacker, int32_t damage) {
    if (AgentState != QAgentState::Alive) return;
    if (const TutorialManager* tutorial = f.TryGetSingleton<TutorialManager>()) {
        if (tutorial->CurrentTutorialState == QTutorialState::Practice) {
            damage = 0;
        } else if (tutorial->CurrentTutorialState == QTutorialState::FreeMatch) {
            const Agent* other = f.TryGet<Agent>(attacker);
            if (other && other->AgentType == QAgentType::AI) damage = 0;
        }
    }
    SetDamage(f, entity, attacker, WholePoints(damage), false);
}

// Damage is applied first and the remaining total decides: at zero or below the agent is
// eliminated, otherwise the hit is reported and the attack timers are cleared.
void Agent::SetDamage(Frame& f, EntityRef entity, EntityRef attacker, FP damage, bool isRestrictedArea) {
    if (AgentState != QAgentState::Alive) return;
    SetDamageHP(f, damage);
    if (CurrTotalHP() <= FP::Zero) {
        CancelInteraction(f, entity);
        SetDie(f, entity, attacker, isRestrictedArea);
        return;
    }
    f.Events.PlayerHitBall(entity, attacker, isRestrictedArea);
    AttackWatingTime = FP::Zero;
    AttackCoolTime = FP::Zero;
}

// Equipment absorbs damage before HP does, slot by slot. With 20 points on RHand, 15 on LHand and
// a damage of 30, RHand drops to 0, LHand takes the other 10 and keeps 5, HP is untouched and
// HP_Additional falls by 30.
void Agent::SetDamageHP(Frame& f, FP damage) {
    if (f.TryGetSingleton<ItemManager>()) {
        for (QInGameItemType slot : kHitPointOrder) {
            EquipInGameItem& item = *EquipSlot(slot);
            if (item.ItemID <= 0) continue;
            const ItemEffect* effect =
                ItemManager::FindEffect(item.itemEffectGroup, QItemTargetValueType::HP);
            if (!effect) continue;
            const FP remaining = WholePoints(effect->CurrItemValue1);
            // The item can take all that is left, so the method ends here without reaching HP.
            if (remaining >= damage) {
                SetTypeItemCurrentValue1_Add(item, QItemTargetValueType::HP, SaturateInt32(-damage.AsLong()));
                // HP_Additional mirrors the items' current points, so it must fall together with
                // them.
                HP_Additional -= damage;
                return;
            }
            HP_Additional -= remaining;
            SetTypeItemCurrentValue1_AssignValue(item, QItemTargetValueType::HP, 0);
            damage -= remaining;
        }
    }
    // What the equipment could not absorb; without an item manager this is the full damage.
    if (damage > FP::Zero) HP -= damage;
    // Overkill is not kept: 10 HP hit for 30 with no equipment ends at 0, not at -20.
    if (CurrTotalHP() <= FP::Zero) {
        HP = FP::Zero;
        HP_Additional = FP::Zero;
    }
}

// Next excludes its upper bound, so the draw is 1 to 100 and the probability is a percentage: 30
// succeeds on draws 1 to 30, 0 never does, 100 always does. The draw is made even at probability
// 0, so equipment does not change how far the shared generator advances.
Agent::Damage Agent::GetFinalDamage(Frame& f) {
    const int32_t draw = f.RNG().Next(1, 101);
    if (AttackDamage_ShockWave_Probability >= draw)
        return {true, SaturateInt32(int64_t{AttackDamage} + AttackDamage_ShockWave_Additional)};
    return {false, AttackDamage};
}

// The same roll, but answering the extra damage alone. It takes its own draw, so its outcome is
// independent of one from GetFinalDamage.
Agent::Damage Agent::GetAdditionalDamage_ShockWave(Frame& f) {
    const int32_t draw = f.RNG().Next(1, 101);
    if (AttackDamage_ShockWave_Probability >= draw) return {true, AttackDamage_ShockWave_Additional};
    return {false, 0};
}

// Elimination uses Failed rather than Die, so the respawn path is not entered. The state change
// runs before the removal from the room and before the skill is ended.
void Agent::SetDie(Frame& f, EntityRef entity, EntityRef killer, bool isRestrictedArea) {
    SetAgentState(f, entity, QAgentState::Failed, kFailedStateTime);
    RoomCheck::RemoveRoomAgents(f, RoomID, SelfEntity);

    // An elimination is always reported: a killer that is neither gone nor an agent (one that left
    // the match, say) is reported as no killer rather than leaving the server unaware.
    std::string value = "0";
    // An empty killer keeps "0" even for a restricted area; a killer that is an agent is reported
    // by its PID.
    if (killer != EntityRef{}) {
        if (isRestrictedArea) {
            value = "RestrictedArea";
        } else if (const Agent* other = f.TryGet<Agent>(killer)) {
            value = std::to_string(other->PID);
        }
    }
    GamePlay::SendPlayerAction(f, entity, PID, value, QActionType::Died);

    if (IsUseSkill()) CurrSkill.EndInGameSkill(f, entity, EntityRef{}, QSkillEndTypes::Die);
}

// Eliminates directly, without touching hit points or equipment, and with no killer.
void Agent::ForceDie(Frame& f) {
    if (AgentState != QAgentState::Alive) return;
    CancelInteraction(f, SelfEntity);
    SetDie(f, SelfEntity, EntityRef{}, false);
}

void Agent::OutRange(Frame& f, EntityRef entity, bool isWater) {
    // The test names the excluded states instead of asking for Alive, so an agent waiting to
    // respawn can still be eliminated. As SetDie leaves the agent Failed, touching a second zone
    // has no further effect.
    if (AgentState == QAgentState::Die || AgentState == QAgentState::Success ||
        AgentState == QAgentState::Failed)
        return;
    if (PlayerMove* move = f.TryGet<PlayerMove>(entity)) move->OutRange(f, entity);
    if (isWater) {
        if (const Transform3D* transform = f.TryGetConst<Transform3D>(entity))
            f.Events.EffectEvent(transform->Position, QEffectTypes::Water, entity, false, RoomID);
    }
    SetDie(f, entity, EntityRef{}, false);
}

void Agent::OnItemDrop(Frame& f) {
    ItemManager* items = f.TryGetSingleton<ItemManager>();
    if (!items) return;
    EquipInGameItem dropped{};
    if (AgentType == QAgentType::Monster) {
        const std::vector<InGameItemInfo> records = items->GetInGameItemInfos(f, PID);
        // Leaves before drawing, as an empty range has no valid index.
        if (records.empty()) return;
        const InGameItemInfo& record =
            records[static_cast<size_t>(f.RNG().Next(0, static_cast<int32_t>(records.size())))];
        dropped.InGameItemType = record.ItemType;
        dropped.ItemUniqueIndex = record.UniqueIndex;
        dropped.ItemID = record.ItemID;
        dropped.itemEffectGroup = record.itemEffectGroup;
    } else {
        // Draws a preferred slot from 1 to 5. If that slot is empty, the first filled one is
        // dropped: with slots 2 and 5 filled, a draw of 5 drops slot 5 and a draw of 4 drops slot
        // 2.
        const int32_t chosen = f.RNG().Next(1, 6);
        bool taken = false;
        for (int32_t slot = 1; slot <= 5; ++slot) {
            // EquipSlot's answer is used without a null check, so the enum values 1 to 5 must
            // remain the five equipment slots.
            const EquipInGameItem& item = *EquipSlot(static_cast<QInGameItemType>(slot));
            if (item.ItemUniqueIndex <= 0) continue;
            if (!taken || slot == chosen) {
                dropped = item;
                taken = true;
            }
        }
    }
    // A unique index of 0 means no filled slot was found, and nothing is created.
    if (dropped.ItemUniqueIndex > 0) items->CreateDropInGameItem(f, dropped, SelfEntity, RoomID);
}

// The pointer leads into this agent's own fields, so writing through it changes the equipment.
// Types that are not equipment give null.
EquipInGameItem* Agent::EquipSlot(QInGameItemType slot) {
    switch (slot) {
        case QInGameItemType::RHand:
            return &RHandEquipInfo;
        case QInGameItemType::LHand:
            return &LHandEquipInfo;
        case QInGameItemType::Head:
            return &HeadEquipInfo;
        case QInGameItemType::Back:
            return &CapeEquipInfo;
        case QInGameItemType::Feet:
            return &FeetEquipInfo;
        default:
            return nullptr;
    }
}

void Agent::SetEquipItem(Frame& f, QInGameItemType slot, const EquipInGameItem& item) {
    const bool carriesAttack =
        ItemManager::ContainsType_EquipInGameItem(item, QItemTargetValueType::AttackDamage);
    const bool carriesHP = ItemManager::ContainsType_EquipInGameItem(item, QItemTargetValueType::HP);
    if (f.TryGetSingleton<ItemManager>()) {
        const int32_t newAttack =
            ItemManager::GetItemValue1_EquipInGameItem(item, QItemTargetValueType::AttackDamage);
        if (EquipInGameItem* current = EquipSlot(slot)) {
            // Read before the slot is overwritten, because AttackDamage is a running total: at 15
            // with an old item worth 5, a new one worth 8 gives 15 + 8 - 5 = 18.
            const int32_t oldAttack =
                ItemManager::GetItemValue1_EquipInGameItem(*current, QItemTargetValueType::AttackDamage);
            *current = item;
            if (carriesAttack) AttackDamage = SaturateInt32(int64_t{AttackDamage} + newAttack - oldAttack);
        }
    }
    if (carriesHP) {
        // Both are summed afresh over the slots, so this must follow the slot's change. An item
        // with 20 of its 50 points left adds 20 to HP_Additional but 50 to MaxHP.
        HP_Additional = GetAddHP(f, false);
        MaxHP = BaseHP + GetAddHP(f, true);
    }
    // Keeps the attack positive whatever the items' values add up to.
    if (AttackDamage <= 0) AttackDamage = f.Run().Common.BallDefaultDamage;
}

void Agent::AgentEquipItem(Frame& f, const InGameItemInfo& record) {
    if (!f.TryGetSingleton<ItemManager>()) return;
    IngameItemInfo = record;
    // About Value1 thousandths of a second: Value1 * 4292215 >> 16 as a raw value, in 64 bits.
    const int32_t waiting =
        ItemManager::GetItemValue1_InGameItemInfo(record, QItemTargetValueType::AttackWaitingDuration);
    // A Value1 of 2000 gives raw 130988, just under 2 seconds. The product before the shift is
    // 8,584,430,000, too large for 32 bits. The setter caps the result.
    SetAdditionalAttackWaitingTime(FP::FromRaw((int64_t{waiting} * 4292215) >> 16));
    if (const ItemEffect* shockWave =
            ItemManager::FindEffect(record.itemEffectGroup, QItemTargetValueType::ShockWaveDamage)) {
        // Here Value1 is the chance in percent and Value2 the extra damage, as the damage rolls
        // read them.
        AttackDamage_ShockWave_Probability = shockWave->Value1;
        AttackDamage_ShockWave_Additional = shockWave->Value2;
    } else {
        // Cleared so that the shock wave of a previously equipped item does not carry over.
        AttackDamage_ShockWave_Probability = 0;
        AttackDamage_ShockWave_Additional = 0;
    }
}

// Sums the full points (Value1) for the maximum, or the points still left (CurrItemValue1)
// otherwise.
FP Agent::GetAddHP(Frame& f, bool isMax) const {
    if (!f.TryGetSingleton<ItemManager>()) return FP::Zero;
    int64_t sum = 0;
    for (QInGameItemType slot : kHitPointOrder) {
        // The cast is needed because EquipSlot is not const; the item is only read.
        const EquipInGameItem& item = *const_cast<Agent*>(this)->EquipSlot(slot);
        if (const ItemEffect* effect =
                ItemManager::FindEffect(item.itemEffectGroup, QItemTargetValueType::HP))
            sum += isMax ? effect->Value1 : effect->CurrItemValue1;
    }
    return WholePoints(sum);
}

// A negative value subtracts, and the result stops at zero: 5 with -8 gives 0. An item without
// such an effect is left unchanged.
void Agent::SetTypeItemCurrentValue1_Add(EquipInGameItem& item, QItemTargetValueType type, int32_t value) {
    if (ItemEffect* effect = ItemManager::FindEffect(item.itemEffectGroup, type))
        effect->CurrItemValue1 = SaturateInt32(std::max<int64_t>(0, int64_t{effect->CurrItemValue1} + value));
}

void Agent::SetTypeItemCurrentValue1_AssignValue(EquipInGameItem& item, QItemTargetValueType type,
                                                 int32_t value) {
    if (ItemEffect* effect = ItemManager::FindEffect(item.itemEffectGroup, type))
        effect->CurrItemValue1 = value;
}

void Agent::SetAdditionalAttackWaitingTime(FP time) {
    AttackWatingTime_Additional = lockstep::FPMath::Clamp(time, FP::Zero, kMaxAdditionalWaitingTime);
}

// The probability is compared with a draw from 1 to 100, so anything above 100 acts like 100.
void Agent::SetShockWaveAdditionalDamage(int32_t probability, int32_t damage) {
    AttackDamage_ShockWave_Probability = probability;
    AttackDamage_ShockWave_Additional = damage;
}

void Agent::OnCollisionEnter3D(Frame& f, const lockstep::ContactInfo3D& info) {
    if (IsFinished() || IsGameEnd(f)) return;
    // Static colliders are passed over here; OnTriggerEnter3D recognises static zones by their
    // layer.
    if (!info.IsStatic && info.OtherShapeUserTag == ShapeTag(CommonDefine::EShapeUserTag::OutRange))
        OutRange(f, info.Entity, false);
}

void Agent::OnCollisionExit3D(Frame& f, const lockstep::ContactInfo3D& info) {
    (void)f, (void)info;
}

void Agent::OnTrigger3D(Frame& f, const lockstep::ContactInfo3D& info) {
    (void)f, (void)info;
}

// Static zones are told apart by layer, everything else by shape tag. Finished agents and ended
// games are screened out first, so a late contact cannot eliminate a winner.
void Agent::OnTriggerEnter3D(Frame& f, const lockstep::ContactInfo3D& info) {
    if (IsFinished() || IsGameEnd(f)) return;
    const EntityRef entity = info.Entity;
    if (info.IsStatic) {
        const auto& common = f.Run().Common;
        if (info.OtherLayer == common.Layer_OutRange) {
            OutRange(f, entity, false);
        } else if (info.OtherLayer == common.Layer_Water) {
            OutRange(f, entity, true);
        }
        return;
    }
    switch (info.OtherShapeUserTag) {
        case ShapeTag(CommonDefine::EShapeUserTag::OutRange):
            OutRange(f, entity, false);
            return;
        case ShapeTag(CommonDefine::EShapeUserTag::Water):
            OutRange(f, entity, true);
            return;
        case ShapeTag(CommonDefine::EShapeUserTag::Ball):
            if (Ball* ball = f.TryGet<Ball>(info.Other)) ball->SetPlayerHit(f, entity);
            break;
        case ShapeTag(CommonDefine::EShapeUserTag::ItemBox):
            // A completed box is not offered again. A later box or dropped item replaces the
            // earlier one, since both share ViewInteractionItem.
            if (const ItemBox* box = f.TryGet<ItemBox>(info.Other);
                box && IsAbleInteraction() && box->State != QInteractionState::Complete)
                ViewInteractionItem = info.Other;
            break;
        case ShapeTag(CommonDefine::EShapeUserTag::InGameItem):
            if (f.Has<DropInGameItem>(info.Other) && IsAbleInteraction()) ViewInteractionItem = info.Other;
            break;
        case ShapeTag(CommonDefine::EShapeUserTag::TeleportRoom):
            // Kept in a field of its own, so a teleport and an item can be on offer at the same
            // time.
            if (IsAbleInteraction() && f.Has<TeleportRoom>(info.Other)) ViewInteractionObject = info.Other;
            break;
        default:
            break;
    }
}

}  // namespace sim
