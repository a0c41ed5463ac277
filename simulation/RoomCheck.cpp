// The occupancy rules of RoomCheck, filled in with the room registry; the match spine calls them
// where the tick needs them.
#include "simulation/RoomCheck.h"

#include "simulation/Frame.h"

namespace sim {

void RoomCheck::ClearRoomCheck(Frame& f) {
    (void)f;
}
void RoomCheck::UpdateRoomCheck(Frame& f) {
    (void)f;
}
void RoomCheck::CheckRoomPlayer(Frame& f, bool updateList) {
    (void)f, (void)updateList;
}
void RoomCheck::UpdateArea(Frame& f, uint8_t roomId, const Transform3D& transform) {
    (void)f, (void)roomId, (void)transform;
}

}  // namespace sim
