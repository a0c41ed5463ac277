#pragma once
// One player slot: its state, framework slot, character and player id.

#include <cstdint>

#include "simulation/Enums.h"
#include "simulation/Fields.h"

namespace sim {

class Frame;
class RuntimePlayer;

struct PlayerData {
    static constexpr int32_t HASH_START = 277;

    QPlayerState State{};
    PlayerSlot PlayerRef{};
    EntityRef AgentEntity{};
    FP DisconnectTimer{};
    int64_t PID{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("State", self.State);
        v("PlayerRef", self.PlayerRef);
        v("AgentEntity", self.AgentEntity);
        v("DisconnectTimer", self.DisconnectTimer);
        v("PID", self.PID);
    }

    int32_t GetHashCode() const { return ComputeHash(*this); }
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<PlayerData*>(p), s);
    }

    void Initialize(Frame& f, int32_t player, EntityRef agentEntity, const RuntimePlayer* data,
                    QPlayerState state);
    // Frees the slot: the character entity is destroyed and the slot's record cleared.
    void Reset(Frame& f, EntityRef slotEntity);
    void Deinitialize(Frame& f);
};

}  // namespace sim
