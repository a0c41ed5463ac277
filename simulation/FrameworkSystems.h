#pragma once
// The framework's systems of the pipeline (positions 2 to 5 and 10). Culling and physics belong to
// the physics layer; until it is wired in they hold their places in the order, doing nothing. The
// entity-prototype system makes the map's entities. The player-connection system keeps each slot's
// connection bit.

#include "simulation/SystemBase.h"

namespace sim {

class Culling3DSystem final : public SystemBase {
public:
    Culling3DSystem() : SystemBase("Culling3DSystem") {}
};

class PhysicsSystem3D final : public SystemBase {
public:
    PhysicsSystem3D() : SystemBase("PhysicsSystem3D") {}
};

// Debug commands are disabled.
class DebugCommandSystem final : public SystemBase {
public:
    DebugCommandSystem() : SystemBase("DebugCommandSystem") {}
};

// Makes the entities of the run's map on the first frame, before the game-play system's set-up.
class EntityPrototypeSystem final : public SystemBase {
public:
    EntityPrototypeSystem() : SystemBase("EntityPrototypeSystem") {}
    void OnInit(Frame& f) override;
};

// On verified frames only: keeps each slot's connection bit in step with the player-not-present
// input flag and raises the connected or disconnected signal when the bit changes.
class PlayerConnectedSystem final : public SystemBase {
public:
    PlayerConnectedSystem() : SystemBase("PlayerConnectedSystem") {}
    void Update(Frame& f) override;
};

}  // namespace sim
