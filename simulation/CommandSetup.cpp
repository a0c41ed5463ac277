/*
 * Converts commands to and from bytes by way of their position in Registered. Serialize writes the
 * position and then the fields; Deserialize reads the number, builds an empty command of that kind
 * with Create and lets the command fill itself in. Both directions go through the same virtual
 * Serialize, so the field order cannot differ between them.
 */
#include "simulation/CommandSetup.h"

#include "simulation/CommandCheat.h"
#include "simulation/CommandEndGame.h"
#include "simulation/CommandPlayerAction.h"
#include "simulation/CommandRemovePlayer.h"
#include "simulation/CommandStartGame.h"
#include "simulation/CommandTutorial.h"

namespace sim {

// The position in the list is the number: Debug is 0, StartGame 1 and Tutorial 6. Reordering the
// list therefore changes the wire format.
std::optional<uint16_t> CommandSetup::TypeNumber(CommandKind kind) {
    for (size_t i = 0; i < Registered.size(); ++i)
        if (Registered[i] == kind) return static_cast<uint16_t>(i);
    return std::nullopt;
}

std::unique_ptr<CommandBase> CommandSetup::Create(uint16_t typeNumber) {
    // The number may come straight from received bytes, so it is bounded before it indexes the
    // array.
    if (typeNumber >= Registered.size()) return nullptr;
    switch (Registered[typeNumber]) {
        case CommandKind::StartGame:
            return std::make_unique<CommandStartGame>();
        case CommandKind::EndGame:
            return std::make_unique<CommandEndGame>();
        case CommandKind::RemovePlayer:
            return std::make_unique<CommandRemovePlayer>();
        case CommandKind::Cheat:
            return std::make_unique<CommandCheat>();
        case CommandKind::PlayerAction:
            return std::make_unique<CommandPlayerAction>();
        case CommandKind::Tutorial:
            return std::make_unique<CommandTutorial>();
        default:
            return nullptr;  // debug commands are disabled
    }
}

std::vector<uint8_t> CommandSetup::Serialize(CommandBase& command) {
    std::optional<uint16_t> type = TypeNumber(command.Kind());
    if (!type) return {};
    BitStream stream;
    uint16_t number = *type;
    stream.Serialize(number);
    command.Serialize(stream);
    return stream.ToArray();
}

std::unique_ptr<CommandBase> CommandSetup::Deserialize(std::span<const uint8_t> bytes) {
    BitStream stream(bytes);
    uint16_t number = 0;
    stream.Serialize(number);
    if (stream.Error()) return nullptr;
    std::unique_ptr<CommandBase> command = Create(number);
    if (!command) return nullptr;
    command->Serialize(stream);
    // The fields must use up the message exactly. EndGame has no fields, so one byte after its
    // type number is enough to reject it.
    if (stream.Error() || stream.BytesUsed() != bytes.size()) return nullptr;
    return command;
}

}  // namespace sim
