// Fonts by name, fallbacks per glyph, and Korean drawn with real glyphs rather than the
// missing-glyph box.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/render/Font.h"
#include "platform/render/FontLibrary.h"

namespace render::testing {
namespace {

constexpr const char* kNanumPath = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";

// The bitmap of each character of `text` as the atlas holds it.
std::vector<std::vector<std::uint8_t>> Bitmaps(Font& font, std::u32string_view text, int size = 32) {
    const std::vector<char32_t> chars(text.begin(), text.end());
    // All characters are prepared in one go, so the glyph positions read below belong to the same
    // atlas.
    const Font::Atlas& atlas = font.Prepare(size, chars);
    std::vector<std::vector<std::uint8_t>> out;
    for (const char32_t c : chars) {
        const Font::Glyph& g = atlas.glyphs.at(c);
        std::vector<std::uint8_t> bitmap;
        // The atlas holds one byte per pixel in rows of kSize, so a glyph's pixel lies at (atlasY
        // + y) * kSize + atlasX + x.
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                bitmap.push_back(atlas.alpha[static_cast<std::size_t>(g.atlasY + y) * Font::Atlas::kSize +
                                             static_cast<std::size_t>(g.atlasX + x)]);
        // The width goes last so that shapes with equal bytes but different proportions, such as 2
        // by 3 and 3 by 2, don't compare equal.
        bitmap.push_back(static_cast<std::uint8_t>(g.width));
        out.push_back(std::move(bitmap));
    }
    return out;
}

// Counts pixels more than about half covered. The loop stops before the last element, which is the
// width and not a pixel; an empty vector gives 0.
int Ink(const std::vector<std::uint8_t>& bitmap) {
    int ink = 0;
    for (std::size_t i = 0; i + 1 < bitmap.size(); ++i)
        ink += bitmap[i] > 128 ? 1 : 0;
    return ink;
}

TEST(FontTest, HangulComesFromTheKoreanFaceAndLatinStaysWithTheOwnFace) {
    std::string error;
    auto dejavu = Font::Load(kDefaultFontPath, &error);
    ASSERT_TRUE(dejavu) << error;
    EXPECT_TRUE(dejavu->HasGlyph(U'A'));
    EXPECT_FALSE(dejavu->HasGlyph(U'한')) << "DejaVu has no Hangul";
    // Without a fallback the three syllables are one and the same missing-glyph shape.
    const auto boxes = Bitmaps(*dejavu, U"한국어");
    EXPECT_EQ(boxes[0], boxes[1]);
    EXPECT_EQ(boxes[1], boxes[2]);

    // A second copy of the same font gets the fallback, while the first stays without one as the
    // reference for the box and for the Latin shapes.
    auto mixed = Font::Load(kDefaultFontPath, &error);
    ASSERT_TRUE(mixed) << error;
    ASSERT_TRUE(mixed->AddFallback(kNanumPath, &error))
        << error << " (fonts-nanum is installed by scripts/install-deps)";
    EXPECT_TRUE(mixed->HasGlyph(U'한'));
    const auto glyphs = Bitmaps(*mixed, U"한국어");
    // A set drops duplicates, so its size is 3 only if all the bitmaps differ.
    EXPECT_EQ(std::set(glyphs.begin(), glyphs.end()).size(), 3u) << "three distinct syllables";
    for (const auto& g : glyphs) {
        EXPECT_GT(Ink(g), 30) << "real strokes";
        EXPECT_NE(g, boxes[0]) << "not the box";
    }
    // Latin still comes from the font's own face: the same bitmap as the plain DejaVu font draws.
    EXPECT_EQ(Bitmaps(*mixed, U"Ag"), Bitmaps(*dejavu, U"Ag"));

    EXPECT_FALSE(mixed->AddFallback("/nonexistent/font.ttf", &error));
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
    EXPECT_EQ(Bitmaps(*mixed, U"한").front(), glyphs[0]) << "a failed fallback changes nothing";
}

TEST(FontTest, FontFilesAreFoundByStemBelowTheFolderOnly) {
    std::string error;
    EXPECT_EQ(FindFontFile("DejaVuSans", &error), std::string(kDefaultFontPath)) << error;
    EXPECT_EQ(FindFontFile(kKoreanFontName, &error), std::string(kNanumPath)) << error;

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "font_find_test";
    // Files left by an interrupted run could change which font is found.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "b");
    // Folder b is made and filled before a, so finding a/Face.otf cannot be due to the order of
    // creation. The .txt file shares the stem but must not count as a font.
    std::filesystem::create_directories(folder / "a");
    for (const char* file : {"b/Face.ttf", "a/Face.otf", "a/Face.txt", "a/Other.ttf"})
        std::ofstream(folder / file) << "x";
    EXPECT_EQ(FindFontFile("Face", &error, folder.string()), (folder / "a/Face.otf").string())
        << "the first in name order";
    struct Case {
        const char* name;
        const char* why;
    };
    // Empty names, ".." and names with either kind of slash are refused as names. "Face.txt"
    // passes as a name but matches nothing, since the stem of that file is "Face".
    for (const Case& c :
         {Case{"Missing", "not installed"}, Case{"", "not a font name"}, Case{"a/Face", "not a font name"},
          Case{"..", "not a font name"}, Case{"../font_find_test/a/Face", "not a font name"},
          Case{"a\\Face", "not a font name"}, Case{"Face.txt", "not installed"}}) {
        // Otherwise the previous case's message could satisfy the check on this one.
        error.clear();
        EXPECT_EQ(FindFontFile(c.name, &error, folder.string()), std::nullopt) << c.name;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.name << ": " << error;
    }
    std::filesystem::remove_all(folder);
}

// Addresses are compared, not contents, to show that Get hands back the same font object and not
// an equal copy.
TEST(FontLibraryTest, NamedFontsAreLoadedOnceAndUnknownNamesDrawInTheDefault) {
    std::string error;
    auto fonts = FontLibrary::Create(kDefaultFontPath, &error);
    ASSERT_TRUE(fonts) << error;
    // This reference is used again after further calls to Get, so loading or looking up other
    // fonts must not move it.
    Font& korean = fonts->Get(kKoreanFontName);
    EXPECT_EQ(korean.Path(), kNanumPath);
    EXPECT_EQ(&fonts->Get(kKoreanFontName), &korean) << "loaded once";
    EXPECT_EQ(&fonts->Get(""), &fonts->Default());
    EXPECT_EQ(&fonts->Get("DejaVuSans"), &fonts->Default()) << "the default font by its own name";
    EXPECT_EQ(&fonts->Get("NoSuchFont"), &fonts->Default());
    EXPECT_EQ(&fonts->Get("../etc/passwd"), &fonts->Default());
    EXPECT_TRUE(fonts->Default().HasGlyph(U'한')) << "the default font falls back to the Korean one";
    // Loaded alone, the Korean font lacks this letter, so the library's copy can have it only
    // through its fallback.
    auto nanum = Font::Load(kNanumPath, &error);
    ASSERT_TRUE(nanum) << error;
    EXPECT_FALSE(nanum->HasGlyph(U'Ā'));
    EXPECT_TRUE(korean.HasGlyph(U'Ā')) << "and the Korean one to DejaVu for what it lacks";

    // A default font that cannot be loaded fails the whole creation, unlike a missing fallback,
    // which only leaves its glyphs unavailable.
    EXPECT_FALSE(FontLibrary::Create("/nonexistent/font.ttf", &error));
    auto latinOnly = FontLibrary::Create(kDefaultFontPath, &error, {"NoSuchFont"});
    ASSERT_TRUE(latinOnly) << "a fallback that is not installed is left out";
    EXPECT_FALSE(latinOnly->Default().HasGlyph(U'한'));
}

}  // namespace
}  // namespace render::testing
