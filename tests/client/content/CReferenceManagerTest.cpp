/*
 * Tests the path from archive bytes to lookup tables. Load unpacks the archive, then takes its
 * entries in archive order, converts the rows of each known table and registers them as a whole. A
 * table is replaced entirely or not at all, and the first failure ends the load, so earlier tables
 * keep their new rows and later ones their old rows. The bytes overload reports the failure kind,
 * table and message in a result, while the file overload throws std::runtime_error. Most cases
 * start from a preloaded manager, because the surviving old rows are what tells a kept table from
 * a replaced one.
 */
#include "client/content/CReferenceManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/client/content/ArchiveFixture.h"

namespace VRAX::ReferenceTable {
namespace {

using content_test::Entry;
using content_test::MakeArchive;

// The seventh cell is empty on purpose: it must arrive as an empty text, which differs from a cell
// that is missing.
const char* const kSkillRow = "1;1;2;0;Skill_Name;Skill_Desc;;Icon;Effect;1;0;1;500;3;10";

// A manager that already holds one skill and one config row, to show what a failed load keeps.
void Preload(CReferenceManager& manager) {
    // Skill 42 and the config row Old are the markers that later checks look for. An ASSERT in a
    // helper ends only the helper, so the calling test records the failure and goes on.
    const auto result = manager.Load(MakeArchive({{"RefSkill.ref", "42"}, {"RefCommonConfig.ref", "Old;1"}}));
    ASSERT_TRUE(result) << result.Message;
}

// FailedTable is empty both for a successful load and for an archive failure, since neither can
// name a table. Check may be null.
struct LoadCase {
    const char* Name;
    std::vector<Entry> Entries;
    ELoadFailure Failure;
    const char* FailedTable;
    std::function<void(const CReferenceManager&)> Check;
};

TEST(CReferenceManagerTest, TableTextCases) {
    const std::vector<LoadCase> cases = {
        {"the full skill row of fifteen cells",
         {{"RefSkill.ref", kSkillRow}},
         ELoadFailure::None,
         "",
         [](const CReferenceManager& m) {
             const auto skill = m.FindRefSkill(1);
             // The row handle is tested before use, because a key that is not found gives an empty
             // one.
             ASSERT_TRUE(skill);
             EXPECT_EQ(skill->Order, 1);
             EXPECT_EQ(skill->Type, 2);
             EXPECT_EQ(skill->UseType, 0);
             EXPECT_EQ(skill->Name, "Skill_Name");
             // The optional holds a value here, namely the empty text between two semicolons;
             // compare the next case, where the row ends before this cell and the optional holds
             // nothing.
             EXPECT_EQ(skill->AddDesc, std::optional<std::string>(""));
             EXPECT_TRUE(skill->IsBuyable);
             EXPECT_EQ(skill->GainRoute, 0);
             EXPECT_EQ(skill->CostType, 1);
             EXPECT_EQ(skill->CostValue, 500);
             EXPECT_EQ(skill->MaxLevel, 3);
             // This is the fifteenth and last cell; a column added or dropped anywhere before it
             // would shift the value 10 away.
             EXPECT_EQ(skill->SkillLevelGroup, 10);
             EXPECT_FALSE(m.FindRefSkill(42)) << "the load replaced the whole table";
         }},
        {"missing cells keep their defaults, a missing text is none",
         {{"RefSkill.ref", "5"}},
         ELoadFailure::None,
         "",
         [](const CReferenceManager& m) {
             const auto skill = m.FindRefSkill(5);
             ASSERT_TRUE(skill);
             EXPECT_EQ(skill->CostValue, 0);
             EXPECT_FALSE(skill->IsBuyable);
             EXPECT_FALSE(skill->Name.has_value());
             EXPECT_FALSE(skill->AddDesc.has_value());
         }},
        {"surplus cells are ignored",
         {{"RefGiftBox.ref", "1;30;Name;Desc;extra;more"}},
         ELoadFailure::None,
         "",
         [](const CReferenceManager& m) { EXPECT_EQ(m.FindRefGiftBox(1)->Desc, "Desc"); }},
        {"line breaks after ## belong to the integer key and vanish",
         {{"RefSkill.ref", "1;1##\n2;2##\r\n3;3"}},
         ELoadFailure::None,
         "",
         [](const CReferenceManager& m) { EXPECT_EQ(m.GetRefSkills().size(), 3u); }},
        {"a line break before ## stays in a last text cell",
         {{"RefGameTip.ref", "1;Tip one\n##2;Tip two;1"}},
         ELoadFailure::None,
         "",
         [](const CReferenceManager& m) {
             // The first row ends after its second cell, so the line feed before "##" belongs to
             // the text, and the third column keeps its default of 0.
             EXPECT_EQ(m.FindRefGameTip(1)->GameTipDesc, "Tip one\n");
             EXPECT_EQ(m.FindRefGameTip(1)->IsUsing, 0);
         }},
        {"a trailing ## fails an integer-keyed table",
         {{"RefSkill.ref", "1;1##2;2##"}},
         ELoadFailure::Conversion,
         "RefSkill",
         [](const CReferenceManager& m) { EXPECT_TRUE(m.FindRefSkill(42)) << "the old table stays"; }},
        {"a trailing ## gives a text-keyed table a row with an empty name and no value",
         {{"RefCommonConfig.ref", "A;1##B;2##"}},
         ELoadFailure::None,
         "",
         [](const CReferenceManager& m) {
             // Splitting A;1##B;2## gives three rows, the last one empty. An empty cell is a valid
             // text key, so it is stored under "" without a second cell.
             ASSERT_EQ(m.GetRefCommonConfigs().size(), 3u);
             const auto empty = m.FindRefCommonConfig("");
             ASSERT_TRUE(empty);
             EXPECT_FALSE(empty->Value.has_value());
         }},
        {"a second empty row repeats the empty key",
         {{"RefCommonConfig.ref", "A;1####"}},
         ELoadFailure::Registration,
         "RefCommonConfig",
         [](const CReferenceManager& m) { EXPECT_TRUE(m.FindRefCommonConfig("Old")); }},
        {"text keys compare case-sensitively",
         {{"RefCommonConfig.ref", "Key;1##key;2"}},
         ELoadFailure::None,
         "",
         [](const CReferenceManager& m) {
             // Key and key are two rows, so the table accepts both and returns each one's own
             // value; a third spelling finds neither.
             EXPECT_EQ(*m.FindRefCommonConfig("Key")->Value, "1");
             EXPECT_EQ(*m.FindRefCommonConfig("key")->Value, "2");
             EXPECT_FALSE(m.FindRefCommonConfig("KEY"));
         }},
        {"an empty integer cell is a format error",
         {{"RefSkill.ref", "1;;2"}},
         ELoadFailure::Conversion,
         "RefSkill",
         nullptr},
        {"letters in an integer cell are a format error",
         {{"RefMap.ref", "1;x"}},
         ELoadFailure::Conversion,
         "RefMap",
         nullptr},
        {"an int32 out of range overflows",
         {{"RefMap.ref", "2147483648"}},
         ELoadFailure::Conversion,
         "RefMap",
         nullptr},
        {"a uint8 cell of 256 overflows",
         {{"RefRoomGroup.ref", "1;256"}},
         ELoadFailure::Conversion,
         "RefRoomGroup",
         nullptr},
        {"a uint8 cell of -0 gives 0, a uint8 key too",
         {{"RefRoomGroup.ref", "1;-0"}, {"RefDailyRankingReward.ref", "-0;3"}},
         ELoadFailure::None,
         "",
         [](const CReferenceManager& m) {
             // The second cell, -0, becomes room index 0, although the column is unsigned. A group
             // lookup gives a list of rows, hence the [0].
             EXPECT_EQ((*m.FindRefRoomGroup(1))[0]->RoomIndex, 0);
             EXPECT_EQ(m.FindRefDailyRankingReward(0)->EndRank, 3);
         }},
        {"bool cells: 2 and 1 with white space are true, 0 false",
         {{"RefRoomGroup.ref", "1;1;2;0; 1 "}},
         ELoadFailure::None,
         "",
         [](const CReferenceManager& m) {
             // The cells after group and room index are 2, 0 and " 1 ". A number other than zero
             // counts as true, and the blanks around the last one do no harm.
             const auto row = (*m.FindRefRoomGroup(1))[0];
             EXPECT_TRUE(row->PlayerSpawn);
             EXPECT_FALSE(row->ChestSpawn);
             EXPECT_TRUE(row->MonsterSpawn);
         }},
        {"the word true is a format error in a bool cell",
         {{"RefRoomGroup.ref", "1;1;true"}},
         ELoadFailure::Conversion,
         "RefRoomGroup",
         nullptr},
        {"a byte-order mark is dropped",
         {{"RefCommonConfig.ref", "\xEF\xBB\xBFKey;v"}},
         ELoadFailure::None,
         "",
         [](const CReferenceManager& m) { EXPECT_TRUE(m.FindRefCommonConfig("Key")); }},
        {"a repeated key fails a single table, which keeps its old rows",
         {{"RefSkill.ref", "7##7"}, {"RefMap.ref", "1"}},
         ELoadFailure::Registration,
         "RefSkill",
         [](const CReferenceManager& m) {
             // The repeated 7 is noticed before the swap, so the old rows are untouched and not
             // even the first 7 gets in.
             EXPECT_TRUE(m.FindRefSkill(42));
             EXPECT_FALSE(m.FindRefSkill(7));
             EXPECT_FALSE(m.FindRefMap(1)) << "tables after the failure are not loaded";
         }},
        {"a group table keeps repeated keys in text order",
         {{"RefSkillLevelGroup.ref", "7;1##8;1##7;2"}},
         ELoadFailure::None,
         "",
         [](const CReferenceManager& m) {
             const auto group = m.FindRefSkillLevelGroup(7);
             ASSERT_TRUE(group);
             // The two rows of key 7 are separated by a row of key 8, and they still end up in one
             // group, level 1 before level 2.
             ASSERT_EQ(group->size(), 2u);
             EXPECT_EQ((*group)[0]->Level, 1);
             EXPECT_EQ((*group)[1]->Level, 2);
             EXPECT_EQ(m.GetRefSkillLevelGroups().begin()->first, 7) << "first-met key order";
         }},
        {"an entry without a row class is skipped",
         {{"Readme.txt", "not a table"}, {"refskill.ref", "9"}, {"RefMap.ref", "3"}},
         ELoadFailure::None,
         "",
         [](const CReferenceManager& m) {
             // RefMap comes after both skipped entries, so finding its row shows that skipping
             // does not end the load.
             EXPECT_TRUE(m.FindRefMap(3));
             EXPECT_TRUE(m.FindRefSkill(42)) << "a name in other case names no table";
         }},
        {"the manager's own entry has no registration and fails",
         {{"RefMap.ref", "3"}, {"ReferenceManager.ref", "1"}, {"RefGiftBox.ref", "1"}},
         ELoadFailure::NoRegistration,
         "ReferenceManager",
         [](const CReferenceManager& m) {
             // The entry order decides the outcome: RefMap was registered before the failing
             // entry, and RefGiftBox comes after it.
             EXPECT_TRUE(m.FindRefMap(3)) << "the table before the failure keeps its new rows";
             EXPECT_FALSE(m.FindRefGiftBox(1));
         }},
        {"a failure part-way keeps the earlier tables",
         {{"RefMap.ref", "3"},
          {"RefGiftBox.ref", "1"},
          {"RefSkill.ref", "bad"},
          {"RefCommonConfig.ref", "New;2"}},
         ELoadFailure::Conversion,
         "RefSkill",
         [](const CReferenceManager& m) {
             EXPECT_TRUE(m.FindRefMap(3));
             EXPECT_TRUE(m.FindRefGiftBox(1));
             // The text "bad" is no integer ID, so RefSkill keeps its preloaded row while the two
             // tables before it have already changed.
             EXPECT_TRUE(m.FindRefSkill(42));
             EXPECT_TRUE(m.FindRefCommonConfig("Old"));
             EXPECT_FALSE(m.FindRefCommonConfig("New"));
         }},
        {"a directory entry is skipped",
         {{"tables/", ""}, {"tables/RefMap.ref", "3"}},
         ELoadFailure::None,
         "",
         [](const CReferenceManager& m) { EXPECT_TRUE(m.FindRefMap(3)); }},
        {"two entries of one table fail before any table changes",
         {{"RefMap.ref", "3"}, {"RefSkill.ref", "1"}, {"RefSkill.sch", "2"}},
         ELoadFailure::Archive,
         "",
         [](const CReferenceManager& m) {
             // RefSkill.ref and RefSkill.sch both stand for the table RefSkill. The clash is found
             // while unpacking, before registration starts, so even RefMap, first in the archive,
             // stays unloaded.
             EXPECT_FALSE(m.FindRefMap(3));
             EXPECT_TRUE(m.FindRefSkill(42));
         }},
        {"two entries of one table in different folders fail too",
         {{"a/RefSkill.ref", "1"}, {"b/RefSkill.ref", "2"}},
         ELoadFailure::Archive,
         "",
         nullptr},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new manager for each case keeps rows of one case from satisfying the checks of
        // another.
        CReferenceManager manager;
        Preload(manager);
        const CReferenceLoadResult result = manager.Load(MakeArchive(c.Entries));
        EXPECT_EQ(result.Failure, c.Failure) << result.Message;
        EXPECT_EQ(result.Table, c.FailedTable);
        if (c.Failure != ELoadFailure::None) {
            EXPECT_FALSE(result.Message.empty());
            // An archive failure has no table name, and searching for an empty text would match
            // any message, so the search is skipped.
            if (*c.FailedTable != '\0') {
                EXPECT_NE(result.Message.find(c.FailedTable), std::string::npos);
            }
        }
        if (c.Check) c.Check(manager);
    }
}

TEST(CReferenceManagerTest, EmptyBytesFailAndChangeNothing) {
    CReferenceManager manager;
    Preload(manager);
    // No bytes at all has its own failure kind, apart from bytes that do not open as an archive.
    const CReferenceLoadResult result = manager.Load(std::span<const std::uint8_t>());
    EXPECT_EQ(result.Failure, ELoadFailure::EmptyData);
    EXPECT_TRUE(manager.FindRefSkill(42));
}

TEST(CReferenceManagerTest, RegistrationRefusesEmptyAndAbsentRowsAndKeepsTheOldTable) {
    CReferenceManager manager;
    Preload(manager);
    EXPECT_FALSE(manager.RegisterRefSkill({}));
    // A null row refuses the whole list, for single tables and for group tables alike.
    EXPECT_FALSE(manager.RegisterRefSkill({nullptr}));
    EXPECT_FALSE(manager.RegisterRefSkillLevelGroup({nullptr}));
    EXPECT_TRUE(manager.FindRefSkill(42));

    // IDs 3 and 1 are given in falling order, so a table sorted by key would be seen at once.
    auto a = std::make_shared<CRefSkill>();
    a->ID = 3;
    auto b = std::make_shared<CRefSkill>();
    b->ID = 1;
    ASSERT_TRUE(manager.RegisterRefSkill({a, b}));
    std::vector<std::int32_t> order;
    for (const auto& [key, row] : manager.GetRefSkills())
        order.push_back(key);
    EXPECT_EQ(order, (std::vector<std::int32_t>{3, 1})) << "enumeration follows the first-met order";
}

TEST(CReferenceManagerTest, RowsHeldByCallersOutliveAReload) {
    CReferenceManager manager;
    Preload(manager);
    // The handle shares ownership of the row. The reload drops the manager's share, and the
    // caller's share keeps the row and its values alive.
    const RowRef<CRefSkill> held = manager.FindRefSkill(42);
    ASSERT_TRUE(manager.Load(MakeArchive({{"RefSkill.ref", "43"}})));
    EXPECT_FALSE(manager.FindRefSkill(42));
    EXPECT_EQ(held->ID, 42);
}

TEST(CReferenceManagerTest, LoadFromAFileWantsTheExactExtensionAndThrowsThePartsMessages) {
    const content_test::TempDir dir;
    // The stream closes on return, so the file is complete before Load opens it.
    const auto write = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(dir.Path() / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return dir.Path() / name;
    };
    CReferenceManager manager;
    const auto upper = write("tables.REFS", MakeArchive({{"RefMap.ref", "1"}}));
    try {
        manager.Load(upper);
        // By default FAIL records the failure and returns from the test without throwing, so the
        // catch below does not swallow it.
        FAIL() << "an upper-case extension is refused";
    } catch (const std::runtime_error& e) {
        // The message ends with the path as given, so the whole text can be compared.
        EXPECT_EQ(std::string(e.what()), "Invalid RefsFilePath:" + upper.string());
    }
    const auto refused = write("refused.refs", MakeArchive({{"RefSkill.ref", "1##1"}}));
    try {
        manager.Load(refused);
        FAIL() << "a repeated key throws";
    } catch (const std::runtime_error& e) {
        // Searching backwards from position 0 tests only the start of the message; what follows
        // the method name is left open.
        EXPECT_EQ(std::string(e.what()).rfind("Failed to execute RegisterRefSkill method", 0), 0u)
            << e.what();
    }
    const auto manager_entry = write("manager.refs", MakeArchive({{"ReferenceManager.ref", "1"}}));
    EXPECT_THROW(manager.Load(manager_entry), std::runtime_error);
    // The same manager loads this file after three refusals, so a thrown failure leaves it usable.
    manager.Load(write("good.refs", MakeArchive({{"RefMap.ref", "1;2"}})));
    EXPECT_EQ(manager.FindRefMap(1)->RoomGroupID, 2);
}

TEST(CReferenceManagerTest, InstanceIsOneManager) {
    // Equal addresses show that both calls return a reference to one object, not to copies.
    EXPECT_EQ(&CReferenceManager::Instance(), &CReferenceManager::Instance());
}

}  // namespace
}  // namespace VRAX::ReferenceTable
