/*
 * Draws a small room offscreen through the camera that CameraManager steers, then checks single
 * pixels and where the camera stands. A test picks the view on the scripted match, lets FollowTo
 * walk the player and render, and only then samples colours. World points are projected through
 * that same camera, so a check can fail through a misplaced camera as well as through wrong
 * drawing.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "client/presentation/CameraManager.h"
#include "platform/engine/Material.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Shader.h"
#include "platform/render/Image.h"
#include "tests/client/presentation/CameraFixture.h"
#include "tests/platform/render/OffscreenFixture.h"

namespace client::testing {
namespace {

using engine::Color;
using engine::Vector3;
using render::testing::Describe;
using render::testing::Near;

// The colours lie far apart so that Near can tell which object a pixel shows. The unlit material
// adds no shading, so a pixel can be compared with its constant directly.
constexpr Color kSky{0.15f, 0.15f, 0.35f, 1};
constexpr Color kFloor{0.5f, 0.5f, 0.5f, 1};
constexpr Color kCapsule{0.9f, 0.15f, 0.1f, 1};
constexpr Color kWall{0.1f, 0.3f, 0.9f, 1};

// `at` is local to `parent` if there is one, and a world position otherwise.
engine::MeshRenderer* Shape(const std::string& name, engine::PrimitiveType type, Vector3 at, Vector3 size,
                            Color color, engine::Transform* parent = nullptr) {
    engine::GameObject* go = engine::GameObject::Create(name);
    if (parent) go->GetTransform()->SetParent(parent, false);
    go->GetTransform()->SetLocalPosition(at);
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->mesh.type = type;
    r->mesh.size = size;
    auto m = std::make_shared<engine::Material>(engine::Shader::Find("Unlit"), name);
    m->SetColor("_Color", color);
    r->sharedMaterial(m);
    return r;
}

// A room of a match drawn offscreen from the match camera: a floor, the room's far wall and the
// followed player's capsule walking towards it.
class CameraScreenshotTest : public render::testing::OffscreenTest {
protected:
    void SetUp() override {
        OffscreenTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the scene would be built on a half-prepared target.
        if (HasFatalFailure()) return;
        // Half the thickness below zero puts the floor's top at y = 0, where the player stands.
        Shape("Floor", engine::PrimitiveType::Box, {0, -0.05f, 0}, {40, 0.1f, 40}, kFloor);
        Shape("RoomWall", engine::PrimitiveType::Box, {0, 2, 8}, {16, 4, 0.5f}, kWall);
        player = engine::GameObject::Create("Player")->AddComponent<FakePlayerView>();
        player->entity = Entity(1);
        // Parented to the player, so moving the player moves the capsule; its centre is the point
        // ExpectSceneAround calls `body`.
        Shape("Capsule", engine::PrimitiveType::Capsule, {0, 1, 0}, {1, 2, 1}, kCapsule,
              player->GetTransform());

        engine::GameObject* rig = engine::GameObject::Create("CameraRig");
        engine::GameObject* cam = engine::GameObject::Create("Main Camera");
        cam->GetTransform()->SetParent(rig->GetTransform(), false);
        camera = cam->AddComponent<engine::Camera>();
        camera->backgroundColor = kSky;
        manager = rig->AddComponent<CameraManager>();
        // The rig's editor values: the camera behind and above its pivot.
        manager->m_Offset = {0, 0.45f, -1};
        manager->m_InGameFOV_BackView = 30;
        manager->m_MaxDistance_BackView = 14;
        manager->m_InGameFOV_TopView = 30;
        manager->m_MaxDistance_TopView = 18;
        // The fixture keeps a share of the match so that a test can still change it after the
        // manager holds it.
        match = std::make_shared<ScriptedMatch>();
        manager->matchSource = match;
    }

    // Follows the player for a few frames to `at` and draws the last one.
    void FollowTo(Vector3 at) {
        manager->SetInGame();
        manager->SetTarget(player);
        for (int i = 0; i < 30; ++i) {
            // The factor runs from 1/30 to 1, so the last step lands exactly on `at`; i / 30 would
            // stop a thirtieth short.
            player->GetTransform()->SetPosition(at * (static_cast<float>(i + 1) / 30));
            driver.Step();
        }
        Draw();
        if (const char* dir = std::getenv("GAME_SCREENSHOT_DIR"))
            frame.WritePng(std::string(dir) + "/" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
    }
    render::Rgba At(Vector3 world) const { return AtWorld(*camera, world); }
    void ExpectOnScreen(Vector3 world) const {
        const Vector3 v = camera->WorldToViewportPoint(world);
        // z > 0 is needed because a point behind the camera can still project into the 0 to 1
        // range. A failure here leaves only this helper, and the caller goes on.
        ASSERT_TRUE(v.z > 0 && v.x > 0.02f && v.x < 0.98f && v.y > 0.02f && v.y < 0.98f)
            << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    }
    // The checks common to both views, with the player standing at `at`.
    void ExpectSceneAround(Vector3 at) {
        const Vector3 body = at + Vector3{0, 1, 0};
        ExpectOnScreen(body);
        EXPECT_TRUE(Near(At(body), kCapsule)) << "the followed capsule " << Describe(At(body));
        EXPECT_TRUE(Near(At(at + Vector3{2, 0.01f, 0}), kFloor))
            << "beside it " << Describe(At(at + Vector3{2, 0.01f, 0}));
        // The wall's near face is at 8 - 0.25 = 7.75, so the point lies just in front of it, and 3
        // units sideways keeps the capsule from covering it.
        const Vector3 wall{at.x + 3, 1, 7.7f};
        ExpectOnScreen(wall);
        EXPECT_TRUE(Near(At(wall), kWall)) << "the room wall " << Describe(At(wall));
        EXPECT_FALSE(Near(At(wall), kCapsule));
        const Vector3 centre = camera->WorldToViewportPoint(body);
        EXPECT_NEAR(centre.x, 0.5f, 0.05f) << "the camera keeps the player in the middle";
    }

    FakePlayerView* player = nullptr;
    engine::Camera* camera = nullptr;
    CameraManager* manager = nullptr;
    std::shared_ptr<ScriptedMatch> match;
};

TEST_F(CameraScreenshotTest, BackViewShowsTheCapsuleBeforeTheRoomWall) {
    FollowTo({1, 0, 2});
    ExpectSceneAround({1, 0, 2});
    EXPECT_TRUE(Near(AtScreen(4, kHeight - 4), kSky))
        << "above the wall " << Describe(AtScreen(4, kHeight - 4));
    // The player ends at z = 2, so the eye must be below z = -3.
    const Vector3 eye = camera->GetTransform()->Position();
    EXPECT_LT(eye.z, 2 - 5) << "behind the player";
    EXPECT_GT(eye.y, 3) << "and above it";
}

TEST_F(CameraScreenshotTest, TopViewLooksDownOnTheCapsuleAndTheWall) {
    // Must be set before FollowTo, whose last frame is the one sampled.
    match->topView = true;
    FollowTo({-2, 0, 4});
    ExpectSceneAround({-2, 0, 4});
    EXPECT_GT(camera->GetTransform()->Position().y, 8) << "well above the floor";
    // The rig stays at pivot height 1; the height above 8 comes from the child camera alone.
    EXPECT_FLOAT_EQ(manager->GetTransform()->Position().y, 1);
}

}  // namespace
}  // namespace client::testing
