#include "client/services/BadWordFilter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/content/ContentContext.h"
#include "platform/localization/LocalizationManager.h"

namespace client {
namespace {

class BadWordFilterTest : public ::testing::Test {
protected:
    void TearDown() override { BadWordFilter::Reset(); }
};

TEST_F(BadWordFilterTest, LinesApplyByLanguageAndTheirWordsAreTrimmed) {
    const std::string list =
        "all,foo\n"
        "ko|ja,bar\n"
        "ALL, spaced \t,ignored field\n"
        "en,english\r\n"
        "just one field\n"
        "KO,upper\n"
        "de,   \n";
    struct Case {
        const char* code;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"ko", {"foo", "bar", "spaced", "upper"}},
        {"JA", {"foo", "bar", "spaced"}},
        {"en", {"foo", "spaced", "english"}},
        {"de", {"foo", "spaced", ""}},
        {"fr", {"foo", "spaced"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words{"kept"};
        const int count = BadWordFilter::ParseFilterAssets(c.code, list, words);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.words.begin(), c.words.end());
        EXPECT_EQ(words, expected) << c.code;
        EXPECT_EQ(count, static_cast<int>(expected.size())) << c.code;
    }
}

TEST_F(BadWordFilterTest, EmptyListLetsEverythingThroughAndMasksNothing) {
    EXPECT_TRUE(BadWordFilter::checkPattern().empty());
    EXPECT_FALSE(BadWordFilter::hasBadwordContain("anything at all"));
    EXPECT_EQ(BadWordFilter::TranslateFiltered("anything"), "anything");
}

// The nickname cases of the filter in one table: matching ignores case anywhere in the text, the
// first listed word wins at a position, masks count UTF-16 units, and an empty word never matches.
TEST_F(BadWordFilterTest, MatchesAndMasksByTheListedWords) {
    BadWordFilter::SetWords({"bad", "ab", "badge", "", "ünï", "😀x", "a.b"});
    struct Case {
        const char* text;
        bool contains;
        const char* masked;
    };
    const Case cases[] = {
        {"myBADname", true, "my***name"},
        {"good", false, "good"},
        {"", false, ""},
        {"badge", true, "***ge"},  // "bad" is listed before "badge"
        {"xab", true, "x**"},
        {"abad", true, "**ad"},        // "ab" wins at 0, masking goes on after it
        {"ÜNÏcode", true, "***code"},  // letters beyond ASCII fold too
        {"a😀xb", true, "a***b"},       // the emoji counts two UTF-16 units
        {"a.b", true, "***"},
        {"axb", false, "axb"},  // the dot is a letter like any other
        {"ba d", false, "ba d"},
        {"\xff"
         "bad",
         true, "\xff***"},  // an ill-formed byte is kept and skipped
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BadWordFilter::hasBadwordContain(c.text), c.contains) << c.text;
        EXPECT_EQ(BadWordFilter::TranslateFiltered(c.text), c.masked) << c.text;
    }
    EXPECT_EQ(BadWordFilter::checkPattern(), "bad|ab|badge|ünï|😀x|a\\.b");
}

TEST_F(BadWordFilterTest, AnEmptyWordAloneRefusesNothing) {
    BadWordFilter::SetWords({"", "  "});
    EXPECT_TRUE(
        BadWordFilter::hasBadwordContain("  x"));  // "  " is a word as given; trimming is the parser's
    EXPECT_FALSE(BadWordFilter::hasBadwordContain("plain"));
    BadWordFilter::SetWords({""});
    EXPECT_FALSE(BadWordFilter::hasBadwordContain("plain"));
    EXPECT_EQ(BadWordFilter::TranslateFiltered("plain"), "plain");
}

TEST_F(BadWordFilterTest, ALongListScansWithoutARegularExpression) {
    std::vector<std::string> words;
    for (int i = 0; i < 20000; ++i)
        words.push_back("w" + std::to_string(i) + "z");
    BadWordFilter::SetWords(words);
    EXPECT_TRUE(BadWordFilter::hasBadwordContain("my W19999Z name"));
    EXPECT_FALSE(BadWordFilter::hasBadwordContain("my w20000z name"));
}

// The word list comes from the app's built-in resource and follows the interface language.
TEST_F(BadWordFilterTest, TheListIsRebuiltOnEveryLanguageChange) {
    namespace fs = std::filesystem;
    const fs::path app = fs::path(::testing::TempDir()) / "badword_app";
    fs::create_directories(app / "resources" / "Data");
    std::ofstream(app / "resources" / "Data" / "badwordfilter.txt") << "all,foo\nko|ja,bar\n";
    engine::ContentSettings settings;
    settings.appFolder = app;
    settings.temporaryCacheFolder = app / "cache";
    engine::ContentContext content(settings);
    localization::LocalizationManager::Reset();
    ASSERT_TRUE(localization::LocalizationManager::ImportCsv("Keys,English [en],Korean [ko]\nA,a,b\n"));
    ASSERT_TRUE(localization::LocalizationManager::SetCurrentLanguage("English"));

    BadWordFilter::RegistBadWordEventListener();
    EXPECT_TRUE(BadWordFilter::hasBadwordContain("xFOOx"));
    EXPECT_FALSE(BadWordFilter::hasBadwordContain("bar"));
    ASSERT_TRUE(localization::LocalizationManager::SetCurrentLanguage("Korean"));
    EXPECT_TRUE(BadWordFilter::hasBadwordContain("bar"));
    EXPECT_TRUE(BadWordFilter::hasBadwordContain("foo"));

    // Without the resource the list stays as it was.
    fs::remove(app / "resources" / "Data" / "badwordfilter.txt");
    ASSERT_TRUE(localization::LocalizationManager::SetCurrentLanguage("English"));
    EXPECT_TRUE(BadWordFilter::hasBadwordContain("bar"));
    localization::LocalizationManager::Reset();
}

}  // namespace
}  // namespace client
