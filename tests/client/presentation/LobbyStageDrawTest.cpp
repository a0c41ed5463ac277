// The lobby stage as the client builds it, drawn offscreen through its own result camera after a
// match: the own model stands on the platform before the stage's backdrop, its arms raised for a
// rank that wins and hanging for one that does not.
#include <gtest/gtest.h>

#include "client/flow/AccountManager.h"
#include "client/flow/RoundManager.h"
#include "client/presentation/CameraManager.h"
#include "client/presentation/LobbyManager.h"
#include "client/presentation/LobbyStage.h"
#include "client/presentation/WorldCameraMatchSource.h"
#include "tests/client/presentation/ModelFixture.h"
#include "tests/platform/render/OffscreenFixture.h"

namespace client::model_test {
namespace {

using render::testing::Describe;
using render::testing::SameHue;

// Joins the offscreen renderer with ModelKit instead of ModelFixture, because the kit has no test
// base or driver of its own and so can be added to another fixture.
class LobbyStageDrawTest : public render::testing::OffscreenTest, protected ModelKit {
protected:
    LobbyStageDrawTest() : OffscreenTest(320, 320) {}

    void SetUp() override {
        OffscreenTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here. TearDown runs even then.
        if (HasFatalFailure()) return;
        SetUpKit();
        AccountManager::Instance()->PID = 42;
        round = engine::GameObject::Create("RoundManager")->AddComponent<RoundManager>();
        engine::GameObject::Create("CameraRig")->AddComponent<CameraManager>()->matchSource =
            std::make_shared<WorldCameraMatchSource>();
        stage = LobbyStage::Create(nullptr);
        lobby = engine::GameObject::Create("LobbyManager")->AddComponent<LobbyManager>();
        lobby->m_objLobby = stage;
        camera = stage->m_objResultCamera->GetComponent<engine::Camera>();
    }
    void TearDown() override {
        AccountManager::Instance()->PID = 0;
        TearDownKit();
    }

    // Gives the position of the first bracelet on the asked side. When there is none the test is
    // marked failed and goes on with the zero point.
    engine::Vector3 BraceletAt(const RunPlayerModel& model, bool right) const {
        for (const auto& part : model.ListAppliedLinkedParts())
            if (part.Type == Osvek::NetworkCommon::ECustomizeType::Bracelet && part.IsRight == right)
                return part.transShape->Position();
        ADD_FAILURE() << "no bracelet";
        return {};
    }
    // The colour in the picture where the result camera sees this world point, so it has a meaning
    // only after Draw.
    render::Rgba Seen(engine::Vector3 world) const { return AtWorld(*camera, world); }

    RoundManager* round = nullptr;
    ObjectLobby* stage = nullptr;
    LobbyManager* lobby = nullptr;
    engine::Camera* camera = nullptr;
};

TEST_F(LobbyStageDrawTest, TheResultStageShowsTheOwnModelWithItsArmsRaisedOnlyForAWinningRank) {
    ASSERT_NE(camera, nullptr);
    // Body, hair, shoulder pads and bracelets.
    const std::vector<std::int32_t> outfit{1001, 1002, 1008, 1010};
    // One rank from the winning range of 1 to 3 and one beyond it.
    const struct {
        int rank;
        bool raised;
    } cases[] = {{2, true}, {5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("rank " + std::to_string(c.rank));
        // Removes the own model left by the previous rank, so that the assignment below does not
        // replace one still in use.
        lobby->Clear();
        // The own lobby model of this outfit, made before the stage asks for it.
        manager->m_LobbyPlayerMy = manager->CreateRunPlayerModel(42, false, 0, nullptr, &outfit);
        // The notice must be in place before SetInGameResult, which chooses the pose from its
        // rank.
        RoundManager::NotifyEndGame packet;
        packet.Rank = static_cast<std::uint8_t>(c.rank);
        round->SetEndGameResult(packet, false);
        lobby->SetInGameResult();
        Draw();
        Draw();
        const RunPlayerModel* model = manager->LobbyPlayerMy();
        ASSERT_NE(model, nullptr);
        // Fatal, because the bone positions read below mean nothing under another animation.
        ASSERT_TRUE(model->IsAnimationPlaying(c.raised ? "Win" : "Defeat"));

        // Only the hue is compared, as the lit material's brightness depends on the shading.
        const auto body = Seen(model->Bone_Data().transCenter->Position());
        EXPECT_TRUE(SameHue(body, kBodyColor)) << "body " << Describe(body);
        // In a picture of 320 by 320 this pixel lies close to a corner, away from the model in the
        // middle.
        const auto backdrop = AtScreen(4, 316);
        EXPECT_TRUE(render::testing::Near(backdrop, LobbyStage::kBackground))
            << "backdrop " << Describe(backdrop);
        // The wide tolerance of 60 allows for shading on the platform; the second condition then
        // makes sure that the backdrop does not pass for it.
        const auto floor = Seen(stage->PlayerPos()->Position() + engine::Vector3{-1.0f, 0, 1.0f});
        EXPECT_TRUE(render::testing::Near(floor, LobbyStage::kPlatform, 60) &&
                    !render::testing::Near(floor, LobbyStage::kBackground))
            << "platform before the feet " << Describe(floor);

        // The upper arm's height stands for the shoulder: bracelets above it mean raised arms, and
        // at or below it hanging ones.
        const float shoulder = model->Bone_Data().transLUpperArm->Position().y;
        for (const bool right : {false, true}) {
            const engine::Vector3 bracelet = BraceletAt(*model, right);
            EXPECT_EQ(bracelet.y > shoulder, c.raised) << (right ? "right" : "left") << " bracelet";
            // The bracelet templates are made in the pad colour, so finding the bracelet colour
            // shows both that the part is in view and that its own material was applied.
            const auto seen = Seen(bracelet);
            EXPECT_TRUE(SameHue(seen, kBraceletColor)) << "bracelet " << Describe(seen);
        }
    }
}

}  // namespace
}  // namespace client::model_test
