#pragma once
// The clock of the network engine and of the local game server: every deadline, resend time, ping
// time and server-time estimate is read from an INetClock, so that tests can run the schedules
// (200 ms confirmations, 0.5 s to 5 s resends, 2 s reconnection attempts, the reconnection budget)
// on a clock they move by hand, or faster than real time, instead of sleeping.
//
// Times are wire date-times (UTC ticks of 100 ns). The timer threads of the client wait on real time
// for as long as the clock says a due time may take to come.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "net/engine/DateTime.h"

namespace VRAX::Engine::NetworkCommon {

inline constexpr std::int64_t TicksPerSecond = 10'000'000;

[[nodiscard]] constexpr DateTime AddMilliseconds(DateTime time, std::int64_t milliseconds) noexcept {
    return DateTime{time.Ticks + milliseconds * DateTime::TicksPerMillisecond};
}
/// Milliseconds from `from` to `to` as a double (negative when `to` is earlier).
[[nodiscard]] constexpr double MillisecondsBetween(DateTime from, DateTime to) noexcept {
    return static_cast<double>(to.Ticks - from.Ticks) / static_cast<double>(DateTime::TicksPerMillisecond);
}
/// The time as "yyyy-MM-dd HH:mm:ss" (proleptic Gregorian calendar).
[[nodiscard]] std::string FormatDateTime(DateTime time);

class INetClock {
public:
    virtual ~INetClock() = default;
    /// The current UTC time. Safe on every thread.
    [[nodiscard]] virtual DateTime UtcNow() const = 0;
    /// How long a waiter may sleep in real time before `due` can have come on this clock.
    [[nodiscard]] virtual std::chrono::nanoseconds RealDelayUntil(DateTime due) const = 0;

    /// The machine's clock.
    [[nodiscard]] static const INetClock& System();

protected:
    INetClock() = default;
    INetClock(const INetClock&) = default;
    INetClock& operator=(const INetClock&) = default;
};

/// A clock that starts at the machine's time and runs `speed` times faster than real time.
class CScaledNetClock final : public INetClock {
public:
    explicit CScaledNetClock(double speed);
    [[nodiscard]] DateTime UtcNow() const override;
    [[nodiscard]] std::chrono::nanoseconds RealDelayUntil(DateTime due) const override;

private:
    double m_Speed;
    DateTime m_Start;
    std::chrono::steady_clock::time_point m_RealStart;
};

/// A clock that only moves when told to. Timer threads poll it every millisecond.
class CManualNetClock final : public INetClock {
public:
    explicit CManualNetClock(DateTime start = DateTime{DateTime::UnixEpochTicks +
                                                       1'700'000'000LL * TicksPerSecond})
        : m_Ticks(start.Ticks) {}
    [[nodiscard]] DateTime UtcNow() const override { return DateTime{m_Ticks.load()}; }
    [[nodiscard]] std::chrono::nanoseconds RealDelayUntil(DateTime due) const override;
    void Advance(std::chrono::milliseconds step) { m_Ticks += step.count() * DateTime::TicksPerMillisecond; }

private:
    std::atomic<std::int64_t> m_Ticks;
};

/// A periodic timer on a thread of its own: the first call at `due` after the start, then one every
/// `period` (a period of zero or less calls once). Dispose (or destruction) stops it and waits for a
/// running call to end; it must not be called from the timer's own callback.
class CNetTimer {
public:
    CNetTimer(const INetClock& clock, std::chrono::milliseconds due, std::chrono::milliseconds period,
              std::function<void()> callback);
    ~CNetTimer();
    CNetTimer(const CNetTimer&) = delete;
    CNetTimer& operator=(const CNetTimer&) = delete;

    void Dispose();

private:
    void Run(DateTime first, std::chrono::milliseconds period);

    const INetClock& m_Clock;
    std::function<void()> m_Callback;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Stopping = false;
    std::thread m_Thread;
};

}  // namespace VRAX::Engine::NetworkCommon
