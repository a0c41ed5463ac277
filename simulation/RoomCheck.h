#pragma once
// The room occupancy registry: which agents and active balls are in each room, rebuilt at the start
// of every tick of the playing states. Its lists live in the frame heap; the registry's per-run
// tables live in the run context.

#include <cstdint>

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
};

}  // namespace sim
