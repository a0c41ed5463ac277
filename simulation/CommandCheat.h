#pragma once

#include <cstdint>

#include "simulation/CommandBase.h"
#include "simulation/Enums.h"
#include "simulation/FieldTypes.h"

namespace sim {

// A developer cheat. It stays registered so that every peer numbers the commands alike, but it
// executes only in a build with developer cheats enabled (SIM_DEVELOPER_CHEATS), which is off by
// default.
class CommandCheat final : public CommandBase {
public:
    QCheatCommandType cheatType = QCheatCommandType::None;
    EntityRef Entity{};
    CommandKind Kind() const override { return CommandKind::Cheat; }
    void Serialize(BitStream& s) override {
        SerializeEnum(s, cheatType);
        s.Serialize(Entity);
    }
    void Execute(Frame& frame) override;
};

}  // namespace sim
