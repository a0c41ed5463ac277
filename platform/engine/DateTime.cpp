/*
 * Does calendar arithmetic on a single tick count and converts between universal and local time.
 * Dates become day counts and back through a pair of inverse functions based on 1970, shifted by
 * kEpochDays to the tick origin in year 1. Arithmetic that leaves the supported range throws,
 * while zone conversions clamp to its ends. The clock and the zone offset come from replaceable
 * sources shared by the whole process under one mutex.
 */
#include "platform/engine/DateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>
#include <stdexcept>
#include <string>

namespace engine {
namespace {

// Days from 0001-01-01 to 1970-01-01.
constexpr std::int64_t kEpochDays = DateTime::UnixEpochTicks / TimeSpan::TicksPerDay;

struct Civil {
    int year, month, day;
};

// The proleptic Gregorian date of a day count since 1970-01-01.
Civil CivilFromDays(std::int64_t z) {
    // Rebases the count to 0000-03-01. With years starting in March, the leap day falls at the end
    // of a year and needs no special case. Day 0 becomes 719468: era 4, year 369 of the era, day
    // 306 of the year, which ends as 1970-01-01.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes out the leap days passed so far, so that dividing by 365 gives a year from 0 to 399.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March = 0, and (153 * mp + 2) / 5 is the number of days before month mp:
    // 0, 31, 61, 92 and so on.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(yoe + era * 400 + (month <= 2)), month, day};
}

// The inverse of CivilFromDays. 2000-03-01 is the first day of era 5, so it gives 5 * 146097 -
// 719468 = 11017.
std::int64_t DaysFromCivil(int y, int m, int d) {
    // January and February count as the end of the previous year, which must be settled before the
    // era is taken.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

std::int64_t Checked(std::int64_t ticks) {
    if (ticks < DateTime::MinTicks || ticks > DateTime::MaxTicks)
        throw std::out_of_range("The date is outside 0001-01-01 to 9999-12-31.");
    return ticks;
}

// For zone conversions: a time close to either end of the range stays at that end instead of
// throwing.
std::int64_t Clamped(std::int64_t ticks) {
    return ticks < DateTime::MinTicks   ? DateTime::MinTicks
           : ticks > DateTime::MaxTicks ? DateTime::MaxTicks
                                        : ticks;
}

// The offset in force at that instant, daylight saving included; zero if the system cannot convert
// the time.
TimeSpan SystemOffset(DateTime utc) {
    const std::time_t t =
        static_cast<std::time_t>((utc.Ticks() - DateTime::UnixEpochTicks) / TimeSpan::TicksPerSecond);
    std::tm local{};
    if (!localtime_r(&t, &local)) return TimeSpan();
    return TimeSpan::FromSeconds(local.tm_gmtoff);
}

DateTime SystemNow() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ticks =
        std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(since);
    return DateTime(DateTime::UnixEpochTicks + ticks.count(), DateTimeKind::Utc);
}

// Guards both sources. Readers copy the function under the lock and call it after release, so a
// source may itself use these setters without a deadlock.
std::mutex g_sourceMutex;
DateTime::NowSource g_now;
DateTime::OffsetSource g_offset;

}  // namespace

DateTime::DateTime(std::int64_t ticks, DateTimeKind kind) : m_ticks(Checked(ticks)), m_kind(kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   DateTimeKind kind)
    : m_kind(kind) {
    // The month is tested before DaysInMonth is called, because that function indexes its table
    // with it.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        throw std::out_of_range("Not a valid date and time: " + std::to_string(year) + "-" +
                                std::to_string(month) + "-" + std::to_string(day));
    const std::int64_t days = DaysFromCivil(year, month, day) + kEpochDays;
    m_ticks = days * TimeSpan::TicksPerDay + hour * TimeSpan::TicksPerHour +
              minute * TimeSpan::TicksPerMinute + second * TimeSpan::TicksPerSecond +
              millisecond * TimeSpan::TicksPerMillisecond;
}

int DateTime::Year() const {
    return CivilFromDays(m_ticks / TimeSpan::TicksPerDay - kEpochDays).year;
}
int DateTime::Month() const {
    return CivilFromDays(m_ticks / TimeSpan::TicksPerDay - kEpochDays).month;
}
int DateTime::Day() const {
    return CivilFromDays(m_ticks / TimeSpan::TicksPerDay - kEpochDays).day;
}

// Checked(-1) serves only to throw, as -1 lies below MinTicks. A span within the limits can still
// lead out of the range, which the constructor then catches.
DateTime DateTime::AddTicks(std::int64_t ticks) const {
    // Both operands are checked first, so the sum below cannot overflow.
    if (ticks > MaxTicks || ticks < -MaxTicks) Checked(-1);
    return DateTime(m_ticks + ticks, m_kind);
}

DateTime DateTime::AddSeconds(double seconds) const {
    // The cast below truncates toward zero, so adding a half first rounds: 0.0625 s is 62.5 ms and
    // becomes 63, and -0.0625 s becomes -63.
    const double ms = seconds * 1000.0 + (seconds >= 0 ? 0.5 : -0.5);
    // NaN and anything beyond the whole range fail here, before the conversion to an integer.
    constexpr std::int64_t kMaxMilliseconds = MaxTicks / TimeSpan::TicksPerMillisecond;
    // Written as a negated "less than" because every comparison with NaN is false, which sends it
    // to the throw.
    if (!(std::fabs(ms) < static_cast<double>(kMaxMilliseconds)))
        throw std::out_of_range("Seconds outside the range of dates.");
    return AddTicks(static_cast<std::int64_t>(ms) * TimeSpan::TicksPerMillisecond);
}

// Passes through AddSeconds, so the result is rounded to a millisecond as well.
DateTime DateTime::AddDays(double days) const {
    return AddSeconds(days * 86400.0);
}

TimeSpan DateTime::LocalOffset(DateTime utc) {
    OffsetSource source;
    {
        std::lock_guard lock(g_sourceMutex);
        source = g_offset;
    }
    return source ? source(utc) : SystemOffset(utc);
}

DateTime DateTime::ToUniversalTime() const {
    if (m_kind == DateTimeKind::Utc) return *this;
    // The offset at the instant itself: a first guess from the local reading, then corrected.
    const TimeSpan guess = LocalOffset(DateTime(Clamped(m_ticks), DateTimeKind::Utc));
    // Suppose the zone goes from +1 to +2 hours at 01:00 universal. For local 01:30 the guess
    // reads the offset at 01:30 universal, +2; going back by that reaches 23:30 the day before,
    // where the offset is +1, and the result is 00:30.
    const TimeSpan offset = LocalOffset(DateTime(Clamped(m_ticks - guess.Ticks()), DateTimeKind::Utc));
    return DateTime(Clamped(m_ticks - offset.Ticks()), DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
    if (m_kind == DateTimeKind::Local) return *this;
    return DateTime(Clamped(m_ticks + LocalOffset(*this).Ticks()), DateTimeKind::Local);
}

DateTime DateTime::UtcNow() {
    NowSource source;
    {
        std::lock_guard lock(g_sourceMutex);
        source = g_now;
    }
    // The kind is forced to Utc whatever the source returned, since ToLocalTime would leave a
    // Local value unconverted.
    return source ? SpecifyKind(source(), DateTimeKind::Utc) : SystemNow();
}

void DateTime::SetNowSource(NowSource source) {
    std::lock_guard lock(g_sourceMutex);
    g_now = std::move(source);
}

void DateTime::SetOffsetSource(OffsetSource source) {
    std::lock_guard lock(g_sourceMutex);
    g_offset = std::move(source);
}

}  // namespace engine
