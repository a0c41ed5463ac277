#pragma once
// Position 1 of the tick: the player slots (creation on the first frame, presence every tick, and the
// removal hooks of slots, agents and movement).

#include <cstdint>

#include "simulation/SystemBase.h"

namespace sim {

class PlayerSystem final : public SystemBase {
public:
    // Human slots are player indices 0 to N-1 (N from the settings, at most 32); bot slots are 100 to 149.
    static constexpr int32_t MAX_HUMAN_SLOTS = 32;
    static constexpr int32_t BOT_SLOTS = 50;

    PlayerSystem() : SystemBase("PlayerSystem") {}

    bool Implements(Signal signal) const override { return signal == Signal::ComponentRemoved; }
    void OnInit(Frame& f) override;
    void Update(Frame& f) override;
    void OnComponentRemoved(Frame& f, EntityRef entity, int32_t componentId) override;
};

}  // namespace sim
