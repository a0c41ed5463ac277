#pragma once
// What a headless match is made of: the sample map and asset files, the rule settings (built-in
// defaults, optionally changed by a JSON file of ours), the other settings assets and the join data of
// the human players. Every peer builds its run context from the same MatchSetup.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/lockstep/FrameContext.h"
#include "platform/lockstep/maps/MapLoader.h"
#include "simulation/AIConfigData.h"
#include "simulation/DynamicCreateObject.h"
#include "simulation/GamePlaySettings.h"
#include "simulation/InGameItemData.h"
#include "simulation/RuntimeConfig.h"
#include "simulation/RuntimePlayer.h"

namespace simulate {

struct MatchSetup {
    // Asset ids of the sample files (data/maps/assets.json) and of the assets made here.
    static constexpr int64_t kCharacterPrototype = 4001;
    static constexpr int64_t kBallPrototype = 4002;
    static constexpr int64_t kItemBoxPrototype = 4003;
    static constexpr int64_t kDropItemPrototype = 4004;
    static constexpr int64_t kRestrictedAreaPrototype = 4005;
    static constexpr int64_t kDefaultConfig = 3001;
    static constexpr int64_t kDoubleJumpConfig = 3002;
    static constexpr int64_t kSettingsId = 9001;
    static constexpr int64_t kObjectsId = 9002;
    static constexpr int64_t kItemsId = 9003;
    static constexpr int64_t kAIConfigId = 9004;
    static constexpr int32_t kSlots = 16;
    static constexpr int32_t kUpdateRate = 60;

    int32_t Seed = 1;
    int32_t Players = 1;  // human slots 0 .. Players - 1, the rest are bot slots
    int32_t Bots = 15;
    bool Tutorial = false;  // the join data ask for the tutorial match

    std::shared_ptr<const lockstep::Map> Map;
    lockstep::AssetFileContents Files;
    sim::GamePlaySettings Settings;
    sim::DynamicCreateObject Objects;
    sim::InGameItemData Items;
    sim::AIConfigData AIConfig;

    // Reads the map and asset files; the rule settings get the defaults for the map's room grid
    // and the bot count. False with a message when a file cannot be used.
    bool Load(const std::filesystem::path& mapFile, const std::filesystem::path& assetFile,
              std::string& error);
    // Applies a settings file of ours over the current settings; false with a message on an unknown
    // key, a value of the wrong kind or out of range.
    bool ApplySettingsFile(const std::filesystem::path& file, std::string& error);
    bool ApplySettingsText(std::string_view text, std::string& error);
    // The rule settings of a square grid of rooms and the bots.
    void UseDefaultSettings(int32_t gridWidth);

    sim::RuntimeConfig Config() const;
    // A run context of this match with every asset added.
    std::unique_ptr<lockstep::FrameContext> MakeContext() const;
    // The join data of a human slot as the relay delivers it: the player's bytes, then the actor.
    std::vector<uint8_t> JoinPayload(int32_t slot) const;
    sim::RuntimePlayer Player(int32_t slot) const;

    int32_t GridWidth = 0;  // rooms per side of the loaded map
};

}  // namespace simulate
