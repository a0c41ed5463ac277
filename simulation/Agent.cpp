// The rules of Agent that the topic of this component fills in; the match spine calls them where
// the tick needs them.
#include "simulation/Agent.h"

#include "simulation/Frame.h"
#include "simulation/RuntimePlayer.h"

namespace sim {

void Agent::Initialize(Frame& f, EntityRef entity, EntityRef playerDataEntity, const RuntimePlayer& data,
                       QAgentType agentType, FP attackRange, int32_t baseAttack) {
    AgentState = QAgentState::None;
    PlayerDataEntity = playerDataEntity;
    SelfEntity = entity;
    AttackRange = attackRange;
    Timer = FP::Zero;
    PID = data.PID;
    AttackDamage = baseAttack > 0 ? baseAttack : f.Run().Common.BallDefaultDamage;
    HP = MaxHP = BaseHP = FP::FromInt(data.HP);
    AgentType = agentType;
    CurrSkill = InGameSkill{};
    CurrSkill.CurrSkillInfo = data.SkillData;
    RoomID = data.StartRoomID;
}
void Agent::Update(Frame& f, AgentFilter& filter) {
    (void)f, (void)filter;
}
void Agent::Deinitialize(Frame& f, EntityRef entity) {
    (void)f, (void)entity;
}
void Agent::ForceDie(Frame& f) {
    (void)f;
}
void Agent::OnInGameItemChange(Frame& f, EntityRef entity, int16_t uniqueIndex) {
    (void)f, (void)entity, (void)uniqueIndex;
}
void Agent::OnCollisionEnter3D(Frame& f, const lockstep::ContactInfo3D& info) {
    (void)f, (void)info;
}
void Agent::OnCollisionExit3D(Frame& f, const lockstep::ContactInfo3D& info) {
    (void)f, (void)info;
}
void Agent::OnTriggerEnter3D(Frame& f, const lockstep::ContactInfo3D& info) {
    (void)f, (void)info;
}
void Agent::OnTrigger3D(Frame& f, const lockstep::ContactInfo3D& info) {
    (void)f, (void)info;
}
void Agent::OnTriggerExit3D(Frame& f, const lockstep::ContactInfo3D& info) {
    (void)f, (void)info;
}

}  // namespace sim
