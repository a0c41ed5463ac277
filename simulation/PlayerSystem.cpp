// The player-slot rules of PlayerSystem, filled in with the player slots; the pipeline runs it first.
#include "simulation/PlayerSystem.h"

#include "simulation/Frame.h"

namespace sim {

void PlayerSystem::OnInit(lockstep::Frame& f) {
    (void)f;
}
void PlayerSystem::Update(lockstep::Frame& f) {
    (void)f;
}
void PlayerSystem::OnRemoved(lockstep::Frame& f, EntityRef entity, PlayerData* component) {
    (void)f, (void)entity, (void)component;
}
void PlayerSystem::OnRemoved(lockstep::Frame& f, EntityRef entity, Agent* component) {
    component->Deinitialize(static_cast<Frame&>(f), entity);
}
void PlayerSystem::OnRemoved(lockstep::Frame& f, EntityRef entity, PlayerMove* component) {
    component->Deinitialize(static_cast<Frame&>(f), entity);
}

}  // namespace sim
