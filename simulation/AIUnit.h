#pragma once
// A bot's or monster's decision state (one per bot or monster).

#include <cstdint>

#include "simulation/Enums.h"
#include "simulation/Fields.h"

namespace sim {

class Frame;

struct AIUnit {
    static constexpr int32_t HASH_START = 229;

    AIMoveStateType currState{};
    AIMoveStateType targetState{};
    uint8_t TargetNodeIndex{};
    uint8_t TargetRoomIndex{};
    QAgentType AgentType{};
    int16_t InteractionValue{};
    int16_t TargetItemIndex{};
    int32_t TypeID{};
    Bool32 IsAttack{};
    Bool32 IsJump{};
    Bool32 IsSkill{};
    EntityRef SelfEntity{};
    EntityRef TargetEntity{};
    FP ApproachLength{};
    FP HitDecisionDelay{};
    FP ItemFarmingDecisionDelay{};
    FP MoveRoomDecisionDelay{};
    FP RandomJumpTime{};
    FP SkillDecisionDelay{};
    FP StateDelay{};
    FPVector2 MoveDir{};
    FPVector3 TargetDoorPos{};
    FPVector3 TargetItemPos{};
    FPVector3 TargetPos{};
    FPVector3 ViewDir{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("currState", self.currState);
        v("targetState", self.targetState);
        v("TargetNodeIndex", self.TargetNodeIndex);
        v("TargetRoomIndex", self.TargetRoomIndex);
        v("AgentType", self.AgentType);
        v("InteractionValue", self.InteractionValue);
        v("TargetItemIndex", self.TargetItemIndex);
        v("TypeID", self.TypeID);
        v("IsAttack", self.IsAttack);
        v("IsJump", self.IsJump);
        v("IsSkill", self.IsSkill);
        v("SelfEntity", self.SelfEntity);
        v("TargetEntity", self.TargetEntity);
        v("ApproachLength", self.ApproachLength);
        v("HitDecisionDelay", self.HitDecisionDelay);
        v("ItemFarmingDecisionDelay", self.ItemFarmingDecisionDelay);
        v("MoveRoomDecisionDelay", self.MoveRoomDecisionDelay);
        v("RandomJumpTime", self.RandomJumpTime);
        v("SkillDecisionDelay", self.SkillDecisionDelay);
        v("StateDelay", self.StateDelay);
        v("MoveDir", self.MoveDir);
        v("TargetDoorPos", self.TargetDoorPos);
        v("TargetItemPos", self.TargetItemPos);
        v("TargetPos", self.TargetPos);
        v("ViewDir", self.ViewDir);
    }

    int32_t GetHashCode() const { return ComputeHash(*this); }
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<AIUnit*>(p), s);
    }

    void SetData(Frame& f, EntityRef entity, int32_t typeId, QAgentType agentType);
    void Update(Frame& f, EntityRef entity);
    // Requests a state, applied when the state delay runs out.
    void ChangeState(Frame& f, AIMoveStateType state);
    // The end of the bot's interaction with a chest, an item or a door.
    void ExecutedInteraction(Frame& f, bool isSuccess);
};

}  // namespace sim
