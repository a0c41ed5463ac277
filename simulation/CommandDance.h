#pragma once

#include <cstdint>

#include "simulation/CommandBase.h"
#include "simulation/Enums.h"
#include "simulation/FieldTypes.h"

namespace sim {

// Declared but never registered, so it never reaches a frame.
class CommandDance final : public CommandBase {
public:
    EntityRef Entity{};
    int32_t DanceID = 0;
    CommandKind Kind() const override { return CommandKind::Dance; }
    void Serialize(BitStream& s) override {
        s.Serialize(Entity);
        s.Serialize(DanceID);
    }
    void Execute(Frame& frame) override;
};

}  // namespace sim
