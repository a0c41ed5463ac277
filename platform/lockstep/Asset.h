#pragma once
// Assets of a run, found by their 64-bit id: configurations, controller configurations, entity
// prototypes, maps and the game's settings assets. Every peer holds the same assets under the same
// ids; only the ids travel.

#include <cstdint>
#include <string>

#include "platform/lockstep/EntityRef.h"

namespace lockstep {

class Asset {
public:
    virtual ~Asset() = default;

    AssetRef Id{};
    std::string Name;
    // A checksum of what the asset was read from (its source text), so that a frame dump shows when two
    // peers hold different assets under one id; 0 when not known.
    uint64_t ContentChecksum = 0;
};

}  // namespace lockstep
