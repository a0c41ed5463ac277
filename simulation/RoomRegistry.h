#pragma once
// The room registry of a run: the room entities, their markers and doors by room id, as the room
// layout found them on the map, and the match's room-group rows. Built once at the start of the run
// and shared by all its frames (rooms, doors and markers are neither created nor destroyed after the
// layout), so it lives in the run context beside the rule constants.

#include <cstdint>
#include <vector>

#include "simulation/FieldTypes.h"
#include "simulation/RoomGroupData.h"
#include "simulation/RoomIdMap.h"

namespace sim {

struct RoomRegistry {
    // Room ids are bytes and 0 is none, so a layout keeps at most 254 rooms (the sweeps over room ids
    // count in a byte).
    static constexpr size_t MAX_ROOMS = 254;

    uint8_t RoomMax = 1;
    RoomIdMap<EntityRef> DicRoomInfos;
    RoomIdMap<std::vector<EntityRef>> DicPlayerSpawnPoints;
    RoomIdMap<EntityRef> DicRoomBallSpawnPoint;
    RoomIdMap<std::vector<EntityRef>> DicItemBoxSpawnPoints;
    RoomIdMap<std::vector<EntityRef>> DicTeleportRoomInfos;
    std::vector<RoomGroupData> ListRoomGroupDatas;
    // Scratch of the risk grid, emptied at the start of every use.
    std::vector<int32_t> s_listTempProcessed;
    std::vector<int32_t> s_listTempResult;
};

}  // namespace sim
