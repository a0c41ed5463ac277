// The rules of PlayerMove that the topic of this component fills in; the match spine calls them where
// the tick needs them.
#include "simulation/PlayerMove.h"

#include "simulation/Frame.h"

namespace sim {

void PlayerMove::SetMatchStart(Frame& f, EntityRef entity) {
    (void)f, (void)entity;
}
bool PlayerMove::OnCharacterCollision3D(Frame& f, EntityRef entity, const lockstep::Hit3D& hit) {
    (void)f, (void)entity, (void)hit;
    return true;
}
void PlayerMove::Deinitialize(Frame& f, EntityRef entity) {
    (void)f, (void)entity;
}

void PlayerMove::SetInteraction(Frame& f, FP time) {
    (void)f;
    if (time > FP::Zero) {
        UnableControllTimer = time;
        ControllType = QPlayerControllType::Interaction;
    } else if (ControllType == QPlayerControllType::Interaction) {
        ControllType = QPlayerControllType::None;
        UnableControllTimer = FP::Zero;
    }
}

}  // namespace sim
