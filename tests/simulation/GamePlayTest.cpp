// The game-play state machine, the commands that drive it and the player-action numbering.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "MatchFixture.h"
#include "simulation/AIUnit.h"
#include "simulation/Agent.h"
#include "simulation/CommandCheat.h"
#include "simulation/CommandEndGame.h"
#include "simulation/CommandPlayerAction.h"
#include "simulation/CommandRemovePlayer.h"
#include "simulation/CommandStartGame.h"
#include "simulation/CommandTutorial.h"
#include "simulation/GamePlay.h"
#include "simulation/PlayerData.h"

using namespace sim;
using simtest::Match;

namespace {

// Builds the start command, of which the tests vary two values: the count-down in whole seconds
// and the end in seconds. The end also covers the count-down, so Start(3, 180) leaves less than
// 177 s of play; InGameTimeConversion holds the exact figures.
CommandStartGame Start(int32_t wait, double end) {
    CommandStartGame c;
    c.PID = 99;
    c.GameStartCountSec = wait;
    c.EndTimeTotalSecond = end;
    return c;
}

// Gathers the states in the order their change events were raised, back to the building of the
// match, so the first entry is WaitingForPlayers. A state assigned straight to the global raises
// no event and would not show up here.
std::vector<QGameplayState> StatesRaised(const Match& m) {
    std::vector<QGameplayState> states;
    for (const auto* e : m.EventsOf<EventGamePlayStateChanged>())
        states.push_back(e->State);
    return states;
}

RuntimePlayer Joiner(int64_t pid) {
    RuntimePlayer p;
    p.PID = pid;
    p.HP = 100;
    return p;
}

}  // namespace

TEST(GamePlayStart, FirstFrameSetsUpTheRunAndWaitsForPlayers) {
    // Building the fixture already runs the first frame, so the checks follow without a Tick.
    Match m(12);
    EXPECT_EQ(m.State(), QGameplayState::WaitingForPlayers);
    EXPECT_EQ(m.Play().StateTimer, FP::_1);
    EXPECT_FALSE(m.Play().isAICreated);
    EXPECT_EQ(m.frame->Global->CurrAlivePlayerCount, 12);
    EXPECT_EQ(m.frame->Global->CurrMaxPlayerCount, 12);
    // The list of applied action indices exists from the first frame on; CheckCompleteAction adds
    // to it, and removing the GamePlay component frees it.
    EXPECT_FALSE(m.frame->Global->ListCompleteEventIDPtr.IsNone());
    EXPECT_NE(m.frame->TryGetSingleton<RoomManager>(), nullptr);
    EXPECT_NE(m.frame->TryGetSingleton<ItemManager>(), nullptr);
    EXPECT_EQ(StatesRaised(m), std::vector{QGameplayState::WaitingForPlayers});
    EXPECT_EQ(m.log.lines, std::vector<std::string>{"SetState : WaitingForPlayers"});
    // The integer division drops the fraction, so a tick is slightly shorter than 1/60 s. That is
    // why the waits of 1 and 3 s below take 61 and 181 ticks instead of 60 and 180.
    EXPECT_EQ(m.frame->DeltaTime().RawValue, 65536 / 60);
}

TEST(GamePlayStart, WithoutSettingsTheRuleSetUpIsSkipped) {
    RuntimeConfig config = simtest::TestConfig();
    config.GamePlaySettings.Id = 4242;  // no such asset
    // Nine players are asked for, but the count is filled in from the settings asset. With no
    // asset it stays 0, while the state machine still enters its first state.
    Match m(9, config);
    EXPECT_EQ(m.frame->Global->CurrAlivePlayerCount, 0);
    EXPECT_EQ(m.State(), QGameplayState::WaitingForPlayers);
}

TEST(GamePlayWaiting, MovesToWarmupAfterOneSecondAndStays) {
    Match m;
    // 1 s at raw 1092 per tick runs out on the 61st tick (60 ticks leave raw 16).
    m.Ticks(60);
    EXPECT_EQ(m.State(), QGameplayState::WaitingForPlayers);
    m.Tick();
    EXPECT_EQ(m.State(), QGameplayState::Warmup);
    // Nearly 5 s pass in Warmup without a further change, so no timer leads out of it; the start
    // command does.
    m.Ticks(300);
    EXPECT_EQ(m.State(), QGameplayState::Warmup);
    EXPECT_EQ(StatesRaised(m), (std::vector{QGameplayState::WaitingForPlayers, QGameplayState::Warmup}));
}

TEST(GamePlayWaiting, FirstJoinDataMovesToWarmupAtOnceLaterOnesDoNot) {
    Match m;
    // Uses up one of the 61 waiting ticks, so the Warmup seen after the join cannot come from the
    // timer running out.
    m.Tick();
    m.Join(0, Joiner(5), 1);
    m.Tick();
    EXPECT_EQ(m.State(), QGameplayState::Warmup);
    // Set to 1 s on arrival, before the tick's own step of the state machine.
    EXPECT_EQ(m.Play().StateTimer, FP::_1 - m.frame->DeltaTime());
    m.Join(1, Joiner(6), 2);
    m.Tick();
    // The second join is logged but raises no second Warmup event, so the timer of a running
    // Warmup is not restarted by late players.
    EXPECT_EQ(StatesRaised(m), (std::vector{QGameplayState::WaitingForPlayers, QGameplayState::Warmup}));
    EXPECT_EQ(m.log.lines.back(), "OnPlayerDataSet=>1   PID : 6");
}

TEST(GamePlayCountDown, StartGameRunsTheCountDownIntoActive) {
    Match m;
    m.Ticks(61);
    auto start = Start(3, 180);
    m.Command(0, start);
    m.Tick();
    EXPECT_EQ(m.State(), QGameplayState::MatchStart);
    // Still exactly 3 s, because a command runs after the state machine's step of the same tick.
    // The first subtraction comes with the next tick.
    EXPECT_EQ(m.Play().StateTimer, FP::_3);
    // The expected value fits 180 - 3 - 0.2 = 176.8 s. It is stored when the command arrives, long
    // before Active begins and reads it.
    EXPECT_EQ(m.frame->Global->InGameTime.RawValue, 11586765);
    // 3 s at raw 1092 per tick: the timer is at or below 0 on the 181st tick of MatchStart.
    m.Ticks(180);
    EXPECT_EQ(m.State(), QGameplayState::MatchStart);
    m.Tick();
    EXPECT_EQ(m.State(), QGameplayState::Active);
    // Entering Active loads the timer with InGameTime and subtracts nothing in that tick; the tick
    // after it takes the first 1092.
    EXPECT_EQ(m.Play().StateTimer.RawValue, 11586765);
    m.Tick();
    EXPECT_EQ(m.Play().StateTimer.RawValue, 11586765 - 1092);
}

TEST(GamePlayCountDown, StartGameIsAcceptedBeforeWarmupAndIgnoredFromMatchStartOn) {
    Match early;
    // No player has joined and the first second has not run out, so the match goes from
    // WaitingForPlayers to MatchStart without passing through Warmup.
    auto first = Start(2, 60);
    early.Command(3, first);
    early.Tick();
    EXPECT_EQ(early.State(), QGameplayState::MatchStart);
    auto second = Start(9, 600);
    early.Command(3, second);
    early.Tick();
    // The second tick steps the 2 s timer once, from raw 131072 to 129980, and then drops the
    // second command. Had that been accepted, the timer would stand at 9 s and InGameTime would
    // come from the 600.
    EXPECT_EQ(early.Play().StateTimer, FP::FromInt(2) - early.frame->DeltaTime());
    EXPECT_EQ(early.frame->Global->InGameTime, GamePlay::ComputeInGameTime(2, 60));
}

// Pins the conversion from the command's wait and end to the fixed-point play time. All peers of a
// lockstep match must get the same raw number, so the results are compared as raw integers and not
// with a tolerance.
TEST(GamePlayCountDown, InGameTimeConversion) {
    struct Case {
        int32_t wait;
        double end;
        int64_t raw;
    };
    // The rounding order matters. 176.8 s is 11586764.8 raw: rounding to single precision first
    // gives 11586765, while cutting off the double would give 11586764. For 10.3 s the raw
    // 675020.8 is cut to 675020, so the last step truncates. NaN becomes 0, and values too large
    // for the type stop at its usable limits instead of overflowing.
    const Case cases[] = {
        {3, 180, 11586765},  // 176.8000030517578 s
        {3, 0, 0},           // not positive: the end itself
        {3, -5, -5 * 65536},
        {0, 10.5, 675020},  // 10.299999998 s rounded to single precision
        {3, std::numeric_limits<double>::quiet_NaN(), 0},
        {3, 1e300, lockstep::FP::UseableMaxRaw},
        {3, -1e300, lockstep::FP::UseableMinRaw},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GamePlay::ComputeInGameTime(c.wait, c.end).RawValue, c.raw) << c.end;
}

TEST(GamePlayCountDown, NonPositiveEndStartsActiveWithThatValueAndTheTimerStaysStill) {
    Match m;
    auto start = Start(1, 0);
    m.Command(0, start);
    // One tick takes the command and 61 more run out the one-second count-down, so the 62nd tick
    // enters Active. The other tests with Start(1, ...) count the same way.
    m.Ticks(62);
    ASSERT_EQ(m.State(), QGameplayState::Active);
    EXPECT_EQ(m.Play().StateTimer, FP::Zero);
    m.Ticks(5);
    // A timer that starts at zero is not counted down any further, so it does not drift below zero
    // while Active lasts.
    EXPECT_EQ(m.Play().StateTimer, FP::Zero);
    EXPECT_EQ(m.State(), QGameplayState::Active);  // the match ends only on the server's word
}

TEST(GamePlayEnd, EndGameFinishesAndIsIgnoredOnceFinished) {
    Match m;
    auto start = Start(1, 100);
    m.Command(0, start);
    m.Ticks(62);
    ASSERT_EQ(m.State(), QGameplayState::Active);
    CommandEndGame end;
    // Sent from slot 2 although slot 0 started the match: ending it is not tied to the slot that
    // started it.
    m.Command(2, end);
    m.Tick();
    EXPECT_EQ(m.State(), QGameplayState::Finished);
    // The number of state events is kept because the state alone would not show a repeated change
    // from Finished to Finished.
    size_t raised = StatesRaised(m).size();
    m.Command(2, end);
    // A start command must not revive a finished match either, so both commands are tried before
    // the state is compared again.
    m.Command(3, start);
    m.Ticks(3);
    EXPECT_EQ(m.State(), QGameplayState::Finished);
    EXPECT_EQ(StatesRaised(m).size(), raised);
}

TEST(GamePlayEnd, EndGameIsAcceptedInEveryStateUpToFinishWait) {
    // Only the two outer cases are tried: WaitingForPlayers, where the command is accepted, and
    // CustomMapLoadFailed, where it is refused.
    Match waiting;
    CommandEndGame end;
    waiting.Command(0, end);
    waiting.Tick();
    EXPECT_EQ(waiting.State(), QGameplayState::Finished);

    Match failed;
    // Assigned directly, without SetState, to put the match in this state with no event and no
    // work done on entry.
    failed.frame->Global->GamePlayState = QGameplayState::CustomMapLoadFailed;
    failed.Command(0, end);
    failed.Tick();
    EXPECT_EQ(failed.State(), QGameplayState::CustomMapLoadFailed);
}

TEST(GamePlayEnd, CustomMapLoadFailedAcceptsNoStateChange) {
    Match m;
    m.frame->Global->GamePlayState = QGameplayState::CustomMapLoadFailed;
    // Calls SetState itself, so the refusal is shown to sit there and not just in the command that
    // asks for the change.
    m.Play().SetState(*m.frame, QGameplayState::Active);
    EXPECT_EQ(m.State(), QGameplayState::CustomMapLoadFailed);
}

TEST(GamePlayEnd, FewerThanTwoPlayersReportsTheWinnerOnceAndStaysActive) {
    Match m(1);  // one player, no bots
    // Agents in storage order: a monster, a failed player, then the survivor.
    auto agent = [&](QAgentType type, QAgentState state, int64_t pid) {
        EntityRef e = m.frame->Create();
        Agent a;
        a.AgentType = type;
        a.AgentState = state;
        a.PID = pid;
        m.frame->Add<Agent>(e, a);
    };
    // PID 902 is the only acceptable winner: the living monster is no player, and both failed
    // players are out. An AI agent counts as a player here. The failed player stored after the
    // survivor shows that the last one in storage does not win by its place.
    agent(QAgentType::Monster, QAgentState::Alive, 900);
    agent(QAgentType::Player, QAgentState::Failed, 901);
    agent(QAgentType::AI, QAgentState::Alive, 902);
    agent(QAgentType::Player, QAgentState::Failed, 903);
    auto start = Start(1, 100);
    m.Command(0, start);
    m.Ticks(62);
    ASSERT_EQ(m.State(), QGameplayState::Active);
    // Ten more ticks with the same player count would give ten reports without
    // isGameEndedRequested, which is set with the first one.
    m.Ticks(10);
    auto actions = m.EventsOf<EventPlayerAction>();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0]->ActionType, QActionType::EndGame);
    EXPECT_EQ(actions[0]->PID, 902);
    EXPECT_EQ(actions[0]->value, "0");
    EXPECT_EQ(actions[0]->EventScoreIndex, 1);
    EXPECT_EQ(actions[0]->Entity, EntityRef::None);
    EXPECT_TRUE(m.Play().isGameEndedRequested);
    // Reporting the winner does not end the match. The state changes when the end command arrives.
    EXPECT_EQ(m.State(), QGameplayState::Active);
}

TEST(GamePlayEnd, NoSurvivorReportsWinnerZero) {
    Match m(0);
    auto start = Start(1, 100);
    m.Command(0, start);
    // 62 ticks reach Active, and the one after that makes the check. With no agent at all the
    // report is still sent, with PID 0 for the missing winner.
    m.Ticks(63);
    auto actions = m.EventsOf<EventPlayerAction>();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0]->PID, 0);
}

TEST(GamePlayActions, IndicesCountUpOverAllActionTypes) {
    Match m;
    // Three different action types share one counter, which makes an index unique within the
    // match. The verdicts rely on this, since they are told apart by the index alone.
    GamePlay::SendPlayerAction(*m.frame, EntityRef{1, 1}, 5, "2,3", QActionType::MoveRoom);
    GamePlay::SendPlayerAction(*m.frame, EntityRef{1, 1}, 5, "0", QActionType::Died);
    GamePlay::SendPlayerAction(*m.frame, EntityRef{}, 0, "0", QActionType::EndGame);
    auto actions = m.EventsOf<EventPlayerAction>();
    ASSERT_EQ(actions.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(actions[static_cast<size_t>(i)]->EventScoreIndex, i + 1);
    EXPECT_EQ(actions[0]->value, "2,3");
    // The global holds the last index given out, not the next one; the counter is raised before it
    // is used, so 0 stands for no action yet.
    EXPECT_EQ(m.frame->Global->EventScoreIndex, 3);
}

// The return value tells whether the index was in the list before the call. So the third call,
// which adds 4, still returns false, and the first true comes from the fourth.
TEST(GamePlayActions, CompleteActionAddsOnlyWhenAsked) {
    Match m;
    Frame& f = *m.frame;
    EXPECT_FALSE(GamePlay::CheckCompleteAction(f, 4, false));
    EXPECT_FALSE(GamePlay::CheckCompleteAction(f, 4, false));
    EXPECT_FALSE(GamePlay::CheckCompleteAction(f, 4, true));
    EXPECT_TRUE(GamePlay::CheckCompleteAction(f, 4, false));
    EXPECT_TRUE(GamePlay::CheckCompleteAction(f, 4, true));
    // The last call also asked to add 4, but an index already present is not added twice.
    EXPECT_EQ(f.List(f.Global->ListCompleteEventIDPtr).Count(), 1);
}

TEST(GamePlayActions, AVerdictDeliveredTwiceIsAppliedOnce) {
    Match m;
    EntityRef e = m.frame->Create();
    m.frame->Add<Agent>(e);
    // Builds the same verdict for index 7, differing only in success or failure, so the index is
    // what the later ones are recognised by.
    auto verdict = [&](bool success) {
        CommandPlayerAction c;
        c.EventIndex = 7;
        c.Entity = e;
        c.Value = "12,3";
        c.ActionType = QActionType::GetItem;
        c.IsSuccess = success;
        return c;
    };
    auto failure = verdict(false);
    auto success = verdict(true);
    m.Command(0, failure);  // a failure still uses up the index
    m.Tick();
    m.Command(0, success);
    // The same verdict arrives from two slots within one tick, after the failure took the index in
    // the tick before. The list must still hold a single 7.
    m.Command(1, success);
    m.Tick();
    auto applied = m.frame->List(m.frame->Global->ListCompleteEventIDPtr);
    ASSERT_EQ(applied.Count(), 1);
    EXPECT_EQ(applied.Get(0), 7);
}

TEST(GamePlayCommands, RemovePlayerWithALivingCharacterReportsItsDeath) {
    Match m;
    EntityRef character = m.frame->Create();
    Agent a;
    a.AgentState = QAgentState::Alive;
    a.PID = 31;
    a.SelfEntity = character;
    m.frame->Add<Agent>(character, a);
    EntityRef slot = m.frame->Create();
    PlayerData data;
    data.PID = 31;
    // The slot's PlayerData leads to the character, and the PID in both must match the one in the
    // command for the removal to find its target.
    data.AgentEntity = character;
    m.frame->Add<PlayerData>(slot, data);

    CommandRemovePlayer remove;
    remove.PID = 31;
    m.Command(0, remove);
    m.Tick();
    auto actions = m.EventsOf<EventPlayerAction>();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0]->ActionType, QActionType::Died);
    EXPECT_EQ(actions[0]->PID, 31);
    EXPECT_EQ(actions[0]->Entity, character);
    EXPECT_EQ(actions[0]->value, "0");

    // The slot was freed and its character destroyed.
    EXPECT_FALSE(m.frame->Exists(character));
    // The slot entity itself stays and can be looked up; a PID of 0 marks it as free.
    EXPECT_EQ(m.frame->TryGet<PlayerData>(slot)->PID, 0);

    // A character that already died raises nothing; an unknown PID does nothing.
    EntityRef dead = m.frame->Create();
    a.AgentState = QAgentState::Die;
    a.PID = 32;
    a.SelfEntity = dead;
    m.frame->Add<Agent>(dead, a);
    data.PID = 32;
    data.AgentEntity = dead;
    m.frame->Add<PlayerData>(m.frame->Create(), data);
    remove.PID = 32;
    m.Command(0, remove);
    CommandRemovePlayer unknown;
    unknown.PID = 77;
    m.Command(1, unknown);
    m.Tick();
    // Events are kept over the whole match, so the 1 is the death of PID 31 from before. Neither
    // PID 32 nor PID 77 added another.
    EXPECT_EQ(m.EventsOf<EventPlayerAction>().size(), 1u);
}

TEST(GamePlayCommands, CheatExecutesOnlyWhenTheBuildEnablesDeveloperCheats) {
    Match m;
    EntityRef e = m.frame->Create();
    m.frame->Add<Agent>(e);
    CommandCheat cheat;
    cheat.cheatType = QCheatCommandType::AutoAttack;
    cheat.Entity = e;
    m.Command(0, cheat);
    m.Tick();
    // The expectation follows the build constant, so the test holds in builds with and without
    // cheats: the flag must be set exactly when they are enabled.
    EXPECT_EQ(static_cast<bool>(m.frame->TryGet<Agent>(e)->IsAutoAttackMode), kDeveloperCheats);
}

TEST(GamePlayCommands, CheatRulesApplyToTheirTargets) {
    struct Case {
        QCheatCommandType type;
        bool selfDies, otherPlayerDies, monsterDies, selfAutoAttack;
    };
    // The AI agent counts as another player for KillOther_All, the monster does not, and the
    // sender of that cheat survives. The None row shows that an unset type changes nothing.
    const Case cases[] = {
        {QCheatCommandType::SelfKill, true, false, false, false},
        {QCheatCommandType::KillOther_All, false, true, false, false},
        {QCheatCommandType::AutoAttack, false, false, false, true},
        {QCheatCommandType::None, false, false, false, false},
    };
    for (const Case& c : cases) {
        // A new match for each row, since an agent killed in one row would spoil the next.
        Match m;
        auto agent = [&](QAgentType type) {
            EntityRef e = m.frame->Create();
            Agent a;
            a.SelfEntity = e;
            a.AgentType = type;
            a.AgentState = QAgentState::Alive;
            m.frame->Add<Agent>(e, a);
            return e;
        };
        const EntityRef self = agent(QAgentType::Player);
        const EntityRef other = agent(QAgentType::AI);
        const EntityRef monster = agent(QAgentType::Monster);
        CommandCheat cheat;
        cheat.cheatType = c.type;
        cheat.Entity = self;
        // Apply is called directly, past the build switch that the command meets in a tick, so the
        // rules are covered in builds without cheats as well.
        cheat.Apply(*m.frame);
        const auto died = [&](EntityRef e) { return m.frame->TryGet<Agent>(e)->IsDied(); };
        EXPECT_EQ(died(self), c.selfDies) << EnumName(c.type);
        EXPECT_EQ(died(other), c.otherPlayerDies) << EnumName(c.type);
        EXPECT_EQ(died(monster), c.monsterDies) << EnumName(c.type);
        EXPECT_EQ(static_cast<bool>(m.frame->TryGet<Agent>(self)->IsAutoAttackMode), c.selfAutoAttack)
            << EnumName(c.type);
    }
}

TEST(GamePlayCommands, TutorialCommandWithoutTutorialManagerDoesNothing) {
    Match m;
    // The run makes the tutorial manager at its start; take it away again.
    m.frame->ForEach<TutorialManager>([&](EntityRef e, TutorialManager&) { m.frame->Destroy(e); });
    // A full tick runs before the check, so that a manager made again by the systems would show up
    // here and not be put down to the command.
    m.Tick();
    ASSERT_EQ(m.frame->TryGetSingleton<TutorialManager>(), nullptr);
    CommandTutorial tutorial;
    tutorial.tutorialCommandType = TutorialCommandType::SetData;
    m.Command(0, tutorial);
    m.Tick();
    EXPECT_EQ(m.frame->TryGetSingleton<TutorialManager>(), nullptr);
}

TEST(GamePlayHooks, MatchStartAsksEveryBotForIdle) {
    Match m;
    EntityRef bot = m.frame->Create();
    AIUnit unit;
    // Chase differs from the expected Idle, so the check cannot pass on an untouched default.
    unit.targetState = AIMoveStateType::Chase;
    m.frame->Add<AIUnit>(bot, unit);
    auto start = Start(2, 30);
    m.Command(0, start);
    m.Tick();
    // The request is already made in the tick that takes the start command, on entering MatchStart
    // and not when Active begins.
    EXPECT_EQ(m.frame->TryGet<AIUnit>(bot)->targetState, AIMoveStateType::Idle);
}

TEST(GamePlayHooks, RemovingTheGamePlayFreesTheAppliedActions) {
    Match m;
    GamePlay::CheckCompleteAction(*m.frame, 3, true);
    ASSERT_FALSE(m.frame->Global->ListCompleteEventIDPtr.IsNone());
    // Removing the component is enough to free the list and clear its pointer; the test makes no
    // other call for it. The pointer sits in the global data, which outlives the component.
    EXPECT_TRUE(m.frame->Remove<GamePlay>(m.frame->GetSingletonEntityRef<GamePlay>()));
    EXPECT_TRUE(m.frame->Global->ListCompleteEventIDPtr.IsNone());
    m.Ticks(3);  // the state machine is gone; nothing fails
    // The state is kept in the global data and can still be read after the component is gone.
    EXPECT_EQ(m.State(), QGameplayState::WaitingForPlayers);
}

TEST(GamePlayHooks, AnAreaEntityWithoutRestrictedAreaIsForgottenFromMatchStartOn) {
    Match m;
    // The entity exists but has no RestrictedArea, so the reference is dropped for the missing
    // component and not for a missing entity.
    EntityRef stale = m.frame->Create();
    m.frame->Global->IsActiveRestrictedArea = 1;
    m.frame->Global->RestrictedAreaEntity = stale;
    m.Tick();  // WaitingForPlayers: the object system does not run
    EXPECT_EQ(m.frame->Global->RestrictedAreaEntity, stale);
    auto start = Start(2, 30);
    m.Command(0, start);
    m.Tick();  // the command runs last, so the object system still saw WaitingForPlayers
    EXPECT_EQ(m.frame->Global->RestrictedAreaEntity, stale);
    // The first tick in which the object system sees MatchStart, and the one that clears the
    // reference.
    m.Tick();
    EXPECT_EQ(m.frame->Global->RestrictedAreaEntity, EntityRef::None);

    Match kept;
    EntityRef area = kept.frame->Create();
    kept.frame->Add<RestrictedArea>(area);
    kept.frame->Global->IsActiveRestrictedArea = 1;
    kept.frame->Global->RestrictedAreaEntity = area;
    auto go = Start(2, 30);
    kept.Command(0, go);
    // One tick takes the command and the next two run the object system in MatchStart, one more
    // than it took to drop the stale entity above.
    kept.Ticks(3);
    EXPECT_EQ(kept.frame->Global->RestrictedAreaEntity, area);
}
