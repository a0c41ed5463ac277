#pragma once
// Position 6 of the tick: the room check, the match state machine, the agent and bot updates and the
// ball rooms; on the first frame, the rule set-up of the run.

#include "platform/lockstep/SystemBase.h"
#include "simulation/GamePlay.h"
#include "simulation/RoomManager.h"

namespace sim {

class Frame;

class GamePlaySystem final : public lockstep::SystemMainThread,
                             public lockstep::ISignalOnPlayerDataSet,
                             public lockstep::ISignalOnComponentRemoved<GamePlay>,
                             public lockstep::ISignalOnComponentRemoved<RoomManager> {
public:
    GamePlaySystem() : SystemMainThread("GamePlaySystem") {}

    // Once per run, on the first frame.
    void OnInit(lockstep::Frame& f) override;
    void Update(lockstep::Frame& f) override;
    // Join data arrived for a player index.
    void OnPlayerDataSet(lockstep::Frame& f, int32_t player) override;
    void OnRemoved(lockstep::Frame& f, EntityRef entity, GamePlay* component) override;
    void OnRemoved(lockstep::Frame& f, EntityRef entity, RoomManager* component) override;

    // The rule set-up from the settings named by the match configuration.
    static void SetGameRule(Frame& f);

private:
    static void UpdateAgents(Frame& f);
};

}  // namespace sim
