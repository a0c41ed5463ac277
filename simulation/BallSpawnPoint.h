#pragma once
// Map marker: where a room's ball rises.

#include <cstdint>

#include "simulation/Enums.h"
#include "simulation/Fields.h"

namespace sim {

struct BallSpawnPoint {
    static constexpr int32_t HASH_START = 241;

    uint8_t RoomID{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("RoomID", self.RoomID);
    }

    int32_t GetHashCode() const { return ComputeHash(*this); }
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<BallSpawnPoint*>(p), s);
    }
};

}  // namespace sim
