#pragma once
// Map marker: a chest place of a room.

#include <cstdint>

#include "simulation/Enums.h"
#include "simulation/Fields.h"

namespace sim {

class Frame;

struct ItemBoxPoint {
    static constexpr int32_t HASH_START = 269;

    uint8_t RoomID{};
    uint8_t SpawnIndex{};
    EntityRef Entity{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("RoomID", self.RoomID);
        v("SpawnIndex", self.SpawnIndex);
        v("Entity", self.Entity);
    }

    int32_t GetHashCode() const { return ComputeHash(*this); }

    // Moves the marker with its room.
    void CalculateRoom(Frame& f, EntityRef entity, FPVector3 oriRoomPos, FPVector3 moveRoomPos, FP roomDis,
                       FP rate, FP ableSideLength) const;
    // Records the point's own entity.
    void Initialize(Frame& f, EntityRef entity) {
        (void)f;
        Entity = entity;
    }
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<ItemBoxPoint*>(p), s);
    }
};

}  // namespace sim
