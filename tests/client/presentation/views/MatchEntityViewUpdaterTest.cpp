// The entity view updater: the round's template with its kinds, and views that go with their
// entities.

#include "tests/client/presentation/views/ViewFixture.h"

#include "simulation/Ball.h"

namespace client::view_test {
namespace {

class MatchEntityViewUpdaterTest : public ViewFixture {};

TEST_F(MatchEntityViewUpdaterTest, TheRoundTemplateHoldsTheAgentOtherAndRoomKindsInOrder) {
    MatchViewTemplates::otherKinds() = {MatchEntityViewUpdater::KindOf<sim::Ball>("Ball", nullptr)};
    engine::GameObject* go =
        engine::World::Current().Instantiate(engine::Resources::Load(MatchViewTemplates::UpdaterPath));
    MatchViewTemplates::otherKinds().clear();
    auto* made = go->GetComponent<MatchEntityViewUpdater>();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(go->GetComponent<EntityViewUpdater>(), nullptr) << "the round finds it as its updater";
    std::vector<std::string> names;
    for (const auto& kind : made->kinds)
        names.push_back(kind.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Agent", "Ball", "Room"}));
    EXPECT_NE(made->kinds[0].view, nullptr);
    EXPECT_NE(made->kinds[2].view, nullptr);
}

TEST_F(MatchEntityViewUpdaterTest, AViewGoesWithItsEntityAndTellsTheRosterAndTheHud) {
    StartMatch();
    ASSERT_TRUE(StepUntil([&] { return ViewOf(kOtherPid) && ViewOf(kOtherPid)->IsBound(); }));
    driver_->running = false;
    const lockstep::EntityRef other = AgentOf(kOtherPid);
    engine::Ref<RunPlayer> view = ViewOf(kOtherPid);
    const std::size_t before = updater->ViewCount();
    calls.Take();

    // The newest prediction no longer has the entity (as after a rollback that takes it back).
    Predicted().Destroy(other);
    Predicted().CommitDestroys();
    driver.Step();
    EXPECT_EQ(updater->ViewCount(), before - 1);
    EXPECT_EQ(updater->GetView(other), nullptr);
    EXPECT_FALSE(view) << "the view object is destroyed";
    EXPECT_EQ(manager->GetRunPlayer(kOtherPid), nullptr);
    EXPECT_EQ(calls.Take(), (std::vector<std::string>{"label gone 1001"}));

    // A game that stops takes every view with it.
    runner->Shutdown();
    driver.Step();
    EXPECT_EQ(updater->ViewCount(), 0u);
    EXPECT_EQ(updater->ShownFrame(), -1);
}

}  // namespace
}  // namespace client::view_test
