#pragma once
// A date and time of day: ticks of 100 ns since 0001-01-01 00:00:00 (the network's wire dates count
// the same way) and whether it is universal time, local time or unspecified. Comparisons and
// differences look at the ticks only, whatever the kind. Results outside 0001-01-01 to 9999-12-31
// throw std::out_of_range.

#include <compare>
#include <cstdint>
#include <functional>

#include "platform/engine/TimeSpan.h"

namespace engine {

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };

class DateTime {
public:
    static constexpr std::int64_t MinTicks = 0;
    static constexpr std::int64_t MaxTicks = 3155378975999999999;  // 9999-12-31 23:59:59.9999999
    static constexpr std::int64_t UnixEpochTicks = 621355968000000000;

    constexpr DateTime() = default;
    explicit DateTime(std::int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0,
             DateTimeKind kind = DateTimeKind::Unspecified);
    // 1970-01-01 00:00:00 of the given kind.
    static DateTime UnixEpoch(DateTimeKind kind = DateTimeKind::Unspecified) {
        return DateTime(UnixEpochTicks, kind);
    }

    std::int64_t Ticks() const { return m_ticks; }
    DateTimeKind Kind() const { return m_kind; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>(m_ticks / TimeSpan::TicksPerHour % 24); }
    int Minute() const { return static_cast<int>(m_ticks / TimeSpan::TicksPerMinute % 60); }
    int Second() const { return static_cast<int>(m_ticks / TimeSpan::TicksPerSecond % 60); }
    int Millisecond() const { return static_cast<int>(m_ticks / TimeSpan::TicksPerMillisecond % 1000); }
    DateTime Date() const { return DateTime(m_ticks - m_ticks % TimeSpan::TicksPerDay, m_kind); }
    TimeSpan TimeOfDay() const { return TimeSpan(m_ticks % TimeSpan::TicksPerDay); }

    DateTime AddTicks(std::int64_t ticks) const;
    // Seconds rounded to the nearest millisecond (half away from zero), as the client's runtime does.
    DateTime AddSeconds(double seconds) const;
    DateTime AddDays(double days) const;
    DateTime Add(TimeSpan span) const { return AddTicks(span.Ticks()); }
    static DateTime SpecifyKind(DateTime d, DateTimeKind kind) { return DateTime(d.m_ticks, kind); }

    // Universal time as is; local and unspecified times are taken as local and converted.
    DateTime ToUniversalTime() const;
    // Local time as is; universal and unspecified times are taken as universal and converted.
    DateTime ToLocalTime() const;

    static DateTime UtcNow();
    static DateTime Now() { return UtcNow().ToLocalTime(); }

    // Where "now" and the local time zone come from. By default the system clock and the system's
    // zone; tests set fixed ones (an empty function restores the default).
    using NowSource = std::function<DateTime()>;                 // universal now
    using OffsetSource = std::function<TimeSpan(DateTime utc)>;  // local minus universal at `utc`
    static void SetNowSource(NowSource source);
    static void SetOffsetSource(OffsetSource source);
    static TimeSpan LocalOffset(DateTime utc);

    friend DateTime operator+(DateTime d, TimeSpan s) { return d.Add(s); }
    friend DateTime operator-(DateTime d, TimeSpan s) { return d.AddTicks(-s.Ticks()); }
    friend TimeSpan operator-(DateTime a, DateTime b) { return TimeSpan(a.m_ticks - b.m_ticks); }
    friend bool operator==(DateTime a, DateTime b) { return a.m_ticks == b.m_ticks; }
    friend std::strong_ordering operator<=>(DateTime a, DateTime b) { return a.m_ticks <=> b.m_ticks; }

private:
    std::int64_t m_ticks = 0;
    DateTimeKind m_kind = DateTimeKind::Unspecified;
};

}  // namespace engine
