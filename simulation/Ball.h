#pragma once
// A homing ball (one per ball).

#include <cstdint>

#include "simulation/Enums.h"
#include "simulation/Fields.h"

namespace sim {

class Frame;
struct Agent;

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

    void Initialize(Frame& f, EntityRef entity, uint8_t roomID);
    void Deinitialize(Frame& f, EntityRef entity);
    // Back to the rise end point with no targets and the base speeds.
    void ResetBall(Frame& f);
    // The per-tick step: the show delay, a booked hit, then the state's move.
    void Update(Frame& f);
    void UpdateBall(Frame& f, Transform3D& transform);
    // Places the ball, kept inside its room's walls.
    void UpdateMove(Frame& f, Transform3D& transform, FPVector3 destPos);
    // The ball reaches a character: a return when it defends, a hit otherwise.
    void SetPlayerHit(Frame& f, EntityRef player);
    // An attack press of the target with the ball in reach: true when the ball was returned at once.
    bool CheckHitBall(Frame& f, FPVector3 playerPos, Transform3D& transform, Agent& agent);
    // Chooses the next target after prevTarget (none for a fresh start) returned or took the ball.
    void FindNextTarget(Frame& f, EntityRef prevTarget, QSkillTypes skillType, Transform3D* transform,
                        bool isSpeedUp);
    // A random character of the room other than the previous target (one draw when the room lists any).
    void FindTarget(Frame& f);
    void FindClosestPointOnLine(Frame& f, FPVector3 startPos, FPVector3 camDir, uint8_t roomID);
    void FixedTarget(Frame& f, EntityRef target);
    void SetSpeed(Frame& f, bool isInit);
    void SetSpeed(Frame& f, QBallState state, FP skillValue);
    static bool DoesSegmentIntersectSphere(FPVector3 center, FP radius, FPVector3 lineStart,
                                           FPVector3 lineEnd);
    void SetVisibleBall(Frame& f, bool isVisible, bool isEvent);
    void SetDamage(Frame& f, int32_t damage);
    void SetRoomZone(Frame& f, uint8_t roomID);
    bool IsStartBall() const { return IsActiveBall && BallState != QBallState::None; }
    void SetRespanwBall();
    void SetBallState(QBallState state) { BallState = state; }
    void SetReservationPlayerHit(EntityRef entity) { ReservationPlayerHit = entity; }
    FPVector3 GetDestPos(FPVector3 forward, FP delta, bool isHit) const;

private:
    // Looks along the direction from the ball to the point (nothing when they coincide).
    static void LookAt(Transform3D& transform, FPVector3 point);
    void Retarget(Frame& f, Transform3D& transform);
    void Fly(Frame& f, Transform3D& transform);
    void FlyHome(Frame& f, Transform3D& transform);
    // Turns towards the direction, at once or along the blend of the current turn.
    void Aim(Frame& f, Transform3D& transform, FPVector3 direction, bool atOnce);
};

}  // namespace sim
