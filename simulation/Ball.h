#pragma once
// A homing ball (one per ball).

#include <cstdint>

#include "simulation/Enums.h"
#include "simulation/Fields.h"

namespace sim {

class Frame;

struct Ball {
    static constexpr int32_t HASH_START = 347;

    uint8_t RoomID{};
    QBallState BallState{};
    BallEffectType EffectType{};
    int32_t Damage{};
    Bool32 IsActiveBall{};
    EntityRef PrevEntity{};
    EntityRef PrevPrevEntity{};
    EntityRef ReservationPlayerHit{};
    EntityRef RoomZoneEntity{};
    EntityRef SelfEntity{};
    EntityRef TargetEntity{};
    FP CurrRotSpeed{};
    FP CurrSpeed{};
    FP RespawnTimer{};
    FP RotTimer{};
    FP StartTimer{};
    FPVector3 SpawnDestPos{};
    FPVector3 SpawnStartPos{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("RoomID", self.RoomID);
        v("BallState", self.BallState);
        v("EffectType", self.EffectType);
        v("Damage", self.Damage);
        v("IsActiveBall", self.IsActiveBall);
        v("PrevEntity", self.PrevEntity);
        v("PrevPrevEntity", self.PrevPrevEntity);
        v("ReservationPlayerHit", self.ReservationPlayerHit);
        v("RoomZoneEntity", self.RoomZoneEntity);
        v("SelfEntity", self.SelfEntity);
        v("TargetEntity", self.TargetEntity);
        v("CurrRotSpeed", self.CurrRotSpeed);
        v("CurrSpeed", self.CurrSpeed);
        v("RespawnTimer", self.RespawnTimer);
        v("RotTimer", self.RotTimer);
        v("StartTimer", self.StartTimer);
        v("SpawnDestPos", self.SpawnDestPos);
        v("SpawnStartPos", self.SpawnStartPos);
    }

    int32_t GetHashCode() const { return ComputeHash(*this); }
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<Ball*>(p), s);
    }

    void Deinitialize(Frame& f, EntityRef entity);
};

}  // namespace sim
