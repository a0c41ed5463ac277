// The lobby stage as the client builds it: hidden until a stage mode shows it, its result camera
// framing the own model on the anchor from every preset, facing it, and seeing nothing of a match.
#include "client/presentation/LobbyStage.h"

#include <gtest/gtest.h>

#include <functional>

#include "client/flow/AccountManager.h"
#include "client/flow/RoundManager.h"
#include "client/presentation/CameraManager.h"
#include "client/presentation/LobbyManager.h"
#include "client/presentation/WorldCameraMatchSource.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Layers.h"
#include "tests/client/presentation/ModelFixture.h"

namespace client::model_test {
namespace {

using engine::Vector3;

class BuiltLobbyStage : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        AccountManager::Instance()->PID = 42;
        engine::GameObject::Create("RoundManager")->AddComponent<RoundManager>();
        auto* rig = engine::GameObject::Create("CameraRig")->AddComponent<CameraManager>();
        rig->matchSource = std::make_shared<WorldCameraMatchSource>();
        stage = LobbyStage::Create(nullptr);
        lobby = engine::GameObject::Create("LobbyManager")->AddComponent<LobbyManager>();
        lobby->m_objLobby = stage;
        camera = stage->m_objResultCamera->GetComponent<engine::Camera>();
    }
    void TearDown() override {
        AccountManager::Instance()->PID = 0;
        ModelFixture::TearDown();
    }

    ObjectLobby* stage = nullptr;
    LobbyManager* lobby = nullptr;
    engine::Camera* camera = nullptr;
};

TEST_F(BuiltLobbyStage, TheResultCameraFramesTheModelOnTheAnchorFromEveryPreset) {
    ASSERT_NE(camera, nullptr);
    EXPECT_FALSE(stage->GetGameObject()->ActiveInHierarchy());
    const struct {
        const char* mode;
        std::function<void()> enter;
    } modes[] = {{"home", [&] { lobby->OpenMainUIPopup(false); }},
                 {"ready", [&] { lobby->SetInGameReady(); }},
                 {"result", [&] { lobby->SetInGameResult(); }},
                 {"outfit", [&] { lobby->OpenCustomizeUIPopup(); }}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        m.enter();
        ASSERT_TRUE(camera->GetGameObject()->ActiveInHierarchy());
        EXPECT_FALSE(stage->m_objLobby->ActiveInHierarchy());
        EXPECT_FALSE(stage->m_objInGameReadyBG->ActiveInHierarchy());
        RunPlayerModel* model = manager->LobbyPlayerMy();
        ASSERT_NE(model, nullptr);
        ASSERT_TRUE(model->GetGameObject()->ActiveInHierarchy());
        const Vector3 feet = model->GetTransform()->Position();
        const Vector3 anchor = stage->PlayerPos()->Position();
        EXPECT_NEAR((feet - anchor).Magnitude(), 0, 1e-4f);
        // Feet and head in the picture, the body near its middle.
        const Vector3 low = camera->WorldToViewportPoint(feet);
        const Vector3 high = camera->WorldToViewportPoint(feet + Vector3{0, 2.2f, 0});
        const Vector3 body = camera->WorldToViewportPoint(feet + Vector3{0, LobbyStage::kLookHeight, 0});
        for (const Vector3& p : {low, high}) {
            EXPECT_GT(p.z, 0);
            EXPECT_GT(p.y, 0.02f);
            EXPECT_LT(p.y, 0.98f);
        }
        EXPECT_NEAR(body.x, 0.5f, 0.1f);
        EXPECT_NEAR(body.y, 0.5f, 0.1f);
        // The model shows its front to the camera.
        const Vector3 toCamera = (camera->GetTransform()->Position() - feet).Normalized();
        const Vector3 facing = model->GetTransform()->Forward();
        EXPECT_GT(facing.x * toCamera.x + facing.z * toCamera.z, 0.5f);
    }
    lobby->Clear();
    EXPECT_FALSE(stage->GetGameObject()->ActiveInHierarchy());
    EXPECT_EQ(manager->LobbyPlayerMy(), nullptr);
}

TEST_F(BuiltLobbyStage, TheResultCameraSeesNothingOfAMatchOrOfTheWidgets) {
    lobby->OpenMainUIPopup(false);
    const Vector3 eye = camera->GetTransform()->Position();
    // The match maps lie about the world's origin.
    EXPECT_GT(eye.Magnitude(), camera->farClipPlane + 100);
    EXPECT_EQ(camera->cullingMask & (1 << engine::Layers::NameToLayer("UI")), 0);
    EXPECT_NE(camera->cullingMask & (1 << engine::Layers::NameToLayer("Player")), 0);
    // It draws over the match camera, under the widgets' camera.
    EXPECT_GT(camera->depth, 0);
    EXPECT_LT(camera->depth, 1);
    // The main camera parks on the stage's point, looking the same way.
    Vector3 left, right;
    float fov = 0;
    const engine::Transform* point = lobby->GetMainLobbyCamPos(left, right, fov);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(fov, stage->m_LobbyFOV);
    EXPECT_GT((right - left).Magnitude(), 1);
    const Vector3 ahead = camera->GetTransform()->Forward();
    const Vector3 pointAhead = point->Forward();
    EXPECT_NEAR(ahead.x * pointAhead.x + ahead.y * pointAhead.y + ahead.z * pointAhead.z, 1, 1e-3f);
}

}  // namespace
}  // namespace client::model_test
