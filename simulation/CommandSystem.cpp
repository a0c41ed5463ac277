/*
 * Runs the tick's commands one player slot after another in ascending order, so a later slot's
 * command acts on the state that earlier ones left behind. Nothing is queued or carried over to
 * the next tick.
 */
#include "simulation/CommandSystem.h"

#include "simulation/CommandCheat.h"
#include "simulation/CommandEndGame.h"
#include "simulation/CommandPlayerAction.h"
#include "simulation/CommandRemovePlayer.h"
#include "simulation/CommandStartGame.h"
#include "simulation/CommandTutorial.h"
#include "simulation/Frame.h"

namespace sim {

void CommandSystem::Update(lockstep::Frame& frame) {
    Frame& f = static_cast<Frame&>(frame);
    for (int32_t player = 0; player < f.PlayerCount(); ++player) {
        // The cast gives null both for a slot without a command and for a command that does not
        // derive from CommandBase.
        auto* command = dynamic_cast<CommandBase*>(f.GetPlayerCommand(player));
        if (!command) continue;
        // Executed by exact type, tested in this order; any other command is ignored.
        switch (command->Kind()) {
            case CommandKind::PlayerAction:
            case CommandKind::StartGame:
            case CommandKind::EndGame:
            case CommandKind::RemovePlayer:
            case CommandKind::Cheat:
            case CommandKind::Tutorial:
                command->Execute(f);
                break;
            // Debug and Dance end up here.
            default:
                break;
        }
    }
}

}  // namespace sim
