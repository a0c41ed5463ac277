// A match drawn offscreen (EGL on Mesa's software rasteriser) from the match camera: the two
// players' capsules run in rooms 1 and 2 while the camera follows the own one. Every shot of the
// series is checked by colour: the capsules where they are projected, the floor and the sky where
// no capsule is.

#include "tests/client/presentation/views/ViewFixture.h"

#include <cstdlib>

#include "platform/engine/Camera.h"
#include "platform/lockstep/Transform3D.h"
#include "platform/render/Image.h"
#include "simulation/RoomCheck.h"
#include "tests/client/presentation/CameraFixture.h"
#include "tests/platform/render/OffscreenFixture.h"

namespace client::view_test {
namespace {

using render::testing::Describe;
using render::testing::SameHue;

constexpr int kWidth = 320;
constexpr int kHeight = 180;
const engine::Color kSky{0.15f, 0.15f, 0.35f, 1};

// Both players run towards +x (the own one from room 1 towards room 2), turning now and then.
std::uint64_t RunRight(int32_t slot, int32_t tick) {
    sim::Input input;
    // The sideways part changes sign every 90 ticks, and adding the slot puts the players in
    // opposite phase. At tick 100, 100 / 90 is 1: slot 0 gives an odd sum and the negative side,
    // slot 1 gives 2 and the positive side.
    const sim::FP side =
        (tick / 90 + slot) % 2 == 0 ? sim::FP::FromRaw(65536 / 3) : -sim::FP::FromRaw(65536 / 3);
    input.Direction3D(sim::FPVector2(sim::FP::_1, side));
    input.CamDirection(sim::FPVector3(sim::FP::Zero, sim::FP::Zero, sim::FP::_1));
    return input.ToWord();
}

class MatchScreenshotTest : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        std::string error;
        gl = render::OffscreenContext::Create(kWidth, kHeight, &error);
        ASSERT_TRUE(gl) << error;
        renderer = render::GlRenderer::Create(*gl, &error);
        ASSERT_TRUE(renderer) << error;
        renderer->Attach(driver.GetWorld());
        gameplay->GamePlayState(sim::QGameplayState::Active);

        engine::GameObject* rig = engine::GameObject::Create("CameraRig");
        engine::GameObject* cam = engine::GameObject::Create("Main Camera");
        cam->GetTransform()->SetParent(rig->GetTransform(), false);
        camera = cam->AddComponent<engine::Camera>();
        camera->backgroundColor = kSky;
        manager = rig->AddComponent<CameraManager>();
        manager->m_Offset = {0, 0.45f, -1};
        manager->m_InGameFOV_BackView = 30;
        manager->m_MaxDistance_BackView = 14;
        match = std::make_shared<testing::ScriptedMatch>();
        manager->matchSource = match;
    }

    // Screen y grows upwards while image rows count from the top, hence the flip: with a height of
    // 180, y = 0 reads row 179. The point is projected with the camera's present pose, so call
    // this before the next step after reading the shot, and only for points on screen, as nothing
    // is clamped here.
    render::Rgba At(engine::Vector3 world) const {
        const engine::Vector3 s = camera->WorldToScreenPoint(world);
        return shot.At(static_cast<int>(s.x), shot.height - 1 - static_cast<int>(s.y));
    }
    // The z test rejects points behind the camera, whose x and y could still fall in range. The 3%
    // margin keeps samples about 9 pixels from the sides and 5 from the top and bottom.
    bool OnScreen(engine::Vector3 world) const {
        const engine::Vector3 v = camera->WorldToViewportPoint(world);
        return v.z > 0 && v.x > 0.03f && v.x < 0.97f && v.y > 0.03f && v.y < 0.97f;
    }
    // One unit above the model's origin, so the sample lands on the body and not where it meets
    // the floor.
    static engine::Vector3 Body(const RunPlayer& view) {
        return view.PlayerModelTransform()->Position() + engine::Vector3{0, 1, 0};
    }

    // Declared before the renderer that is created from it, so that the renderer is destroyed
    // first, while its context still exists.
    std::unique_ptr<render::OffscreenContext> gl;
    std::unique_ptr<render::GlRenderer> renderer;
    engine::Camera* camera = nullptr;
    // This name hides the fixture's own manager, which other tests ask for GetLocalPlayer; in this
    // class it means the camera manager.
    CameraManager* manager = nullptr;
    std::shared_ptr<testing::ScriptedMatch> match;
    // Holds the latest picture only; At samples whatever was read last.
    render::Image shot;
};

TEST_F(MatchScreenshotTest, CapsulesRunningInTheirRoomsAreDrawnWhereTheyAre) {
    if (HasFatalFailure()) return;
    input = RunRight;
    StartMatch({2, 1, 0, 1}, true);
    ASSERT_TRUE(StepUntil([&] {
        RunPlayer* o = ViewOf(kOwnPid);
        RunPlayer* t = ViewOf(kOtherPid);
        return o && t && o->IsBound() && t->IsBound() && o->IsShow() && t->IsShow();
    }));
    StartGame();
    RunPlayer* own = ViewOf(kOwnPid);
    RunPlayer* other = ViewOf(kOtherPid);
    manager->SetInGame();
    manager->SetTarget(own);

    const char* dir = std::getenv("GAME_SCREENSHOT_DIR");
    int otherSeen = 0;  // shots in which the other capsule stood in view
    engine::Vector3 firstPosition = own->GetTransform()->Position();
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE("shot " + std::to_string(n));
        // Each shot comes 44 + 1 = 45 frames after the one before, so six shots cover 270 frames.
        driver.StepFrames(44);
        driver.Step();
        shot = renderer->ReadPixels();
        if (dir) shot.WritePng(std::string(dir) + "/match_" + std::to_string(n) + ".png");

        // The followed capsule, in the middle of the picture.
        const engine::Vector3 body = Body(*own);
        // Fatal, because At below would otherwise index outside the image.
        ASSERT_TRUE(OnScreen(body));
        EXPECT_TRUE(SameHue(At(body), model_test::kBodyColor)) << "own capsule " << Describe(At(body));
        // A tolerance of 0.08 is about 25 pixels either side of the middle column, 160.
        EXPECT_NEAR(camera->WorldToViewportPoint(body).x, 0.5f, 0.08f);
        // The floor right beside it, and the sky at the top.
        const engine::Vector3 beside = own->GetTransform()->Position() +
                                       camera->GetTransform()->Right() * 2.5f + engine::Vector3{0, 0.02f, 0};
        // The point lies 2.5 units to the camera's right, clear of the capsule, and is skipped
        // when it falls outside the picture.
        if (OnScreen(beside)) {
            EXPECT_TRUE(SameHue(At(beside), kFloorColor)) << "floor beside " << Describe(At(beside));
        }
        EXPECT_FALSE(SameHue(shot.At(kWidth / 2, 2), model_test::kBodyColor)) << "no capsule in the sky";
        // The other capsule wherever it is projected, when the camera sees it.
        const engine::Vector3 otherBody = Body(*other);
        // Closer than 1.5 units the own capsule could cover the sample and pass for the other one,
        // as both have the same colour.
        if (other->IsShow() && OnScreen(otherBody) && (otherBody - body).Magnitude() > 1.5f &&
            (camera->GetTransform()->Position() - otherBody).Magnitude() < 60) {
            EXPECT_TRUE(SameHue(At(otherBody), model_test::kBodyColor))
                << "other capsule " << Describe(At(otherBody));
            ++otherSeen;
        }
    }
    EXPECT_GT((own->GetTransform()->Position() - firstPosition).Magnitude(), 3.0f) << "the capsule ran";
    // Only recorded: the other capsule may stay out of view in every shot without failing the
    // test.
    RecordProperty("OtherCapsuleShots", otherSeen);
}

TEST_F(MatchScreenshotTest, TheFollowedCapsuleRunsThroughADoorIntoTheNextRoom) {
    if (HasFatalFailure()) return;
    // The own player walks to the first door of room 1 and uses it once in reach; the other stands.
    lockstep::EntityRef door;
    // door is captured by reference and still invalid while the match starts, so the own player
    // stands still until the test assigns it below.
    input = [this, &door](int32_t slot, int32_t) -> std::uint64_t {
        sim::Input in;
        in.CamDirection(sim::FPVector3(sim::FP::Zero, sim::FP::Zero, sim::FP::_1));
        const lockstep::EntityRef self = AgentOf(kOwnPid);
        if (slot != 0 || !door.IsValid() || !self.IsValid()) return in.ToWord();
        sim::Frame& f = Predicted();
        const auto* agent = std::as_const(f).GetPointer<sim::Agent>(self);
        const auto* at = std::as_const(f).GetPointer<lockstep::Transform3D>(self);
        const auto* to = std::as_const(f).GetPointer<lockstep::Transform3D>(door);
        // Once the agent has left room 1 it gets no more movement or interaction, so it stays in
        // the next room instead of using a door again.
        if (!agent || !at || !to || agent->RoomID != 1) return in.ToWord();
        if (agent->ViewInteractionObject == door) {
            in.Interaction(sim::Agent::USE_DOOR);
        } else {
            // Height is dropped before normalising, so the wish has full length at any distance:
            // an offset of 3 in x and 4 in z gives (0.6, 0.8).
            const lockstep::FPVector3 d = to->Position - at->Position;
            in.Direction3D(sim::FPVector2(d.X, d.Z).Normalized());
        }
        return in.ToWord();
    };
    StartMatch({2, 1, 0, 1}, true);
    ASSERT_TRUE(StepUntil([&] {
        RunPlayer* o = ViewOf(kOwnPid);
        return o && o->IsBound() && o->IsShow() && ViewOf(kOtherPid) && ViewOf(kOtherPid)->IsBound();
    }));
    const auto* doors = sim::RoomCheck::GetTeleportRoomEntity(Predicted(), 1);
    ASSERT_TRUE(doors && !doors->empty());
    // This assignment sets the player walking, as the input callback sees the door from its next
    // poll on.
    door = doors->front();
    // Copied by value now, since the loop steps the simulation and compares against it long after
    // this frame.
    const std::uint8_t nextRoom = Predicted().GetPointer<sim::TeleportRoom>(door)->MoveRoomID;
    StartGame();
    RunPlayer* own = ViewOf(kOwnPid);
    manager->SetInGame();
    manager->SetTarget(own);

    const char* dir = std::getenv("GAME_SCREENSHOT_DIR");
    int shots = 0;
    int shotsAfter = 0;
    bool hiddenOnTheWay = false;
    // Ends early after three good shots in the next room; 1800 frames is the limit if the player
    // never gets there.
    for (int frame = 0; frame < 1800 && shotsAfter < 3; ++frame) {
        driver.Step();
        // Tested on every frame, ahead of the 40-frame filter, because the capsule may be hidden
        // for less time than lies between two shots.
        if (!own->IsShow()) hiddenOnTheWay = true;
        if (frame % 40 != 0 || !own->IsShow()) continue;
        shot = renderer->ReadPixels();
        if (dir) shot.WritePng(std::string(dir) + "/door_" + std::to_string(shots) + ".png");
        ++shots;
        SCOPED_TRACE("frame " + std::to_string(frame) + " room " + std::to_string(own->RoomID()));
        const engine::Vector3 body = Body(*own);
        if (!OnScreen(body)) continue;  // the camera is still catching up after the door
        EXPECT_TRUE(SameHue(At(body), model_test::kBodyColor)) << "own capsule " << Describe(At(body));
        EXPECT_EQ(rooms->ActiveRoomID(), own->RoomID());
        // Reached only by shots with the capsule on screen, so pictures taken while the camera
        // catches up do not count towards the three.
        if (own->RoomID() == nextRoom) ++shotsAfter;
    }
    EXPECT_TRUE(hiddenOnTheWay) << "the capsule is hidden while it passes the door";
    EXPECT_EQ(own->RoomID(), nextRoom);
    EXPECT_EQ(shotsAfter, 3) << "the capsule was drawn in the next room";
    EXPECT_TRUE(rooms->IsRenderRoom(nextRoom));
}

}  // namespace
}  // namespace client::view_test
