#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/lockstep/AssetDatabase.h"
#include "platform/lockstep/PhysicsPrototypes.h"
#include "platform/lockstep/maps/MapLoader.h"

namespace lockstep {
namespace {

// Stands in for a game component: keeps its whole-number fields and the map entities it names.
class FieldsPrototype final : public ComponentPrototype {
public:
    explicit FieldsPrototype(std::string name) : m_name(std::move(name)) {}
    [[nodiscard]] std::string_view ComponentName() const noexcept override { return m_name; }
    // These prototypes are inspected after loading and not put on an entity, so there is nothing
    // to add to the frame.
    bool AddToEntity(Frame&, EntityRef, const MaterializeContext&) const override { return false; }

    std::map<std::string, int64_t> Ints;
    std::vector<MapEntityId> Entities;

private:
    std::string m_name;
};

// The returned parser keeps its own copy of the name, since it is called long after the argument
// has gone.
ComponentParser FieldsParser(const std::string& name) {
    return [name](const Json& v, PrototypeReader& r) -> std::shared_ptr<const ComponentPrototype> {
        r.RequireObject(v);
        auto p = std::make_shared<FieldsPrototype>(name);
        // Members are handled in the order of the file, and that matters for Entities: Target
        // appends, while List replaces what is there. The small map's Linker gives 10 first and
        // then [20, 10], which leaves {20, 10}.
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (it.key() == "Target") {
                p->Entities.push_back(r.ReadMapEntity(v, "Target"));
            } else if (it.key() == "List") {
                p->Entities = r.ReadMapEntityList(v, "List", 16);
            } else if (it.value().is_number_integer()) {
                // Whole numbers must fit in 32 bits. Other values that are not objects go through
                // ReadFP just for its check, so a text such as "80" is reported as not being a
                // number; objects are skipped.
                p->Ints[it.key()] = r.ReadInt(v, it.key(), INT32_MIN, INT32_MAX);
            } else if (!it.value().is_object()) {
                (void)r.ReadFP(v, it.key());
            }
        }
        return p;
    };
}

ComponentParsers TestParsers() {
    ComponentParsers parsers = ComponentParsers::WithFrameworkComponents();
    for (const char* name :
         {"RoomInfo", "TeleportRoom", "PlayerSpawnPoint", "BallSpawnPoint", "ItemBoxPoint", "Agent",
          "PlayerMove", "Ball", "ItemBox", "DropInGameItem", "RestrictedArea", "Linker"}) {
        parsers.Register(name, FieldsParser(name));
    }
    return parsers;
}

// The sample files are found below GAME_SOURCE_DIR, or below the working directory when that
// variable is not set.
std::filesystem::path SourceDir() {
    const char* dir = std::getenv("GAME_SOURCE_DIR");
    return dir != nullptr ? std::filesystem::path(dir) : std::filesystem::current_path();
}

class MapLoaderTest : public ::testing::Test {
protected:
    // The layers and parsers must stay above the loader: members are initialized in the order they
    // are declared, and the loader's initializer uses both.
    PhysicsLayers layers = PhysicsLayers::CreateDefault();
    ComponentParsers parsers = TestParsers();
    MapLoader loader{parsers, layers};
};

// The bad cases search this text for exact pieces, spaces included, and replace the first match.
// After a change here, check that their "from" texts still occur and still hit the intended place.
// The text "Extents": [4, for example, picks the static box because the compound's box starts with
// 30.
constexpr const char* kSmallMap = R"({
  "format": "lockstep-map", "version": 1, "id": 55, "name": "small",
  "entities": [
    {"id": 10, "name": "Room", "components": {
      "Transform3D": {"Position": [80, 0, 0.5], "Rotation": [0, 0.7071068, 0, 0.7071068]},
      "PhysicsCollider3D": {"Shape": {"Type": "Compound", "Parts": [
          {"Type": "Box", "Extents": [30, 5, 30], "Position": [0, 5, 0]},
          {"Type": "Sphere", "Radius": 2, "Center": [-35, 0, 0]}]},
        "Layer": "Default", "IsTrigger": true, "UserTag": 8, "Enabled": false},
      "RoomInfo": {"RoomID": 3, "OneSideLength": 80}}},
    {"id": 20, "components": {"Linker": {"Target": 10, "List": [20, 10]},
      "PhysicsBody3D": {"Status": "Asleep", "IsKinematic": true, "GravityScale": 0.5},
      "CharacterController3D": {"Config": 3001}}}
  ],
  "staticColliders": [
    {"Name": "Water", "Position": [1, -2, 3], "Layer": "Water", "IsTrigger": true, "UserTag": 4,
     "Shape": {"Type": "Box", "Extents": [4, 2.5, 4]}}
  ]
})";

// Follows each value of the small map into the loaded structures. The pointers that are used
// repeatedly are asserted first, so a missing component ends the test with a message instead of a
// crash.
TEST_F(MapLoaderTest, ReadsEntitiesComponentsAndStaticColliders) {
    const MapLoadResult result = loader.LoadMap(kSmallMap);
    ASSERT_TRUE(result.Ok()) << result.Error;
    const Map& map = *result.Map;
    EXPECT_EQ(map.Id, AssetRef{55});
    EXPECT_EQ(map.Name, "small");
    ASSERT_EQ(map.Entities.size(), 2u);
    const MapEntity& room = map.Entities[0];
    EXPECT_EQ(room.Id, 10);
    ASSERT_EQ(room.Components.size(), 3u);
    // Component order is the file's.
    EXPECT_EQ(room.Components[0]->ComponentName(), "Transform3D");
    EXPECT_EQ(room.Components[2]->ComponentName(), "RoomInfo");
    const auto* transform = dynamic_cast<const Transform3D_Prototype*>(room.Find("Transform3D"));
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(transform->Position.X, physics::FromInt(80));
    // Fixed-point values have 16 fractional bits: 0.5 * 65536 = 32768. In the rotation, 0.7071068
    // * 65536 is about 46340.95, so cutting off the fraction would give 46340 instead of the
    // expected 46341.
    EXPECT_EQ(transform->Position.Z, physics::FromRaw(32768));
    EXPECT_EQ(transform->Rotation.Y, physics::FromRaw(46341));  // nearest raw unit of 0.7071068
    const auto* collider = dynamic_cast<const PhysicsCollider3D_Prototype*>(room.Find("PhysicsCollider3D"));
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(collider->Shape.Type, Shape3DType::Compound);
    ASSERT_EQ(collider->Shape.CompoundCount, 2);
    EXPECT_EQ(collider->Shape.Compound[0].BoxExtents.X, physics::FromInt(30));
    EXPECT_EQ(collider->Shape.Compound[1].Type, Shape3DType::Sphere);
    // A sphere's "Center" ends up in the same field as a box's "Position".
    EXPECT_EQ(collider->Shape.Compound[1].LocalPosition.X, physics::FromInt(-35));
    EXPECT_TRUE(collider->Value.IsTrigger);
    EXPECT_FALSE(collider->Value.Enabled());
    // The tag is written on the component in the file but is stored with the shape.
    EXPECT_EQ(collider->Shape.UserTag, 8);
    EXPECT_EQ(dynamic_cast<const FieldsPrototype*>(room.Find("RoomInfo"))->Ints.at("RoomID"), 3);

    const MapEntity& other = map.Entities[1];
    // References may point backwards or at the entity itself: entity 20 lists both 20 and 10.
    EXPECT_EQ(dynamic_cast<const FieldsPrototype*>(other.Find("Linker"))->Entities,
              (std::vector<MapEntityId>{20, 10}));
    const auto* body = dynamic_cast<const PhysicsBody3D_Prototype*>(other.Find("PhysicsBody3D"));
    EXPECT_EQ(body->Value.Status, PhysicsBodyStatus::Asleep);
    EXPECT_TRUE(body->Value.IsKinematic);
    EXPECT_EQ(body->Value.GravityScale, physics::FromRaw(32768));
    EXPECT_EQ(
        dynamic_cast<const CharacterController3D_Prototype*>(other.Find("CharacterController3D"))->Config,
        AssetRef{3001});

    ASSERT_EQ(map.StaticColliders.size(), 1u);
    const StaticCollider3D& water = map.StaticColliders[0];
    EXPECT_EQ(water.Name, "Water");
    // The file names the layer, and loading replaces the name with its index in the fixture's
    // table.
    EXPECT_EQ(water.Layer, layers.GetLayerIndex("Water"));
    EXPECT_TRUE(water.IsTrigger);
    EXPECT_EQ(water.Shape.UserTag, 4);
    // 2.5 * 65536 = 163840.
    EXPECT_EQ(water.Shape.BoxExtents.Y, physics::FromRaw(163840));
    // IndexOf gives the position in Entities, not the id: entity 20 is the second one. An unknown
    // id gives -1.
    EXPECT_EQ(map.IndexOf(20), 1);
    EXPECT_EQ(map.IndexOf(99), -1);
}

// One way to spoil the small map. The name labels a failed check, and the error needs to match
// just a part of the message, so a case can give as much of the path as it cares about.
struct BadCase {
    std::string name;
    std::string from;  // text of kSmallMap to replace ("" = the whole file)
    std::string to;
    std::string error;  // expected part of the message
};

TEST_F(MapLoaderTest, RefusesBadMapsNamingTheFault) {
    // Each case changes one thing, so the message can be tied to that fault. Many expected texts
    // include the path with list indices from 0: changing the second entity's id to 10 must be
    // reported at entities[1].id.
    const std::vector<BadCase> cases = {
        {"not JSON", "", "{\"format\": ", "not valid JSON"},
        {"not an object", "", "[1, 2]", "expected an object"},
        {"wrong format", "\"lockstep-map\"", "\"lockstep-assets\"", "format: expected \"lockstep-map\""},
        {"wrong version", "\"version\": 1", "\"version\": 2", "version: expected a whole number from 1 to 1"},
        {"missing id", "\"id\": 55, ", "", "id: missing"},
        {"unknown top member", "\"name\": \"small\"", "\"nmae\": \"small\"", "unknown member \"nmae\""},
        {"unknown component", "\"Linker\"", "\"Linkr\"", "entities[1].components.Linkr: unknown component"},
        {"duplicate entity id", "{\"id\": 20,", "{\"id\": 10,",
         "entities[1].id: map entity id 10 is used twice"},
        {"dangling reference", "\"Target\": 10", "\"Target\": 11",
         "Linker.Target: no map entity has the id 11"},
        {"dangling list entry", "[20, 10]", "[20, 12]", "Linker.List[1]: no map entity has the id 12"},
        {"unknown layer", "\"Layer\": \"Water\"", "\"Layer\": \"Lava\"",
         "staticColliders[0].Layer: unknown layer \"Lava\""},
        {"bad vector", "[1, -2, 3]", "[1, -2]", "staticColliders[0].Position: expected 3 numbers"},
        {"number too large", "[1, -2, 3]", "[1, -2, 40000]", "outside -32767 .. 32767"},
        {"text for number", "\"OneSideLength\": 80", "\"OneSideLength\": \"80\"",
         "RoomInfo.OneSideLength: expected a number"},
        {"zero extent", "[4, 2.5, 4]", "[4, 0, 4]", "Shape.Extents: every extent must be above 0"},
        {"negative radius", "\"Radius\": 2", "\"Radius\": -2", "Parts[1].Radius: the radius must be above 0"},
        {"bad shape type", "\"Type\": \"Box\", \"Extents\": [4", "\"Type\": \"Mesh\", \"Extents\": [4",
         "Type is \"Sphere\", \"Box\" or \"Compound\""},
        {"nested compound", "{\"Type\": \"Sphere\", \"Radius\": 2, \"Center\": [-35, 0, 0]}",
         "{\"Type\": \"Compound\", \"Parts\": []}", "a part is a \"Sphere\" or a \"Box\""},
        {"not a unit rotation", "[0, 0.7071068, 0, 0.7071068]", "[0, 1, 0, 1]",
         "Rotation: rotation must be a unit quaternion"},
        {"tag out of range", "\"UserTag\": 8", "\"UserTag\": 40000",
         "UserTag: expected a whole number from -32768 to 32767"},
        {"misspelt collider field", "\"IsTrigger\": true, \"UserTag\": 8",
         "\"Trigger\": true, \"UserTag\": 8", "PhysicsCollider3D: unknown member \"Trigger\""},
        {"bad body status", "\"Asleep\"", "\"Sleeping\"", "PhysicsBody3D.Status: Status is"},
        {"negative asset id", "\"Config\": 3001", "\"Config\": -1", "Config: expected a whole number from 0"},
        {"entities not a list", "", R"({"format": "lockstep-map", "version": 1, "id": 1, "entities": {}})",
         "entities: expected a list"},
    };
    for (const BadCase& c : cases) {
        std::string text = kSmallMap;
        // An empty "from" stands for the whole document, for faults that cannot be made by editing
        // the small map.
        if (c.from.empty()) {
            text = c.to;
        } else {
            const size_t at = text.find(c.from);
            // If the small map was edited and the piece is gone, stop here; otherwise the
            // unchanged good map would be loaded and the failure would point at the wrong thing.
            ASSERT_NE(at, std::string::npos) << c.name;
            text.replace(at, c.from.size(), c.to);
        }
        const MapLoadResult result = loader.LoadMap(text);
        EXPECT_FALSE(result.Ok()) << c.name;
        // A refused load hands out no map at all, not the part read before the fault.
        EXPECT_EQ(result.Map, nullptr) << c.name;
        EXPECT_NE(result.Error.find(c.error), std::string::npos) << c.name << ": " << result.Error;
    }
}

TEST_F(MapLoaderTest, RefusesMoreCompoundPartsThanFit) {
    std::string parts;
    // Nine valid boxes, one more than the eight a compound can hold, so the count is the one thing
    // wrong. The comma goes before every part but the first.
    for (int i = 0; i < 9; ++i)
        parts += std::string(i ? "," : "") + R"({"Type": "Box", "Extents": [1, 1, 1]})";
    const std::string text =
        R"({"format": "lockstep-map", "version": 1, "id": 1, "entities": [{"id": 1, "components":
        {"PhysicsCollider3D": {"Shape": {"Type": "Compound", "Parts": [)" +
        parts + "]}}}}]}";
    const MapLoadResult result = loader.LoadMap(text);
    EXPECT_NE(result.Error.find("Parts: more than 8 entries"), std::string::npos) << result.Error;
}

TEST_F(MapLoaderTest, RefusesMissingAndOversizedFiles) {
    const MapLoadResult missing = loader.LoadMapFile(SourceDir() / "data/maps/no-such-map.json");
    EXPECT_FALSE(missing.Ok());
    EXPECT_NE(missing.Error.find("cannot read the file"), std::string::npos);
    // One byte over the limit. The text is all spaces and so is not valid JSON either; getting the
    // size message shows that the size is checked before parsing.
    const std::string huge(MapLoader::kMaxFileBytes + 1, ' ');
    EXPECT_NE(loader.LoadMap(huge).Error.find("larger than 16 MiB"), std::string::npos);
}

// What the room layout expects of a sample map: per room one RoomInfo with a compound of five
// parts, four doors (one per side), spawn indices from 0 without gaps, a ball spawn point and
// chest points; floors, water and an out-of-range volume among the statics.
void CheckSampleMap(const Map& map, int width, int height, const PhysicsLayers& layers) {
    const int rooms = width * height;
    // Counts and spawn indices are gathered per room id in one pass over the entities and checked
    // afterwards, so the order of the entities in the file does not matter, apart from the spawn
    // indices within a room.
    std::map<int64_t, int> roomInfos, doors, ballPoints, chestPoints;
    std::map<int64_t, std::vector<int64_t>> spawnIndices;
    for (const MapEntity& e : map.Entities) {
        for (const auto& c : e.Components) {
            // Framework components are of other classes, so the cast gives null and they are
            // skipped here. Those needed are fetched through their entity below.
            const auto* f = dynamic_cast<const FieldsPrototype*>(c.get());
            if (f == nullptr) continue;
            // A component without a RoomID is counted under 0. The rooms checked below start at 1,
            // so it cannot fill in for one that is missing there.
            const int64_t room = f->Ints.count("RoomID") ? f->Ints.at("RoomID") : 0;
            if (f->ComponentName() == "RoomInfo") {
                ++roomInfos[room];
                const auto* collider =
                    dynamic_cast<const PhysicsCollider3D_Prototype*>(e.Find("PhysicsCollider3D"));
                // A failed assertion leaves this function but not the test that called it, which
                // goes on with its next statement. The function has to return void for the ASSERT
                // macros to compile.
                ASSERT_NE(collider, nullptr);
                EXPECT_EQ(collider->Shape.Type, Shape3DType::Compound);
                EXPECT_EQ(collider->Shape.CompoundCount, 5);
                EXPECT_TRUE(collider->Value.IsTrigger);
            } else if (f->ComponentName() == "TeleportRoom") {
                ++doors[room];
                EXPECT_EQ(dynamic_cast<const PhysicsCollider3D_Prototype*>(e.Find("PhysicsCollider3D"))
                              ->Shape.UserTag,
                          8);
            } else if (f->ComponentName() == "PlayerSpawnPoint") {
                // A spawn point without a SpawnIndex makes at() throw, which fails the test.
                spawnIndices[room].push_back(f->Ints.at("SpawnIndex"));
            } else if (f->ComponentName() == "BallSpawnPoint") {
                ++ballPoints[room];
            } else if (f->ComponentName() == "ItemBoxPoint") {
                ++chestPoints[room];
            }
        }
    }
    // The size must be checked before the loop, because operator[] adds an entry for a missing id.
    // The right size together with a count of 1 for every id from 1 to rooms means that the ids
    // are exactly those.
    ASSERT_EQ(static_cast<int>(roomInfos.size()), rooms);
    for (int id = 1; id <= rooms; ++id) {
        EXPECT_EQ(roomInfos[id], 1) << id;
        EXPECT_EQ(doors[id], 4) << id;
        EXPECT_EQ(ballPoints[id], 1) << id;
        EXPECT_EQ(chestPoints[id], 2) << id;
        // Expects 0 to 7 in this order. The indices were collected in file order and are not
        // sorted, so the same eight numbers in another order would fail.
        std::vector<int64_t> expected(8);
        for (int i = 0; i < 8; ++i)
            expected[static_cast<size_t>(i)] = i;
        EXPECT_EQ(spawnIndices[id], expected) << id;
    }
    // Statics are told apart by layer. Whatever is not water, out-of-range volume or obstacle
    // counts as a floor and must be solid.
    int floors = 0, water = 0, outRange = 0, walls = 0;
    for (const StaticCollider3D& s : map.StaticColliders) {
        if (s.Layer == layers.GetLayerIndex("Water")) {
            ++water;
            EXPECT_TRUE(s.IsTrigger);
            EXPECT_EQ(s.Shape.UserTag, 4);
        } else if (s.Layer == layers.GetLayerIndex("OutRange")) {
            ++outRange;
            EXPECT_TRUE(s.IsTrigger);
            EXPECT_EQ(s.Shape.UserTag, 6);
        } else if (s.Layer == layers.GetLayerIndex("Obstacle")) {
            ++walls;
        } else {
            EXPECT_FALSE(s.IsTrigger);
            ++floors;
        }
    }
    // Floors, water and walls have lower bounds, so a map may add more of them, but the
    // out-of-range volume must be unique. A 3x3 map needs at least 9 floors and 36 walls, a 5x5
    // map 25 and 100.
    EXPECT_GE(floors, rooms);
    EXPECT_GE(water, 1);
    EXPECT_EQ(outRange, 1);
    EXPECT_GE(walls, 4 * rooms);
}

TEST_F(MapLoaderTest, SampleMapsLoadWithWhatTheRoomLayoutExpects) {
    const MapLoadResult small = loader.LoadMapFile(SourceDir() / "data/maps/grid-3x3.json");
    // The map is dereferenced below, and a failed load carries none, so this has to end the test.
    ASSERT_TRUE(small.Ok()) << small.Error;
    EXPECT_EQ(small.Map->Name, "grid-3x3");
    CheckSampleMap(*small.Map, 3, 3, layers);
    const MapLoadResult large = loader.LoadMapFile(SourceDir() / "data/maps/grid-5x5.json");
    ASSERT_TRUE(large.Ok()) << large.Error;
    CheckSampleMap(*large.Map, 5, 5, layers);
    // With different ids, both maps can be in one database, which refuses an id that is taken.
    EXPECT_NE(small.Map->Id, large.Map->Id);
}

TEST_F(MapLoaderTest, SampleAssetsGiveControllerConfigsAndPrototypes) {
    const AssetLoadResult result = loader.LoadAssetFile(SourceDir() / "data/maps/assets.json");
    ASSERT_TRUE(result.Ok()) << result.Error;
    // The layer table is optional in an asset file, so its presence is checked before it is used.
    ASSERT_TRUE(result.Assets.Layers.has_value());
    EXPECT_EQ(result.Assets.Layers->Count(), 6);
    // The file's table must give the same indices as the default one, because the maps in these
    // tests are loaded with the default table and colliders store just the index.
    EXPECT_EQ(result.Assets.Layers->GetLayerIndex("Water"), layers.GetLayerIndex("Water"));
    ASSERT_EQ(result.Assets.CharacterControllerConfigs.size(), 2u);
    const CharacterController3DConfig& def = *result.Assets.CharacterControllerConfigs[0];
    EXPECT_EQ(def.Id, AssetRef{3001});
    // 0.931 * 65536 is about 61014.02, which rounds to 61014.
    EXPECT_EQ(def.Radius, physics::FromRaw(61014));  // 0.931
    EXPECT_EQ(def.Offset.Y, def.Radius);
    // The mask is built from layer names, so this holds whatever index each layer has.
    EXPECT_EQ(def.LayerMask, layers.GetLayerMask({"Default", "Obstacle"}));
    ASSERT_EQ(result.Assets.EntityPrototypes.size(), 5u);
    const EntityPrototype& character = *result.Assets.EntityPrototypes[0];
    EXPECT_EQ(character.Name, "Character");
    const auto* kcc =
        dynamic_cast<const CharacterController3D_Prototype*>(character.Find("CharacterController3D"));
    ASSERT_NE(kcc, nullptr);
    // The prototype refers to its controller config by asset id, here 3001, the first config of
    // the same file.
    EXPECT_EQ(kcc->Config, def.Id);
    const auto* collider =
        dynamic_cast<const PhysicsCollider3D_Prototype*>(character.Find("PhysicsCollider3D"));
    EXPECT_EQ(collider->Value.Layer, layers.GetLayerIndex("Player"));
    EXPECT_EQ(collider->Shape.UserTag, 7);
}

TEST_F(MapLoaderTest, LoadedAssetsGoIntoTheRunsDatabaseUnlessAnIdIsTaken) {
    const AssetLoadResult assets = loader.LoadAssetFile(SourceDir() / "data/maps/assets.json");
    ASSERT_TRUE(assets.Ok()) << assets.Error;
    const MapLoadResult map = loader.LoadMapFile(SourceDir() / "data/maps/grid-3x3.json");
    ASSERT_TRUE(map.Ok()) << map.Error;
    AssetDatabase db;
    std::string error;
    ASSERT_TRUE(AddAssets(db, assets.Assets, &error)) << error;
    ASSERT_TRUE(AddMap(db, map.Map, &error)) << error;
    EXPECT_NE(db.Find<EntityPrototype>(4001), nullptr);
    EXPECT_NE(db.Find<CharacterController3DConfig>(3002), nullptr);
    // The same address shows that the database shares the loaded map and does not copy it.
    EXPECT_EQ(db.Find<Map>(1001), map.Map.get());
    // A lookup needs both the id and the type to match. The id 4001 belongs to an entity
    // prototype, so asking for a map gives null.
    EXPECT_EQ(db.Find<Map>(4001), nullptr);  // another kind under that id
    const size_t count = db.Count();
    // The same assets again: their ids are now in use, so the call is refused with a message.
    // Refusing the assets and the map must leave the number of entries as it was.
    EXPECT_FALSE(AddAssets(db, assets.Assets, &error));
    EXPECT_NE(error.find("asset id 4001 is taken"), std::string::npos) << error;
    EXPECT_FALSE(AddMap(db, map.Map, &error));
    EXPECT_EQ(db.Count(), count);
}

TEST_F(MapLoaderTest, AnAssetFileMayGiveItsOwnLayerTable) {
    // Indices follow the list: Ground 0, Hero 1, Spirit 2. Layers collide unless their pair is
    // listed as ignored; a pair counts in both directions and may name one layer twice, which
    // stops that layer from colliding with itself.
    const AssetLoadResult result = loader.LoadAssets(R"({"format": "lockstep-assets", "version": 1,
        "physicsLayers": {"Layers": ["Ground", "Hero", "Spirit"], "IgnoredPairs": [["Hero", "Spirit"], ["Spirit", "Spirit"]]},
        "entityPrototypes": [{"id": 9, "components": {"PhysicsCollider3D":
            {"Shape": {"Type": "Sphere", "Radius": 1}, "Layer": "Spirit"}}}]})");
    ASSERT_TRUE(result.Ok()) << result.Error;
    const PhysicsLayers& table = *result.Assets.Layers;
    EXPECT_EQ(table.Count(), 3);
    EXPECT_TRUE(table.LayersCollide(0, 1));
    EXPECT_TRUE(table.LayersCollide(1, 1));
    EXPECT_FALSE(table.LayersCollide(1, 2));
    EXPECT_FALSE(table.LayersCollide(2, 1));
    EXPECT_FALSE(table.LayersCollide(2, 2));
    const auto* collider = dynamic_cast<const PhysicsCollider3D_Prototype*>(
        result.Assets.EntityPrototypes[0]->Find("PhysicsCollider3D"));
    // "Spirit" becomes 2 although the loader was built with another table, so a file's own layers
    // have to be read before its prototypes.
    EXPECT_EQ(collider->Value.Layer, 2);  // by the file's own table
}

TEST_F(MapLoaderTest, AssetsCarryAChecksumOfWhatTheyWereReadFrom) {
    // Builds the same asset file with a different radius, so a changed checksum can come from
    // nothing but that number.
    const auto prototypes = [&](int radius) {
        return loader.LoadAssets(std::string(R"({"format": "lockstep-assets", "version": 1,
            "entityPrototypes": [{"id": 9, "components": {"PhysicsCollider3D":
            {"Shape": {"Type": "Sphere", "Radius": )") +
                                 std::to_string(radius) + "}}}}]}");
    };
    const AssetLoadResult a = prototypes(1), same = prototypes(1), other = prototypes(2);
    ASSERT_TRUE(a.Ok() && same.Ok() && other.Ok());
    const uint64_t checksum = a.Assets.EntityPrototypes[0]->ContentChecksum;
    // Zero is what the database reports for an unknown id, as checked below with id 10, so real
    // content must give something else.
    EXPECT_NE(checksum, 0u);
    EXPECT_EQ(same.Assets.EntityPrototypes[0]->ContentChecksum, checksum);
    EXPECT_NE(other.Assets.EntityPrototypes[0]->ContentChecksum, checksum);
    AssetDatabase db;
    ASSERT_TRUE(AddAssets(db, a.Assets));
    EXPECT_EQ(db.ContentChecksum(9), checksum);
    EXPECT_EQ(db.ContentChecksum(10), 0u);

    const MapLoadResult map = loader.LoadMap(kSmallMap);
    ASSERT_TRUE(map.Ok()) << map.Error;
    // The content counts, not its layout: white space changes nothing, a value does.
    std::string spaced = kSmallMap;
    // Two spaces right after the opening brace keep the document's meaning.
    spaced.insert(spaced.find('{') + 1, "  ");
    std::string moved = kSmallMap;
    // 12 is the length of the text being replaced, "[80, 0, 0.5]". The room moves from 80 to 81
    // and nothing else changes.
    moved.replace(moved.find("[80, 0, 0.5]"), 12, "[81, 0, 0.5]");
    const MapLoadResult a2 = loader.LoadMap(spaced), b = loader.LoadMap(moved);
    ASSERT_TRUE(a2.Ok() && b.Ok());
    EXPECT_NE(map.Map->ContentChecksum, 0u);
    EXPECT_EQ(a2.Map->ContentChecksum, map.Map->ContentChecksum);
    EXPECT_NE(b.Map->ContentChecksum, map.Map->ContentChecksum);
}

TEST_F(MapLoaderTest, RefusesBadAssetFiles) {
    // Pairs of a complete asset file and a part of the message it must give. A reference to a map
    // entity is refused because an asset file has no map entities. In the last case "Default" is
    // unknown although the fixture's table has it: a table in the file replaces the loader's table
    // and is not merged with it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"format": "lockstep-assets", "version": 1, "entityPrototypes": [{"id": 5}, {"id": 5}]})",
         "entityPrototypes[1].id: asset id 5 is used twice"},
        {R"({"format": "lockstep-assets", "version": 1, "characterControllerConfigs": [{"id": 5, "Radius": 0}]})",
         "characterControllerConfigs[0].Radius: must be above 0"},
        {R"({"format": "lockstep-assets", "version": 1, "characterControllerConfigs": [{"id": 5, "Layers": ["Sky"]}]})",
         "Layers[0]: unknown layer \"Sky\""},
        {R"({"format": "lockstep-assets", "version": 1, "entityPrototypes": [{"id": 5, "components": {"Linker": {"Target": 3}}}]})",
         "Linker.Target: only map entities may name other map entities"},
        {R"({"format": "lockstep-map", "version": 1})", "format: expected \"lockstep-assets\""},
        {R"({"format": "lockstep-assets", "version": 1, "physicsLayers": {"Layers": ["A", "A"]}})",
         "physicsLayers.Layers[1]: layer \"A\" is named twice"},
        {R"({"format": "lockstep-assets", "version": 1, "physicsLayers": {"Layers": ["A"], "IgnoredPairs": [["A", "B"]]}})",
         "physicsLayers.IgnoredPairs[0]: unknown layer \"B\""},
        {R"({"format": "lockstep-assets", "version": 1, "physicsLayers": {"Layers": ["A"]},
            "entityPrototypes": [{"id": 5, "components": {"PhysicsCollider3D": {"Shape": {"Type": "Sphere", "Radius": 1},
            "Layer": "Default"}}}]})",
         "PhysicsCollider3D.Layer: unknown layer \"Default\""},
    };
    for (const auto& [text, error] : cases) {
        const AssetLoadResult result = loader.LoadAssets(text);
        EXPECT_FALSE(result.Ok()) << text;
        // Nothing read before the fault is handed out. In the first case the first prototype with
        // id 5 is valid by itself, yet the list must be empty.
        EXPECT_TRUE(result.Assets.EntityPrototypes.empty());
        EXPECT_NE(result.Error.find(error), std::string::npos) << result.Error;
    }
}

}  // namespace
}  // namespace lockstep
