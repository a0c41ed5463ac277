// The attack button of the tutorial match tells the simulation of the click through a local runner,
// even when the tutorial blocks the attack itself.
#include <memory>

#include "apps/simulate/match/MatchSetup.h"
#include "client/flow/AccountManager.h"
#include "client/flow/ClientManager.h"
#include "platform/lockstep/Runner.h"
#include "simulation/CommandTutorial.h"
#include "tests/client/flow/CommandRecorder.h"
#include "tests/client/screens/hud/HudFixture.h"

namespace client::test {
namespace {

// Pairs the HUD fixture with a one-player lockstep runner whose transport records commands, so a
// tap on the HUD can be followed to the command it causes. SetUp loads a map, builds the context
// from it, starts the runner and hands it to ClientManager as the default; the test taps, and
// TutorialClicks steps the runner and counts what came out. The default runner and the
// tutorial-match flag are global, so TearDown resets both before the base fixture goes.
class PanelInGameTutorialCommandTest : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        std::string error;
        ASSERT_TRUE(setup.Load(std::string(GAME_SOURCE_DIR) + "/data/maps/grid-3x3.json",
                               std::string(GAME_SOURCE_DIR) + "/data/maps/assets.json", error))
            << error;
        context = setup.MakeContext();
        transport = std::make_unique<CommandRecorder>(*context);
        runner = std::make_unique<lockstep::Runner>(*context, *transport, lockstep::SessionConfig{},
                                                    std::vector<int32_t>{0});
        runner->Start();
        ClientManager::DefaultRunner() = runner.get();
        AccountManager::Instance()->IsTutorialMatch(true);
    }
    void TearDown() override {
        ClientManager::DefaultRunner() = nullptr;
        AccountManager::Instance()->IsTutorialMatch(false);
        HudFixture::TearDown();
    }
    // Counts only attack clicks that carry the own player's entity, then empties the record, so
    // each call reports what was sent since the call before.
    int TutorialClicks() {
        for (int i = 0; i < 6; ++i)
            runner->Update();
        int clicks = 0;
        for (const auto& command : transport->commands)
            if (const auto* t = dynamic_cast<const sim::CommandTutorial*>(command.get()))
                clicks += t->tutorialCommandType == sim::TutorialCommandType::ClickAttackBtn &&
                          t->Entity == match.Get(kOwnPID).Entity;
        transport->commands.clear();
        return clicks;
    }

    // Members are destroyed in reverse order, so the runner goes before the transport and the
    // context it was built on.
    simulate::MatchSetup setup;
    std::unique_ptr<lockstep::FrameContext> context;
    std::unique_ptr<CommandRecorder> transport;
    std::unique_ptr<lockstep::Runner> runner;
};

// The blocked and the free tutorial both expect exactly one click; with no tutorial value the same
// tap must send none.
TEST_F(PanelInGameTutorialCommandTest, TheAttackClickReachesTheSimulationEvenWhenTheAttackIsBlocked) {
    ShowHud();
    StartMatch();
    const struct {
        const char* name;
        std::optional<HudTutorial> tutorial;
        int clicks;
    } cases[] = {
        {"blocked", HudTutorial{true, sim::QTutorialState::Setup}, 1},
        {"free", HudTutorial{false, sim::QTutorialState::FreeMatch}, 1},
        {"no tutorial singleton", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        match.tutorial = c.tutorial;
        Tap(hud->m_btnAttack);
        EXPECT_EQ(TutorialClicks(), c.clicks) << c.name;
    }
}

}  // namespace
}  // namespace client::test
