#pragma once
// A bot's or monster's decision state (one per bot or monster): a small state machine that fills in,
// tick by tick, what a player's input would hold (move direction, jump, skill and attack presses and an
// interaction request), drawing only from the frame's seeded generator.

#include <cstdint>

#include "simulation/Enums.h"
#include "simulation/Fields.h"

namespace sim {

class Frame;
struct Agent;
struct Ball;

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

    // A new bot or monster: no state, no targets, no pending decisions.
    void SetData(Frame& f, EntityRef entity, int32_t typeId, QAgentType agentType);
    // One tick: random jump, decision delays, the periodic skill decision, the requested state, then
    // steering and the checks of the current state.
    void Update(Frame& f, EntityRef entity);
    // Requests a state, applied at the bot's next update.
    void ChangeState(Frame& f, AIMoveStateType state);
    // The end of the bot's interaction with a chest, an item or a door, or of its item choice.
    void ExecutedInteraction(Frame& f, bool isSuccess);
    // A target in the room by the type's rule; none without a tuning entry or candidates.
    EntityRef FindTarget(Frame& f, uint8_t roomId);
    // The reaction to a ball flying at the bot: skill and attack presses.
    void CheckAttackRangeToBall(Frame& f, FPVector3 botPosition, Agent& agent, const Ball& ball,
                                FPVector3 ballPosition, bool willCollide);
    void SetJump(Frame& f, bool jump, bool newRandomTime);

    // The pending presses, each handed out once.
    bool GetAIJump(bool clear);
    bool GetAISkill();
    bool GetAIAttack();
    int16_t GetInteractionValue();

    // The state entries and exits, offered for direct use.
    void StartState_Idle(Frame& f);
    void StartState_Chase(Frame& f);
    void StartState_RunOut(Frame& f);
    void StartState_ToNextRoom(Frame& f);
    void StartState_WaitNextRoom(Frame& f);
    void StartState_ToGainItem(Frame& f);
    void StartState_WaitGainItem(Frame& f);
    void StartState_GainItem(Frame& f);
    void EndState_Idle(Frame& f);
    void EndState_Chase(Frame& f);
    void EndState_RunOut(Frame& f);
    void EndState_ToNextRoom(Frame& f);
    void EndState_WaitNextRoom(Frame& f);
    void EndState_ToGainItem(Frame& f);
    void EndState_WaitGainItem(Frame& f);
    void EndState_GainItem(Frame& f);

private:
    void DrawRandomJumpTime(Frame& f);
    void ApplyState(Frame& f);
    void UpdateState(Frame& f);
    void UpdateSkillDecision(Frame& f, Agent& agent);
    bool ActiveSkill(Frame& f, FP chance, FP delay);
    // Sets MoveDir towards the point; answers d² on x and z.
    FP SteerTowards(FPVector3 from, FPVector3 to);
};

}  // namespace sim
