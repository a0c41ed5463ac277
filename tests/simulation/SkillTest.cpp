// The carried skill: value conversions, cool-down, use, running time, targets, shots and end.
#include <gtest/gtest.h>

#include "CombatFixture.h"
#include "simulation/RoomCheck.h"

using namespace sim;
using simtest::Arena;

namespace {

// Puts skills on a character by hand, steps them tick by tick and checks the caster, its ball, the
// movement and the raised events. The tests of a running skill set up a room first, then a caster
// and whatever target the skill needs, and press for one step. After that they either let the time
// run out or force an ending by a hit, an elimination or a changed target. Events collect between
// reads, so a bare read in the middle of a test drops the ones already accounted for and the later
// counts cover only what follows.
FPVector3 V(int x, int y, int z) {
    return {FP::FromInt(x), FP::FromInt(y), FP::FromInt(z)};
}

// Values and cool-down go in as whole numbers, as the skill data hold them. What a value means
// depends on the type: 1500 is 1.5 seconds for a Dash but stays 1500 for a SuperJump. The default
// cool-down of 5000 is five seconds.
SkillInfo Skill(QSkillTypes type, int32_t value1, int32_t value2, int32_t coolMs = 5000) {
    SkillInfo info;
    info.SkillID = 7;
    info.SkillType = type;
    info.Value1 = value1;
    info.Value2 = value2;
    info.CoolTime = FP::FromInt(coolMs);
    return info;
}

// A character of room 1 carrying the skill.
EntityRef Caster(Arena& a, const SkillInfo& info, FPVector3 position = FPVector3::Zero) {
    const EntityRef e = a.Character(1, position);
    a.AgentOf(e).CurrSkill.Copy(info);
    return e;
}

// One skill step of the caster, as the agent's tick runs it.
void Step(Arena& a, EntityRef e, bool pressed) {
    a.AgentOf(e).CurrSkill.UpdateInGameSkill(a.f, e, a.AgentOf(e), &a.MoveOf(e), &a.At(e), pressed);
}

// A ball of room 1 flying at the target, sent by the sender.
EntityRef BallAt(Arena& a, EntityRef target, EntityRef sender = EntityRef::None) {
    const EntityRef e = a.MakeBall(1);
    Ball& ball = a.BallOf(e);
    // Timer and state are set by hand so that the ball counts as flying at once. Left in state
    // None it would still be rising, and Pull, for one, would not take it.
    ball.RespawnTimer = FP::Zero;
    ball.BallState = QBallState::Play;
    ball.TargetEntity = target;
    ball.PrevEntity = sender;
    a.At(e).Position = V(0, 1, 10);
    return e;
}

}  // namespace

// The table shows which values are thousandths and which are plain numbers. With inputs 1500 and
// 250, ForceField gives 1.5 seconds and a plain 250, because its second value is a number of
// shots. The types that give 0 for both ignore their data.
TEST(SkillInfo, ValuesAreConvertedBySkillTypeThroughSinglePrecision) {
    const struct {
        QSkillTypes type;
        float value1, value2;
    } cases[] = {
        {QSkillTypes::Dash, 1.5f, 0.25f},          {QSkillTypes::SuperJump, 1500.0f, 250.0f},
        {QSkillTypes::ShadowStep, 1.5f, 0.25f},    {QSkillTypes::ForceField, 1.5f, 250.0f},
        {QSkillTypes::RagingDeflect, 1.5f, 0.25f}, {QSkillTypes::CalmingDeflect, 1.5f, 0.25f},
        {QSkillTypes::Freeze, 1.5f, 250.0f},       {QSkillTypes::Pull, 1.5f, 250.0f},
        {QSkillTypes::Swap, 1.5f, 250.0f},         {QSkillTypes::FlashCounter, 1.5f, 0.25f},
        {QSkillTypes::HealthIncrease, 0.0f, 0.0f}, {QSkillTypes::PurpleZoneResistance, 0.0f, 0.0f},
        {QSkillTypes::Teleport, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        const SkillInfo info = Skill(c.type, 1500, 250);
        // Exact float comparison works here because 1.5, 0.25, 1500 and 250 all have exact binary
        // forms.
        EXPECT_EQ(info.GetValue1(), c.value1) << static_cast<int>(c.type);
        EXPECT_EQ(info.GetValue2(), c.value2) << static_cast<int>(c.type);
        EXPECT_EQ(info.GetValue1toFP(), FP::FromFloat(c.value1));
        EXPECT_EQ(info.GetValue2toFP(), FP::FromFloat(c.value2));
    }
    // 0.1 s is not exact in single precision: the truncation gives raw 6553.
    EXPECT_EQ(Skill(QSkillTypes::Dash, 100, 0).GetValue1toFP().RawValue, 6553);
    EXPECT_EQ(Skill(QSkillTypes::Dash, 0, 0, 2500).GetCoolTimetoFP(), FP::FromFloat(2.5f));
    // A cool-down of zero is read as one second, so no skill can be configured to be ready again
    // at once.
    EXPECT_EQ(Skill(QSkillTypes::Dash, 0, 0, 0).GetCoolTimetoFP(), FP::_1);

    InGameSkill skill;
    EXPECT_EQ(skill.GetCoolTime(), 1.0f);  // no skill
    skill.Copy(Skill(QSkillTypes::Dash, 0, 0, 3000));
    EXPECT_EQ(skill.GetCoolTime(), 3.0f);
    // InitData clears the skill and its counter but leaves the target, so a target found after it
    // may belong to the skill before.
    skill.SkillTargetEntity = EntityRef{3, 1};
    skill.CurrValue = 2;
    skill.InitData();
    EXPECT_EQ(skill.SkillID(), 0);
    EXPECT_EQ(skill.CurrValue, 0);
    EXPECT_EQ(skill.SkillTargetEntity, (EntityRef{3, 1}));
}

// The cool-down starts at exactly one tick, so the first step takes it to zero. The press in that
// same step is lost, and only the next step uses the skill.
TEST(Skill, IsUsedOnlyTheTickAfterItsCoolDownReachedZero) {
    Arena a;
    a.Room(1, FPVector3::Zero);
    const EntityRef e = Caster(a, Skill(QSkillTypes::ForceField, 2000, 3, 4000));
    InGameSkill& skill = a.AgentOf(e).CurrSkill;
    skill.CurrCoolTime = a.f.DeltaTime();
    Step(a, e, true);
    EXPECT_EQ(skill.CurrCoolTime, FP::Zero);
    EXPECT_FALSE(skill.IsUseSkill());
    EXPECT_TRUE(Arena::Of<EventUseInGameSkill>(a.Events()).empty());

    Step(a, e, true);
    // The new cool-down is still whole after the step that used the skill, while the running time
    // has already lost one tick.
    EXPECT_EQ(skill.CurrCoolTime, FP::FromFloat(4.0f));
    EXPECT_EQ(skill.MaintainTime, FP::FromFloat(2.0f) - a.f.DeltaTime());  // started, then stepped once
    const auto used = Arena::Of<EventUseInGameSkill>(a.Events());
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used[0]->Entity, e);
    EXPECT_EQ(used[0]->Info.SkillType, QSkillTypes::ForceField);
    EXPECT_TRUE(skill.IsAutoAttack());
    EXPECT_TRUE(a.AgentOf(e).IsAutoAttack());

    // Not pressed, not usable while cooling; runs out with end type None.
    int ticks = 0;
    // The step count is only raised while the skill runs, so it ends as the number of steps
    // needed. The cap of 200 keeps a skill that never ends from hanging the test. From 129980 raw,
    // 119 steps leave 32, and the 120th uses them up.
    while (skill.IsUseSkill() && ticks++ < 200)
        Step(a, e, true);
    EXPECT_EQ(ticks, 120);  // 131072 - 1092 raw left, 1092 a tick
    const auto ended = Arena::Of<EventEndInGameSkill>(a.Events());
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0]->EndType, QSkillEndTypes::None);
    // Looks at the batch read just above. The button was held all along, so an empty list shows
    // that holding it neither restarts a running skill nor uses one that is cooling down.
    EXPECT_TRUE(Arena::Of<EventUseInGameSkill>(a.last).empty());
    EXPECT_GT(skill.CurrCoolTime, FP::Zero);
}

TEST(Skill, CoolTimeZeroGivesOneSecond) {
    Arena a;
    a.Room(1, FPVector3::Zero);
    const EntityRef e = Caster(a, Skill(QSkillTypes::RagingDeflect, 1000, 1500, 0));
    Step(a, e, true);
    EXPECT_EQ(a.AgentOf(e).CurrSkill.CurrCoolTime, FP::_1);
}

// Each row uses a fresh skill with no cool-down and nothing running, so only the type, the control
// type and the last move direction decide. Dash needs a direction to go in, Freeze and Pull work
// even while bound, and HealthIncrease and PurpleZoneResistance are not usable by a press.
TEST(Skill, UsabilityFollowsTheControlType) {
    Arena a;
    a.Room(1, FPVector3::Zero);
    const EntityRef e = Caster(a, Skill(QSkillTypes::Dash, 500, 1200));
    const Agent& agent = a.AgentOf(e);
    PlayerMove& move = a.MoveOf(e);
    const struct {
        QSkillTypes type;
        QPlayerControllType control;
        bool moved;
        bool usable;
    } cases[] = {
        {QSkillTypes::Dash, QPlayerControllType::None, true, true},
        {QSkillTypes::Dash, QPlayerControllType::None, false, false},
        {QSkillTypes::Dash, QPlayerControllType::Tired, true, false},
        {QSkillTypes::SuperJump, QPlayerControllType::None, false, true},
        {QSkillTypes::Swap, QPlayerControllType::Bondage, false, false},
        {QSkillTypes::Freeze, QPlayerControllType::Bondage, false, true},
        {QSkillTypes::Pull, QPlayerControllType::Interaction, false, true},
        {QSkillTypes::Teleport, QPlayerControllType::Tired, false, true},
        {QSkillTypes::Teleport, QPlayerControllType::Interaction, false, false},
        {QSkillTypes::HealthIncrease, QPlayerControllType::None, false, false},
        {QSkillTypes::PurpleZoneResistance, QPlayerControllType::None, false, false},
    };
    for (const auto& c : cases) {
        InGameSkill skill;
        skill.Copy(Skill(c.type, 1000, 1000));
        move.ControllType = c.control;
        move.PrevDir = c.moved ? FPVector3::Forward : FPVector3::Zero;
        EXPECT_EQ(skill.CheckUseSkill(a.f, agent, &move), c.usable) << static_cast<int>(c.type);
    }
    // For the HUD, the defending skills are available unless bound.
    InGameSkill pull;
    // Availability is a stricter question than use: the table lets Freeze through CheckUseSkill
    // while bound, but IsSkillAvailable turns a bound Pull down.
    pull.Copy(Skill(QSkillTypes::Pull, 1000, 0));
    move.ControllType = QPlayerControllType::Bondage;
    EXPECT_FALSE(pull.IsSkillAvailable(a.f, agent, &move));
    move.ControllType = QPlayerControllType::Tired;
    EXPECT_TRUE(pull.IsSkillAvailable(a.f, agent, &move));
}

TEST(Skill, DashForcesTheMoveAndItsBonusEndsWithIt) {
    Arena a;
    a.Room(1, FPVector3::Zero);
    const EntityRef e = Caster(a, Skill(QSkillTypes::Dash, 100, 1500));
    PlayerMove& move = a.MoveOf(e);
    move.PrevDir = FPVector3::Forward;
    Step(a, e, true);
    EXPECT_EQ(move.ControllType, QPlayerControllType::ForceMove);
    // For Dash the second value is the speed bonus, 1500 giving 1.5. It has to return to zero when
    // the skill ends, or the character would stay fast.
    EXPECT_EQ(move.SkillUseSpeedUpValue, FP::FromFloat(1.5f));
    // 0.1 seconds is 6553 raw, which seven steps of 1092 use up, so ten more steps are sure to
    // pass the end.
    for (int i = 0; i < 10; ++i)
        Step(a, e, false);
    EXPECT_FALSE(a.AgentOf(e).CurrSkill.IsUseSkill());
    EXPECT_EQ(move.SkillUseSpeedUpValue, FP::Zero);
}

// Value1 gives five seconds, far more than the test runs, so only the three shots of Value2 can
// end the skill. Each attack reports the skill type that made it, and the third one also raises
// the end.
TEST(Skill, ForceFieldEndsWithActionAfterItsShots) {
    Arena a;
    a.Room(1, FPVector3::Zero);
    const EntityRef e = Caster(a, Skill(QSkillTypes::ForceField, 5000, 3));
    Step(a, e, true);
    a.Events();
    Agent& agent = a.AgentOf(e);
    // Only a reference to hand through to the events; the test makes no ball behind it.
    const EntityRef ball = EntityRef{40, 1};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(agent.PlayAttack(a.f, ball, FPVector3::Zero),
                  static_cast<uint8_t>(QSkillTypes::ForceField));
    const auto& events = a.Events();
    EXPECT_EQ(Arena::Of<EventShotInGameSkill>(events).size(), 3u);
    const auto ended = Arena::Of<EventEndInGameSkill>(events);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0]->EndType, QSkillEndTypes::Action);
    EXPECT_EQ(ended[0]->TargetEntity, ball);
    EXPECT_FALSE(agent.CurrSkill.IsUseSkill());
}

// A press that finds no ball chasing anybody is refused before anything is spent: no cool-down
// starts and no event is raised. That is why the second press works in the very next step, once
// the ball has a target.
TEST(Skill, FreezeWithoutAChasingBallCostsNothingAndOtherwiseHoldsTheBallUntilItEnds) {
    Arena a;
    a.Room(1, FPVector3::Zero);
    const EntityRef e = Caster(a, Skill(QSkillTypes::Freeze, 100, 0));
    const EntityRef idle = a.MakeBall(1);
    Step(a, e, true);
    InGameSkill& skill = a.AgentOf(e).CurrSkill;
    EXPECT_EQ(skill.CurrCoolTime, FP::Zero);
    EXPECT_TRUE(a.Events().empty());

    const EntityRef other = a.Character(1, V(5, 0, 5));
    a.BallOf(idle).TargetEntity = other;
    Step(a, e, true);
    EXPECT_EQ(a.BallOf(idle).BallState, QBallState::Freeze);
    const auto used = Arena::Of<EventUseInGameSkill>(a.Events());
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used[0]->TargetEntity, idle);
    // A frozen ball hurts nobody.
    a.BallOf(idle).ReservationPlayerHit = EntityRef::None;
    a.f.GetOrAddSingleton<RoomManager>();
    a.BallOf(idle).SetPlayerHit(a.f, other);
    EXPECT_EQ(a.AgentOf(other).HP, FP::FromInt(100));
    // Freeze lasts 0.1 seconds here, seven steps at most, so the ball is released well within
    // these ten.
    for (int i = 0; i < 10; ++i)
        Step(a, e, false);
    EXPECT_EQ(a.BallOf(idle).BallState, QBallState::Play);
    const auto ended = Arena::Of<EventEndInGameSkill>(a.Events());
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0]->EndType, QSkillEndTypes::None);
    EXPECT_EQ(ended[0]->TargetEntity, idle);
}

// The skill has almost five seconds left when the caster is eliminated. The ball must be released
// by ForceDie itself, since no further step is run, and a ball left frozen would have nobody to
// let it go.
TEST(Skill, FreezeEndedByTheCastersEliminationLetsTheBallGo) {
    Arena a;
    a.Room(1, FPVector3::Zero);
    const EntityRef e = Caster(a, Skill(QSkillTypes::Freeze, 5000, 0));
    const EntityRef other = a.Character(1, V(5, 0, 5));
    const EntityRef ball = BallAt(a, other);
    Step(a, e, true);
    ASSERT_EQ(a.BallOf(ball).BallState, QBallState::Freeze);
    a.AgentOf(e).ForceDie(a.f);
    EXPECT_EQ(a.BallOf(ball).BallState, QBallState::Play);
    const auto ended = Arena::Of<EventEndInGameSkill>(a.Events());
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0]->EndType, QSkillEndTypes::Die);
}

TEST(Skill, PullCallsAStartedBallAndEndsWhenTheBallTurnsToSomebodyElse) {
    Arena a;
    a.Room(1, FPVector3::Zero);
    const EntityRef e = Caster(a, Skill(QSkillTypes::Pull, 0, 0));
    const EntityRef other = a.Character(1, V(5, 0, 5));
    const EntityRef ball = BallAt(a, other);
    a.BallOf(ball).BallState = QBallState::None;  // still rising: not pulled
    Step(a, e, true);
    // The refused press started no cool-down, so the same button works one step later when the
    // ball is in play.
    EXPECT_TRUE(a.Events().empty());
    a.BallOf(ball).BallState = QBallState::Play;
    Step(a, e, true);
    InGameSkill& skill = a.AgentOf(e).CurrSkill;
    EXPECT_EQ(a.BallOf(ball).TargetEntity, e);
    // The pulled ball records its former target as the one it came from, as if that character had
    // sent it.
    EXPECT_EQ(a.BallOf(ball).PrevEntity, other);
    EXPECT_EQ(skill.MaintainTime, FP::_1 - a.f.DeltaTime());  // Value1 0: one second
    a.Events();
    // Turning the ball away by hand stands for another character redirecting it. The skill notices
    // in its next step and ends early, with most of its second left.
    a.BallOf(ball).TargetEntity = other;
    Step(a, e, false);
    const auto ended = Arena::Of<EventEndInGameSkill>(a.Events());
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0]->EndType, QSkillEndTypes::TargetChange);
    EXPECT_EQ(ended[0]->TargetEntity, ball);
}

// Both other characters are 8 away from the caster, so distance cannot choose between them and the
// camera direction picks the one ahead.
TEST(Skill, SwapExchangesPositionsOnlyWhenItsTimeRunsOut) {
    Arena a;
    a.Room(1, FPVector3::Zero);
    const EntityRef e = Caster(a, Skill(QSkillTypes::Swap, 100, 0));
    a.AgentOf(e).CamDir = FPVector3::Forward;
    const EntityRef ahead = a.Character(1, V(0, 0, 8));
    a.Character(1, V(8, 0, 0));
    Step(a, e, true);
    EXPECT_EQ(a.AgentOf(e).CurrSkill.SkillTargetEntity, ahead);
    a.At(ahead).Position = V(-6, 0, -6);  // moving away does not end it
    // 0.1 seconds is 6553 raw. The press and these four steps take at most 5 * 1092 = 5460, so the
    // skill still runs and nobody has moved. The next four steps pass the seventh, where it ends.
    for (int i = 0; i < 4; ++i)
        Step(a, e, false);
    EXPECT_TRUE(a.AgentOf(e).CurrSkill.IsUseSkill());
    EXPECT_EQ(a.At(e).Position, FPVector3::Zero);
    for (int i = 0; i < 4; ++i)
        Step(a, e, false);
    EXPECT_FALSE(a.AgentOf(e).CurrSkill.IsUseSkill());
    // The exchange uses the positions at the end, not those at the press: the caster lands at (-6,
    // 0, -6), where the target went meanwhile, and not at (0, 0, 8).
    EXPECT_EQ(a.At(e).Position, V(-6, 0, -6));
    EXPECT_EQ(a.At(ahead).Position, FPVector3::Zero);
}

// With the caster alone in the room there is nobody to swap with, and the press is refused without
// cost, like a Freeze without a chasing ball.
TEST(Skill, SwapNeedsAnotherLivingCharacter) {
    Arena a;
    a.Room(1, FPVector3::Zero);
    const EntityRef e = Caster(a, Skill(QSkillTypes::Swap, 100, 0));
    Step(a, e, true);
    EXPECT_EQ(a.AgentOf(e).CurrSkill.CurrCoolTime, FP::Zero);
    EXPECT_TRUE(a.Events().empty());
}

// Value1 is the three seconds the counter waits and Value2 the 1.5 seconds the sender is bound.
// The target is the character who sent the ball, and the third character is there as another
// possible receiver, so the return has to pick the sender on purpose.
TEST(Skill, FlashCounterReturnsTheBallToItsSenderBindsItAndDashesPastIt) {
    Arena a;
    a.Room(1, FPVector3::Zero);
    const EntityRef e = Caster(a, Skill(QSkillTypes::FlashCounter, 3000, 1500));
    const EntityRef sender = a.Character(1, V(0, 0, 6));
    a.Character(1, V(6, 0, 0));
    const EntityRef ball = BallAt(a, e, sender);
    Step(a, e, true);
    EXPECT_EQ(a.AgentOf(e).CurrSkill.SkillTargetEntity, sender);
    a.Events();

    // The caster returns the ball: the ball goes straight back to the sender.
    a.At(ball).Position = V(0, 1, 1);
    // Hitting the caster while the counter runs turns the hit into a return, which ends the skill,
    // binds the sender and starts the dash in this one call.
    a.BallOf(ball).SetPlayerHit(a.f, e);
    EXPECT_EQ(a.BallOf(ball).TargetEntity, sender);
    const auto ended = Arena::Of<EventEndInGameSkill>(a.Events());
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0]->EndType, QSkillEndTypes::Action);
    EXPECT_EQ(ended[0]->TargetEntity, sender);
    EXPECT_EQ(a.MoveOf(sender).ControllType, QPlayerControllType::Bondage);
    EXPECT_EQ(a.MoveOf(sender).UnableControllTimer, FP::FromFloat(1.5f));
    const PlayerMove& move = a.MoveOf(e);
    EXPECT_EQ(move.ControllType, QPlayerControllType::ForceMove);
    EXPECT_EQ(move.ForceMoveTime.RawValue, 6553);
    // d = +Z; 2 * (1 * 0.931) with the lowest raw bit cleared.
    const FP radius = a.Rules().OriPlayerRadius;
    // The sender stands at z = 6. With a radius of 0.931 the dash ends near z = 7.862, two radii
    // beyond it.
    EXPECT_EQ(
        move.ForceMoveDestPos,
        (FPVector3{FP::Zero, FP::Zero, FP::FromInt(6) + FP::FromRaw((radius.RawValue * 2) & ~int64_t{1})}));
}

// The sender leaves before the ball arrives, so the skill ends without its effect: the sender must
// not be bound from another room.
TEST(Skill, FlashCounterEndsWhenItsTargetLeavesTheRoom) {
    Arena a;
    a.Room(1, FPVector3::Zero);
    const EntityRef e = Caster(a, Skill(QSkillTypes::FlashCounter, 3000, 1500));
    const EntityRef sender = a.Character(1, V(0, 0, 6));
    BallAt(a, e, sender);
    Step(a, e, true);
    a.Events();
    a.AgentOf(sender).RoomID = 2;
    Step(a, e, false);
    const auto ended = Arena::Of<EventEndInGameSkill>(a.Events());
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0]->EndType, QSkillEndTypes::TargetDiffRoom);
    EXPECT_EQ(a.MoveOf(sender).ControllType, QPlayerControllType::None);
}

// Value2 is the factor on the speed of the returned ball: 20 * 2 = 40 for 2000 and 20 * 0.5 = 10
// for 500. The ball goes back to its sender, and the one return uses the skill up.
TEST(Skill, RagingAndCalmingDeflectionsScaleTheReturnedBall) {
    const struct {
        QSkillTypes type;
        int32_t value2;
        QBallState state;
        int speed;
    } cases[] = {
        {QSkillTypes::RagingDeflect, 2000, QBallState::SpeedUp, 40},
        {QSkillTypes::CalmingDeflect, 500, QBallState::SpeedDown, 10},
    };
    for (const auto& c : cases) {
        Arena a;
        // The limits are widened to 5 and 100 so that neither result is clamped and the plain
        // product can be checked.
        a.Rules().BallMaxSpeed = FP::FromInt(100);
        a.Rules().BallMinSpeed = FP::_5;
        a.Room(1, FPVector3::Zero);
        const EntityRef e = Caster(a, Skill(c.type, 3000, c.value2));
        const EntityRef other = a.Character(1, V(0, 0, 6));
        const EntityRef ball = BallAt(a, e, other);
        a.BallOf(ball).CurrSpeed = FP::FromInt(20);
        Step(a, e, true);
        a.BallOf(ball).SetPlayerHit(a.f, e);
        EXPECT_EQ(a.BallOf(ball).BallState, c.state);
        EXPECT_EQ(a.BallOf(ball).CurrSpeed, FP::FromInt(c.speed));
        EXPECT_EQ(a.BallOf(ball).TargetEntity, other);
        EXPECT_FALSE(a.AgentOf(e).CurrSkill.IsUseSkill());
    }
}

// Value1 is 3000, but Teleport converts its values to 0 and has no running time. The second step
// would raise an end if anything were still pending.
TEST(Skill, TeleportRunsNoTimeAndRaisesNoEnd) {
    Arena a;
    a.Room(1, FPVector3::Zero);
    const EntityRef e = Caster(a, Skill(QSkillTypes::Teleport, 3000, 0));
    Step(a, e, true);
    EXPECT_FALSE(a.AgentOf(e).CurrSkill.IsUseSkill());
    Step(a, e, false);
    const auto& events = a.Events();
    EXPECT_EQ(Arena::Of<EventUseInGameSkill>(events).size(), 1u);
    EXPECT_TRUE(Arena::Of<EventEndInGameSkill>(events).empty());
}

// A skill waiting for its delay already counts as in use, though its event and its effect come
// only when the delay reaches zero, here in the second step and without a press.
TEST(Skill, ADelayedUseTakesEffectWhenItsDelayRunsOut) {
    Arena a;
    a.Room(1, FPVector3::Zero);
    const EntityRef e = Caster(a, Skill(QSkillTypes::ShadowStep, 1000, 500));
    InGameSkill& skill = a.AgentOf(e).CurrSkill;
    skill.DelayActiveTime = a.f.DeltaTime() * 2;
    EXPECT_TRUE(skill.IsUseSkill());
    Step(a, e, false);
    EXPECT_TRUE(Arena::Of<EventUseInGameSkill>(a.Events()).empty());
    Step(a, e, false);
    EXPECT_EQ(Arena::Of<EventUseInGameSkill>(a.Events()).size(), 1u);
    EXPECT_EQ(skill.DelayActiveTime, FP::Zero);
    // Unlike a pressed skill, which loses a tick in the step that starts it, a delayed one begins
    // with its whole second.
    EXPECT_EQ(skill.MaintainTime, FP::_1);
    EXPECT_EQ(a.MoveOf(e).SkillUseSpeedUpValue, FP::FromFloat(0.5f));
}

// This is narrower than what a press accepts: Step freezes a ball that chases somebody else, while
// availability asks that the caster be its target or its sender, and not be bound.
TEST(Skill, FreezeIsAvailableOnlyForTheChasedOrTheSender) {
    Arena a;
    a.Room(1, FPVector3::Zero);
    const EntityRef e = Caster(a, Skill(QSkillTypes::Freeze, 1000, 0));
    const EntityRef other = a.Character(1, V(5, 0, 5));
    const EntityRef third = a.Character(1, V(-5, 0, 5));
    const InGameSkill& skill = a.AgentOf(e).CurrSkill;
    EXPECT_FALSE(skill.IsSkillAvailable(a.f, a.AgentOf(e), &a.MoveOf(e)));  // no chasing ball
    const EntityRef ball = BallAt(a, other, third);
    EXPECT_FALSE(skill.IsSkillAvailable(a.f, a.AgentOf(e), &a.MoveOf(e)));
    a.BallOf(ball).TargetEntity = e;
    EXPECT_TRUE(skill.IsSkillAvailable(a.f, a.AgentOf(e), &a.MoveOf(e)));
    a.BallOf(ball).TargetEntity = other;
    a.BallOf(ball).PrevEntity = e;
    EXPECT_TRUE(skill.IsSkillAvailable(a.f, a.AgentOf(e), &a.MoveOf(e)));
    a.MoveOf(e).ControllType = QPlayerControllType::Bondage;
    EXPECT_FALSE(skill.IsSkillAvailable(a.f, a.AgentOf(e), &a.MoveOf(e)));
}
