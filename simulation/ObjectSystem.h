#pragma once
// Position 7 of the tick: the item manager and the restricted area, from MatchStart to Finished; and
// the removal hooks of balls, the item manager, rooms and the restricted area.

#include "simulation/Fields.h"
#include "simulation/SystemBase.h"

namespace sim {

class Frame;

class ObjectSystem final : public SystemBase {
public:
    ObjectSystem() : SystemBase("ObjectSystem") {}

    bool Implements(Signal signal) const override { return signal == Signal::ComponentRemoved; }
    void Update(Frame& f) override;
    // Ball, ItemManager, RoomInfo and RestrictedArea leaving their entity.
    void OnComponentRemoved(Frame& f, EntityRef entity, int32_t componentId) override;
};

}  // namespace sim
