#pragma once
// One player's join data: sent once by each client after the simulation has started and delivered
// into the frame, where it makes the game-play rules spawn the player.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "simulation/FieldTypes.h"
#include "simulation/SkillInfo.h"

namespace sim {

class RuntimePlayer {
public:
    // The writer's buffer for one configuration or join data.
    static constexpr size_t WRITE_CAPACITY = 8192;

    int64_t PID = 0;  // 0 makes the player an inert entity
    int32_t HP = 0;
    uint8_t StartRoomID = 0;
    int32_t CostomizeItemID = 0;
    int32_t IngameItemID = 0;
    SkillInfo SkillData{};
    AssetId CharacterPrototypes{};
    bool IsTutorialMatch = false;

    // Written as 377 bits (48 bytes when rounded to whole bytes). The skill is streamed as id, type,
    // cool time, then the two values, an order that differs from SkillInfo's layout in the frame.
    void Serialize(BitStream& stream) { SerializeUserData(stream); }
    void SerializeUserData(BitStream& stream);

    static std::vector<uint8_t> ToByteArray(const RuntimePlayer& player);
    // Nothing when the bytes run out before the last field.
    static std::optional<RuntimePlayer> FromByteArray(std::span<const uint8_t> bytes);

    AssetId GetPrototype() const { return CharacterPrototypes; }
    std::string Dump() const { return {}; }

    friend bool operator==(const RuntimePlayer& a, const RuntimePlayer& b);
};

}  // namespace sim
