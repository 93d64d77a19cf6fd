/*
 * Pins the date arithmetic of TDateTime: a whole number counts days from 1899-12-30 as day 0, and
 * the fraction is the time of day, also for negative values. It covers the year range 1 to 9999,
 * millisecond precision, and the refusal of impossible dates and times.
 */
#include "platform/base/DateTime.h"
#include "platform/base/Exception.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orv::platform::base;

TEST(DateTime, DayNumbersMatchTheStoredEpoch)
{
    struct Case { int y, m, d; double day; } cases[] = {
        {1899, 12, 30, 0}, {1899, 12, 29, -1}, {1900, 1, 1, 2}, {1900, 3, 1, 61},
        {2000, 2, 29, 36585}, {2026, 12, 14, 46370}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.day);
        // A fraction of 0.75 is added away from zero so decoding must ignore the time part: for
        // day -1, DecodeDate receives -1.75 and must still give 29 December 1899.
        DateParts p = DecodeDate(c.day >= 0 ? c.day + 0.75 : c.day - 0.75);
        EXPECT_EQ(p.year, c.y);
        EXPECT_EQ(p.month, c.m);
        EXPECT_EQ(p.day, c.d);
    }
}

TEST(DateTime, NegativeValuesKeepTheirDayAndTime)
{
    // The fraction of a negative value is read as its magnitude: -1.25 is 29 December 1899 at
    // 6:00, not 18:00 of the day before.
    DateParts p = DecodeDate(-1.25);
    EXPECT_EQ(p.day, 29);
    TimeParts t = DecodeTime(-1.25);
    EXPECT_EQ(t.hour, 6);
}

TEST(DateTime, TimeRoundTripsToTheMillisecond)
{
    TDateTime v = EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 59, 999);
    TimeParts t = DecodeTime(v);
    EXPECT_EQ(t.hour, 23);
    EXPECT_EQ(t.minute, 59);
    EXPECT_EQ(t.second, 59);
    EXPECT_EQ(t.msec, 999);
    EXPECT_EQ(DecodeDate(v).day, 29);
}

TEST(DateTime, InvalidPartsAreRefused)
{
    // Values outside the pinned range, infinite magnitudes and NaN decode to year 0 instead of
    // throwing.
    for (double v : {1e300, -1e300, 2958466.0, -693595.0, std::nan("")}) {
        DateParts p = DecodeDate(v);
        EXPECT_EQ(p.year, 0) << v;
    }
    EXPECT_THROW(EncodeDate(2023, 2, 29), Exception);
    EXPECT_THROW(EncodeDate(2023, 13, 1), Exception);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), Exception);
    // DayOfWeek counts Sunday as 1, so a Monday is 2.
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 14)), 2); // a Monday
}
