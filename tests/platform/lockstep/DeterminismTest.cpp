// The sync test of the framework: three in-process peers play the demo game for 10,000 ticks with
// random input, link delay and jitter. Every verified checksum must be the same on all peers and the
// same in a second run with other timing, and in a run that rolls back on every tick; every event
// reaches each peer once, from its verified tick only.

#include <gtest/gtest.h>

#include <set>

#include "platform/lockstep/demo/DemoGame.h"
#include "platform/lockstep/demo/DemoMatch.h"

namespace lockstep::demo {
namespace {

constexpr int32_t kTicks = 10000;

DemoMatchSettings Base() {
    DemoMatchSettings s;
    s.Peers = 3;
    s.Ticks = kTicks;
    s.InputDelay = 2;
    s.Delay = 2;
    s.Jitter = 3;
    s.NetSeed = 11;
    return s;
}

void ExpectPeersAgree(const std::vector<DemoPeerLog>& run) {
    ASSERT_EQ(run.size(), 3u);
    for (const auto& log : run) {
        EXPECT_GE(log.VerifiedTick, kTicks);
        EXPECT_EQ(log.ChecksumErrors, 0);
        ASSERT_EQ(log.Checksums.size(), static_cast<size_t>(kTicks));
        for (uint64_t c : log.Checksums)
            ASSERT_NE(c, 0u);  // every tick was checksummed
        EXPECT_EQ(log.Checksums, run[0].Checksums);
        EXPECT_EQ(log.Events, run[0].Events);
    }
}

void ExpectEventsOncePerVerifiedTick(const DemoPeerLog& log) {
    std::set<int32_t> ids;
    int32_t lastTick = 0;
    for (const auto& e : log.Events) {
        // Dispatched right after its own tick was verified, never from a prediction.
        EXPECT_EQ(e.VerifiedAtDispatch, e.Tick);
        EXPECT_GE(e.Tick, lastTick);
        lastTick = e.Tick;
        ids.insert(e.Id);
    }
    EXPECT_EQ(ids, (std::set<int32_t>{0, 1, 2}));  // bounces, pickups and bursts all happened
}

TEST(DeterminismTest, PeersAgreeAndOtherNetworkTimingGivesTheSameMatch) {
    auto first = RunDemoMatch(Base());
    ExpectPeersAgree(first);
    ExpectEventsOncePerVerifiedTick(first[0]);
    EXPECT_GT(first[0].Stats.Rollbacks, 100u);  // predictions really were wrong and rolled back

    DemoMatchSettings other = Base();
    other.NetSeed = 5;
    other.Delay = 1;
    other.Jitter = 7;
    other.InputDelay = 1;
    auto second = RunDemoMatch(other);
    ExpectPeersAgree(second);
    EXPECT_EQ(second[0].Checksums, first[0].Checksums);
    EXPECT_EQ(second[0].Events, first[0].Events);
}

TEST(DeterminismTest, RollingBackOnEveryTickChangesNothing) {
    auto plain = RunDemoMatch(Base());
    DemoMatchSettings sync = Base();
    sync.ForceRollback = true;
    auto forced = RunDemoMatch(sync);
    ExpectPeersAgree(forced);
    EXPECT_GE(forced[0].Stats.Rollbacks, static_cast<uint64_t>(kTicks));
    EXPECT_EQ(forced[0].Checksums, plain[0].Checksums);
    EXPECT_EQ(forced[0].Events, plain[0].Events);
}

// The golden value pins the whole stack (fixed point, random generator, pools, heap, serialisation,
// checksum): a change here means recorded matches no longer replay and peers of different builds
// would desync. Change it only together with a deliberate format change.
TEST(DeterminismTest, GoldenChecksumOfTick600) {
    DemoMatchSettings s = Base();
    s.Ticks = 600;
    auto run = RunDemoMatch(s);
    EXPECT_EQ(run[0].Checksums[599], 0x28201e997be65ad9ULL);
    EXPECT_EQ(run[0].Checksums[59], 0xa284fb3f86dab112ULL);
}

// Guards the other tests against a game that ignores its input (and so agrees trivially).
TEST(DeterminismTest, DifferentInputGivesADifferentMatch) {
    DemoMatchSettings a = Base();
    a.Ticks = 300;
    DemoMatchSettings b = a;
    b.InputSeed = a.InputSeed + 1;
    auto ra = RunDemoMatch(a);
    auto rb = RunDemoMatch(b);
    EXPECT_NE(ra[0].Checksums.back(), rb[0].Checksums.back());
}

}  // namespace
}  // namespace lockstep::demo
