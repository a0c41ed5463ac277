/*
 * Sets up a small running world in which the camera can be tested without a game behind it. The
 * fixture's constructor opens a settings store, registers and loads the scene, and then hands the
 * scripted match to the camera. A test changes the match's fields or moves a player view, calls
 * Step, and reads the result from the rig and camera transforms. The components are reached
 * through plain pointers that the scene builder fills in while the scene loads.
 */
#pragma once
// A rig in the scene "Main" with the camera manager, its shake controller, a clip player, the
// camera below it and the gyroscope controller below that; a scripted match source and a scripted
// player view to follow.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

#include "client/presentation/CameraManager.h"
#include "client/presentation/GyroCameraController.h"
#include "platform/engine/Animation.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SettingsStore.h"
#include "tests/platform/engine/TempDir.h"

namespace client::testing {

// The match as a test scripts it.
class ScriptedMatch : public ICameraMatchSource {
public:
    bool inGamePhase = true;
    bool topView = false;
    std::shared_ptr<const engine::AnimationClip> intro;
    // The intro test sees the clip end once this is 4, so by default a match is already past its
    // intro. An empty optional stands for no predicted frame.
    std::optional<int> gamePlayState = 4;
    // Handed out whichever player is asked about, so it has to be scripted for the followed one.
    std::optional<CameraBallExchange> ball;
    std::map<int, engine::Vector3> positions;  // by entity index
    std::optional<CameraStagePoint> lobbyPoint;
    std::vector<std::uint8_t> layerRooms;
    int visibleIntroCalls = 0;
    bool introVisible = false;

    bool IsInGamePhase() const override { return inGamePhase; }
    bool IsTopView() const override { return topView; }
    std::shared_ptr<const engine::AnimationClip> RoundCamAni() const override { return intro; }
    std::optional<int> PredictedGamePlayState() const override { return gamePlayState; }
    std::optional<CameraBallExchange> BallOfPlayer(lockstep::EntityRef) const override { return ball; }
    // Looks up by index alone; an entity with no scripted position is at the origin.
    engine::Vector3 EntityPosition(lockstep::EntityRef e) const override {
        const auto it = positions.find(e.Index);
        return it == positions.end() ? engine::Vector3{} : it->second;
    }
    void ApplyTargetLayers(std::uint8_t roomID) override { layerRooms.push_back(roomID); }
    std::optional<CameraStagePoint> MainLobbyCamPos() const override { return lobbyPoint; }
    void SetVisibleCameraAni(bool v) override {
        ++visibleIntroCalls;
        introVisible = v;
    }
};

// A player view the camera can follow.
class FakePlayerView : public engine::Behaviour, public ICameraTarget {
public:
    lockstep::EntityRef entity;
    std::uint8_t room = 1;
    engine::Ref<engine::Transform> model;
    lockstep::EntityRef CameraEntity() const override { return entity; }
    std::uint8_t CameraRoomID() const override { return room; }
    engine::Transform* CameraModel() const override { return model.Get(); }
};

// The second member is fixed at 1, so a test can rebuild an equal reference from the index instead
// of keeping the first one.
inline lockstep::EntityRef Entity(int index) {
    return lockstep::EntityRef{index, 1};
}

class CameraFixture {
public:
    CameraFixture() {
        // The store is made current before the scene loads, so it is in place when the components
        // are created.
        store = std::make_unique<engine::SettingsStore>(dir.Path() / "prefs.db");
        engine::SettingsStore::SetCurrent(store.get());
        match = std::make_shared<ScriptedMatch>();
        engine::SceneManager::Register("Main", [this](engine::Scene&) {
            engine::GameObject* rig = engine::GameObject::Create("CameraRig");
            camera = rig->AddComponent<CameraManager>();
            rig->AddComponent<engine::Animation>()->playAutomatically = false;
            shake = rig->AddComponent<CameraShakeController>();
            // Two levels, each 0.5 s long, with magnitudes 0.1 and 0.4. The shake tests depend on
            // these numbers and on 0 and 1 being the only valid levels.
            shake->m_ShakeLevels = {{0.5f, 0.1f}, {0.5f, 0.4f}};
            engine::GameObject* cam = engine::GameObject::Create("Main Camera");
            cam->SetTag("MainCamera");
            cam->GetTransform()->SetParent(rig->GetTransform(), false);
            mainCamera = cam->AddComponent<engine::Camera>();
            // A mask other than zero and post-processing switched on let the lobby test see both
            // go off and come back.
            mainCamera->cullingMask = 0x7;
            mainCamera->renderPostProcessing = true;
            engine::GameObject* gyroObject = engine::GameObject::Create("Gyro");
            gyroObject->GetTransform()->SetParent(cam->GetTransform(), false);
            gyro = gyroObject->AddComponent<GyroCameraController>();
            light = engine::GameObject::Create("InGameLight");
            // Off at first, so that a test can see SetInGame turn it on.
            light->SetActive(false);
            camera->m_InGameLight = light;
        });
        // The builder above runs inside this call, so camera is null until it returns. EXPECT is
        // used because ASSERT returns from the function, which a constructor does not allow.
        EXPECT_TRUE(engine::SceneManager::LoadScene("Main"));
        camera->matchSource = match;
    }

    // The body runs before the members are destroyed, so the current store is unset while the
    // object still exists.
    ~CameraFixture() { engine::SettingsStore::SetCurrent(nullptr); }

    FakePlayerView* MakePlayer(int index, engine::Vector3 at, std::uint8_t room = 1) {
        auto* view =
            engine::GameObject::Create("Player" + std::to_string(index))->AddComponent<FakePlayerView>();
        view->entity = Entity(index);
        view->room = room;
        view->GetTransform()->SetPosition(at);
        return view;
    }
    engine::Transform* Rig() const { return camera->GetTransform(); }
    engine::Transform* Cam() const { return mainCamera->GetTransform(); }
    // A frame lasts 1/60 s, so Step(60) is one second.
    void Step(int frames = 1) { driver.StepFrames(frames); }

    // Members are destroyed in reverse order: the driver goes before the store, and the store
    // before the directory that holds its file. Keep this order when adding members.
    engine::testing::TempDir dir;
    std::unique_ptr<engine::SettingsStore> store;
    engine::HeadlessDriver driver;
    std::shared_ptr<ScriptedMatch> match;
    CameraManager* camera = nullptr;
    CameraShakeController* shake = nullptr;
    engine::Camera* mainCamera = nullptr;
    GyroCameraController* gyro = nullptr;
    engine::GameObject* light = nullptr;
};

// Compares axis by axis without wrapping angles, so an Euler angle must be given in the range the
// engine returns, such as 350 and not -10.
inline void ExpectNear(engine::Vector3 a, engine::Vector3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace client::testing
