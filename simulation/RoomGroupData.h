/*
 * Holds one entry of the registry's room-group list as a plain value type, with a named field list
 * beside its hash and serialise entry points.
 */
#pragma once
// One room of the match's room group.

#include <cstdint>

#include "simulation/Enums.h"
#include "simulation/Fields.h"

namespace sim {

struct RoomGroupData {
    static constexpr int32_t HASH_START = 211;

    uint8_t RoomIndex{};
    uint8_t X{};
    uint8_t Y{};
    Bool32 DropItemSpawn{};
    Bool32 MonsterSpawn{};
    Bool32 PlayerSpawn{};
    Bool32 RestrictionStartPoint{};

    // Self is deduced, so one list serves a const row and a mutable one.
    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("RoomIndex", self.RoomIndex);
        v("X", self.X);
        v("Y", self.Y);
        v("DropItemSpawn", self.DropItemSpawn);
        v("MonsterSpawn", self.MonsterSpawn);
        v("PlayerSpawn", self.PlayerSpawn);
        v("RestrictionStartPoint", self.RestrictionStartPoint);
    }

    int32_t GetHashCode() const { return ComputeHash(*this); }
    // p must point at a RoomGroupData, as the cast from void* checks nothing.
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<RoomGroupData*>(p), s);
    }
};

}  // namespace sim
