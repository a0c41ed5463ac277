/*
 * Shifts a spawn marker with its room by passing both room positions and the rate to RoomInfo;
 * nothing else affects the result.
 */
#include "simulation/PlayerSpawnPoint.h"

#include "simulation/Frame.h"
#include "simulation/RoomInfo.h"

namespace sim {

void PlayerSpawnPoint::CalculateRoom(Frame& f, EntityRef entity, FPVector3 oriRoomPos, FPVector3 moveRoomPos,
                                     FP roomDis, FP rate, FP ableSideLength) const {
    (void)roomDis, (void)ableSideLength;
    RoomInfo::MoveMarker(f, entity, oriRoomPos, moveRoomPos, rate);
}

}  // namespace sim
