// The match spine under the framework's runner: three peers over a loopback session with delay and
// jitter, random input, join data and commands, compared tick by tick.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "MatchFixture.h"
#include "platform/lockstep/LoopbackHub.h"
#include "platform/lockstep/Runner.h"
#include "simulation/CommandEndGame.h"
#include "simulation/CommandPlayerAction.h"
#include "simulation/CommandStartGame.h"

using namespace sim;

namespace {

constexpr int32_t kPeers = 3;

// The input a slot plays at a tick: a direction, a camera and buttons from a fixed generator.
uint64_t InputFor(int32_t slot, int32_t tick) {
    lockstep::RNGSession rng(slot * 7919 + tick);
    Input input;
    input.Direction3D(FPVector2(rng.Next(-FP::_1, FP::_1), rng.Next(-FP::_1, FP::_1)));
    input.CamDirection(FPVector3(rng.Next(-FP::_1, FP::_1), FP::Zero, rng.Next(-FP::_1, FP::_1)));
    input.Attack(rng.Next(0, 4) == 0);
    input.Jump(rng.Next(0, 8) == 0);
    input.Skill(rng.Next(0, 16) == 0);
    input.Interaction(rng.Next(-2, 3));
    return input.ToWord();
}

struct Peer {
    std::unique_ptr<lockstep::FrameContext> context;
    std::unique_ptr<lockstep::Runner> runner;
    std::map<int32_t, uint64_t> checksums;
    std::vector<std::pair<int32_t, QGameplayState>> states;
    std::vector<std::pair<int32_t, int32_t>> actions;  // (tick, index)
};

struct Outcome {
    std::vector<std::map<int32_t, uint64_t>> checksums;
    std::vector<std::vector<std::pair<int32_t, QGameplayState>>> states;
    std::vector<std::vector<std::pair<int32_t, int32_t>>> actions;
    uint64_t mismatches = 0;
    uint64_t rollbacks = 0;
    QGameplayState finalState{};
    int32_t verifiedTicks = 0;
};

Outcome RunMatch(bool forceRollback) {
    lockstep::LoopbackSettings settings;
    settings.PlayerCount = kPeers;
    settings.Delay = 2;
    settings.Jitter = 3;
    settings.Seed = 11;
    lockstep::LoopbackHub hub(settings);

    std::vector<std::unique_ptr<Peer>> peers;
    for (int32_t slot = 0; slot < kPeers; ++slot) {
        auto peer = std::make_unique<Peer>();
        peer->context = SimulationSetup::CreateContext(simtest::TestConfig(), SessionConfig{kPeers, 60});
        auto gameSettings = std::make_shared<GamePlaySettings>();
        gameSettings->Id = simtest::kSettingsId;
        gameSettings->RoundPlayerCount = kPeers;
        SimulationSetup::AddAsset<GamePlaySettings>(*peer->context, simtest::kSettingsId, gameSettings);
        lockstep::SessionConfig session;
        session.ForceRollback = forceRollback;
        peer->runner = std::make_unique<lockstep::Runner>(*peer->context, hub.AddPeer({slot}), session,
                                                          std::vector<int32_t>{slot});
        Peer* p = peer.get();
        p->runner->OnPollInput = [](int32_t s, int32_t tick, lockstep::PlayerTickInput& in) {
            in.Input = InputFor(s, tick);
            in.Flags = lockstep::InputFlags::Repeatable;
            return true;
        };
        p->runner->OnChecksum = [p](int32_t tick, uint64_t c) { p->checksums[tick] = c; };
        p->runner->Events().Subscribe<EventGamePlayStateChanged>(
            p, [p](const EventGamePlayStateChanged& e) { p->states.emplace_back(e.Tick, e.State); });
        p->runner->Events().Subscribe<EventPlayerAction>(
            p, [p](const EventPlayerAction& e) { p->actions.emplace_back(e.Tick, e.EventScoreIndex); });
        peers.push_back(std::move(peer));
    }
    for (auto& p : peers)
        p->runner->Start();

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
        for (auto& p : peers)
            p->runner->Update();
        hub.Step();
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
    EXPECT_EQ(verified.List(verified.Global->ListCompleteEventIDPtr).Count(), 1);
    return out;
}

}  // namespace

TEST(SpineDeterminism, ThreePeersAgreeOnEveryTickAndEveryEvent) {
    Outcome run = RunMatch(false);
    EXPECT_EQ(run.mismatches, 0u);
    EXPECT_GT(run.rollbacks, 0u);  // the jitter made predictions wrong now and then
    EXPECT_GT(run.verifiedTicks, 650);
    EXPECT_EQ(run.finalState, QGameplayState::Finished);
    for (int32_t peer = 1; peer < kPeers; ++peer) {
        int compared = 0;
        for (const auto& [tick, checksum] : run.checksums[0]) {
            auto it = run.checksums[static_cast<size_t>(peer)].find(tick);
            if (it == run.checksums[static_cast<size_t>(peer)].end()) continue;
            EXPECT_EQ(it->second, checksum) << "peer " << peer << " tick " << tick;
            ++compared;
        }
        EXPECT_GT(compared, 600);
        EXPECT_EQ(run.states[static_cast<size_t>(peer)], run.states[0]);
        EXPECT_EQ(run.actions[static_cast<size_t>(peer)], run.actions[0]);
    }
    // Each state change reached the views once, from the verified tick that made it.
    std::vector<QGameplayState> sequence;
    for (const auto& [tick, state] : run.states[0])
        sequence.push_back(state);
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
    EXPECT_EQ(again.checksums[0], first.checksums[0]);
    EXPECT_EQ(synced.mismatches, 0u);
    int compared = 0;
    for (const auto& [tick, checksum] : first.checksums[0]) {
        auto it = synced.checksums[0].find(tick);
        if (it == synced.checksums[0].end()) continue;
        EXPECT_EQ(it->second, checksum) << tick;
        ++compared;
    }
    EXPECT_GT(compared, 600);
    EXPECT_EQ(synced.states[0], first.states[0]);
}
