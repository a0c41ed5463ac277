// The sample localisation as the build packs it: every term has a Korean text, written in Hangul
// wherever the English one has words, with the same placeholders and line breaks, and every text has
// glyphs in the font its language draws in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "client/content/LocalVersionChecker.h"
#include "platform/bytes/Utf8.h"
#include "platform/localization/LanguageSource.h"
#include "platform/render/FontLibrary.h"
#include "tests/client/content/ArchiveFixture.h"

namespace client {
namespace {

// Stops at the first Hangul character, so bytes after it are not examined. Text that fails to
// decode before one is found counts as having none, as does empty text. The loop ends because
// NextCodePoint moves pos forward.
bool HasHangul(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::optional<char32_t> c = bytes::Utf8::NextCodePoint(text, pos);
        if (!c) return false;
        // The three Unicode blocks are the composed syllables, the Jamo letters and the
        // compatibility Jamo. "시" is U+C2DC and falls in the first.
        if ((*c >= 0xAC00 && *c <= 0xD7A3) || (*c >= 0x1100 && *c <= 0x11FF) ||
            (*c >= 0x3130 && *c <= 0x318F))
            return true;
    }
    return false;
}

// A multiset ignores order, since a translation may move its placeholders around, but still counts
// repeats: "{0} {0}" differs from "{0}". The format part belongs to the match, so "{0:N0}" and
// "{0}" differ as well.
std::multiset<std::string> Placeholders(const std::string& text) {
    static const std::regex placeholder(R"(\{[0-9]+(:[^}]*)?\})");
    std::multiset<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator();
         ++it)
        out.insert(it->str());
    return out;
}

// Whether the text has words to translate: a letter outside its placeholders.
bool HasWords(const std::string& text) {
    // This pattern is wider than the one in Placeholders and removes any group in braces.
    // Otherwise the N of "{0:N0}" would count as a letter and a purely numeric text would be
    // expected to contain Hangul.
    static const std::regex placeholder(R"(\{[^}]*\})");
    const std::string rest = std::regex_replace(text, placeholder, "");
    // The cast is needed because std::isalpha is undefined for negative values, which bytes above
    // 0x7F have where char is signed.
    return std::any_of(rest.begin(), rest.end(),
                       [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

// Reads the archive twice over: as raw rows, and through LanguageSource, the way the client looks
// texts up. Each raw cell is then compared with the looked-up text.
TEST(SampleLocalizationTest, EveryTermHasAKoreanTextInHangulWithTheSamePlaceholders) {
    const auto rows =
        LocalVersionChecker::UnzipDataFile(content_test::ReadAll(GAME_CONTENT_DIR "/loc/17.zip"), ',');
    // Guards against a nearly empty archive, with which the loop below would pass without checking
    // much.
    ASSERT_GT(rows.size(), 100u);
    const auto& header = rows[0];
    const auto column = [&header](std::string_view name) {
        // A missing column yields header.size(), one past the last valid index, which the two
        // ASSERT_LT checks below catch.
        return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
    };
    const std::size_t en = column("English [en]");
    const std::size_t ko = column("Korean [ko]");
    ASSERT_LT(en, header.size());
    ASSERT_LT(ko, header.size());

    localization::LanguageSource source;
    ASSERT_TRUE(source.Import(rows));
    // The language is looked up by its name alone, while the CSV header also carries the code in
    // brackets.
    const int korean = source.LanguageIndex("Korean");
    ASSERT_GE(korean, 0);
    int checked = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const auto& row = rows[i];
        // Being longer than the larger of the two indexes means that both cells exist, so neither
        // access below can run past a short row.
        ASSERT_GT(row.size(), std::max(en, ko)) << row[0];
        const std::string& english = row[en];
        const std::string& text = row[ko];
        SCOPED_TRACE(testing::Message() << row[0] << ": \"" << english << "\" / \"" << text << "\"");
        EXPECT_EQ(source.Translation(row[0], korean), text) << "the client finds the Korean text";
        EXPECT_FALSE(text.empty());
        // Texts such as "12 / 3" have nothing to translate and may stay the same in Korean.
        if (HasWords(english)) {
            EXPECT_TRUE(HasHangul(text)) << "Korean, not English or a placeholder";
        }
        EXPECT_EQ(Placeholders(text), Placeholders(english));
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'),
                  std::count(english.begin(), english.end(), '\n'));
        ++checked;
    }
    // Compares the data rows with the imported terms; a row merged into another row's term would
    // make the counts differ.
    EXPECT_EQ(checked, static_cast<int>(source.TermCount())) << "no key twice";
}

TEST(SampleLocalizationTest, EveryCharacterHasAGlyphInTheFontOfItsLanguage) {
    const auto rows =
        LocalVersionChecker::UnzipDataFile(content_test::ReadAll(GAME_CONTENT_DIR "/loc/17.zip"), ',');
    ASSERT_GT(rows.size(), 1u);
    std::string error;
    auto fonts = render::FontLibrary::Create(render::kDefaultFontPath, &error);
    ASSERT_TRUE(fonts) << error;
    // The fonts the client's scene gives each language.
    const std::vector<std::pair<std::string, render::Font*>> languages = {
        {"English [en]", &fonts->Get("DejaVuSans")}, {"Korean [ko]", &fonts->Get(render::kKoreanFontName)}};
    // Without this, a Korean entry that came back as the default font would have its glyphs
    // checked against the wrong font.
    ASSERT_NE(languages[1].second, &fonts->Default()) << "NanumGothic is installed (scripts/install-deps)";
    for (const auto& [column, font] : languages) {
        const auto at = std::find(rows[0].begin(), rows[0].end(), column);
        ASSERT_NE(at, rows[0].end()) << column;
        const auto index = static_cast<std::size_t>(at - rows[0].begin());
        for (std::size_t i = 1; i < rows.size(); ++i) {
            const std::string& text = rows[i].at(index);
            std::size_t pos = 0;
            while (pos < text.size()) {
                const std::optional<char32_t> c = bytes::Utf8::NextCodePoint(text, pos);
                // Stops the test here, as the code below dereferences the optional.
                ASSERT_TRUE(c) << rows[i][0] << ": not UTF-8";
                // A line break is layout and needs no glyph. Skipping it cannot loop forever,
                // because pos has already moved past it.
                if (*c == U'\n') continue;
                EXPECT_TRUE(font->HasGlyph(*c))
                    << column << " " << rows[i][0] << ": U+" << std::hex << static_cast<std::uint32_t>(*c);
            }
        }
    }
}

// Tries the helpers on known pairs, so that the archive test cannot pass through a helper that
// accepts anything. For example, "{0}d {1}h" against "{0}일" must differ, as {1} is lost.
TEST(SampleLocalizationTest, TheChecksTellKoreanFromItsStandIns) {
    struct Case {
        std::string english, korean;
        bool words, hangul, samePlaceholders;
    };
    for (const Case& c : std::vector<Case>{
             {"Start", "시작", true, true, true},
             {"Start", "KO start", true, false, true},
             {"{0}d {1}h", "{0}일 {1}시간", true, true, true},
             {"{0}d {1}h", "{0}일", true, true, false},
             {"{0:N0}", "{0:N0}", false, false, true},
             {"12 / 3", "12 / 3", false, false, true},
         }) {
        EXPECT_EQ(HasWords(c.english), c.words) << c.english;
        EXPECT_EQ(HasHangul(c.korean), c.hangul) << c.korean;
        EXPECT_EQ(Placeholders(c.english) == Placeholders(c.korean), c.samePlaceholders) << c.korean;
    }
}

}  // namespace
}  // namespace client
