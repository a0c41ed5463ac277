/*
 * Checks the client's content layer against a sample table archive and sample game server texts.
 * The fixture loads both into the one process-wide DataManager, so state passes from test to test
 * unless it is cleared, and the order Clear, set sources, Load, LoadInGameData matters. Expected
 * values are tied to the rows of the sample, so a change to the sample data means a change here.
 * Tests that use other statics, such as the localization terms, the device locale, the current
 * settings store or the client version, set them up and put them back themselves.
 */
#include "client/content/DataManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "client/content/ClientVersion.h"
#include "client/content/CommonDefine.h"
#include "platform/engine/Layers.h"
#include "platform/engine/SettingsStore.h"
#include "platform/localization/LocalizationManager.h"
#include "tests/client/content/ArchiveFixture.h"

namespace client {
namespace {

using content_test::MakeArchive;
using content_test::ReadAll;
using VRAX::ReferenceTable::CReferenceManager;

// Returns the whole content of each entry in the ingame sample folder, one string per file. The
// root comes from GAME_SOURCE_DIR, or from the working directory when that is unset, and a missing
// folder makes directory_iterator throw. Binary mode keeps line ends as they are stored.
std::vector<std::string> SampleServerTexts() {
    const char* dir = std::getenv("GAME_SOURCE_DIR");
    const auto folder =
        (dir ? std::filesystem::path(dir) : std::filesystem::current_path()) / "data/content/ingame";
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        files.push_back(e.path());
    // Directory iteration has no specified order, so sorting by path gives LoadInGameData the same
    // sequence on every machine.
    std::sort(files.begin(), files.end());
    std::vector<std::string> texts;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return texts;
}

// The process's data manager loaded from the built sample archive, with per-match data from the
// game server's sample texts; every test starts from there.
class DataManagerTest : public ::testing::Test {
protected:
    // Clear comes before Load because Load does nothing while the tables count as loaded. The
    // ASSERT macros end SetUp at the first failure, and GoogleTest then skips the test body but
    // still runs TearDown.
    void SetUp() override {
        DataManager& d = DataManager::Instance();
        d.Clear();
        d.SetLocalClientSource(nullptr);
        // A hook left by an earlier test can hold references to that test's locals, so it has to
        // go before Load gets a chance to call it.
        d.SetLoadDataHook(nullptr);
        // The archive is read when the source is called, not here, so a Load after a Clear inside
        // a test reads the file again.
        d.SetTableBytesSource([] { return std::optional(ReadAll(GAME_REFS_ARCHIVE)); });
        const auto result = d.Load();
        ASSERT_TRUE(result) << result.Message;
        ASSERT_TRUE(d.LoadInGameData(SampleServerTexts()));
    }
    void TearDown() override {
        DataManager::Instance().Clear();
        DataManager::Instance().SetTableBytesSource(nullptr);
    }
    DataManager& D() { return DataManager::Instance(); }
};

TEST_F(DataManagerTest, EveryConfigKeyReadsAsTheSampleSetSays) {
    // Only the first element of each list below spells out IntKey. It fixes the type of the whole
    // braced list, which the compiler could not deduce from bare braces.
    struct IntKey {
        const char* Key;
        std::int32_t Value;
    };
    for (const IntKey& k : {IntKey{"NicknameMinCount", 2},
                            {"NicknameMaxCount", 12},
                            {"GameStartIngameItemID", 100},
                            {"GameStartCustomizeItemID", 1001},
                            {"IsShowChestOnMap", 1},
                            {"IsShowMonsterOnMap", 1},
                            {"IsShowEmptyChestOnMap", 0},
                            {"IsShowDeadMonsterOnMap", 0},
                            {"NotiCoolTime", 3600},
                            {"IsNotiPopUp", 1},
                            {"FriendlyMatchOtherSoundVolume", 250},
                            {"NoSuchKey", 0},
                            {"BestPingIntervalTime", 0}})
        EXPECT_EQ(D().GetCommonConfig<std::int32_t>(k.Key), k.Value) << k.Key;
    // The same key reads as 0 in the integer list above. Its text has a fraction, which the
    // integer conversion turns into 0 instead of cutting it to 30.
    EXPECT_FLOAT_EQ(D().GetCommonConfig<float>("BestPingIntervalTime"), 30.5f);
    EXPECT_EQ(D().GetCommonConfig<std::string>("RegionAvailableList"),
              std::optional<std::string>("eu,US,Asia"));
    EXPECT_EQ(D().GetCommonConfig<std::string>("NotiURL"), std::optional<std::string>("0"));
    EXPECT_EQ(D().GetCommonConfig<std::string>("SurveyURL"), std::optional<std::string>("0"));
    EXPECT_EQ(D().GetCommonConfig<std::string>("DiscordURL"), std::optional<std::string>(""));
    // A missing key is told apart from a stored value only when read as a string. Read as an
    // integer it gives 0, as NoSuchKey does above, the same as a stored 0.
    EXPECT_EQ(D().GetCommonConfig<std::string>("Missing"), std::nullopt);

    for (const IntKey& k : {IntKey{"PlayerStartHP", 100},
                            {"IsCameraLockOn", 1},
                            {"BallFirstDamage", 10},
                            {"PlayerRoomInTime", 3000},
                            {"PlayerRoomOutTime", 1000},
                            {"BallSpawnTime", 1000},
                            {"IsBallSpawnOnDeath", 1},
                            {"RoomSideLength_TopView", 80},
                            {"RoomSideLength_BackView", 80},
                            {"PlayableAreaSideLength_TopView", 60},
                            {"PlayableAreaSideLength_BackView", 60},
                            {"DoorOpenTimeMS", 3000},
                            {"PIDEndsOddView", 0},
                            {"PIDEndsEvenView", 0},
                            {"HpUISliceValue", 10},
                            {"RoomRenderingType_TopView", 1},
                            {"RoomRenderingType_BackView", 2},
                            {"WallVisibilityType", 2},
                            {"IngameChestOpenTime", 0}})
        EXPECT_EQ(D().GetInGameConfig<std::int32_t>(k.Key), k.Value) << k.Key;
    EXPECT_FLOAT_EQ(D().GetInGameConfig<float>("IngameChestOpenTime"), 1.5f);
    EXPECT_FLOAT_EQ(D().GetInGameConfig<float>("EnhanceEffectBallSpeed_TopView"), 12.5f);
    EXPECT_FLOAT_EQ(D().GetInGameConfig<float>("EnhanceEffectBallSpeed_BackView"), 15.0f);
    EXPECT_EQ(D().GetTutorialConfig<std::int32_t>("TutorialMapID"), 99);
    EXPECT_EQ(D().GetTutorialConfig<std::int32_t>("PauseCount"), 3);
    EXPECT_EQ(D().GetTutorialConfig<std::int32_t>("PauseDistance"), 5);
    EXPECT_EQ(D().GetRankPointRankingConfig<std::int32_t>("RankingReloadCooltime"), 30);
    // Map 99 counts as the tutorial map because the sample's TutorialMapID is 99.
    EXPECT_TRUE(D().IsTutorialMap(99));
    EXPECT_FALSE(D().IsTutorialMap(1));
    EXPECT_EQ(CommonDefine::NicknameMaxCount, 12) << "LoadData took the sample's limit";

    D().ClearInGameData();
    EXPECT_EQ(D().GetInGameConfig<std::int32_t>("PlayerStartHP"), 0) << "no per-match data: the default";
}

// Pins the text conversion that the typed config reads depend on. Bad input never throws here: it
// gives 0, so a caller cannot tell a malformed number from a real zero.
TEST(ToTypeTest, InvariantConversions) {
    struct Case {
        const char* Text;
        std::int32_t Int;
        float Float;
    };
    // Integers accept surrounding spaces and a sign, but not a fraction, comma, exponent or a
    // value past the 32-bit range: 2147483648 is one above the maximum and gives 0. Floats skip
    // commas wherever they stand, so "1,5" is 15 and not 1.5. A second point, an unfinished
    // exponent or an overflow such as 1e99 gives 0.
    const Case cases[] = {
        {"42", 42, 42.0f},   {" -7 ", -7, -7.0f},
        {"1.5", 0, 1.5f},    {"1,000", 0, 1000.0f},
        {"1e3", 0, 1000.0f}, {".5", 0, 0.5f},
        {"abc", 0, 0.0f},    {"", 0, 0.0f},
        {"1,5", 0, 15.0f},   {"2147483648", 0, 2147483648.0f},
        {"1.5.1", 0, 0.0f},  {"1e", 0, 0.0f},
        {"1e99", 0, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToType<std::int32_t>(std::string(c.Text)), c.Int) << c.Text;
        EXPECT_FLOAT_EQ(ToType<float>(std::string(c.Text)), c.Float) << c.Text;
    }
    // With no text at all, numbers fall back to 0 while a string stays absent.
    EXPECT_EQ(ToType<std::int32_t>(std::nullopt), 0);
    EXPECT_EQ(ToType<std::string>(std::nullopt), std::nullopt);
}

// Each lookup read through an arrow needs its row in the sample. Absent rows are compared with
// nullptr, or with 0 where the method returns a plain ID.
TEST_F(DataManagerTest, LookupsAndTheirMissingAnswers) {
    EXPECT_EQ(D().GetSkillRef(3)->Type, 3);
    EXPECT_EQ(D().GetSkillLevelGroupID(3), 103);
    EXPECT_EQ(D().GetSkillLevelGroupID(404), 0);
    EXPECT_EQ(D().GetSkillLevelGroupRef(101, 2)->CostValue, 400) << "the first level-2 row wins";
    EXPECT_EQ(D().GetSkillLevelGroupRef(101, 4), nullptr);
    EXPECT_EQ(D().GetGiftBox(1)->Duration, 30);
    EXPECT_EQ(D().GetGiftBox(3), nullptr);
    EXPECT_EQ(D().GetCustomizeItemRef(2)->Type, 14);
    EXPECT_EQ(D().GetIngameItemRef(103)->Rarity, 4);
    EXPECT_EQ(D().GetMapRef(2)->RoomGroupID, 2);
    EXPECT_EQ(D().GetRestrictionRef(1)->size(), 5u);
    EXPECT_EQ(D().GetRoomGroupRef(2)->size(), 25u);
    EXPECT_EQ(D().GetAgreePopUpURL("en")->ID, 1) << "the first row of a repeated code";
    EXPECT_EQ(D().GetAgreePopUpURL("pt-BR")->ID, 3);
    // Language codes are matched with their case: "en" is found above, "EN" is not.
    EXPECT_EQ(D().GetAgreePopUpURL("EN"), nullptr);
    EXPECT_EQ(D().GetInGameSkillData(11)->Type, 11);
    EXPECT_EQ(D().GetInGameSkillLevelData(111, 2)->Value1, 200);
    EXPECT_EQ(D().GetInGameItemData(100)->IconName, "ItemIcon_Sword_01");
    EXPECT_EQ(D().GetInGameMonsterData(2)->HP, 250);
    EXPECT_EQ(D().GetInGameMapData(99)->RestrictionGroupID, 1);
    EXPECT_EQ(D().GetInGameRestrictionGroupData(12345)->size(), 5u) << "the map ID selects nothing";
}

// The name grows in a fixed order: base, then the sub name if there is one, then the number. The
// number appears from 2 upwards, so 0 and 1 add nothing, and 3 with "sub" gives Fx_sub_3.
TEST_F(DataManagerTest, SkillEffectNames) {
    EXPECT_EQ(DataManager::GetSkillEffectName("Fx", 1, ""), "Fx");
    EXPECT_EQ(DataManager::GetSkillEffectName("Fx", 1, "sub"), "Fx_sub");
    EXPECT_EQ(DataManager::GetSkillEffectName("Fx", 0, "sub"), "Fx_sub");
    EXPECT_EQ(DataManager::GetSkillEffectName("Fx", 2, ""), "Fx_2");
    EXPECT_EQ(DataManager::GetSkillEffectName("Fx", 3, ""), "Fx_3");
    EXPECT_EQ(DataManager::GetSkillEffectName("Fx", 3, "sub"), "Fx_sub_3");
}

// Follows a match's skill record into the simulation's SkillInfo, and from there into the player's
// starting health, which is 100 in the sample unless the skill changes it.
TEST_F(DataManagerTest, QuantumSkillInfoAndStartHP) {
    using Osvek::NetworkCommon::CInGameSkillInfo;
    struct Case {
        const char* Name;
        std::optional<CInGameSkillInfo> Skill;
        bool Filled;
        std::uint8_t SkillID;
        sim::QSkillTypes Type;
        std::int32_t CoolTime;
        std::int32_t Value1;
        std::int32_t StartHP;
    };
    // The three numbers of a record are skill ID, level and level group. The type comes from the
    // skill's row and the numbers from the group's row for that level; nothing checks that the two
    // belong together, so skill 2 with group 111 still fills in as SuperJump with 150.
    // HealthIncrease replaces the starting health with Value1, giving 250 and not 100 + 250, while
    // SuperJump's 150 leaves it at 100. If the skill or the level is not found, the result is an
    // empty None.
    const Case cases[] = {
        {"dash level 2", CInGameSkillInfo{1, 2, 101}, true, 1, sim::QSkillTypes::Dash, 7000, 20, 100},
        {"health increase level 3", CInGameSkillInfo{11, 3, 111}, true, 11, sim::QSkillTypes::HealthIncrease,
         6000, 250, 250},
        {"no skill record", std::nullopt, false, 0, sim::QSkillTypes::None, 0, 0, 100},
        {"a level the group lacks", CInGameSkillInfo{1, 4, 101}, false, 0, sim::QSkillTypes::None, 0, 0, 100},
        {"a skill the match lacks", CInGameSkillInfo{13, 1, 999}, false, 0, sim::QSkillTypes::None, 0, 0,
         100},
        {"a level group of another skill", CInGameSkillInfo{2, 1, 111}, true, 2, sim::QSkillTypes::SuperJump,
         8000, 150, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A player without a skill record is passed as a null pointer, which must give the same
        // empty result as a failed lookup.
        const sim::SkillInfo info = D().GetQuantumSkillInfo(c.Skill ? &*c.Skill : nullptr);
        EXPECT_EQ(info.SkillID, c.SkillID);
        EXPECT_EQ(info.SkillType, c.Type);
        EXPECT_EQ(info.CoolTime, lockstep::FP::FromInt(c.CoolTime));
        EXPECT_EQ(info.Value1, c.Value1);
        EXPECT_EQ(D().GetPlayerStartHP(info), c.StartHP);
    }
    // An ID above 255 keeps its low byte; the per-match skill must exist under the full ID.
    ASSERT_TRUE(D().LoadInGameData({"SkillData@@257;4", "SkillLevelGroupData@@9;1;500;7;8"}));
    // 257 is 0x101, so its low byte is 1, which is also the ID of the sample's Dash. Getting
    // ForceField shows that the type was looked up under 257 before the ID was narrowed.
    const CInGameSkillInfo wide{257, 1, 9};
    const sim::SkillInfo info = D().GetQuantumSkillInfo(&wide);
    EXPECT_EQ(info.SkillID, 1);
    EXPECT_EQ(info.SkillType, sim::QSkillTypes::ForceField);
    EXPECT_EQ(D().GetPlayerStartHP(info), 0) << "this per-match data has no PlayerStartHP";
    D().ClearInGameData();
    EXPECT_EQ(D().GetQuantumSkillInfo(&wide).SkillType, sim::QSkillTypes::None) << "no per-match data";
}

TEST_F(DataManagerTest, AITypesComeFromTheDesignTableOnlyInALocalMatch) {
    // With no local client source set, the rows come from the per-match data loaded in SetUp.
    const auto remote = D().GetIngameAITypeData();
    ASSERT_EQ(remote.size(), 3u);
    EXPECT_EQ(remote[1].ID, 2);
    EXPECT_EQ(remote[1].FindType, sim::QFindTargetType::NearestAll);
    EXPECT_EQ(remote[2].MoveRoomDesicionDelayWhenRst, 500);
    EXPECT_EQ(remote[2].MaxRandomJumpRate, 1000);

    // After the first four columns the values count up from 1 to 23, so a column read from the
    // wrong place shows up as a wrong number: RunoutRate must be 1 and the last column,
    // MaxRandomJumpRate, 23.
    ASSERT_TRUE(D().LoadInGameData(
        {"AITypeData@@7;9;4;2;1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22;23"}));
    const auto perMatch = D().GetIngameAITypeData();
    ASSERT_EQ(perMatch.size(), 1u);
    EXPECT_EQ(perMatch[0].ID, 7);
    EXPECT_EQ(perMatch[0].FindType, sim::QFindTargetType::Nearest);
    EXPECT_EQ(perMatch[0].RunoutRate, 1);
    EXPECT_EQ(perMatch[0].MaxRandomJumpRate, 23);

    // The per-match data still holds its single row with ID 7. Getting three rows that start at ID
    // 1 proves that a local match passes over it for the design table.
    D().SetLocalClientSource([] { return true; });
    const auto local = D().GetIngameAITypeData();
    ASSERT_EQ(local.size(), 3u);
    EXPECT_EQ(local[0].ID, 1);
    EXPECT_EQ(local[0].HitRate, 60);
    // With the per-match data gone and the match no longer local, the list must be empty; the
    // design table is not a fallback.
    D().ClearInGameData();
    D().SetLocalClientSource(nullptr);
    EXPECT_TRUE(D().GetIngameAITypeData().empty());
}

TEST_F(DataManagerTest, RegionRules) {
    struct Case {
        const char* List;
        const char* Region;
        bool Valid;
        const char* First;
        std::size_t Count;
    };
    // The list is split at commas and nothing is trimmed, so "eu, US" holds " US" with its space:
    // "us" fails and " us" matches. Case is ignored when matching, but the first region comes back
    // as written. An empty item is kept and counted, so ",eu" has two regions and the first is
    // empty.
    const Case cases[] = {
        {"eu,US,Asia", "eu", true, "eu", 3}, {"eu,US,Asia", "EU", true, "eu", 3},
        {"eu,US,Asia", "us", true, "eu", 3}, {"eu,US,Asia", "ASIA", true, "eu", 3},
        {"eu,US,Asia", "", false, "eu", 3},  {"eu,US,Asia", "kr", false, "eu", 3},
        {"eu, US", "us", false, "eu", 2},    {"eu, US", " us", true, "eu", 2},
        {",eu", "eu", true, "", 2},          {"", "eu", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.List) + " / " + c.Region);
        // Loads straight into the reference manager, below DataManager. The region methods see the
        // new list at once, so they must not keep a parsed copy between calls.
        ASSERT_TRUE(CReferenceManager::Instance().Load(
            MakeArchive({{"RefCommonConfig.ref", std::string("RegionAvailableList;") + c.List}})));
        EXPECT_EQ(D().ValidQuantumRegion(c.Region), c.Valid);
        EXPECT_EQ(D().GetFirstRegion(), c.First);
        const auto regions = D().GetQuantumRegion();
        EXPECT_EQ(regions ? regions->size() : 0u, c.Count);
    }
    // Here the config table exists but lacks the key, which gives no list at all, not a list
    // without items.
    ASSERT_TRUE(CReferenceManager::Instance().Load(MakeArchive({{"RefCommonConfig.ref", "Other;1"}})));
    EXPECT_FALSE(D().ValidQuantumRegion("eu"));
    EXPECT_EQ(D().GetFirstRegion(), "");
    EXPECT_FALSE(D().GetQuantumRegion());
    // Put the sample tables back for the other tests of the process.
    D().Clear();
    // Load works again only because of the Clear before it; while the tables count as loaded it
    // would return at once and leave the one-row archive in place.
    ASSERT_TRUE(D().Load());
}

// Walks Load through its outcomes in one process: already loaded, loaded afresh, a bad table,
// bytes that are no archive, and no bytes. The hook counter shows when the step after a successful
// load ran.
TEST_F(DataManagerTest, LoadRunsOnceUntilClearAndAFailureMarksNothingLoaded) {
    int hooks = 0;
    D().SetLoadDataHook([&hooks] { ++hooks; });
    // Calling Load again is a success, not an error, though no work is done.
    EXPECT_TRUE(D().Load());
    EXPECT_EQ(hooks, 0) << "already loaded: nothing runs";
    D().Clear();
    EXPECT_FALSE(D().IsLoadTable());
    EXPECT_EQ(D().InGameData(), nullptr) << "Clear forgets the per-match data";
    EXPECT_TRUE(D().Load());
    EXPECT_EQ(hooks, 1);

    D().Clear();
    // RefMap holds a usable row and RefSkill does not, so the result has to name the table that
    // failed and not merely the first one in the archive.
    D().SetTableBytesSource([] {
        return std::optional(MakeArchive({{"RefMap.ref", "1"}, {"RefSkill.ref", "x"}}));
    });
    const auto failed = D().Load();
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.Table, "RefSkill");
    EXPECT_FALSE(D().IsLoadTable()) << "a failed load is not marked loaded";
    EXPECT_EQ(hooks, 1) << "nor are the common definitions loaded on it";

    // Bytes that cannot be opened as an archive fail as a whole, with the Archive kind of failure.
    D().SetTableBytesSource([] { return std::optional(std::vector<std::uint8_t>{'n', 'o', 'z', 'i', 'p'}); });
    EXPECT_EQ(D().Load().Failure, VRAX::ReferenceTable::ELoadFailure::Archive);
    EXPECT_FALSE(D().IsLoadTable());

    // An empty optional means that there is no archive to read. Unlike unreadable bytes, this
    // counts as a successful load.
    D().SetTableBytesSource([] { return std::optional<std::vector<std::uint8_t>>(); });
    EXPECT_TRUE(D().Load()) << "no archive at all marks the tables loaded";
    EXPECT_TRUE(D().IsLoadTable());
    D().Clear();
    D().SetTableBytesSource([] { return std::optional(ReadAll(GAME_REFS_ARCHIVE)); });
    ASSERT_TRUE(D().Load());
}

TEST_F(DataManagerTest, LoadInGameDataReplacesThePreviousDataAlsoOnFailure) {
    ASSERT_NE(D().GetInGameSkillData(1), nullptr);
    // The map row is parsed before the bad skill row stops the load. It stays, while the earlier
    // sample skills are already gone: a failed load neither restores the old data nor drops what
    // it had read.
    EXPECT_FALSE(D().LoadInGameData({"MapData@@5;1", "SkillData@@x"}));
    EXPECT_EQ(D().GetInGameSkillData(1), nullptr);
    EXPECT_NE(D().GetInGameMapData(5), nullptr);
}

TEST(CommonDefineTest, RoomErrorMessages) {
    localization::LocalizationManager::Reset();
    // Only two terms get a row, so that the cases below cover a translated term, a term without a
    // row and a reason without a term.
    ASSERT_TRUE(localization::LocalizationManager::ImportCsv(
        "Keys,Type,Desc,English [en]\nRoomError_SessionLogout,Text,,Logged "
        "out\nRoomError_TimeOut,Text,,Timed out\n"));
    struct Case {
        std::uint8_t Reason;
        const char* Text;
    };
    // The text is the translated term, a line break, then the reason's name. A term without a row
    // shows its own key, as for 4. A reason without a term leaves the first line empty, and a
    // number outside the enum, such as 200, is printed as the number.
    const Case cases[] = {
        {1, "Logged out\nError>> ELeaveRoomReason.SessionLogout"},
        {5, "Timed out\nError>> ELeaveRoomReason.TimeOut"},
        {4, "RoomError_AbnormalClose\nError>> ELeaveRoomReason.AbnormalClose"},  // a term without a row
        {9, "\nError>> ELeaveRoomReason.MatchingTimeExpired"},
        {2, "\nError>> ELeaveRoomReason.EndGame"},
        {0, "\nError>> ELeaveRoomReason.None"},
        {200, "\nError>> ELeaveRoomReason.200"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommonDefine::GetRoomErrorMsg(c.Reason), c.Text) << int{c.Reason};
    // The terms are shared by the whole process, so they are dropped before other tests run.
    localization::LocalizationManager::Reset();
}

TEST(CommonDefineTest, SmallConversions) {
    using Osvek::NetworkCommon::EActionType;
    // The casts choose the overload: a 32-bit argument returns the enum, a byte returns a byte.
    // Both accept values up to 3 and turn 4 into none.
    EXPECT_EQ(CommonDefine::GetActionType(std::int32_t{1}), EActionType::Died);
    EXPECT_EQ(CommonDefine::GetActionType(std::int32_t{3}), EActionType::MoveRoom);
    EXPECT_EQ(CommonDefine::GetActionType(std::int32_t{4}), EActionType::None);
    EXPECT_EQ(CommonDefine::GetActionType(std::int32_t{-1}), EActionType::None);
    EXPECT_EQ(CommonDefine::GetActionType(std::uint8_t{2}), 2);
    EXPECT_EQ(CommonDefine::GetActionType(std::uint8_t{4}), 0);
    // Colour channels are floats from 0 to 1, so a byte value of 200 is stored as 200 / 255.
    EXPECT_FLOAT_EQ(CommonDefine::GetGradeColor(2).g, 200 / 255.0f);
    EXPECT_FLOAT_EQ(CommonDefine::GetGradeColor(5).r, 1.0f);
    EXPECT_FLOAT_EQ(CommonDefine::GetGradeColor(5).b, 1.0f);
    EXPECT_TRUE(CommonDefine::IsValidOsType("2,,1"));
    EXPECT_FALSE(CommonDefine::IsValidOsType("2,3"));
    EXPECT_FALSE(CommonDefine::IsValidOsType(""));
    EXPECT_TRUE(CommonDefine::IsNullString(std::nullopt));
    // A lone dash counts as no value, just like an absent string.
    EXPECT_TRUE(CommonDefine::IsNullString(std::string("-")));
    EXPECT_FALSE(CommonDefine::IsNullString(std::string("x")));

    // The source returns language and country. Brazil keeps its country, as "pt-BR", whereas
    // Portugal and Korea reduce to the language alone. The answer follows each new source, so it
    // is not remembered between calls.
    CommonDefine::SetDeviceLocaleSource([] { return std::pair<std::string, std::string>("pt", "BR"); });
    EXPECT_EQ(CommonDefine::ConvertToLanguageCode(0), "pt-BR");
    CommonDefine::SetDeviceLocaleSource([] { return std::pair<std::string, std::string>("pt", "PT"); });
    EXPECT_EQ(CommonDefine::ConvertToLanguageCode(0), "pt");
    CommonDefine::SetDeviceLocaleSource([] { return std::pair<std::string, std::string>("ko", "KR"); });
    EXPECT_EQ(CommonDefine::ConvertToLanguageCode(0), "ko");
    CommonDefine::SetDeviceLocaleSource(nullptr);
}

// A settings store in a temporary file, current while the fixture lives.
class StoredSettings {
public:
    // The store is published only once it is fully built, and the destructor withdraws it before
    // the members are destroyed, so the current pointer never outlives the store.
    StoredSettings() : m_Store(m_Dir.Path() / "settings.db") { engine::SettingsStore::SetCurrent(&m_Store); }
    ~StoredSettings() { engine::SettingsStore::SetCurrent(nullptr); }
    engine::SettingsStore& Store() { return m_Store; }

private:
    // Must stay declared before m_Store. The store's path is built from this directory, and
    // members are destroyed in reverse order, so the store goes before its directory does.
    content_test::TempDir m_Dir;
    engine::SettingsStore m_Store;
};

TEST(CommonDefineTest, InitializeReadsTheLayersAndTheStoredNicknameDisplay) {
    StoredSettings settings;
    CommonDefine::Initialize();
    EXPECT_EQ(CommonDefine::PlayerNickActive, 1) << "default 1";
    EXPECT_EQ(CommonDefine::OutRangeLayer, engine::Layers::NameToLayer("OutRange"));
    const int player = engine::Layers::NameToLayer("Player");
    const int ball = engine::Layers::NameToLayer("Ball");
    const int def = engine::Layers::NameToLayer("Default");
    // Bit n of the mask stands for layer n. Ground checks must leave out players and balls but
    // keep the default layer.
    EXPECT_EQ(CommonDefine::GroundLayerMask & (1 << player), 0);
    EXPECT_EQ(CommonDefine::GroundLayerMask & (1 << ball), 0);
    EXPECT_NE(CommonDefine::GroundLayerMask & (1 << def), 0);
    CommonDefine::SetPlayerNickActive(false);
    EXPECT_FALSE(CommonDefine::IsPlayerNickActive());
    // Puts the variable back to 1 by hand, past the setter, so that the 0 expected after
    // Initialize can only have come from the store.
    CommonDefine::PlayerNickActive = 1;
    CommonDefine::Initialize();
    EXPECT_EQ(CommonDefine::PlayerNickActive, 0) << "read back from the store";
    // The variable outlives this store, so it is left at its default for later tests.
    CommonDefine::SetPlayerNickActive(true);
}

TEST(ClientVersionTest, ServerVersionsAndTheStoredVersions) {
    using G = ClientVersion::EServerGroupType;
    struct Case {
        G Group;
        const char* Version;
        const char* Expected;
    };
    // The fourth part is lowered by 1 for QA, 2 for Review and 3 for Release, then padded to six
    // digits: 000010 becomes 000007 for Release. Empty parts are skipped and those after the
    // fourth dropped, so 1234567 gives 1234565 for Review. Going below zero keeps the sign before
    // the six digits. With fewer than four parts, or a fourth that is no number, the text is
    // returned unchanged.
    const Case cases[] = {
        {G::Dev, "1.01.01.000010", "1.01.01.000010"},
        {G::QA, "1.01.01.000010", "1.01.01.000009"},
        {G::Review, "1.01.01.000010", "1.01.01.000008"},
        {G::Release, "1.01.01.000010", "1.01.01.000007"},
        {G::None, "1.01.01.000010", "1.01.01.000010"},
        {G::LQA, "1.01.01.000010", "1.01.01.000010"},
        {G::Release, "1.01.01", "1.01.01"},
        {G::Release, "1.01.01.x", "1.01.01.x"},
        {G::Review, "1..01.01.1234567.9", "1.01.01.1234565"},
        {G::Release, "1.0.0.2", "1.0.0.-000001"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClientVersion::GetServerVersion(c.Group, c.Version), c.Expected) << c.Version;

    StoredSettings settings;
    ClientVersion::Reset();
    EXPECT_EQ(ClientVersion::BuildVersionDetailString(), "1.01.01.000008") << "Review at the first read";
    // The string was fixed by the read before, so a change of server group no longer alters it.
    ClientVersion::CurrServer = G::Release;
    EXPECT_EQ(ClientVersion::BuildVersionDetailString(), "1.01.01.000008") << "kept for the process";

    ClientVersion::Reset();
    // The larger of the stored and the built-in version wins: stored 2 against 4 gives 4, and
    // stored 6 further down gives 6.
    settings.Store().SetInt("builtinabversion", 2);
    ClientVersion::Initialize(4);
    EXPECT_EQ(ClientVersion::ABVersion(), 4);
    EXPECT_EQ(ClientVersion::RefVersion(), 0) << "a missing table version becomes the built-in 0";
    EXPECT_EQ(settings.Store().GetInt("builtinrefversion_Review"), 0) << "stored under the per-server key";
    EXPECT_EQ(ClientVersion::LocalizationVersion(), -1);
    settings.Store().SetInt("builtinabversion", 6);
    ClientVersion::Initialize(4);
    EXPECT_EQ(ClientVersion::ABVersion(), 6);
    // A table version and file name set at run time must survive the next Initialize and not fall
    // back to the built-in 0.
    ClientVersion::SetRefVersion(57);
    ClientVersion::SetRefFileName("1234");
    ClientVersion::Initialize(4);
    EXPECT_EQ(ClientVersion::RefVersion(), 57);
    EXPECT_EQ(ClientVersion::RefFileName(), "1234");
    // The version state is static and would otherwise carry these values into other tests.
    ClientVersion::Reset();
}

}  // namespace
}  // namespace client
