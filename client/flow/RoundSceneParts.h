#pragma once
// What a round scene carries for the game flow: the round's description on a root object, the
// simulation map that the scene stands for, and the component that binds entity views to the
// simulated entities.

#include <cstdint>
#include <memory>

#include "platform/engine/AnimationClip.h"
#include "platform/engine/AudioClip.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"

namespace client {

/// The round's camera set-up and music, set on a root object of the round scene.
class BaseRound : public engine::Behaviour {
public:
    std::shared_ptr<engine::AnimationClip> CameraAniClip;
    std::shared_ptr<engine::AudioClip> BGM;
    float FieldOfView = 60;
    engine::Vector3 CameraPos;
};

/// The simulation map of the round scene: the asset id of the map to simulate.
class SimulationMap : public engine::Behaviour {
public:
    int64_t MapAssetId = 0;
};

/// Binds the simulation's entity views to the simulated entities of the running game.
class EntityViewUpdater : public engine::Behaviour {};

}  // namespace client
