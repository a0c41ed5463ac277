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
class RuntimePlayer;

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

    // One tick of the character (state, movement, skill, attack, interaction).
    // Set-up of a new character from its join data.
    void Initialize(Frame& f, EntityRef entity, EntityRef playerDataEntity, const RuntimePlayer& data,
                    QAgentType agentType, FP attackRange, int32_t baseAttack);
    void SetSpawnPoint(uint8_t roomId, EntityRef spawnPoint) {
        RoomID = roomId;
        SpawnPointEntity = spawnPoint;
    }
    void Update(Frame& f, AgentFilter& filter);
    void Deinitialize(Frame& f, EntityRef entity);
    void ForceDie(Frame& f);
    // The confirmed pick-up of the item with that unique index.
    void OnInGameItemChange(Frame& f, EntityRef entity, int16_t uniqueIndex);
    void OnCollisionEnter3D(Frame& f, const lockstep::ContactInfo3D& info);
    void OnCollisionExit3D(Frame& f, const lockstep::ContactInfo3D& info);
    void OnTriggerEnter3D(Frame& f, const lockstep::ContactInfo3D& info);
    void OnTrigger3D(Frame& f, const lockstep::ContactInfo3D& info);
    void OnTriggerExit3D(Frame& f, const lockstep::ContactInfo3D& info);
};

}  // namespace sim
