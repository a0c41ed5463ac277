#pragma once
// The tick pipeline: the eleven systems in the order the framework runs them every tick.

#include <memory>
#include <vector>

#include "simulation/RuntimeConfig.h"
#include "simulation/SystemBase.h"

namespace sim {

struct SystemSetup {
    static std::vector<std::unique_ptr<SystemBase>> CreateSystems(const RuntimeConfig& runtimeConfig);
};

}  // namespace sim
