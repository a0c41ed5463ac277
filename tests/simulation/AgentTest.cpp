// The agent: life states, damage with equipment absorbing first, elimination and its report,
// reactions to triggers, the attack press and the equipment's effects.
#include <gtest/gtest.h>

#include "simulation/CollisionSystem.h"
#include "simulation/CommonDefine.h"
#include "tests/simulation/CharacterFixture.h"

namespace simtest {
namespace {

using sim::QActionType;
using sim::QAgentState;
using sim::QGameplayState;
using sim::QInGameItemType;
using sim::QItemTargetValueType;

// Builds an item with at most two effects, packed from index 0 upward. With hp 0 the attack effect
// moves up to index 0, so an effect has to be looked up by its type and not by its position. Each
// amount is written twice, so that the running value starts equal to the base value. A zero amount
// leaves that kind of effect out entirely, which the re-equip test depends on.
sim::EquipInGameItem Item(QInGameItemType slot, int16_t unique, int32_t hp, int32_t attack = 0) {
    sim::EquipInGameItem item;
    item.InGameItemType = slot;
    item.ItemUniqueIndex = unique;
    item.ItemID = 100 + unique;
    int n = 0;
    if (hp > 0) {
        auto& e = item.itemEffectGroup.groupArray[static_cast<size_t>(n++)];
        e = {QItemTargetValueType::HP, hp, 0, hp, 0, 1};
    }
    if (attack > 0) {
        auto& e = item.itemEffectGroup.groupArray[static_cast<size_t>(n++)];
        e = {QItemTargetValueType::AttackDamage, attack, 0, attack, 0, 2};
    }
    return item;
}

// Returns what is left of the item's hit points. The -1 for an item without such an effect keeps
// it apart from a worn-out item, which reads 0.
int32_t CurrentHP(const sim::EquipInGameItem& item) {
    for (const auto& e : item.itemEffectGroup.groupArray)
        if (e.type == QItemTargetValueType::HP) return e.CurrItemValue1;
    return -1;
}

class AgentTest : public ::testing::Test {
protected:
    CharacterMatch m{4};

    // An alive agent of slot 0, with a bystander so that the match does not end on its own.
    EntityRef AliveAgent(int64_t pid, int32_t hp = 100) {
        EntityRef e = m.Spawn(pid, hp);
        m.Spawn(999, 100, 1, 1);
        m.SetState(QGameplayState::Active);
        // This tick cannot be left out: a spawned agent starts in None, where hits have no effect.
        m.Tick();  // None -> Alive
        // Dropping the events of the start lets a test count just those caused by its own actions.
        m.ClearEvents();
        return e;
    }
    // The end of the match is reported through the same event type, so the events have to be
    // filtered by ActionType before they are counted.
    std::vector<const sim::EventPlayerAction*> Died() {
        std::vector<const sim::EventPlayerAction*> died;
        for (const auto* a : m.Events<sim::EventPlayerAction>())
            if (a->ActionType == QActionType::Died) died.push_back(a);
        return died;
    }
};

// A spawn leaves the agent in None; the first tick in a playing state turns it Alive and sends the
// event. Warmup counts as a playing state.
TEST_F(AgentTest, SpawnsIntoAliveWithItsStateEvent) {
    EntityRef e = m.Spawn(11, 120, 3);
    sim::Agent& agent = m.AgentOf(e);
    EXPECT_EQ(agent.AgentState, QAgentState::None);
    EXPECT_EQ(agent.HP, FP::FromInt(120));
    EXPECT_EQ(agent.MaxHP, FP::FromInt(120));
    EXPECT_EQ(agent.RoomID, 3);
    EXPECT_EQ(agent.AttackDamage, 10);  // no base attack: the default ball damage
    EXPECT_EQ(agent.InteractionTimer, -FP::_1);
    m.SetState(QGameplayState::Warmup);
    m.Tick();
    EXPECT_EQ(agent.AgentState, QAgentState::Alive);
    auto states = m.Events<sim::EventPlayerState>();
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0]->AgentState, QAgentState::Alive);
    EXPECT_EQ(states[0]->CurrAlivePlayerCount, 1);  // recounted at the start of the tick
    EXPECT_EQ(m.MoveOf(e).ControllType, sim::QPlayerControllType::None);
}

TEST_F(AgentTest, AgentsAreNotUpdatedOutsideThePlayingStates) {
    EntityRef e = m.Spawn(11);
    m.SetState(QGameplayState::WaitingForPlayers);
    m.Tick();
    EXPECT_EQ(m.AgentOf(e).AgentState, QAgentState::None);
}

// Damage wears the items down one after another, and only the rest reaches the agent. With 12
// damage, RHand gives its 10 and LHand 2 of its 5, leaving 3 there and 45 - 12 = 33 in the pool.
// With 20, RHand and LHand give 15 and Back the last 5, so Head keeps its 7. With 50, the items
// give 45 and HP drops by 5 to 95.
TEST_F(AgentTest, EquipmentAbsorbsDamageFirstInSlotOrder) {
    struct Case {
        const char* name;
        int32_t damage;
        int32_t hp;                    // own hit points left
        int32_t additional;            // equipment hit points left
        std::array<int32_t, 5> items;  // RHand, LHand, Head, Back, Feet after the hit
    };
    // Items: RHand 10, LHand 5, Back 20, Head 7, Feet 3 (absorbing order RHand, LHand, Back, Head, Feet).
    const Case cases[] = {
        {"first item takes all", 10, 100, 35, {0, 5, 7, 20, 3}},
        {"spills into the next in order", 12, 100, 33, {0, 3, 7, 20, 3}},
        {"back before head", 20, 100, 25, {0, 0, 7, 15, 3}},
        {"more than all items", 50, 95, 0, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Wear stays on the items after a hit, so each case needs a match and an agent of its own.
        CharacterMatch local{4};
        EntityRef e = local.Spawn(1);
        local.SetState(QGameplayState::Active);
        local.Tick();
        sim::Agent& agent = local.AgentOf(e);
        agent.SetEquipItem(local.f(), QInGameItemType::RHand, Item(QInGameItemType::RHand, 1, 10));
        agent.SetEquipItem(local.f(), QInGameItemType::LHand, Item(QInGameItemType::LHand, 2, 5));
        agent.SetEquipItem(local.f(), QInGameItemType::Head, Item(QInGameItemType::Head, 3, 7));
        agent.SetEquipItem(local.f(), QInGameItemType::Back, Item(QInGameItemType::Back, 4, 20));
        agent.SetEquipItem(local.f(), QInGameItemType::Feet, Item(QInGameItemType::Feet, 5, 3));
        ASSERT_EQ(agent.HP_Additional, FP::FromInt(45));
        // Equipment raises the maximum by its total, 100 + 45, while HP itself stays at the
        // agent's own 100.
        ASSERT_EQ(agent.MaxHP, FP::FromInt(145));

        agent.HitBall(local.f(), e, EntityRef{}, c.damage);
        EXPECT_EQ(agent.HP, FP::FromInt(c.hp));
        EXPECT_EQ(agent.HP_Additional, FP::FromInt(c.additional));
        EXPECT_EQ(CurrentHP(agent.RHandEquipInfo), c.items[0]);
        EXPECT_EQ(CurrentHP(agent.LHandEquipInfo), c.items[1]);
        EXPECT_EQ(CurrentHP(agent.HeadEquipInfo), c.items[2]);
        EXPECT_EQ(CurrentHP(agent.CapeEquipInfo), c.items[3]);
        EXPECT_EQ(CurrentHP(agent.FeetEquipInfo), c.items[4]);
        // The hit is reported even when the items take the whole of it, as in the first case.
        EXPECT_EQ(local.Events<sim::EventPlayerHitBall>().size(), 1u);
    }
}

// The pool HP_Additional is fixed point but the value on an item is an integer, so the two can
// drift apart. Here 2.5 damage takes the pool from 10 to 7.5, while the item goes from 10 to 8.
// The pool is therefore not simply the sum of the item values.
TEST_F(AgentTest, AnItemTakesFractionalDamageButLosesOnlyTheWholePart) {
    EntityRef e = AliveAgent(1);
    sim::Agent& agent = m.AgentOf(e);
    agent.SetEquipItem(m.f(), QInGameItemType::RHand, Item(QInGameItemType::RHand, 1, 10));
    agent.SetDamage(m.f(), e, EntityRef{}, FP::FromRaw(2 * 65536 + 32768), false);  // 2.5
    EXPECT_EQ(agent.HP, FP::FromInt(100));
    EXPECT_EQ(agent.HP_Additional, FP::FromRaw(7 * 65536 + 32768));
    EXPECT_EQ(CurrentHP(agent.RHandEquipInfo), 8);
}

// Zero hit points already count as eliminated. The victim then gets a Died action instead of the
// hit event, which is left for hits that are survived.
TEST_F(AgentTest, AHitToExactlyZeroEliminatesWithTheKillersPidAndNoHitEvent) {
    EntityRef victim = AliveAgent(21, 30);
    // The killer has not ticked and is still in None, yet its pid is reported. The pid needs more
    // than 32 bits, so a narrowing on the way to the text would show up below.
    EntityRef killer = m.Spawn(987654321012);
    sim::Agent& agent = m.AgentOf(victim);
    agent.HitBall(m.f(), victim, killer, 30);
    EXPECT_EQ(agent.AgentState, QAgentState::Failed);
    // The timer is a tenth in 16.16 fixed point: 65536 / 10, rounded down.
    EXPECT_EQ(agent.Timer, FP::FromRaw(6553));
    EXPECT_EQ(agent.HP, FP::Zero);
    EXPECT_TRUE(m.Events<sim::EventPlayerHitBall>().empty());
    auto died = Died();
    ASSERT_EQ(died.size(), 1u);
    EXPECT_EQ(died[0]->PID, 21);
    EXPECT_EQ(died[0]->value, "987654321012");
    EXPECT_EQ(died[0]->EventScoreIndex, 1);
    auto states = m.Events<sim::EventPlayerState>();
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0]->AgentState, QAgentState::Failed);

    // An eliminated agent takes no more damage and is not eliminated twice.
    agent.HitBall(m.f(), victim, killer, 30);
    agent.ForceDie(m.f());
    agent.OutRange(m.f(), victim, true);
    // Failed is closed to further eliminations whichever way they come: a hit, a forced death or
    // leaving the range.
    EXPECT_EQ(Died().size(), 1u);
}

// The event carries the cause as text: the killer's pid, "RestrictedArea" when that flag is set,
// or "0" when there is no agent to name. The flag is tried together with a killer that is no
// agent, where it decides the text.
TEST_F(AgentTest, TheEliminationReportNamesTheCause) {
    struct Case {
        const char* name;
        bool killerIsAgent;
        bool killerIsOther;
        bool restricted;
        const char* value;
    };
    const Case cases[] = {
        {"no killer", false, false, false, "0"},
        {"restricted area", false, true, true, "RestrictedArea"},
        {"agent", true, false, false, "77"},
        // A killer that is no agent (one that left the match) is still reported, as no killer.
        {"killer that is no agent", false, true, false, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CharacterMatch local{4};
        EntityRef e = local.Spawn(5, 10);
        EntityRef killer{};
        if (c.killerIsAgent) killer = local.Spawn(77);
        if (c.killerIsOther) killer = local.f().Create();
        local.SetState(QGameplayState::Active);
        local.Tick();
        local.ClearEvents();
        // The damage equals the 10 hit points given at the spawn, so this single call eliminates.
        local.AgentOf(e).SetDamage(local.f(), e, killer, FP::FromInt(10), c.restricted);
        std::vector<const sim::EventPlayerAction*> died;
        for (const auto* a : local.Events<sim::EventPlayerAction>())
            if (a->ActionType == QActionType::Died) died.push_back(a);
        ASSERT_EQ(died.size(), 1u);
        EXPECT_EQ(died[0]->value, c.value);
    }
}

// HitBall does not look at the defence window itself: the 10 damage goes through with the window
// open, and both the window and the cool time are cleared. Keeping a defended ball from hurting is
// up to the caller.
TEST_F(AgentTest, DamageIsIgnoredOutsideAliveAndAHitEndsTheDefenceWindow) {
    EntityRef e = m.Spawn(1);
    sim::Agent& agent = m.AgentOf(e);
    agent.HitBall(m.f(), e, EntityRef{}, 50);  // still None
    EXPECT_EQ(agent.HP, FP::FromInt(100));
    m.SetState(QGameplayState::Active);
    m.Tick();
    agent.SetAttackWatingTime(m.f(), FPVector3{});
    EXPECT_GT(agent.AttackWatingTime, FP::Zero);
    EXPECT_GT(agent.AttackCoolTime, FP::Zero);
    agent.HitBall(m.f(), e, EntityRef{}, 10);
    EXPECT_EQ(agent.HP, FP::FromInt(90));
    EXPECT_EQ(agent.AttackWatingTime, FP::Zero);
    EXPECT_EQ(agent.AttackCoolTime, FP::Zero);
}

// A static contact is judged by its layer alone (5 water, 4 out of range) and a dynamic one by its
// tag alone (4 water, 6 out of range). The two negative cases put a deadly value in the field that
// must be ignored: tag 4 on a static contact and layer 5 on a dynamic one.
TEST_F(AgentTest, TriggersEliminateByStaticLayerOrDynamicTag) {
    struct Case {
        const char* name;
        bool isStatic;
        int32_t layer;
        int32_t tag;
        bool eliminated;
        bool waterEffect;
    };
    const Case cases[] = {
        {"static water", true, 5, 0, true, true},
        {"static out of range", true, 4, 0, true, false},
        {"static other layer", true, 3, 4, false, false},
        {"dynamic water tag", false, 0, 4, true, true},
        {"dynamic out-of-range tag", false, 0, 6, true, false},
        {"dynamic other tag", false, 5, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CharacterMatch local{4};
        EntityRef e = local.Spawn(8);
        local.SetState(QGameplayState::Active);
        local.Tick();
        local.ClearEvents();
        lockstep::ContactInfo3D info;
        info.Entity = e;
        info.Other = c.isStatic ? EntityRef{} : local.f().Create();
        info.IsStatic = c.isStatic;
        info.ShapeUserTag = 7;
        info.OtherShapeUserTag = c.tag;
        info.OtherLayer = c.layer;
        sim::CollisionSystem collisions;
        // The contact goes in through the collision system and not straight to the agent, so
        // passing it on to the agent is tested as well.
        collisions.OnTriggerEnter3D(local.f(), info);
        EXPECT_EQ(local.AgentOf(e).AgentState == QAgentState::Failed, c.eliminated);
        bool water = false;
        for (const auto* effect : local.Events<sim::EventEffectEvent>())
            water = water || effect->Type == sim::QEffectTypes::Water;
        EXPECT_EQ(water, c.waterEffect);
        if (c.eliminated) {
            auto actions = local.Events<sim::EventPlayerAction>();
            ASSERT_EQ(actions.size(), 1u);
            // The body touched is not treated as a killer, even in the dynamic cases where Other
            // is a real entity.
            EXPECT_EQ(actions[0]->value, "0");
        }
    }
}

// Collisions differ from triggers here: tag 6 on a static body does nothing. The static contact
// has to be tried first, because the second one ends in Failed, a state that cannot be undone by
// another contact.
TEST_F(AgentTest, ACollisionWithAMovingOutOfRangeBodyEliminatesButAStaticOneDoesNot) {
    EntityRef e = AliveAgent(4);
    lockstep::ContactInfo3D info;
    info.Entity = e;
    info.ShapeUserTag = 7;
    info.OtherShapeUserTag = 6;
    info.IsStatic = true;
    m.AgentOf(e).OnCollisionEnter3D(m.f(), info);
    EXPECT_EQ(m.AgentOf(e).AgentState, QAgentState::Alive);
    info.IsStatic = false;
    info.Other = m.f().Create();
    m.AgentOf(e).OnCollisionEnter3D(m.f(), info);
    EXPECT_EQ(m.AgentOf(e).AgentState, QAgentState::Failed);
}

// RespawnWait keeps hits off but not water. The Finished check runs before the Active one since
// the same agent is used for both and the second contact eliminates it.
TEST_F(AgentTest, WaterEliminatesInRespawnWaitButNotAfterTheMatchEnded) {
    EntityRef e = AliveAgent(3);
    sim::Agent& agent = m.AgentOf(e);
    agent.SetAgentState(m.f(), e, QAgentState::RespawnWait, FP::_1);
    agent.HitBall(m.f(), e, EntityRef{}, 500);  // cannot be hit while away
    EXPECT_EQ(agent.AgentState, QAgentState::RespawnWait);

    lockstep::ContactInfo3D water;
    water.Entity = e;
    water.IsStatic = true;
    water.ShapeUserTag = 7;
    water.OtherLayer = 5;
    m.SetState(QGameplayState::Finished);
    agent.OnTriggerEnter3D(m.f(), water);
    EXPECT_EQ(agent.AgentState, QAgentState::RespawnWait);
    m.SetState(QGameplayState::Active);
    agent.OnTriggerEnter3D(m.f(), water);
    EXPECT_EQ(agent.AgentState, QAgentState::Failed);
}

// The simulation's random numbers come from one session, so an extra or a skipped draw would shift
// every later result. An elimination has to draw exactly once, even with no item to pick from.
TEST_F(AgentTest, AnEliminationDrawsOnceEvenWithNothingEquipped) {
    EntityRef e = AliveAgent(3);
    // This is a copy, so advancing it leaves the match's own session where it is.
    lockstep::RNGSession expected = m.f().RNG();
    (void)expected.Next(1, 6);
    m.AgentOf(e).ForceDie(m.f());
    // Equal next numbers mean that both sessions stand at the same position.
    EXPECT_EQ(m.f().RNG().NextUInt32(), expected.NextUInt32());
}

// Equipping takes back the replaced item's bonus and adds the new one only for the kinds of effect
// the new item has. Attack starts at 10 and becomes 10 + 7 = 17.
TEST_F(AgentTest, EquippingRecomputesOnlyWhatTheNewItemCarries) {
    EntityRef e = AliveAgent(3);
    sim::Agent& agent = m.AgentOf(e);
    agent.SetEquipItem(m.f(), QInGameItemType::RHand, Item(QInGameItemType::RHand, 1, 10, 7));
    EXPECT_EQ(agent.AttackDamage, 17);
    EXPECT_EQ(agent.HP_Additional, FP::FromInt(10));
    EXPECT_TRUE(agent.IsEquipWeapon());
    // Neither attack nor hit points on the new item: both bonuses stay as they were.
    agent.SetEquipItem(m.f(), QInGameItemType::RHand, Item(QInGameItemType::RHand, 2, 0, 0));
    EXPECT_EQ(agent.AttackDamage, 17);
    EXPECT_EQ(agent.HP_Additional, FP::FromInt(10));
    EXPECT_EQ(agent.MaxHP, FP::FromInt(110));
    // An attack item in place of the attack-less one: the old item had no bonus to take back.
    agent.SetEquipItem(m.f(), QInGameItemType::RHand, Item(QInGameItemType::RHand, 3, 0, 4));
    // The second item had no attack, so nothing is subtracted and the 7 of the first item stays
    // in: 17 + 4 = 21. Code that resets the bonus on each change would give 14 here.
    EXPECT_EQ(agent.AttackDamage, 21);
    // A slot outside RHand to Feet changes nothing.
    agent.SetEquipItem(m.f(), QInGameItemType::Max, Item(QInGameItemType::Max, 4, 0, 50));
    EXPECT_EQ(agent.AttackDamage, 21);
}

// Unlike equipping a slot, a pick-up replaces the earlier bonuses: an effect that the new record
// lacks goes back to 0.
TEST_F(AgentTest, AConfirmedPickUpSetsTheDefenceWindowAndShockWave) {
    EntityRef e = AliveAgent(3);
    sim::Agent& agent = m.AgentOf(e);
    sim::InGameItemInfo record;
    record.itemEffectGroup.groupArray[0] = {QItemTargetValueType::AttackWaitingDuration, 0, 0, 1000, 0, 1};
    record.itemEffectGroup.groupArray[1] = {QItemTargetValueType::ShockWaveDamage, 0, 0, 30, 15, 2};
    agent.AgentEquipItem(m.f(), record);
    // The product 4292215000 is too large for a signed 32-bit integer, hence the 64-bit start.
    // Shifted right by 16 it gives 65494 raw, slightly below 1.0.
    EXPECT_EQ(agent.AttackWatingTime_Additional, FP::FromRaw((int64_t{1000} * 4292215) >> 16));
    EXPECT_EQ(agent.AttackDamage_ShockWave_Probability, 30);
    EXPECT_EQ(agent.AttackDamage_ShockWave_Additional, 15);

    record.itemEffectGroup.groupArray[0].Value1 = 2000000000;  // far beyond the cap, no overflow
    record.itemEffectGroup.groupArray[1] = {};
    agent.AgentEquipItem(m.f(), record);
    // The duration stops at 5, however large the record's value is.
    EXPECT_EQ(agent.AttackWatingTime_Additional, FP::_5);
    EXPECT_EQ(agent.AttackDamage_ShockWave_Probability, 0);
    EXPECT_EQ(agent.AttackDamage_ShockWave_Additional, 0);
}

// The extra damage is added to the attack only when the draw succeeds: 10 + 5 = 15 at a chance of
// 100, plain 10 at a chance of 0.
TEST_F(AgentTest, FinalDamageDrawsOnceAgainstTheShockWaveChance) {
    EntityRef e = AliveAgent(3);
    sim::Agent& agent = m.AgentOf(e);
    agent.SetShockWaveAdditionalDamage(100, 5);
    EXPECT_TRUE(agent.GetFinalDamage(m.f()).IsShockWave);
    EXPECT_EQ(agent.GetFinalDamage(m.f()).Value, 15);
    agent.SetShockWaveAdditionalDamage(0, 5);
    lockstep::RNGSession expected = m.f().RNG();
    (void)expected.Next(1, 101);
    const auto damage = agent.GetFinalDamage(m.f());
    EXPECT_FALSE(damage.IsShockWave);
    EXPECT_EQ(damage.Value, 10);
    // The draw is made even at a chance of 0, so the position of the random sequence does not
    // depend on the equipment.
    EXPECT_EQ(m.f().RNG().NextUInt32(), expected.NextUInt32());
}

// The same pressed input is sent on each tick, and the cool time alone decides when it counts
// again. The events are not cleared in between, so the counts are running totals.
TEST_F(AgentTest, AnAttackPressOpensTheWindowOnceEachCoolTime) {
    EntityRef e = AliveAgent(3);
    const sim::Input attack = MakeInput({}, false, true);
    m.Tick({{0, attack}});
    auto attacks = m.Events<sim::EventPlayerAttack>();
    ASSERT_EQ(attacks.size(), 1u);
    EXPECT_EQ(attacks[0]->AttackState, sim::QAttackState::Ready);
    const sim::CommonDefine& common = m.f().Run().Common;
    // Both timers still hold their full length after the tick of the press, so the countdown
    // starts with the next tick.
    EXPECT_EQ(m.AgentOf(e).AttackWatingTime, common.PlayerAttackWaitingDuration);
    EXPECT_EQ(m.AgentOf(e).AttackCoolTime, common.PlayerAttackCoolTime);
    // The cool time counts down a tick at a time; a press is taken again once it is not above 0.
    const int64_t dt = m.f().DeltaTime().RawValue;
    // Division rounded up. A cool time of 65536 raw with a tick of 1092 raw would give 61 ticks,
    // since 60 ticks leave 16 raw.
    const int64_t coolTicks = (common.PlayerAttackCoolTime.RawValue + dt - 1) / dt;
    for (int64_t i = 0; i < coolTicks - 1; ++i)
        m.Tick({{0, attack}});
    EXPECT_EQ(m.Events<sim::EventPlayerAttack>().size(), 1u);
    // This is the tick on which the timer runs out. The press is taken in the same tick, so the
    // countdown has to come before the input check.
    m.Tick({{0, attack}});
    EXPECT_EQ(m.Events<sim::EventPlayerAttack>().size(), 2u);
}

// Opening the window sends the first attack event and the return sends the second, which is why
// the entry at index 1 is examined.
TEST_F(AgentTest, ReturningABallWithoutASkillReportsTheAttack) {
    EntityRef e = AliveAgent(3);
    sim::Agent& agent = m.AgentOf(e);
    agent.SetAttackWatingTime(m.f(), FPVector3{});
    EntityRef ball = m.f().Create();
    EXPECT_EQ(agent.PlayAttack(m.f(), ball, FPVector3{FP::_1, FP::_2, FP::_3}), 0);
    EXPECT_EQ(agent.AttackWatingTime, FP::Zero);
    EXPECT_EQ(agent.AttackCoolTime, FP::Zero);
    auto attacks = m.Events<sim::EventPlayerAttack>();
    ASSERT_EQ(attacks.size(), 2u);
    EXPECT_EQ(attacks[1]->AttackState, sim::QAttackState::Attack);
    EXPECT_EQ(attacks[1]->TargetEntity, ball);

    agent.CurrSkill.CurrSkillInfo.SkillType = sim::QSkillTypes::Swap;
    agent.CurrSkill.MaintainTime = FP::_1;
    // With a Swap skill still running, the call gives back 9 instead of 0 and sends no attack
    // event of its own.
    EXPECT_EQ(agent.PlayAttack(m.f(), ball, FPVector3{}), 9);
    EXPECT_EQ(m.Events<sim::EventPlayerAttack>().size(), 2u);
}

// The elimination is made between ticks, and the count drops at once without waiting for the next
// tick.
TEST_F(AgentTest, WithOneSurvivorTheMatchEndsOnceWithItsPid) {
    EntityRef a = m.Spawn(101, 100, 1, 0);
    m.Spawn(202, 100, 1, 1);
    m.SetState(QGameplayState::Active);
    m.Tick();
    m.Tick();
    ASSERT_EQ(m.f().Global->CurrAlivePlayerCount, 2);
    m.AgentOf(a).ForceDie(m.f());
    EXPECT_EQ(m.f().Global->CurrAlivePlayerCount, 1);  // recounted with the elimination
    // Several more ticks with one survivor must not send the end of the match again.
    for (int i = 0; i < 5; ++i)
        m.Tick();
    std::vector<const sim::EventPlayerAction*> ends;
    for (const auto* action : m.Events<sim::EventPlayerAction>())
        if (action->ActionType == QActionType::EndGame) ends.push_back(action);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0]->PID, 202);
}

}  // namespace
}  // namespace simtest
