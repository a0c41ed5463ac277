#pragma once
// The simulation's ball rooms (a singleton component without data: one placeholder word, a constant
// hash, nothing serialised).

#include <cstdint>

#include "simulation/Fields.h"

namespace sim {

class Frame;
struct Agent;

struct RoomManager {
    static constexpr int32_t HASH_START = 239;

    int32_t _placeholder = 0;

    template <class Self, class V>
    static void Fields(Self&, V&&) {}
    int32_t GetHashCode() const { return HASH_START; }
    static void Serialize(void*, lockstep::FrameSerializer&) {}

    void Initialize(Frame& f);
    void Update(Frame& f);
    void Deinitialize(Frame& f);
    void BallUpdate(Frame& f);
    EntityRef CreateBall(Frame& f, uint8_t roomID);
    void CreateRoomBall(Frame& f, uint8_t roomID);
    void DeleteRoomBall(Frame& f, uint8_t roomID);
    void DeleteAndCreate(Frame& f, EntityRef ball, uint8_t roomID);
    // Applies a ball's hit; true when the ball was removed.
    bool HitBall(Frame& f, uint8_t roomID, EntityRef ball, EntityRef target, EntityRef killer,
                 int32_t damage);
    // The sender's shock wave on a defending target; true when it struck.
    bool HitBall_Conditional(Frame& f, uint8_t roomID, EntityRef ball, EntityRef target, EntityRef killer);
    // The attack press of an agent: true when a ball aimed at it was returned at once.
    bool CheckHitBall(Frame& f, FPVector3 playerPos, Agent* agent);
};

}  // namespace sim
