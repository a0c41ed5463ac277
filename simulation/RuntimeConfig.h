#pragma once
// The match configuration: random seed, map, simulation configuration and the four settings assets.
// Fixed for a whole run and identical on every participant.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "simulation/AssetRefs.h"

namespace sim {

class RuntimeConfig {
public:
    // The writer's buffer for one configuration or join data.
    static constexpr size_t WRITE_CAPACITY = 8192;

    int32_t Seed = 0;
    AssetId Map{};
    AssetId SimulationConfig{};
    AssetRefGamePlaySettings GamePlaySettings{};
    AssetRefDynamicCreateObject DynamicCreateObjectRef{};
    AssetRefInGameItemData InGameItemItemDataRef{};
    AssetRefAIConfigData AIConfigDataRef{};

    // The stream form: the framework's part (seed, map, simulation configuration), then the game's
    // (SerializeUserData); 416 bits, 52 bytes.
    void Serialize(BitStream& stream);
    void SerializeUserData(BitStream& stream);

    static std::vector<uint8_t> ToByteArray(const RuntimeConfig& config);
    // Nothing when the bytes run out before the last field.
    static std::optional<RuntimeConfig> FromByteArray(std::span<const uint8_t> bytes);

    std::string Dump() const;

    friend bool operator==(const RuntimeConfig&, const RuntimeConfig&) = default;
};

}  // namespace sim
