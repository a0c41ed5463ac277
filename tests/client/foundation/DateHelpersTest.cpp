/*
 * Checks the date helpers against fixed sources of time: a constant zone offset for each test and,
 * where needed, a constant now. The helpers cut dates to the minute, turn Unix seconds into dates
 * and back, and count days. Date comparisons here look at the time alone, so the kind is checked
 * separately where it matters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

#include "client/foundation/ExtensionFunction.h"
#include "client/foundation/Utility.h"

namespace client {
namespace {

using engine::DateTime;
using engine::DateTimeKind;
using engine::TimeSpan;

// Dates under a fixed zone (+9 hours) and, where a test sets one, a fixed now.
class DateHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        DateTime::SetOffsetSource([](DateTime) { return TimeSpan(9 * TimeSpan::TicksPerHour); });
    }
    // The sources are set through static functions and would outlast the fixture, so both are
    // cleared after each test.
    void TearDown() override {
        DateTime::SetNowSource(nullptr);
        DateTime::SetOffsetSource(nullptr);
    }
    static void NowIs(DateTime utc) {
        DateTime::SetNowSource([utc] { return utc; });
    }
};

TEST_F(DateHelpersTest, RemoveSecondsKeepsTheMinute) {
    const DateTime d(2024, 5, 1, 10, 20, 30, 400, DateTimeKind::Utc);
    // The extra ticks lie below a millisecond, so clearing the seconds and milliseconds alone
    // would not give an equal date.
    const DateTime r = ExtensionFunction::RemoveSeconds(d.AddTicks(1234));
    EXPECT_EQ(r, DateTime(2024, 5, 1, 10, 20, 0));
    EXPECT_EQ(r.Kind(), DateTimeKind::Unspecified);
    EXPECT_EQ(ExtensionFunction::RemoveSeconds(DateTime(2024, 5, 1, 10, 20, 0)),
              DateTime(2024, 5, 1, 10, 20, 0));
}

TEST_F(DateHelpersTest, UnixTimeStampsBecomeDatesWithoutAZone) {
    struct Case {
        double seconds;
        DateTime expected;
    };
    // The 1.0005 case comes back as 1 second and 1 millisecond: the fraction is rounded to a whole
    // millisecond, not cut off. Negative stamps count back from 1970.
    const Case cases[] = {
        {0.0, DateTime(1970, 1, 1)},
        {1700000000.0, DateTime(2023, 11, 14, 22, 13, 20)},
        {1.0005, DateTime(1970, 1, 1, 0, 0, 1, 1)},
        {-1.0, DateTime(1969, 12, 31, 23, 59, 59)},
    };
    for (const Case& c : cases) {
        const DateTime d = Utility::ToDateTime(c.seconds);
        EXPECT_EQ(d, c.expected) << c.seconds;
        EXPECT_EQ(d.Kind(), DateTimeKind::Unspecified);
    }
    EXPECT_EQ(Utility::ToDateTime(std::int64_t{1700000000}), DateTime(2023, 11, 14, 22, 13, 20));
    // An int converts equally well to a 64-bit integer and to a double, so this call must not be
    // ambiguous.
    EXPECT_EQ(Utility::ToDateTime(1700000000), DateTime(2023, 11, 14, 22, 13, 20)) << "an int literal";
    EXPECT_EQ(Utility::ToDateTime(std::int64_t{253402300799}), DateTime(9999, 12, 31, 23, 59, 59));
    // One second past the last second of the year 9999 is out of range, and the next line tries
    // one second before the start of the year 1.
    EXPECT_THROW(Utility::ToDateTime(std::int64_t{253402300800}), std::out_of_range);
    EXPECT_THROW(Utility::ToDateTime(-62135596801.0), std::out_of_range);
}

TEST_F(DateHelpersTest, ToUtcTimeCountsWholeUniversalSeconds) {
    EXPECT_EQ(Utility::ToUtcTime(DateTime(2023, 11, 14, 22, 13, 20, 0, DateTimeKind::Utc)), 1700000000);
    // Local and unspecified dates are local (+9) and converted first.
    EXPECT_EQ(Utility::ToUtcTime(DateTime(2023, 11, 15, 7, 13, 20, 0, DateTimeKind::Local)), 1700000000);
    EXPECT_EQ(Utility::ToUtcTime(DateTime(2023, 11, 15, 7, 13, 20)), 1700000000);
    // Truncated toward zero on both sides of 1970.
    EXPECT_EQ(Utility::ToUtcTime(DateTime(1970, 1, 1, 0, 0, 1, 900, DateTimeKind::Utc)), 1);
    // This date lies 1.5 seconds before 1970, so truncation gives -1 where rounding down would
    // give -2.
    EXPECT_EQ(Utility::ToUtcTime(DateTime(1969, 12, 31, 23, 59, 58, 500, DateTimeKind::Utc)), -1);
    // A stamp made into a date and back (taken as universal) is the same stamp.
    const DateTime d =
        DateTime::SpecifyKind(Utility::ToDateTime(std::int64_t{1234567890}), DateTimeKind::Utc);
    EXPECT_EQ(Utility::ToUtcTime(d), 1234567890);
}

TEST_F(DateHelpersTest, NowInUniversalSecondsAndLocalDays) {
    NowIs(DateTime(2024, 1, 1, 20, 0, 0, 0, DateTimeKind::Utc));
    EXPECT_EQ(Utility::CurrentUtcTime(), 1704139200);
    // Local now is 2024-01-02 05:00: the day count is taken on the local reading.
    EXPECT_EQ(Utility::DayCount(), 19724);
    // With the +9 offset this is 23:59:59 on 1 January, the last second of local day 19723.
    NowIs(DateTime(2024, 1, 1, 14, 59, 59, 0, DateTimeKind::Utc));
    EXPECT_EQ(Utility::DayCount(), 19723);
}

}  // namespace
}  // namespace client
