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
#include <memory>
#include <utility>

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

/// How long a loop may sleep before its next loop timer is due. The reactor looks at its timers only
/// when its own real-time wake-up says one is due, and a clock moved by hand can pass a due time at
/// any moment; so while the loop clock is driven that wake-up is always due, and every pass of a
/// loop (every `poll()`) looks at its timers. A driven loop is polled, never left to `run()`.
struct LoopWaitTraits : boost::asio::wait_traits<LoopClock> {
    [[nodiscard]] static LoopClock::duration to_wait_duration(const LoopClock::duration& due);
    [[nodiscard]] static LoopClock::duration to_wait_duration(const LoopClock::time_point& due);
};

using LoopTimer = boost::asio::basic_waitable_timer<LoopClock, LoopWaitTraits>;

/// A handler that does nothing once its owner is gone: what a peer leaves queued on a caller's loop
/// may run after the peer was stopped and destroyed.
template <class F>
struct LoopGuarded {
    std::weak_ptr<void> Life;
    F Handler;
    template <class... A>
    auto operator()(A&&... args) -> decltype(Handler(std::forward<A>(args)...)) {
        if (!Life.expired()) Handler(std::forward<A>(args)...);
    }
};

/// Makes every loop timer read `clock` (null: the steady clock again). The caller keeps it alive
/// until it is put back, and runs every loop of the process from one thread meanwhile.
void DriveLoopClock(const INetClock* clock) noexcept;
[[nodiscard]] bool IsLoopClockDriven() noexcept;

}  // namespace VRAX::Engine::NetworkCommon
