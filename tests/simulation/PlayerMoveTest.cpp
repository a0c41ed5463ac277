// Player movement on the framework's sphere controller over a floor: running, jumps and landings
// with their animation and effect events, the double-jump configuration, the fall cap, control
// restrictions, falling out of range, the teleport through a door and the determinism of it all.
#include <gtest/gtest.h>

#include "platform/lockstep/RNGSession.h"
#include "simulation/AIUnit.h"
#include "simulation/CommonDefine.h"
#include "simulation/PlayerSpawnPoint.h"
#include "simulation/RoomCheck.h"
#include "simulation/RoomRegistry.h"
#include "simulation/TeleportRoom.h"
#include "tests/simulation/CharacterFixture.h"

namespace simtest {
namespace {

using sim::QAgentState;
using sim::QAnimationState;
using sim::QConfigState;
using sim::QEffectTypes;
using sim::QGameplayState;
using sim::QPlayerControllType;

// An alive character of slot 0 standing on the floor of an active match, events cleared.
EntityRef RunnerIn(CharacterMatch& m, FPVector3 position = FPVector3{}) {
    // The values passed are player 1, room 1 and input slot 0. Later checks rely on them: the Died
    // event must carry PID 1, and a teleport must report "1" as the room being left.
    EntityRef e = m.Spawn(1, 100, 1, 0, sim::QAgentType::Player, position);
    m.SetState(QGameplayState::Active);
    m.Tick();  // None -> Alive
    for (int i = 0; i < 10; ++i)
        m.Tick();  // settle on the floor
    // Events pile up over ticks until they are cleared, and the tests compare whole event lists
    // and counts. Anything raised while spawning and settling would otherwise be counted as part
    // of the test.
    m.ClearEvents();
    return e;
}

// Gtest builds a new fixture, and so a new match, for each test, so no state passes from one to
// the next. Tests that need extra static shapes build their own CharacterMatch instead, because
// the shapes are given at construction.
class PlayerMoveTest : public ::testing::Test {
protected:
    CharacterMatch m{4};

    EntityRef Runner(FPVector3 position = FPVector3{}) { return RunnerIn(m, position); }
    // Returns the animation events since the last clear, in the order raised. Comparing the whole
    // list therefore checks the order and also that no state was reported twice.
    std::vector<QAnimationState> Animations() {
        std::vector<QAnimationState> states;
        for (const auto* a : m.Events<sim::EventPlayerAnimation>())
            states.push_back(a->AniState);
        return states;
    }
    int Effects(QEffectTypes type) {
        int n = 0;
        // The comparison yields 0 or 1, so the sum is the number of events of that type.
        for (const auto* e : m.Events<sim::EventEffectEvent>())
            n += e->Type == type;
        return n;
    }
};

TEST_F(PlayerMoveTest, ScriptedInputRunsTheCharacterAndTurnsIt) {
    EntityRef e = Runner();
    // The run below is only meaningful from the floor, so a character that has not settled stops
    // the test here.
    ASSERT_TRUE(m.ControllerOf(e)->Grounded);
    const sim::Input run = MakeInput(FPVector2{FP::_1, FP::Zero});
    for (int i = 0; i < 30; ++i)
        m.Tick({{0, run}});
    EXPECT_GT(m.PositionOf(e).X, FP::_1);
    EXPECT_EQ(m.MoveOf(e).AniState, QAnimationState::Run);
    // Thirty ticks of running give one event: the animation is reported when it changes, not on
    // each tick it lasts.
    EXPECT_EQ(Animations(), std::vector<QAnimationState>{QAnimationState::Run});
    const FPVector3 forward = m.f().TryGet<lockstep::Transform3D>(e)->Rotation * FPVector3::Forward;
    // Raw 65536 is 1, so 65000 is about 0.992. The facing may be some 7 degrees off +X, which
    // leaves room for rounding and an unfinished turn.
    EXPECT_GT(forward.X, FP::FromRaw(65000));

    for (int i = 0; i < 30; ++i)
        m.Tick();
    EXPECT_EQ(m.MoveOf(e).AniState, QAnimationState::Idle);
}

TEST_F(PlayerMoveTest, AJumpRisesAndLandsWithItsEffects) {
    EntityRef e = Runner();
    m.Tick({{0, MakeInput({}, /*jump=*/true)}});
    // This is a reference into the frame, so the checks and the loop condition below see the value
    // each new tick writes.
    sim::PlayerMove& move = m.MoveOf(e);
    EXPECT_EQ(move.JumpCount, 1);
    // Raw 6553 is 0.1 rounded down (6553.6). An exact match means the delay is still full at the
    // end of the tick with the press; the countdown starts on the next tick.
    EXPECT_EQ(move.JumpCheckTime, FP::FromRaw(6553));
    EXPECT_EQ(Effects(QEffectTypes::Jump), 1);
    EXPECT_EQ(move.AniState, QAnimationState::JumpUp);
    m.Tick();
    EXPECT_GT(m.PositionOf(e).Y, FP::Zero);

    int ticks = 0;
    // The limit of 300 ticks keeps a character that never lands from hanging the test; the
    // JumpCount check after the loop then fails instead.
    while (move.JumpCount != 0 && ticks++ < 300)
        m.Tick();
    EXPECT_EQ(move.JumpCount, 0);
    EXPECT_EQ(Effects(QEffectTypes::JumpLanding), 1);
    EXPECT_EQ(m.ControllerOf(e)->Velocity, FPVector3::Zero);
    EXPECT_EQ(Animations(), (std::vector<QAnimationState>{QAnimationState::JumpUp, QAnimationState::JumpFall,
                                                          QAnimationState::Idle}));
}

TEST_F(PlayerMoveTest, ADoubleJumpSwitchesToItsConfigurationUntilTheLanding) {
    EntityRef e = Runner();
    sim::PlayerMove& move = m.MoveOf(e);
    m.Tick({{0, MakeInput({}, true)}});
    m.Tick();
    m.Tick();  // within the 0.1 s of the first jump: the delay is not restarted
    // Taken just before the second press. One tick later the timer must be lower by exactly one
    // DeltaTime, which shows that the second jump lets the running delay go on and does not set it
    // back to 0.1.
    const FP delayLeft = move.JumpCheckTime;
    m.Tick({{0, MakeInput({}, true)}});
    EXPECT_EQ(move.JumpCount, 2);
    EXPECT_EQ(move.JumpCheckTime, delayLeft - m.f().DeltaTime());
    EXPECT_EQ(move.AniState, QAnimationState::JumpUp2);
    EXPECT_EQ(move.ConfigState, QConfigState::Jump2);
    const sim::CommonDefine& common = m.f().Run().Common;
    EXPECT_EQ(m.ColliderOf(e)->Shape.SphereRadius, common.OriDoubleJumpPlayerRadius);
    // The sphere's centre sits one radius above the character's origin, so its lowest point stays
    // at the feet. Radius and local height have to change together, or the character would sink
    // into the floor or hover.
    EXPECT_EQ(m.ColliderOf(e)->Shape.LocalPosition.Y, common.OriDoubleJumpPlayerRadius);
    EXPECT_EQ(m.ControllerOf(e)->Config.Id, kDoubleJumpConfigId);
    EXPECT_EQ(m.ControllerOf(e)->MaxSpeed, FP::FromInt(4));
    // A third press before landing does nothing.
    m.Tick({{0, MakeInput({}, true)}});
    EXPECT_EQ(move.JumpCount, 2);
    // Still the one effect of the first press: neither the second jump nor the ignored third press
    // raises a Jump effect.
    EXPECT_EQ(Effects(QEffectTypes::Jump), 1);

    bool fellAsJumpUp2 = false;
    int ticks = 0;
    while (move.JumpCount != 0 && ticks++ < 300) {
        m.Tick();
        // The flag is overwritten on each falling tick, so it ends up describing the last one
        // before the landing. Asking for JumpCount == 2 leaves out the landing tick itself, where
        // the configuration is already back to Default. Unlike a single jump, the fall keeps
        // JumpUp2 and never shows JumpFall.
        if (m.ControllerOf(e)->Velocity.Y < FP::Zero && move.JumpCount == 2)
            fellAsJumpUp2 =
                move.AniState == QAnimationState::JumpUp2 && move.ConfigState == QConfigState::Jump2;
    }
    EXPECT_TRUE(fellAsJumpUp2);
    EXPECT_EQ(move.JumpCount, 0);
    EXPECT_EQ(move.ConfigState, QConfigState::Default);
    EXPECT_EQ(m.ColliderOf(e)->Shape.SphereRadius, common.OriPlayerRadius);
    // The landing brings back the speed of 5 from the 4 that held during the double jump.
    EXPECT_EQ(m.ControllerOf(e)->MaxSpeed, FP::_5);
}

TEST_F(PlayerMoveTest, NoJumpBeforeTheMatchIsActiveOrUnderARestriction) {
    EntityRef e = Runner();
    m.SetState(QGameplayState::MatchStart);
    m.Tick({{0, MakeInput(FPVector2{FP::_1, FP::Zero}, true)}});
    EXPECT_EQ(m.MoveOf(e).JumpCount, 0);
    // Both the direction and the jump of that input are dropped before the match is active, so X
    // has to be exactly zero, not just small.
    EXPECT_EQ(m.PositionOf(e).X, FP::Zero);
    m.SetState(QGameplayState::Active);
    // The restriction lasts 1 second, far longer than the single tick that follows, so the press
    // falls inside it.
    m.MoveOf(e).SetUnalbeControll(FP::_1, QPlayerControllType::Tired);
    m.Tick({{0, MakeInput({}, true)}});
    EXPECT_EQ(m.MoveOf(e).JumpCount, 0);
}

TEST_F(PlayerMoveTest, AFastFallIsCutToExactlyThirty) {
    // At a height of 200 the settling ticks of RunnerIn end long before the floor is reached, so
    // the character is still in free fall when its velocity is set.
    EntityRef e = Runner(FPVector3{FP::Zero, FP::FromInt(200), FP::Zero});
    auto* controller = m.ControllerOf(e);
    controller->Velocity = FPVector3{FP::Zero, -FP::FromInt(40), FP::Zero};
    m.Tick();
    // The check is for exactly -30, so the cap has to be applied after the tick's gravity. Capping
    // first and adding gravity afterwards would leave a value slightly beyond -30.
    EXPECT_EQ(controller->Velocity, (FPVector3{FP::Zero, -FP::_30, FP::Zero}));
    controller->Velocity = FPVector3{FP::Zero, FP::FromInt(40), FP::Zero};  // rising: never limited
    m.Tick();
    EXPECT_GT(controller->Velocity.Y, FP::_30);
}

TEST_F(PlayerMoveTest, AScriptedMoveEndsOnItsDestination) {
    EntityRef e = Runner();
    sim::PlayerMove& move = m.MoveOf(e);
    const FPVector3 dest{FP::_3, FP::Zero, FP::_2};
    // The duration is ten times raw 1092. The move must still be running after nine ticks and be
    // over after the tenth, so the loop and the tick after it pin the end to one tick.
    move.SetForceMove(FP::FromRaw(10 * 1092), m.PositionOf(e), dest);
    for (int i = 0; i < 9; ++i) {
        m.Tick();
        EXPECT_EQ(move.ControllType, QPlayerControllType::ForceMove);
    }
    m.Tick();
    // Equality without tolerance: the last step has to put the character on the destination
    // itself, as adding up ten rounded steps could miss it by a few raw units.
    EXPECT_EQ(m.PositionOf(e).X, dest.X);
    EXPECT_EQ(m.PositionOf(e).Z, dest.Z);
    EXPECT_EQ(move.ControllType, QPlayerControllType::None);
}

TEST_F(PlayerMoveTest, ControlRestrictionsFollowTheirTimer) {
    // A bare component without a frame is enough here, since these setters and queries work on its
    // own fields.
    sim::PlayerMove move;
    move.SetUnalbeControll(FP::_1, QPlayerControllType::Bondage);
    // Without the force flag a change is refused while the restriction's timer is running, so
    // Bondage stays. The call with true further down goes through and also clears the timer.
    move.SetControll(QPlayerControllType::None, false);
    EXPECT_EQ(move.ControllType, QPlayerControllType::Bondage);
    EXPECT_TRUE(move.IsControllAttack());
    EXPECT_FALSE(move.IsControll(QPlayerControllType::None));
    EXPECT_TRUE(move.IsControll(QPlayerControllType::Bondage));
    move.SetControll(QPlayerControllType::None, true);
    EXPECT_EQ(move.ControllType, QPlayerControllType::None);
    EXPECT_EQ(move.UnableControllTimer, FP::Zero);
    move.SetForceMove(FP::_1, FPVector3{}, FPVector3{FP::_2, FP::_1, FP::_3});
    // The stored direction is destination minus start with the height dropped: (2, 1, 3) from the
    // origin becomes (2, 0, 3).
    EXPECT_EQ(move.PrevDir, (FPVector3{FP::_2, FP::Zero, FP::_3}));
    // No force is needed this time, because a scripted move does not hold the restriction timer.
    // Leaving the ForceMove state also zeroes its remaining time.
    move.SetControll(QPlayerControllType::Tired, false);
    EXPECT_EQ(move.ForceMoveTime, FP::Zero);
    EXPECT_FALSE(move.IsControllAttack());
    move.SetForceMove(FP::Zero, FPVector3{}, FPVector3{FP::_1, FP::Zero, FP::Zero});  // ignored
    EXPECT_EQ(move.ControllType, QPlayerControllType::Tired);
}

TEST_F(PlayerMoveTest, AnIdleCharacterTurnsWithTheCameraButNotToItsFirstDirection) {
    // Spawned directly, without the settling ticks of Runner, so that the camera input to the
    // right is the first input this character is given.
    EntityRef e = m.Spawn(1);
    m.SetState(QGameplayState::Active);
    const auto forward = [&] {
        return m.f().TryGet<lockstep::Transform3D>(e)->Rotation * FPVector3::Forward;
    };
    sim::Input right = MakeInput();
    right.CamDirection(FPVector3{FP::_1, FP::Zero, FP::Zero});
    for (int i = 0; i < 20; ++i)
        m.Tick({{0, right}});
    // Still facing +Z after twenty ticks: the first camera direction is taken as the starting
    // point and causes no turn. The later change to the left turns the character within a single
    // tick.
    EXPECT_GT(forward().Z, FP::FromRaw(65000));
    sim::Input left = MakeInput();
    left.CamDirection(FPVector3{-FP::_1, FP::Zero, FP::Zero});
    m.Tick({{0, left}});
    EXPECT_LT(forward().X, -FP::FromRaw(65000));
}

TEST(PlayerMoveVolumes, TouchingAnOutOfRangeShapeEliminates) {
    CharacterMatch m{
        4,
        {StaticBox(FPVector3{FP::FromInt(6), FP::_1, FP::Zero}, FPVector3{FP::_1, FP::_1, FP::_1},
                   kOutRangeLayer, true, static_cast<int16_t>(sim::CommonDefine::EShapeUserTag::OutRange))}};
    EntityRef e = RunnerIn(m);
    for (int i = 0; i < 120 && m.AgentOf(e).AgentState == QAgentState::Alive; ++i)
        m.Tick({{0, MakeInput(FPVector2{FP::_1, FP::Zero})}});
    EXPECT_EQ(m.AgentOf(e).AgentState, QAgentState::Failed);
    // The box is centred on x = 6, so the character was stopped on the near side, by touching the
    // shape and not by passing through its middle.
    EXPECT_LT(m.PositionOf(e).X, FP::FromInt(6));
    auto actions = m.Events<sim::EventPlayerAction>();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0]->ActionType, sim::QActionType::Died);
    EXPECT_EQ(actions[0]->value, "0");
    // The eliminated character's physics components are gone.
    EXPECT_EQ(m.ControllerOf(e), nullptr);
    EXPECT_EQ(m.f().TryGet<lockstep::PhysicsBody3D>(e), nullptr);
    EXPECT_EQ(m.ColliderOf(e), nullptr);
}

TEST(PlayerMoveVolumes, FallingIntoWaterEliminatesWithDiedZeroInTheSameTick) {
    // A pool of water on the floor, run into.
    CharacterMatch m{4,
                     {StaticBox(FPVector3{FP::Zero, FP::_1, FP::FromInt(5)},
                                FPVector3{FP::_2, FP::_1, FP::_1}, kWaterLayer, true)}};
    EntityRef e = RunnerIn(m);
    // The second character stands at x = -10, away from the run along +Z, so it stays alive and
    // the single action event can be tied to player 1.
    EntityRef other =
        m.Spawn(2, 100, 1, 1, sim::QAgentType::Player, FPVector3{FP::FromInt(-10), FP::Zero, FP::Zero});
    // The newcomer needs this tick to become alive before the count is read. Its events are then
    // cleared so that only those of the run are left.
    m.Tick();
    m.ClearEvents();
    const uint8_t aliveBefore = m.f().Global->CurrAlivePlayerCount;
    int tick = 0;
    // The loop ends right after the tick that changes the state and nothing ticks afterwards, so
    // the events and the alive count below must come from that same tick.
    while (m.AgentOf(e).AgentState == QAgentState::Alive && tick++ < 120)
        m.Tick({{0, MakeInput(FPVector2{FP::Zero, FP::_1})}});
    ASSERT_EQ(m.AgentOf(e).AgentState, QAgentState::Failed);
    bool water = false;
    for (const auto* effect : m.Events<sim::EventEffectEvent>())
        water = water || effect->Type == QEffectTypes::Water;
    EXPECT_TRUE(water);
    auto actions = m.Events<sim::EventPlayerAction>();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0]->value, "0");
    EXPECT_EQ(actions[0]->PID, 1);
    // The elimination is counted on the tick it happens.
    EXPECT_EQ(m.f().Global->CurrAlivePlayerCount, aliveBefore - 1);
    (void)other;
}

// A door of room 1 leading to room 2 at a position, and room 2's arrival point on the far side.
struct Doors {
    EntityRef east, north, arrival;
};
Doors MakeDoors(CharacterMatch& m, QEffectTypes = QEffectTypes::StepOn) {
    sim::Frame& f = m.f();
    // Builds a door that belongs to room 1: `to` is the room it leads to, `side` the wall it is
    // on, and `at` serves both as the transform's position and as the position stored in the
    // component.
    const auto door = [&](FPVector3 at, uint8_t to, sim::QMoveRoomType side) {
        EntityRef d = f.Create();
        f.Add<lockstep::Transform3D>(d, lockstep::Transform3D{at, lockstep::FPQuaternion::Identity});
        f.Add<sim::TeleportRoom>(d, sim::TeleportRoom{to, 1, side, at});
        return d;
    };
    Doors doors;
    doors.east = door(FPVector3{FP::FromInt(10), FP::Zero, FP::Zero}, 2, sim::QMoveRoomType::Right);
    // The target 0 stands for no room, which makes this a door that leads nowhere.
    doors.north = door(FPVector3{FP::Zero, FP::Zero, FP::FromInt(10)}, 0, sim::QMoveRoomType::Up);
    doors.arrival = f.Create();
    sim::RoomRegistry& registry = sim::RoomCheck::Registry(f);
    // The order of this list matters: when two doors match the camera equally well, the one listed
    // first is taken.
    registry.DicTeleportRoomInfos[1] = {doors.east, doors.north};
    registry.DicPlayerSpawnPoints[2] = {doors.arrival};
    f.Add<lockstep::Transform3D>(doors.arrival,
                                 lockstep::Transform3D{FPVector3{FP::FromInt(-15), FP::Zero, FP::_3},
                                                       lockstep::FPQuaternion::Identity});
    // The Left side pairs with the east door's Right: someone leaving room 1 on the right enters
    // room 2 on the left.
    f.Add<sim::PlayerSpawnPoint>(doors.arrival, sim::PlayerSpawnPoint{2, 0, sim::QMoveRoomType::Left});
    return doors;
}

TEST_F(PlayerMoveTest, ATeleportThroughADoorArrivesAtTheOppositeSpawnPoint) {
    EntityRef e = Runner();
    MakeDoors(m);
    sim::PlayerMove& move = m.MoveOf(e);
    // The camera is about 5 degrees off the east door (6000 / 65536 is roughly 0.09), so the door
    // is found by the closest direction and not by an exact match.
    move.InputData.CamDirection = FPVector3{FP::_1, FP::Zero, FP::FromRaw(6000)};  // facing the east door
    // Called directly instead of through a tick, so the camera direction set by hand is not
    // replaced by decoded input, and the events and the new state can be checked before any time
    // passes.
    move.TelelportPlayerToClosestRoom(m.f());

    auto actions = m.Events<sim::EventPlayerAction>();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0]->ActionType, sim::QActionType::MoveRoom);
    EXPECT_EQ(actions[0]->value, "1,2");
    sim::Agent& agent = m.AgentOf(e);
    EXPECT_EQ(agent.AgentState, QAgentState::RespawnWait);
    EXPECT_EQ(agent.RoomID, 2);
    auto skills = m.Events<sim::EventSkillEffectEvent>();
    ASSERT_EQ(skills.size(), 1u);
    EXPECT_EQ(skills[0]->Type, sim::QSkillTypes::Teleport);
    // The effect carries room 1, the room being left, although the agent's RoomID is already 2 at
    // this point.
    EXPECT_EQ(skills[0]->RoomID, 1);

    // Away for the room-out time, then placed at the arrival point, then alive after the room-in time.
    const sim::Input run = MakeInput(FPVector2{FP::_1, FP::Zero});
    // A state timer counts down a tick at a time and ends on the tick it is no longer above 0.
    const sim::CommonDefine& common = m.f().Run().Common;
    const int64_t dt = m.f().DeltaTime().RawValue;
    // Division rounded up, in raw units. With a tick of 10, a time of 25 gives (25 + 9) / 10 = 3
    // ticks and a time of 30 gives 39 / 10 = 3 as well.
    const auto ticksOf = [dt](FP time) { return (time.RawValue + dt - 1) / dt; };
    // Stops one tick short. The state must still be the old one here and the new one after the
    // next tick, so a change that comes a tick early or late fails.
    for (int64_t i = 0; i < ticksOf(common.PlayerRoomOutTime) - 1; ++i)
        m.Tick({{0, run}});
    EXPECT_EQ(agent.AgentState, QAgentState::RespawnWait);
    // The run input is held during the whole wait, and the character must not move until it is
    // placed at the arrival point.
    EXPECT_EQ(m.PositionOf(e).X, FP::Zero);
    m.Tick({{0, run}});
    EXPECT_EQ(agent.AgentState, QAgentState::Respawn);
    EXPECT_EQ(m.PositionOf(e).X, FP::FromInt(-15));
    EXPECT_EQ(m.PositionOf(e).Z, FP::_3);
    EXPECT_EQ(move.ControllType, QPlayerControllType::Default);
    for (int64_t i = 0; i < ticksOf(common.PlayerRoomInTime) - 1; ++i)
        m.Tick({{0, run}});
    EXPECT_EQ(agent.AgentState, QAgentState::Respawn);
    m.Tick({{0, run}});
    EXPECT_EQ(agent.AgentState, QAgentState::Alive);
    EXPECT_EQ(move.ControllType, QPlayerControllType::None);
    std::vector<QAgentState> states;
    for (const auto* s : m.Events<sim::EventPlayerState>())
        states.push_back(s->AgentState);
    EXPECT_EQ(states,
              (std::vector<QAgentState>{QAgentState::RespawnWait, QAgentState::Respawn, QAgentState::Alive}));
    m.Tick({{0, run}});
    EXPECT_EQ(move.RoomID, 2);  // the movement picks up the new room on its next step
    EXPECT_GT(m.PositionOf(e).X, FP::FromInt(-15));
}

// The north door is the closest to the camera and is chosen before its target is looked at. The
// east door is not used as a fallback, so nothing happens at all.
TEST_F(PlayerMoveTest, ATeleportTowardsADoorLeadingNowhereDoesNothing) {
    EntityRef e = Runner();
    MakeDoors(m);
    sim::PlayerMove& move = m.MoveOf(e);
    move.InputData.CamDirection = FPVector3{FP::Zero, FP::Zero, FP::_1};  // the north door leads nowhere
    move.TelelportPlayerToClosestRoom(m.f());
    EXPECT_TRUE(m.Events<sim::EventPlayerAction>().empty());
    EXPECT_EQ(m.AgentOf(e).AgentState, QAgentState::Alive);
}

TEST_F(PlayerMoveTest, ATieBetweenDoorsGoesToTheEarlierOne) {
    EntityRef e = Runner();
    Doors doors = MakeDoors(m);
    // Camera between the two doors: the east door, earlier in the room's list, wins.
    sim::PlayerMove& move = m.MoveOf(e);
    // From the origin this direction is 45 degrees from both doors, so the match is equal and only
    // the list order decides.
    move.InputData.CamDirection = FPVector3{FP::_1, FP::Zero, FP::_1};
    move.TelelportPlayerToClosestRoom(m.f());
    // One event is enough to show that the east door won, since the north door would have raised
    // none.
    ASSERT_EQ(m.Events<sim::EventPlayerAction>().size(), 1u);
    (void)doors;
}

// Random input for every character, the same on two runs, and a roll-back of one of them.
TEST(PlayerMoveDeterminism, RandomInputGivesTheSameFramesAndSurvivesRollback) {
    constexpr int kTicks = 240;
    constexpr int kRollbackAt = 100;
    // All inputs are drawn before any simulation and kept by tick and slot, so the first run, the
    // second run and the replay are fed the same values.
    std::vector<std::map<int32_t, sim::Input>> inputs(kTicks);
    lockstep::RNGSession rng(1234);
    for (auto& tick : inputs) {
        for (int32_t slot = 0; slot < 4; ++slot) {
            sim::Input in = MakeInput(FPVector2{rng.Next(-FP::_1, FP::_1), rng.Next(-FP::_1, FP::_1)},
                                      rng.Next(0, 8) == 0, rng.Next(0, 10) == 0);
            in.CamDirection(FPVector3{rng.Next(-FP::_1, FP::_1), FP::Zero, rng.Next(-FP::_1, FP::_1)});
            tick[slot] = in;
        }
    }
    // The characters start 3 apart along X and all with Z at zero, which is what lets the check at
    // the end take a nonzero Z as proof of movement.
    const auto start = [](CharacterMatch& m) {
        for (int32_t slot = 0; slot < 4; ++slot)
            m.Spawn(10 + slot, 100, 1, slot, sim::QAgentType::Player,
                    FPVector3{FP::FromInt(slot * 3), FP::Zero, FP::Zero});
        m.SetState(QGameplayState::Active);
    };

    std::vector<uint64_t> checksums;
    {
        CharacterMatch a{4};
        start(a);
        for (int t = 0; t < kTicks; ++t) {
            a.Tick(inputs[static_cast<size_t>(t)]);
            // Entry t is the checksum after tick t; both comparisons below use the same index.
            checksums.push_back(a.f().CalculateChecksum());
        }
    }

    CharacterMatch b{4};
    start(b);
    std::unique_ptr<sim::Frame> saved;
    for (int t = 0; t < kTicks; ++t) {
        // The copy is made before tick 100 runs, so it holds the result of ticks 0 to 99 and the
        // replay has to begin with input 100.
        if (t == kRollbackAt) {
            saved = b.MakeFrame();
            saved->CopyFrom(b.f());
        }
        b.Tick(inputs[static_cast<size_t>(t)]);
        ASSERT_EQ(b.f().CalculateChecksum(), checksums[static_cast<size_t>(t)]) << "tick " << t;
    }
    // Roll back to the saved tick and simulate again: the same frames.
    b.frame->CopyFrom(*saved);
    // Repeats the last 140 ticks from the copy. Any state that affects the simulation but is not
    // carried over by CopyFrom would show up here as a different checksum.
    for (int t = kRollbackAt; t < kTicks; ++t) {
        b.Tick(inputs[static_cast<size_t>(t)]);
        ASSERT_EQ(b.f().CalculateChecksum(), checksums[static_cast<size_t>(t)]) << "replayed tick " << t;
    }
    // And the characters did move and jump.
    bool moved = false, jumped = false;
    // Without jumps and movement, equal checksums would prove little, so the random input has to
    // have had an effect.
    for (const auto* e : b.Events<sim::EventEffectEvent>())
        jumped = jumped || e->Type == QEffectTypes::Jump;
    b.f().ForEach<lockstep::Transform3D>(
        [&](EntityRef, lockstep::Transform3D& t) { moved = moved || t.Position.Z != FP::Zero; });
    EXPECT_TRUE(moved);
    EXPECT_TRUE(jumped);
}

}  // namespace
}  // namespace simtest

namespace simtest {
namespace {

TEST_F(PlayerMoveTest, ASuperJumpWithoutImpulseStopsTheCharacterAndShowsForTheDelay) {
    EntityRef e = Runner();
    // Running first gives the character speed, so the zero velocity checked below is the work of
    // the super jump.
    for (int i = 0; i < 20; ++i)
        m.Tick({{0, MakeInput(FPVector2{FP::_1, FP::Zero})}});
    sim::PlayerMove& move = m.MoveOf(e);
    move.PlayerSuperJump(m.f(), e);
    // 255 marks a super jump, apart from the counts 0, 1 and 2 of standing, first and second jump.
    EXPECT_EQ(move.JumpCount, 255);
    EXPECT_TRUE(move.IsSuperJump);
    EXPECT_EQ(move.AniState, QAnimationState::SuperJump);
    EXPECT_EQ(m.ControllerOf(e)->Velocity, FPVector3::Zero);
    const FP height = m.PositionOf(e).Y;
    for (int i = 0; i < 5; ++i) {
        m.Tick();
        EXPECT_EQ(move.AniState, QAnimationState::SuperJump);
    }
    EXPECT_EQ(m.PositionOf(e).Y, height);
    // Once the delay is over on the ground it lands, with the skill's landing report.
    for (int i = 0; i < 3; ++i)
        m.Tick();
    EXPECT_EQ(move.JumpCount, 0);
    EXPECT_FALSE(move.IsSuperJump);
    auto skills = m.Events<sim::EventSkillEffectEvent>();
    // The whole super jump gives a single skill event, the one for the landing. It replaces the
    // ordinary JumpLanding effect, which must not appear.
    ASSERT_EQ(skills.size(), 1u);
    EXPECT_EQ(skills[0]->Type, sim::QSkillTypes::SuperJump);
    EXPECT_EQ(Effects(QEffectTypes::JumpLanding), 0);
}

TEST_F(PlayerMoveTest, ASuperJumpTurnsIntoAFirstJumpAtItsTop) {
    EntityRef e = Runner();
    sim::PlayerMove& move = m.MoveOf(e);
    // The impulse of 6 makes the character rise. JumpCount stays at 255 until the rise is over and
    // then becomes 1 with a fresh 0.1 s delay, as if a first jump had just been made.
    move.PlayerSuperJump(m.f(), e, FP::FromInt(6));
    int ticks = 0;
    while (move.JumpCount == 255 && ticks++ < 200)
        m.Tick();
    EXPECT_EQ(move.JumpCount, 1);
    EXPECT_EQ(move.JumpCheckTime, FP::FromRaw(6553));
    EXPECT_LE(m.ControllerOf(e)->Velocity.Y, FP::Zero);
    // The second jump is still there.
    m.Tick({{0, MakeInput({}, true)}});
    EXPECT_EQ(move.JumpCount, 2);
}

TEST_F(PlayerMoveTest, SpeedBonusesAddFractionsOfTheBaseSpeed) {
    EntityRef e = Runner();
    sim::PlayerMove& move = m.MoveOf(e);
    move.PrevDir = FPVector3{FP::_3, FP::Zero, FP::FromInt(4)};
    move.SetSkillSpeedUp(m.f(), FP::_0_5);
    // Half of the base speed is added: 5 + 2.5 = 7.5.
    EXPECT_EQ(m.ControllerOf(e)->MaxSpeed, FP::_5 + FP::_5 * FP::_0_5);
    // The call also normalises PrevDir: (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8). In raw
    // units 39321.6 and 52428.8 are cut to 39321 and 52428.
    EXPECT_EQ(move.PrevDir, (FPVector3{FP::FromRaw(39321), FP::Zero, FP::FromRaw(52428)}));
    move.SetItemSpeedUp(m.f(), FP::FromRaw(13107));  // 0.2
    // The bonuses are each taken from the base and added, about 5 + 1 + 2.5 = 8.5. Multiplying
    // them one on the other would give 9.
    EXPECT_EQ(m.ControllerOf(e)->MaxSpeed, FP::_5 + FP::_5 * FP::FromRaw(13107) + FP::_5 * FP::_0_5);
    move.SetSkillSpeedUp(m.f(), FP::Zero);
    move.SetItemSpeedUp(m.f(), FP::Zero);
    // Back to exactly 5, with no rounding left over from the bonuses that were set and removed.
    EXPECT_EQ(m.ControllerOf(e)->MaxSpeed, FP::_5);
}

TEST_F(PlayerMoveTest, InputIsDecodedFromTheSlotOrTheBotsOneTickRequests) {
    EntityRef player = Runner();
    sim::Input input = MakeInput(FPVector2{FP::_1, FP::Zero}, true, true);
    input.Skill(true);
    // A negative value is used so that the sign has to survive the packing into the input.
    input.Interaction(-2);
    m.f().SetPlayerInput(0, input);
    sim::PlayerMove& move = m.MoveOf(player);
    move.GetPlayerInputData(m.f(), &m.AgentOf(player), m.f().TryGet<lockstep::Transform3D>(player));
    EXPECT_TRUE(move.InputData.Jump && move.InputData.Attack && move.InputData.UseSkill);
    EXPECT_EQ(move.InputData.UseInteraction, -2);
    EXPECT_EQ(move.InputData.MoveDirection, input.Direction3D());

    // While dashing only the attack and the camera come through.
    sim::Agent& agent = m.AgentOf(player);
    // The character counts as dashing while the skill is Dash and its MaintainTime is above zero,
    // so both are set by hand.
    agent.CurrSkill.CurrSkillInfo.SkillType = sim::QSkillTypes::Dash;
    agent.CurrSkill.MaintainTime = FP::_1;
    move.GetPlayerInputData(m.f(), &agent, nullptr);
    EXPECT_FALSE(move.InputData.Jump || move.InputData.UseSkill);
    EXPECT_TRUE(move.InputData.Attack);
    EXPECT_EQ(move.InputData.MoveDirection, FPVector2{});
    // Ends the dash by its time alone. Otherwise the checks that follow would still read input
    // under the dash rule.
    agent.CurrSkill.MaintainTime = FP::Zero;

    // A player row outside the input slots reads as no input instead of failing.
    move.Player = sim::PlayerSlot{100};
    move.GetPlayerInputData(m.f(), &agent, nullptr);
    EXPECT_FALSE(move.InputData.Attack);

    // A bot's requests are read once and cleared.
    EntityRef bot = m.Spawn(9, 100, 1, 100, sim::QAgentType::AI);
    sim::AIUnit unit;
    unit.IsJump = true;
    unit.IsAttack = true;
    unit.InteractionValue = 5;
    unit.MoveDir = FPVector2{FP::Zero, FP::_1};
    unit.ViewDir = FPVector3{FP::_1, FP::Zero, FP::Zero};
    m.f().Add<sim::AIUnit>(bot, unit);
    sim::PlayerMove& botMove = m.MoveOf(bot);
    // This bot has not gone through a tick that would give it control, so the state is set by hand
    // before its requests are read.
    botMove.ControllType = QPlayerControllType::None;
    botMove.GetPlayerInputData(m.f(), &m.AgentOf(bot), nullptr);
    EXPECT_TRUE(botMove.InputData.Jump && botMove.InputData.Attack);
    EXPECT_EQ(botMove.InputData.UseInteraction, 5);
    EXPECT_EQ(botMove.InputData.MoveDirection, unit.MoveDir);
    EXPECT_EQ(botMove.InputData.CamDirection, unit.ViewDir);
    // The second read, with no new requests in between, must find the jump, attack and interaction
    // cleared; otherwise one request would be carried out on every tick.
    botMove.GetPlayerInputData(m.f(), &m.AgentOf(bot), nullptr);
    EXPECT_FALSE(botMove.InputData.Jump || botMove.InputData.Attack);
    EXPECT_EQ(botMove.InputData.UseInteraction, 0);
}

TEST_F(PlayerMoveTest, AnInteractionHoldsItsPoseUntilItEnds) {
    EntityRef e = Runner();
    sim::PlayerMove& move = m.MoveOf(e);
    move.SetInteraction(m.f(), FP::_1);
    EXPECT_EQ(move.ControllType, QPlayerControllType::Interaction);
    EXPECT_EQ(move.AniState, QAnimationState::Interaction);
    // Drops the event of taking the pose, so the empty list below speaks only for the ten ticks of
    // ignored input.
    m.ClearEvents();
    for (int i = 0; i < 10; ++i)
        m.Tick({{0, MakeInput(FPVector2{FP::_1, FP::Zero}, true)}});
    EXPECT_EQ(m.PositionOf(e).X, FP::Zero);
    EXPECT_EQ(move.JumpCount, 0);
    EXPECT_TRUE(m.Events<sim::EventPlayerAnimation>().empty());
    // Cancelling through the agent hands control back to the movement at once, well before the 1
    // second is over, and the next tick already runs.
    m.AgentOf(e).CancelInteraction(m.f(), e);
    EXPECT_EQ(move.ControllType, QPlayerControllType::None);
    m.Tick({{0, MakeInput(FPVector2{FP::_1, FP::Zero})}});
    EXPECT_EQ(move.AniState, QAnimationState::Run);
}

}  // namespace
}  // namespace simtest
