#pragma once
// The restricted area that closes in over the map in phases.

#include <cstdint>

#include "simulation/Enums.h"
#include "simulation/Fields.h"
#include "simulation/RestrictedAreaPlayerInfo.h"
#include "simulation/RestrictionData.h"

namespace sim {

class Frame;
struct Agent;

struct RestrictedArea {
    static constexpr int32_t HASH_START = 293;

    uint8_t CurrIndex{};
    QRestrictedAreaState AreaState{};
    ListPtr<RestrictedAreaPlayerInfo> ListPlayerInfosPtr{};
    ListPtr<RestrictionData> ListRestrictionDatasPtr{};
    FP CurrTime{};
    FP DoTDamageAmount{};
    FP DoTIntervalTime{};
    FP DurationTime{};
    FP SafeAreaCurrRaidus{};
    FP SafeAreaEndRadius{};
    FP SafeAreaStartRadius{};
    FP SpawnTime{};
    FP WaitingTime{};
    FPVector3 CurrPos{};
    FPVector3 DestPos{};
    FPVector3 StartPos{};

    // The frame-heap handles, by the names without the suffix.
    ListPtr<RestrictedAreaPlayerInfo>& ListPlayerInfos() { return ListPlayerInfosPtr; }
    const ListPtr<RestrictedAreaPlayerInfo>& ListPlayerInfos() const { return ListPlayerInfosPtr; }
    ListPtr<RestrictionData>& ListRestrictionDatas() { return ListRestrictionDatasPtr; }
    const ListPtr<RestrictionData>& ListRestrictionDatas() const { return ListRestrictionDatasPtr; }

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("CurrIndex", self.CurrIndex);
        v("AreaState", self.AreaState);
        v("ListPlayerInfosPtr", self.ListPlayerInfosPtr);
        v("ListRestrictionDatasPtr", self.ListRestrictionDatasPtr);
        v("CurrTime", self.CurrTime);
        v("DoTDamageAmount", self.DoTDamageAmount);
        v("DoTIntervalTime", self.DoTIntervalTime);
        v("DurationTime", self.DurationTime);
        v("SafeAreaCurrRaidus", self.SafeAreaCurrRaidus);
        v("SafeAreaEndRadius", self.SafeAreaEndRadius);
        v("SafeAreaStartRadius", self.SafeAreaStartRadius);
        v("SpawnTime", self.SpawnTime);
        v("WaitingTime", self.WaitingTime);
        v("CurrPos", self.CurrPos);
        v("DestPos", self.DestPos);
        v("StartPos", self.StartPos);
    }

    int32_t GetHashCode() const { return ComputeHash(*this); }
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<RestrictedArea*>(p), s);
    }

    // Builds the phases around the rooms and places the area; x and y are the largest grid column
    // and row of the rooms, roomSize the room side length.
    void Initialize(Frame& f, EntityRef entity, uint8_t x, uint8_t y, FP roomSize);
    void Update(Frame& f, EntityRef entity);
    // Loads the phase at CurrIndex; false when none is left.
    bool SetNextRestrictionData(Frame& f);
    // One exposure entry for every agent.
    void CreateList(Frame& f);
    void UpdatePlayerDamage(Frame& f, EntityRef entity);
    FP GetDoTIntervalTime(Frame& f, const Agent& agent);
    FP GetDoTDamageAmount(Frame& f, const Agent& agent);
    // The centre the area closes to; the unset vector (all -32768) when there is none.
    FPVector3 GetCenterPos(Frame& f) const;
    void Deinitialize(Frame& f, EntityRef entity);
    void ClearPointers() {
        ListPlayerInfosPtr = {};
        ListRestrictionDatasPtr = {};
    }
};

}  // namespace sim
