#pragma once
// One room: its id, spawn bookkeeping and the measured boxes of its floor and doors.

#include <cstdint>

#include "simulation/Enums.h"
#include "simulation/Fields.h"

namespace sim {

class Frame;
struct MapInfo;

struct RoomInfo {
    static constexpr int32_t HASH_START = 331;

    uint8_t PlayerSpawnMax{};
    uint8_t RoomID{};
    uint8_t StartPlayerSpawnIndex{};
    Bool32 IsDoorCalculate{};
    FP OneSideLength{};
    FP PlayableSideLength{};
    FPVector3 CalculateExtents{};
    FPVector3 CurrPosition{};
    FPVector3 DoorExtents1{};
    FPVector3 DoorExtents2{};
    FPVector3 DoorExtents3{};
    FPVector3 DoorExtents4{};
    FPVector3 DoorOffset1{};
    FPVector3 DoorOffset2{};
    FPVector3 DoorOffset3{};
    FPVector3 DoorOffset4{};
    FPVector3 OriExtents{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("PlayerSpawnMax", self.PlayerSpawnMax);
        v("RoomID", self.RoomID);
        v("StartPlayerSpawnIndex", self.StartPlayerSpawnIndex);
        v("IsDoorCalculate", self.IsDoorCalculate);
        v("OneSideLength", self.OneSideLength);
        v("PlayableSideLength", self.PlayableSideLength);
        v("CalculateExtents", self.CalculateExtents);
        v("CurrPosition", self.CurrPosition);
        v("DoorExtents1", self.DoorExtents1);
        v("DoorExtents2", self.DoorExtents2);
        v("DoorExtents3", self.DoorExtents3);
        v("DoorExtents4", self.DoorExtents4);
        v("DoorOffset1", self.DoorOffset1);
        v("DoorOffset2", self.DoorOffset2);
        v("DoorOffset3", self.DoorOffset3);
        v("DoorOffset4", self.DoorOffset4);
        v("OriExtents", self.OriExtents);
    }

    int32_t GetHashCode() const { return ComputeHash(*this); }
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<RoomInfo*>(p), s);
    }

    // Moves a map marker with its room: it keeps its offset from the room's origin, scaled by rate on
    // the grid's axes.
    static void MoveMarker(Frame& f, EntityRef entity, FPVector3 oriRoomPos, FPVector3 moveRoomPos, FP rate);
    // Counts the room's player spawn points and draws its first spawn index.
    void Initialize(Frame& f, EntityRef entity);
    // Frees the room's risk grid.
    void Deinitialize(Frame& f, EntityRef entity);
    // Places the room on its grid cell, measures its boxes and makes its risk grid; gives the room's
    // position before and after the move, the grid pitch and the playable side for its markers.
    void CalculateRoom(Frame& f, EntityRef entity, const MapInfo& row, FPVector3& oriRoomPos,
                       FPVector3& moveRoomPos, FP& roomDis, FP& rate, FP& ableSideLength);
    // Closes the passage of one side (Left, Right, Up or Down).
    void SetUnuseAlbeRoomMoveInfo(QMoveRoomType side);
    // Clamps pos into the walkable area of the room, writes it back and returns it.
    FPVector3 GetAbleMovePos(Frame& f, FPVector3& pos, FPVector3 prevPos) const;
    // True when pos lies in a box (main box, then the doors); else zonePos and extents name the box of
    // prevPos, or the main box.
    bool GetCurrBox(FPVector3 pos, FPVector3 prevPos, FPVector3& zonePos, FPVector3& extents) const;
    bool IsCheckBox(FPVector3 extents, FPVector3 offset, FPVector3 pos) const;
    // The spawn index of this match start; the next start takes the next index, wrapping to 0.
    uint8_t GetStartSpawnIndex();

    // The door box of a side: 1 Left, 2 Right, 3 Up, 4 Down.
    FPVector3& DoorExtents(int side);
    FPVector3& DoorOffset(int side);
    const FPVector3& DoorExtents(int side) const;
    const FPVector3& DoorOffset(int side) const;
};

}  // namespace sim
