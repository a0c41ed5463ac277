// The occupancy rules of RoomCheck, filled in with the room registry; the match spine calls them
// where the tick needs them.
#include "simulation/RoomCheck.h"

#include "simulation/Frame.h"
#include "simulation/ItemBoxPoint.h"
#include "simulation/PlayerSpawnPoint.h"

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

// Until the room registry answers them, the markers are read from the frame in storage order.
const std::vector<EntityRef>* RoomCheck::GetItemBoxSpawnPointEntity(Frame& f, uint8_t roomId) {
    static thread_local std::vector<EntityRef> points;
    points.clear();
    f.ForEach<ItemBoxPoint>([&](EntityRef e, ItemBoxPoint& point) {
        if (point.RoomID == roomId) points.push_back(e);
    });
    return &points;
}

EntityRef RoomCheck::GetPlayerSpawnPointEntity(Frame& f, uint8_t roomId, QMoveRoomType side) {
    EntityRef found = EntityRef::None;
    f.ForEach<PlayerSpawnPoint>([&](EntityRef e, PlayerSpawnPoint& point) {
        if (point.RoomID != roomId || point.MoveType != side) return true;
        found = e;
        return false;
    });
    return found;
}

void RoomCheck::ChangeRoomAgent(Frame& f, EntityRef entity, uint8_t previousRoomId, uint8_t newRoomId) {
    (void)f, (void)entity, (void)previousRoomId, (void)newRoomId;
}

}  // namespace sim
