// The rules of PlayerMove that the topic of this component fills in; the match spine calls them where
// the tick needs them.
#include "simulation/PlayerMove.h"

#include "simulation/Frame.h"

namespace sim {

void PlayerMove::Initialize(Frame& f, int32_t player, EntityRef entity) {
    (void)f, (void)player, (void)entity;
}
void PlayerMove::RespawnInit(Frame& f, EntityRef entity, FPVector3 position, lockstep::FPQuaternion rotation,
                             bool isControll) {
    (void)isControll;
    if (Transform3D* transform = f.TryGet<Transform3D>(entity)) {
        transform->Position = position;
        transform->Rotation = rotation;
    }
}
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

}  // namespace sim
