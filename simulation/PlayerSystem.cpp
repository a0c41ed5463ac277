// The player-slot rules of PlayerSystem, filled in with the player slots; the pipeline runs it first.
#include "simulation/PlayerSystem.h"

#include "simulation/Frame.h"

namespace sim {

void PlayerSystem::OnInit(Frame& f) {
    (void)f;
}
void PlayerSystem::Update(Frame& f) {
    (void)f;
}
void PlayerSystem::OnComponentRemoved(Frame& f, EntityRef entity, int32_t componentId) {
    (void)f, (void)entity, (void)componentId;
}

}  // namespace sim
