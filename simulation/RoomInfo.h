#pragma once
// One room: its id, spawn bookkeeping and the measured boxes of its floor and doors.

#include <cstdint>

#include "simulation/Enums.h"
#include "simulation/Fields.h"

namespace sim {

class Frame;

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

    void Deinitialize(Frame& f, EntityRef entity);
};

}  // namespace sim
