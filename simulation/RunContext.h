#pragma once
// What one simulation run keeps outside its frames: the rule constants, the AI tuning, the room
// registry and the tutorial flag. Made at the start of the run from that run's settings, shared by all the
// run's frames and never by another run, so several runs can live in one process.

#include <cstdint>
#include <vector>

#include "simulation/AIDefine.h"
#include "simulation/CommonDefine.h"
#include "simulation/RoomRegistry.h"
#include "simulation/RuntimeConfig.h"

namespace sim {

struct RunContext {
    sim::RuntimeConfig Config;
    // Ids of the assets the run was given, in ascending order (for the dump).
    std::vector<int64_t> AssetIds;
    CommonDefine Common;
    AIDefine AI;
    RoomRegistry Rooms;
    bool IsTutorialMatch = false;
};

}  // namespace sim
