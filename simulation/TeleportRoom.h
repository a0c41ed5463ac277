#pragma once
// A door: the room it belongs to, the side it is on and the room it leads to.

#include <cstdint>

#include "simulation/Enums.h"
#include "simulation/Fields.h"

namespace sim {

struct TeleportRoom {
    static constexpr int32_t HASH_START = 337;

    uint8_t MoveRoomID{};
    uint8_t RoomID{};
    QMoveRoomType MoveType{};
    FPVector3 CurrPosition{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("MoveRoomID", self.MoveRoomID);
        v("RoomID", self.RoomID);
        v("MoveType", self.MoveType);
        v("CurrPosition", self.CurrPosition);
    }

    int32_t GetHashCode() const { return ComputeHash(*this); }
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<TeleportRoom*>(p), s);
    }
};

}  // namespace sim
