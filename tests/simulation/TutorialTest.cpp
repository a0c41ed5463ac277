// The tutorial match's steps on the sample map: set-up only while the players wait, the practice
// straight from none when the match is already active, the clamps of the tutorial data, a press
// without a frozen ball, and a match that is no tutorial.
#include <gtest/gtest.h>

#include <vector>

#include "simulation/Agent.h"
#include "simulation/CommandTutorial.h"
#include "simulation/Events.h"
#include "simulation/TutorialManager.h"
#include "tests/simulation/MatchWorld.h"

using namespace sim;
using namespace simtest;

namespace {

// Steps a whole match world and checks which tutorial step it reaches and which tutorial events it
// raises. The tests write the match state or the tutorial flag straight into the frame, and the
// next world step reacts to it, while commands are executed on the frame directly and take effect
// without a step. The raised events stay in the list over the steps, in order, so the last entry
// is the newest and the size counts the whole run.
std::vector<QTutorialEventType> TutorialEvents(lockstep::FrameContext& context) {
    std::vector<QTutorialEventType> types;
    for (const auto& e : context.Events().Raised())
        if (e->ID() == EventTutorialEvent::ID_VALUE)
            types.push_back(static_cast<const EventTutorialEvent&>(*e).type);
    return types;
}

}  // namespace

// The same change to Active moves a tutorial match into its practice in one step, so staying at
// None here is due to the missing flag alone. Attack input stays blocked as well, since nothing
// but the tutorial's own progress lifts it in these tests.
TEST(Tutorial, StartsWithItsValuesAndAMatchWithoutTheFlagNeverLeavesNone) {
    MatchWorld world;
    Frame& f = world.Start();
    TutorialManager* tutorial = f.TryGetSingleton<TutorialManager>();
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(tutorial->pauseCounter, 3);
    EXPECT_EQ(tutorial->pauseDistance, 35);
    EXPECT_TRUE(tutorial->isBlockAttackInput);
    EXPECT_FALSE(tutorial->isSetup);
    world.Step(MatchWorld::JoinTick({{0, MatchWorld::Player(1, 1)}}));
    for (int i = 0; i < 120; ++i)
        world.Step();
    f.Global->GamePlayState = QGameplayState::Active;
    world.Step();
    EXPECT_EQ(tutorial->CurrentTutorialState, QTutorialState::None);
    EXPECT_TRUE(tutorial->isBlockAttackInput);
    EXPECT_TRUE(TutorialEvents(world.Context()).empty());
}

TEST(Tutorial, TheSetUpStepRunsOnlyWhileThePlayersWaitAndOnce) {
    MatchWorld world;
    Frame& f = world.Start();
    ASSERT_EQ(f.Global->GamePlayState, QGameplayState::WaitingForPlayers);
    f.Run().IsTutorialMatch = true;  // as if the join data had said so before the first tick
    world.Step();
    // The second step would raise a second StartSetup if the set-up were not done just once. The
    // whole list is compared below, so a repeat would fail.
    world.Step();
    TutorialManager* tutorial = f.TryGetSingleton<TutorialManager>();
    EXPECT_EQ(tutorial->CurrentTutorialState, QTutorialState::Setup);
    EXPECT_TRUE(tutorial->isSetup);
    EXPECT_EQ(TutorialEvents(world.Context()),
              std::vector<QTutorialEventType>{QTutorialEventType::StartSetup});

    f.Global->GamePlayState = QGameplayState::Active;
    world.Step();
    EXPECT_EQ(tutorial->CurrentTutorialState, QTutorialState::Practice);
    EXPECT_EQ(TutorialEvents(world.Context()).back(), QTutorialEventType::StartPracticeMatch);
}

TEST(Tutorial, AnActiveMatchGoesFromNoneStraightToThePractice) {
    MatchWorld world;
    Frame& f = world.Start();
    f.Run().IsTutorialMatch = true;
    f.Global->GamePlayState = QGameplayState::Active;
    world.Step();
    TutorialManager* tutorial = f.TryGetSingleton<TutorialManager>();
    EXPECT_EQ(tutorial->CurrentTutorialState, QTutorialState::Practice);
    // The set-up belongs to the waiting phase, which this match skipped, so it stays undone and
    // its event is missing too.
    EXPECT_FALSE(tutorial->isSetup);
    EXPECT_EQ(TutorialEvents(world.Context()),
              std::vector<QTutorialEventType>{QTutorialEventType::StartPracticeMatch});

    // The practice ends once its pauses are used up, and the free match is the last step.
    tutorial->pauseCounter = 0;
    // Two steps are given for the change from the practice to the free match. The final count of
    // two events shows that nothing else was raised on the way.
    world.Step();
    world.Step();
    EXPECT_EQ(tutorial->CurrentTutorialState, QTutorialState::FreeMatch);
    EXPECT_FALSE(tutorial->isBlockAttackInput);
    EXPECT_EQ(TutorialEvents(world.Context()).back(), QTutorialEventType::StartFreeMatch);
    EXPECT_EQ(TutorialEvents(world.Context()).size(), 2u);
}

// The pause count is held within 1 to 100 and the distance within 35 to 200, so 0 and 10 become 1
// and 35, and 500 and 1000 become 100 and 200. The match is not flagged as a tutorial and has not
// been stepped, which shows that the data are taken in any state.
TEST(Tutorial, TheTutorialDataAreClampedAndAcceptedInAnyStep) {
    struct Case {
        int32_t Count, Distance, WantCount, WantDistance;
    };
    MatchWorld world;
    Frame& f = world.Start();
    TutorialManager* tutorial = f.TryGetSingleton<TutorialManager>();
    for (const Case& c :
         {Case{0, 10, 1, 35}, Case{500, 1000, 100, 200}, Case{7, 50, 7, 50}, Case{-3, -3, 1, 35}}) {
        SCOPED_TRACE(c.Count);
        CommandTutorial data;
        data.tutorialCommandType = TutorialCommandType::SetData;
        data.PauseCount = c.Count;
        data.PauseDistance = c.Distance;
        data.Execute(f);
        EXPECT_EQ(tutorial->pauseCounter, c.WantCount);
        EXPECT_EQ(tutorial->pauseDistance, c.WantDistance);
    }
    CommandTutorial other;
    // A command of type None must be ignored even though it carries a valid count of 50.
    other.tutorialCommandType = TutorialCommandType::None;
    other.PauseCount = 50;
    other.Execute(f);
    EXPECT_EQ(tutorial->pauseCounter, 1);  // from the last case
}

TEST(Tutorial, AnAttackPressWithoutAFrozenBallChangesNothing) {
    MatchWorld world;
    Frame& f = world.Start();
    world.Step(MatchWorld::JoinTick({{0, MatchWorld::Player(1, 1)}}));
    EntityRef player{};
    f.ForEach<Agent>([&](EntityRef e, Agent& agent) {
        if (agent.AgentType == QAgentType::Player) player = e;
    });
    // Without a player the press could fail for the wrong reason, so the test stops here.
    ASSERT_NE(player, EntityRef::None);
    f.Run().IsTutorialMatch = true;
    f.Global->GamePlayState = QGameplayState::Active;
    world.Step();
    TutorialManager* tutorial = f.TryGetSingleton<TutorialManager>();
    ASSERT_EQ(tutorial->CurrentTutorialState, QTutorialState::Practice);
    CommandTutorial press;
    press.tutorialCommandType = TutorialCommandType::ClickAttackBtn;
    press.Entity = player;
    press.Execute(f);
    // The counter still at its starting 3 shows that the press used up no pause.
    EXPECT_EQ(tutorial->pauseCounter, 3);
    for (QTutorialEventType type : TutorialEvents(world.Context()))
        EXPECT_NE(type, QTutorialEventType::TutorialPlayBall);
}
