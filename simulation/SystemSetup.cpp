/*
 * Builds a fresh list of the simulation's systems and hands the caller sole ownership of each. The
 * position in the vector is the position in the tick, so moving a line changes what the later
 * systems see. The runtime config has no influence on the list.
 */
#include "simulation/SystemSetup.h"

#include "platform/lockstep/EntityPrototypeSystem.h"
#include "platform/lockstep/PhysicsSystem3D.h"
#include "simulation/CollisionSystem.h"
#include "simulation/CommandSystem.h"
#include "simulation/FrameworkSystems.h"
#include "simulation/GamePlaySystem.h"
#include "simulation/ObjectSystem.h"
#include "simulation/PlayerSystem.h"
#include "simulation/TutorialSystem.h"

namespace sim {

std::vector<std::unique_ptr<lockstep::SystemBase>> SystemSetup::CreateSystems(
    const RuntimeConfig& runtimeConfig) {
    (void)runtimeConfig;
    std::vector<std::unique_ptr<lockstep::SystemBase>> systems;
    systems.push_back(std::make_unique<PlayerSystem>());
    systems.push_back(std::make_unique<Culling3DSystem>());
    systems.push_back(std::make_unique<lockstep::PhysicsSystem3D>());
    systems.push_back(std::make_unique<DebugCommandSystem>());
    systems.push_back(std::make_unique<lockstep::EntityPrototypeSystem>());
    systems.push_back(std::make_unique<GamePlaySystem>());
    systems.push_back(std::make_unique<ObjectSystem>());
    // Eighth entry: a system inserted above this line shifts the position that TutorialSystem.h
    // states for the tutorial.
    systems.push_back(std::make_unique<TutorialSystem>());
    systems.push_back(std::make_unique<CollisionSystem>());
    systems.push_back(std::make_unique<PlayerConnectedSystem>());
    systems.push_back(std::make_unique<CommandSystem>());
    return systems;
}

}  // namespace sim
