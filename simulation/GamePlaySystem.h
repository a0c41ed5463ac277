#pragma once
// Position 6 of the tick: the room check, the match state machine, the agent and bot updates and the
// ball rooms; on the first frame, the rule set-up of the run.

#include "simulation/Fields.h"
#include "simulation/SystemBase.h"

namespace sim {

class Frame;
struct Agent;
struct PlayerMove;

class GamePlaySystem final : public SystemBase {
public:
    GamePlaySystem() : SystemBase("GamePlaySystem") {}

    bool Implements(Signal signal) const override {
        return signal == Signal::PlayerDataSet || signal == Signal::ComponentRemoved;
    }
    // Once per run, on the first frame.
    void OnInit(Frame& f) override;
    void Update(Frame& f) override;
    // Join data arrived for a player index.
    void OnPlayerDataSet(Frame& f, int32_t player) override;
    // GamePlay and RoomManager leaving their entity.
    void OnComponentRemoved(Frame& f, EntityRef entity, int32_t componentId) override;

    // The rule set-up from the settings named by the match configuration.
    static void SetGameRule(Frame& f);

private:
    void UpdateAgents(Frame& f);
};

}  // namespace sim
