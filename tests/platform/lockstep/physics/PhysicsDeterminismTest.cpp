/*
 * Plays whole sessions of three peers inside one process, each with its own world and runner,
 * joined by a loopback network with a fixed seed. Inputs are computed from slot and tick alone, so
 * peers, and even runs under different network conditions, can be compared tick by tick. A run
 * collects the checksums and signals of each peer into a log, and the tests require the logs to be
 * equal.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/lockstep/LoopbackHub.h"
#include "platform/lockstep/Runner.h"
#include "tests/platform/lockstep/physics/PhysicsWorldFixture.h"

namespace lockstep {
namespace {

using testing::PhysicsWorld;
using testing::SignalRecord;

// Input of a slot at a tick: a direction held for 20 ticks, a jump now and then.
PlayerTickInput InputFor(int32_t slot, int32_t tick) {
    // Slot and tick / 20 fill separate halves of the word, so ticks 0 to 19 give one slot the same
    // value and tick 20 a new one. The mixing steps then spread such small differences into the
    // low bits used below.
    uint64_t x =
        (static_cast<uint64_t>(slot) << 32) ^ static_cast<uint64_t>(tick / 20) ^ 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    x ^= x >> 31;
    uint64_t in = x & 15;
    // The jump bit lies above the four direction bits. Slot 0 jumps at ticks 0, 45 and 90, slot 1
    // at 38 and 83, so the peers do not jump together.
    if ((tick + slot * 7) % 45 == 0) in |= 16;
    return PlayerTickInput{in, InputFlags::Repeatable, {}};
}

// Checksums[0] belongs to tick 1. A zero marks a tick that was not reported, which ExpectSameRun
// rejects.
struct PeerLog {
    std::vector<uint64_t> Checksums;
    std::vector<SignalRecord> Signals;
    uint64_t ChecksumErrors = 0;
    uint64_t Rollbacks = 0;
};

// Three peers on a loopback network with delay and jitter run characters through the water, the
// trigger post and against the wall; every peer must compute the same frames.
std::vector<PeerLog> RunThreePeers(int32_t ticks, int32_t jitter, bool forceRollback) {
    constexpr int32_t kPeers = 3;
    LoopbackSettings net;
    net.PlayerCount = kPeers;
    net.Delay = 2;
    net.Jitter = jitter;
    net.Seed = 7;
    LoopbackHub hub(net);
    SessionConfig session;
    session.InputDelay = 1;
    session.ForceRollback = forceRollback;

    // Declared before the runners, so it is destroyed after them; each runner is built on its
    // world's context.
    std::vector<std::unique_ptr<PhysicsWorld>> worlds;
    std::vector<std::unique_ptr<Runner>> runners;
    // Sized up front because the callbacks below keep references to the elements, which growing
    // the vector would invalidate.
    std::vector<PeerLog> logs(kPeers);
    for (int32_t p = 0; p < kPeers; ++p) {
        worlds.push_back(std::make_unique<PhysicsWorld>(kPeers, true));
        // Signals of predicted ticks depend on when packets arrive, so they could not be compared
        // between peers.
        worlds.back()->Recorder->VerifiedOnly = true;
        LoopbackTransport& transport = hub.AddPeer({p});
        runners.push_back(
            std::make_unique<Runner>(*worlds.back()->Context, transport, session, std::vector<int32_t>{p}));
        Runner& run = *runners.back();
        PeerLog& log = logs[static_cast<size_t>(p)];
        log.Checksums.assign(static_cast<size_t>(ticks), 0);
        run.OnPollInput = [](int32_t slot, int32_t tick, PlayerTickInput& in) {
            in = InputFor(slot, tick);
            return true;
        };
        // A peer can run past the last tick while the others catch up; those extra ticks are
        // dropped.
        run.OnChecksum = [&log, ticks](int32_t tick, uint64_t checksum) {
            if (tick >= 1 && tick <= ticks) log.Checksums[static_cast<size_t>(tick - 1)] = checksum;
        };
        run.OnChecksumError = [&log](int32_t, const std::string&) { ++log.ChecksumErrors; };
    }
    for (auto& run : runners)
        run->Start();
    // Bounds the loop so that a stalled session fails instead of hanging: 600 ticks allow 1264
    // steps.
    const int32_t limit = ticks * 2 + 64;
    for (int32_t step = 0; step < limit; ++step) {
        bool done = true;
        for (auto& run : runners)
            done &= run->Verified().Number() >= ticks;
        if (done) break;
        for (auto& run : runners)
            run->Update();
        // The network advances once after all peers have updated, so within a step none of them
        // gets ahead of the others in network time.
        hub.Step();
    }
    for (int32_t p = 0; p < kPeers; ++p) {
        PeerLog& log = logs[static_cast<size_t>(p)];
        for (const SignalRecord& r : worlds[static_cast<size_t>(p)]->Recorder->Records) {
            // Peers stop at different ticks, so signals beyond the common range would make equal
            // runs look different.
            if (r.Tick <= ticks) log.Signals.push_back(r);
        }
        log.Rollbacks = runners[static_cast<size_t>(p)]->Stats().Rollbacks;
        // Tells a finished run from one that merely used up its steps.
        EXPECT_GE(runners[static_cast<size_t>(p)]->Verified().Number(), ticks) << "peer " << p;
    }
    return logs;
}

void ExpectSameRun(const std::vector<PeerLog>& logs) {
    // Completeness comes first, since logs full of zeros would also be equal. A failed ASSERT
    // leaves only this function, and the calling test goes on.
    for (size_t p = 0; p < logs.size(); ++p) {
        EXPECT_EQ(logs[p].ChecksumErrors, 0u) << "peer " << p;
        for (size_t t = 0; t < logs[p].Checksums.size(); ++t) {
            ASSERT_NE(logs[p].Checksums[t], 0u) << "peer " << p << " tick " << t + 1;
        }
    }
    for (size_t p = 1; p < logs.size(); ++p) {
        EXPECT_EQ(logs[p].Checksums, logs[0].Checksums) << "peer " << p;
        EXPECT_EQ(logs[p].Signals, logs[0].Signals) << "peer " << p;
    }
}

TEST(PhysicsDeterminism, ThreePeersWithCharactersAgreeOnEveryTick) {
    const std::vector<PeerLog> logs = RunThreePeers(600, 3, false);
    ExpectSameRun(logs);
    // The run did exercise the physics: contacts were signalled, and peers predicted and rolled back.
    EXPECT_GT(logs[0].Signals.size(), 10u);
    // Summed, because which peer has to roll back depends on the arrival of packets.
    EXPECT_GT(logs[0].Rollbacks + logs[1].Rollbacks + logs[2].Rollbacks, 0u);
}

TEST(PhysicsDeterminism, RollingBackEveryTickChangesNothing) {
    const std::vector<PeerLog> jittery = RunThreePeers(300, 2, false);
    // No jitter here, but rollback is forced, so both the delivery and the resimulation differ
    // from the jittery run.
    const std::vector<PeerLog> synced = RunThreePeers(300, 0, true);
    ExpectSameRun(synced);
    // The same inputs give the same frames however the network delivered them.
    EXPECT_EQ(synced[0].Checksums, jittery[0].Checksums);
    EXPECT_EQ(synced[0].Signals, jittery[0].Signals);
}

}  // namespace
}  // namespace lockstep
