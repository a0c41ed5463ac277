/*
 * Checks how bundle lists are read and how the asset manager turns names into bundle locations.
 * AssetVersions::Load parses a list from bytes, and AssetManager holds up to two such lists, one
 * attached to the app and one downloaded. Paths, versions and hashes are answered from these
 * lists, and LoadLookupTable builds the map from resource names to bundles out of them. The
 * attached list has to be loaded before the downloaded one, since loading it drops the other.
 * Tests of the manager use a fixture, while parsing and name splitting need none.
 */
#include <gtest/gtest.h>

#include "client/content/AssetVersions.h"
#include "tests/client/content/assets/AssetManagerFixture.h"

using content_test::Bytes;
using VRAXAssets::AssetManager;
using VRAXAssets::AssetVersions;

// A line can end in three ways: it is kept, it is passed over because its key is already taken, or
// it is refused for its file name. The six refused names contain a slash, a backslash or a percent
// escape; they are reported in result.refused and do not fail the list.
TEST(AssetVersionsTest, ParsesLinesKeysAndTheFirstLineOfAKey) {
    // The byte order mark is a literal of its own because the "3" after it would otherwise be read
    // as part of the hex escape.
    const auto result =
        AssetVersions::Load(Bytes("\xEF\xBB\xBF"
                                  "3,icons,1,aa,Icon_A:Icon_B\r\n"
                                  "\n"
                                  "4,four_fields,2,bb\r"
                                  "5,nested.bundle,3,cc,Nested\n"
                                  "8,sub/inner.bundle,3,cc,Inner\n"
                                  "8,%2e%2e/outside/evil,3,cc,Evil\n"
                                  "8,%2e%2e,3,cc,Evil\n"
                                  "8,a\\b,3,cc\n"
                                  "6,Upper_Case,4,dd,X,extra,fields\n"
                                  "9,icons,9,ee,Duplicate\n"
                                  "7,../escape,1,ff,Escaped\n"
                                  "7,/abs,1,ff\n"
                                  "-2, 8 ,+5,gg,\n"));
    ASSERT_TRUE(result.list) << result.error;
    const auto& list = *result.list;
    EXPECT_EQ(list.Count(), 5u);
    const auto* icons = list.Find("icons");
    ASSERT_TRUE(icons);
    // The later line "9,icons" does not replace the first one.
    EXPECT_EQ(icons->version, 3);
    EXPECT_EQ(icons->hash, "aa");
    EXPECT_EQ(icons->lookuptable, "Icon_A:Icon_B");
    // A line with four fields has no lookup at all, whereas the line ending in a comma, checked
    // below for " 8 ", has an empty one.
    EXPECT_EQ(list.Find("four_fields")->lookuptable, std::nullopt);
    ASSERT_TRUE(list.Find("nested"));
    // The key drops the .bundle extension, but the file name keeps it, as the path needs it.
    EXPECT_EQ(list.Find("nested")->filename, "nested.bundle");
    EXPECT_FALSE(list.Find("inner")) << "a list name is one plain segment";
    EXPECT_EQ(list.Find("Upper_Case")->lookuptable, "X");  // fields after the fifth are ignored
    EXPECT_FALSE(list.Find("upper_case"));
    // Blanks and signs are accepted around numbers, while the blanks of a name belong to its key.
    EXPECT_EQ(list.Find(" 8 ")->version, -2);
    EXPECT_EQ(list.Find(" 8 ")->revision, 5);
    EXPECT_EQ(list.Find(" 8 ")->lookuptable, "");
    EXPECT_FALSE(list.Find("escape"));
    EXPECT_EQ(result.refused.size(), 6u);
    for (const auto& entry : list.Entries())
        EXPECT_EQ(entry.filename.find_first_of("/%\\"), std::string::npos) << entry.filename;
    std::vector<std::string> order;
    for (const auto& entry : list.Entries())
        order.push_back(entry.Key());
    // Entries stay in the order of their lines, which later decides which bundle comes first in a
    // lookup.
    EXPECT_EQ(order, (std::vector<std::string>{"icons", "four_fields", "nested", "Upper_Case", " 8 "}));
}

// One malformed line discards the good line before it as well, so a half-read list is never used.
// A line of three blanks counts as malformed, unlike an empty line, which is skipped.
TEST(AssetVersionsTest, ABadLineFailsTheWholeList) {
    for (const char* bad : {"3,icons,1", "x,icons,1,aa", "3,icons,one,aa", "   ", "3.5,icons,1,aa",
                            "2147483648,icons,1,aa", "3,icons,1,aa\n1,2"}) {
        const auto result = AssetVersions::Load(Bytes(std::string("1,ok,1,aa\n") + bad));
        EXPECT_FALSE(result.list) << bad;
        EXPECT_FALSE(result.error.empty()) << bad;
    }
    // Missing bytes are an error, but bytes of length zero are a valid list without entries.
    EXPECT_FALSE(AssetVersions::Load(std::nullopt).list);
    EXPECT_TRUE(AssetVersions::Load(Bytes("")).list);
}

class AssetListTest : public content_test::AssetManagerFixture {
protected:
    // StartRun comes before each test body, which can then use m_manager directly.
    void SetUp() override { StartRun(); }
};

// The first argument is true for the attached list and false for the downloaded one. A list that
// fails to parse changes neither, so version 5 and hash "bb" stay in force after both failures.
TEST_F(AssetListTest, AFailingListKeepsTheListsInUse) {
    ASSERT_TRUE(m_manager->LoadAssetList(true, Bytes("3,icons,1,aa\n")));
    ASSERT_TRUE(m_manager->LoadAssetList(false, Bytes("5,icons,1,bb\n")));
    EXPECT_FALSE(m_manager->LoadAssetList(false, Bytes("5,icons,1\n")));
    EXPECT_FALSE(m_manager->LoadAssetList(true, Bytes("x,icons,1,cc\n")));
    EXPECT_EQ(m_manager->GetAssetVersion("icons"), 5);
    EXPECT_EQ(m_manager->GetAssetHash("icons"), "bb");
    // A good attached list drops the downloaded one too.
    ASSERT_TRUE(m_manager->LoadAssetList(true, Bytes("3,icons,1,aa\n")));
    EXPECT_EQ(m_manager->GetAssetVersion("icons"), 3);
}

// A bundle comes from the app folder when the attached list has it, no differing downloaded
// version exists and it is not on the skip list. Otherwise it comes from the base URL, or has an
// empty path when no list allows a download.
TEST_F(AssetListTest, PathsFollowTheListsAndTheSkipList) {
    // No list held.
    EXPECT_EQ(m_manager->GetAssetVersion("icons"), -1);
    EXPECT_EQ(m_manager->GetAssetHash("icons"), "");
    EXPECT_EQ(m_manager->GetBundlePath("icons"), "");
    EXPECT_FALSE(m_manager->IsLoadFromAttached("icons"));

    // The skip list of the sample app folder names "sounds" and the wrong-case "Icons".
    EXPECT_EQ(m_manager->SkipAssets(), (std::vector<std::string>{"sounds", "Icons"}));
    const std::string app = AssetManager::GetStreamingAssetResourceFolder(false);
    EXPECT_EQ(app, "file://" + std::string(GAME_APP_DIR) + "/Android/");
    EXPECT_EQ(AssetManager::GetStreamingAssetResourceFolder(true),
              "file://" + std::string(GAME_APP_DIR) + "/");
    m_manager->SetBaseUrl("http://h/bundles");

    // "app:" stands for the app folder, whose path depends on the build and is put in while the
    // test runs.
    struct Case {
        const char* bundle;
        const char* attachedOnly;
        const char* both;
    };
    // In a URL, the folder after the base is the version of the bundle's own entry, not that of
    // the list: "sounds" stays under 3 after the list 5.av is loaded.
    const Case cases[] = {
        {"icons", "app:icons", "app:icons"},                                      // same version in both
        {"costume_head", "app:costume_head", "http://h/bundles/5/costume_head"},  // differs
        {"sounds", "http://h/bundles/3/sounds", "http://h/bundles/3/sounds"},     // skip-listed
        {"texts", "", "http://h/bundles/5/texts"},                                // downloaded list only
        {"nested", "", "http://h/bundles/5/nested.bundle"},  // keyed without the extension
        {"upper_case", "", ""},                              // never found lower-cased
        {"escape", "", ""},                                  // refused line
    };
    ASSERT_TRUE(m_manager->LoadAssetList(true, ReadContent("av/3.av")));
    for (const Case& c : cases) {
        std::string expected = c.attachedOnly;
        // Replaces the four characters "app:" with the folder, so "app:icons" becomes the folder
        // followed by "icons".
        if (expected.starts_with("app:")) expected = std::string(app).append(expected.substr(4));
        EXPECT_EQ(m_manager->GetBundlePath(c.bundle), expected) << "attached only: " << c.bundle;
    }
    // Loaded second, because loading an attached list would drop it again.
    ASSERT_TRUE(m_manager->LoadAssetList(false, ReadContent("av/5.av")));
    for (const Case& c : cases) {
        std::string expected = c.both;
        if (expected.starts_with("app:")) expected = std::string(app).append(expected.substr(4));
        EXPECT_EQ(m_manager->GetBundlePath(c.bundle), expected) << "both: " << c.bundle;
    }
    EXPECT_EQ(m_manager->GetAssetVersion("icons"), 3);  // the duplicate line "9,icons" is ignored
}

// With "^", the text before it is the bundle and the next piece is the resource. With "@", the
// whole name is the bundle, the first piece is the base and the second is the resource; "@" wins
// when both appear, as in "FX@Bu^rst". Bundle and base are lower-cased, while the resource keeps
// its case. The outputs are filled in even when the result is false, so callers must check the
// result first.
TEST(AssetNamesTest, NameFormsSplitIntoBundleResourceAndBase) {
    struct Case {
        const char* name;
        bool ok;
        const char* bundle;
        const char* res;
        const char* base;
    };
    const Case cases[] = {
        {"Costume_Head^Head_01", true, "costume_head", "Head_01", ""},
        {"Costume_Head^Head_01^x", true, "costume_head", "Head_01", ""},
        {"Icon_Sword", true, "icon_sword", "Icon_Sword", ""},
        {"FX@Burst", true, "fx@burst", "Burst", "fx"},
        {"FX@Burst@x", true, "fx@burst@x", "Burst", "fx"},
        {"FX@Bu^rst", true, "fx@bu^rst", "Bu^rst", "fx"},
        {"^Head_01", false, "", "Head_01", ""},
        {"Costume_Head^", false, "costume_head", "", ""},
        {"", false, "", "", ""},
        {"@x", true, "@x", "x", ""},  // an empty base still names a bundle and a resource
    };
    for (const Case& c : cases) {
        // The base starts with a leftover value to show that names without "@" clear it.
        std::string bundle, res, base = "stale";
        EXPECT_EQ(AssetManager::GetBundleNames(c.name, bundle, res, base), c.ok) << c.name;
        EXPECT_EQ(bundle, c.bundle) << c.name;
        EXPECT_EQ(res, c.res) << c.name;
        EXPECT_EQ(base, c.base) << c.name;
    }
    EXPECT_EQ(AssetManager::GetBundleFileName("Costume_Head^Head_01"), "costume_head");
    EXPECT_EQ(AssetManager::GetBundleFileName("FX@Burst"), "fx@burst");
    EXPECT_EQ(AssetManager::GetBundleFileName(""), "");
    // One matching flag is enough: Ingame is contained in 3 and Caching is not, so the pair
    // passes, Caching alone fails, and an empty set matches nothing.
    EXPECT_TRUE(AssetManager::IsExistFlag(3, {VRAXAssets::SaveFlag::Ingame, VRAXAssets::SaveFlag::Caching}));
    EXPECT_FALSE(AssetManager::IsExistFlag(3, {VRAXAssets::SaveFlag::Caching}));
    EXPECT_FALSE(AssetManager::IsExistFlag(3, {}));
    // Removing the flag clears its bit: 7 without 2 leaves 5.
    EXPECT_EQ(AssetManager::DeleteFlag(7, VRAXAssets::SaveFlag::Ingame), 5);
}

TEST_F(AssetListTest, TheLookupFindsResourcesAcrossBundles) {
    ASSERT_TRUE(m_manager->LoadAssetList(true, ReadContent("av/3.av")));
    ASSERT_TRUE(m_manager->LoadAssetList(false, ReadContent("av/5.av")));
    // The table is built from the lists held at this moment, so both have to be loaded before it.
    m_manager->LoadLookupTable();
    EXPECT_EQ(m_manager->LookupTable().at("Icon_Shield"), (std::vector<std::string>{"icons", "icons_extra"}));
    struct Case {
        const char* name;
        const char* prefix;
        const char* full;
    };
    // A prefix matches anywhere in a bundle name, not just at its start. "ICONS_E" becomes
    // "icons_e", which "icons_extra" contains and "icons" does not.
    const Case cases[] = {
        {"Icon_Shield", "", "icons^Icon_Shield"},               // several, no prefix: the first
        {"Icon_Shield", "ICONS_E", "icons_extra^Icon_Shield"},  // the prefix is lower-cased
        {"Icon_Shield", "nothing", "icons^Icon_Shield"},        // no bundle contains it: the first
        {"Icon_Boots", "", "icons_extra^Icon_Boots"},
        {"other^Anything", "", "other^Anything"},  // full names pass unchanged
        {"Unknown", "", ""},
        {"Notice", "", ""},  // "texts" has an empty lookup
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_manager->FindFullAssetNameFromLookup(c.name, c.prefix), c.full)
            << c.name << " " << c.prefix;
    // Unlike FindFullAssetNameFromLookup, which returns an empty text for an unknown name, this
    // one hands the name back.
    EXPECT_EQ(m_manager->GetFullAssetNameFromLookup("Unknown", ""), "Unknown");
    EXPECT_FALSE(m_manager->LookupTable().contains("Escaped"));

    // No names gives no list at all, rather than an empty one. Otherwise bundles are listed once,
    // in order of first appearance; "Icons^A" and "icons^B" fall together because the bundle part
    // is lower-cased.
    EXPECT_EQ(m_manager->GetBundleListsToPass({}), std::nullopt);
    EXPECT_EQ(m_manager->GetBundleListsToPass({"Icons^A", "icons^B", "FX@Burst"}),
              (std::vector<std::string>{"icons", "fx@burst"}));
}
