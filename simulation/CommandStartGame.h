#pragma once

#include <cstdint>

#include "simulation/CommandBase.h"
#include "simulation/Enums.h"
#include "simulation/FieldTypes.h"

namespace sim {

// The game server announced the start: starts the count-down.
class CommandStartGame final : public CommandBase {
public:
    int64_t PID = 0;  // not used by the rules
    int32_t GameStartCountSec = 0;
    double EndTimeTotalSecond = 0;
    CommandKind Kind() const override { return CommandKind::StartGame; }
    void Serialize(BitStream& s) override {
        s.Serialize(PID);
        s.Serialize(GameStartCountSec);
        s.Serialize(EndTimeTotalSecond);
    }
    void Execute(Frame& frame) override;
};

}  // namespace sim
