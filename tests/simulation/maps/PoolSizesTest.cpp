// A run's frame is sized to its match: the pools of the map's rooms and points hold as many slots as
// the map has, the player slots and characters as many as the settings allow, and every other pool
// one slot per entity; a prototype of the run that makes a bounded type beyond its bound leaves that
// pool unbounded. Setting up and starting each sample map fills no pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/lockstep/CharacterController3D.h"
#include "platform/lockstep/Log.h"
#include "platform/lockstep/Physics3D.h"
#include "platform/lockstep/maps/MapLoader.h"
#include "simulation/ComponentTypes.h"
#include "simulation/Frame.h"
#include "simulation/GamePlaySettings.h"
#include "simulation/PlayerSystem.h"
#include "simulation/SimulationSetup.h"
#include "simulation/maps/GameComponentParsers.h"

using namespace sim;

namespace {

std::filesystem::path DataDir() {
    const char* root = std::getenv("GAME_SOURCE_DIR");
    return std::filesystem::path(root ? root : ".") / "data" / "maps";
}

struct SizedRun {
    std::unique_ptr<lockstep::FrameContext> Context;
    std::unique_ptr<lockstep::Frame> Frame;
    std::shared_ptr<lockstep::Map> Map;
    std::vector<std::string> Errors;

    template <class T>
    [[nodiscard]] int32_t Capacity() const {
        const lockstep::ComponentRegistry& registry = Context->Components();
        return registry.Info(registry.IdOf<T>()).Capacity;
    }
    [[nodiscard]] int32_t MapCount(std::string_view component) const {
        int32_t count = 0;
        for (const lockstep::MapEntity& e : Map->Entities)
            count += e.Find(component) ? 1 : 0;
        return count;
    }
};

// The map's run with `humans` human slots; `extra` may add prototypes before the first frame.
SizedRun Start(const std::string& mapFile, uint8_t humans,
               const std::function<void(lockstep::FrameContext&, const lockstep::Map&)>& extra = {}) {
    SizedRun run;
    const lockstep::ComponentParsers parsers = GameComponentParsers::All();
    const lockstep::PhysicsLayers layers = lockstep::PhysicsLayers::CreateDefault();
    const lockstep::MapLoader loader(parsers, layers);
    lockstep::MapLoadResult map = loader.LoadMapFile(DataDir() / mapFile);
    lockstep::AssetLoadResult assets = loader.LoadAssetFile(DataDir() / "assets.json");
    EXPECT_TRUE(map.Ok() && assets.Ok()) << map.Error << assets.Error;
    if (!map.Ok() || !assets.Ok()) return run;
    run.Map = map.Map;
    RuntimeConfig config;
    config.Seed = 1;
    config.Map = map.Map->Id;
    config.GamePlaySettings.Id = 9001;
    run.Context = SimulationSetup::CreateContext(config);
    auto settings = std::make_shared<GamePlaySettings>();
    settings->Id = 9001;
    settings->GamePlayerMax = humans;
    SimulationSetup::AddAsset<GamePlaySettings>(*run.Context, 9001, settings);
    std::string error;
    EXPECT_TRUE(lockstep::AddMap(run.Context->Assets(), map.Map, &error) &&
                lockstep::AddAssets(run.Context->Assets(), assets.Assets, &error))
        << error;
    if (extra) extra(*run.Context, *map.Map);
    lockstep::Log::SetSink([&run](lockstep::LogLevel level, std::string_view text) {
        if (level == lockstep::LogLevel::Error && text.find("is full") != std::string_view::npos)
            run.Errors.emplace_back(text);
    });
    run.Frame = run.Context->CreateFrame();
    run.Frame->InitializeRun();
    lockstep::Log::SetSink(nullptr);
    return run;
}

TEST(PoolSizes, BoundedPoolsHoldWhatTheMapAndTheSlotsNeedAndNoneFillsOnStart) {
    struct Case {
        const char* map;
        uint8_t humans;
        int32_t rooms;
    };
    const Case cases[] = {{"grid-3x3.json", 16, 9}, {"grid-5x5.json", 16, 25}, {"grid-5x5.json", 40, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.map) + " with " + std::to_string(c.humans) + " humans");
        SizedRun run = Start(c.map, c.humans);
        ASSERT_NE(run.Frame, nullptr);
        const int32_t slots =
            std::min<int32_t>(c.humans, PlayerSystem::MAX_HUMAN_SLOTS) + PlayerSystem::BOT_SLOTS;
        EXPECT_EQ(run.Capacity<RoomInfo>(), c.rooms);
        EXPECT_EQ(run.Capacity<TeleportRoom>(), run.MapCount("TeleportRoom"));
        EXPECT_EQ(run.Capacity<ItemBoxPoint>(), run.MapCount("ItemBoxPoint"));
        EXPECT_EQ(run.Capacity<PlayerSpawnPoint>(), run.MapCount("PlayerSpawnPoint"));
        EXPECT_EQ(run.Capacity<BallSpawnPoint>(), run.MapCount("BallSpawnPoint"));
        EXPECT_EQ(run.Capacity<PlayerData>(), slots);
        EXPECT_EQ(run.Capacity<Agent>(), 2 * slots);
        EXPECT_EQ(run.Capacity<PlayerMove>(), 2 * slots);
        EXPECT_EQ(run.Capacity<AIUnit>(), 2 * slots);
        EXPECT_EQ(run.Capacity<lockstep::CharacterController3D>(), 2 * slots);
        // Balls, chests, drops and colliders come and go with the play: one slot per entity.
        EXPECT_EQ(run.Capacity<Ball>(), run.Frame->EntityCapacity());
        EXPECT_EQ(run.Capacity<lockstep::PhysicsCollider3D>(), run.Frame->EntityCapacity());
        EXPECT_EQ(run.Frame->ComponentCount<PlayerData>(), slots);
        EXPECT_TRUE(run.Errors.empty()) << run.Errors.front();
    }
}

TEST(PoolSizes, APrototypeBeyondTheBoundLeavesThePoolOneSlotPerEntity) {
    // A prototype that makes rooms at will, and one that gives a character controller to what is no
    // character.
    SizedRun run = Start("grid-3x3.json", 16, [](lockstep::FrameContext& context, const lockstep::Map& map) {
        auto rooms = std::make_shared<lockstep::EntityPrototype>();
        rooms->Id = lockstep::AssetRef{777001};
        for (const lockstep::MapEntity& e : map.Entities) {
            if (const auto* room = e.Find("RoomInfo")) {
                for (const auto& c : e.Components)
                    if (c.get() == room) rooms->Components.push_back(c);
                break;
            }
        }
        context.Assets().Add<lockstep::EntityPrototype>(rooms->Id.Id, rooms);
        // The character's controller, on a prototype that is no character.
        auto mover = std::make_shared<lockstep::EntityPrototype>();
        mover->Id = lockstep::AssetRef{777002};
        (void)context.Assets().Any<lockstep::EntityPrototype>([&](const lockstep::EntityPrototype& p) {
            if (const auto* kcc = p.Find("CharacterController3D")) {
                for (const auto& c : p.Components)
                    if (c.get() == kcc) mover->Components.push_back(c);
            }
            return !mover->Components.empty();
        });
        ASSERT_FALSE(mover->Components.empty());
        context.Assets().Add<lockstep::EntityPrototype>(mover->Id.Id, mover);
    });
    ASSERT_NE(run.Frame, nullptr);
    EXPECT_EQ(run.Capacity<RoomInfo>(), run.Frame->EntityCapacity());
    EXPECT_EQ(run.Capacity<TeleportRoom>(), run.MapCount("TeleportRoom")) << "other pools stay sized";
    EXPECT_EQ(run.Capacity<lockstep::CharacterController3D>(), run.Frame->EntityCapacity());
    EXPECT_EQ(run.Capacity<Agent>(), 2 * (16 + PlayerSystem::BOT_SLOTS))
        << "the character prototype is counted";
}

}  // namespace
