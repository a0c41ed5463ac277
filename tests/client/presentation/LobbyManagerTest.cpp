// The lobby stage: the result camera's presets per mode, the camera parked on the stage, the own
// model's poses and turns, win or defeat by rank, the creation model and the render texture's
// viewport.
#include "client/presentation/LobbyManager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "client/flow/AccountManager.h"
#include "client/flow/RoundManager.h"
#include "client/presentation/CameraManager.h"
#include "client/presentation/WorldCameraMatchSource.h"
#include "tests/client/presentation/ModelFixture.h"

namespace client::model_test {
namespace {

using engine::Vector3;

// Checks each component by itself, so a failure shows which axis is off.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The yaw of a transform in degrees, in (-180, 180].
float Yaw(const engine::Transform* t) {
    float y = t->EulerAngles().y;
    // Brings angles that mean the same turn to one value: 340 becomes -20, 200 becomes -160 and
    // exactly -180 becomes 180.
    while (y > 180)
        y -= 360;
    while (y <= -180)
        y += 360;
    return y;
}

// Builds a small stage by hand from empty objects, so that every expected position and yaw follows
// from the numbers set here. The tests drive the LobbyManager and then read the stage, the main
// camera and the own model that the PlayerManager holds.
class LobbyStageTest : public ModelFixture {
protected:
    // The local position the result camera is built with; the home mode must bring it back here
    // after any other preset.
    static constexpr Vector3 kOrigin{-6, 1.5f, 6};
    // Expected yaws are offsets from this one: 160 - 20 = 140 at home, 160 - 15 = 145 in the ready
    // and result modes.
    static constexpr float kAnchorYaw = 160;

    void SetUp() override {
        ModelFixture::SetUp();
        // The account is reached through a singleton rather than made by the fixture, so TearDown
        // sets the id back to 0.
        AccountManager::Instance()->PID = 42;
        round = engine::GameObject::Create("RoundManager")->AddComponent<RoundManager>();
        camera = engine::GameObject::Create("CameraRig")->AddComponent<CameraManager>();
        camera->matchSource = std::make_shared<WorldCameraMatchSource>();
        auto* stageObject = engine::GameObject::Create("Lobby");
        // The stage starts hidden, so a test that finds it active knows that a mode switched it
        // on.
        stageObject->SetActive(false);
        stage = stageObject->AddComponent<ObjectLobby>();
        const auto child = [&](const char* name) {
            auto* c = engine::GameObject::Create(name);
            c->GetTransform()->SetParent(stageObject->GetTransform(), false);
            return c;
        };
        anchor = child("PlayerPos")->GetTransform();
        anchor->SetPosition({1, 0, 2});
        anchor->SetEulerAngles({0, kAnchorYaw, 0});
        cameraPoint = child("MainLobbyCameraPos")->GetTransform();
        cameraPoint->SetPosition({0, 3, -8});
        resultCamera = child("ResultCamera");
        resultCamera->GetTransform()->SetLocalPosition(kOrigin);
        decoration = child("Decoration");
        readyBG = child("ReadyBG");
        stage->m_trPlayerPos = anchor;
        stage->m_trMainLobbyCameraPos = cameraPoint;
        stage->m_objResultCamera = resultCamera;
        stage->m_objLobby = decoration;
        stage->m_objInGameReadyBG = readyBG;
        stage->m_Left = child("Left")->GetTransform();
        stage->m_Left->SetPosition({-2, 0, 0});
        lobby = engine::GameObject::Create("LobbyManager")->AddComponent<LobbyManager>();
        lobby->m_objLobby = stage;
    }
    void TearDown() override {
        AccountManager::Instance()->PID = 0;
        ModelFixture::TearDown();
    }
    Vector3 ResultCam() const { return resultCamera->GetTransform()->LocalPosition(); }
    RunPlayerModel* My() const { return manager->LobbyPlayerMy(); }
    // Hands the round manager an end notice with this rank. It changes no pose by itself: the next
    // SetInGameResult reads the rank.
    void EndWithRank(int rank) {
        RoundManager::NotifyEndGame packet;
        packet.Rank = static_cast<std::uint8_t>(rank);
        round->SetEndGameResult(packet, false);
    }

    RoundManager* round = nullptr;
    CameraManager* camera = nullptr;
    ObjectLobby* stage = nullptr;
    LobbyManager* lobby = nullptr;
    engine::Transform* anchor = nullptr;
    engine::Transform* cameraPoint = nullptr;
    engine::GameObject* resultCamera = nullptr;
    engine::GameObject* decoration = nullptr;
    engine::GameObject* readyBG = nullptr;
};

TEST_F(LobbyStageTest, EveryModeShowsTheStageWithItsCameraPresetAndParksTheMainCamera) {
    struct Case {
        const char* mode;
        std::function<void()> apply;
        Vector3 preset;
    };
    // Home comes last on purpose: by then three presets have moved the camera, so reaching kOrigin
    // means the built position was remembered.
    const Case cases[] = {
        {"ready", [&] { lobby->SetInGameReady(); }, {-6.61f, 2, 6.35f}},
        {"result", [&] { lobby->SetInGameResult(); }, {-6.09f, 2, 6.06f}},
        {"outfit", [&] { lobby->OpenCustomizeUIPopup(); }, {-5.37f, 1.76f, 5.33f}},
        {"home", [&] { lobby->OpenMainUIPopup(false); }, kOrigin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        stage->Clear();
        // Moved far off before every mode, so arriving at (0, 3, -8) must be the work of this mode
        // and not of the one before it.
        camera->GetTransform()->SetPosition({50, 50, 50});
        c.apply();
        EXPECT_TRUE(stage->GetGameObject()->ActiveSelf());
        ExpectNear(ResultCam(), c.preset);
        EXPECT_TRUE(resultCamera->ActiveSelf());
        EXPECT_FALSE(decoration->ActiveSelf());
        EXPECT_FALSE(readyBG->ActiveSelf());
        EXPECT_EQ(camera->GetCameraState(), CameraState::Lobby);
        ExpectNear(camera->GetTransform()->Position(), {0, 3, -8});
    }
    EXPECT_EQ(stage->OriginCamPos().x, kOrigin.x) << "the position as built, before the first preset";

    // The 9s reveal which outputs are written. The fixture sets m_Left but no right point, so left
    // takes that position while right is overwritten with zero.
    Vector3 left{9, 9, 9}, right{9, 9, 9};
    float fov = 0;
    EXPECT_EQ(lobby->GetMainLobbyCamPos(left, right, fov), cameraPoint);
    ExpectNear(left, {-2, 0, 0});
    ExpectNear(right, {});
    EXPECT_FLOAT_EQ(fov, 30);
    lobby->Clear();
    EXPECT_FALSE(stage->GetGameObject()->ActiveSelf());
    EXPECT_EQ(My(), nullptr) << "the own lobby model is removed";
}

TEST_F(LobbyStageTest, TheOwnModelStandsOnTheAnchorAndTurnsFromItEachTime) {
    // Opening home twice must give 140 both times; a turn added to the model's current yaw would
    // give 120 the second time.
    for (int i = 0; i < 2; ++i) {
        lobby->OpenMainUIPopup(false);
        ASSERT_NE(My(), nullptr);
        EXPECT_TRUE(My()->GetGameObject()->ActiveSelf());
        ExpectNear(My()->GetTransform()->Position(), {1, 0, 2});
        EXPECT_NEAR(Yaw(My()->GetTransform()), kAnchorYaw - 20, 1e-2f) << "home, opening " << i + 1;
    }
    // The model still stands at 140 from the home screen, so 145 shows that the result turn also
    // starts from the anchor.
    for (int i = 0; i < 2; ++i) {
        lobby->SetInGameResult();
        EXPECT_NEAR(Yaw(My()->GetTransform()), kAnchorYaw - 15, 1e-2f) << "result " << i + 1;
    }
    const RunPlayerModel* before = My();
    // Posing the model as for home would bring it to 140; staying at 145 shows that its last pose
    // was kept.
    lobby->OpenMainUIPopup(true);
    EXPECT_EQ(My(), before) << "the same model";
    EXPECT_NEAR(Yaw(My()->GetTransform()), kAnchorYaw - 15, 1e-2f) << "a target opening leaves the model";
}

TEST_F(LobbyStageTest, DraggingTurnsTheShownLobbyModelByAtMost15DegreesPerCall) {
    manager->SetRotationLobbyPlayer(10);  // no model yet: nothing happens
    lobby->OpenMainUIPopup(false);
    struct Case {
        float drag;
        float turn;
    };
    // From the home yaw of 140, a drag of 10 leads to 130, a drag of 40 is cut to 15 and leads to
    // 115, and -40 leads back to 130. The turn runs against the drag, and none of these yaws comes
    // near 180, so plain subtraction is enough.
    for (const Case c : {Case{10, -10}, Case{40, -15}, Case{-40, 15}}) {
        const float before = Yaw(My()->GetTransform());
        manager->SetRotationLobbyPlayer(c.drag);
        EXPECT_NEAR(Yaw(My()->GetTransform()) - before, c.turn, 1e-2f) << c.drag;
    }
    // Adds the creation model beside the own one. Each has its own rotation call, so turning the
    // created model must leave the own yaw as it was.
    lobby->SetTargetPlayerLobby(0, nullptr);
    RunPlayerModel* created = manager->m_LobbyPlayerTarget.Get();
    ASSERT_NE(created, nullptr);
    const float ownBefore = Yaw(My()->GetTransform());
    const float before = Yaw(created->GetTransform());
    manager->SetRotationLobbyTargetPlayer(5);
    EXPECT_NEAR(Yaw(created->GetTransform()) - before, -5, 1e-2f);
    EXPECT_FLOAT_EQ(Yaw(My()->GetTransform()), ownBefore);
}

TEST_F(LobbyStageTest, TheResultPoseIsWinForTheFirstThreeRanksDefeatOtherwiseAndIdleWithoutANotice) {
    // Has to run before the first EndWithRank, since the idle pose is expected only while no end
    // notice has come in.
    lobby->SetInGameResult();
    ASSERT_NE(My(), nullptr);
    EXPECT_EQ(My()->AniState(), sim::QAnimationState::Idle);
    // Rank 0 follows the winning ranks, which checks the lower bound and also that a win pose
    // gives way to defeat on the same model.
    for (const int rank : {1, 2, 3, 0, 4, 9}) {
        EndWithRank(rank);
        lobby->SetInGameResult();
        EXPECT_EQ(My()->AniState(),
                  rank >= 1 && rank <= 3 ? sim::QAnimationState::Win : sim::QAnimationState::Defeat)
            << rank;
    }
}

TEST_F(LobbyStageTest, TheReadyTurnReachesTheAnchorTurnedBy15DegreesInHalfASecondThenRunsInPlace) {
    lobby->SetInGameReady();
    ASSERT_NE(My(), nullptr);
    // Entering the ready mode has already posed the model, so it is turned to 0 to leave a long
    // way to the target of 145.
    My()->GetTransform()->SetEulerAngles({0, 0, 0});
    ASSERT_TRUE(lobby->TurnLobbyModelToReady());
    // Ten frames are a sixth of a second. The 25 that follow make 35 in all, about 0.58 seconds,
    // just past the half second the turn takes.
    driver.StepFrames(10);
    const float midway = Yaw(My()->GetTransform());
    // The model must have left 0 without having reached 145, which rules out both a turn that
    // never starts and one that jumps.
    EXPECT_GT(std::fabs(midway), 1);
    EXPECT_GT(std::fabs(midway - (kAnchorYaw - 15)), 1) << "still turning after a sixth of a second";
    EXPECT_NE(My()->AniState(), sim::QAnimationState::Run);
    driver.StepFrames(25);
    EXPECT_NEAR(Yaw(My()->GetTransform()), kAnchorYaw - 15, 1e-2f);
    EXPECT_EQ(My()->AniState(), sim::QAnimationState::Run);

    lobby->m_objLobby = nullptr;
    EXPECT_FALSE(lobby->TurnLobbyModelToReady()) << "no stage, no anchor";
}

TEST_F(LobbyStageTest, TheCreationModelHidesTheOwnOneAndASecondCallReturnsTheSameModel) {
    lobby->OpenMainUIPopup(false);
    RunPlayerModel* own = My();
    ASSERT_NE(own, nullptr);
    lobby->SetTargetPlayerLobby(0, nullptr);
    RunPlayerModel* created = manager->m_LobbyPlayerTarget.Get();
    ASSERT_NE(created, nullptr);
    EXPECT_FALSE(own->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(created->GetGameObject()->ActiveSelf());
    // The second request names an outfit, yet it must hand back the model already made rather than
    // build another.
    const std::vector<std::int32_t> parts{1001};
    EXPECT_EQ(manager->GetLobbyTargetPlayerModel(0, &parts), created);

    // A Ref turns false once its object is destroyed, which the raw pointer cannot tell.
    engine::Ref<RunPlayerModel> gone(created);
    lobby->CloseMainUIPopup(false);
    EXPECT_TRUE(gone) << "kept unless asked to clear";
    lobby->CloseMainUIPopup(true);
    // One frame passes before the check, so that a removal finished at the end of a frame counts
    // too.
    driver.Step(1.0f / 60);
    EXPECT_FALSE(gone);
    EXPECT_FALSE(own->GetGameObject()->ActiveSelf()) << "hidden until the home screen opens";
    lobby->OpenMainUIPopup(false);
    EXPECT_TRUE(own->GetGameObject()->ActiveSelf());
}

TEST_F(LobbyStageTest, WithoutAStageEveryPlaceIsZeroAndTheModelIsPosedWhereItStands) {
    lobby->m_objLobby = nullptr;
    EXPECT_EQ(lobby->TrPlayerPos(), nullptr);
    EXPECT_EQ(lobby->ObjLobby(), nullptr);
    ExpectNear(lobby->PlayerPos(), {});
    // Without a stage the outputs must keep these values, unlike the case with a stage, where a
    // missing right point is written as zero.
    Vector3 left{9, 9, 9}, right{9, 9, 9};
    float fov = 7;
    EXPECT_EQ(lobby->GetMainLobbyCamPos(left, right, fov), nullptr);
    ExpectNear(left, {9, 9, 9});
    EXPECT_EQ(fov, 7);
    // Comes before the result mode, because that one does make the model and would hide whether
    // the ready mode had made it.
    lobby->SetInGameReady();
    EXPECT_EQ(My(), nullptr) << "the ready stage needs a stage";
    lobby->SetInGameResult();
    ASSERT_NE(My(), nullptr);
    EXPECT_TRUE(My()->GetGameObject()->ActiveSelf());
}

TEST(LobbyRenderTexture, TheViewportCentresTheAreaAndAMissingTextureGivesTheWholeView) {
    // Only a world for the game object is needed here, so the test makes its own driver and does
    // without the model fixture.
    engine::HeadlessDriver driver;
    auto* lobby = engine::GameObject::Create("LobbyManager")->AddComponent<LobbyManager>();
    EXPECT_EQ(lobby->GetRenderTexture(512, 256), (engine::Rect{0, 0, 1, 1}));
    lobby->m_RenderTexture = std::make_shared<engine::RenderTexture>(1024, 1024);
    struct Case {
        int w, h;
        engine::Rect rect;
    };
    // The size is the area's share of the texture and the offset is half of what remains: 512 /
    // 1024 = 0.5 wide gives x = 0.25, and 256 / 1024 = 0.25 high gives y = 0.375. An empty area
    // shrinks to the centre point.
    const Case cases[] = {
        {512, 256, {0.25f, 0.375f, 0.5f, 0.25f}}, {1024, 1024, {0, 0, 1, 1}}, {0, 0, {0.5f, 0.5f, 0, 0}}};
    for (const Case& c : cases) {
        const engine::Rect r = lobby->GetRenderTexture(c.w, c.h);
        EXPECT_FLOAT_EQ(r.x, c.rect.x);
        EXPECT_FLOAT_EQ(r.y, c.rect.y);
        EXPECT_FLOAT_EQ(r.width, c.rect.width);
        EXPECT_FLOAT_EQ(r.height, c.rect.height);
    }
}

}  // namespace
}  // namespace client::model_test
