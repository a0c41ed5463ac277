#pragma once
// Assets of a run, found by their 64-bit id: configurations, controller configurations, entity
// prototypes, maps and the game's settings assets. Every peer holds the same assets under the same
// ids; only the ids travel.

#include <string>

#include "platform/lockstep/EntityRef.h"

namespace lockstep {

class Asset {
public:
    virtual ~Asset() = default;

    AssetRef Id{};
    std::string Name;
};

}  // namespace lockstep
