// The bots: the tuning table built from the settings' rows, the decisions of the state machine, the
// reaction to a ball, the presses handed to the movement once, and the end of an interaction.
#include <gtest/gtest.h>

#include <string>

#include "simulation/AIConfigData.h"
#include "simulation/AIDefine.h"
#include "simulation/AIUnit.h"
#include "simulation/Agent.h"
#include "simulation/Ball.h"
#include "simulation/TutorialManager.h"
#include "tests/simulation/MatchWorld.h"

using namespace sim;
using namespace simtest;

namespace {

// Sets only the ID and leaves the other fields of the row at their defaults, so a test states just
// the rates and delays it depends on.
AITableData Row(int32_t id) {
    AITableData row;
    row.ID = id;
    return row;
}

// A bot or monster on its own (no movement component), alive in room 1 at the origin.
struct LoneBot {
    // Owned by the fixture because `f` points at the frame of this world, so the two have to live
    // equally long.
    MatchWorld world;
    Frame* f = nullptr;
    EntityRef entity{};

    explicit LoneBot(AITableData row, QAgentType type = QAgentType::AI) {
        // Has to come before Start, which sets the match up from these settings. A row put in
        // later would not be in the tuning table when SetData looks up row.ID.
        world.Settings.ListAITables = {row};
        f = &world.Start();
        entity = f->Create();
        Agent agent;
        agent.SelfEntity = entity;
        agent.AgentType = type;
        agent.AgentState = QAgentState::Alive;
        agent.RoomID = 1;
        agent.AttackRange = FP::_3;
        f->Add<Agent>(entity, agent);
        f->Add<lockstep::Transform3D>(entity);
        AIUnit unit;
        unit.SetData(*f, entity, row.ID, type);
        f->Add<AIUnit>(entity, unit);
    }
    // Looks the component up in the frame on each call. The `unit` built in the constructor is a
    // local that ends there, so changes a test makes must go through this reference to reach the
    // bot.
    AIUnit& Unit() { return *f->TryGet<AIUnit>(entity); }
    Agent& Self() { return *f->TryGet<Agent>(entity); }
};

}  // namespace

// A table value counts hundredths and one hundredth is 655 raw, so 40 becomes 26200 and 100
// becomes 65500, slightly under one (65536).
TEST(AIDefineTable, RowsBecomeHundredthsAndChasePlusRunOutStayAtMostCertain) {
    struct Case {
        int32_t Runout, Chase;
        int64_t RunoutRaw, ChaseRaw;
    };
    // For 60/60 the products are 39300 each and their sum, 78600, exceeds one, so both are scaled
    // to their share of the sum: 39300 / 78600 is a half, 32768. The sum for 40/20 is 39300, so
    // both values are kept. The 0/0 row shows that a zero sum gives plain zeros.
    for (const Case& c :
         {Case{60, 60, 32768, 32768}, Case{40, 20, 26200, 13100}, Case{100, 0, 65500, 0}, Case{0, 0, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.Runout) + "/" + std::to_string(c.Chase));
        AITableData row = Row(1);
        row.RunoutRate = c.Runout;
        row.ChaseRate = c.Chase;
        AIDefine::AITypeData data;
        data.Copy(row);
        EXPECT_EQ(data.RunoutRate.RawValue, c.RunoutRaw);
        EXPECT_EQ(data.ChaseRate.RawValue, c.ChaseRaw);
    }
    AITableData row = Row(1);
    row.HitDecisionDelay = 50;
    row.MoveRoomDesicionDelayWhenRst = 100;
    row.FindType = QFindTargetType::LowestHP;
    row.DistantType = QDistantType::Long;
    AIDefine::AITypeData data;
    data.Copy(row);
    EXPECT_EQ(data.HitDecisionDelay.RawValue, 32750);  // 0.49973 s
    EXPECT_EQ(data.MoveRoomDecisionDelayWhenRst.RawValue, 65500);
    EXPECT_EQ(data.FindTargetType, QFindTargetType::LowestHP);
    EXPECT_EQ(data.DistanceType, QDistantType::Long);
}

TEST(AIDefineTable, TheFirstRowOfAnIdWinsAndTheRepeatIsLogged) {
    std::vector<std::string> log;
    // The sink captures the local `log` by reference, so it is taken out again before the first
    // assertion that could leave the test early.
    lockstep::Log::SetSink([&](lockstep::LogLevel, std::string_view line) { log.emplace_back(line); });
    AITableData first = Row(7);
    first.HitRate = 10;
    AITableData second = Row(7);
    second.HitRate = 90;
    AIConfigData config;
    config.DistanceNear = FP::FromInt(3);
    config.DistanceRandomMax = FP::FromInt(6);
    config.NodePosRiskSize = -4;
    config.NodeSelectPosRiskCenterValue = 8;
    AIDefine ai;
    ai.DicAITypeData[99] = {};  // a table of an earlier match is dropped
    ai.SetAIConfig(config, {first, Row(2), second});
    lockstep::Log::SetSink({});

    EXPECT_EQ(ai.DicAITypeData.size(), 2u);
    ASSERT_NE(ai.GetAITypeData(7), nullptr);
    // 10 * 655 = 6550 comes from the first row with ID 7; the repeated row would have given 90 *
    // 655 = 58950.
    EXPECT_EQ(ai.GetAITypeData(7)->HitRate.RawValue, 6550);
    EXPECT_EQ(ai.GetAITypeData(99), nullptr);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("AITableData have Same Key : 7"), std::string::npos) << log[0];
    EXPECT_EQ(ai.DistanceNear, FP::FromInt(3));
    EXPECT_EQ(ai.DistanceMaxRandom, FP::FromInt(6));
    // A negative risk size is raised to zero, while the positive centre value below passes through
    // unchanged.
    EXPECT_EQ(ai.NodePosRiskSize, 0);
    EXPECT_EQ(ai.NodeSelectPosRiskCenterValue, 8);
}

// ChangeState only records the wanted state in targetState. Update makes it the current one and
// then runs the decision for the state just entered, which may already set the next target.
TEST(BotDecisions, ARequestIsAppliedAtTheBotsNextUpdate) {
    AITableData row = Row(1);
    row.RunoutRate = 0;
    row.ChaseRate = 0;
    row.MoveRoomRate = 0;
    LoneBot bot(row);
    AIUnit& unit = bot.Unit();
    EXPECT_EQ(unit.currState, AIMoveStateType::None);
    // 255 and the UseableMax vector are the "no target" values. Zero could not serve for the
    // position, since the origin is a real place.
    EXPECT_EQ(unit.TargetNodeIndex, 255);
    EXPECT_EQ(unit.TargetPos, (FPVector3{FP::UseableMax, FP::UseableMax, FP::UseableMax}));

    unit.ChangeState(*bot.f, AIMoveStateType::Idle);
    EXPECT_EQ(unit.currState, AIMoveStateType::None);
    unit.Update(*bot.f, bot.entity);
    EXPECT_EQ(unit.currState, AIMoveStateType::Idle);
    // Neither chase nor run-out: the bot stays idle for a drawn time.
    EXPECT_EQ(unit.targetState, AIMoveStateType::Idle);
    // The idle time is drawn from 500 up to but not including 1000 hundredths, roughly 5 to 10
    // seconds.
    EXPECT_GE(unit.StateDelay, FP::FromRaw(500 * 655));
    EXPECT_LT(unit.StateDelay, FP::FromRaw(1000 * 655));

    // A bot that is not alive decides nothing.
    bot.Self().AgentState = QAgentState::Die;
    unit.ChangeState(*bot.f, AIMoveStateType::RunOut);
    unit.Update(*bot.f, bot.entity);
    EXPECT_EQ(unit.currState, AIMoveStateType::Idle);
}

// Both types get the same row with a room change rate of 100, so the different outcomes can come
// only from the agent type.
TEST(BotDecisions, ABotAloneInItsRoomChangesRoomsAndAMonsterNever) {
    AITableData row = Row(1);
    row.MoveRoomRate = 100;
    row.MoveRoomDecisionDelay = 300;
    row.RunoutRate = 0;
    row.ChaseRate = 0;
    for (QAgentType type : {QAgentType::AI, QAgentType::Monster}) {
        SCOPED_TRACE(static_cast<int>(type));
        LoneBot bot(row, type);
        AIUnit& unit = bot.Unit();
        unit.ChangeState(*bot.f, AIMoveStateType::Idle);
        unit.Update(*bot.f, bot.entity);
        if (type == QAgentType::AI) {
            EXPECT_EQ(unit.targetState, AIMoveStateType::ToNextRoom);
            // The row's 300 becomes 196500 raw, about 3 seconds. StateDelay stays zero beside it,
            // so the wait before leaving sits in its own field and not in the state timer.
            EXPECT_EQ(unit.MoveRoomDecisionDelay, FP::FromRaw(300 * 655));
            EXPECT_EQ(unit.StateDelay, FP::Zero);
            EXPECT_EQ(unit.RandomJumpTime, FP::Zero);  // the row has no random jumps
        } else {
            EXPECT_EQ(unit.targetState, AIMoveStateType::Idle);
            EXPECT_EQ(unit.MoveRoomDecisionDelay, FP::Zero);
        }
    }
}

// The table holds only ID 1, so switching TypeID to 5 makes the lookup find nothing. The requested
// state is still entered, but no follow-up state is chosen even though the row has a chase rate of
// 100.
TEST(BotDecisions, ABotWithoutATuningEntryDecidesNothing) {
    AITableData row = Row(1);
    row.ChaseRate = 100;
    LoneBot bot(row);
    AIUnit& unit = bot.Unit();
    unit.TypeID = 5;
    unit.ChangeState(*bot.f, AIMoveStateType::Idle);
    unit.Update(*bot.f, bot.entity);
    EXPECT_EQ(unit.currState, AIMoveStateType::Idle);
    EXPECT_EQ(unit.targetState, AIMoveStateType::Idle);
    EXPECT_LT(unit.StateDelay, FP::Zero);  // no new idle time either
    Ball ball;
    unit.CheckAttackRangeToBall(*bot.f, FPVector3{}, bot.Self(), ball, FPVector3{}, true);
    EXPECT_FALSE(unit.IsAttack);
}

TEST(BotDecisions, RandomJumpsComeAtDrawnTimesAndEachPressIsHandedOutOnce) {
    AITableData row = Row(1);
    row.MinRandomJumpRate = 10;
    row.MaxRandomJumpRate = 20;
    LoneBot bot(row);
    AIUnit& unit = bot.Unit();
    // The first jump time is already drawn by SetData, before an Update has run: from 6550 up to
    // but not including 13100 raw.
    EXPECT_GE(unit.RandomJumpTime, FP::FromRaw(10 * 655));
    EXPECT_LT(unit.RandomJumpTime, FP::FromRaw(20 * 655));
    int jumps = 0;
    for (int tick = 0; tick < 60; ++tick) {
        unit.Update(*bot.f, bot.entity);
        if (unit.GetAIJump(true)) ++jumps;
        // The call above consumed the press with `true`, so a second read in the same tick finds
        // nothing. Without that, one decision would turn into several jumps.
        EXPECT_FALSE(unit.GetAIJump(true));
    }
    // One second at 0.1 to 0.2 s between jumps.
    EXPECT_GE(jumps, 5);
    EXPECT_LE(jumps, 10);

    unit.IsAttack = true;
    unit.IsSkill = true;
    unit.InteractionValue = -2;
    EXPECT_TRUE(unit.GetAIAttack());
    EXPECT_FALSE(unit.GetAIAttack());
    EXPECT_TRUE(unit.GetAISkill());
    EXPECT_FALSE(unit.GetAISkill());
    EXPECT_EQ(unit.GetInteractionValue(), -2);
    EXPECT_EQ(unit.GetInteractionValue(), 0);
    unit.IsJump = true;
    // With `false` the jump is only looked at and stays pending; with `true` it is taken. Hence
    // the order true, true, false for a single press.
    EXPECT_TRUE(unit.GetAIJump(false));
    EXPECT_TRUE(unit.GetAIJump(true));
    EXPECT_FALSE(unit.GetAIJump(false));
}

// For a range of 3 the reach is 3 * 4/3 + 0.5 = 4.5, or 294912 raw. Fixed-point rounding leaves it
// a little lower, so 294905 is answered and exactly 294912 is not. The last case lies 10 units
// away and is still answered, because a ball that will collide skips the distance test.
TEST(BotBallReaction, TheReachIsFourThirdsOfTheRangePlusHalfAUnit) {
    AITableData row = Row(1);
    row.HitRate = 100;
    row.HitDecisionDelay = 0;
    LoneBot bot(row);
    AIUnit& unit = bot.Unit();
    const FP raised = bot.f->Run().Common.OriPlayerRadius;
    Ball ball;
    struct Case {
        int64_t XRaw;
        bool WillCollide;
        bool Answered;
    };
    // R = 3: the reach is just under 4.5.
    for (const Case& c : {Case{294905, false, true}, Case{294912, false, false}, Case{655360, true, true}}) {
        SCOPED_TRACE(c.XRaw);
        unit.IsAttack = false;
        // A delay left over from the previous case would hold the press back and hide what the
        // distance decides.
        unit.HitDecisionDelay = FP::Zero;
        unit.CheckAttackRangeToBall(*bot.f, FPVector3{}, bot.Self(), ball,
                                    FPVector3{FP::FromRaw(c.XRaw), raised, FP::Zero}, c.WillCollide);
        EXPECT_EQ(static_cast<bool>(unit.IsAttack), c.Answered);
    }
    // A cool-down or a pending decision delay holds the press back.
    unit.IsAttack = false;
    // The ball is on a collision course at X = 0 and no decision delay is pending, so the
    // cool-down alone must stop the press.
    bot.Self().AttackCoolTime = FP::_1;
    unit.CheckAttackRangeToBall(*bot.f, FPVector3{}, bot.Self(), ball, FPVector3{FP::Zero, raised, FP::Zero},
                                true);
    EXPECT_FALSE(unit.IsAttack);
}

TEST(BotBallReaction, AHitRateOfZeroNeverAttacksExceptInTheTutorialPractice) {
    AITableData row = Row(1);
    row.HitRate = 0;
    row.HitDecisionDelay = 10;
    LoneBot bot(row);
    AIUnit& unit = bot.Unit();
    Ball ball;
    // The delay is cleared before each try. Otherwise the first refusal would start it and the
    // remaining tries would end at the delay without reaching the hit rate.
    for (int i = 0; i < 20; ++i) {
        unit.HitDecisionDelay = FP::Zero;
        unit.CheckAttackRangeToBall(*bot.f, FPVector3{}, bot.Self(), ball, FPVector3{}, true);
    }
    EXPECT_FALSE(unit.IsAttack);
    // A refused hit starts the decision delay as well, here 10 * 655 = 6550 raw, so a bot does not
    // decide anew on each tick.
    EXPECT_EQ(unit.HitDecisionDelay, FP::FromRaw(10 * 655));

    // The row still has a hit rate of zero; only the tutorial state changes, so the press below
    // shows that Practice overrides the rate.
    bot.f->TryGetSingleton<TutorialManager>()->CurrentTutorialState = QTutorialState::Practice;
    unit.HitDecisionDelay = FP::Zero;
    unit.CheckAttackRangeToBall(*bot.f, FPVector3{}, bot.Self(), ball, FPVector3{}, true);
    EXPECT_TRUE(unit.IsAttack);
}

TEST(BotInteractions, TheEndOfAnInteractionMovesTheStateOn) {
    struct Case {
        AIMoveStateType State;
        bool Success;
        int16_t ItemIndex;
        AIMoveStateType Requested;
    };
    // The sign of the item index matters after a successful wait: a positive index leads on to
    // GainItem, a negative one back to Idle. Chase is not an interaction state, so its row expects
    // nothing to change.
    const Case cases[] = {
        {AIMoveStateType::GainItem, true, 4, AIMoveStateType::Idle},
        {AIMoveStateType::WaitGainItem, true, 4, AIMoveStateType::GainItem},
        {AIMoveStateType::WaitGainItem, true, -4, AIMoveStateType::Idle},
        {AIMoveStateType::WaitGainItem, false, 4, AIMoveStateType::Idle},
        {AIMoveStateType::WaitNextRoom, true, 4, AIMoveStateType::Idle},
        {AIMoveStateType::WaitNextRoom, false, 4, AIMoveStateType::Idle},
        {AIMoveStateType::Chase, true, 4, AIMoveStateType::Chase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.State) * 10 + c.Success);
        LoneBot bot(Row(1));
        AIUnit& unit = bot.Unit();
        unit.currState = unit.targetState = c.State;
        // A negative StateDelay means that no state change is due. ExecutedInteraction sets it to
        // zero to release the next state, while the Chase row must keep the -1.
        unit.StateDelay = -FP::_1;
        unit.TargetItemIndex = c.ItemIndex;
        unit.TargetRoomIndex = 3;
        unit.ExecutedInteraction(*bot.f, c.Success);
        EXPECT_EQ(unit.targetState, c.Requested);
        EXPECT_EQ(unit.StateDelay, c.State == AIMoveStateType::Chase ? -FP::_1 : FP::Zero);
        if (c.State == AIMoveStateType::WaitNextRoom) {
            // Passing a door forgets the door, and a taken item too.
            EXPECT_EQ(unit.TargetRoomIndex, 0);
            // The room target is cleared for both outcomes, the item target only on success: 4
            // becomes 0 after a passage and stays 4 after a failed one.
            EXPECT_EQ(unit.TargetItemIndex, c.Success ? 0 : c.ItemIndex);
        }
    }
}

TEST(BotInteractions, WaitingForAChestAsksToOpenItThenTakesTheItem) {
    LoneBot bot(Row(1));
    AIUnit& unit = bot.Unit();
    unit.currState = AIMoveStateType::ToGainItem;
    unit.TargetItemIndex = -6;
    unit.ChangeState(*bot.f, AIMoveStateType::WaitGainItem);
    unit.Update(*bot.f, bot.entity);
    EXPECT_EQ(unit.currState, AIMoveStateType::WaitGainItem);
    // A negative target asks for the opening with a plain -1, not with its own index of -6.
    EXPECT_EQ(unit.GetInteractionValue(), -1);
    // The follow-up state is already noted on entry, but the negative delay checked next keeps
    // Update from applying it.
    EXPECT_EQ(unit.targetState, AIMoveStateType::GainItem);
    EXPECT_LT(unit.StateDelay, FP::Zero);
    unit.Update(*bot.f, bot.entity);  // held until the interaction ends
    EXPECT_EQ(unit.currState, AIMoveStateType::WaitGainItem);
    // Stands in for the opened chest leaving an item: the target turns positive, so the successful
    // end releases GainItem, and entering that state hands out the index 6 itself.
    unit.TargetItemIndex = 6;
    unit.ExecutedInteraction(*bot.f, true);
    unit.Update(*bot.f, bot.entity);
    EXPECT_EQ(unit.currState, AIMoveStateType::GainItem);
    EXPECT_EQ(unit.GetInteractionValue(), 6);
}
