// The rules of AIUnit that the topic of this component fills in; the match spine calls them where
// the tick needs them.
#include "simulation/AIUnit.h"

#include "simulation/Frame.h"

namespace sim {

void AIUnit::SetData(Frame& f, EntityRef entity, int32_t typeId, QAgentType agentType) {
    (void)f;
    const FPVector3 farAway{FP::UseableMax, FP::UseableMax, FP::UseableMax};
    SelfEntity = entity;
    TypeID = typeId;
    AgentType = agentType;
    currState = AIMoveStateType{};
    targetState = AIMoveStateType{};
    TargetPos = TargetDoorPos = TargetItemPos = farAway;
    TargetNodeIndex = 255;
    TargetRoomIndex = 0;
    TargetItemIndex = 0;
    HitDecisionDelay = ItemFarmingDecisionDelay = MoveRoomDecisionDelay = RandomJumpTime =
        SkillDecisionDelay = FP::Zero;
    if (agentType == QAgentType::AI) IsJump = false;
}
void AIUnit::Update(Frame& f, EntityRef entity) {
    (void)f, (void)entity;
}
void AIUnit::ChangeState(Frame& f, AIMoveStateType state) {
    (void)f;
    targetState = state;
}

void AIUnit::ExecutedInteraction(Frame& f, bool isSuccess) {
    (void)f, (void)isSuccess;
}

}  // namespace sim
