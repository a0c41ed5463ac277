/*
 * Checks the CSV reader by itself and then the localization manager, which is filled from CSV
 * text. The manager's state is static and shared, so the fixture resets it before and after each
 * test and imports a small table in between. The tests then switch languages and compare lookups,
 * change events and right-to-left text.
 */
#include <gtest/gtest.h>

#include "platform/localization/CsvReader.h"
#include "platform/localization/LocalizationManager.h"

namespace localization {
namespace {

TEST(CsvReader, QuotesSeparatorsAndLineEnds) {
    // The quoted field contains a separator, a doubled quote that stands for one, and a line
    // break, and still forms one field. Rows end with either CRLF or LF, and the last needs no
    // line end.
    const auto rows = CsvReader::ReadRows("Keys,English\r\nA,\"x, \"\"y\"\"\nz\"\nB,\n,last");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1], (std::vector<std::string>{"A", "x, \"y\"\nz"}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"B", ""}));
    EXPECT_EQ(rows[3], (std::vector<std::string>{"", "last"}));
    EXPECT_EQ(CsvReader::ReadRows("a;b", ';')[0], (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(CsvReader::ReadRows("").empty());
}

class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        LocalizationManager::Reset();
        ASSERT_TRUE(
            LocalizationManager::ImportCsv("Keys,Type,Desc,English [en],Korean [ko],Arabic [ar],Klingon\n"
                                           "Hello,Text,,Hello,안녕,مرحبا 12,\n"
                                           "OnlyEnglish,Text,,Only,,,\n"));
    }
    void TearDown() override { LocalizationManager::Reset(); }
};

TEST_F(LocalizationTest, LanguagesAndTermsFromTheKeysHeader) {
    EXPECT_EQ(LocalizationManager::GetAllLanguages(),
              (std::vector<std::string>{"English", "Korean", "Arabic", "Klingon"}));
    // Type and Desc do not count as languages. "Klingon" has no code in brackets, so it is a
    // language but is absent here, and the two lists differ in length.
    EXPECT_EQ(LocalizationManager::GetAllLanguagesCode(), (std::vector<std::string>{"en", "ko", "ar"}));
    EXPECT_EQ(LocalizationManager::CurrentLanguage(), "English");
    EXPECT_EQ(LocalizationManager::CurrentLanguageCode(), "en");
    EXPECT_EQ(LocalizationManager::GetTranslation("Hello"), "Hello");
    EXPECT_EQ(LocalizationManager::GetTranslation("Missing"), std::nullopt);
    // This lookup falls back to the term itself, while GetTranslation() reports a missing term as
    // empty.
    EXPECT_EQ(LocalizationManager::GetTermTranslation("Missing"), "Missing");
    ASSERT_TRUE(LocalizationManager::SetCurrentLanguage("Korean"));
    EXPECT_EQ(LocalizationManager::GetTranslation("Hello"), "안녕");
    EXPECT_EQ(LocalizationManager::GetTranslation("OnlyEnglish"), std::nullopt)
        << "empty cells are untranslated";
    EXPECT_FALSE(LocalizationManager::ImportCsv("Term,English\nA,a\n")) << "no Keys header";
    EXPECT_EQ(LocalizationManager::GetTranslation("Hello"), "안녕") << "a refused import changes nothing";
}

TEST_F(LocalizationTest, ChangeEventOnRealChangesOnly) {
    int changes = 0;
    LocalizationManager::OnLocalizeEvent().Add([&] { ++changes; });
    // Choosing the language already in use succeeds without raising the event; an unknown one is
    // refused and raises none either.
    EXPECT_TRUE(LocalizationManager::SetCurrentLanguage("English"));
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(LocalizationManager::SetCurrentLanguage("Elvish"));
    EXPECT_TRUE(LocalizationManager::SetCurrentLanguage("Korean"));
    EXPECT_EQ(changes, 1);
}

TEST_F(LocalizationTest, RightToLeftTextIsReversedWithDigitsKept) {
    ASSERT_TRUE(LocalizationManager::SetCurrentLanguage("Arabic"));
    // The letters are reversed, while the run of digits keeps its inner order and moves to the
    // front. Passing false returns the text as it was imported.
    EXPECT_EQ(LocalizationManager::GetTranslation("Hello"), "12 ابحرم");
    EXPECT_EQ(LocalizationManager::GetTranslation("Hello", false), "مرحبا 12");
    // With false the digits are not kept in order, so the whole text is mirrored.
    EXPECT_EQ(LocalizationManager::FixRtl("ab 123", false), "321 ba");
}

}  // namespace
}  // namespace localization
