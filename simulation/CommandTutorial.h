#pragma once

#include <cstdint>

#include "simulation/CommandBase.h"
#include "simulation/Enums.h"
#include "simulation/FieldTypes.h"

namespace sim {

// A step of the tutorial match: its set-up data or a click of the attack button.
class CommandTutorial final : public CommandBase {
public:
    TutorialCommandType tutorialCommandType = TutorialCommandType::None;
    EntityRef Entity{};
    int32_t PauseCount = 0;
    int32_t PauseDistance = 0;
    CommandKind Kind() const override { return CommandKind::Tutorial; }
    void Serialize(BitStream& s) override {
        SerializeEnum(s, tutorialCommandType);
        s.Serialize(Entity);
        s.Serialize(PauseCount);
        s.Serialize(PauseDistance);
    }
    void Execute(Frame& frame) override;
};

}  // namespace sim
