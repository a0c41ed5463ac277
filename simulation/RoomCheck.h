#pragma once
// The room occupancy registry: which agents and active balls are in each room, rebuilt at the start
// of every tick of the playing states. Its lists live in the frame heap; the registry's per-run
// tables live in the run context.

#include <cstdint>
#include <vector>

#include "simulation/Enums.h"
#include "simulation/Fields.h"

namespace sim {

class Frame;

class RoomCheck {
public:
    static void ClearRoomCheck(Frame& f);
    static void UpdateRoomCheck(Frame& f);
    // Recounts the players; with `updateList` the per-room agent lists are refilled too.
    static void CheckRoomPlayer(Frame& f, bool updateList);
    // Marks the risk grid around a living agent.
    static void UpdateArea(Frame& f, uint8_t roomId, const Transform3D& transform);

    // The room's chest places; valid until the next call.
    static const std::vector<EntityRef>* GetItemBoxSpawnPointEntity(Frame& f, uint8_t roomId);
    // The arrival point of the room for a character coming in through the given side, or none.
    static EntityRef GetPlayerSpawnPointEntity(Frame& f, uint8_t roomId, QMoveRoomType side);
    static void ChangeRoomAgent(Frame& f, EntityRef entity, uint8_t previousRoomId, uint8_t newRoomId);
};

}  // namespace sim
