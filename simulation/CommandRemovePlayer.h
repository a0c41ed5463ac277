#pragma once

#include <cstdint>

#include "simulation/CommandBase.h"
#include "simulation/Enums.h"
#include "simulation/FieldTypes.h"

namespace sim {

// A player left the match: frees the slot, reporting the death first when the character lives.
class CommandRemovePlayer final : public CommandBase {
public:
    int64_t PID = 0;
    CommandKind Kind() const override { return CommandKind::RemovePlayer; }
    void Serialize(BitStream& s) override { s.Serialize(PID); }
    void Execute(Frame& frame) override;
};

}  // namespace sim
