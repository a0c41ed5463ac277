/*
 * Supplies clocks that count in 100 ns ticks and a timer thread that can run on any of them. A
 * clock tells the current time and how long to sleep in real time before a due time can come.
 * CNetTimer sleeps on the second answer, runs its callback once that is zero, then reads the
 * current time to place the next call. It keeps only a reference to the clock, which must outlive
 * it.
 */
#include "net/engine/NetClock.h"

#include <algorithm>
#include <cstdio>

namespace VRAX::Engine::NetworkCommon {

namespace {

DateTime SystemUtcNow() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return DateTime{DateTime::UnixEpochTicks +
                    std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 100};
}

class CSystemNetClock final : public INetClock {
public:
    [[nodiscard]] DateTime UtcNow() const override { return SystemUtcNow(); }
    [[nodiscard]] std::chrono::nanoseconds RealDelayUntil(DateTime due) const override {
        return std::chrono::nanoseconds(std::max<std::int64_t>(0, due.Ticks - UtcNow().Ticks) * 100);
    }
};

}  // namespace

std::string FormatDateTime(DateTime time) {
    // Days since 0001-01-01 to a civil date (the days-from-civil inverse, shifted to year 1).
    const std::int64_t totalSeconds = time.Ticks / TicksPerSecond;
    std::int64_t days = totalSeconds / 86400;
    const std::int64_t secondOfDay = totalSeconds % 86400;
    days -= 719162;  // to days since 1970-01-01
    // Counting from 1 March of year 0 puts the leap day at the end of a year. For 1970-01-01, z =
    // 719468 gives era 4, doe 135080, yoe 369, doy 306 and mp 10, hence day 1, month 1, year 1970.
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char text[96];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld",
                  static_cast<long long>(year), static_cast<long long>(month), static_cast<long long>(day),
                  static_cast<long long>(secondOfDay / 3600), static_cast<long long>(secondOfDay / 60 % 60),
                  static_cast<long long>(secondOfDay % 60));
    return text;
}

const INetClock& INetClock::System() {
    static const CSystemNetClock clock;
    return clock;
}

// A speed of zero or less becomes 1.0, so RealDelayUntil can divide by it.
CScaledNetClock::CScaledNetClock(double speed)
    : m_Speed(speed > 0 ? speed : 1.0),
      m_Start(SystemUtcNow()),
      m_RealStart(std::chrono::steady_clock::now()) {}

DateTime CScaledNetClock::UtcNow() const {
    const auto real =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - m_RealStart);
    return DateTime{m_Start.Ticks +
                    static_cast<std::int64_t>(static_cast<double>(real.count()) / 100.0 * m_Speed)};
}

std::chrono::nanoseconds CScaledNetClock::RealDelayUntil(DateTime due) const {
    const std::int64_t ticks = std::max<std::int64_t>(0, due.Ticks - UtcNow().Ticks);
    // At speed 10, a due time 10,000,000 ticks (1 s) ahead gives a real wait of 100 ms.
    return std::chrono::nanoseconds(static_cast<std::int64_t>(static_cast<double>(ticks) * 100.0 / m_Speed));
}

std::chrono::nanoseconds CManualNetClock::RealDelayUntil(DateTime due) const {
    return due.Ticks <= m_Ticks.load() ? std::chrono::nanoseconds(0) : std::chrono::milliseconds(1);
}

CNetTimer::CNetTimer(const INetClock& clock, std::chrono::milliseconds due, std::chrono::milliseconds period,
                     std::function<void()> callback)
    : m_Clock(clock), m_Callback(std::move(callback)) {
    const DateTime first = AddMilliseconds(m_Clock.UtcNow(), due.count());
    m_Thread = std::thread([this, first, period] { Run(first, period); });
}

CNetTimer::~CNetTimer() {
    Dispose();
}

void CNetTimer::Dispose() {
    {
        // Setting the flag under the mutex keeps the wake-up from falling between Run's check of
        // it and its wait.
        std::lock_guard lock(m_Mutex);
        m_Stopping = true;
    }
    m_Wake.notify_all();
    if (m_Thread.joinable() && m_Thread.get_id() != std::this_thread::get_id()) m_Thread.join();
}

void CNetTimer::Run(DateTime first, std::chrono::milliseconds period) {
    DateTime next = first;
    std::unique_lock lock(m_Mutex);
    while (!m_Stopping) {
        const auto wait = m_Clock.RealDelayUntil(next);
        if (wait > std::chrono::nanoseconds(0)) {
            // The wait releases the mutex, so Dispose can get in. The 50 ms cap makes a long wait
            // ask the clock again regularly.
            m_Wake.wait_for(lock, std::min<std::chrono::nanoseconds>(wait, std::chrono::milliseconds(50)));
            continue;
        }
        // The callback runs unlocked, so Dispose can set the flag meanwhile; the loop sees it
        // before another call.
        lock.unlock();
        m_Callback();
        lock.lock();
        if (period.count() <= 0) break;
        // A late call does not make up for the ticks it missed.
        next = AddMilliseconds(next, period.count());
        const DateTime now = m_Clock.UtcNow();
        // With a period of 100 ms, a call due at 100 that ends at 350 is followed by one at 450,
        // not at 200.
        if (next <= now) next = AddMilliseconds(now, period.count());
    }
}

}  // namespace VRAX::Engine::NetworkCommon
