#pragma once
// The framework's systems of the pipeline (positions 2 to 5 and 10). Culling, physics and entity
// prototypes belong to the physics layer; until it is wired in they hold their places in the order,
// doing nothing. The player-connection system keeps each slot's connection bit.

#include "platform/lockstep/SystemBase.h"

namespace sim {

class Culling3DSystem final : public lockstep::SystemMainThread {
public:
    Culling3DSystem() : SystemMainThread("Culling3DSystem") {}
};

class PhysicsSystem3D final : public lockstep::SystemMainThread {
public:
    PhysicsSystem3D() : SystemMainThread("PhysicsSystem3D") {}
};

// Debug commands are disabled.
class DebugCommandSystem final : public lockstep::SystemMainThread {
public:
    DebugCommandSystem() : SystemMainThread("DebugCommandSystem") {}
};

class EntityPrototypeSystem final : public lockstep::SystemMainThread {
public:
    EntityPrototypeSystem() : SystemMainThread("EntityPrototypeSystem") {}
};

// On verified frames only: keeps each slot's connection bit in step with the player-not-present
// input flag and raises the connected or disconnected signal when the bit changes.
class PlayerConnectedSystem final : public lockstep::SystemMainThread {
public:
    PlayerConnectedSystem() : SystemMainThread("PlayerConnectedSystem") {}
    void Update(lockstep::Frame& f) override;
};

}  // namespace sim
