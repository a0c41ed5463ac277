/*
 * Draws widgets offscreen and checks their pixels, from sprites, labels and clipping panels to
 * textures filled by a camera, then covers PNG files and UTF-8 decoding. Widgets are placed in
 * pixels from the centre of a 320 x 180 screen, and the sampler takes the same coordinates, so a
 * widget's edges follow from its position and half its size. No camera draws to the screen, so
 * whatever no widget covers reads as black. Both samplers and ink counters look at the last frame,
 * so each change to a widget needs a Draw before it can be checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/engine/Layers.h"
#include "platform/engine/Renderer.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UITexture.h"
#include "tests/platform/render/WidgetFixture.h"

namespace render::testing {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector3;

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kWhite{1, 1, 1, 1};

using WidgetDrawTest = WidgetScreenTest;

TEST_F(WidgetDrawTest, SpritesDrawTheirAtlasRectangleTintedOrAPlainRectangle) {
    // An atlas whose left half is red and right half blue.
    auto texture = std::make_shared<engine::Texture>("atlas", 4, 2);
    // The full buffer is 4 * 2 pixels of 4 bytes, 32 in all. Later checks rely on the texture
    // taking the good buffer after this refusal.
    ASSERT_FALSE(texture->SetPixels(std::vector<std::uint8_t>(3))) << "a buffer of the wrong size is refused";
    // Both rows are the same, so this test says nothing about which row is the top one.
    std::vector<std::uint8_t> px;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            px.insert(px.end(), {static_cast<std::uint8_t>(x < 2 ? 255 : 0), 0,
                                 static_cast<std::uint8_t>(x < 2 ? 0 : 255), 255});
    ASSERT_TRUE(texture->SetPixels(px));
    auto atlas = std::make_shared<ui::UIAtlas>("Test");
    atlas->texture = texture;
    // The rectangle starts at column 2 and is 2 wide, which is exactly the blue half. The sprite
    // added without a rectangle shows the whole texture.
    atlas->AddSprite("blue", engine::Rect(2, 0, 2, 2));
    atlas->AddSprite("whole");
    auto* blue = Add<ui::UISprite>(root, "blue", {-80, 40, 0}, 60, 40, kWhite);
    blue->atlas = atlas;
    blue->spriteName("blue");
    auto* whole = Add<ui::UISprite>(root, "whole", {0, 40, 0}, 60, 40, kWhite);
    whole->atlas = atlas;
    whole->spriteName("whole");
    auto* plain = Add<ui::UISprite>(root, "plain", {80, 40, 0}, 60, 40, Color(0, 1, 0, 1));
    auto* filled = Add<ui::UISprite>(root, "bar", {0, -40, 0}, 200, 20, Color(0, 1, 0, 1));
    filled->type = ui::UISprite::Type::Filled;
    // The bar runs from x = -100 to 100, so a quarter of it ends at -50: the sample at -90 is
    // filled and the one at -40 is empty.
    filled->fillAmount(0.25f);
    (void)plain;
    Draw();
    EXPECT_TRUE(Near(At(-95, 40), kBlue)) << Describe(At(-95, 40));
    EXPECT_TRUE(Near(At(-65, 40), kBlue)) << "the sprite shows only its own rectangle";
    EXPECT_TRUE(Near(At(-20, 40), kRed));
    EXPECT_TRUE(Near(At(20, 40), kBlue));
    EXPECT_TRUE(Near(At(80, 40), Color(0, 1, 0, 1))) << "no atlas texture: a plain rectangle";
    EXPECT_TRUE(Near(At(-95, 40 + 25), Color(0, 0, 0, 1))) << "above the sprite";
    EXPECT_TRUE(Near(At(-90, -40), Color(0, 1, 0, 1))) << "a quarter of the bar from its left";
    EXPECT_TRUE(Near(At(-40, -40), Color(0, 0, 0, 1))) << Describe(At(-40, -40));
    // Alpha: the panel's and the widget's multiply.
    whole->color = Color(1, 1, 1, 0.5f);
    // The two halves multiply to 0.5 * 0.5 = 0.25, and red at that strength over black gives the
    // 0.25 expected below.
    panel->alpha = 0.5f;
    Draw();
    EXPECT_TRUE(Near(At(-20, 40), Color(0.25f, 0, 0, 1))) << Describe(At(-20, 40));
}

TEST_F(WidgetDrawTest, LabelsShowTheirTextInsideTheirRectangleOnly) {
    auto* label = Add<ui::UILabel>(root, "label", {0, 0, 0}, 200, 40, kWhite);
    label->text("Hello");
    label->fontSize = 28;
    Draw();
    int lit = 0, dark = 0, outside = 0;
    for (int y = -20; y < 20; ++y)
        for (int x = -100; x < 100; ++x) {
            // Smoothed edge pixels fall between the two thresholds and count as neither, so both
            // totals rest on clear cases out of 200 * 40 = 8000 pixels.
            const Rgba c = At(static_cast<float>(x), static_cast<float>(y));
            if (c.r > 200 && c.g > 200 && c.b > 200)
                ++lit;
            else if (c.r < 30)
                ++dark;
        }
    // The label spans y -20 to 20, so these three rows lie clear of it, and each is scanned across
    // the full screen.
    for (int x = -160; x < 160; ++x)
        for (const int y : {-40, 30, 60})
            outside += At(static_cast<float>(x), static_cast<float>(y)).r > 60 ? 1 : 0;
    EXPECT_GT(lit, 150) << "the glyphs have ink";
    EXPECT_GT(dark, 2000) << "and gaps: text, not a filled box";
    EXPECT_EQ(outside, 0) << "nothing above or below the label";
    // A longer text is wider; no text draws nothing.
    auto inkWidth = [&] {
        // The extremes start crossed, so a frame without ink returns -1000 - 1000 = -2000. A
        // negative width therefore means that nothing was drawn, which the empty text at the end
        // relies on.
        int left = 1000, right = -1000;
        for (int x = -160; x < 160; ++x)
            for (int y = -20; y < 20; ++y)
                if (At(static_cast<float>(x), static_cast<float>(y)).r > 128)
                    left = std::min(left, x), right = std::max(right, x);
        return right - left;
    };
    const int shortWidth = inkWidth();
    label->text("Hello, world");
    Draw();
    EXPECT_GT(inkWidth(), shortWidth + 40);
    // A larger font size is larger still, within the same rectangle.
    const int normalWidth = inkWidth();
    // The previous width was measured before this change, because the lambda reads whichever frame
    // was drawn last.
    label->fontSize = 36;
    Draw();
    EXPECT_GT(inkWidth(), normalWidth + 20);
    label->text("");
    Draw();
    EXPECT_LT(inkWidth(), 0);
}

TEST_F(WidgetDrawTest, KoreanLabelsDrawRealGlyphsInTheirNamedFontNotMissingGlyphBoxes) {
    auto* label = Add<ui::UILabel>(root, "label", {0, 0, 0}, 200, 40, kWhite);
    label->fontSize = 28;
    // The lit pixels of the label's rectangle, and whether anything is lit outside it.
    auto ink = [&](const std::string& text, std::shared_ptr<const ui::TrueTypeFont> font) {
        // Text and font are set together before the draw, so each call is independent of the one
        // before. A null font selects the default.
        label->text(text);
        label->trueTypeFont = std::move(font);
        Draw();
        std::vector<bool> lit;
        for (int y = -20; y < 20; ++y)
            for (int x = -100; x < 100; ++x)
                lit.push_back(At(static_cast<float>(x), static_cast<float>(y)).r > 128);
        int outside = 0;
        for (int x = -160; x < 160; ++x)
            for (const int y : {-40, 30, 60})
                outside += At(static_cast<float>(x), static_cast<float>(y)).r > 60 ? 1 : 0;
        // These columns lie to the left and right of the label, whose edges are at -100 and 100.
        for (const int x : {-150, -120, 120, 150})
            for (int y = -20; y < 20; ++y)
                outside += At(static_cast<float>(x), static_cast<float>(y)).r > 60 ? 1 : 0;
        // This has to be an EXPECT: a fatal assertion returns without a value, which a lambda that
        // returns a mask cannot do.
        EXPECT_EQ(outside, 0) << text << ": nothing outside the label";
        return lit;
    };
    const auto count = [](const std::vector<bool>& v) { return std::count(v.begin(), v.end(), true); };
    // Both masks come from the same scan of the label's rectangle, so they have equal length and
    // the index fits both.
    const auto differing = [](const std::vector<bool>& a, const std::vector<bool>& b) {
        int n = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            n += a[i] != b[i] ? 1 : 0;
        return n;
    };
    const auto nanum = std::make_shared<ui::TrueTypeFont>(ui::TrueTypeFont{"NanumGothic"});
    const auto korean = ink("한국어", nanum);
    // U+0378 is unassigned: every font draws its missing-glyph shape for it.
    const auto boxes = ink("\u0378\u0378\u0378", nanum);
    EXPECT_GT(count(korean), 150) << "the syllables have ink";
    EXPECT_GT(count(boxes), 0);
    // Ink alone proves little, since missing-glyph shapes have ink too. Comparing the masks pixel
    // by pixel shows that the syllables are something else.
    EXPECT_GT(differing(korean, boxes), 150) << "real glyphs, not three boxes";
    // A label that names no font draws in DejaVu, which takes Hangul from the Korean font.
    const auto fallback = ink("한국어", nullptr);
    EXPECT_GT(count(fallback), 150);
    EXPECT_GT(differing(fallback, ink("\u0378\u0378\u0378", nullptr)), 150);
    // A name that is not installed draws in the default font.
    EXPECT_EQ(ink("한국어", std::make_shared<ui::TrueTypeFont>(ui::TrueTypeFont{"NoSuchFont"})), fallback);
}

TEST_F(WidgetDrawTest, AClippingPanelShowsOnlyWhatIsInsideItsRegionAndPanelsDrawByDepth) {
    GameObject* clipObject = GameObject::Create("clip");
    clipObject->GetTransform()->SetParent(root->GetTransform(), false);
    clipObject->GetTransform()->SetLocalPosition({0, 20, 0});
    auto* clip = clipObject->AddComponent<ui::UIPanel>();
    clip->depth(1);
    clip->clipping = ui::UIPanel::Clipping::SoftClip;
    // The region is a centre and a size, relative to the panel at y = 20: it covers x -50 to 50
    // and y 0 to 40 on the screen. The strip inside it is 300 wide, so its ends are cut off.
    clip->baseClipRegion = {0, 0, 100, 40};
    Add<ui::UISprite>(clipObject, "strip", {}, 300, 20, kRed);
    // Under it, in the root's panel, a long blue bar crossing the same place.
    Add<ui::UISprite>(root, "under", {0, 20, 0}, 300, 10, kBlue, 50);
    Draw();
    EXPECT_TRUE(Near(At(0, 20), kRed)) << "the deeper panel draws above, whatever the widget depths";
    // The bar reaches only up to y = 25 and the strip up to 30, so a sample at 27 sees the strip
    // alone.
    EXPECT_TRUE(Near(At(45, 27), kRed)) << "inside the clip region";
    EXPECT_TRUE(Near(At(60, 20), kBlue)) << "outside it the strip is cut and the bar shows";
    EXPECT_TRUE(Near(At(60, 27), Color(0, 0, 0, 1))) << "and nothing of the strip beyond the bar";
    // Moving the clip offset moves the region over the strip.
    clip->clipOffset({100, 0});
    Draw();
    EXPECT_TRUE(Near(At(0, 20), kBlue));
    EXPECT_TRUE(Near(At(110, 20), kRed));
    // Deactivating the panel's object takes its widgets away.
    clipObject->SetActive(false);
    Draw();
    EXPECT_TRUE(Near(At(110, 20), kBlue));
}

TEST_F(WidgetDrawTest, ACameraDrawsIntoARenderTextureThatATextureWidgetShows) {
    GameObject* camObject = GameObject::Create("result camera");
    camObject->GetTransform()->SetPosition({0, 0, -3});
    auto* cam = camObject->AddComponent<engine::Camera>();
    cam->backgroundColor = kBlue;
    cam->targetTexture = std::make_shared<engine::RenderTexture>(64, 64);
    GameObject* box = GameObject::Create("box");
    // The box sits above the camera's axis on purpose: if the texture were shown upside down, the
    // red would move to the lower half and both samples would fail.
    box->GetTransform()->SetPosition({0, 0.6f, 0});
    auto* r = box->AddComponent<engine::MeshRenderer>();
    r->mesh.type = engine::PrimitiveType::Box;
    auto m = std::make_shared<engine::Material>(engine::Shader::Find("Unlit"));
    m->SetColor("_Color", kRed);
    r->sharedMaterial(m);
    auto* shown = Add<ui::UITexture>(root, "result", {0, 0, 0}, 120, 120, kWhite);
    shown->mainTexture = cam->targetTexture;
    // One frame must be enough, so the camera has to fill the texture before the widget is drawn
    // from it.
    Draw();
    EXPECT_EQ(renderer->Stats().cameras, 1);
    EXPECT_TRUE(Near(At(0, 20), kRed))
        << "the box, above the middle, the right way up: " << Describe(At(0, 20));
    EXPECT_TRUE(Near(At(0, -40), kBlue)) << Describe(At(0, -40));
    EXPECT_TRUE(Near(At(100, 0), Color(0, 0, 0, 1))) << "the screen itself has no camera";
}

TEST_F(WidgetDrawTest, ScreenshotsRoundTripThroughPng) {
    Add<ui::UISprite>(root, "mark", {-100, 50, 0}, 20, 20, kRed);
    Draw();
    const auto path =
        std::filesystem::temp_directory_path() / ("render_test_" + std::to_string(::getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(frame.WritePng(path.string(), &error)) << error;
    auto back = Image::ReadPng(path.string(), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width, kWidth);
    EXPECT_EQ(back->height, kHeight);
    // PNG is lossless, so the pixels are compared exactly, without a tolerance.
    EXPECT_EQ(back->pixels, frame.pixels);
    // Column 60 is the screen's middle, 160, less 100. The mark is 20 pixels square, so the sample
    // is well inside it.
    EXPECT_TRUE(Near(back->At(60, 40), kRed)) << "rows from the top: y 50 above the centre is row 40";
    std::filesystem::remove(path);
    // A file that is not a PNG is refused with a reason; so is a missing one.
    const auto bogus =
        std::filesystem::temp_directory_path() / ("render_test_" + std::to_string(::getpid()) + ".txt");
    std::FILE* f = std::fopen(bogus.c_str(), "wb");
    std::fputs("not a png at all", f);
    std::fclose(f);
    EXPECT_FALSE(Image::ReadPng(bogus.string(), &error));
    EXPECT_NE(error.find("not a PNG"), std::string::npos);
    std::filesystem::remove(bogus);
    // The file is gone by now, so this is the missing one. It also shows that the error argument
    // may be left out.
    EXPECT_FALSE(Image::ReadPng(bogus.string()));
    // An image without pixels is refused instead of leaving an empty file that counts as written.
    EXPECT_FALSE(Image{}.WritePng(path.string(), &error));
}

TEST(DecodeUtf8Test, LabelsReadCodePointsAndReplaceIllFormedBytes) {
    // C3 A9 joins the bits 0x03 and 0x29 into 0xE9, and EC A0 90 joins 0xC, 0x20 and 0x10 into
    // 0xC810.
    EXPECT_EQ(DecodeUtf8("A\xC3\xA9\xEC\xA0\x90"), (std::vector<char32_t>{U'A', 0xE9, 0xC810}));
    // FF can never occur in UTF-8, and the letter after it must survive. The literal is split
    // because a hex escape takes in all hex digits that follow, and `b` is one of them.
    EXPECT_EQ(DecodeUtf8("a\xFF"
                         "b"),
              (std::vector<char32_t>{U'a', 0xFFFD, U'b'}));
    EXPECT_EQ(DecodeUtf8("\xE2\x82"), (std::vector<char32_t>{0xFFFD})) << "a cut sequence is one replacement";
    EXPECT_TRUE(DecodeUtf8("").empty());
}

}  // namespace
}  // namespace render::testing
