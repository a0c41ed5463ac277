/*
 * Resolves where a door leads and carries the door along when its room moves. CalculateRoom stores
 * the neighbour's id from the map row, and GetNextMoveType gives the matching side of that
 * neighbour.
 */
#include "simulation/TeleportRoom.h"

#include "simulation/Frame.h"
#include "simulation/GamePlaySettings.h"
#include "simulation/RoomInfo.h"

namespace sim {

bool TeleportRoom::CalculateRoom(Frame& f, EntityRef entity, const MapInfo& row, RoomInfo* room,
                                 FPVector3 oriRoomPos, FPVector3 moveRoomPos, FP roomDis) {
    (void)roomDis;
    switch (MoveType) {
        case QMoveRoomType::Left:
            MoveRoomID = row.LeftRoomID;
            break;
        case QMoveRoomType::Right:
            MoveRoomID = row.RightRoomID;
            break;
        case QMoveRoomType::Up:
            MoveRoomID = row.UpRoomID;
            break;
        case QMoveRoomType::Down:
            MoveRoomID = row.DownRoomID;
            break;
        default:
            MoveRoomID = 0;
            break;
    }
    // Id 0 stands for no neighbour; the door then keeps its position, and room may be null.
    if (MoveRoomID == 0) {
        if (room) room->SetUnuseAlbeRoomMoveInfo(MoveType);
        return false;
    }
    if (Transform3D* transform = f.TryGet<Transform3D>(entity)) {
        // Keeps the door's offset from its room: a door at x = 14 in a room moved from 10 to 50
        // ends at 54.
        transform->Position = moveRoomPos + (transform->Position - oriRoomPos);
        CurrPosition = transform->Position;
    }
    return true;
}

QMoveRoomType TeleportRoom::GetNextMoveType() const {
    switch (MoveType) {
        case QMoveRoomType::Left:
            return QMoveRoomType::Right;
        case QMoveRoomType::Right:
            return QMoveRoomType::Left;
        case QMoveRoomType::Up:
            return QMoveRoomType::Down;
        case QMoveRoomType::Down:
            return QMoveRoomType::Up;
        default:
            return QMoveRoomType::None;
    }
}

}  // namespace sim
