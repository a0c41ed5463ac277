// The match spine under the framework's runner: three peers over a loopback session with delay and
// jitter, random input, join data and commands, compared tick by tick.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "MatchFixture.h"
#include "simulation/CommandEndGame.h"
#include "simulation/CommandPlayerAction.h"
#include "simulation/CommandStartGame.h"
#include "tests/simulation/RunnerPeers.h"

using namespace sim;
using namespace simtest;

namespace {

// One slot for each peer: the hub's player count, the match context and the settings all take this
// number, so slot s belongs to peers[s].
constexpr int32_t kPeers = 3;

// The input a slot plays at a tick: a direction, a camera and buttons from a fixed generator.
uint64_t InputFor(int32_t slot, int32_t tick) {
    lockstep::RNGSession rng(slot * 7919 + tick);
    // The draws share one generator, so their order is part of the result. The move also has to
    // come first because setting a direction clears buttons that were set before it.
    Input input = RandomMove(rng);
    input.Skill(rng.Next(0, 16) == 0);
    input.Interaction(rng.Next(-2, 3));
    return input.ToWord();
}

// What one peer's views received. The event handlers write here through a raw pointer, so a Peer
// must keep its address while its runner lives.
struct Peer : RunnerPeer {
    std::vector<std::pair<int32_t, QGameplayState>> states;
    std::vector<std::pair<int32_t, int32_t>> actions;  // (tick, index)
};

// The vectors hold one entry per peer in slot order. Rollbacks are summed over the peers, while
// finalState and verifiedTicks are read from peer 0.
struct Outcome {
    std::vector<Checksums> checksums;
    std::vector<std::vector<std::pair<int32_t, QGameplayState>>> states;
    std::vector<std::vector<std::pair<int32_t, int32_t>>> actions;
    uint64_t mismatches = 0;
    uint64_t rollbacks = 0;
    QGameplayState finalState{};
    int32_t verifiedTicks = 0;
};

// Plays one scripted match and copies the results out before the peers are destroyed. Nothing
// varies between two calls except forceRollback, so differing results point to the simulation or
// the session.
Outcome RunMatch(bool forceRollback) {
    lockstep::LoopbackSettings settings;
    settings.PlayerCount = kPeers;
    settings.Delay = 2;
    settings.Jitter = 3;
    // A fixed seed gives the jitter the same pattern on each run, which lets two runs be compared
    // whole.
    settings.Seed = 11;
    lockstep::LoopbackHub hub(settings);

    std::vector<std::unique_ptr<Peer>> peers;
    for (int32_t slot = 0; slot < kPeers; ++slot) {
        auto peer = std::make_unique<Peer>();
        peer->context = simtest::MatchContext(simtest::TestConfig(), kPeers, simtest::Settings(kPeers));
        lockstep::SessionConfig session;
        session.ForceRollback = forceRollback;
        AttachRunner(*peer, hub, {slot}, session);
        // The handlers capture this pointer. Moving the unique_ptr into the vector, or growing the
        // vector, moves the owner and not the Peer, so it stays valid.
        Peer* p = peer.get();
        PollFrom(*p->runner, InputFor, lockstep::InputFlags::Repeatable);
        p->runner->Events().Subscribe<EventGamePlayStateChanged>(
            p, [p](const EventGamePlayStateChanged& e) { p->states.emplace_back(e.Tick, e.State); });
        p->runner->Events().Subscribe<EventPlayerAction>(
            p, [p](const EventPlayerAction& e) { p->actions.emplace_back(e.Tick, e.EventScoreIndex); });
        peers.push_back(std::move(peer));
    }
    StartAll(peers);

    for (int32_t step = 0; step < 700; ++step) {
        if (step == 5) {
            for (int32_t slot = 0; slot < kPeers; ++slot) {
                RuntimePlayer player;
                player.PID = 1000 + slot;
                player.HP = 100;
                peers[static_cast<size_t>(slot)]->runner->SendPlayerData(
                    slot, simtest::JoinPayload(player, slot + 1));
            }
        }
        if (step == 120) {
            CommandStartGame start;
            start.PID = 1000;
            // Three seconds at 60 ticks a second are about 180 ticks, so a start sent at step 120
            // makes the match active near step 300, well ahead of the end command at step 600.
            start.GameStartCountSec = 3;
            start.EndTimeTotalSecond = 180;
            peers[0]->runner->SendCommand(0, start);
        }
        if (step == 200 || step == 260) {
            CommandPlayerAction verdict;  // the same verdict twice
            verdict.EventIndex = 1;
            verdict.Value = "5,1";
            verdict.ActionType = QActionType::GetItem;
            verdict.IsSuccess = true;
            peers[1]->runner->SendCommand(1, verdict);
        }
        if (step == 600) {
            CommandEndGame end;
            peers[2]->runner->SendCommand(2, end);
        }
        StepAll(peers, hub);
    }

    Outcome out;
    for (auto& p : peers) {
        out.checksums.push_back(p->checksums);
        out.states.push_back(p->states);
        out.actions.push_back(p->actions);
        out.rollbacks += p->runner->Stats().Rollbacks;
    }
    out.mismatches = hub.ChecksumMismatches();
    auto& verified = static_cast<Frame&>(peers[0]->runner->Verified());
    out.finalState = verified.Global->GamePlayState;
    out.verifiedTicks = verified.Number();
    // Both verdicts named event 1, yet the list of completed events must hold a single entry. The
    // check sits here so that it runs for each match played, with or without forced rollbacks.
    EXPECT_EQ(verified.List(verified.Global->ListCompleteEventIDPtr).Count(), 1);
    return out;
}

}  // namespace

TEST(SpineDeterminism, ThreePeersAgreeOnEveryTickAndEveryEvent) {
    Outcome run = RunMatch(false);
    EXPECT_EQ(run.mismatches, 0u);
    EXPECT_GT(run.rollbacks, 0u);  // the jitter made predictions wrong now and then
    // Verification trails the 700 steps because of delay and jitter, so the bound leaves some 50
    // ticks of slack.
    EXPECT_GT(run.verifiedTicks, 650);
    EXPECT_EQ(run.finalState, QGameplayState::Finished);
    for (int32_t peer = 1; peer < kPeers; ++peer) {
        EXPECT_GT(CompareWithFirst(run.checksums, static_cast<size_t>(peer)), 600);
        // The pairs include the tick, so an event that reaches one peer on a different tick fails
        // the comparison even when the order is the same.
        EXPECT_EQ(run.states[static_cast<size_t>(peer)], run.states[0]);
        EXPECT_EQ(run.actions[static_cast<size_t>(peer)], run.actions[0]);
    }
    // Each state change reached the views once, from the verified tick that made it.
    std::vector<QGameplayState> sequence;
    for (const auto& [tick, state] : run.states[0])
        sequence.push_back(state);
    // Just the last four states are compared, whatever came before Warmup. The subtraction needs a
    // sequence of at least four entries.
    std::vector<QGameplayState> tail(sequence.end() - 4, sequence.end());
    EXPECT_EQ(tail, (std::vector{QGameplayState::Warmup, QGameplayState::MatchStart, QGameplayState::Active,
                                 QGameplayState::Finished}));
    // The join data name no character, so nobody is counted once the match is active: the end is
    // reported once, and the verdict raises nothing.
    ASSERT_EQ(run.actions[0].size(), 1u);
    EXPECT_EQ(run.actions[0][0].second, 1);
}

TEST(SpineDeterminism, ARollbackOnEveryTickAndASecondRunChangeNothing) {
    Outcome first = RunMatch(false);
    Outcome again = RunMatch(false);
    Outcome synced = RunMatch(true);
    // Input, jitter and commands repeat exactly, so the two plain runs must match in their whole
    // checksum record. The forced run is instead compared tick by tick below.
    EXPECT_EQ(again.checksums[0], first.checksums[0]);
    EXPECT_EQ(synced.mismatches, 0u);
    EXPECT_GT(CompareChecksums(first.checksums[0], synced.checksums[0], ""), 600);
    EXPECT_EQ(synced.states[0], first.states[0]);
}
