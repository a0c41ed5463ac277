#pragma once
// Map marker: an arrival or start point of a room.

#include <cstdint>

#include "simulation/Enums.h"
#include "simulation/Fields.h"

namespace sim {

class Frame;

struct PlayerSpawnPoint {
    static constexpr int32_t HASH_START = 283;

    uint8_t RoomID{};
    uint8_t SpawnIndex{};
    QMoveRoomType MoveType{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("RoomID", self.RoomID);
        v("SpawnIndex", self.SpawnIndex);
        v("MoveType", self.MoveType);
    }

    int32_t GetHashCode() const { return ComputeHash(*this); }

    // Moves the marker with its room.
    void CalculateRoom(Frame& f, EntityRef entity, FPVector3 oriRoomPos, FPVector3 moveRoomPos, FP roomDis,
                       FP rate, FP ableSideLength) const;
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<PlayerSpawnPoint*>(p), s);
    }
};

}  // namespace sim
