#pragma once
// The game's deterministic commands: one-off orders that a client attaches to a tick. The framework
// identifies a command on the stream by its registration number (SimulationSetup::RegisterCommands) and the
// command's Serialize writes its fields; Execute is called only by CommandSystem, at the end of the tick.

#include <cstdint>
#include <memory>

#include "platform/lockstep/DeterministicCommand.h"
#include "simulation/FieldTypes.h"

namespace sim {

class Frame;

enum class CommandKind : uint8_t {
    Debug,  // the framework's own debug command
    StartGame,
    EndGame,
    RemovePlayer,
    Cheat,
    PlayerAction,
    Tutorial,
    Dance,  // declared, never registered
};

class CommandBase : public lockstep::DeterministicCommand {
public:
    virtual CommandKind Kind() const = 0;
    virtual void Execute(Frame& frame) = 0;
};

}  // namespace sim
