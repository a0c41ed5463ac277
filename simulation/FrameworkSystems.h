#pragma once
// The framework's systems of the pipeline that have no body of their own in the framework: 3D
// culling (nobody sets a prediction area, so nothing is culled), the debug-command system (debug
// commands are disabled) and the player-connection system.

#include "platform/lockstep/SystemBase.h"

namespace sim {

class Culling3DSystem final : public lockstep::SystemMainThread {
public:
    Culling3DSystem() : SystemMainThread("Culling3D") {}
};

class DebugCommandSystem final : public lockstep::SystemMainThread {
public:
    DebugCommandSystem() : SystemMainThread("DebugCommand") {}
};

// On verified frames only: keeps each slot's connection bit in step with the player-not-present
// input flag and raises the connected or disconnected signal when the bit changes.
class PlayerConnectedSystem final : public lockstep::SystemMainThread {
public:
    PlayerConnectedSystem() : SystemMainThread("PlayerConnected") {}
    void Update(lockstep::Frame& f) override;
};

}  // namespace sim
