// The sample maps load with the game's component parsers, and a run makes their entities.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/lockstep/maps/MapLoader.h"
#include "simulation/Frame.h"
#include "simulation/GamePlaySettings.h"
#include "simulation/SimulationSetup.h"
#include "simulation/maps/GameComponentParsers.h"

using namespace sim;

namespace {

// GAME_SOURCE_DIR names the source root; without it the path is relative to the working directory,
// so the test must then run from that root.
std::filesystem::path DataDir() {
    const char* root = std::getenv("GAME_SOURCE_DIR");
    return std::filesystem::path(root ? root : ".") / "data" / "maps";
}

}  // namespace

TEST(GameComponentParsers, TheSampleMapAndAssetsLoad) {
    lockstep::ComponentParsers parsers = GameComponentParsers::All();
    lockstep::PhysicsLayers layers = lockstep::PhysicsLayers::CreateDefault();
    lockstep::MapLoader loader(parsers, layers);
    lockstep::MapLoadResult map = loader.LoadMapFile(DataDir() / "grid-3x3.json");
    ASSERT_TRUE(map.Ok()) << map.Error;
    lockstep::AssetLoadResult assets = loader.LoadAssetFile(DataDir() / "assets.json");
    ASSERT_TRUE(assets.Ok()) << assets.Error;

    RuntimeConfig config;
    config.Seed = 3;
    config.Map = map.Map->Id;
    // The run names its settings by this id, the same one the settings asset is added under below;
    // change both together.
    config.GamePlaySettings.Id = 9001;
    auto context = SimulationSetup::CreateContext(config);
    auto settings = std::make_shared<GamePlaySettings>();
    // Every room of the map is used (the room layout removes the rooms the grid does not name).
    for (int id = 1; id <= 9; ++id) {
        // Rooms are numbered from 1, row by row, and 0 stands for no neighbour. Id 6 gives x = 2,
        // y = 1, so its neighbours are 5 at x - 1, 0 at x + 1, 9 at y + 1 and 3 at y - 1.
        const int x = (id - 1) % 3, y = (id - 1) / 3;
        auto at = [](int cx, int cy) {
            return static_cast<uint8_t>(cx < 0 || cx > 2 || cy < 0 || cy > 2 ? 0 : cy * 3 + cx + 1);
        };
        settings->ListMapInfo.push_back(MapInfo{static_cast<uint8_t>(id), static_cast<uint8_t>(x),
                                                static_cast<uint8_t>(y), at(x - 1, y), at(x + 1, y),
                                                at(x, y + 1), at(x, y - 1)});
    }
    SimulationSetup::AddAsset<GamePlaySettings>(*context, 9001, settings);
    std::string error;
    // Settings, map and assets all go into the context before CreateFrame, because the run builds
    // its rooms and points from them.
    ASSERT_TRUE(lockstep::AddMap(context->Assets(), map.Map, &error)) << error;
    ASSERT_TRUE(lockstep::AddAssets(context->Assets(), assets.Assets, &error)) << error;

    std::unique_ptr<lockstep::Frame> made = context->CreateFrame();
    auto& frame = static_cast<Frame&>(*made);
    frame.InitializeRun();
    EXPECT_EQ(frame.ComponentCount<RoomInfo>(), 9);
    EXPECT_GT(frame.ComponentCount<TeleportRoom>(), 0);
    EXPECT_GT(frame.ComponentCount<PlayerSpawnPoint>(), 0);
    EXPECT_EQ(frame.ComponentCount<BallSpawnPoint>(), 9);
    // The size checks sit inside a callback that would pass silently if no room 1 came by, so the
    // flag proves that they ran.
    bool sawRoomOne = false;
    frame.ForEach<RoomInfo>([&](EntityRef, RoomInfo& room) {
        if (room.RoomID != 1) return;
        sawRoomOne = true;
        EXPECT_EQ(room.OneSideLength, FP::FromInt(80));
        EXPECT_EQ(room.PlayableSideLength, FP::FromInt(60));
    });
    EXPECT_TRUE(sawRoomOne);
}

TEST(GameComponentParsers, UnknownMembersAndOutOfRangeValuesAreRefused) {
    lockstep::ComponentParsers parsers = GameComponentParsers::All();
    lockstep::PhysicsLayers layers = lockstep::PhysicsLayers::CreateDefault();
    lockstep::MapLoader loader(parsers, layers);
    auto load = [&](const char* components) {
        // The components argument is a whole JSON object; the text after it closes the entity,
        // then the entity list.
        std::string text = std::string(R"({"format": "lockstep-map", "version": 1, "id": 77, "name": "t",
            "entities": [{"id": 1, "name": "e", "components": )") +
                           components + "}], \"staticColliders\": []}";
        return loader.LoadMap(text);
    };
    // This accepted case shows that the shared wrapper is valid, so the refusals below come from
    // the component text.
    EXPECT_TRUE(load(R"({"RoomInfo": {"RoomID": 4, "OneSideLength": 40}})").Ok());
    // Member names are matched by case: RoomId is not RoomID.
    EXPECT_FALSE(load(R"({"RoomInfo": {"RoomId": 4}})").Ok());
    EXPECT_FALSE(load(R"({"TeleportRoom": {"RoomID": 1, "MoveType": 5}})").Ok());
    // 256 is one past the largest eight-bit room number, so it must be refused rather than wrap to
    // 0.
    EXPECT_FALSE(load(R"({"BallSpawnPoint": {"RoomID": 256}})").Ok());
    EXPECT_FALSE(load(R"({"Agent": {"PID": 1}})").Ok());
    lockstep::MapLoadResult bad = load(R"({"RoomInfo": {"RoomId": 4}})");
    EXPECT_NE(bad.Error.find("RoomInfo"), std::string::npos) << bad.Error;
}
