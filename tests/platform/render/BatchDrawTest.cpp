/*
 * Draws small scenes off screen and checks the pixels together with the renderer's counters, so
 * that merging objects into fewer draw calls cannot change the picture unnoticed. Mesh tests put
 * primitives before a camera and read colours back at world points; widget tests hang sprites and
 * labels below a root and read colours at screen positions. A test builds its scene, calls Draw,
 * and then reads Stats, whose expected values are for the latest frame and not a running total.
 * Some tests add objects and draw again to see what the addition costs.
 */
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "platform/engine/Renderer.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UISprite.h"
#include "tests/platform/render/WidgetFixture.h"

namespace render::testing {
namespace {

using engine::Color;
using engine::GameObject;
using engine::PrimitiveType;
using engine::Vector3;

// Differs clearly from the three shape colours, so a sample that misses a shape reads as
// background.
constexpr Color kSky{0.1f, 0.1f, 0.3f, 1};
constexpr Color kRed{0.9f, 0.1f, 0.1f, 1};
constexpr Color kGreen{0.1f, 0.8f, 0.1f, 1};
constexpr Color kBlue{0.1f, 0.1f, 0.9f, 1};
// Six faces of two triangles each; fifteen cubes therefore count 15 * 12 = 180.
constexpr int kBoxTriangles = 12;

// Puts a camera at z -10 looking towards the shapes around z 0, so a smaller z means nearer to the
// viewer.
class BatchDrawTest : public OffscreenTest {
protected:
    void SetUp() override {
        OffscreenTest::SetUp();
        GameObject* go = GameObject::Create("cam");
        go->GetTransform()->SetPosition({0, 0, -10});
        camera = go->AddComponent<engine::Camera>();
        camera->backgroundColor = kSky;
    }
    // Passing the same pointer twice makes two shapes share a material. The renderer is returned
    // so that a test can still change its mesh, as the capsule test does with the size.
    engine::MeshRenderer* Shape(PrimitiveType type, Vector3 at, std::shared_ptr<engine::Material> material) {
        GameObject* go = GameObject::Create("shape");
        go->GetTransform()->SetPosition(at);
        auto* r = go->AddComponent<engine::MeshRenderer>();
        r->mesh.type = type;
        r->sharedMaterial(std::move(material));
        return r;
    }
    // Each call makes a separate material, even for equal colours. With "Unlit" a pixel can be
    // compared with the colour itself; with "Lit" shading changes the brightness, so only the hue
    // can be compared.
    static std::shared_ptr<engine::Material> Material(Color c, const char* shader = "Unlit") {
        auto m = std::make_shared<engine::Material>(engine::Shader::Find(shader));
        m->SetColor("_Color", c);
        return m;
    }

    engine::Camera* camera = nullptr;
};

struct GridCase {
    const char* name;
    bool sharedMaterial;  // one material for all, or one of its own (of three colours) per cube
};

class CubeGrid : public BatchDrawTest, public ::testing::WithParamInterface<GridCase> {};

// In the second case the colours run by i % 3 over five columns. Neighbours in a row differ by 1
// and those in a column by 5, neither a multiple of 3, so adjacent cubes never match and swapped
// instance colours would show.
TEST_P(CubeGrid, IdenticalCubesDrawInOneInstancedCallEachInItsPlace) {
    constexpr int kColumns = 5, kRows = 3;
    const Color colours[3] = {kRed, kGreen, kBlue};
    const auto shared = Material(kRed);
    auto colourOf = [&](int i) { return GetParam().sharedMaterial ? kRed : colours[i % 3]; };
    std::vector<Vector3> places;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            // Centres the grid on the origin: x runs from -4 to 4 and y from -2 to 2, in steps of
            // 2.
            const Vector3 at{static_cast<float>(column - 2) * 2.0f, static_cast<float>(row - 1) * 2.0f, 0};
            const int i = static_cast<int>(places.size());
            Shape(PrimitiveType::Box, at, GetParam().sharedMaterial ? shared : Material(colourOf(i)));
            places.push_back(at);
        }
    Draw();
    EXPECT_EQ(renderer->Stats().drawCalls, 1);
    // Merging lowers only the number of calls. Every cube still counts as a renderer and with all
    // its triangles.
    EXPECT_EQ(renderer->Stats().renderers, kColumns * kRows);
    EXPECT_EQ(renderer->Stats().triangles, kColumns * kRows * kBoxTriangles);
    for (std::size_t i = 0; i < places.size(); ++i) {
        const Color want = colourOf(static_cast<int>(i));
        const Rgba at = AtWorld(*camera, places[i]);
        EXPECT_TRUE(Near(at, want)) << "cube " << i << ": " << Describe(at);
        // Between a cube and its right-hand and upper neighbours lies the background.
        const Rgba right = AtWorld(*camera, places[i] + Vector3{1, 0, -0.5f});
        const Rgba above = AtWorld(*camera, places[i] + Vector3{0, 1, -0.5f});
        EXPECT_TRUE(Near(right, kSky)) << "right of cube " << i << ": " << Describe(right);
        EXPECT_TRUE(Near(above, kSky)) << "above cube " << i << ": " << Describe(above);
    }
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CubeGrid,
                         ::testing::Values(GridCase{"SharedMaterial", true}, GridCase{"OwnMaterials", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BatchDrawTest, EachMeshIsOneCallAndACapsuleDrawsWithTheCylinderAndSphereBatches) {
    const auto red = Material(kRed), green = Material(kGreen, "Lit");
    for (int i = 0; i < 4; ++i) {
        // Boxes and spheres are made in turn, so two calls are reached only by grouping on the
        // mesh, not by joining shapes that happen to follow each other.
        Shape(PrimitiveType::Box, {static_cast<float>(i) * 2 - 3, 2, 0}, red);
        Shape(PrimitiveType::Sphere, {static_cast<float>(i) * 2 - 3, 0, 0}, green);
    }
    Draw();
    EXPECT_EQ(renderer->Stats().drawCalls, 2) << "boxes and spheres, lit or not";
    engine::MeshRenderer* capsule = Shape(PrimitiveType::Capsule, {0, -2.5f, 0}, red);
    // Two units high around y -2.5, it reaches from -3.5 to -1.5, with the upper end's centre at y
    // -2 and a radius of 0.5. At y -1.6, 0.4 above that centre, the half-width is sqrt(0.25 -
    // 0.16) = 0.3: x 0 hits the end, while x 0.45 would hit only a square one.
    capsule->mesh.size = {1, 2, 1};
    Draw();
    EXPECT_EQ(renderer->Stats().drawCalls, 3) << "its ends join the spheres; its body is a cylinder";
    EXPECT_TRUE(Near(AtWorld(*camera, {0, -2.5f, -0.5f}), kRed));
    EXPECT_TRUE(Near(AtWorld(*camera, {0, -1.6f, -0.3f}), kRed)) << "its upper end";
    EXPECT_TRUE(Near(AtWorld(*camera, {0.45f, -1.6f, -0.5f}), kSky)) << "rounded, not square";
    EXPECT_TRUE(SameHue(AtWorld(*camera, {1, 0, -0.5f}), kGreen));
}

TEST_F(BatchDrawTest, BlendedShapesOfOneMeshStillBlendFarToNear) {
    // Made near first: the far red one must still be drawn first, the near blue one over it.
    Shape(PrimitiveType::Quad, {0, 0, -1}, Material(Color(0, 0, 1, 0.5f)));
    Shape(PrimitiveType::Quad, {0, 0, 1}, Material(Color(1, 0, 0, 0.5f)));
    Draw();
    // Both quads fit in one call, so the order must hold among the instances inside it.
    EXPECT_EQ(renderer->Stats().drawCalls, 1);
    // Half of each layer covers what lies behind. Sky under red gives (0.55, 0.05, 0.15), and blue
    // over that gives (0.275, 0.025, 0.575). The wrong order would end at (0.525, 0.025, 0.325),
    // red instead of blue.
    const Color far{kSky.r * 0.5f + 0.5f, kSky.g * 0.5f, kSky.b * 0.5f};
    const Color want{far.r * 0.5f, far.g * 0.5f, far.b * 0.5f + 0.5f};
    const Rgba at = AtWorld(*camera, {0, 0, -1});
    EXPECT_TRUE(Near(at, want, 8)) << Describe(at);
}

TEST_F(BatchDrawTest, StatsCountTheFrameAndACaptureHoldsItsTriangles) {
    const auto red = Material(kRed);
    for (int i = 0; i < 3; ++i)
        Shape(PrimitiveType::Box, {static_cast<float>(i) * 2 - 2, 0, 0}, red);
    std::vector<FlatVertex> captured;
    // The renderer writes into this local vector until it is given nullptr, so the capture must be
    // stopped before the vector goes out of scope.
    renderer->CaptureTriangles(&captured);
    Draw();
    renderer->CaptureTriangles(nullptr);
    EXPECT_EQ(renderer->Stats().triangles, 3 * kBoxTriangles);
    EXPECT_GT(renderer->Stats().frameMilliseconds, 0);
    // Three vertices per triangle, 108 in all. This is an ASSERT because front() below needs a
    // vector that isn't empty.
    ASSERT_EQ(captured.size(), static_cast<std::size_t>(3 * kBoxTriangles * 3));
    // The middle box's front face lies around the middle of the screen, in clip coordinates.
    int central = 0;
    // Dividing by w turns clip coordinates into the -1 to 1 range of the screen, where 0.2 is a
    // tenth of its full width or height to either side of the centre.
    for (const FlatVertex& v : captured)
        if (std::fabs(v.x / v.w) < 0.2f && std::fabs(v.y / v.w) < 0.2f) ++central;
    EXPECT_GT(central, 0);
    EXPECT_NEAR(captured.front().r, kRed.r, 1e-6);
    Draw();
    EXPECT_EQ(captured.size(), static_cast<std::size_t>(3 * kBoxTriangles * 3)) << "not written once stopped";
}

TEST_F(BatchDrawTest, AGlErrorIsRecordedInDebugBuildsAndTakenOnce) {
#ifdef NDEBUG
    GTEST_SKIP() << "GL errors are recorded in debug builds only";
#else
    EXPECT_TRUE(renderer->DebugOutput()) << "Mesa has KHR_debug";
    Draw();
    // An ordinary frame must leave no errors, so those found later stem from the bad glEnable.
    EXPECT_TRUE(renderer->TakeGlErrors().empty());
    glEnable(0x1234);  // no such capability
    Draw();
    const std::vector<std::string> errors = renderer->TakeGlErrors();
    EXPECT_FALSE(errors.empty());
    EXPECT_TRUE(renderer->TakeGlErrors().empty()) << "taken errors are cleared";
#endif
}

// The widget kit: a panel's sprites, plain rectangles and text share draws.
using WidgetBatchTest = WidgetScreenTest;

// Depths run from 0 to 17 with the kind of widget changing at every step. A renderer that started
// a new call for each change of kind would need 18 instead of one.
TEST_F(WidgetBatchTest, APanelDrawsInOneCallPerClipAndTheClipStillCuts) {
    auto texture = std::make_shared<engine::Texture>("atlas", 2, 2);
    // Four pixels of four bytes, all 255: opaque white, so a sprite shows just its own tint.
    ASSERT_TRUE(texture->SetPixels(std::vector<std::uint8_t>(16, 255)));
    auto atlas = std::make_shared<ui::UIAtlas>("Hud");
    atlas->texture = texture;
    atlas->AddSprite("white");
    // Buttons of the atlas, plain bars and labels, interleaved in depth.
    for (int i = 0; i < 6; ++i) {
        // Columns stand 50 apart and widgets are 40 wide, leaving gaps of 10. The sample at (-100,
        // 40) falls in such a gap and also between the buttons and the bars.
        const float x = static_cast<float>(i) * 50 - 125;
        auto* button = Add<ui::UISprite>(root, "w", {x, 60, 0}, 40, 30, kBlue, i * 3);
        button->atlas = atlas;
        button->spriteName("white");
        Add<ui::UISprite>(root, "w", {x, 20, 0}, 40, 10, kGreen, i * 3 + 1);
        auto* label = Add<ui::UILabel>(root, "w", {x, -10, 0}, 40, 24, Color(1, 1, 1, 1), i * 3 + 2);
        label->text("A" + std::to_string(i));
        label->fontSize = 18;
    }
    Draw();
    EXPECT_EQ(renderer->Stats().widgets, 18);
    EXPECT_EQ(renderer->Stats().drawCalls, 1);
    EXPECT_TRUE(Near(At(-125, 60), kBlue));
    EXPECT_TRUE(Near(At(-125, 20), kGreen));
    EXPECT_TRUE(Near(At(-100, 40), Color(0, 0, 0, 1))) << "between the rows";

    // A clipping panel above: its strip is cut at its region, and it adds one draw.
    GameObject* clipObject = GameObject::Create("clip");
    clipObject->GetTransform()->SetParent(root->GetTransform(), false);
    clipObject->GetTransform()->SetLocalPosition({0, -50, 0});
    auto* clip = clipObject->AddComponent<ui::UIPanel>();
    clip->depth(1);
    clip->clipping = ui::UIPanel::Clipping::SoftClip;
    // Centre and size, not corner and size: around the panel's origin it spans x -50 to 50 and y
    // -60 to -40 on screen. The strip would reach from -150 to 150, so x 40 shows it and x 60 does
    // not.
    clip->baseClipRegion = {0, 0, 100, 20};
    Add<ui::UISprite>(clipObject, "w", {}, 300, 10, kRed, 0);
    auto* clippedLabel = Add<ui::UILabel>(clipObject, "w", {100, 0, 0}, 60, 20, Color(1, 1, 1, 1), 1);
    clippedLabel->text("cut");
    Draw();
    EXPECT_EQ(renderer->Stats().drawCalls, 2);
    EXPECT_TRUE(Near(At(40, -50), kRed)) << "inside the region";
    EXPECT_TRUE(Near(At(60, -50), Color(0, 0, 0, 1))) << "cut beyond it: " << Describe(At(60, -50));
    int ink = 0;
    // Scans the label's whole area, 60 by 20 around (100, -50). White text or the red strip
    // leaking through would raise the red channel.
    for (int x = 70; x < 130; ++x)
        for (int y = -60; y < -40; ++y)
            ink += At(static_cast<float>(x), static_cast<float>(y)).r > 60 ? 1 : 0;
    EXPECT_EQ(ink, 0) << "the label outside the region is cut whole";
}

TEST_F(WidgetBatchTest, AnotherTextureStartsANewDraw) {
    auto textureOf = [](std::uint8_t red) {
        auto t = std::make_shared<engine::Texture>("t", 1, 1);
        EXPECT_TRUE(t->SetPixels({red, 0, 0, 255}));
        auto atlas = std::make_shared<ui::UIAtlas>("A");
        atlas->texture = t;
        atlas->AddSprite("all");
        return atlas;
    };
    const auto a = textureOf(255), b = textureOf(128);
    const std::shared_ptr<ui::UIAtlas> order[] = {a, b, a};
    for (int i = 0; i < 3; ++i) {
        auto* s = Add<ui::UISprite>(root, "w", {static_cast<float>(i) * 60 - 60, 0, 0}, 40, 40,
                                    Color(1, 1, 1, 1), i);
        s->atlas = order[i];
        s->spriteName("all");
    }
    Draw();
    // The sprites don't overlap, yet sorting them by texture to save a call is not allowed: depth
    // order decides.
    EXPECT_EQ(renderer->Stats().drawCalls, 3) << "drawn in depth order, so a, b, a";
    EXPECT_TRUE(Near(At(-60, 0), Color(1, 0, 0, 1)));
    EXPECT_TRUE(Near(At(0, 0), ToRgba(Color(128 / 255.0f, 0, 0, 1))));
    EXPECT_TRUE(Near(At(60, 0), Color(1, 0, 0, 1)));
}

}  // namespace
}  // namespace render::testing
