/*
 * Checks that the loop clock and its timers follow a manually advanced clock while one is
 * installed, and the steady clock after it is released. The fixture installs its clock on
 * construction and releases it on destruction. Each test moves that clock and observes the effect
 * through a polled timer or a direct reading.
 */
#include "net/engine/LoopClock.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

namespace NC = VRAX::Engine::NetworkCommon;

namespace {

// Puts the steady clock back however the test ends, so that the process's other loops are unaffected.
struct DrivenLoop : ::testing::Test {
    NC::CManualNetClock clock;
    boost::asio::io_context io;
    DrivenLoop() { NC::DriveLoopClock(&clock); }
    ~DrivenLoop() override { NC::DriveLoopClock(nullptr); }
};

TEST_F(DrivenLoop, ATimerFiresWhenTheDrivingClockPassesItsDueTimeAndNeverBefore) {
    ASSERT_TRUE(NC::IsLoopClockDriven());
    int fired = 0;
    NC::LoopTimer timer(io, std::chrono::milliseconds(200));
    // An error completion adds 100, so a cancelled wait cannot pass for the single normal firing
    // the checks expect.
    timer.async_wait([&](const boost::system::error_code& error) { fired += error ? 100 : 1; });

    io.poll();
    EXPECT_EQ(fired, 0);
    clock.Advance(std::chrono::milliseconds(199));
    io.poll();
    EXPECT_EQ(fired, 0) << "due at 200 ms";
    clock.Advance(std::chrono::milliseconds(1));
    io.poll();
    EXPECT_EQ(fired, 1);
}

TEST_F(DrivenLoop, TheClockReadsTheDrivingClockAndTheSteadyClockOnceReleased) {
    const auto before = NC::LoopClock::now();
    clock.Advance(std::chrono::milliseconds(1500));
    EXPECT_EQ(NC::LoopClock::now() - before, std::chrono::milliseconds(1500));

    NC::DriveLoopClock(nullptr);
    EXPECT_FALSE(NC::IsLoopClockDriven());
    const auto steady = std::chrono::steady_clock::now().time_since_epoch();
    // The two clocks are read at slightly different moments, so the check asks for closeness, not
    // equality.
    EXPECT_LT(std::chrono::abs(NC::LoopClock::now().time_since_epoch() - steady), std::chrono::seconds(1));
}

}  // namespace
