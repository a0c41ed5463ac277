#pragma once
// A match on the sample maps for the tests of the match world: the 3 x 3 map and its assets loaded
// with the game's component parsers, settings assets the test can change before the run starts, and
// helpers to step ticks with join data and input.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/lockstep/PhysicsLayers.h"
#include "simulation/AIConfigData.h"
#include "simulation/DynamicCreateObject.h"
#include "simulation/EntityPrototypes.h"
#include "simulation/Frame.h"
#include "simulation/GamePlaySettings.h"
#include "simulation/InGameItemData.h"
#include "simulation/RuntimePlayer.h"
#include "simulation/SimulationRun.h"

namespace sim::testing {

inline std::filesystem::path SourceDir() {
    const char* dir = std::getenv("GAME_SOURCE_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::current_path();
}

inline constexpr int64_t kMap3x3 = 1001;
inline constexpr int64_t kCharacterPrototype = 4001;
inline constexpr int64_t kRestrictedAreaPrototype = 4005;
inline constexpr int64_t kDefaultConfig = 3001;
inline constexpr int64_t kDoubleJumpConfig = 3002;

// The rows of the whole 3 x 3 grid as authored: room (X, Y) has id Y * 3 + X + 1.
inline std::vector<MapInfo> FullGrid3x3() {
    std::vector<MapInfo> rows;
    for (uint8_t y = 0; y < 3; ++y) {
        for (uint8_t x = 0; x < 3; ++x) {
            auto id = [](int cx, int cy) -> uint8_t {
                return cx < 0 || cx > 2 || cy < 0 || cy > 2 ? 0 : static_cast<uint8_t>(cy * 3 + cx + 1);
            };
            rows.push_back(MapInfo{id(x, y), x, y, id(x - 1, y), id(x + 1, y), id(x, y + 1), id(x, y - 1)});
        }
    }
    return rows;
}

class MatchWorld {
public:
    GamePlaySettings Settings;
    DynamicCreateObject Objects;
    InGameItemData Items;
    AIConfigData AIConfig;
    int32_t Seed = 12345;
    bool WithSettings = true;  // false: the configuration names a rule settings asset that is missing
    std::vector<std::string> Log;

    MatchWorld() {
        Settings.Id = 9001;
        Objects.Id = 9002;
        Items.Id = 9003;
        AIConfig.Id = 9004;
        Settings.ListMapInfo = FullGrid3x3();
        Settings.DefaultConfig = AssetId{kDefaultConfig};
        Settings.DoubleJumpConfig = AssetId{kDoubleJumpConfig};
    }

    // Makes the run from the current settings and its first frame.
    Frame& Start() {
        RuntimeConfig config;
        config.Seed = Seed;
        config.Map = AssetId{kMap3x3};
        config.GamePlaySettings.Id = Settings.Id;
        config.DynamicCreateObjectRef.Id = Objects.Id;
        config.InGameItemItemDataRef.Id = Items.Id;
        config.AIConfigDataRef.Id = AIConfig.Id;
        m_Run = std::make_unique<SimulationRun>(config, SessionConfig{});
        FrameContext& context = m_Run->Context();
        context.LogSink = [this](const std::string& line) { Log.push_back(line); };
        LoadFiles(context);
        if (WithSettings) context.Assets.Add(std::make_shared<const GamePlaySettings>(Settings));
        context.Assets.Add(std::make_shared<const DynamicCreateObject>(Objects));
        context.Assets.Add(std::make_shared<const InGameItemData>(Items));
        context.Assets.Add(std::make_shared<const AIConfigData>(AIConfig));
        m_Frame = m_Run->StartFrame();
        return *m_Frame;
    }

    Frame& F() { return *m_Frame; }
    SimulationRun& Run() { return *m_Run; }

    // A join data as the relay delivers it: the player's bytes, then the actor number.
    static std::shared_ptr<const std::vector<uint8_t>> JoinPayload(const RuntimePlayer& player,
                                                                   int32_t actor) {
        std::vector<uint8_t> bytes = RuntimePlayer::ToByteArray(player);
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(actor) >> (8 * i)));
        return std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    }

    static RuntimePlayer Player(int64_t pid, uint8_t startRoom) {
        RuntimePlayer p;
        p.PID = pid;
        p.HP = 100;
        p.StartRoomID = startRoom;
        p.CharacterPrototypes = AssetId{kCharacterPrototype};
        return p;
    }

    void Step(const TickInput& tick = TickInput{}) { m_Run->Simulate(*m_Frame, tick); }

    static void LoadFiles(FrameContext& context) {
        const lockstep::ComponentParsers parsers = EntityPrototypes::Parsers();
        const lockstep::PhysicsLayers layers = lockstep::PhysicsLayers::CreateDefault();
        const lockstep::MapLoader loader(parsers, layers);
        const auto maps = SourceDir() / "data" / "maps";
        lockstep::MapLoadResult map = loader.LoadMapFile(maps / "grid-3x3.json");
        ASSERT_TRUE(map.Ok()) << map.Error;
        context.Assets.Add(std::shared_ptr<const lockstep::Map>(map.Map));
        lockstep::AssetLoadResult assets = loader.LoadAssetFile(maps / "assets.json");
        ASSERT_TRUE(assets.Ok()) << assets.Error;
        EntityPrototypes::AddAssets(context.Assets, assets.Assets);
    }

private:
    std::unique_ptr<SimulationRun> m_Run;
    std::unique_ptr<Frame> m_Frame;
};

}  // namespace sim::testing
