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

    // Calls fn(id) for every registered room id in ascending order. The loops of the rules that count
    // "room ids 1 to RoomMax" use this: after the layout removed unused rooms the ids may have gaps,
    // and counting would then give a missing id a ball and none to a room above RoomMax.
    template <class Fn>
    void ForEachRoomId(Fn&& fn) const {
        for (int32_t id = 1; id <= 255; ++id)
            if (DicRoomInfos.Contains(static_cast<uint8_t>(id))) fn(static_cast<uint8_t>(id));
    }
};

}  // namespace sim
