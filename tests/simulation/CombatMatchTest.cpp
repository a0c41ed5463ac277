// Balls, skills and the restricted area in whole matches on the 3 x 3 sample map: the ball shown
// 0.1 s into the active match, and the same frames on every run and after a rollback while
// characters attack, use their skills and stand outside the closing circle.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <vector>

#include "simulation/Ball.h"
#include "simulation/CommandStartGame.h"
#include "simulation/RestrictedArea.h"
#include "simulation/RoomCheck.h"
#include "tests/simulation/MatchWorld.h"
#include "tests/simulation/RestrictionPhase.h"
#include "tests/simulation/RunnerPeers.h"

using namespace sim;
using namespace simtest;

namespace {

constexpr int64_t kBallPrototype = 4002;
constexpr int32_t kSlots = 4;

SkillInfo Skill(QSkillTypes type, int32_t value1, int32_t value2, int32_t coolMs) {
    SkillInfo info;
    info.SkillID = static_cast<uint8_t>(type);
    info.SkillType = type;
    info.Value1 = value1;
    info.Value2 = value2;
    info.CoolTime = FP::FromInt(coolMs);
    return info;
}

// The world of these matches: balls and the area from the sample prototypes, fast balls that rise
// in half a second, and a circle that starts small so that characters stand outside it.
void Configure(MatchWorld& world) {
    world.Objects.BallPrototype = AssetId{kBallPrototype};
    world.Objects.RestrictedAreaPrototype = AssetId{kRestrictedAreaPrototype};
    world.Settings.BallSpawnTimeMS = 500;
    world.Settings.BallBaseSpeed = FP::FromInt(12);
    world.Settings.BallTimeAddSpeed = FP::_2;
    world.Settings.IsBallSpawnOnDeath = true;
    world.Settings.ListRestrictionDatas = {Phase(1000, 1000, 30, 3, 400), Phase(4000, 1000, 12, 5, 300),
                                           Phase(7000, 1000, 4, 8, 200)};
}

// The join data of a slot: all start in room 5, each with a skill of its own.
RuntimePlayer Joiner(int32_t slot) {
    const SkillInfo skills[kSlots] = {
        Skill(QSkillTypes::ForceField, 1500, 2, 2000),
        Skill(QSkillTypes::Freeze, 800, 0, 2500),
        Skill(QSkillTypes::RagingDeflect, 1200, 1500, 1500),
        Skill(QSkillTypes::PurpleZoneResistance, 500, 500, 0),
    };
    RuntimePlayer p = MatchWorld::Player(100 + slot, 5);
    p.SkillData = skills[slot % kSlots];
    return p;
}

lockstep::TickInput Joins() {
    std::vector<std::pair<int32_t, RuntimePlayer>> joins;
    for (int32_t slot = 0; slot < kSlots; ++slot)
        joins.emplace_back(slot, Joiner(slot));
    return MatchWorld::JoinTick(joins);
}

lockstep::TickInput StartCommand(lockstep::FrameContext& context) {
    CommandStartGame start;
    start.PID = 100;
    start.GameStartCountSec = 1;
    start.EndTimeTotalSecond = 300;
    lockstep::TickInput tick = MatchWorld::EmptyTick();
    tick.Players[0].Payload = context.Commands().Encode(start);
    tick.Players[0].Flags |= lockstep::InputFlags::Command;
    return tick;
}

// The input of a slot at a tick: a wandering direction, a camera, frequent attack presses and
// occasional skill presses, all from a fixed generator.
uint64_t InputFor(int32_t slot, int32_t tick) {
    lockstep::RNGSession rng(slot * 7919 + tick * 31 + 5);
    Input input;
    input.Direction3D(FPVector2(rng.Next(-FP::_1, FP::_1), rng.Next(-FP::_1, FP::_1)));
    input.CamDirection(FPVector3(rng.Next(-FP::_1, FP::_1), FP::Zero, rng.Next(-FP::_1, FP::_1)));
    input.Attack(rng.Next(0, 3) == 0);
    input.Skill(rng.Next(0, 20) == 0);
    return input.ToWord();
}

lockstep::TickInput Play(int32_t tick) {
    lockstep::TickInput in = MatchWorld::EmptyTick();
    for (int32_t slot = 0; slot < kSlots; ++slot)
        in.Players[static_cast<size_t>(slot)].Input = InputFor(slot, tick);
    return in;
}

// The tick's input of the script: join data first, the start command a second later, then play.
lockstep::TickInput Script(lockstep::FrameContext& context, int32_t tick) {
    if (tick == 1) return Joins();
    if (tick == 60) return StartCommand(context);
    return Play(tick);
}

struct Counts {
    std::map<int32_t, size_t> events;  // by event id
    int activeTick = -1;
    int firstBallShown = -1;
    bool areaActive = false;
};

void Tally(MatchWorld& world, Counts& counts) {
    for (const auto& e : world.Context().Events().TakeRaised()) {
        ++counts.events[e->ID()];
        if (e->ID() == EventBallVisible::ID_VALUE && counts.firstBallShown < 0)
            counts.firstBallShown = world.F().Number();
    }
    if (counts.activeTick < 0 && world.F().Global->GamePlayState == QGameplayState::Active)
        counts.activeTick = world.F().Number();
    if (const auto* area = world.F().TryGet<RestrictedArea>(world.F().Global->RestrictedAreaEntity))
        counts.areaActive = counts.areaActive || area->AreaState != QRestrictedAreaState::None;
}

}  // namespace

TEST(CombatMatch, BallsAreShownATenthOfASecondIntoTheActiveMatchAndRise) {
    MatchWorld world;
    Configure(world);
    world.Start();
    Counts counts;
    for (int32_t tick = 1; tick <= 300; ++tick) {
        world.Step(Script(world.Context(), tick));
        Tally(world, counts);
    }
    ASSERT_GT(counts.activeTick, 0);
    // Balls step from the first tick that starts Active; 6553 raw of show delay runs out on the
    // seventh such step.
    EXPECT_EQ(counts.firstBallShown, counts.activeTick + 7);
    // The start room, which holds all four, has a risen ball flying at one of them.
    const Ball* ball = RoomCheck::GetRoomBall(world.F(), 5);
    ASSERT_NE(ball, nullptr);
    EXPECT_NE(ball->TargetEntity, EntityRef::None);
    EXPECT_NE(ball->SpawnDestPos, ball->SpawnStartPos);
}

TEST(CombatMatch, SameFramesOnEveryRunAndAfterARollback) {
    constexpr int32_t kTicks = 1200;
    constexpr int32_t kRollbackAt = 500;

    std::vector<uint64_t> checksums;
    Counts counts;
    {
        MatchWorld world;
        Configure(world);
        world.Start();
        for (int32_t tick = 1; tick <= kTicks; ++tick) {
            world.Step(Script(world.Context(), tick));
            checksums.push_back(world.F().CalculateChecksum());
            Tally(world, counts);
        }
    }
    // Balls, returns, hits, skills and the area all took part.
    EXPECT_GT(counts.events[EventBallVisible::ID_VALUE], 0u);
    EXPECT_GT(counts.events[EventPlayerAttack::ID_VALUE], 0u);
    EXPECT_GT(counts.events[EventPlayerHitBall::ID_VALUE], 0u);
    EXPECT_GT(counts.events[EventUseInGameSkill::ID_VALUE], 0u);
    EXPECT_GT(counts.events[EventEndInGameSkill::ID_VALUE], 0u);
    EXPECT_TRUE(counts.areaActive);

    MatchWorld world;
    Configure(world);
    Frame& f = world.Start();
    std::unique_ptr<Frame> saved;
    for (int32_t tick = 1; tick <= kTicks; ++tick) {
        if (tick == kRollbackAt) {
            saved = world.MakeFrame();
            saved->CopyFrom(f);
        }
        world.Step(Script(world.Context(), tick));
        ASSERT_EQ(f.CalculateChecksum(), checksums[static_cast<size_t>(tick - 1)]) << "tick " << tick;
    }
    f.CopyFrom(*saved);
    for (int32_t tick = kRollbackAt; tick <= kTicks; ++tick) {
        world.Step(Script(world.Context(), tick));
        ASSERT_EQ(f.CalculateChecksum(), checksums[static_cast<size_t>(tick - 1)])
            << "replayed tick " << tick;
    }
}

namespace {

// What one peer's views heard: (tick, event id) in dispatch order, and its checksums.
struct Peer : RunnerPeer {
    Heard heard;
};

template <class E>
void Listen(Peer* p) {
    p->runner->Events().Subscribe<E>(p, [p](const E& e) { p->heard.emplace_back(e.Tick, E::ID_VALUE); });
}

}  // namespace

TEST(CombatMatch, ThreePeersAgreeOnEveryTickAndEveryCombatEvent) {
    constexpr int32_t kPeers = 3;
    MatchWorld world;
    Configure(world);
    lockstep::LoopbackSettings settings;
    settings.PlayerCount = kPeers;
    settings.Delay = 2;
    settings.Jitter = 3;
    settings.Seed = 17;
    lockstep::LoopbackHub hub(settings);

    std::vector<std::unique_ptr<Peer>> peers;
    for (int32_t slot = 0; slot < kPeers; ++slot) {
        auto peer = std::make_unique<Peer>();
        peer->context = world.MakeContext();
        AttachRunner(*peer, hub, {slot}, lockstep::SessionConfig{});
        Peer* p = peer.get();
        PollFrom(*p->runner, InputFor, 0);
        Listen<EventBallVisible>(p);
        Listen<EventPlayerAttack>(p);
        Listen<EventPlayerHitBall>(p);
        Listen<EventUseInGameSkill>(p);
        Listen<EventShotInGameSkill>(p);
        Listen<EventEndInGameSkill>(p);
        peers.push_back(std::move(peer));
    }
    StartAll(peers);
    for (int32_t step = 0; step < 900; ++step) {
        if (step == 5) {
            for (int32_t slot = 0; slot < kPeers; ++slot)
                peers[static_cast<size_t>(slot)]->runner->SendPlayerData(
                    slot, MatchWorld::JoinPayload(Joiner(slot), slot + 1));
        }
        if (step == 80) {
            CommandStartGame start;
            start.PID = 100;
            start.GameStartCountSec = 1;
            start.EndTimeTotalSecond = 300;
            peers[0]->runner->SendCommand(0, start);
        }
        StepAll(peers, hub);
    }

    EXPECT_EQ(hub.ChecksumMismatches(), 0u);
    EXPECT_GT(Rollbacks(peers), 0u);  // the jitter made predictions wrong now and then
    // Compare up to the last tick every peer has verified.
    const int32_t last = LastCommonTick(peers);
    EXPECT_GT(last, 800);
    const Heard reference = HeardUpTo(peers[0]->heard, last);
    std::map<int32_t, int> kinds;
    for (const auto& e : reference)
        ++kinds[e.second];
    EXPECT_GT(kinds[EventBallVisible::ID_VALUE], 0);
    EXPECT_GT(kinds[EventPlayerHitBall::ID_VALUE], 0);
    EXPECT_GT(kinds[EventUseInGameSkill::ID_VALUE], 0);
    for (int32_t peer = 1; peer < kPeers; ++peer) {
        EXPECT_EQ(HeardUpTo(peers[static_cast<size_t>(peer)]->heard, last), reference) << "peer " << peer;
        EXPECT_GT(CompareWithFirst(peers, static_cast<size_t>(peer)), 700);
    }
}
