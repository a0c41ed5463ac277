#pragma once

#include "simulation/CommandBase.h"

namespace sim {

// The framework's debug command: registered first so that every peer numbers the game's commands
// alike; debug commands are disabled, so it carries nothing and does nothing.
class CommandDebug final : public CommandBase {
public:
    CommandKind Kind() const override { return CommandKind::Debug; }
    void Serialize(BitStream& s) override { (void)s; }
    void Execute(Frame& frame) override { (void)frame; }
};

}  // namespace sim
