// The ball rules of RoomManager, filled in with the balls; the match spine calls them where the tick
// needs them.
#include "simulation/RoomManager.h"

#include "simulation/Frame.h"
#include "simulation/RoomCheck.h"

namespace sim {

void RoomManager::Initialize(Frame& f) {
    RoomCheck::Initialize(f);
    RoomCheck::InitRoomInfo(f);
}
void RoomManager::Update(Frame& f) {
    (void)f;
}
void RoomManager::Deinitialize(Frame& f) {
    RoomCheck::Deinitialize(f);
}

}  // namespace sim
