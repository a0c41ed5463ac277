/*
 * Streams the configuration in one fixed field order, converts it to and from bytes through the
 * ByteArray helpers and prints a short dump.
 */
#include "simulation/RuntimeConfig.h"

#include "simulation/ByteArray.h"

namespace sim {

// The order is the stream format: a 32-bit seed and six 64-bit ids give 32 + 6 * 64 = 416 bits.
void RuntimeConfig::Serialize(BitStream& s) {
    s.Serialize(Seed);
    s.Serialize(Map.Id);
    s.Serialize(SimulationConfig.Id);
    SerializeUserData(s);
}

void RuntimeConfig::SerializeUserData(BitStream& s) {
    s.Serialize(GamePlaySettings.Id);
    s.Serialize(DynamicCreateObjectRef.Id);
    s.Serialize(InGameItemItemDataRef.Id);
    s.Serialize(AIConfigDataRef.Id);
}

std::vector<uint8_t> RuntimeConfig::ToByteArray(const RuntimeConfig& config) {
    return ToByteArrayOf(config);
}

std::optional<RuntimeConfig> RuntimeConfig::FromByteArray(std::span<const uint8_t> bytes) {
    return FromByteArrayOf<RuntimeConfig>(bytes);
}

std::string RuntimeConfig::Dump() const {
    // Only three of the seven fields are printed; the settings assets are left out.
    std::string text = "\n";
    text += "Seed: " + std::to_string(Seed) + "\n";
    text += "Map.Guid: " + AssetText(Map) + "\n";
    text += "SimulationConfig.Guid: " + AssetText(SimulationConfig) + " \n";
    return text;
}

}  // namespace sim
