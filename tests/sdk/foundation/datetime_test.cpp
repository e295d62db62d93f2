/*
 * Checks the local-time helpers against fixed instants in two zones, one with daylight saving and
 * one without. A scoped guard switches the process zone for each case. Formatting is checked
 * through all three input types, along with format variants and edge cases. Duration text, local
 * midnight and building an instant from local wall-clock fields are covered as well.
 */
#include "orvane/datetime.h"

#include "support/log_capture.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <gtest/gtest.h>

#include <regex>

using namespace orvane;
using framory::test::ScopedTimeZone;

namespace {

constexpr time_t july4th1600Utc = 1783180800;      // 2026-07-04 16:00:00 UTC
constexpr time_t december13th0631Utc = 1797143510; // 2026-12-13 06:31:50 UTC

} // namespace

TEST(DateTime, FormatsLocalTimeInTheProcessZone)
{
    struct Case {
        const char* zone;
        time_t instant;
        const char* expected;
    };
    const Case cases[] = {
        {"America/New_York", july4th1600Utc, "20260704_120000"},        // daylight saving
        {"America/New_York", december13th0631Utc, "20261213_013150"},   // standard time
        {"Asia/Kolkata", july4th1600Utc, "20260704_213000"},
        {"Asia/Kolkata", december13th0631Utc, "20261213_120150"},
    };
    for (const Case& c : cases) {
        ScopedTimeZone zone(c.zone);
        EXPECT_EQ(formatDateTime(c.instant, defaultDateTimeFormat), c.expected) << c.zone;
        // The three overloads must agree: time_t, system_clock and posix ptime give the same local
        // text. Without a format argument, the output matches defaultDateTimeFormat.
        EXPECT_EQ(formatDateTime(std::chrono::system_clock::from_time_t(c.instant)), c.expected) << c.zone;
        EXPECT_EQ(formatDateTime(boost::posix_time::from_time_t(c.instant)), c.expected) << c.zone;
    }
}

TEST(DateTime, FormatVariants)
{
    ScopedTimeZone zone("America/New_York");
    // %Z prints the zone abbreviation in effect at that instant.
    EXPECT_EQ(formatDateTime(july4th1600Utc, "%H:%M %Z"), "12:00 EDT");
    // A ptime before 1970 truncates toward zero.
    const boost::posix_time::ptime beforeEpoch(boost::gregorian::date(1969, 12, 31),
                                               boost::posix_time::hours(23) + boost::posix_time::minutes(59) +
                                                   boost::posix_time::seconds(59) +
                                                   boost::posix_time::milliseconds(500));
    // Half a second before the epoch truncates toward zero to the epoch itself, shown in New York
    // time as 19:00:00 on the previous day.
    EXPECT_EQ(formatDateTime(beforeEpoch, "%Y%m%d_%H%M%S"), "19691231_190000");
    // Not-a-date-time gives an empty string.
    EXPECT_EQ(formatDateTime(boost::posix_time::ptime(boost::posix_time::not_a_date_time)), "");
    // Longer than the 47 characters the buffer holds.
    EXPECT_EQ(formatDateTime(july4th1600Utc, std::string(30, 'x') + "%Y%m%d_%H%M%S%Y%m%d"), "");
    // A call with no arguments formats the current time as eight digits, an underscore and six
    // digits.
    EXPECT_TRUE(std::regex_match(formatDateTime(), std::regex(R"(\d{8}_\d{6})")));
}

TEST(DateTime, FormatDuration)
{
    struct Case {
        int64_t micros;
        const char* expected;
    };
    // Durations under one second, zero and negative durations give an empty string. Zero parts are
    // left out, so 3,603 s is 1h3s. Hours are not rolled into days, so 90,000 s is 25h.
    const Case cases[] = {
        {0, ""},
        {999'999, ""},
        {-5'000'000, ""},
        {-3'723'000'000, ""},
        {59'999'999, "59s"},
        {61'500'000, "1m1s"},
        {3'600'000'000, "1h"},
        {3'723'000'000, "1h2m3s"},
        {3'603'000'000, "1h3s"},
        {90'000'000'000, "25h"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatDuration(std::chrono::microseconds(c.micros)), c.expected) << c.micros;
}

TEST(DateTime, StartOfDayIsLocalMidnightAcrossDaylightSavingChanges)
{
    struct Case {
        const char* zone;
        time_t instant;
        time_t midnight;
    };
    const Case cases[] = {
        {"America/New_York", 1797224399, 1797138000},  // 2026-12-13 23:59:59 EST -> 00:00 EST
        {"America/New_York", 1797138000, 1797138000},  // midnight stays
        {"America/New_York", 1772985600, 1772946000},  // 2026-03-08 12:00 EDT -> 00:00 EST (before the change)
        {"America/New_York", 1793591999, 1793505600},  // 2026-11-01 22:59:59 EST -> 00:00 EDT (before the change)
        {"Asia/Kolkata", december13th0631Utc, 1797100200},  // 12:01:50 IST -> 00:00 IST
    };
    for (const Case& c : cases) {
        ScopedTimeZone zone(c.zone);
        // Midnight is found in local time, so on a change day the result uses the offset in force
        // at midnight, before the change.
        EXPECT_EQ(startOfDay(c.instant), c.midnight) << c.zone << " " << c.instant;
    }
}

TEST(DateTime, LocalWallClockTimeInsideDaylightSaving)
{
    const auto expected = std::chrono::system_clock::from_time_t(july4th1600Utc);
    {
        ScopedTimeZone zone("America/New_York");
        // Noon EDT on July 4 maps back to the 16:00 UTC instant the formatting tests start from,
        // closing the round trip.
        EXPECT_EQ(makeTimePointFromLocal(2026, 7, 4, 12, 0, 0), expected);
        EXPECT_EQ(makeTimePointFromLocal(2026, 12, 13, 1, 31, 50),
                  std::chrono::system_clock::from_time_t(december13th0631Utc));
    }
    {
        ScopedTimeZone zone("Asia/Kolkata");
        // 21:30 in Kolkata is the same UTC instant as noon in New York.
        EXPECT_EQ(makeTimePointFromLocal(2026, 7, 4, 21, 30, 0), expected);
    }
}
