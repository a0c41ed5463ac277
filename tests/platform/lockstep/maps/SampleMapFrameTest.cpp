/*
 * Loads a sample map from disk, puts it into a physics test world and checks that a running frame
 * answers for its geometry. The loader gets stub parsers for the game's own components, so only
 * the framework's components take effect. Set-up stores the map in the world's assets and then
 * starts the frame; each test queries that frame or simulates ticks on it. Results are read from
 * the entities' transforms and from the world's recorder, whose texts name static colliders by
 * their index in the map.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/lockstep/maps/MapLoader.h"
#include "tests/platform/lockstep/physics/PhysicsWorldFixture.h"

namespace lockstep {
namespace {

using testing::D;
using testing::PhysicsWorld;
using testing::V;

// The game's components are not part of the framework: here they load and add nothing.
class IgnoredPrototype final : public ComponentPrototype {
public:
    explicit IgnoredPrototype(std::string name) : m_name(std::move(name)) {}
    [[nodiscard]] std::string_view ComponentName() const noexcept override { return m_name; }
    bool AddToEntity(Frame&, EntityRef, const MaterializeContext&) const override { return false; }

private:
    // Owned as a string because ComponentName returns a view into it, valid as long as the
    // prototype lives.
    std::string m_name;
};

std::shared_ptr<Map> LoadSample(const char* file, const PhysicsLayers& layers) {
    ComponentParsers parsers = ComponentParsers::WithFrameworkComponents();
    for (const char* name :
         {"RoomInfo", "TeleportRoom", "PlayerSpawnPoint", "BallSpawnPoint", "ItemBoxPoint"}) {
        // The lambda copies the pointer, which is to a string literal, so it stays valid after the
        // loop has moved on.
        parsers.Register(name,
                         [name](const Json&, PrototypeReader&) -> std::shared_ptr<const ComponentPrototype> {
                             return std::make_shared<IgnoredPrototype>(name);
                         });
    }
    // Without the variable the path starts at the current directory, so the tests must then be run
    // from the directory that holds data/maps.
    const char* dir = std::getenv("GAME_SOURCE_DIR");
    const std::filesystem::path root = dir != nullptr ? dir : std::filesystem::current_path().string();
    MapLoadResult result = MapLoader(parsers, layers).LoadMapFile(root / "data/maps" / file);
    // An ASSERT cannot be used in a function that returns a value, so a failed load is reported
    // here and the null check in SetUp ends the test.
    EXPECT_TRUE(result.Ok()) << result.Error;
    return result.Map;
}

class SampleMapFrame : public ::testing::Test {
protected:
    void SetUp() override {
        std::shared_ptr<Map> map = LoadSample("grid-3x3.json", PhysicsLayers::CreateDefault());
        ASSERT_NE(map, nullptr);
        map->Id = AssetRef{testing::kMapId};  // the run's map id
        world.Context->Assets().Add<Map>(testing::kMapId, map);
        frame = world.Start();
    }
    bool Heard(const std::string& text) const {
        // Searches the records of the whole run for an exact text, so it tells that an event
        // happened, not when or how often.
        for (const auto& r : world.Recorder->Records) {
            if (r.Text == text) return true;
        }
        return false;
    }
    // Declared before the frame so that the frame, which the world started, is destroyed first.
    PhysicsWorld world;
    std::unique_ptr<Frame> frame;
};

TEST_F(SampleMapFrame, TheMapsEntitiesAndStaticsAreInTheFrame) {
    const Map* map = frame->FindAsset<Map>(testing::kMapId);
    EXPECT_EQ(frame->ComponentCount<MapEntityLink>(), static_cast<int32_t>(map->Entities.size()));
    // Rooms and doors carry colliders; markers only a transform.
    EXPECT_EQ(frame->ComponentCount<PhysicsCollider3D>(), 9 * 5);
    std::vector<Hit3D> hits;
    // Straight down in the middle of room 5: its trigger volume, then its floor, then the kill volume.
    Physics3D::RaycastAll(*frame, V(80, 20, 80), V(0, -1, 0), physics::FromInt(100), -1, HitAll, hits);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_TRUE(hits[0].IsTrigger);
    // The room's trigger belongs to a map entity, so it is not among the static colliders.
    EXPECT_FALSE(hits[0].IsStatic);
    EXPECT_EQ(map->StaticColliders[static_cast<size_t>(hits[1].StaticIndex)].Name, "Room5.Floor.South");
    EXPECT_EQ(hits[1].Point, V(80, 0, 80));
    EXPECT_EQ(hits[2].ShapeUserTag, 6);
}

TEST_F(SampleMapFrame, ACharacterWalksIntoThePoolAndTheWaterTriggers) {
    // Room 5's pool spans x 96..104 and z 96..104; start west of it and walk east.
    const EntityRef e = PhysicsWorld::Spawn(*frame, 0, V(88, 0, 100));
    for (int tick = 1; tick <= 150; ++tick)
        frame->Simulate(PhysicsWorld::Input(tick, {1}));
    const Transform3D* t = frame->GetPointer<Transform3D>(e);
    EXPECT_LT(D(t->Position.Y), -4.0);  // fell into the pool, down to its bed
    const Map* map = frame->FindAsset<Map>(testing::kMapId);
    // Stays -1 if no collider has the name, and the assertion below then stops the test before a
    // text is built from it.
    int water = -1;
    for (size_t i = 0; i < map->StaticColliders.size(); ++i) {
        if (map->StaticColliders[i].Name == "Room5.Pool.Water") water = static_cast<int>(i);
    }
    ASSERT_GE(water, 0);
    // For entity 3 and static 12 the text is "TriggerEnter e3<-s12".
    EXPECT_TRUE(Heard("TriggerEnter e" + std::to_string(e.Index) + "<-s" + std::to_string(water)));
}

TEST_F(SampleMapFrame, WallsStopACharacterAndDoorGapsLetItThrough) {
    // Room 5 spans x 50..110; its east wall has a door gap at z 77..83 leading into room 6.
    const EntityRef blocked = PhysicsWorld::Spawn(*frame, 0, V(100, 0, 70));
    // z = 80 is the middle of the gap 77..83, while z = 70 above faces solid wall.
    const EntityRef through = PhysicsWorld::Spawn(*frame, 1, V(100, 0, 80));
    for (int tick = 1; tick <= 240; ++tick)
        frame->Simulate(PhysicsWorld::Input(tick, {1, 1}));
    // The room ends at x = 110; the character's position stays 0.5 inside it.
    EXPECT_NEAR(D(frame->GetPointer<Transform3D>(blocked)->Position.X), 109.5, 0.01);
    EXPECT_GT(D(frame->GetPointer<Transform3D>(through)->Position.X), 120.0);
    EXPECT_NEAR(D(frame->GetPointer<Transform3D>(through)->Position.Y), 0.0, 0.001);
}

TEST_F(SampleMapFrame, OutsideTheGridACharacterFallsIntoTheOutOfRangeVolume) {
    const EntityRef e = PhysicsWorld::Spawn(*frame, 0, V(-60, 0, -60));
    for (int tick = 1; tick <= 200; ++tick)
        frame->Simulate(PhysicsWorld::Input(tick, {0}));
    const Map* map = frame->FindAsset<Map>(testing::kMapId);
    // The volume is expected last in the list: with 100 statics its index is 99. The name check
    // below shows when a map change has put another collider there.
    const int kill = static_cast<int>(map->StaticColliders.size()) - 1;
    EXPECT_EQ(map->StaticColliders.back().Name, "OutOfRange.Below");
    EXPECT_TRUE(Heard("TriggerEnter e" + std::to_string(e.Index) + "<-s" + std::to_string(kill)));
}

}  // namespace
}  // namespace lockstep
