#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "simulation/CommandBase.h"
#include "simulation/Enums.h"
#include "simulation/FieldTypes.h"

namespace sim {

// The game server's verdict on a reported player action; applied at most once per action index.
class CommandPlayerAction final : public CommandBase {
public:
    int32_t EventIndex = 0;
    EntityRef Entity{};
    std::optional<std::string> Value;            // nothing is the null string of the wire
    QActionType ActionType = QActionType::None;  // a byte on the wire
    bool IsSuccess = false;
    CommandKind Kind() const override { return CommandKind::PlayerAction; }
    void Serialize(BitStream& s) override {
        s.Serialize(EventIndex);
        s.Serialize(Entity);
        s.Serialize(Value);
        SerializeByteEnum(s, ActionType);
        s.Serialize(IsSuccess);
    }
    void Execute(Frame& frame) override;

    // The item index of a pick-up's value: its first comma-separated piece as a 16-bit integer
    // (decimal digits, an optional leading sign, white space around); nothing when it does not parse
    // or lies outside the 16-bit range.
    static std::optional<int16_t> ParseItemIndex(std::string_view value);
};

}  // namespace sim
