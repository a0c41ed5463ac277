// Characters on the sample 3 x 3 map: three peers under the framework's runner agreeing while the
// characters run and jump on random input, a door passage and a fall into the pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <vector>

#include "simulation/Agent.h"
#include "simulation/CommandStartGame.h"
#include "simulation/PlayerMove.h"
#include "simulation/RoomCheck.h"
#include "simulation/TeleportRoom.h"
#include "tests/simulation/MatchWorld.h"
#include "tests/simulation/RunnerPeers.h"

using namespace sim;

namespace {

constexpr int32_t kPeers = 3;

// Depends on nothing but slot and tick, so asking again for the same tick gives the same input.
// Directions are seeded with tick / 8: slot 1 at tick 17 uses 104729 + 2 = 104731, the same seed
// as for ticks 16 to 23. Buttons are seeded with the tick itself, here 7919 + 17 = 7936, so
// presses can change within one run direction.
uint64_t RandomInput(int32_t slot, int32_t tick) {
    lockstep::RNGSession rng(slot * 104729 + tick / 8);  // a new wish every 8 ticks
    lockstep::RNGSession buttons(slot * 7919 + tick);
    Input input;
    input.Direction3D(FPVector2(rng.Next(-FP::_1, FP::_1), rng.Next(-FP::_1, FP::_1)));
    input.CamDirection(FPVector3(rng.Next(-FP::_1, FP::_1), FP::Zero, rng.Next(-FP::_1, FP::_1)));
    input.Attack(buttons.Next(0, 6) == 0);
    input.Jump(buttons.Next(0, 10) == 0);
    return input.ToWord();
}

// Held through unique_ptr in the test, because the event subscriptions capture the peer's address
// and it must not move when the vector grows.
struct Peer : simtest::RunnerPeer {
    simtest::MatchWorld world;
    // What the views heard, by tick: effects, animations and life states.
    simtest::Heard heard;
};

// Each peer simulates the whole match and supplies the input of one slot. Agreement is checked
// twice: by the checksums the hub compares, and by the events each peer's views heard.
TEST(CharacterDeterminism, ThreePeersAgreeWhileCharactersRunAndJump) {
    lockstep::LoopbackSettings settings;
    settings.PlayerCount = kPeers;
    // Late and unevenly arriving inputs make the peers predict ahead and correct themselves, which
    // is the behaviour under test.
    settings.Delay = 2;
    settings.Jitter = 3;
    settings.Seed = 5;
    lockstep::LoopbackHub hub(settings);

    std::vector<std::unique_ptr<Peer>> peers;
    for (int32_t slot = 0; slot < kPeers; ++slot) {
        auto peer = std::make_unique<Peer>();
        // Set before MakeContext, which builds the peer's context from these settings. The peers
        // need equal settings, or their simulations would differ from the start.
        peer->world.Settings.RoundPlayerCount = kPeers;
        peer->context = peer->world.MakeContext();
        simtest::AttachRunner(*peer, hub, {slot}, lockstep::SessionConfig{});
        Peer* p = peer.get();
        simtest::PollFrom(*p->runner, RandomInput, lockstep::InputFlags::Repeatable);
        // The three kinds of event share one list, kept apart by an offset: 100 for effects, 200
        // for animations and 300 for life states. The final counts use the same offsets.
        p->runner->Events().Subscribe<EventEffectEvent>(p, [p](const EventEffectEvent& e) {
            p->heard.emplace_back(e.Tick, 100 + static_cast<int>(e.Type));
        });
        p->runner->Events().Subscribe<EventPlayerAnimation>(p, [p](const EventPlayerAnimation& e) {
            p->heard.emplace_back(e.Tick, 200 + static_cast<int>(e.AniState));
        });
        p->runner->Events().Subscribe<EventPlayerState>(p, [p](const EventPlayerState& e) {
            p->heard.emplace_back(e.Tick, 300 + static_cast<int>(e.AgentState));
        });
        peers.push_back(std::move(peer));
    }
    simtest::StartAll(peers);

    for (int32_t step = 0; step < 450; ++step) {
        // The players join once the runners have been going for a few steps: slot 0 as PID 1000 in
        // room 1, slot 1 as 1001 in room 2, slot 2 as 1002 in room 3.
        if (step == 3) {
            for (int32_t slot = 0; slot < kPeers; ++slot)
                peers[static_cast<size_t>(slot)]->runner->SendPlayerData(
                    slot,
                    simtest::MatchWorld::JoinPayload(
                        simtest::MatchWorld::Player(1000 + slot, static_cast<uint8_t>(slot + 1)), slot + 1));
        }
        // Only the first peer sends the command, so the others start the match from what reaches
        // them over the hub. The end time of 300 seconds lies far beyond the 450 steps, so the
        // match does not run out during the test.
        if (step == 60) {
            CommandStartGame start;
            start.PID = 1000;
            start.GameStartCountSec = 1;
            start.EndTimeTotalSecond = 300;
            peers[0]->runner->SendCommand(0, start);
        }
        simtest::StepAll(peers, hub);
    }

    EXPECT_EQ(hub.ChecksumMismatches(), 0u);
    // Without a single rollback the equal checksums would say nothing about corrected predictions.
    EXPECT_GT(simtest::Rollbacks(peers), 0u);
    // Events compared up to the last tick every peer has verified.
    const int32_t lastCommon = simtest::LastCommonTick(peers);
    for (int32_t peer = 1; peer < kPeers; ++peer) {
        // The lower bound makes sure that a long stretch was really compared; two peers that
        // stalled early would otherwise agree on very little.
        EXPECT_GT(simtest::CompareWithFirst(peers, static_cast<size_t>(peer)), 350);
        EXPECT_EQ(simtest::HeardUpTo(peers[static_cast<size_t>(peer)]->heard, lastCommon),
                  simtest::HeardUpTo(peers[0]->heard, lastCommon));
    }

    // The characters came alive, ran and jumped on every peer alike.
    auto& verified = static_cast<Frame&>(peers[0]->runner->Verified());
    int alive = 0;
    verified.ForEach<Agent>(
        [&](EntityRef, Agent& agent) { alive += agent.AgentState == QAgentState::Alive; });
    EXPECT_EQ(alive, kPeers);
    // Counting on the first peer is enough, since the loop above has shown that the others heard
    // the same up to the last common tick.
    const auto count = [&](int32_t what) {
        return std::count_if(peers[0]->heard.begin(), peers[0]->heard.end(),
                             [what](const auto& h) { return h.second == what; });
    };
    // The bounds are deliberately loose. They only rule out a run in which the characters stood
    // still and agreed trivially.
    EXPECT_GT(count(200 + static_cast<int>(QAnimationState::Run)), 10);
    EXPECT_GT(count(100 + static_cast<int>(QEffectTypes::Jump)), 5);
    EXPECT_GT(count(100 + static_cast<int>(QEffectTypes::JumpLanding)), 0);
}

}  // namespace

namespace {

// On the sample map: through a door of room 1 to its neighbour, arriving at the neighbour's spawn
// point on the opposite side.
TEST(CharacterOnTheSampleMap, ATeleportThroughARealDoorArrivesOnTheOppositeSide) {
    simtest::MatchWorld world;
    world.Settings.RoundPlayerCount = 2;
    Frame& f = world.Start();
    world.Step(simtest::MatchWorld::JoinTick(
        {{0, simtest::MatchWorld::Player(1000, 1)}, {1, simtest::MatchWorld::Player(1001, 1)}}));
    // Sets the state directly to skip the countdown; the two steps after it let the joined players
    // come alive, as the assertions below require.
    f.Global->GamePlayState = QGameplayState::Active;
    world.Step();
    world.Step();

    EntityRef self{};
    f.ForEach<Agent>([&](EntityRef e, Agent& agent) {
        if (agent.PID == 1000) self = e;
    });
    Agent& agent = *f.TryGet<Agent>(self);
    PlayerMove& move = *f.TryGet<PlayerMove>(self);
    ASSERT_EQ(agent.AgentState, QAgentState::Alive);
    ASSERT_EQ(move.RoomID, 1);

    // The list may be missing or empty for a room, so both are ruled out before the first door is
    // taken.
    const auto* doors = RoomCheck::GetTeleportRoomEntity(f, 1);
    ASSERT_NE(doors, nullptr);
    ASSERT_FALSE(doors->empty());
    const EntityRef door = doors->front();
    const TeleportRoom& target = *f.TryGet<TeleportRoom>(door);
    // The arrival point is worked out in advance from the door's own data, the neighbour's number
    // and the side to enter on, so the test does not depend on the layout of the map.
    const EntityRef arrival =
        RoomCheck::GetPlayerSpawnPointEntity(f, target.MoveRoomID, target.GetNextMoveType());
    ASSERT_NE(arrival, EntityRef{});

    const FPVector3 toDoor = f.TryGet<Transform3D>(door)->Position - f.TryGet<Transform3D>(self)->Position;
    // Turns the camera towards the chosen door, so that the teleport picks this one. Height is
    // dropped before normalising, which leaves a level direction of length one.
    move.InputData.CamDirection = FPVector3{toDoor.X, FP::Zero, toDoor.Z}.Normalized();
    // Empties the list of earlier events, so the single action expected below can come only from
    // the teleport.
    world.Context().Events().TakeRaised();
    move.TelelportPlayerToClosestRoom(f);

    std::vector<const EventPlayerAction*> actions;
    for (const auto& e : world.Context().Events().Raised())
        if (e->ID() == EventPlayerAction::ID_VALUE)
            actions.push_back(static_cast<const EventPlayerAction*>(e.get()));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0]->ActionType, QActionType::MoveRoom);
    // The value lists the room left and the room entered, for example "1,2" for a door from room 1
    // to room 2.
    EXPECT_EQ(actions[0]->value, "1," + std::to_string(target.MoveRoomID));
    EXPECT_EQ(agent.AgentState, QAgentState::RespawnWait);
    // The player already counts as a member of the new room while still waiting to respawn. The
    // movement's own RoomID is checked only at the end, one step after the character is alive
    // again.
    EXPECT_TRUE(RoomCheck::IsRoomPlayer(f, target.MoveRoomID, self));

    // Waits for the respawn but gives up after 600 steps, so a character that never returns fails
    // the next assertion and does not hang the test.
    for (int i = 0; i < 600 && agent.AgentState != QAgentState::Alive; ++i)
        world.Step();
    ASSERT_EQ(agent.AgentState, QAgentState::Alive);
    const FPVector3 at = f.TryGet<Transform3D>(self)->Position;
    const FPVector3 point = f.TryGet<Transform3D>(arrival)->Position;
    // Only X and Z are compared, as the height may differ from that of the spawn point once the
    // character is standing there.
    EXPECT_EQ(at.X, point.X);
    EXPECT_EQ(at.Z, point.Z);
    world.Step();
    EXPECT_EQ(move.RoomID, target.MoveRoomID);
}

}  // namespace

namespace {

// On the sample map: a character above room 5's pool falls in and is eliminated with "0", and the
// elimination is counted on the tick it happens.
TEST(CharacterOnTheSampleMap, FallingIntoThePoolEliminatesInTheSameTick) {
    simtest::MatchWorld world;
    world.Settings.RoundPlayerCount = 3;
    Frame& f = world.Start();
    // Only the diver starts in room 5. The other two stay in room 1, so the count of living
    // players can drop from 3 to 2 through the fall alone.
    world.Step(simtest::MatchWorld::JoinTick({{0, simtest::MatchWorld::Player(1000, 5)},
                                              {1, simtest::MatchWorld::Player(1001, 1)},
                                              {2, simtest::MatchWorld::Player(1002, 1)}}));
    f.Global->GamePlayState = QGameplayState::Active;
    world.Step();
    world.Step();
    EntityRef diver{};
    f.ForEach<Agent>([&](EntityRef e, Agent& agent) {
        if (agent.PID == 1000) diver = e;
    });
    ASSERT_EQ(f.TryGet<Agent>(diver)->AgentState, QAgentState::Alive);
    Transform3D& transform = *f.TryGet<Transform3D>(diver);
    transform.Position = FPVector3{FP::FromInt(100), FP::_2, FP::FromInt(100)};
    // The previous position moves along with the transform. Otherwise the next tick would see one
    // huge move from the spawn point to the pool.
    f.TryGet<PlayerMove>(diver)->PrevPos = transform.Position;
    ASSERT_EQ(f.Global->CurrAlivePlayerCount, 3);
    world.Context().Events().TakeRaised();

    // -1 means not yet eliminated. The loop ends on the first tick that shows Failed, or after 240
    // steps, and the assertion behind it tells the two apart.
    int32_t eliminatedAt = -1;
    for (int i = 0; i < 240 && eliminatedAt < 0; ++i) {
        world.Step();
        if (f.TryGet<Agent>(diver)->AgentState == QAgentState::Failed) {
            eliminatedAt = f.Number();
            // Checked directly after the step that set Failed, before another one runs, so a count
            // that dropped a tick late would be caught.
            EXPECT_EQ(f.Global->CurrAlivePlayerCount, 2);
        }
    }
    ASSERT_GE(eliminatedAt, 0);
    bool water = false;
    std::vector<const EventPlayerAction*> died;
    // Goes through all events raised since the list was emptied: one water effect is enough, but
    // the player actions are collected so that their exact number can be checked.
    for (const auto& e : world.Context().Events().Raised()) {
        if (e->ID() == EventEffectEvent::ID_VALUE)
            water = water || static_cast<const EventEffectEvent*>(e.get())->Type == QEffectTypes::Water;
        if (e->ID() == EventPlayerAction::ID_VALUE)
            died.push_back(static_cast<const EventPlayerAction*>(e.get()));
    }
    EXPECT_TRUE(water);
    ASSERT_EQ(died.size(), 1u);
    EXPECT_EQ(died[0]->ActionType, QActionType::Died);
    EXPECT_EQ(died[0]->value, "0");
    // Ties the event to the tick on which the state changed, the third sign beside the agent's
    // state and the count that all happened together.
    EXPECT_EQ(died[0]->Tick, eliminatedAt);
}

}  // namespace

TEST(CharacterOnTheSampleMap, TheFrameDumpListsThePhysicsContacts) {
    // A character standing in room 1 touches the room's trigger volume and its floor: both pairs are
    // in the frame's contact set and in the dump's physics section.
    simtest::MatchWorld world;
    world.Settings.RoundPlayerCount = 1;
    Frame& f = world.Start();
    world.Step(simtest::MatchWorld::JoinTick({{0, simtest::MatchWorld::Player(1000, 1)}}));
    // Gives the character time to spawn and settle on the floor before the contacts are dumped.
    for (int i = 0; i < 30; ++i)
        world.Step();
    const std::string dump = f.DumpFrame(0);
    const std::string head = "\n# 3D PHYSICS STATE\nContacts: ";
    const size_t section = dump.find(head);
    ASSERT_NE(section, std::string::npos);
    // stoi reads the digits right after the heading and stops at the first other character, so the
    // rest of the dump does no harm.
    const int contacts = std::stoi(dump.substr(section + head.size()));
    EXPECT_GE(contacts, 2);
    // Cuts the dump off at the heap section, so the words searched for below must come from the
    // list of contacts. If there were no such section, the text would run to the end of the dump.
    const std::string body = dump.substr(section, dump.find("\n# HEAP", section) - section);
    EXPECT_NE(body.find(" static "), std::string::npos) << body;
    EXPECT_NE(body.find(" trigger\n"), std::string::npos) << body;
}
