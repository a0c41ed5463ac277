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

class Frame;
struct AgentFilter;

struct Agent {
    static constexpr int32_t HASH_START = 233;

    uint8_t RoomID{};
    QAgentState AgentState{};
    QAgentType AgentType{};
    QInteractionType InteractionType{};
    int32_t AttackDamage{};
    int32_t AttackDamage_ShockWave_Additional{};
    int32_t AttackDamage_ShockWave_Probability{};
    Bool32 IsAutoAttackMode{};
    Bool32 IsInRestricedArea{};
    Bool32 IsSkillAvailable{};
    Bool32 ViewInteractionItemList{};
    ListPtr<int16_t> ListInteractionItemPtr{};
    EntityRef InteractionEntity{};
    EntityRef PlayerDataEntity{};
    EntityRef SelfEntity{};
    EntityRef SpawnPointEntity{};
    EntityRef ViewInteractionItem{};
    EntityRef ViewInteractionObject{};
    FP AttackCoolTime{};
    FP AttackRange{};
    FP AttackWatingTime{};
    FP AttackWatingTime_Additional{};
    FP BaseHP{};
    FP HP{};
    FP HP_Additional{};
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
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<Agent*>(p), s);
    }

    bool IsSuccess() const { return AgentState == QAgentState::Success; }
    bool IsFailed() const { return AgentState == QAgentState::Failed; }
    bool IsDied() const { return AgentState == QAgentState::Die || AgentState == QAgentState::Failed; }
    bool IsFinished() const { return IsSuccess() || IsFailed(); }
    FP CurrTotalHP() const { return HP + HP_Additional; }

    // Interaction distance of the offered list around the agent: 5.
    static constexpr int64_t OFFER_DISTANCE_RAW = 0x50000;
    // Interaction choices of the input.
    static constexpr int16_t USE_DOOR = -2;
    static constexpr int16_t USE_ITEM_IN_REACH = -1;

    static bool IsGameEnd(Frame& f);

    // One tick of the character (state, movement, skill, attack, interaction).
    void Update(Frame& f, AgentFilter& filter);
    void Deinitialize(Frame& f, EntityRef entity);
    void ForceDie(Frame& f);
    void SetAgentState(Frame& f, EntityRef entity, QAgentState state, FP time);
    // An eliminated agent leaves one of its items on the floor.
    void OnItemDrop(Frame& f);

    // Equipment.
    void SetEquipItem(Frame& f, QInGameItemType slot, const EquipInGameItem& item);
    void AgentEquipItem(Frame& f, const InGameItemInfo& record);
    // The slot's item, null for a value outside RHand to Feet.
    EquipInGameItem* EquipSlot(QInGameItemType slot);
    // A copy of the worn item with that unique index (RHand, LHand, Back, Head, Feet), all zero when none.
    EquipInGameItem GetItem(int16_t uniqueIndex) const;
    // A copy of the slot's item, all zero for a value outside RHand to Feet.
    EquipInGameItem GetItem(QInGameItemType itemType) const;

    // Interactions with chests, dropped items and doors.
    bool IsAbleInteraction() const;
    // The input's choice: -2 the door in reach, -1 the chest or item in reach, above 0 an offered item.
    void OnInteraction(Frame& f, AgentFilter& filter, int16_t choice);
    // Counts the running interaction down; completes it when it runs out.
    void UpdateInteraction(Frame& f, AgentFilter& filter);
    void SetInteractionTime(Frame& f, EntityRef entity, FP time, bool keepControl);
    void CompleteInteractionTime(Frame& f, EntityRef entity, const Transform3D* transform);
    void CancelInteraction(Frame& f, EntityRef entity);
    // Asks the game server for an offered item; nothing changes until its verdict.
    void SendGetItem(Frame& f, AgentFilter& filter, int16_t uniqueIndex);
    // The confirmed pick-up of the item with that unique index.
    void OnInGameItemChange(Frame& f, EntityRef entity, int16_t uniqueIndex);
    void InitViewItemList(Frame& f);
    void InitViewInteraction() {
        ViewInteractionItem = EntityRef::None;
        ViewInteractionObject = EntityRef::None;
    }
    void SetInteraction(QInteractionType type, EntityRef entity) {
        InteractionType = type;
        InteractionEntity = entity;
        InteractionTimer = -FP::_1;
    }
    void OnCollisionEnter3D(Frame& f, const lockstep::ContactInfo3D& info);
    void OnCollisionExit3D(Frame& f, const lockstep::ContactInfo3D& info);
    void OnTriggerEnter3D(Frame& f, const lockstep::ContactInfo3D& info);
    void OnTrigger3D(Frame& f, const lockstep::ContactInfo3D& info);
    void OnTriggerExit3D(Frame& f, const lockstep::ContactInfo3D& info);
};

}  // namespace sim
