#pragma once
// The tick pipeline: the eleven systems in the order the framework runs them every tick.

#include <memory>
#include <vector>

#include "platform/lockstep/SystemBase.h"
#include "simulation/RuntimeConfig.h"

namespace sim {

struct SystemSetup {
    static std::vector<std::unique_ptr<lockstep::SystemBase>> CreateSystems(
        const RuntimeConfig& runtimeConfig);
};

}  // namespace sim
