// The rules of Agent that the topic of this component fills in; the match spine calls them where
// the tick needs them.
#include "simulation/Agent.h"

#include "simulation/Frame.h"

namespace sim {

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
