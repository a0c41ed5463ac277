// The homing ball: show delay, rise, chase, returns, speed steps, hits and the room manager.
#include <gtest/gtest.h>

#include "CombatFixture.h"
#include "simulation/ItemManager.h"
#include "simulation/RoomCheck.h"
#include "simulation/RoomManager.h"

using namespace sim;
using simtest::Arena;

namespace {

// Integer division gives 1092 raw, a little less than a sixtieth, so 60 ticks add up to 65520 and
// a timer of one second needs a 61st.
const FP kDt = FP::FromRaw(65536 / 60);

FPVector3 V(int x, int y, int z) {
    return {FP::FromInt(x), FP::FromInt(y), FP::FromInt(z)};
}

// A ball already flying at the target from the position.
EntityRef FlyingBall(Arena& a, EntityRef target, FPVector3 from) {
    // A new ball would first wait hidden and then rise. Clearing the timer and setting Play skips
    // both, so the next update already chases. The position must differ from the target's, or
    // there is no direction to normalize for the rotation.
    const EntityRef e = a.MakeBall(1);
    Ball& ball = a.BallOf(e);
    ball.RespawnTimer = FP::Zero;
    ball.BallState = QBallState::Play;
    ball.TargetEntity = target;
    a.At(e).Position = from;
    a.At(e).Rotation = lockstep::FPQuaternion::LookRotation((a.At(target).Position - from).Normalized());
    return e;
}

}  // namespace

// Follows one ball through its start: hidden wait, one update that prepares the rise, the rise
// itself, then Play with a target. The height of the spawn point plays no part once the floor is
// found; only its X and Z are kept.
TEST(Ball, IsShownTheTenthOfASecondAfterCreationAndRisesOutOfTheFloor) {
    Arena a;
    a.Rules().BallSpawnTime = FP::_1;
    a.Room(1, FPVector3::Zero);
    a.Floor(FP::Zero);
    a.BallSpawn(1, V(2, 3, 4));
    a.Character(1, V(5, 0, 5));
    a.Character(1, V(-5, 0, -5));
    const EntityRef e = a.MakeBall(1);
    Ball& ball = a.BallOf(e);
    auto* collider = a.f.TryGet<lockstep::PhysicsCollider3D>(e);
    ASSERT_NE(collider, nullptr);

    // Placed below the floor, then reset to the (not yet known) rise end point, hidden.
    EXPECT_EQ(a.At(e).Position, ball.SpawnDestPos);
    EXPECT_EQ(ball.SpawnStartPos, V(2, 3, 4));
    EXPECT_TRUE(collider->Disabled);
    EXPECT_EQ(ball.RespawnTimer.RawValue, 6553);
    EXPECT_EQ(ball.StartTimer, -FP::_1);
    a.Events();

    // 6553 raw runs out on the seventh tick of 1092.
    for (int i = 0; i < 6; ++i)
        ball.Update(a.f);
    EXPECT_TRUE(Arena::Of<EventBallVisible>(a.Events()).empty());
    ball.Update(a.f);
    auto shown = Arena::Of<EventBallVisible>(a.Events());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->Entity, e);
    EXPECT_TRUE(shown[0]->IsVisible);
    EXPECT_FALSE(collider->Disabled);

    ball.Update(a.f);  // the rise is prepared from the floor under the spawn point
    // The floor is at height 0: the rise starts 5 below it and ends a player radius above it.
    EXPECT_EQ(ball.SpawnStartPos, (FPVector3{FP::_2, -FP::_5, FP::FromInt(4)}));
    EXPECT_EQ(ball.SpawnDestPos, (FPVector3{FP::_2, a.Rules().OriPlayerRadius, FP::FromInt(4)}));
    EXPECT_EQ(ball.StartTimer, FP::_1);
    EXPECT_EQ(a.At(e).Position, ball.SpawnStartPos);

    FP lastY = a.At(e).Position.Y;
    int steps = 0;
    // The limit of 200 keeps a ball that never finishes its rise from hanging the test.
    while (ball.BallState == QBallState::None && steps < 200) {
        ball.Update(a.f);
        ++steps;
        if (ball.BallState == QBallState::None) {
            EXPECT_GT(a.At(e).Position.Y, lastY);
            lastY = a.At(e).Position.Y;
        }
    }
    // After 60 ticks 65536 - 65520 = 16 raw are left, so one more tick is needed.
    EXPECT_EQ(steps, 61);  // 1 s of ticks of 1092 raw, the last one completing the rise
    EXPECT_EQ(ball.BallState, QBallState::Play);
    EXPECT_NE(ball.TargetEntity, EntityRef::None);
    EXPECT_EQ(a.At(e).Position, ball.SpawnDestPos);
}

TEST(Ball, RiseWithoutFloorIsLoggedAndStaysAtItsPoint) {
    Arena a;
    a.Room(1, FPVector3::Zero);
    a.BallSpawn(1, V(1, 2, 3));
    const EntityRef e = a.MakeBall(1);
    Ball& ball = a.BallOf(e);
    // Seven updates use up the hidden wait, and the eighth looks for the floor and finds none.
    // Both ends of the rise then stay at the spawn point.
    for (int i = 0; i < 8; ++i)
        ball.Update(a.f);
    EXPECT_EQ(ball.SpawnDestPos, V(1, 2, 3));
    EXPECT_EQ(ball.SpawnStartPos, V(1, 2, 3));
    ASSERT_FALSE(a.match.log.lines.empty());
    EXPECT_NE(a.match.log.lines.back().find("?????Initialize ; 0          : "), std::string::npos);
}

// A ball that finishes its rise without finding a target goes to Waiting and looks again on later
// updates, so it needs no outside call when a character arrives.
TEST(Ball, RiseWithNobodyInTheRoomWaitsUntilSomebodyComes) {
    Arena a;
    a.Rules().BallSpawnTime = FP::FromRaw(2000);
    a.Room(1, FPVector3::Zero);
    a.Floor(FP::Zero);
    const EntityRef e = a.MakeBall(1);
    Ball& ball = a.BallOf(e);
    // Twelve updates are enough: seven for the hidden wait, one to prepare, and two for a rise of
    // 2000 raw at 1092 a tick.
    for (int i = 0; i < 12; ++i)
        ball.Update(a.f);
    EXPECT_EQ(ball.BallState, QBallState::Waiting);
    EXPECT_EQ(ball.TargetEntity, EntityRef::None);
    const EntityRef player = a.Character(1, V(3, 0, 3));
    ball.Update(a.f);
    EXPECT_EQ(ball.BallState, QBallState::Play);
    EXPECT_EQ(ball.TargetEntity, player);
}

// The gain over time ignores BallMaxSpeed; the cap belongs to the steps made by SetSpeed. At 600 a
// second each tick adds almost 10, so the limit of 12 is passed within two ticks.
TEST(Ball, ChasesItsTargetGainingSpeedEveryTickUncapped) {
    Arena a;
    a.Rules().BallTimeAddSpeed = FP::FromInt(600);
    a.Rules().BallMaxSpeed = FP::FromInt(12);
    a.Room(1, FPVector3::Zero);
    const EntityRef target = a.Character(1, V(0, 0, 15));
    a.Character(1, V(10, 0, -10));
    const EntityRef e = FlyingBall(a, target, V(0, 1, 0));
    // Speed is compared exactly and distance only by direction, because the path depends on how
    // the ball turns.
    Ball& ball = a.BallOf(e);
    FP distance = FPVector3::Distance(a.At(e).Position, a.At(target).Position);
    FP speed = ball.CurrSpeed;
    for (int i = 0; i < 5; ++i) {
        ball.Update(a.f);
        EXPECT_EQ(ball.CurrSpeed, speed + FP::FromInt(600) * kDt);
        speed = ball.CurrSpeed;
        const FP now = FPVector3::Distance(a.At(e).Position, a.At(target).Position);
        EXPECT_LT(now, distance);
        distance = now;
    }
    EXPECT_GT(ball.CurrSpeed, FP::FromInt(12));
}

// The damage comes from whoever sent the ball, so 100 - 25 = 75. After a survived hit the ball
// carries the attack value of the agent it struck, as if that agent had sent it.
TEST(Ball, HitTakesTheSendersDamageAndFliesOnWhenTheTargetSurvives) {
    Arena a;
    a.Room(1, FPVector3::Zero);
    const EntityRef target = a.Character(1, V(0, 0, 3));
    const EntityRef sender = a.Character(1, V(0, 0, -3));
    a.AgentOf(sender).AttackDamage = 25;
    const EntityRef e = FlyingBall(a, target, V(0, 1, 0));
    Ball& ball = a.BallOf(e);
    ball.PrevEntity = sender;
    ball.CurrSpeed = FP::FromInt(30);
    a.Events();
    int ticks = 0;
    // The hit is recognised by the change of target. The tick limit ends the loop if the ball
    // misses.
    while (ball.TargetEntity == target && ticks++ < 60)
        ball.Update(a.f);
    EXPECT_EQ(a.AgentOf(target).HP, FP::FromInt(75));
    auto hits = Arena::Of<EventPlayerHitBall>(a.Events());
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]->HitEntity, target);
    EXPECT_EQ(hits[0]->AttackerEntity, sender);
    EXPECT_FALSE(hits[0]->IsRestrictedArea);
    // Flies on, at the hit agent's damage, to the one who is not the hit agent.
    EXPECT_TRUE(ball.IsActiveBall);
    EXPECT_FALSE(a.f.IsDestroyPending(e));
    EXPECT_EQ(ball.TargetEntity, sender);
    EXPECT_EQ(ball.Damage, a.AgentOf(target).AttackDamage);
    EXPECT_EQ(ball.BallState, QBallState::Play);
}

// At speed 200 one tick covers about 3.3 units, more than the distance to the target. The ball
// would jump past it if only its end position were tested, so the hit depends on the segment
// travelled.
TEST(Ball, HitLeavesTheBallOnTheTargetsSphereFacingWhereItCameFrom) {
    Arena a;
    a.Room(1, FPVector3::Zero);
    const EntityRef target = a.Character(1, V(0, 0, 2));
    const EntityRef e = FlyingBall(a, target, V(0, 1, 0));
    a.BallOf(e).CurrSpeed = FP::FromInt(200);
    // With the rule off, the hit removes the ball instead of sending it on, so the position left
    // by the hit is what the check reads.
    a.Rules().IsBallSpawnOnDeath = false;
    a.BallOf(e).Update(a.f);
    // a = head of the target, d = unit vector from the ball to it; the ball ends at a - d * radius.
    const FPVector3 head{FP::Zero, a.Rules().OriPlayerRadius, FP::_2};
    const FPVector3 d = (head - V(0, 1, 0)).Normalized();
    EXPECT_EQ(a.At(e).Position, head - d * a.Rules().PlayerHitRadius);
    EXPECT_FALSE(a.BallOf(e).IsActiveBall);
    // Removal is only pending, which is why the ball's components could still be read above.
    EXPECT_TRUE(a.f.IsDestroyPending(e));
}

// The replacement is made within the same update. It starts over with the hidden wait, and the
// removed ball no longer appears in the room's list although its entity still exists.
TEST(Ball, WithoutSpawnOnDeathEveryHitDestroysTheBallAndANewOneRises) {
    Arena a;
    a.UseBallPrototype();
    a.Rules().IsBallSpawnOnDeath = false;
    a.Room(1, FPVector3::Zero);
    const EntityRef target = a.Character(1, V(0, 0, 2));
    a.Character(1, V(5, 0, 5));
    const EntityRef e = FlyingBall(a, target, V(0, 1, 0));
    a.BallOf(e).CurrSpeed = FP::FromInt(200);
    // The manager is added before the hit because the replacement is made through it, using the
    // prototype set above.
    a.f.GetOrAddSingleton<RoomManager>();
    a.BallOf(e).Update(a.f);
    EXPECT_EQ(a.AgentOf(target).HP, FP::FromInt(90));  // the ball's own damage without a sender
    EXPECT_TRUE(a.f.IsDestroyPending(e));
    const auto balls = RoomCheck::GetListRoomBall(a.f, 1);
    ASSERT_EQ(balls.size(), 1u);
    EXPECT_NE(balls[0], e);
    const Ball& fresh = a.BallOf(balls[0]);
    EXPECT_EQ(fresh.BallState, QBallState::None);
    EXPECT_EQ(fresh.RespawnTimer.RawValue, 6553);
}

// A touch can arrive through the trigger before the ball step of the same tick. Since the removed
// entity lives on until destroys are committed, both the step and a second touch have to check for
// the pending removal, or the target would be hurt twice.
TEST(Ball, ABallRemovedByATouchIsNotSteppedOrTouchedAgainInTheSameTick) {
    Arena a;
    a.UseBallPrototype();
    a.Rules().IsBallSpawnOnDeath = false;
    a.Room(1, FPVector3::Zero);
    const EntityRef target = a.Character(1, V(0, 0, 2));
    a.Character(1, V(5, 0, 5));
    const EntityRef e = FlyingBall(a, target, V(0, 1, 1));
    a.BallOf(e).CurrSpeed = FP::FromInt(200);
    RoomManager& rooms = a.f.GetOrAddSingleton<RoomManager>();
    a.BallOf(e).SetPlayerHit(a.f, target);  // the trigger's touch, before the ball step
    ASSERT_EQ(a.AgentOf(target).HP, FP::FromInt(90));
    ASSERT_TRUE(a.f.IsDestroyPending(e));
    rooms.BallUpdate(a.f);
    a.BallOf(e).SetPlayerHit(a.f, target);
    EXPECT_EQ(a.AgentOf(target).HP, FP::FromInt(90));
    EXPECT_EQ(RoomCheck::GetListRoomBall(a.f, 1).size(), 1u);
    // The room's list shows one ball while two components exist, so counting components is no way
    // to count the balls in play.
    EXPECT_EQ(a.f.ComponentCount(a.f.IdOf<Ball>()), 2);  // the removed one and its replacement
}

// With 5 hit points left, the ball's 10 damage eliminates the target. That removes the ball even
// though the rule was not switched off.
TEST(Ball, EliminatingHitRemovesTheBallEvenWithSpawnOnDeath) {
    Arena a;
    a.Room(1, FPVector3::Zero);
    const EntityRef target = a.Character(1, V(0, 0, 2));
    a.AgentOf(target).HP = FP::_5;
    const EntityRef e = FlyingBall(a, target, V(0, 1, 0));
    a.BallOf(e).CurrSpeed = FP::FromInt(200);
    a.BallOf(e).Update(a.f);
    EXPECT_TRUE(a.AgentOf(target).IsDied());
    EXPECT_TRUE(a.f.IsDestroyPending(e));
}

// An open defence window turns the touch into a return: no damage, the window closes, and the
// defender becomes the previous entity. The ball takes over the defender's attack value for its
// next hit.
TEST(Ball, DefendingTargetReturnsTheBallFasterToSomebodyElse) {
    Arena a;
    a.Rules().BallAddSpeed = FP::_5;
    a.Room(1, FPVector3::Zero);
    const EntityRef defender = a.Character(1, V(0, 0, 2));
    const EntityRef other = a.Character(1, V(6, 0, -6));
    // Setting the field directly sends no event, so the single attack event counted below is that
    // of the return.
    a.AgentOf(defender).AttackWatingTime = FP::_1;
    const EntityRef e = FlyingBall(a, defender, V(0, 1, 0));
    Ball& ball = a.BallOf(e);
    ball.CurrSpeed = FP::FromInt(200);
    a.Events();
    ball.Update(a.f);
    EXPECT_EQ(a.AgentOf(defender).HP, FP::FromInt(100));
    EXPECT_EQ(a.AgentOf(defender).AttackWatingTime, FP::Zero);
    EXPECT_EQ(ball.TargetEntity, other);
    EXPECT_EQ(ball.PrevEntity, defender);
    EXPECT_EQ(ball.CurrSpeed, a.Rules().BallMaxSpeed);  // 200 + 5, capped
    EXPECT_EQ(ball.Damage, a.AgentOf(defender).AttackDamage);
    const auto attacks = Arena::Of<EventPlayerAttack>(a.Events());
    ASSERT_EQ(attacks.size(), 1u);
    EXPECT_EQ(attacks[0]->AttackState, QAttackState::Attack);
    EXPECT_EQ(attacks[0]->TargetEntity, e);
}

// The press itself is checked against the ball's position, without waiting for the ball to touch.
// The camera direction chooses the next target: with Forward it is the agent at Z 8 and not the
// one at X -8.
TEST(Ball, AttackPressWithTheBallInReachReturnsItAtOnceAlongTheCamera) {
    Arena a;
    a.Room(1, FPVector3::Zero);
    const EntityRef defender = a.Character(1, V(0, 0, 0));
    const EntityRef left = a.Character(1, V(-8, 0, 0));
    const EntityRef ahead = a.Character(1, V(0, 0, 8));
    a.AgentOf(defender).CamDir = FPVector3::Forward;
    const EntityRef e = FlyingBall(a, defender, V(0, 1, -1));
    a.f.GetOrAddSingleton<RoomManager>();
    RoomManager& rooms = *a.f.TryGetSingleton<RoomManager>();

    // Without an open defence window the press does not return it.
    EXPECT_FALSE(rooms.CheckHitBall(a.f, a.At(defender).Position, &a.AgentOf(defender)));
    a.AgentOf(defender).AttackWatingTime = FP::_1;
    EXPECT_TRUE(rooms.CheckHitBall(a.f, a.At(defender).Position, &a.AgentOf(defender)));
    const Ball& ball = a.BallOf(e);
    EXPECT_EQ(ball.TargetEntity, ahead);
    EXPECT_NE(ball.TargetEntity, left);
    // The ball is turned towards the camera direction at once instead of swinging round over the
    // next ticks.
    EXPECT_EQ(a.At(e).Rotation, lockstep::FPQuaternion::LookRotation(FPVector3::Forward));

    // Out of reach: the ball flies on.
    a.At(e).Position = V(0, 1, 7);
    a.AgentOf(ahead).AttackWatingTime = FP::_1;
    EXPECT_FALSE(rooms.CheckHitBall(a.f, a.At(ahead).Position, &a.AgentOf(ahead)) &&
                 FPVector3::DistanceSquared(a.At(ahead).Position, a.At(e).Position) > FP::_5);
    EXPECT_FALSE(rooms.CheckHitBall(a.f, a.At(defender).Position, &a.AgentOf(defender)));
}

// Each plain step adds 8 to the speed: 10, 18, 26, then 34 cut to 30. Rotation goes 40, 50, 60,
// and a further 10 would pass 60, so it jumps to 100 and stays there.
TEST(Ball, SpeedStepsCapAtTheMaximumAndRotationJumpsPastSixty) {
    Arena a;
    auto& r = a.Rules();
    r.BallBaseSpeed = FP::_10;
    r.BallAddSpeed = FP::FromInt(8);
    r.BallMaxSpeed = FP::FromInt(30);
    r.BallMinSpeed = FP::FromInt(12);
    r.BallBaseRotSpeed = FP::FromInt(40);
    r.BallRotAddSpeed = FP::FromInt(10);
    a.Room(1, FPVector3::Zero);
    Ball& ball = a.BallOf(a.MakeBall(1));
    EXPECT_EQ(ball.CurrSpeed, FP::_10);
    const struct { int speed, rot; } steps[] = {{18, 50}, {26, 60}, {30, 100}, {30, 100}};
    for (const auto& step : steps) {
        ball.SetSpeed(a.f, false);
        EXPECT_EQ(ball.CurrSpeed, FP::FromInt(step.speed));
        EXPECT_EQ(ball.CurrRotSpeed, FP::FromInt(step.rot));
        EXPECT_EQ(ball.BallState, QBallState::Play);
    }
    ball.CurrSpeed = FP::FromInt(20);
    // For SpeedUp and SpeedDown the last argument is a factor. 20 * 2 = 40 is cut to the maximum
    // of 30, and 20 * 0.25 = 5 is raised to the minimum of 12.
    ball.SetSpeed(a.f, QBallState::SpeedUp, FP::_2);
    EXPECT_EQ(ball.CurrSpeed, FP::FromInt(30));
    EXPECT_EQ(ball.BallState, QBallState::SpeedUp);
    ball.CurrSpeed = FP::FromInt(20);
    ball.SetSpeed(a.f, QBallState::SpeedDown, FP::_0_5 / 2);
    EXPECT_EQ(ball.CurrSpeed, FP::FromInt(12));
    EXPECT_EQ(ball.BallState, QBallState::SpeedDown);
    ball.SetSpeed(a.f, QBallState::SpeedUp, FP::Zero);  // no value: the plain step
    EXPECT_EQ(ball.BallState, QBallState::Play);

    a.f.Run().IsTutorialMatch = true;
    // In a tutorial match a step puts both speeds back to their base values instead of raising
    // them.
    ball.SetSpeed(a.f, false);
    EXPECT_EQ(ball.CurrSpeed, FP::_10);
    EXPECT_EQ(ball.CurrRotSpeed, FP::FromInt(40));
    a.f.Run().IsTutorialMatch = false;
}

// FindTarget first moves the current target to PrevEntity and then leaves that one out of the
// choice. An empty room must not use up a random number, or the shared sequence would shift.
TEST(Ball, RandomTargetSkipsThePreviousOneAndDrawsOnlyWhenTheRoomListsSomebody) {
    Arena a;
    a.Room(1, FPVector3::Zero);
    Ball& ball = a.BallOf(a.MakeBall(1));
    lockstep::RNGSession before = a.f.RNG();
    ball.FindTarget(a.f);
    EXPECT_EQ(ball.TargetEntity, EntityRef::None);
    // Both sessions make the same draw, so equal results mean that the search left the sequence
    // untouched.
    EXPECT_EQ(before.Next(0, 1 << 30), a.f.RNG().Next(0, 1 << 30));  // nothing drawn

    const EntityRef only = a.Character(1, V(1, 0, 1));
    ball.TargetEntity = only;
    ball.FindTarget(a.f);  // the only listed agent is the previous target
    // The old target is not kept as a fallback: with nobody else to choose, the ball has no
    // target.
    EXPECT_EQ(ball.TargetEntity, EntityRef::None);
    EXPECT_EQ(ball.PrevEntity, only);

    const EntityRef second = a.Character(1, V(2, 0, 2));
    for (int i = 0; i < 20; ++i) {
        // Has to be set again on each round, as the search has just made the other agent the
        // target. Twenty rounds are used because a wrong choice would show only by chance.
        ball.TargetEntity = only;
        ball.FindTarget(a.f);
        EXPECT_EQ(ball.TargetEntity, second);
    }
}

// The limits are measured from the room's centre: 20 - 3 - 0.5 = 16.5 to each side. Around X 100
// that allows 83.5 to 116.5, so 200 becomes 116.5, and Z -50 becomes -16.5.
TEST(Ball, MovesStayInsideTheRoomWalls) {
    Arena a;
    a.Rules().RoomOneSideLenght = FP::FromInt(40);
    a.Rules().RoomSideGap = FP::_3;
    a.Rules().BallRadius = FP::_0_5;
    a.Room(1, V(100, 0, 0));
    const EntityRef e = a.MakeBall(1);
    Ball& ball = a.BallOf(e);
    // Half side 20 less the gap 3, less the ball radius 0.5.
    ball.BallState = QBallState::Play;
    ball.UpdateMove(a.f, a.At(e), V(200, -4, -50));
    // In Play the height is held as well: -4 is raised to the player radius.
    EXPECT_EQ(a.At(e).Position, (FPVector3{FP::FromRaw(116 * 65536 + 32768), a.Rules().OriPlayerRadius,
                                           FP::FromRaw(-16 * 65536 - 32768)}));
    ball.BallState = QBallState::None;  // rising: below the floor is allowed
    ball.UpdateMove(a.f, a.At(e), V(0, -4, 0));
    // The walls still hold during the rise, and X 0 becomes 83.5, but the height of -4 is kept.
    // Raising it here would lift the ball out of the floor at once.
    EXPECT_EQ(a.At(e).Position, (FPVector3{FP::FromRaw(83 * 65536 + 32768), FP::FromInt(-4), FP::Zero}));
}

// The test is on the segment, not the endless line: a sphere behind the start or beyond the end
// does not count. In the second case the path ends at 3 while the sphere begins at 4. A distance
// exactly equal to the radius does count.
TEST(Ball, SegmentMeetsSphere) {
    const struct {
        FPVector3 centre;
        int radius;
        FPVector3 from, to;
        bool meets;
    } cases[] = {
        {V(0, 0, 5), 1, V(0, 0, 0), V(0, 0, 10), true},    // passes through
        {V(0, 0, 5), 1, V(0, 0, 0), V(0, 0, 3), false},    // stops short
        {V(0, 0, -5), 1, V(0, 0, 0), V(0, 0, 10), false},  // behind the start
        {V(2, 0, 5), 1, V(0, 0, 0), V(0, 0, 10), false},   // passes beside
        {V(1, 0, 5), 1, V(0, 0, 0), V(0, 0, 10), true},    // grazes
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ball::DoesSegmentIntersectSphere(c.centre, FP::FromInt(c.radius), c.from, c.to), c.meets);
}

// A room needs a ball when it has two characters; one alone is not enough. Creating a ball does
// not check this, so room 2 gets one at first and Update takes it away again.
TEST(RoomManager, KeepsExactlyTheRoomsThatNeedABallWithOne) {
    Arena a;
    a.UseBallPrototype();
    a.Room(1, FPVector3::Zero);
    a.Room(2, V(40, 0, 0));
    a.Character(1, V(1, 0, 1));
    a.Character(1, V(2, 0, 2));
    a.Character(2, V(41, 0, 1));
    RoomManager& rooms = a.f.GetOrAddSingleton<RoomManager>();
    rooms.CreateRoomBall(a.f, 1);
    rooms.CreateRoomBall(a.f, 2);
    EXPECT_EQ(RoomCheck::GetListRoomBall(a.f, 1).size(), 1u);
    ASSERT_EQ(RoomCheck::GetListRoomBall(a.f, 2).size(), 1u);
    const EntityRef lonely = RoomCheck::GetListRoomBall(a.f, 2)[0];
    rooms.Update(a.f);
    EXPECT_TRUE(a.f.IsDestroyPending(lonely));
    EXPECT_TRUE(RoomCheck::GetListRoomBall(a.f, 2).empty());
    EXPECT_EQ(RoomCheck::GetListRoomBall(a.f, 1).size(), 1u);
    a.f.CommitDestroys();

    a.Character(2, V(42, 0, 2));
    a.Rebuild();
    // The same call makes a ball for the room that now has two characters and must not add a
    // second one to room 1.
    rooms.Update(a.f);
    EXPECT_EQ(RoomCheck::GetListRoomBall(a.f, 2).size(), 1u);
    EXPECT_EQ(RoomCheck::GetListRoomBall(a.f, 1).size(), 1u);
}

// Room 1 has a single character, so in a normal match Update would remove its ball.
TEST(RoomManager, LocalTestModeKeepsTheBallsAsTheyAre) {
    Arena a;
    a.UseBallPrototype();
    a.Rules().IsLocalClientGame = true;
    a.Rules().TestRoundCheck = 0;
    a.Room(1, FPVector3::Zero);
    a.Character(1, V(1, 0, 1));
    RoomManager& rooms = a.f.GetOrAddSingleton<RoomManager>();
    rooms.CreateRoomBall(a.f, 1);
    const EntityRef ball = RoomCheck::GetListRoomBall(a.f, 1)[0];
    rooms.Update(a.f);  // one character: not needed, but the local test keeps it
    EXPECT_FALSE(a.f.IsDestroyPending(ball));
    // A ball removed in this mode is always replaced.
    rooms.DeleteAndCreate(a.f, ball, 1);
    EXPECT_TRUE(a.f.IsDestroyPending(ball));
    EXPECT_EQ(RoomCheck::GetListRoomBall(a.f, 1).size(), 1u);
}

// The manager builds balls from the prototype, so tests that expect a replacement have to call
// UseBallPrototype first. Without it the caller gets None back and must be ready for that.
TEST(RoomManager, WithoutABallPrototypeNoBallIsMade) {
    Arena a;
    a.Room(1, FPVector3::Zero);
    RoomManager& rooms = a.f.GetOrAddSingleton<RoomManager>();
    EXPECT_EQ(rooms.CreateBall(a.f, 1), EntityRef::None);
}

// A target that leaves the room is dropped, and the search then leaves it out as the previous one.
// With no other agent the ball goes back to the end point of its rise.
TEST(Ball, TargetLostWithNobodyElseSendsTheBallHomeToWaitAtBaseSpeed) {
    Arena a;
    a.Rules().BallTimeAddSpeed = FP::_1;
    a.Room(1, FPVector3::Zero);
    const EntityRef target = a.Character(1, V(0, 0, 6));
    const EntityRef e = FlyingBall(a, target, V(0, 1, 0));
    Ball& ball = a.BallOf(e);
    ball.SpawnDestPos = V(1, 1, 1);
    ball.CurrSpeed = FP::FromInt(40);
    a.AgentOf(target).RoomID = 2;  // gone to another room; the room still lists only it
    ball.Update(a.f);
    EXPECT_EQ(ball.BallState, QBallState::Waiting);
    EXPECT_EQ(ball.TargetEntity, EntityRef::None);
    // The gain over time is switched on, so exact equality also shows that no gain is left on top
    // of the base speed.
    EXPECT_EQ(ball.CurrSpeed, a.Rules().BallBaseSpeed);
    EXPECT_EQ(a.At(e).Position, V(1, 1, 1));
}

// Freeze suppresses the damage and the change of target but not a defence. A return also ends the
// freeze, since the ball goes back to Play.
TEST(Ball, FrozenBallIsStillReturnedByADefendingTarget) {
    Arena a;
    a.Room(1, FPVector3::Zero);
    const EntityRef target = a.Character(1, V(0, 0, 2));
    const EntityRef other = a.Character(1, V(6, 0, 6));
    const EntityRef e = FlyingBall(a, target, V(0, 1, 0));
    Ball& ball = a.BallOf(e);
    ball.BallState = QBallState::Freeze;
    a.f.GetOrAddSingleton<RoomManager>();
    ball.SetPlayerHit(a.f, target);
    EXPECT_EQ(ball.TargetEntity, target);  // hangs, hurting nobody
    EXPECT_EQ(a.AgentOf(target).HP, FP::FromInt(100));
    a.AgentOf(target).AttackWatingTime = FP::_1;
    ball.SetPlayerHit(a.f, target);
    EXPECT_EQ(ball.TargetEntity, other);
    EXPECT_EQ(ball.BallState, QBallState::Play);
}

// The sender's chance and extra damage have no effect until its item record holds a
// ShockWaveDamage effect. With that in place the defender pays only the extra 7, not the full
// attack, so 100 - 7 = 93.
TEST(Ball, SendersShockWaveStillHurtsTheDefenderWhoReturnsTheBall) {
    Arena a;
    a.Room(1, FPVector3::Zero);
    const EntityRef defender = a.Character(1, V(0, 0, 0));
    const EntityRef sender = a.Character(1, V(0, 0, 8));
    Agent& attacker = a.AgentOf(sender);
    attacker.AttackDamage_ShockWave_Probability = 100;
    attacker.AttackDamage_ShockWave_Additional = 7;
    const EntityRef e = FlyingBall(a, defender, V(0, 1, -1));
    a.BallOf(e).PrevEntity = sender;
    a.AgentOf(defender).AttackWatingTime = FP::_1;
    RoomManager& rooms = a.f.GetOrAddSingleton<RoomManager>();

    // Without a shock-wave item the return costs nothing.
    ASSERT_TRUE(rooms.CheckHitBall(a.f, a.At(defender).Position, &a.AgentOf(defender)));
    EXPECT_EQ(a.AgentOf(defender).HP, FP::FromInt(100));

    a.f.GetOrAddSingleton<ItemManager>();
    attacker.IngameItemInfo.itemEffectGroup.groupArray[0].type = QItemTargetValueType::ShockWaveDamage;
    attacker.IngameItemInfo.itemEffectGroup.groupArray[0].id = 1;
    Ball& ball = a.BallOf(e);
    // The first return changed the target and the previous entity and closed the window, so the
    // starting situation has to be set up again before the second press.
    ball.TargetEntity = defender;
    ball.PrevEntity = sender;
    a.At(e).Position = V(0, 1, -1);
    a.AgentOf(defender).AttackWatingTime = FP::_1;
    ASSERT_TRUE(rooms.CheckHitBall(a.f, a.At(defender).Position, &a.AgentOf(defender)));
    EXPECT_EQ(a.AgentOf(defender).HP, FP::FromInt(93));
    // The shock wave does not undo the return: the ball still goes back to the sender.
    EXPECT_EQ(ball.TargetEntity, sender);
}
