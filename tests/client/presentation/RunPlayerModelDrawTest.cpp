// A dressed character drawn offscreen in its lobby, ready and result poses: its parts show where its
// bones hold them, in their materials' colours, and are not drawn where the pose has moved them from.
#include <gtest/gtest.h>

#include "platform/engine/Light.h"
#include "tests/client/presentation/ModelFixture.h"
#include "tests/platform/render/OffscreenFixture.h"

namespace client::model_test {
namespace {

using render::testing::Describe;
using render::testing::SameHue;

// Combines two bases: one supplies the 320 x 320 offscreen target, the other the model manager and
// its assets. Set-up and tear-down of the model kit are called by hand because the kit is not the
// test's fixture base.
class RunPlayerModelDrawTest : public render::testing::OffscreenTest, protected ModelKit {
protected:
    RunPlayerModelDrawTest() : OffscreenTest(320, 320) {}

    void SetUp() override {
        OffscreenTest::SetUp();
        // A fatal assertion leaves only the function it is in, so a failed set-up of the base
        // returns here normally and has to be asked about before anything is built on it.
        if (HasFatalFailure()) return;
        SetUpKit();
        engine::GameObject* eye = engine::GameObject::Create("Camera");
        // From 4.5 units away, a 40 degree view covers about 2 x 4.5 x tan(20) = 3.3 units at the
        // origin, centred on height 1.3. That takes in the whole figure, raised arms included, and
        // the points probed beside and above it.
        eye->GetTransform()->SetPosition({0, 1.3f, -4.5f});
        camera = eye->AddComponent<engine::Camera>();
        camera->fieldOfView = 40;
        camera->backgroundColor = kSky;
        engine::GameObject::Create("Sun")->AddComponent<engine::Light>();
        anchor = engine::GameObject::Create("Stage")->GetTransform();
        const std::vector<std::int32_t> parts{1001, 1002, 1008, 1010};
        const std::vector<IngameItemRow> noItems;
        model = manager->CreateRunPlayerModel(42, false, 0, &noItems, &parts);
        ASSERT_NE(model, nullptr);
    }
    void TearDown() override { TearDownKit(); }

    // Looks the part up afresh on each call, so the answer follows the current pose. If there is
    // no such bracelet it records a failure and returns the origin, and the test carries on.
    engine::Vector3 BraceletAt(bool right) const {
        for (const auto& part : model->ListAppliedLinkedParts())
            if (part.Type == Osvek::NetworkCommon::ECustomizeType::Bracelet && part.IsRight == right)
                return part.transShape->Position();
        ADD_FAILURE() << "no bracelet";
        return {};
    }
    void DrawPose() {
        Draw();
        Draw();
    }
    // Compares hue rather than exact colour, since the light changes how bright a part looks.
    void ExpectHue(engine::Vector3 at, engine::Color color, const char* what) {
        const auto seen = AtWorld(*camera, at);
        EXPECT_TRUE(SameHue(seen, color)) << what << " " << Describe(seen);
    }
    void ExpectNotHue(engine::Vector3 at, engine::Color color, const char* what) {
        const auto seen = AtWorld(*camera, at);
        EXPECT_FALSE(SameHue(seen, color)) << what << " " << Describe(seen);
    }

    // A grey with equal channels has no hue of its own, so sky showing through cannot pass for one
    // of the part colours.
    static constexpr engine::Color kSky{0.55f, 0.55f, 0.55f, 1};
    engine::Camera* camera = nullptr;
    engine::Transform* anchor = nullptr;
    RunPlayerModel* model = nullptr;
};

TEST_F(RunPlayerModelDrawTest, LobbyReadyAndResultPoses) {
    // Lobby: standing idle, arms down.
    model->SetLobbyPlayerInfo(anchor, true, true);
    DrawPose();
    ASSERT_TRUE(model->IsAnimationPlaying("Idle"));
    const engine::Vector3 head = model->Bone_Data().transHead->Position();
    // Stored by value before the pose changes. The last section probes these same two points
    // again, to show that the bracelets have left them.
    const engine::Vector3 idleLeft = BraceletAt(false);
    const engine::Vector3 idleRight = BraceletAt(true);
    ExpectHue(head + engine::Vector3{0, 0.05f, 0}, kHairColor, "hair on the head");
    ExpectHue(model->Bone_Data().transCenter->Position(), kBodyColor, "body");
    ExpectHue(model->Bone_Data().transLUpperArm->Position(), kPadColor, "left pad");
    ExpectHue(model->Bone_Data().transRUpperArm->Position(), kPadColor, "right pad");
    ExpectHue(idleLeft, kBraceletColor, "left bracelet");
    ExpectHue(idleRight, kBraceletColor, "right bracelet");
    // Probes just off the figure guard against a picture in which a part's colour fills more than
    // the part.
    ExpectNotHue(head + engine::Vector3{0, 0.9f, 0}, kHairColor, "above the head");
    ExpectNotHue(engine::Vector3{1.2f, 0.3f, 0}, kBodyColor, "beside the legs");

    // Ready: running in place.
    model->SetInGameReady();
    DrawPose();
    EXPECT_TRUE(model->IsAnimationPlaying("Run"));
    ExpectHue(model->Bone_Data().transHead->Position() + engine::Vector3{0, 0.05f, 0}, kHairColor,
              "hair when running");
    ExpectHue(BraceletAt(false), kBraceletColor, "left bracelet when running");

    // Result: the win pose raises both arms over the shoulders.
    model->SetGameEndResult(anchor, true, false);
    model->SetLobbyPlayerAnimation(sim::QAnimationState::Win);
    DrawPose();
    ASSERT_TRUE(model->IsAnimationPlaying("Win"));
    const engine::Vector3 raisedLeft = BraceletAt(false);
    // Compared with the upper arm of the same side in the same pose, so the check holds wherever
    // the stage puts the model.
    EXPECT_GT(raisedLeft.y, model->Bone_Data().transLUpperArm->Position().y);
    ExpectHue(raisedLeft, kBraceletColor, "raised left bracelet");
    ExpectHue(BraceletAt(true), kBraceletColor, "raised right bracelet");
    // A bracelet drawn with a stale bone position would still show here, even though its transform
    // has moved up with the arm.
    ExpectNotHue(idleLeft, kBraceletColor, "where the left bracelet hung");
    ExpectNotHue(idleRight, kBraceletColor, "where the right bracelet hung");
    ExpectHue(model->Bone_Data().transHead->Position() + engine::Vector3{0, 0.05f, 0}, kHairColor,
              "hair at the result");
}

}  // namespace
}  // namespace client::model_test
