#pragma once
// Position 1 of the tick: the player slots (creation on the first frame, presence every tick, and the
// removal hooks of slots, agents and movement).

#include <cstdint>

#include "platform/lockstep/SystemBase.h"
#include "simulation/Agent.h"
#include "simulation/PlayerData.h"
#include "simulation/PlayerMove.h"

namespace sim {

class GamePlaySettings;

class PlayerSystem final : public lockstep::SystemMainThread,
                           public lockstep::ISignalOnComponentRemoved<PlayerData>,
                           public lockstep::ISignalOnComponentRemoved<Agent>,
                           public lockstep::ISignalOnComponentRemoved<PlayerMove> {
public:
    // Human slots are player indices 0 to N-1 (N from the settings, at most 32); bot slots are 100 to 149.
    static constexpr int32_t MAX_HUMAN_SLOTS = 32;
    static constexpr int32_t BOT_SLOTS = 50;

    PlayerSystem() : SystemMainThread("PlayerSystem") {}

    // The number of human slots the settings give (all of them without settings).
    static int32_t HumanSlots(const GamePlaySettings* settings) noexcept;

    void OnInit(lockstep::Frame& f) override;
    void Update(lockstep::Frame& f) override;
    void OnRemoved(lockstep::Frame& f, EntityRef entity, PlayerData* component) override;
    void OnRemoved(lockstep::Frame& f, EntityRef entity, Agent* component) override;
    void OnRemoved(lockstep::Frame& f, EntityRef entity, PlayerMove* component) override;
};

}  // namespace sim
