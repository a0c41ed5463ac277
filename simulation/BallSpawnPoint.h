#pragma once
// Map marker: where a room's ball rises.

#include <cstdint>

#include "simulation/Enums.h"
#include "simulation/Fields.h"

namespace sim {

class Frame;

struct BallSpawnPoint {
    static constexpr int32_t HASH_START = 241;

    uint8_t RoomID{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("RoomID", self.RoomID);
    }

    int32_t GetHashCode() const { return ComputeHash(*this); }

    // Moves the marker with its room.
    void CalculateRoom(Frame& f, EntityRef entity, FPVector3 oriRoomPos, FPVector3 moveRoomPos, FP roomDis,
                       FP rate) const;
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<BallSpawnPoint*>(p), s);
    }
};

}  // namespace sim
