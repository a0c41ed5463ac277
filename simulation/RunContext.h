#pragma once
// What one simulation run keeps outside its frames: the rule constants, the AI tuning, the room
// registry and the tutorial flag. Made at the start of the run from that run's settings, shared by all the
// run's frames and never by another run, so several runs can live in one process.

#include "simulation/AIDefine.h"
#include "simulation/CommonDefine.h"
#include "simulation/RoomRegistry.h"

namespace sim {

struct RunContext {
    CommonDefine Common;
    AIDefine AI;
    RoomRegistry Rooms;
    bool IsTutorialMatch = false;
};

}  // namespace sim
