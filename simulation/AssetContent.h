#pragma once
// Checksums of the content of the game's settings assets, so that a frame dump shows when two peers
// hold different settings under one asset id. Every field takes part, in declaration order.

#include <cstdint>

namespace sim {

class GamePlaySettings;
class DynamicCreateObject;
class InGameItemData;
class AIConfigData;

[[nodiscard]] uint64_t ContentChecksum(const GamePlaySettings& settings);
[[nodiscard]] uint64_t ContentChecksum(const DynamicCreateObject& objects);
[[nodiscard]] uint64_t ContentChecksum(const InGameItemData& items);
[[nodiscard]] uint64_t ContentChecksum(const AIConfigData& config);

}  // namespace sim
