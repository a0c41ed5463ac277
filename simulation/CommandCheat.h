#pragma once

#include <cstdint>

#include "simulation/CommandBase.h"
#include "simulation/Enums.h"
#include "simulation/FieldTypes.h"

namespace sim {

// Whether this build executes developer cheats: the build option GAME_DEVELOPER_CHEATS, off by
// default, defines SIM_DEVELOPER_CHEATS.
#if defined(SIM_DEVELOPER_CHEATS)
inline constexpr bool kDeveloperCheats = true;
#else
inline constexpr bool kDeveloperCheats = false;
#endif

// A developer cheat. It stays registered so that every peer numbers the commands alike, but it
// executes only in a build with developer cheats enabled; its rules are compiled in every build.
class CommandCheat final : public CommandBase {
public:
    QCheatCommandType cheatType = QCheatCommandType::None;
    EntityRef Entity{};
    CommandKind Kind() const override { return CommandKind::Cheat; }
    void Serialize(BitStream& s) override {
        SerializeEnum(s, cheatType);
        s.Serialize(Entity);
    }
    // Applies the cheat when developer cheats are enabled, else does nothing.
    void Execute(Frame& frame) override;
    // The cheat's rules, whatever the build.
    void Apply(Frame& frame) const;
};

}  // namespace sim
