/*
 * Moves a ball's spawn marker with its room by passing both room positions and the rate to
 * RoomInfo::MoveMarker.
 */
#include "simulation/BallSpawnPoint.h"

#include "simulation/Frame.h"
#include "simulation/RoomInfo.h"

namespace sim {

void BallSpawnPoint::CalculateRoom(Frame& f, EntityRef entity, FPVector3 oriRoomPos, FPVector3 moveRoomPos,
                                   FP roomDis, FP rate) const {
    (void)roomDis;
    RoomInfo::MoveMarker(f, entity, oriRoomPos, moveRoomPos, rate);
}

}  // namespace sim
