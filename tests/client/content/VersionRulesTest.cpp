// The version, URL and localisation-archive rules that need no server.
#include <gtest/gtest.h>

#include "client/content/LocalVersionChecker.h"
#include "client/content/VersionManager.h"
#include "platform/content/ZipWriter.h"
#include "tests/client/content/ArchiveFixture.h"

namespace client {
namespace {

using VRAXAssets::BaseVersionManagerStatics;
using VRAXAssets::QuantumVersionInfo;
using VRAXAssets::VersionManager;

TEST(VersionRulesTest, VersionsFromUrls) {
    const std::pair<const char*, int> cases[] = {
        {"http://h/refs/1234.refs", 1234},
        {"http://h/refs/1234.refs?x=1", 1234},
        {"1001.refs", 1001},
        {"http://h/refs/table.refs", 0},
        {"", 0},
        {"http://h/5.av", 5},
        {"http://h/a.b/77", 77},
        {"http://h/99999999999.refs", 0},
    };
    for (const auto& [url, version] : cases)
        EXPECT_EQ(BaseVersionManagerStatics::GetVersionFromUrl(url), version) << url;
}

TEST(VersionRulesTest, VersionStringsAndMapLists) {
    // The last number is appended only when it is not zero: {0, 3, 0} gives "3" and {0, 3, 2}
    // gives "3-2".
    EXPECT_EQ((QuantumVersionInfo{0, 3, 0}.GetVersionString()), "3");
    EXPECT_EQ((QuantumVersionInfo{0, 3, 2}.GetVersionString()), "3-2");
    std::vector<std::int32_t> maps;
    // An empty list is filled with map 1, while a list that has entries keeps them in their order.
    VersionManager::GetMapVersionInfo(&maps);
    EXPECT_EQ(maps, std::vector<std::int32_t>{1});
    maps = {2, 1};
    VersionManager::GetMapVersionInfo(&maps);
    EXPECT_EQ(maps, (std::vector<std::int32_t>{2, 1}));
    // A null list is accepted; the check is simply that the call returns.
    VersionManager::GetMapVersionInfo(nullptr);
    EXPECT_EQ(
        VersionManager::GetPathQuantumVersionFile(VRAX::Engine::NetworkCommon::EServerGroupType::Release),
        "QuantumVersion/QuantumVersion_Release");
}

// These checks decide from the bytes alone whether a download can be used, so that an unusable one
// is not cached in place of a good one.
TEST(VersionRulesTest, AssetListsAndArchivesAreCheckedBeforeCaching) {
    const auto bytes = [](std::string_view text) {
        return std::vector<std::uint8_t>(text.begin(), text.end());
    };
    // Blank lines, CR LF endings and a missing fifth field are all allowed.
    EXPECT_TRUE(
        BaseVersionManagerStatics::IsReadableAssetList(bytes("3,icons,1,00ff,A:B\n\n5,fx,2,00ff\r\n")));
    // No bytes at all is a valid list without entries, not an error.
    EXPECT_TRUE(BaseVersionManagerStatics::IsReadableAssetList(bytes("")));
    EXPECT_FALSE(BaseVersionManagerStatics::IsReadableAssetList(bytes("3,icons,1")));
    EXPECT_FALSE(BaseVersionManagerStatics::IsReadableAssetList(bytes("x,icons,1,00ff")));
    // An HTML page sent in place of a list has too few fields and is refused.
    EXPECT_FALSE(BaseVersionManagerStatics::IsReadableAssetList(bytes("<html>")));
    EXPECT_TRUE(
        BaseVersionManagerStatics::IsReadableTableArchive(content_test::MakeArchive({{"RefMap.ref", "1"}})));
    // The entry is the same as in the accepted archive and only the second argument differs, so
    // the entry name alone is not enough to pass.
    EXPECT_FALSE(BaseVersionManagerStatics::IsReadableTableArchive(
        content_test::MakeArchive({{"RefMap.ref", "1"}}, "wrong!")));
    EXPECT_FALSE(BaseVersionManagerStatics::IsReadableTableArchive(bytes("PK")));
}

TEST(VersionRulesTest, LocalisationUrlRules) {
    struct Case {
        const char* Url;
        const char* Request;
        // Empty when the last segment cannot serve as a plain file name: "..", nothing after the
        // slash, or a name with a percent escape. The query is not part of the name, so "x?q"
        // gives "x".
        std::optional<std::string> CacheName;
    };
    const Case cases[] = {
        {"cdn.example/loc/17.zip", "https://cdn.example/loc/17.zip?t=5", "17.zip"},
        {"https://cdn.example/loc/17.zip", "https://cdn.example/loc/17.zip?t=5", "17.zip"},
        {"http://127.0.0.1:8080/loc/17.zip", "http://127.0.0.1:8080/loc/17.zip?t=5", "17.zip"},
        {"http://h/loc/17.zip?lang=en", "http://h/loc/17.zip?lang=en&t=5", "17.zip"},
        {"http://h/loc/..", "http://h/loc/..?t=5", std::nullopt},
        {"http://h/loc/", "http://h/loc/?t=5", std::nullopt},
        {"http://h/loc/a%2F..", "http://h/loc/a%2F..?t=5", std::nullopt},
        {"http://h/loc/x?q", "http://h/loc/x?q&t=5", "x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LocalVersionChecker::RequestUrl(c.Url, 5), c.Request) << c.Url;
        EXPECT_EQ(LocalVersionChecker::CacheFileName(c.Url), c.CacheName) << c.Url;
    }
}

TEST(VersionRulesTest, LocalisationArchiveRows) {
    const auto rows =
        LocalVersionChecker::UnzipDataFile(content_test::ReadAll(GAME_CONTENT_DIR "/loc/17.zip"), ',');
    ASSERT_GT(rows.size(), 5u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Keys", "Type", "Desc", "English [en]", "Korean [ko]"}));
    EXPECT_EQ(rows[1][0], "TitleLoadingText") << "the default rows come first although the UI entry is first";
    // Returns the first row with the key, or null. The pointer refers into rows, so rows must not
    // change while it is in use.
    const auto find = [&rows](std::string_view key) -> const std::vector<std::string>* {
        for (const auto& row : rows)
            if (!row.empty() && row[0] == key) return &row;
        return nullptr;
    };
    ASSERT_NE(find("UI/Button_Cancel"), nullptr);
    // This cell and those below hold commas, quote marks and line breaks as content, so rows
    // cannot be cut at every comma or line end.
    EXPECT_EQ((*find("UI/Button_Cancel"))[2], "Desc, with a comma");
    EXPECT_EQ((*find("UI/Quote"))[3], "She said \"play\", twice");
    EXPECT_EQ((*find("UI/MultiLine"))[3], "First line\nSecond line") << "CR LF inside a cell becomes LF";
    EXPECT_EQ((*find("Error_2"))[3], "The server said \"no\", politely.");
    EXPECT_EQ(find("UI/Keys"), nullptr) << "the UI entry's header is dropped";
    // Searching backwards from position 0 can match only at the start, which makes this a
    // starts-with test.
    EXPECT_EQ(rows.back()[0].rfind("UI/", 0), 0u) << "category rows come last";

    // Builds an archive in memory with the entries in the given order, which lets the cases below
    // control that order.
    const auto zip = [](const std::vector<std::pair<std::string, std::string>>& entries) {
        engine::ZipWriter writer;
        for (auto& [name, text] : entries)
            writer.Add(name, text);
        return writer.Finish();
    };
    const std::string header = "Keys,Type,Desc,English [en]\r\n";
    EXPECT_TRUE(
        LocalVersionChecker::UnzipDataFile(zip({{"LocDefault.csv", header + "A,Text,,a\r\n"}}), ',').empty())
        << "an entry name without a blank gives no rows at all";
    // Extra is packed first, yet its row comes last. The three rows are one header, "A" from the
    // default entry and "Extra/B", as the category is put before the key.
    const auto two = LocalVersionChecker::UnzipDataFile(
        zip({{"Loc Extra.csv", header + "B,Text,,b\r"}, {"Loc Default.csv", header + "A,Text,,a\r\n"}}), ',');
    ASSERT_EQ(two.size(), 3u);
    EXPECT_EQ(two[2][0], "Extra/B") << "a lone CR ends a line too";
    // The last blank stands directly before the full stop, so the category is empty but present,
    // unlike the nullopt below.
    EXPECT_EQ(LocalVersionChecker::CategoryOf("Loc Extra .csv"), std::optional<std::string>(""))
        << "the category lies between the last blank and the last full stop";
    // A bare ZIP signature and an empty input both give no rows instead of an error.
    EXPECT_TRUE(LocalVersionChecker::UnzipDataFile({'P', 'K', 3, 4}, ',').empty());
    EXPECT_TRUE(LocalVersionChecker::UnzipDataFile({}, ',').empty());
    EXPECT_EQ(LocalVersionChecker::CategoryOf("Loc UI.csv"), std::optional<std::string>("UI"));
    // The last blank comes after the last full stop, so nothing lies between them.
    EXPECT_EQ(LocalVersionChecker::CategoryOf("a b.c d"), std::nullopt);
}

}  // namespace
}  // namespace client
