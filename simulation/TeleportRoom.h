#pragma once
// A door: the room it belongs to, the side it is on and the room it leads to.

#include <cstdint>

#include "simulation/Enums.h"
#include "simulation/Fields.h"

namespace sim {

class Frame;
struct MapInfo;
struct RoomInfo;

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

    void Initialize(Frame& f, EntityRef entity) { (void)f, (void)entity; }
    void Deinitialize(Frame& f, EntityRef entity) { (void)f, (void)entity; }
    // Finds the room the door leads to and moves the door with its room; false when it leads nowhere
    // (the room's side is then closed).
    bool CalculateRoom(Frame& f, EntityRef entity, const MapInfo& row, RoomInfo* room, FPVector3 oriRoomPos,
                       FPVector3 moveRoomPos, FP roomDis);
    // The side through which a character arrives in the next room.
    QMoveRoomType GetNextMoveType() const;
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<TeleportRoom*>(p), s);
    }
};

}  // namespace sim
