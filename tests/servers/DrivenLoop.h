#pragma once
// A test whose peers and clients all run on one I/O loop that the test thread polls, with every loop
// timer on a clock that only the test moves. Nothing runs between two polls, so a test can say
// exactly at which millisecond of that clock something happens.

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <chrono>
#include <cstddef>
#include <functional>

#include "net/engine/LoopClock.h"
#include "net/engine/NetClock.h"

namespace servers_test {

namespace NC = VRAX::Engine::NetworkCommon;

class DrivenLoop : public ::testing::Test {
protected:
    DrivenLoop() { NC::DriveLoopClock(&Clock); }
    ~DrivenLoop() override { NC::DriveLoopClock(nullptr); }

    /// Runs what is ready on the loop until nothing is (loopback sockets deliver at once, but a few
    /// rounds may pass before a connection or a datagram shows on the other end).
    void Settle() {
        int idle = 0;
        for (int round = 0; round < 10'000 && idle < 8; ++round) {
            Loop.restart();
            idle = Loop.poll() == 0 ? idle + 1 : 0;
        }
    }

    /// Polls until `done` holds; false after a bounded number of rounds. The clock does not move.
    bool PollUntil(const std::function<bool()>& done) {
        for (int round = 0; round < 100'000; ++round) {
            if (done()) return true;
            Loop.restart();
            (void)Loop.poll();
        }
        return done();
    }

    /// Moves the clock a millisecond at a time, settling the loop after each; stops early (false)
    /// once `stop` holds.
    bool Advance(std::chrono::milliseconds span, const std::function<bool()>& stop = {}) {
        for (auto step = std::chrono::milliseconds(0); step < span; ++step) {
            Clock.Advance(std::chrono::milliseconds(1));
            Settle();
            if (stop && stop()) return false;
        }
        return true;
    }

    /// Milliseconds the clock has moved since the test began.
    [[nodiscard]] std::int64_t ElapsedMs() const {
        return (Clock.UtcNow().Ticks - Start.Ticks) / NC::DateTime::TicksPerMillisecond;
    }

    NC::CManualNetClock Clock;
    const NC::DateTime Start = Clock.UtcNow();
    boost::asio::io_context Loop;
};

}  // namespace servers_test
