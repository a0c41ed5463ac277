/*
 * Drives the camera manager through whole frames and checks where the rig and camera end up. Most
 * tests follow one path: script the match, call SetInGame, give the camera a player view with
 * SetTarget, step, then compare transforms or query the camera. Settings that SetInGame reads,
 * such as the top view or the intro clip, are scripted before that call, while ball and play state
 * may change between frames. Table-driven tests cover the choice of the lock-in opponent and the
 * priority of shake levels. The last test swaps the scripted match for the source that reads the
 * game's own flow.
 */
#include "client/presentation/CameraManager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Orientation.h"
#include "tests/client/presentation/CameraFixture.h"

namespace client::testing {
namespace {

using engine::Vector3;

// The camera looks at the rig's pivot from its base direction and distance.
void ExpectLooksAtRig(const CameraFixture& f) {
    const Vector3 toRig = (f.Rig()->Position() - f.Cam()->Position()).Normalized();
    // Both are unit vectors, so the distance plays no part and 2e-3 per axis allows roughly a
    // tenth of a degree.
    ExpectNear(f.Cam()->Forward(), toRig, 2e-3f);
}

TEST(CameraManagerTest, BackViewFollowsAScriptedTargetEveryFrame) {
    CameraFixture f;
    ASSERT_FALSE(f.camera->SetInGame()) << "no intro clip";
    EXPECT_TRUE(f.light->ActiveSelf());
    EXPECT_FLOAT_EQ(f.camera->MaxDistance(), 25);
    FakePlayerView* player = f.MakePlayer(1, {10, 0, -4}, 3);
    f.camera->SetTarget(player);
    EXPECT_EQ(f.camera->GetCameraState(), CameraState::InGame);
    EXPECT_EQ(f.camera->TargetRoomID(), 3);
    EXPECT_EQ(f.match->layerRooms.back(), 3) << "the target room's views go to the highlighted layer";
    EXPECT_TRUE(f.camera->IsTarget(Entity(1)));
    EXPECT_FALSE(f.camera->IsTarget(Entity(2)));
    EXPECT_TRUE(f.camera->IsTarget(player));
    // One frame per point is enough: the rig reaches the player's position plus 3 in height
    // without smoothing, even over the last jump of 6 units in x and 5 in z.
    const Vector3 path[] = {{10, 0, -4}, {11, 0, -3}, {14, 1, 0}, {20, 0, 5}};
    for (Vector3 p : path) {
        player->GetTransform()->SetPosition(p);
        f.Step();
        ExpectNear(f.Rig()->Position(), p + Vector3{0, 3, 0});
        EXPECT_NEAR((f.Cam()->Position() - f.Rig()->Position()).Magnitude(), 25, 1e-3f);
        ExpectLooksAtRig(f);
        EXPECT_TRUE(f.camera->IsViewIn(p)) << "the followed player is on screen";
    }
    f.camera->SetCameraPause(true, false);
    player->GetTransform()->SetPosition({40, 0, 40});
    f.Step();
    ExpectNear(f.Rig()->Position(), Vector3{20, 3, 5});  // paused: the rig stays
    // No frame is stepped after this call, so the catch-up has to happen inside SetCameraPause
    // itself, through its second argument.
    f.camera->SetCameraPause(false, true);
    ExpectNear(f.Rig()->Position(), Vector3{40, 3, 40});  // a forced resume catches up at once
}

TEST(CameraManagerTest, TopViewFollowsOnTheGroundAtAFixedHeightAndAngle) {
    CameraFixture f;
    // Set before SetInGame, which picks the distance for the view: 30 here against 25 for the back
    // view.
    f.match->topView = true;
    f.camera->SetInGame();
    EXPECT_FLOAT_EQ(f.camera->MaxDistance(), 30);
    FakePlayerView* player = f.MakePlayer(1, {5, 2, 5});
    f.camera->SetTarget(player);
    for (Vector3 p : {Vector3{5, 2, 5}, Vector3{-8, 4, 12}}) {
        player->GetTransform()->SetPosition(p);
        f.Step(2);
        // The height stays at 1 although the player stands at 2 and then at 4; only x and z are
        // taken from the player.
        ExpectNear(f.Rig()->Position(), {p.x, 1, p.z});
        ExpectNear(f.Rig()->EulerAngles(), {30, 0, 0}, 1e-2f);
        EXPECT_TRUE(f.camera->IsViewIn(p));
    }
    f.camera->SetCameraPause(true, false);
    // Turns the rig away by hand during the pause, so the next check can pass only if the
    // following frame writes the angle again.
    f.Rig()->SetEulerAngles({0, 90, 0});
    f.Step();
    ExpectNear(f.Rig()->EulerAngles(), {30, 0, 0}, 1e-2f);  // paused or not, the angle is forced
}

TEST(CameraManagerTest, TheFieldOfViewEasesTowardsTheMatchValue) {
    CameraFixture f;
    f.camera->SetInGame();
    f.camera->SetTarget(f.MakePlayer(1, {}));
    f.camera->SetFOV(60);
    f.Step();
    // At 1/60 s per frame the factor is 3/60 = 0.05, so the first frame goes from 60 to 57.9.
    EXPECT_NEAR(f.mainCamera->fieldOfView, 60 + (18 - 60) * 0.05f, 1e-3f) << "by clamp01(3 dt)";
    // Each frame leaves 95% of the gap. After 301 frames the 42 degrees have shrunk to about
    // 0.00001, far inside the tolerance below.
    f.Step(300);
    EXPECT_NEAR(f.mainCamera->fieldOfView, 18, 1e-2f);
}

struct LockinCase {
    const char* name;
    int prev, target, prevPrev;  // entity indices of the ball's exchange; the followed player is 1
    int expected;                // 0: none
};

class LockinOpponent : public ::testing::TestWithParam<LockinCase> {};

TEST_P(LockinOpponent, ComesFromTheBallsExchange) {
    const LockinCase& c = GetParam();
    CameraFixture f;
    f.camera->SetInGame();
    f.camera->CurrentThirdPersionCamType(ThirdPersionCameraType::Lockin);
    f.camera->SetTarget(f.MakePlayer(1, {}));
    // Turns the table's 0 into None, for the scripted exchange as well as for the expected result.
    auto ref = [](int i) { return i ? Entity(i) : lockstep::EntityRef::None; };
    f.match->ball = CameraBallExchange{ref(c.prev), ref(c.target), ref(c.prevPrev), {}};
    // The opponent is read only after a frame has run with the ball in place.
    f.Step();
    EXPECT_EQ(f.camera->LockinEntity(), ref(c.expected));
}

// With player 1 followed, the opponent is the ball's target if 1 hit it last (1, 2, 3 gives 2). It
// is the last hitter if the ball is coming back to 1 and 1 also made the hit before (2, 1, 1 gives
// 2). With 2, 1, 3 the ball is aimed at 1, but 1 did not make the earlier hit, so there is no
// opponent.
INSTANTIATE_TEST_SUITE_P(Table, LockinOpponent,
                         ::testing::Values(LockinCase{"HitLastTurnsToTheBallsTarget", 1, 2, 3, 2},
                                           LockinCase{"TheExchangeComesBackTurnsToThePrevious", 2, 1, 1, 2},
                                           LockinCase{"TargetedButNotInTheExchange", 2, 1, 3, 0},
                                           LockinCase{"NotInvolved", 2, 3, 4, 0},
                                           LockinCase{"NoPlayersYet", 0, 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CameraManagerTest, LockinNeedsAPredictedFrameAndABall) {
    CameraFixture f;
    f.camera->SetInGame();
    f.camera->CurrentThirdPersionCamType(ThirdPersionCameraType::Lockin);
    f.camera->SetTarget(f.MakePlayer(1, {}));
    // This exchange would give opponent 2 by the table above, so None in the first half can come
    // only from the missing play state. The second half restores the state and takes the ball away
    // instead.
    f.match->ball = CameraBallExchange{Entity(1), Entity(2), {}, {}};
    f.match->gamePlayState.reset();
    f.Step();
    EXPECT_EQ(f.camera->LockinEntity(), lockstep::EntityRef::None);
    f.match->gamePlayState = 4;
    f.match->ball.reset();
    f.Step();
    EXPECT_EQ(f.camera->LockinEntity(), lockstep::EntityRef::None);
}

TEST(CameraManagerTest, LockinTurnsTheCameraTowardsTheOpponent) {
    CameraFixture f;
    f.camera->SetInGame();
    f.camera->CurrentThirdPersionCamType(ThirdPersionCameraType::Lockin);
    FakePlayerView* player = f.MakePlayer(1, {0, 0, 0});
    f.camera->SetTarget(player);
    f.match->ball = CameraBallExchange{Entity(1), Entity(2), {}, {}};
    f.match->positions[2] = {-20, 0, 15};
    // This is (-0.8, 0, 0.6), about 53 degrees from the +z axis.
    const Vector3 wanted = Vector3{-20, 0, 15}.Normalized();
    // Drops the height and normalizes again, so the camera's downward pitch does not count in the
    // angle.
    auto flatForward = [&f] {
        const Vector3 fw = f.Cam()->Forward();
        return Vector3{fw.x, 0, fw.z}.Normalized();
    };
    float angle = engine::Angle(flatForward(), wanted);
    // Guards the loop below: if the camera already faced the opponent, a shrinking angle would
    // prove little.
    ASSERT_GT(angle, 30);
    // Fast while far off, slower as it closes in; never overshooting.
    for (int second = 0; second < 4; ++second) {
        f.Step(60);
        const float now = engine::Angle(flatForward(), wanted);
        // Strictly smaller each second, so the turn must still be under way in the fourth second
        // and may neither stall nor swing past and away.
        EXPECT_LT(now, angle) << second;
        angle = now;
    }
    EXPECT_LT(angle, 3.0f);
    // Lock-in holds the rig 2.5 above the player, where the default back view uses 3.
    ExpectNear(f.Rig()->Position(), {0, 2.5f, 0});
    ExpectLooksAtRig(f);
    // With the opponent on the other side it turns back.
    f.match->positions[2] = {20, 0, -15};
    // The new direction is exactly opposite to the first, so the camera has to make nearly a half
    // turn within these four seconds.
    f.Step(240);
    EXPECT_LT(engine::Angle(flatForward(), Vector3{20, 0, -15}.Normalized()), 3.0f);
}

TEST(CameraManagerTest, DragsTurnTheBackViewWithinThePitchClamp) {
    CameraFixture f;
    f.camera->SetInGame();
    f.camera->SetTarget(f.MakePlayer(1, {}));
    f.Step();
    // The camera area is marked as pressed before any drag is sent, here and in the gyroscope
    // test.
    f.camera->SetClickCameraArea(true);
    for (int i = 0; i < 200; ++i) {
        f.camera->UpdateIngameRotate_Default(0, -50);
        // Angles come back in 0 to 360, so a pitch of -30 would read as 330 and fail the limits
        // without the wrap.
        const float pitch = engine::WrapAngle180(f.Rig()->EulerAngles().x);
        ASSERT_LE(pitch, 45.01f);
        ASSERT_GE(pitch, -30.01f);
        f.Step();
    }
    // A negative vertical drag raises the pitch, so 200 of them end at the upper limit of 45; the
    // positive ones below end at -30.
    EXPECT_NEAR(engine::WrapAngle180(f.Rig()->EulerAngles().x), 45, 0.01f);
    for (int i = 0; i < 200; ++i) {
        f.camera->UpdateIngameRotate_Default(10, 80);
        f.Step();
    }
    EXPECT_NEAR(engine::WrapAngle180(f.Rig()->EulerAngles().x), -30, 0.01f);
    const float yaw = f.Rig()->EulerAngles().y;
    f.camera->UpdateIngameRotate_Default(60, 0);
    // 60 units times 30 degrees times 1/60 s gives 30 degrees. No frame is stepped in between,
    // because the drag turns the rig within the call.
    EXPECT_NEAR(engine::WrapAngle180(f.Rig()->EulerAngles().y - yaw), 30.0f / 60 * 60, 0.05f)
        << "60 units of horizontal drag for one frame at 30 degrees per unit per second";
}

TEST(CameraManagerTest, LockinDragsWhileTheGyroscopeSteersTurnOnlyTheYaw) {
    CameraFixture f;
    // The order matters to the setup: the sensor is present and a frame has run before the option
    // is switched on, and steering is requested only once a target is set. The ASSERT below stops
    // the test if steering did not start, since the drag checks would then mean nothing.
    engine::Input::InjectGyroscope(true, engine::Quaternion::Euler({90, 0, 0}));
    f.Step();
    GyroCameraController::OptEnabled(true);
    f.camera->SetInGame();
    f.camera->CurrentThirdPersionCamType(ThirdPersionCameraType::Lockin);
    f.camera->SetTarget(f.MakePlayer(1, {}));
    f.camera->CheckAndEnableGyroEvent();
    ASSERT_TRUE(f.camera->UseGyroSensor());
    f.camera->SetClickCameraArea(true);
    const float yaw = f.Rig()->EulerAngles().y;
    // The drag has both parts, but only the horizontal 20 may show: pitch stays at 0 while yaw
    // moves by more than a degree.
    f.camera->UpdateIngameRotate_Lockin(20, 60);
    EXPECT_NEAR(engine::WrapAngle180(f.Rig()->EulerAngles().x), 0, 1e-3f);
    EXPECT_GT(std::fabs(engine::WrapAngle180(f.Rig()->EulerAngles().y - yaw)), 1);
    f.camera->ExitGyroEvent();
    EXPECT_FALSE(f.camera->UseGyroSensor());
    // The same vertical 60 as before now lowers the pitch, which shows that the gyroscope alone
    // was holding it back.
    f.camera->UpdateIngameRotate_Lockin(0, 60);
    EXPECT_LT(engine::WrapAngle180(f.Rig()->EulerAngles().x), -0.5f)
        << "without the gyroscope the pitch turns";
}

// Shake requests in order and the level that runs afterwards (-1: none).
struct ShakeCase {
    const char* name;
    std::vector<int> levels;
    float gapSeconds;  // between the requests
    int running;
    bool restartedLast;  // the last request started a new shake
};

class ShakeLevels : public ::testing::TestWithParam<ShakeCase> {};

TEST_P(ShakeLevels, FollowTheRunningLevel) {
    const ShakeCase& c = GetParam();
    CameraFixture f;
    bool restarted = false;
    for (int level : c.levels) {
        // The gap also runs before the first request, where nothing is shaking yet, so it matters
        // only from the second request on.
        f.driver.RunFor(c.gapSeconds);
        const bool wasShaking = f.shake->IsShaking();
        const int before = f.shake->RunLevel();
        f.camera->Shake(level);
        // Worked out from the state just before the request and overwritten on each pass, so the
        // last request decides. For levels 0 then 1, the running level 0 is not above 1, giving
        // true; for 1 then 0, level 0 is below the running 1, giving false. The bound 2 is the
        // size of the fixture's table and must change with it.
        restarted = f.shake->IsShaking() && (!wasShaking || level >= before) && level >= 0 && level < 2;
    }
    EXPECT_EQ(f.shake->IsShaking() ? f.shake->RunLevel() : -1, c.running);
    EXPECT_EQ(restarted, c.restartedLast);
}

// A gap of 0.1 s falls inside a 0.5 s shake, while 0.6 s lies past its end, so in that case the
// light level may start after the strong one.
INSTANTIATE_TEST_SUITE_P(Table, ShakeLevels,
                         ::testing::Values(ShakeCase{"LowerIgnoredWhileStrongRuns", {1, 0}, 0.1f, 1, false},
                                           ShakeCase{"StrongRestartsLight", {0, 1}, 0.1f, 1, true},
                                           ShakeCase{"EqualRestarts", {0, 0}, 0.1f, 0, true},
                                           ShakeCase{"AfterTheEndAnyLevelStarts", {1, 0}, 0.6f, 0, true},
                                           ShakeCase{"NegativeRefused", {-1}, 0, -1, false},
                                           ShakeCase{"OutOfTableRefused", {2}, 0, -1, false},
                                           ShakeCase{
                                               "RefusedLevelLeavesTheRunningOne", {0, 7}, 0.1f, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CameraManagerTest, TheShakeOffsetIsAddedOnceAndFallsToZero) {
    CameraFixture f;
    f.camera->SetInGame();
    f.camera->SetTarget(f.MakePlayer(1, {}));
    f.Step();
    // The resting offset, taken with a target that stands still, so later differences come from
    // the shake alone.
    const Vector3 base = f.Cam()->LocalPosition();
    f.camera->Shake(1);
    float largest = 0, last = 1;
    // 20 frames are a third of a second and stay inside the 0.5 s shake. The 20 after the loop
    // carry it past the end, where the offset must be back to zero.
    for (int i = 0; i < 20; ++i) {
        f.Step();
        const float off = (f.Cam()->LocalPosition() - base).Magnitude();
        EXPECT_LE(off, 0.4f + 1e-4f) << "never more than the level's magnitude: no build-up";
        // The offset must equal this frame's noise. If the noise were added to an already shaken
        // position, the two would drift apart.
        EXPECT_NEAR(off, f.camera->ShakeNoise().Magnitude(), 1e-4f);
        largest = std::max(largest, off);
        last = off;
    }
    // More than the light level's magnitude of 0.1, so the strong level really is the one in use.
    EXPECT_GT(largest, 0.1f);
    EXPECT_LT(last, largest);
    f.Step(20);
    ExpectNear(f.Cam()->LocalPosition(), base, 1e-5f);
    EXPECT_EQ(f.camera->ShakeNoise(), Vector3{});
}

TEST(CameraManagerTest, TheIntroHoldsTheCameraUntilTheMatchIsActive) {
    CameraFixture f;
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = "RoundIntro";
    clip->length = 1;
    clip->loop = true;
    f.match->intro = clip;
    f.match->gamePlayState = 3;
    ASSERT_TRUE(f.camera->SetInGame());
    FakePlayerView* player = f.MakePlayer(1, {7, 0, 7});
    f.camera->SetTarget(player);
    // Far from the player at (7, 0, 7), so any following during the intro would show in the rig's
    // position.
    f.Rig()->SetPosition({0, 50, 0});
    f.camera->PlayRoundAnimation();
    EXPECT_TRUE(f.match->introVisible);
    // Three seconds are three rounds of the 1 s clip, so its length alone does not end the intro.
    f.driver.RunFor(3);
    EXPECT_TRUE(f.camera->IsAnimationPlay()) << "a looped clip holds the camera before Active";
    EXPECT_NE(f.Rig()->Position(), Vector3(7, 3, 7)) << "no following while the intro plays";
    f.match->gamePlayState = 4;
    f.Step();
    EXPECT_FALSE(f.camera->IsAnimationPlay());
    EXPECT_FALSE(f.match->introVisible);
    // The frame above ends the intro; the rig's position is checked after one more, when following
    // is back in effect.
    f.Step();
    ExpectNear(f.Rig()->Position(), {7, 3, 7});
}

TEST(CameraManagerTest, AnIntroThatEndsEarlierStopsAtOnceAndOnlyInTheMatchPhase) {
    CameraFixture f;
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = "RoundIntro";
    clip->length = 0.5f;
    f.match->intro = clip;
    // The state stays at 2 throughout, so once the phase flag changes, only the finished clip can
    // explain the end of the intro.
    f.match->gamePlayState = 2;
    f.match->inGamePhase = false;
    ASSERT_TRUE(f.camera->SetInGame());
    f.camera->PlayRoundAnimation();
    // Twice the clip's length, so the clip has run out while the phase flag still holds the intro
    // open.
    f.driver.RunFor(1);
    EXPECT_TRUE(f.camera->IsAnimationPlay()) << "the ready phase does not end the intro";
    f.match->inGamePhase = true;
    f.Step();
    EXPECT_FALSE(f.camera->IsAnimationPlay()) << "the clip has ended";
}

TEST(CameraManagerTest, ViewTestsAndTargetTestsFollowTheState) {
    CameraFixture f;
    f.camera->SetInGame();
    FakePlayerView* player = f.MakePlayer(1, {0, 0, 20});
    f.camera->SetTarget(player);
    f.Step();
    // The point lies on the camera's axis, 10 units behind it. A perspective projection puts it
    // mid-screen all the same, so IsViewIn has to test depth as well as the viewport range.
    const Vector3 behind = f.Cam()->Position() - f.Cam()->Forward() * 10;
    const Vector3 projected = f.mainCamera->WorldToViewportPoint(behind);
    EXPECT_TRUE(projected.x >= 0 && projected.x <= 1 && projected.y >= 0 && projected.y <= 1)
        << "behind the camera but projected inside the screen";
    EXPECT_FALSE(f.camera->IsViewIn(behind));
    // The followed entity comes last, after None and a stranger, so the search must go through the
    // whole list.
    const std::vector<lockstep::EntityRef> list{lockstep::EntityRef::None, Entity(5), Entity(1)};
    const std::vector<lockstep::EntityRef> others{Entity(5)};
    EXPECT_TRUE(f.camera->IsTarget(&list));
    EXPECT_FALSE(f.camera->IsTarget(&others));
    // The cast picks the list overload, since a bare nullptr could also mean a player view. A null
    // list matches nothing.
    EXPECT_FALSE(f.camera->IsTarget(static_cast<const std::vector<lockstep::EntityRef>*>(nullptr)));
    // The same queries that were true above must now be false, with only the camera state changed
    // in between.
    f.camera->SetCameraState(CameraState::Lobby);
    EXPECT_FALSE(f.camera->IsTarget(Entity(1)));
    EXPECT_FALSE(f.camera->IsTarget(player));
    EXPECT_FALSE(f.camera->IsTarget(&list));
}

TEST(CameraManagerTest, TheLobbyLeavesTheMainCameraDrawingNothingAtTheStagePoint) {
    CameraFixture f;
    f.camera->SetInGame();
    f.camera->SetTarget(f.MakePlayer(1, {3, 0, 3}));
    f.Step();
    f.match->lobbyPoint = CameraStagePoint{{-6.61f, 2, 6.35f}, engine::Quaternion::Euler({5, 120, 0}), 27};
    // The checks below run without a frame in between, so the stage position and the field of view
    // of 27 are applied at once instead of eased as in the match.
    f.camera->SetLobbyRoom(0);
    EXPECT_EQ(f.camera->GetCameraState(), CameraState::Lobby);
    EXPECT_EQ(f.mainCamera->cullingMask, 0);
    EXPECT_FALSE(f.mainCamera->renderPostProcessing);
    EXPECT_EQ(f.mainCamera->antialiasing, engine::Camera::Antialiasing::SMAA);
    EXPECT_EQ(f.mainCamera->antialiasingQuality, engine::Camera::AntialiasingQuality::High);
    ExpectNear(f.Rig()->Position(), {-6.61f, 2, 6.35f});
    EXPECT_FLOAT_EQ(f.mainCamera->fieldOfView, 27);
    EXPECT_FALSE(f.camera->IsTargetPlayer());
    EXPECT_FALSE(f.light->ActiveSelf());
    // Entering the match again must bring back the values the fixture gave the camera before the
    // lobby cleared them.
    f.camera->SetInGame();
    EXPECT_EQ(f.mainCamera->cullingMask, 0x7) << "the match restores the saved mask";
    EXPECT_TRUE(f.mainCamera->renderPostProcessing);
    EXPECT_EQ(f.mainCamera->antialiasing, engine::Camera::Antialiasing::None);
}

TEST(CameraManagerTest, ADestroyedTargetIsFollowedNoMore) {
    CameraFixture f;
    f.camera->SetInGame();
    FakePlayerView* player = f.MakePlayer(1, {3, 0, 3});
    f.camera->SetTarget(player);
    f.Step();
    // Destroys the object at once and not at the end of the frame, so the next two checks already
    // see the target gone though nobody called SetTarget.
    engine::Object::DestroyImmediate(player->GetGameObject());
    EXPECT_FALSE(f.camera->IsTargetPlayer());
    EXPECT_EQ(f.camera->TargetPlayer(), nullptr);
    f.Step(3);
    // The rig rests at the last followed point, (3, 0, 3) plus 3 in height.
    ExpectNear(f.Rig()->Position(), {3, 3, 3});
    // This call and the next have no result to check; they must simply cope with having no target.
    f.camera->RefreshTargetLayerRoomID();
    f.camera->SetTarget(nullptr);
    f.camera->Clear(true);
    EXPECT_EQ(f.camera->GetCameraState(), CameraState::Lobby);
    ExpectNear(f.Rig()->Position(), {});
}

TEST(CameraManagerTest, AViewWithoutAnEntityIsNotFollowed) {
    CameraFixture f;
    FakePlayerView* player = f.MakePlayer(1, {});
    // MakePlayer has filled in an entity, so it is removed before SetTarget looks at the view.
    // SetInGame is left out on purpose of the last check: a refused view must not move the camera
    // into the match.
    player->entity = lockstep::EntityRef::None;
    f.camera->SetTarget(player);
    EXPECT_FALSE(f.camera->IsTargetPlayer());
    EXPECT_EQ(f.camera->GetCameraState(), CameraState::Lobby);
}

TEST(CameraManagerTest, TheStartYawComesFromTheModelElseFromTheViewsForward) {
    CameraFixture f;
    f.camera->SetInGame();
    FakePlayerView* player = f.MakePlayer(1, {});
    player->GetTransform()->SetEulerAngles({0, 75, 0});
    f.camera->SetTarget(player);
    // A pitch of 350 is 10 degrees below zero, written in the 0 to 360 range.
    ExpectNear(f.Rig()->EulerAngles(), {350, 75, 0}, 1e-2f);
    engine::GameObject* model = engine::GameObject::Create("Model");
    // The model has no parent, so its local yaw of 200 is also its world yaw. The view keeps its
    // 75, which tells the two sources apart.
    model->GetTransform()->SetLocalEulerAngles({0, 200, 0});
    player->model = model->GetTransform();
    // SetTarget has already used the view's yaw, so the start position is worked out again now
    // that there is a model.
    f.camera->InitInGameCameraPos();
    ExpectNear(f.Rig()->EulerAngles(), {350, 200, 0}, 1e-2f);
}

}  // namespace
}  // namespace client::testing

namespace client::testing {
namespace {

TEST(CameraFlowSourceTest, WithoutTheFlowsManagersTheCameraRunsOnItsDefaults) {
    CameraFixture f;
    // Takes the scripted match away, so none of the camera's answers below can come from it.
    f.camera->matchSource = nullptr;
    FlowCameraMatchSource flow;
    EXPECT_FALSE(flow.IsInGamePhase());
    EXPECT_FALSE(flow.IsTopView());
    EXPECT_EQ(flow.RoundCamAni(), nullptr);
    EXPECT_EQ(flow.PredictedGamePlayState(), std::nullopt);
    // Nothing is there to show or hide; the call only has to return.
    flow.SetVisibleCameraAni(true);
    EXPECT_FALSE(f.camera->SetInGame()) << "no round, so no intro clip";
    EXPECT_FLOAT_EQ(f.camera->MaxDistance(), 25) << "a round that is not a top-view round";
    f.camera->SetTarget(f.MakePlayer(1, {2, 0, 2}));
    f.Step();
    // The usual height of 3 above the player: the back view works without any match behind it.
    ExpectNear(f.Rig()->Position(), {2, 3, 2});
}

}  // namespace
}  // namespace client::testing
