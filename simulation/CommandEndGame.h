#pragma once

#include <cstdint>

#include "simulation/CommandBase.h"
#include "simulation/Enums.h"
#include "simulation/FieldTypes.h"

namespace sim {

// The game server announced the end of the match.
class CommandEndGame final : public CommandBase {
public:
    CommandKind Kind() const override { return CommandKind::EndGame; }
    void Serialize(BitStream& s) override { (void)s; }
    void Execute(Frame& frame) override;
};

}  // namespace sim
