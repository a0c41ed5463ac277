#pragma once
// The registered commands and their type numbers, in registration order: the framework's debug
// command first, then StartGame, EndGame, RemovePlayer, Cheat, PlayerAction and Tutorial. Every peer
// registers the same list, so a type number means the same command everywhere. A command travels as
// its 16-bit type number followed by its fields.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "simulation/CommandBase.h"

namespace sim {

struct CommandSetup {
    // The registration list: the kind that each type number stands for.
    static constexpr std::array<CommandKind, 7> Registered = {
        CommandKind::Debug, CommandKind::StartGame,    CommandKind::EndGame,  CommandKind::RemovePlayer,
        CommandKind::Cheat, CommandKind::PlayerAction, CommandKind::Tutorial,
    };

    // The type number of a registered kind; nothing for one that is not registered (Dance).
    static std::optional<uint16_t> TypeNumber(CommandKind kind);
    // A new, all-zero command of a type number; nothing for an unknown number or the debug command.
    static std::unique_ptr<CommandBase> Create(uint16_t typeNumber);

    // The envelope and fields; empty for a command that is not registered.
    static std::vector<uint8_t> Serialize(CommandBase& command);
    // Nothing for an unknown type, a command that runs out of bytes, or bytes left over.
    static std::unique_ptr<CommandBase> Deserialize(std::span<const uint8_t> bytes);
};

}  // namespace sim
