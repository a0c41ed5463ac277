/*
 * Represents a duration as one signed 64-bit tick count, from which the parts and totals are
 * worked out on request. Arithmetic and comparison act on that count directly, and nothing checks
 * for overflow.
 */
#pragma once
// A length of time in ticks of 100 ns, as the client's dates count it.

#include <compare>
#include <cstdint>

namespace engine {

class TimeSpan {
public:
    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr std::int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr std::int64_t TicksPerDay = 24 * TicksPerHour;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(std::int64_t ticks) : m_ticks(ticks) {}
    static constexpr TimeSpan FromSeconds(std::int64_t seconds) { return TimeSpan(seconds * TicksPerSecond); }
    // The product must fit 64 bits, which holds up to about 10.6 million days either way.
    static constexpr TimeSpan FromDays(std::int64_t days) { return TimeSpan(days * TicksPerDay); }

    constexpr std::int64_t Ticks() const { return m_ticks; }
    // Whole parts, truncated toward zero.
    constexpr int Days() const { return static_cast<int>(m_ticks / TicksPerDay); }
    // The remainder drops whole days: 93,784 seconds are 26 whole hours, so Hours is 2, beside
    // Days 1, Minutes 3 and Seconds 4. A negative span gives negative parts: -90 seconds has
    // Minutes -1 and Seconds -30.
    constexpr int Hours() const { return static_cast<int>(m_ticks / TicksPerHour % 24); }
    constexpr int Minutes() const { return static_cast<int>(m_ticks / TicksPerMinute % 60); }
    constexpr int Seconds() const { return static_cast<int>(m_ticks / TicksPerSecond % 60); }
    constexpr double TotalSeconds() const { return static_cast<double>(m_ticks) / TicksPerSecond; }
    constexpr double TotalDays() const { return static_cast<double>(m_ticks) / TicksPerDay; }

    friend constexpr TimeSpan operator+(TimeSpan a, TimeSpan b) { return TimeSpan(a.m_ticks + b.m_ticks); }
    friend constexpr TimeSpan operator-(TimeSpan a, TimeSpan b) { return TimeSpan(a.m_ticks - b.m_ticks); }
    friend constexpr TimeSpan operator-(TimeSpan a) { return TimeSpan(-a.m_ticks); }
    // Defaulting this operator also supplies ==.
    friend constexpr auto operator<=>(TimeSpan, TimeSpan) = default;

private:
    std::int64_t m_ticks = 0;
};

}  // namespace engine
