/*
 * Checks how match texts become the typed lists of CInGameData. A text is a table name, "@@", rows
 * split by "##" and cells split by ";". CreateGameData takes the texts in order, fills one list
 * for each known table and stops at the first failure, leaving the earlier lists in place and the
 * reason in LastError. The registration methods can also be called directly, which is how the
 * effect groups are filled here. The last test reads the real data files and formats the parsed
 * rows back into text, so a lost or swapped column shows up as a difference.
 */
#include "client/content/CInGameData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace Osvek::NetworkCommon {
namespace {

// Ok is compared with the return value and also with LastError being empty, so the two must agree.
// Check may be null when a case has nothing more to look at.
struct ParseCase {
    const char* Name;
    std::vector<std::string> Texts;
    bool Ok;
    std::function<void(const CInGameData&)> Check;
};

TEST(CInGameDataTest, PerMatchTextCases) {
    const std::vector<ParseCase> cases = {
        {"no texts: success, every list unset",
         {},
         true,
         [](const CInGameData& d) {
             // An unset list is a null pointer, while the chest table comes back as an empty
             // container, so callers have to test the two differently.
             EXPECT_EQ(d.GetSkillDatas(), nullptr);
             EXPECT_EQ(d.FindRestrictionGroupData(), nullptr);
             EXPECT_EQ(d.FindSkillData(1), nullptr);
             EXPECT_TRUE(d.GetChestDatas().empty());
         }},
        {"two skills",
         {"SkillData@@1;3##2;11"},
         true,
         [](const CInGameData& d) {
             ASSERT_NE(d.GetSkillDatas(), nullptr);
             EXPECT_EQ(d.GetSkillDatas()->size(), 2u);
             EXPECT_EQ(d.FindSkillData(2)->Type, 11);
         }},
        {"a repeated skill ID fails",
         {"SkillData@@1;3##1;4"},
         false,
         [](const CInGameData& d) { EXPECT_EQ(d.GetSkillDatas(), nullptr); }},
        {"skill levels of one group",
         {"SkillLevelGroupData@@5;1;8000;1;2##5;2;7000;3;4"},
         true,
         [](const CInGameData& d) {
             // The row 5;2;7000;3;4 is found by its first two cells together, group 5 and level 2;
             // the third cell is the cool time.
             EXPECT_EQ(d.FindSkillLevelGroupData(5, 2)->CoolTime, 7000);
             EXPECT_EQ(d.FindSkillLevelGroupData(5, 3), nullptr);
         }},
        {"a repeated (group, level) fails", {"SkillLevelGroupData@@5;1##5;2##5;1"}, false, nullptr},
        {"restriction phases of one ID keep text order",
         {"RestrictionGroupData@@1;20000##1;10000"},
         true,
         [](const CInGameData& d) {
             ASSERT_EQ(d.FindRestrictionGroupData()->size(), 2u);
             // The later row has the smaller start time, 10000 after 20000, so a sort by time
             // would break this.
             EXPECT_EQ((*d.FindRestrictionGroupData())[1].RestrictionStartTimeMS, 10000);
         }},
        {"a repeated config name fails", {"IngameConfigData@@A;1##A;2"}, false, nullptr},
        {"config names compare exactly",
         {"IngameConfigData@@A;1##a;2"},
         true,
         [](const CInGameData& d) {
             EXPECT_EQ(d.FindIngameConfigData("a")->Value, "2");
             EXPECT_EQ(d.FindIngameConfigData("B"), nullptr);
         }},
        {"a repeated chest ID fails (map)", {"ChestData@@1;1##1;2"}, false, nullptr},
        {"a repeated item ID fails (map)", {"IngameItemData@@100;Sword##100;Shield"}, false, nullptr},
        {"repeated AI type, map and monster IDs fail", {"AITypeData@@1##1"}, false, nullptr},
        {"repeated map IDs fail", {"MapData@@1;1##1;2"}, false, nullptr},
        {"repeated monster IDs fail", {"MonsterData@@1##1"}, false, nullptr},
        {"an unknown table and ItemEffectGroupData are skipped",
         {"Unknown@@x;y", "ItemEffectGroupData@@1;4;30;2", "MapData@@1;7"},
         true,
         [](const CInGameData& d) {
             EXPECT_EQ(d.FindMapData(1)->RestrictionGroupID, 7);
             EXPECT_TRUE(d.GetItemEffectGroupDatas().empty()) << "no table name reaches the effect groups";
         }},
        {"RefItemEffectGroup has a registration but no row type",
         {"RefItemEffectGroup@@1;4;30;2"},
         false,
         nullptr},
        {"surplus columns are ignored, missing ones keep defaults",
         {"MonsterData@@3;250;20;2;6;99;98##4;100"},
         true,
         [](const CInGameData& d) {
             // The fifth cell, 6, is the last one used from the first row; 99 and 98 have no
             // column. The second row ends after 100, so its ATK stays at 0.
             EXPECT_EQ(d.FindMonsterData(3)->DefenseRange, 6);
             EXPECT_EQ(d.FindMonsterData(4)->ATK, 0);
         }},
        {"missing text columns are empty",
         {"ChestData@@2;3"},
         true,
         [](const CInGameData& d) { EXPECT_EQ(d.FindChestData(2)->Asset, ""); }},
        {"a trailing ## fails a map table", {"MapData@@1;1##"}, false, nullptr},
        {"a text without @@ fails", {"MapData"}, false, nullptr},
        {"a uint8 column out of range fails", {"ChestData@@1;256"}, false, nullptr},
        {"letters in an integer column fail", {"SkillData@@one;1"}, false, nullptr},
        {"only the first two pieces count",
         {"SkillData@@1;2@@3;4"},
         true,
         [](const CInGameData& d) { EXPECT_EQ(d.GetSkillDatas()->size(), 1u); }},
        {"a table twice keeps the second",
         {"SkillData@@1;1", "SkillData@@2;2##3;3"},
         true,
         [](const CInGameData& d) {
             // The second text replaces the whole list instead of adding to it, so ID 1 is gone
             // and only IDs 2 and 3 remain.
             EXPECT_EQ(d.FindSkillData(1), nullptr);
             EXPECT_EQ(d.GetSkillDatas()->size(), 2u);
         }},
        {"a failure in the third text keeps the first two",
         {"SkillData@@1;1", "MapData@@1;1", "MonsterData@@x", "ChestData@@1;1"},
         false,
         [](const CInGameData& d) {
             // The letter x is no integer ID, so parsing ends at the third text. The chest text
             // after it is well formed but is not reached.
             EXPECT_NE(d.FindSkillData(1), nullptr);
             EXPECT_NE(d.FindMapData(1), nullptr);
             EXPECT_EQ(d.GetMonsterDatas(), nullptr);
             EXPECT_EQ(d.FindChestData(1), nullptr);
         }},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::shared_ptr<CInGameData> data;
        EXPECT_EQ(CInGameData::CreateGameData(c.Texts, data), c.Ok) << (data ? data->LastError() : "");
        // Without an object the lines below would dereference null, so this ends the whole test,
        // not just the current case.
        ASSERT_TRUE(data) << "the object is handed out also when the parse fails";
        EXPECT_EQ(data->LastError().empty(), c.Ok) << data->LastError();
        if (c.Check) c.Check(*data);
    }
}

TEST(CInGameDataTest, RegistrationRefusesAnEmptyListAndKeepsTheField) {
    CInGameData data;
    // One row goes in first, so that the refused empty list has something it could wrongly wipe
    // out.
    ASSERT_TRUE(data.RegisterSkillData({CSkillData{1, 2}}));
    EXPECT_FALSE(data.RegisterSkillData({}));
    EXPECT_FALSE(data.RegisterRestrictionGroupData({}));
    EXPECT_FALSE(data.RegisterRefItemEffectGroup({}));
    EXPECT_EQ(data.FindSkillData(1)->Type, 2);
    // Rows with group 4 are not neighbours, yet they are gathered in the order given: the first
    // has Value1 10 and the second 20, with the row of group 5 kept apart.
    ASSERT_TRUE(data.RegisterRefItemEffectGroup({{4, 1, 10, 0}, {5, 2, 1, 1}, {4, 3, 20, 0}}));
    ASSERT_EQ(data.FindItemEffectGroupData(4)->size(), 2u);
    EXPECT_EQ((*data.FindItemEffectGroupData(4))[1].Value1, 20);
}

// The texts that the game server sends: the files of data/content/ingame in file-name order.
std::vector<std::string> ServerTexts() {
    // Without the variable the data is looked up under the current directory, so the test then has
    // to be started from the source root.
    const char* dir = std::getenv("GAME_SOURCE_DIR");
    const std::filesystem::path folder =
        (dir != nullptr ? std::filesystem::path(dir) : std::filesystem::current_path()) / "data" / "content" /
        "ingame";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path());
    // Directory iteration has no defined order, so the sort is what makes the text order
    // repeatable.
    std::sort(files.begin(), files.end());
    std::vector<std::string> texts;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        // Stream buffer iterators copy white space too, which formatted reading would skip.
        texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return texts;
}

// The rows text of the server's string for `name`, with the rows' line breaks taken out.
std::string ServerRows(const std::vector<std::string>& texts, const std::string& name) {
    for (const std::string& text : texts) {
        // The search is pinned to position 0 and includes the "@@", so SkillData cannot match the
        // text of SkillLevelGroupData.
        if (text.rfind(name + "@@", 0) != 0) continue;
        // The 2 skips the "@@" after the name.
        std::string rows = text.substr(name.size() + 2);
        // Only line feeds are taken out; a carriage return would stay and show up as a difference
        // in the comparison.
        std::erase(rows, '\n');
        return rows;
    }
    // A table with no text gives an empty string, which then differs from the formatted rows of a
    // filled list.
    return "";
}

TEST(CInGameDataTest, TheGameServersTextRoundTrips) {
    const std::vector<std::string> texts = ServerTexts();
    // One text for each file in the folder, so adding or removing a data file means changing this
    // number.
    ASSERT_EQ(texts.size(), 10u);
    std::shared_ptr<CInGameData> data;
    // Getters of unset lists return null, and the comparisons below dereference them, so a failed
    // parse must end the test here.
    ASSERT_TRUE(CInGameData::CreateGameData(texts, data)) << data->LastError();

    using VRAX::ReferenceTable::FormatRows;
    // Equal text needs the same rows in the same order with the same cells, so this covers each
    // column without naming it.
    EXPECT_EQ(FormatRows<CSkillData>(*data->GetSkillDatas()), ServerRows(texts, "SkillData"));
    EXPECT_EQ(FormatRows<CSkillLevelGroupData>(*data->GetSkillLevelGroupDatas()),
              ServerRows(texts, "SkillLevelGroupData"));
    EXPECT_EQ(FormatRows<CAITypeData>(*data->GetAITypeDatas()), ServerRows(texts, "AITypeData"));
    EXPECT_EQ(FormatRows<CIngameConfigData>(*data->GetIngameConfigDatas()),
              ServerRows(texts, "IngameConfigData"));
    EXPECT_EQ(FormatRows<CRestrictionGroupData>(*data->FindRestrictionGroupData()),
              ServerRows(texts, "RestrictionGroupData"));
    EXPECT_EQ(FormatRows<CMapData>(*data->GetMapDatas()), ServerRows(texts, "MapData"));
    EXPECT_EQ(FormatRows<CMonsterData>(*data->GetMonsterDatas()), ServerRows(texts, "MonsterData"));

    EXPECT_EQ(data->FindSkillData(11)->Type, 11);
    EXPECT_EQ(data->FindSkillLevelGroupData(111, 3)->Value1, 250) << "health increase at level 3";
    EXPECT_EQ(data->FindIngameConfigData("PlayerStartHP")->Value, "100");
    EXPECT_EQ(data->GetIngameConfigDatas()->size(), 21u);
    // Items and chests are not formatted back above; one lookup for each shows that their texts
    // were read.
    EXPECT_EQ(data->FindIngameItemData(100)->ItemEffectGroupID, 1);
    EXPECT_EQ(data->FindChestData(3)->Rarity, 3);
    EXPECT_EQ(data->FindRestrictionGroupData()->size(), 5u) << "five phases of one ID";
    EXPECT_TRUE(data->GetItemEffectGroupDatas().empty()) << "the server's ItemEffectGroupData is skipped";
}

}  // namespace
}  // namespace Osvek::NetworkCommon
