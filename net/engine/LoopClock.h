#pragma once
// The clock of every I/O loop timer of the network engine and of the local peers. It is the
// machine's steady clock, except in a process whose loops are all run by hand from one thread (a
// whole match of clients and peers in one test): there DriveLoopClock makes every loop timer read
// the INetClock the test moves, so that resends, pings, ticks and deadlines come when that clock
// says and never after a real wait.
//
// A timer's clock is a type, not an object, in the I/O library; so this is one setting for the
// process, made before any loop starts and put back after the last one ends.

#include <boost/asio/basic_waitable_timer.hpp>
#include <boost/asio/wait_traits.hpp>
#include <chrono>

#include "net/engine/NetClock.h"

namespace VRAX::Engine::NetworkCommon {

struct LoopClock {
    using duration = std::chrono::steady_clock::duration;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<LoopClock>;
    static constexpr bool is_steady = true;

    [[nodiscard]] static time_point now() noexcept;
};

[[nodiscard]] bool IsLoopClockDriven() noexcept;

/// How long a loop's reactor may sleep for its next timer. The sleep is in real time, which a
/// driven clock does not follow, so while the clock is driven it is none: every poll of a loop then
/// looks at its timers.
struct LoopWaitTraits {
    [[nodiscard]] static LoopClock::duration to_wait_duration(const LoopClock::duration& d) {
        return IsLoopClockDriven() ? LoopClock::duration::zero() : d;
    }
    [[nodiscard]] static LoopClock::duration to_wait_duration(const LoopClock::time_point& t) {
        return IsLoopClockDriven() ? LoopClock::duration::zero()
                                   : boost::asio::wait_traits<LoopClock>::to_wait_duration(t);
    }
};

using LoopTimer = boost::asio::basic_waitable_timer<LoopClock, LoopWaitTraits>;

/// Makes every loop timer read `clock` (null: the steady clock again). The caller keeps it alive
/// until it is put back, and runs every loop of the process from one thread meanwhile.
void DriveLoopClock(const INetClock* clock) noexcept;

}  // namespace VRAX::Engine::NetworkCommon
