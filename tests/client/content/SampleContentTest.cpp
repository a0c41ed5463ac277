// The sample content set as the build packs it: every table loads from the built archive, the
// deliberate edge rows are there, and the rooms agree with the sample maps in data/maps.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "client/content/CReferenceManager.h"
#include "tests/client/content/ArchiveFixture.h"

namespace VRAX::ReferenceTable {
namespace {

// GAME_SOURCE_DIR takes precedence over the working directory. Without it, the tests have to start
// in the folder that holds data/maps, because MapRooms builds its path from here.
std::filesystem::path SourceDir() {
    const char* dir = std::getenv("GAME_SOURCE_DIR");
    return dir != nullptr ? std::filesystem::path(dir) : std::filesystem::current_path();
}

// The archive is loaded once for the whole suite, and the tests share that manager through static
// members. They must only read from it, which the const reference from M() enforces, so that their
// order does not matter.
class SampleContentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_Manager = new CReferenceManager();
        // The result is stored rather than checked here, so that the first test can report the
        // failing table and its message.
        s_Result = s_Manager->Load(content_test::ReadAll(GAME_REFS_ARCHIVE));
    }
    static void TearDownTestSuite() {
        delete s_Manager;
        s_Manager = nullptr;
    }
    // Dereferences without a check, so it is valid only between SetUpTestSuite and
    // TearDownTestSuite.
    static const CReferenceManager& M() { return *s_Manager; }

    static inline CReferenceManager* s_Manager = nullptr;
    static inline CReferenceLoadResult s_Result;
};

TEST_F(SampleContentTest, EveryTableLoadsFromTheBuiltArchive) {
    ASSERT_TRUE(s_Result) << s_Result.Table << ": " << s_Result.Message;
    EXPECT_EQ(s_Result.TablesLoaded, 37u);
// VRAX_REFERENCE_TABLES applies this macro to each table name N. C##N pastes the row class name,
// and #N prints the bare table name when a table turns out empty.
#define SAMPLE_TABLE_NOT_EMPTY(N) EXPECT_FALSE(M().GetRefs<C##N>().empty()) << #N;
    VRAX_REFERENCE_TABLES(SAMPLE_TABLE_NOT_EMPTY)
#undef SAMPLE_TABLE_NOT_EMPTY
}

TEST_F(SampleContentTest, LookupsOfEveryKindAnswerFromTheSampleRows) {
    // Config values are kept as text whatever they mean, so numbers are compared as strings here.
    // The empty DiscordURL is still a row that holds a value.
    EXPECT_EQ(*M().FindRefCommonConfig("RegionAvailableList")->Value, "eu,US,Asia");
    EXPECT_EQ(*M().FindRefCommonConfig("DiscordURL")->Value, "");
    EXPECT_EQ(*M().FindRefCommonConfig("BestPingIntervalTime")->Value, "30.5");
    EXPECT_EQ(*M().FindRefTutorial("TutorialMapID")->Value, "99");
    EXPECT_EQ(*M().FindRefRankPointRankingConfig("RankingReloadCooltime")->Value, "30");
    EXPECT_EQ(M().GetRefIngameConfigs().size(), 21u);

    const auto skill = M().FindRefSkill(11);
    ASSERT_TRUE(skill);
    EXPECT_EQ(skill->Type, 11);
    EXPECT_EQ(skill->UseType, 2);
    EXPECT_EQ(*M().FindRefSkill(1)->AddDesc, "0");
    // The row itself exists, but the group it names does not. Such a dangling reference has to
    // give a false result from the second lookup.
    EXPECT_FALSE(M().FindRefSkillLevelGroup(M().FindRefSkill(13)->SkillLevelGroup))
        << "skill 13's group is missing";
    const auto levels = M().FindRefSkillLevelGroup(101);
    ASSERT_TRUE(levels);
    ASSERT_EQ(levels->size(), 4u);
    // Rows of a group keep repeats and their order: index 1 and index 3 both hold level 2, which
    // is why the size is 4.
    EXPECT_EQ((*levels)[1]->Level, 2);
    EXPECT_EQ((*levels)[3]->Level, 2) << "the repeated level row comes after the first";
    EXPECT_EQ((*levels)[1]->CoolTime, 7000) << "cool-downs are in milliseconds";

    EXPECT_EQ(M().FindRefCustomizeParts(1008)->PrefabName_R, std::optional<std::string>("Shoulder_01_R"));
    // An empty cell and a cell holding "0" stay two different texts; neither turns into a missing
    // value.
    EXPECT_EQ(M().FindRefCustomizeParts(1005)->MaterialName_L, std::optional<std::string>(""));
    EXPECT_EQ(M().FindRefCustomizeParts(1006)->MaterialName_L, std::optional<std::string>("0"));
    EXPECT_FALSE(M().FindRefCustomizePartsGroup(M().FindRefCustomizeSet(4)->CustomizePartsGroupID));
    EXPECT_EQ(M().FindRefCustomizeCharacter(7)->size(), 2u);

    EXPECT_EQ(M().FindRefItemEffectGroup(1)->size(), 12u);
    EXPECT_FALSE(M().FindRefItemEffectGroup(M().FindRefIngameItem(106)->ItemEffectGroupID));
    EXPECT_EQ(M().FindRefIngameItem(105)->Type, 0);
    // The config value is an item id stored as text, so it goes through std::stoi before it can
    // serve as a key for the item table.
    EXPECT_EQ(
        M().FindRefIngameItem(std::stoi(*M().FindRefCommonConfig("GameStartIngameItemID")->Value))->Type, 1);
    EXPECT_EQ(M().FindRefChest(4)->Rarity, 4);
    EXPECT_EQ(M().FindRefMonster(2)->IconAsset, std::optional<std::string>("Minimap_Monster_Golem"));
    EXPECT_EQ(M().GetRefAITypes().size(), 3u);
    EXPECT_EQ(M().FindRefDailyRankingReward(5)->EndRank, 20);
    EXPECT_EQ(M().FindRefReward(1)->size(), 2u);
    EXPECT_EQ(M().FindRefGiftBox(2)->Desc, std::optional<std::string>("Gift_Desc_DailyRanking"));
    EXPECT_EQ(M().FindRefGameTip(3)->IsUsing, 0);
    EXPECT_EQ(M().FindRefAgreePopUpURL(4)->LocCode, std::optional<std::string>("en"));
    EXPECT_FALSE(M().FindRefMap(12345));
}

// Rooms of each sample map: room id to its number of chest points.
std::map<int, int> MapRooms(const std::string& file) {
    // A file that cannot be opened leaves the stream unreadable, and the parse below then throws,
    // which fails the calling test.
    std::ifstream in(SourceDir() / "data" / "maps" / file);
    const nlohmann::json map = nlohmann::json::parse(in);
    std::map<int, int> rooms;
    for (const auto& entity : map.at("entities")) {
        const auto& components = entity.at("components");
        // Entities may come in either order. A chest point seen first creates its room with count
        // 1, and try_emplace then leaves that count alone instead of setting it back to 0.
        if (components.contains("RoomInfo"))
            rooms.try_emplace(components["RoomInfo"]["RoomID"].get<int>(), 0);
        if (components.contains("ItemBoxPoint")) ++rooms[components["ItemBoxPoint"]["RoomID"].get<int>()];
    }
    return rooms;
}

// Follows each map row to its room group and its chest spawn group, and compares both with the
// rooms read from the JSON file.
TEST_F(SampleContentTest, RoomsAgreeWithTheSampleMaps) {
    struct Case {
        int MapID;
        const char* File;
        int Width;
    };
    for (const Case& c :
         {Case{1, "grid-3x3.json", 3}, Case{2, "grid-5x5.json", 5}, Case{99, "grid-3x3.json", 3}}) {
        SCOPED_TRACE(c.File);
        const std::map<int, int> rooms = MapRooms(c.File);
        const auto map = M().FindRefMap(c.MapID);
        ASSERT_TRUE(map);
        const auto group = M().FindRefRoomGroup(map->RoomGroupID);
        ASSERT_TRUE(group);
        std::set<int> seen;
        for (const auto& room : *group) {
            EXPECT_TRUE(rooms.contains(room->RoomIndex)) << "room " << int{room->RoomIndex};
            // Rooms are numbered row by row, starting at 1. With width 3, X = 2 and Y = 1 give 1 *
            // 3 + 2 + 1 = 6.
            EXPECT_EQ(room->RoomIndex, room->Y * c.Width + room->X + 1);
            seen.insert(room->RoomIndex);
        }
        // Each index in the set was already looked up in the map, so equal sizes mean that no room
        // was left without a row.
        EXPECT_EQ(seen.size(), rooms.size()) << "every room of the map has one row";
        const auto spawns = M().FindRefChestSpawnGroup(map->ChestSpawnGroupID);
        ASSERT_TRUE(spawns);
        for (const auto& spawn : *spawns) {
            // Has to stop the test on failure, because rooms.at below throws for an unknown room.
            ASSERT_TRUE(rooms.contains(spawn->SpawnRoomID));
            EXPECT_LE(spawn->Amount, rooms.at(spawn->SpawnRoomID)) << "no more chests than chest points";
            EXPECT_LE(spawn->Amount, map->MaxChestPerRoom);
            EXPECT_TRUE(M().FindRefChest(spawn->ChestID));
        }
    }
    const auto shuffled = M().FindRefRoomGroup(1);
    // Position in the group says nothing about the room number, so code that needs a given room
    // must look at RoomIndex.
    EXPECT_EQ((*shuffled)[0]->RoomIndex, 3) << "map 1's rooms are in shuffled order";
    EXPECT_FALSE(M().FindRefRoomGroup(M().FindRefMap(4)->RoomGroupID)) << "map 4 has no room group";
}

}  // namespace
}  // namespace VRAX::ReferenceTable
