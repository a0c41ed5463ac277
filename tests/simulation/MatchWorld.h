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

#include "platform/lockstep/Log.h"
#include "platform/lockstep/PhysicsLayers.h"
#include "platform/lockstep/TickInput.h"
#include "platform/lockstep/maps/MapLoader.h"
#include "simulation/AIConfigData.h"
#include "simulation/DynamicCreateObject.h"
#include "simulation/Events.h"
#include "simulation/Frame.h"
#include "simulation/GamePlaySettings.h"
#include "simulation/InGameItemData.h"
#include "simulation/RuntimePlayer.h"
#include "simulation/SimulationSetup.h"
#include "simulation/maps/GameComponentParsers.h"

namespace simtest {

using sim::EntityRef;
using sim::FP;
using sim::FPVector2;
using sim::FPVector3;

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
inline std::vector<sim::MapInfo> FullGrid3x3() {
    std::vector<sim::MapInfo> rows;
    for (uint8_t y = 0; y < 3; ++y) {
        for (uint8_t x = 0; x < 3; ++x) {
            auto id = [](int cx, int cy) -> uint8_t {
                return cx < 0 || cx > 2 || cy < 0 || cy > 2 ? 0 : static_cast<uint8_t>(cy * 3 + cx + 1);
            };
            rows.push_back(
                sim::MapInfo{id(x, y), x, y, id(x - 1, y), id(x + 1, y), id(x, y + 1), id(x, y - 1)});
        }
    }
    return rows;
}

class MatchWorld {
public:
    static constexpr int32_t kPlayers = 16;

    sim::GamePlaySettings Settings;
    sim::DynamicCreateObject Objects;
    sim::InGameItemData Items;
    sim::AIConfigData AIConfig;
    int32_t Seed = 12345;
    bool WithSettings = true;  // false: the configuration names a rule settings asset that is missing
    std::vector<std::string> Log;

    MatchWorld() {
        Settings.Id = 9001;
        Objects.Id = 9002;
        Items.Id = 9003;
        AIConfig.Id = 9004;
        Settings.ListMapInfo = FullGrid3x3();
        Settings.DefaultConfig = sim::AssetId{kDefaultConfig};
        Settings.DoubleJumpConfig = sim::AssetId{kDoubleJumpConfig};
        lockstep::Log::SetSink([this](lockstep::LogLevel, std::string_view line) { Log.emplace_back(line); });
    }
    ~MatchWorld() { lockstep::Log::SetSink({}); }

    sim::RuntimeConfig Config() const {
        sim::RuntimeConfig config;
        config.Seed = Seed;
        config.Map = sim::AssetId{kMap3x3};
        config.GamePlaySettings.Id = Settings.Id;
        config.DynamicCreateObjectRef.Id = Objects.Id;
        config.InGameItemItemDataRef.Id = Items.Id;
        config.AIConfigDataRef.Id = AIConfig.Id;
        return config;
    }

    // A run context as every peer makes it, with the sample map and the current settings.
    std::unique_ptr<lockstep::FrameContext> MakeContext() const {
        // The tests add rooms, doors and slots by code beyond the map and settings: no pool is sized
        // to them.
        sim::SessionConfig session{kPlayers, 60};
        session.SizePools = false;
        auto context = sim::SimulationSetup::CreateContext(Config(), session);
        AddFiles(*context);
        if (WithSettings)
            sim::SimulationSetup::AddAsset<sim::GamePlaySettings>(
                *context, Settings.Id, std::make_shared<const sim::GamePlaySettings>(Settings));
        sim::SimulationSetup::AddAsset<sim::DynamicCreateObject>(
            *context, Objects.Id, std::make_shared<const sim::DynamicCreateObject>(Objects));
        sim::SimulationSetup::AddAsset<sim::InGameItemData>(
            *context, Items.Id, std::make_shared<const sim::InGameItemData>(Items));
        sim::SimulationSetup::AddAsset<sim::AIConfigData>(
            *context, AIConfig.Id, std::make_shared<const sim::AIConfigData>(AIConfig));
        return context;
    }

    // Makes the run from the current settings and its first frame.
    sim::Frame& Start() {
        m_Context = MakeContext();
        m_Frame = MakeFrame();
        m_Frame->InitializeRun();
        return *m_Frame;
    }

    std::unique_ptr<sim::Frame> MakeFrame() {
        return std::unique_ptr<sim::Frame>(static_cast<sim::Frame*>(m_Context->CreateFrame().release()));
    }

    sim::Frame& F() { return *m_Frame; }
    lockstep::FrameContext& Context() { return *m_Context; }

    // A tick's input for every slot, empty.
    static lockstep::TickInput EmptyTick() {
        lockstep::TickInput tick;
        tick.Players.resize(kPlayers);
        return tick;
    }
    // A join data as the relay delivers it: the player's bytes, then the actor number.
    static std::vector<uint8_t> JoinPayload(const sim::RuntimePlayer& player, int32_t actor) {
        std::vector<uint8_t> bytes = sim::RuntimePlayer::ToByteArray(player);
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(actor) >> (8 * i)));
        return bytes;
    }
    static lockstep::TickInput JoinTick(const std::vector<std::pair<int32_t, sim::RuntimePlayer>>& joins) {
        lockstep::TickInput tick = EmptyTick();
        for (const auto& [player, data] : joins)
            tick.Players[static_cast<size_t>(player)].Payload = JoinPayload(data, player + 1);
        return tick;
    }

    static sim::RuntimePlayer Player(int64_t pid, uint8_t startRoom) {
        sim::RuntimePlayer p;
        p.PID = pid;
        p.HP = 100;
        p.StartRoomID = startRoom;
        p.CharacterPrototypes = sim::AssetId{kCharacterPrototype};
        return p;
    }

    void Step(lockstep::TickInput tick = EmptyTick()) {
        tick.Tick = m_Frame->Number() + 1;
        m_Frame->Simulate(tick);
    }

    template <class E>
    size_t CountEvents() const {
        size_t n = 0;
        for (const auto& e : m_Context->Events().Raised())
            if (e->ID() == E::ID_VALUE) ++n;
        return n;
    }

    // The sample map and its prototypes and controller configurations, read with the game's parsers.
    static void AddFiles(lockstep::FrameContext& context) {
        const lockstep::ComponentParsers parsers = sim::GameComponentParsers::All();
        const lockstep::PhysicsLayers layers = lockstep::PhysicsLayers::CreateDefault();
        const lockstep::MapLoader loader(parsers, layers);
        const auto maps = SourceDir() / "data" / "maps";
        lockstep::MapLoadResult map = loader.LoadMapFile(maps / "grid-3x3.json");
        ASSERT_TRUE(map.Ok()) << map.Error;
        ASSERT_TRUE(lockstep::AddMap(context.Assets(), map.Map));
        lockstep::AssetLoadResult assets = loader.LoadAssetFile(maps / "assets.json");
        ASSERT_TRUE(assets.Ok()) << assets.Error;
        ASSERT_TRUE(lockstep::AddAssets(context.Assets(), assets.Assets));
    }

private:
    std::unique_ptr<lockstep::FrameContext> m_Context;
    std::unique_ptr<sim::Frame> m_Frame;
};

}  // namespace simtest
