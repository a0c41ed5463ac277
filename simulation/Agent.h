/*
 * Holds the state of one character as value-initialised fields and declares the operations that
 * change it during a match. Methods that reach beyond the agent take the Frame, and often the
 * agent's own EntityRef or filter as well. An interaction moves through three groups of fields:
 * the view references name what is in reach, OnInteraction copies one of them into the type,
 * target and timer, and the timer's end may fill the offered item list. Picking from that list
 * only sends a request, and the equipment changes later in OnInGameItemChange.
 */
#pragma once
// A character in the match: a player, a bot or a monster.

#include <cstdint>

#include "platform/lockstep/PhysicsContacts3D.h"
#include "simulation/Enums.h"
#include "simulation/EquipInGameItem.h"
#include "simulation/Fields.h"
#include "simulation/InGameItemInfo.h"
#include "simulation/SkillInfo.h"

namespace sim {

// Forward declarations are enough because this header uses these three types only by reference.
// Code that looks inside them needs their own headers.
class Frame;
class RuntimePlayer;
struct AgentFilter;

struct Agent {
    static constexpr int32_t HASH_START = 233;

    uint8_t RoomID{};
    QAgentState AgentState{};
    QAgentType AgentType{};
    // Type, InteractionEntity and InteractionTimer describe the running interaction and change
    // together. The idle combination is None, no entity and a timer of -1.
    QInteractionType InteractionType{};
    int32_t AttackDamage{};
    int32_t AttackDamage_ShockWave_Additional{};
    int32_t AttackDamage_ShockWave_Probability{};
    Bool32 IsAutoAttackMode{};
    Bool32 IsInRestricedArea{};
    Bool32 IsSkillAvailable{};
    // True while the offered list is up for choosing. InitViewItemList lowers it and empties the
    // list in one step, so a raised flag should go with a list that has entries.
    Bool32 ViewInteractionItemList{};
    // Only a handle into the frame's heap, so the indices are reached through Frame::List. It can
    // be none, which InitViewItemList tests before resolving it.
    ListPtr<int16_t> ListInteractionItemPtr{};
    EntityRef InteractionEntity{};
    EntityRef PlayerDataEntity{};
    EntityRef SelfEntity{};
    EntityRef SpawnPointEntity{};
    // What is in reach but not yet started. OnInteraction reads this one for items and boxes and
    // ViewInteractionObject for doors, then clears both once the interaction has begun.
    EntityRef ViewInteractionItem{};
    EntityRef ViewInteractionObject{};
    FP AttackCoolTime{};
    FP AttackRange{};
    FP AttackWatingTime{};
    FP AttackWatingTime_Additional{};
    FP BaseHP{};
    FP HP{};
    FP HP_Additional{};
    // Runs only while above zero. UpdateInteraction ignores zero and negative values, so the idle
    // value of -1 can neither count down nor complete a second time.
    FP InteractionTimer{};
    FP InvincibilityTime{};
    FP MaxHP{};
    FP Timer{};
    int64_t PID{};
    FPVector3 CamDir{};
    InGameSkill CurrSkill{};
    EquipInGameItem CapeEquipInfo{};
    EquipInGameItem FeetEquipInfo{};
    EquipInGameItem HeadEquipInfo{};
    EquipInGameItem LHandEquipInfo{};
    EquipInGameItem RHandEquipInfo{};
    InGameItemInfo IngameItemInfo{};

    // The frame-heap handles, by the names without the suffix.
    ListPtr<int16_t>& ListInteractionItem() { return ListInteractionItemPtr; }
    const ListPtr<int16_t>& ListInteractionItem() const { return ListInteractionItemPtr; }

    // Self is deduced, so the same list serves const and mutable agents. A visitor meets the
    // members in this order and knows nothing of a member left out, so a new field needs a line
    // here as well. Moving a line changes the sequence for any visitor that depends on order.
    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("RoomID", self.RoomID);
        v("AgentState", self.AgentState);
        v("AgentType", self.AgentType);
        v("InteractionType", self.InteractionType);
        v("AttackDamage", self.AttackDamage);
        v("AttackDamage_ShockWave_Additional", self.AttackDamage_ShockWave_Additional);
        v("AttackDamage_ShockWave_Probability", self.AttackDamage_ShockWave_Probability);
        v("IsAutoAttackMode", self.IsAutoAttackMode);
        v("IsInRestricedArea", self.IsInRestricedArea);
        v("IsSkillAvailable", self.IsSkillAvailable);
        v("ViewInteractionItemList", self.ViewInteractionItemList);
        v("ListInteractionItemPtr", self.ListInteractionItemPtr);
        v("InteractionEntity", self.InteractionEntity);
        v("PlayerDataEntity", self.PlayerDataEntity);
        v("SelfEntity", self.SelfEntity);
        v("SpawnPointEntity", self.SpawnPointEntity);
        v("ViewInteractionItem", self.ViewInteractionItem);
        v("ViewInteractionObject", self.ViewInteractionObject);
        v("AttackCoolTime", self.AttackCoolTime);
        v("AttackRange", self.AttackRange);
        v("AttackWatingTime", self.AttackWatingTime);
        v("AttackWatingTime_Additional", self.AttackWatingTime_Additional);
        v("BaseHP", self.BaseHP);
        v("HP", self.HP);
        v("HP_Additional", self.HP_Additional);
        v("InteractionTimer", self.InteractionTimer);
        v("InvincibilityTime", self.InvincibilityTime);
        v("MaxHP", self.MaxHP);
        v("Timer", self.Timer);
        v("PID", self.PID);
        v("CamDir", self.CamDir);
        v("CurrSkill", self.CurrSkill);
        v("CapeEquipInfo", self.CapeEquipInfo);
        v("FeetEquipInfo", self.FeetEquipInfo);
        v("HeadEquipInfo", self.HeadEquipInfo);
        v("LHandEquipInfo", self.LHandEquipInfo);
        v("RHandEquipInfo", self.RHandEquipInfo);
        v("IngameItemInfo", self.IngameItemInfo);
    }

    int32_t GetHashCode() const { return ComputeHash(*this); }
    // The untyped pointer must really point to an Agent, since the cast from void* checks nothing.
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<Agent*>(p), s);
    }

    bool IsSuccess() const { return AgentState == QAgentState::Success; }
    bool IsFailed() const { return AgentState == QAgentState::Failed; }
    // Failed counts as died as well as finished, while Die alone is not finished. A character in
    // Die therefore gives true here and false from IsFinished, and one in Success gives the
    // reverse.
    bool IsDied() const { return AgentState == QAgentState::Die || AgentState == QAgentState::Failed; }
    bool IsFinished() const { return IsSuccess() || IsFailed(); }
    // The additional points are kept apart from HP and only summed here: HP 80 with 20 additional
    // gives 100. Code that reads HP alone misses the extra part.
    FP CurrTotalHP() const { return HP + HP_Additional; }

    // Interaction distance of the offered list around the agent: 5.
    static constexpr int64_t OFFER_DISTANCE_RAW = 0x50000;
    // Interaction choices of the input.
    static constexpr int16_t USE_DOOR = -2;
    // The negative choices cannot collide with item picks, because OnInteraction treats a value
    // above zero as an item's unique index and zero as no choice.
    static constexpr int16_t USE_ITEM_IN_REACH = -1;

    // Derived values.
    bool IsUseSkill() const { return CurrSkill.IsUseSkill(); }
    bool IsUseSkill(QSkillTypes type) const { return CurrSkill.IsUseSkill(type); }
    bool IsSkillType(QSkillTypes type) const { return CurrSkill.SkillType() == type; }
    // Permanent defence (cheat) or a running skill that defends.
    bool IsAutoAttack() const;
    bool IsSkillTarget(EntityRef entity) const;
    // Converts from fixed point to float. The result should not flow back into simulation state,
    // where float arithmetic could differ between machines.
    float GetSkillCoolTime() const { return CurrSkill.CurrCoolTime.AsFloat(); }
    float GetSkillBaseCoolTime() const;
    // Ready at exactly zero and also below it, so a countdown that overshoots still allows the
    // attack.
    bool IsAbleAttack() const { return AttackCoolTime <= FP::Zero; }
    // One hand is enough. An ItemID of zero or less counts as an empty hand.
    bool IsEquipWeapon() const { return RHandEquipInfo.ItemID > 0 || LHandEquipInfo.ItemID > 0; }
    bool IsInvincibility() const { return InvincibilityTime > FP::Zero; }
    static bool IsActiveGame(Frame& f);
    static bool IsGameEnd(Frame& f);

    // Spawn and removal.
    void Initialize(Frame& f, EntityRef entity, EntityRef playerDataEntity, const RuntimePlayer& data,
                    QAgentType agentType, FP attackRange, int32_t baseAttack);
    void Deinitialize(Frame& f, EntityRef entity);

    // One tick of the character (state, movement, skill, attack, interaction).
    void Update(Frame& f, AgentFilter& filter);
    // The life-state step; true unless the agent is Alive.
    bool UpdateState(Frame& f, AgentFilter& filter);
    void SetAgentState(Frame& f, EntityRef entity, QAgentState state, FP time);
    void Respawn(Frame& f, AgentFilter& filter);
    void SetSpawnPoint(uint8_t roomId, EntityRef spawnPoint);
    void SetRoomID(uint8_t roomId) { RoomID = roomId; }
    void SetSuccess(Frame& f, EntityRef entity, EntityRef other);
    void SetFinish(Frame& f, EntityRef entity);

    // Attack and defence.
    void SetAttackWatingTime(Frame& f, FPVector3 position);
    // A ball returned by this agent; the skill type that shaped the return, 0 for none.
    uint8_t PlayAttack(Frame& f, EntityRef ball, FPVector3 ballPosition);

    // Damage and elimination.
    void HitBall(Frame& f, EntityRef entity, EntityRef attacker, int32_t damage);
    void SetDamage(Frame& f, EntityRef entity, EntityRef attacker, FP damage, bool isRestrictedArea);
    void SetDamageHP(Frame& f, FP damage);
    // The defaults describe no damage and no shock wave, so a result that is never filled in adds
    // nothing.
    struct Damage {
        bool IsShockWave = false;
        int32_t Value = 0;
    };
    Damage GetFinalDamage(Frame& f);
    Damage GetAdditionalDamage_ShockWave(Frame& f);
    void SetDie(Frame& f, EntityRef entity, EntityRef killer, bool isRestrictedArea);
    void ForceDie(Frame& f);
    void OutRange(Frame& f, EntityRef entity, bool isWater);
    void OnItemDrop(Frame& f);

    // Equipment.
    void SetEquipItem(Frame& f, QInGameItemType slot, const EquipInGameItem& item);
    void AgentEquipItem(Frame& f, const InGameItemInfo& record);
    FP GetAddHP(Frame& f, bool isMax) const;
    static void SetTypeItemCurrentValue1_Add(EquipInGameItem& item, QItemTargetValueType type, int32_t value);
    static void SetTypeItemCurrentValue1_AssignValue(EquipInGameItem& item, QItemTargetValueType type,
                                                     int32_t value);
    void SetAdditionalAttackWaitingTime(FP time);
    void SetShockWaveAdditionalDamage(int32_t probability, int32_t damage);
    // Replaces the remaining time instead of adding to it: setting 2 while 5 remain leaves 2, and
    // setting zero ends the protection at once.
    void SetInvincibilityTime(FP time) { InvincibilityTime = time; }
    void SetIsInRestricedArea(bool value) { IsInRestricedArea = value; }
    // The slot's item, null for a value outside RHand to Feet.
    EquipInGameItem* EquipSlot(QInGameItemType slot);
    // A copy of the worn item with that unique index (RHand, LHand, Back, Head, Feet), all zero when none.
    EquipInGameItem GetItem(int16_t uniqueIndex) const;
    // A copy of the slot's item, all zero for a value outside RHand to Feet.
    EquipInGameItem GetItem(QInGameItemType itemType) const;

    // Cancelling also releases the movement hold and empties the offered list, and it raises an
    // event if an interaction was running.
    void InitPlayerState(Frame& f, EntityRef entity) { CancelInteraction(f, entity); }
    void InitPlayerList(Frame& f, EntityRef entity) { (void)f, (void)entity; }
    void CheckObjectList(Frame& f, EntityRef entity) { (void)f, (void)entity; }

    // Interactions with chests, dropped items and doors.
    bool IsAbleInteraction() const;
    void OnInteraction(Frame& f, AgentFilter& filter, int16_t choice);
    void UpdateInteraction(Frame& f, AgentFilter& filter);
    void CancelInteraction(Frame& f, EntityRef entity);
    // The confirmed pick-up of the item with that unique index.
    void OnInGameItemChange(Frame& f, EntityRef entity, int16_t uniqueIndex);
    // With keepControl true only the agent's timer is set. With false the entity's PlayerMove
    // receives the same time.
    void SetInteractionTime(Frame& f, EntityRef entity, FP time, bool keepControl);
    // The transform may be null; the interaction still completes, but nothing around the agent is
    // added to the offer.
    void CompleteInteractionTime(Frame& f, EntityRef entity, const Transform3D* transform);
    // Asks the game server for an offered item; nothing changes until its verdict.
    void SendGetItem(Frame& f, AgentFilter& filter, int16_t uniqueIndex);
    void InitViewItemList(Frame& f);
    // Forgets only what is in reach. A running interaction keeps its own target in
    // InteractionEntity and goes on.
    void InitViewInteraction() {
        ViewInteractionItem = EntityRef::None;
        ViewInteractionObject = EntityRef::None;
    }
    // Marks the agent as busy without starting the clock: at -1 the timer does not advance until
    // SetInteractionTime supplies a positive time. IsAbleInteraction is false from here on when
    // the type or the entity is set.
    void SetInteraction(QInteractionType type, EntityRef entity) {
        InteractionType = type;
        InteractionEntity = entity;
        InteractionTimer = -FP::_1;
    }

    // Physics signals, forwarded by the collision system.
    void OnCollisionEnter3D(Frame& f, const lockstep::ContactInfo3D& info);
    void OnCollisionExit3D(Frame& f, const lockstep::ContactInfo3D& info);
    void OnTriggerEnter3D(Frame& f, const lockstep::ContactInfo3D& info);
    void OnTrigger3D(Frame& f, const lockstep::ContactInfo3D& info);
    void OnTriggerExit3D(Frame& f, const lockstep::ContactInfo3D& info);
};

}  // namespace sim
