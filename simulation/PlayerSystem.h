#pragma once
// Position 1 of the tick: the player slots (creation on the first frame, presence every tick, and the
// removal hooks of slots, agents and movement). Filled in with the player slots.

#include "simulation/SystemBase.h"

namespace sim {

class PlayerSystem final : public SystemBase {
public:
    PlayerSystem() : SystemBase("PlayerSystem") {}

    bool Implements(Signal signal) const override { return signal == Signal::ComponentRemoved; }
    void OnInit(Frame& f) override;
    void Update(Frame& f) override;
    void OnComponentRemoved(Frame& f, EntityRef entity, int32_t componentId) override;
};

}  // namespace sim
