#pragma once
// What a tick receives from the session for each player slot: the 8-byte input (as a 64-bit
// little-endian word), the slot's flags and an optional payload (a command when flag Command is set,
// otherwise the slot's join data).

#include <cstdint>
#include <vector>

namespace lockstep {

struct InputFlags {
    /// The input may be repeated for prediction while the next one has not arrived.
    static constexpr uint8_t Repeatable = 1;
    /// No player is present in the slot; the slot's input reads as zero.
    static constexpr uint8_t PlayerNotPresent = 2;
    /// The payload is a command.
    static constexpr uint8_t Command = 8;
};

struct PlayerTickInput {
    uint64_t Input = 0;
    uint8_t Flags = 0;
    std::vector<uint8_t> Payload;

    friend bool operator==(const PlayerTickInput&, const PlayerTickInput&) = default;
};

struct TickInput {
    int32_t Tick = 0;
    /// One entry per player slot of the session.
    std::vector<PlayerTickInput> Players;

    friend bool operator==(const TickInput&, const TickInput&) = default;
};

}  // namespace lockstep
