#pragma once
// Position 11, the last of the tick: executes each player slot's command of the tick.

#include "simulation/SystemBase.h"

namespace sim {

class Frame;

class CommandSystem final : public SystemBase {
public:
    CommandSystem() : SystemBase("CommandSystem") {}
    void Update(Frame& f) override;
};

}  // namespace sim
