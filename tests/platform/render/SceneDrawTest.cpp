/*
 * Builds small scenes of shapes, particles and lines, draws them offscreen and checks the colour
 * of chosen pixels. The helpers create game objects and return raw component pointers, which the
 * tests go on changing between frames. A change shows only after the next Draw, because the
 * samplers read the stored image of the last frame. A world point is projected through a camera to
 * find its pixel, so a check depends on that camera's pose and rect as well as on the scene.
 * Shapes are unlit unless a test asks otherwise, so the expected colour is simply the material's
 * own.
 */
#include <gtest/gtest.h>

#include "platform/engine/Layers.h"
#include "platform/engine/Light.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Renderer.h"
#include "tests/platform/render/OffscreenFixture.h"

namespace render::testing {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector3;

// Near has to tell these three colours apart: red and green each lead in their own channel, and
// the sky's blue of 0.3 against 0.1 is about 51 steps of 255, far beyond the tolerance of 6.
constexpr Color kSky{0.1f, 0.1f, 0.3f, 1};
constexpr Color kRed{0.9f, 0.1f, 0.1f, 1};
constexpr Color kGreen{0.1f, 0.8f, 0.1f, 1};

class SceneDrawTest : public OffscreenTest {
protected:
    engine::Camera* MakeCamera(const char* name, Vector3 at, Color background, float depth = 0) {
        GameObject* go = GameObject::Create(name);
        go->GetTransform()->SetPosition(at);
        auto* c = go->AddComponent<engine::Camera>();
        c->backgroundColor = background;
        c->depth = depth;
        return c;
    }
    // Each call makes a material of its own, so recolouring one shape leaves the others alone
    // until a test makes them share. The default shader ignores lights, which keeps the pixel
    // equal to `color`.
    engine::MeshRenderer* MakeShape(const char* name, engine::PrimitiveType type, Vector3 at, Color color,
                                    const char* shader = "Unlit") {
        GameObject* go = GameObject::Create(name);
        go->GetTransform()->SetPosition(at);
        auto* r = go->AddComponent<engine::MeshRenderer>();
        r->mesh.type = type;
        auto m = std::make_shared<engine::Material>(engine::Shader::Find(shader), name);
        m->SetColor("_Color", color);
        r->sharedMaterial(m);
        return r;
    }
};

TEST_F(SceneDrawTest, APrimitiveShowsWhereTheCameraSeesItAndNowhereElse) {
    engine::Camera* cam = MakeCamera("cam", {0, 0, -5}, kSky);
    MakeShape("box", engine::PrimitiveType::Box, {0, 0, 0}, kRed);
    Draw();
    EXPECT_TRUE(Near(AtWorld(*cam, {0, 0, 0}), kRed)) << Describe(AtWorld(*cam, {0, 0, 0}));
    EXPECT_TRUE(Near(AtWorld(*cam, {0.4f, 0.4f, -0.5f}), kRed)) << "near the front face's corner";
    // Perspective matters to the margin: for a box 1 wide, the ray to x = 0.8 at z = 0 crosses the
    // front plane z = -0.5 at 0.8 * 4.5 / 5 = 0.72, still clear of the edge at 0.5.
    EXPECT_TRUE(Near(AtWorld(*cam, {0.8f, 0, 0}), kSky)) << "beside the box";
    EXPECT_TRUE(Near(AtScreen(2, 2), kSky));
    EXPECT_EQ(renderer->Stats().cameras, 1);
    EXPECT_EQ(renderer->Stats().renderers, 1);
}

struct ShapeCase {
    const char* name;
    engine::PrimitiveType type;
    Vector3 size;
    Vector3 inside;   // a point of the scene the shape must cover
    Vector3 outside;  // a point inside its bounding box that it must leave empty
};

class Shapes : public SceneDrawTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(Shapes, EachPlaceholderCoversItsShape) {
    const ShapeCase& c = GetParam();
    engine::Camera* cam = MakeCamera("cam", {0, 0, -6}, kSky);
    engine::MeshRenderer* r = MakeShape(c.name, c.type, {}, kGreen);
    // The size is set after the shape is made but before the first Draw, so no frame shows the
    // default size.
    r->mesh.size = c.size;
    Draw();
    EXPECT_TRUE(Near(AtWorld(*cam, c.inside), kGreen)) << Describe(AtWorld(*cam, c.inside));
    EXPECT_TRUE(Near(AtWorld(*cam, c.outside), kSky)) << Describe(AtWorld(*cam, c.outside));
}

// The case name becomes the suffix of the test's name, so it must be unique and hold only letters,
// digits and underscores. For the sphere of radius 1, (0.5, 0.5) is 0.71 from the centre and (0.9,
// 0.9) is 1.27. The capsule's upper cap is centred at y = 1 with radius 0.5, and (0.45, 1.45) is
// 0.64 from that centre.
INSTANTIATE_TEST_SUITE_P(
    Cases, Shapes,
    ::testing::Values(
        // A sphere leaves its bounding box's corners empty.
        ShapeCase{"Sphere", engine::PrimitiveType::Sphere, {2, 2, 2}, {0.5f, 0.5f, 0}, {0.9f, 0.9f, 0}},
        // A capsule 1 wide and 3 tall: its body reaches y = 1.2, its rounded end leaves the corner.
        ShapeCase{
            "Capsule", engine::PrimitiveType::Capsule, {1, 3, 1}, {0, 1.2f, -0.5f}, {0.45f, 1.45f, -0.5f}},
        ShapeCase{
            "Cylinder", engine::PrimitiveType::Cylinder, {1, 2, 1}, {0.4f, 0.9f, -0.5f}, {0.6f, 0.5f, -0.5f}},
        // A quad in the xy plane; a ring lies flat, so a quad of it is seen only from above.
        ShapeCase{"Quad", engine::PrimitiveType::Quad, {2, 1, 1}, {0.9f, 0.4f, 0}, {0.9f, 0.6f, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneDrawTest, ARingSeenFromAboveIsHollow) {
    engine::Camera* cam = MakeCamera("cam", {0, 6, 0}, kSky);
    // Pitched by 90 degrees the camera looks straight down, so the flat ring faces it instead of
    // being seen edge on.
    cam->GetTransform()->SetEulerAngles({90, 0, 0});
    engine::MeshRenderer* ring = MakeShape("ring", engine::PrimitiveType::Ring, {}, kGreen);
    // Four across gives an outer radius of 2: the samples at 1.75 fall on the band, one along x
    // and one along z, and the one at 2.3 falls beyond it.
    ring->mesh.size = {4, 1, 4};
    ring->mesh.thickness = 0.25f;
    Draw();
    EXPECT_TRUE(Near(AtWorld(*cam, {1.75f, 0, 0}), kGreen));
    EXPECT_TRUE(Near(AtWorld(*cam, {0, 0, -1.75f}), kGreen));
    EXPECT_TRUE(Near(AtWorld(*cam, {0, 0, 0}), kSky)) << "the middle is open";
    EXPECT_TRUE(Near(AtWorld(*cam, {2.3f, 0, 0}), kSky));
}

TEST_F(SceneDrawTest, TheCullingMaskHidesALayerAndZeroDrawsOnlyTheClear) {
    engine::Camera* cam = MakeCamera("cam", {0, 0, -5}, kSky);
    engine::MeshRenderer* player = MakeShape("player", engine::PrimitiveType::Sphere, {-1, 0, 0}, kRed);
    player->GetGameObject()->SetLayer(engine::Layers::NameToLayer("Player"));
    engine::MeshRenderer* wall = MakeShape("wall", engine::PrimitiveType::Box, {1, 0, 0}, kGreen);
    wall->GetGameObject()->SetLayer(engine::Layers::NameToLayer("Wall"));
    Draw();
    EXPECT_TRUE(Near(AtWorld(*cam, {-1, 0, 0}), kRed));
    EXPECT_TRUE(Near(AtWorld(*cam, {1, 0, 0}), kGreen));
    // The complement keeps every layer bit but Player's, so the wall goes on being drawn.
    cam->cullingMask = ~engine::Layers::GetMask({"Player"});
    Draw();
    EXPECT_TRUE(Near(AtWorld(*cam, {-1, 0, 0}), kSky)) << "the Player layer is culled";
    EXPECT_TRUE(Near(AtWorld(*cam, {1, 0, 0}), kGreen));
    // With no layer left the camera still runs and clears to its background, which is why the
    // pixel is sky and the renderer count is zero.
    cam->cullingMask = 0;
    Draw();
    EXPECT_TRUE(Near(AtWorld(*cam, {1, 0, 0}), kSky));
    EXPECT_EQ(renderer->Stats().renderers, 0);
}

TEST_F(SceneDrawTest, DisabledRenderersAndInactiveObjectsAreNotDrawn) {
    engine::Camera* cam = MakeCamera("cam", {0, 0, -5}, kSky);
    engine::MeshRenderer* a = MakeShape("a", engine::PrimitiveType::Box, {-1, 0, 0}, kRed);
    engine::MeshRenderer* b = MakeShape("b", engine::PrimitiveType::Box, {1, 0, 0}, kRed);
    // The two ways of hiding are tested side by side: the flag of one component, and the active
    // state of the whole object.
    a->enabled = false;
    b->GetGameObject()->SetActive(false);
    Draw();
    EXPECT_TRUE(Near(AtWorld(*cam, {-1, 0, 0}), kSky));
    EXPECT_TRUE(Near(AtWorld(*cam, {1, 0, 0}), kSky));
}

TEST_F(SceneDrawTest, CamerasDrawInDepthOrderIntoTheirRects) {
    engine::Camera* back = MakeCamera("back", {0, 0, -5}, kSky, 0);
    engine::Camera* front = MakeCamera("front", {0, 0, -5}, kGreen, 1);
    // The rect is x, y, width and height as fractions of the screen, so this camera owns columns
    // 160 to 319 of 320. With an empty culling mask it adds nothing but its green clear.
    front->rect = {0.5f, 0, 0.5f, 1};
    front->cullingMask = 0;
    MakeShape("box", engine::PrimitiveType::Box, {-1.5f, 0, 0}, kRed);
    Draw();
    EXPECT_TRUE(Near(AtScreen(10, 90), kSky)) << "the left half is the first camera's";
    EXPECT_TRUE(Near(AtScreen(310, 90), kGreen)) << "the second clears its right half over it";
    EXPECT_TRUE(Near(AtWorld(*back, {-1.5f, 0, 0}), kRed));
    // Lower depth draws later? No: swap the depths and the first camera covers the second.
    front->rect = {0, 0, 1, 1};
    // At -1 this camera now comes before the one at 0, whose full-screen sky clear then paints
    // over the green.
    front->depth = -1;
    Draw();
    EXPECT_TRUE(Near(AtScreen(310, 90), kSky));
    // A camera that clears only depth draws over what the others drew.
    front->depth = 2;
    // Without a colour clear its green background is never painted, so the sky left by the other
    // camera must remain at the right edge. The masks are swapped as well, so the red box can only
    // have come from this camera.
    front->clearFlags = engine::Camera::ClearFlags::Depth;
    front->cullingMask = -1;
    back->cullingMask = 0;
    Draw();
    EXPECT_TRUE(Near(AtScreen(310, 90), kSky));
    EXPECT_TRUE(Near(AtWorld(*front, {-1.5f, 0, 0}), kRed));
}

TEST_F(SceneDrawTest, InstanceMaterialsColourOneRendererAndSharedOnesAll) {
    engine::Camera* cam = MakeCamera("cam", {0, 0, -5}, kSky);
    engine::MeshRenderer* a = MakeShape("a", engine::PrimitiveType::Box, {-1, 0, 0}, kRed);
    engine::MeshRenderer* b = MakeShape("b", engine::PrimitiveType::Box, {1, 0, 0}, kRed);
    // Both boxes now refer to one material. Asking for `material()` on the next line gives the
    // first box its own copy, so turning that green leaves the second one red.
    b->sharedMaterial(a->sharedMaterial());
    a->material()->SetColor("_Color", kGreen);
    Draw();
    EXPECT_TRUE(Near(AtWorld(*cam, {-1, 0, 0}), kGreen));
    EXPECT_TRUE(Near(AtWorld(*cam, {1, 0, 0}), kRed));
    // Writing through the shared material reaches the second box only, as the first has already
    // left it.
    b->sharedMaterial()->SetColor("_Color", Color(0.1f, 0.1f, 0.9f));
    // A transparent overlay material appended on top tints what is under it.
    auto overlay = std::make_shared<engine::Material>(engine::Shader::Find("Overlay"), "hit");
    // Half-transparent white over the green box gives 0.5 * 1 + 0.5 * (0.1, 0.8, 0.1) = (0.55,
    // 0.9, 0.55), the colour expected below. It also shows that the first box kept its green when
    // the shared material turned blue.
    overlay->SetColor("_BaseColor", Color(1, 1, 1, 0.5f));
    a->AddMaterial(overlay);
    Draw();
    EXPECT_TRUE(Near(AtWorld(*cam, {1, 0, 0}), Color(0.1f, 0.1f, 0.9f)));
    EXPECT_TRUE(Near(AtWorld(*cam, {-1, 0, 0}), Color(0.55f, 0.9f, 0.55f), 8))
        << Describe(AtWorld(*cam, {-1, 0, 0}));
    // A lit material under a light is darker on the side away from it.
    engine::MeshRenderer* lit =
        MakeShape("lit", engine::PrimitiveType::Sphere, {0, 1.5f, 0}, Color(1, 1, 1), "Lit");
    (void)lit;
    GameObject* sun = GameObject::Create("sun");
    sun->GetTransform()->SetEulerAngles({0, 90, 0});  // shining along +x
    sun->AddComponent<engine::Light>();
    Draw();
    // The two points mirror each other in x, so only the light can make them differ. On a sphere 1
    // across they lie just under the surface facing the camera: 0.35 and 0.3 give a distance of
    // 0.46 from the centre, against a radius of 0.5.
    const Rgba left = AtWorld(*cam, {-0.35f, 1.5f, -0.3f});
    const Rgba right = AtWorld(*cam, {0.35f, 1.5f, -0.3f});
    EXPECT_GT(left.r, right.r + 40) << "lit from the left: " << Describe(left) << " " << Describe(right);
}

TEST_F(SceneDrawTest, ParticlesAndLinesAreDrawn) {
    engine::Camera* cam = MakeCamera("cam", {0, 0, -5}, kSky);
    GameObject* fx = GameObject::Create("fx");
    fx->GetTransform()->SetPosition({-1, 0, 0});
    auto* ps = fx->AddComponent<engine::ParticleSystem>();
    ps->playOnAwake = false;
    // No speed and no emission radius keep the particle exactly at the emitter, where its pixel
    // can be predicted. The burst supplies a single particle, and the zero rate below adds no
    // others.
    ps->startSpeed = 0;
    ps->shapeRadius = 0;
    ps->startSize = 0.5f;
    ps->startColor = kRed;
    ps->bursts.push_back({0, 1});
    ps->rateOverTime = 0;
    fx->AddComponent<engine::ParticleSystemRenderer>()->sharedMaterial(
        std::make_shared<engine::Material>(engine::Shader::Find("Particles")));
    // Since the system does not play by itself, it is advanced by hand so that the burst has
    // happened before the frame is drawn.
    ps->Simulate(0.1f);
    auto* line = GameObject::Create("pull")->AddComponent<engine::LineRenderer>();
    line->positionCount(2);
    line->SetPosition(0, {0.5f, -1, 0});
    line->SetPosition(1, {0.5f, 1, 0});
    // A width of 0.3 around x = 0.5 covers 0.35 to 0.65, so the sample at 0.8 misses the line.
    line->startWidth = line->endWidth = 0.3f;
    auto lineMaterial = std::make_shared<engine::Material>(engine::Shader::Find("Line"));
    lineMaterial->SetColor("_Color", kGreen);
    line->sharedMaterial(lineMaterial);
    Draw();
    EXPECT_TRUE(Near(AtWorld(*cam, {-1, 0, 0}), kRed));
    EXPECT_TRUE(Near(AtWorld(*cam, {-1.4f, 0, 0}), kSky)) << "the particle is 0.5 across";
    EXPECT_TRUE(Near(AtWorld(*cam, {0.5f, 0.5f, 0}), kGreen));
    EXPECT_TRUE(Near(AtWorld(*cam, {0.8f, 0.5f, 0}), kSky));
    EXPECT_EQ(renderer->Stats().renderers, 2);
    // The two renderers use different materials and shaders, yet they must still be merged into a
    // single call.
    EXPECT_EQ(renderer->Stats().drawCalls, 1) << "lines and particles share one stream";
}

}  // namespace
}  // namespace render::testing
