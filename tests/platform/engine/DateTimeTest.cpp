/*
 * Checks DateTime and TimeSpan: calendar fields to ticks and back, range limits, rounding, and
 * conversion between local and universal time. A tick is 100 ns, so a second has 10,000,000 of
 * them, counted from the start of year 1. The clock and the zone offset come from replaceable
 * static sources, which a test sets before it asks for a time. They outlive the test, so the
 * fixture resets both in TearDown; otherwise a fixed clock or zone would reach the tests that
 * follow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/engine/DateTime.h"

namespace engine {
namespace {

constexpr std::int64_t kHour = TimeSpan::TicksPerHour;

// Fixed "now" and time zone for one test, the defaults again afterwards.
class DateTimeTest : public ::testing::Test {
protected:
    void TearDown() override {
        DateTime::SetNowSource(nullptr);
        DateTime::SetOffsetSource(nullptr);
    }
    // Installs a zone with the same offset at each instant. The lambda captures hours by value,
    // because it is called after this function has returned.
    static void ZoneOf(int hours) {
        DateTime::SetOffsetSource([hours](DateTime) { return TimeSpan(hours * kHour); });
    }
};

TEST_F(DateTimeTest, CalendarFieldsAndTicksAgree) {
    struct Case {
        int y, mo, d, h, mi, s, ms;
        std::int64_t ticks;
    };
    // The rows take in both ends of the range, the Unix epoch and the leap day of 2000, a year
    // divisible by 400. The last row stops at 999 ms; the 9999 ticks up to MaxTicks are less than
    // the 10,000 of a full millisecond.
    const Case cases[] = {
        {1, 1, 1, 0, 0, 0, 0, 0},
        {1970, 1, 1, 0, 0, 0, 0, DateTime::UnixEpochTicks},
        {1970, 1, 2, 0, 0, 0, 1,
         DateTime::UnixEpochTicks + TimeSpan::TicksPerDay + TimeSpan::TicksPerMillisecond},
        {2000, 2, 29, 12, 30, 15, 0, 630874242150000000},
        {2001, 3, 1, 0, 0, 0, 0, 631190016000000000},
        {9999, 12, 31, 23, 59, 59, 999, DateTime::MaxTicks - 9999},
    };
    for (const Case& c : cases) {
        const DateTime d(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms);
        // The tick value is checked besides the round trip, because errors that cancel each other
        // out in the two directions would pass the round trip alone.
        EXPECT_EQ(d.Ticks(), c.ticks) << c.y << "-" << c.mo << "-" << c.d;
        const DateTime back(c.ticks);
        EXPECT_EQ(back.Year(), c.y);
        EXPECT_EQ(back.Month(), c.mo);
        EXPECT_EQ(back.Day(), c.d);
        EXPECT_EQ(back.Hour(), c.h);
        EXPECT_EQ(back.Minute(), c.mi);
        EXPECT_EQ(back.Second(), c.s);
        EXPECT_EQ(back.Millisecond(), c.ms);
    }
    // The wire's convention: the same epoch and the same last tick.
    EXPECT_EQ(DateTime::UnixEpochTicks, 621355968000000000);
    EXPECT_EQ(DateTime::MaxTicks, 3155378975999999999);
}

TEST_F(DateTimeTest, InvalidDatesAndResultsOutsideTheRangeThrow) {
    EXPECT_THROW(DateTime(2023, 2, 29), std::out_of_range);
    EXPECT_NO_THROW(DateTime(2024, 2, 29));
    // 1900 is divisible by 100 but not by 400, so it has no 29 February.
    EXPECT_THROW(DateTime(1900, 2, 29), std::out_of_range);
    EXPECT_THROW(DateTime(2023, 13, 1), std::out_of_range);
    EXPECT_THROW(DateTime(0, 1, 1), std::out_of_range);
    // Hours run from 0 to 23; 24 is not taken as midnight of the next day.
    EXPECT_THROW(DateTime(2023, 1, 1, 24), std::out_of_range);
    EXPECT_THROW(DateTime(-1), std::out_of_range);
    EXPECT_THROW(DateTime(DateTime::MaxTicks + 1), std::out_of_range);
    const DateTime last(DateTime::MaxTicks);
    EXPECT_THROW(last.AddTicks(1), std::out_of_range);
    EXPECT_THROW(DateTime().AddTicks(-1), std::out_of_range);
    // The most negative 64-bit value has no positive counterpart, so a range check that negates
    // its argument would overflow here.
    EXPECT_THROW(last.AddTicks(std::numeric_limits<std::int64_t>::min()), std::out_of_range);
    // Neither NaN nor 1e300 fits a 64-bit integer, and converting such a double is undefined in
    // C++, so they must be refused before any conversion.
    EXPECT_THROW(DateTime().AddSeconds(std::nan("")), std::out_of_range);
    EXPECT_THROW(DateTime().AddSeconds(1e300), std::out_of_range);
    // 1e12 seconds are more than 31,000 years, which leads far before year 1.
    EXPECT_THROW(DateTime::UnixEpoch().AddSeconds(-1e12), std::out_of_range);
}

TEST_F(DateTimeTest, SecondsAreAddedToTheNearestMillisecond) {
    const DateTime e = DateTime::UnixEpoch();
    // 0.4 ms rounds down to nothing, while 0.5 ms becomes a whole millisecond in either direction:
    // halves go away from zero.
    EXPECT_EQ((e.AddSeconds(0.0004) - e).Ticks(), 0);
    EXPECT_EQ((e.AddSeconds(0.0005) - e).Ticks(), TimeSpan::TicksPerMillisecond);
    EXPECT_EQ((e.AddSeconds(-0.0005) - e).Ticks(), -TimeSpan::TicksPerMillisecond);
    EXPECT_EQ((e.AddSeconds(1.5) - e).Ticks(), 15'000'000);
    EXPECT_EQ(e.AddDays(1).Day(), 2);
    EXPECT_EQ(e.AddSeconds(1).Kind(), DateTimeKind::Unspecified);
}

TEST_F(DateTimeTest, TimeSpanPartsTruncateTowardZero) {
    // Minus one and a half days splits into -1 day and -12 hours. Rounding down would give -2 days
    // and +12 hours instead.
    const TimeSpan back(-(TimeSpan::TicksPerDay + TimeSpan::TicksPerDay / 2));
    EXPECT_EQ(back.Days(), -1);
    EXPECT_EQ(back.Hours(), -12);
    const TimeSpan t(TimeSpan::TicksPerDay * 2 + 3 * kHour + 4 * TimeSpan::TicksPerMinute +
                     5 * TimeSpan::TicksPerSecond);
    EXPECT_EQ(t.Days(), 2);
    EXPECT_EQ(t.Hours(), 3);
    EXPECT_EQ(t.Minutes(), 4);
    EXPECT_EQ(t.Seconds(), 5);
    EXPECT_DOUBLE_EQ(TimeSpan::FromSeconds(90).TotalSeconds(), 90.0);
    EXPECT_DOUBLE_EQ(TimeSpan(TimeSpan::TicksPerDay / 4).TotalDays(), 0.25);
}

TEST_F(DateTimeTest, KindsConvertThroughTheLocalZone) {
    ZoneOf(9);
    const DateTime utc(2024, 5, 1, 0, 0, 0, 0, DateTimeKind::Utc);
    const DateTime local = utc.ToLocalTime();
    EXPECT_EQ(local.Kind(), DateTimeKind::Local);
    EXPECT_EQ(local.Hour(), 9);
    EXPECT_EQ(local.ToUniversalTime(), utc);
    EXPECT_EQ(local.ToUniversalTime().Kind(), DateTimeKind::Utc);
    EXPECT_EQ(utc.ToUniversalTime(), utc) << "universal time stays";
    EXPECT_EQ(local.ToLocalTime(), local) << "local time stays";
    // Unspecified is local on the way to universal time and universal on the way to local time.
    const DateTime plain(2024, 5, 1, 9, 0, 0);
    // The same 09:00 gives 09 - 9 = 0 on the way to universal time and 09 + 9 = 18 on the way to
    // local time.
    EXPECT_EQ(plain.ToUniversalTime().Hour(), 0);
    EXPECT_EQ(plain.ToLocalTime().Hour(), 18);
    // At the ends of the range the conversion stops at the end instead of failing.
    EXPECT_EQ(DateTime(0, DateTimeKind::Local).ToUniversalTime().Ticks(), 0);
    EXPECT_EQ(DateTime(DateTime::MaxTicks, DateTimeKind::Utc).ToLocalTime().Ticks(), DateTime::MaxTicks);
}

TEST_F(DateTimeTest, LocalToUniversalUsesTheOffsetOfThatInstant) {
    // A zone that moves from +1 to +2 at 2024-03-31 01:00 universal time (a summer-time start).
    const DateTime change(2024, 3, 31, 1, 0, 0, 0, DateTimeKind::Utc);
    // The source is asked with a universal time, which a conversion from local time does not know
    // yet and has to work out along with the offset.
    DateTime::SetOffsetSource([change](DateTime u) { return TimeSpan((u < change ? 1 : 2) * kHour); });
    // 00:30 is before the change, so +1 applies and gives 23:30 of the day before. 04:00 is after
    // it, so +2 gives 02:00. Both stay clear of the local hour from 02:00 to 03:00, which the
    // change skips.
    EXPECT_EQ(DateTime(2024, 3, 31, 0, 30, 0, 0, DateTimeKind::Local).ToUniversalTime().Hour(), 23);
    EXPECT_EQ(DateTime(2024, 3, 31, 4, 0, 0, 0, DateTimeKind::Local).ToUniversalTime().Hour(), 2);
    EXPECT_EQ(DateTime(2024, 3, 31, 2, 0, 0, 0, DateTimeKind::Utc).ToLocalTime().Hour(), 4);
}

TEST_F(DateTimeTest, NowComesFromItsSource) {
    ZoneOf(-5);
    // The source returns a time of unspecified kind; UtcNow has to mark it as universal itself.
    DateTime::SetNowSource([] { return DateTime(2024, 1, 1, 3, 0, 0); });
    EXPECT_EQ(DateTime::UtcNow().Kind(), DateTimeKind::Utc);
    EXPECT_EQ(DateTime::UtcNow().Hour(), 3);
    const DateTime now = DateTime::Now();
    EXPECT_EQ(now.Kind(), DateTimeKind::Local);
    // 03:00 on 1 January less five hours is 22:00 on 31 December, so the day changes along with
    // the hour.
    EXPECT_EQ(now.Day(), 31);
    EXPECT_EQ(now.Hour(), 22);
    DateTime::SetNowSource(nullptr);
    EXPECT_GT(DateTime::UtcNow().Year(), 2000) << "the system clock again";
}

}  // namespace
}  // namespace engine
