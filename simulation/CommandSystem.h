#pragma once
// Position 11, the last of the tick: executes each player slot's command of the tick.

#include "platform/lockstep/SystemBase.h"

namespace sim {

class CommandSystem final : public lockstep::SystemMainThread {
public:
    CommandSystem() : SystemMainThread("CommandSystem") {}
    void Update(lockstep::Frame& f) override;
};

}  // namespace sim
