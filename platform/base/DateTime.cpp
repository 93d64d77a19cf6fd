/*
 * Converts between calendar parts and TDateTime day numbers, counting days from year 1 on the
 * proleptic Gregorian calendar and shifting by kDateDelta so that day 0 falls on the TDateTime
 * epoch. Decoding walks back through 400-, 100-, 4- and 1-year cycles. Out-of-range values decode
 * to zeros rather than failing. Now and Today read the local clock.
 */
#include "platform/base/DateTime.h"

#include "platform/base/Exception.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace orv::platform::base {

namespace {

// Days from 0001-01-01 (day 1) to 1899-12-30, as proleptic Gregorian.
constexpr long long kDateDelta = 693594;

const int kMonthDays[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

constexpr double kMsecPerDay = 86400000.0;

} // namespace

bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    return kMonthDays[IsLeapYear(year) ? 1 : 0][month - 1];
}

bool IsValidDate(int year, int month, int day)
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1
           && day <= DaysInMonth(year, month);
}

bool IsValidTime(int hour, int minute, int second, int msec)
{
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60
           && msec >= 0 && msec < 1000;
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result)
{
    if (!IsValidDate(year, month, day))
        return false;
    // Days before the month within the year, plus the day, plus the days of all whole years before
    // it. For 1900-01-01: 1 + 1899·365 + 474 − 18 + 4 = 693596, minus kDateDelta gives 2.
    long long days = 0;
    for (int m = 1; m < month; ++m)
        days += DaysInMonth(year, m);
    long long y = year - 1;
    days += day + y * 365 + y / 4 - y / 100 + y / 400;
    result = static_cast<double>(days - kDateDelta);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime result = 0;
    if (!TryEncodeDate(year, month, day, result))
        throw Exception("Invalid argument to date encode");
    return result;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    if (!IsValidTime(hour, minute, second, msec))
        throw Exception("Invalid argument to time encode");
    return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / kMsecPerDay;
}

DateParts DecodeDate(TDateTime value)
{
    // The integral part is the day, also before 1899-12-30 (-1.25 is
    // 1899-12-29 06:00), as day numbers are stored.
    // Out-of-range day numbers (years outside 1..9999, NaN) decode to zeros
    // rather than overflowing the conversion below.
    if (!(value > -kDateDelta - 1.0 && value < 2958466.0))
        return DateParts{0, 0, 0};
    long long t = static_cast<long long>(std::trunc(value)) + kDateDelta;
    DateParts r;
    if (t <= 0 || t > 3652059) {
        r.year = 0;
        r.month = 0;
        r.day = 0;
        return r;
    }
    // Zero-based day count from year 1.
    t -= 1;
    constexpr long long D1 = 365, D4 = D1 * 4 + 1, D100 = D4 * 25 - 1, D400 = D100 * 4 + 1;
    long long y = 1;
    while (t >= D400) {
        t -= D400;
        y += 400;
    }
    long long i = t / D100, d = t % D100;
    // i reaches 4 only on the last day of a 400-year cycle, which belongs to the fourth century;
    // the same holds for the last day of a leap year in the 1-year step below.
    if (i == 4) {
        i = 3;
        d += D100;
    }
    y += i * 100;
    i = d / D4;
    d = d % D4;
    y += i * 4;
    i = d / D1;
    d = d % D1;
    if (i == 4) {
        i = 3;
        d += D1;
    }
    // Trace for value 2: t 693595 → 4 cycles of 400 (y 1601, rest 109207) → 2 centuries (y 1801,
    // rest 36159) → 24 four-year groups (y 1897, rest 1095) → 3 years (y 1900, rest 0), giving
    // January 1.
    y += i;
    int year = static_cast<int>(y);
    int month = 1;
    while (d >= DaysInMonth(year, month)) {
        d -= DaysInMonth(year, month);
        ++month;
    }
    r.year = year;
    r.month = month;
    r.day = static_cast<int>(d) + 1;
    return r;
}

TimeParts DecodeTime(TDateTime value)
{
    if (!std::isfinite(value))
        return TimeParts{};
    // fabs makes a negative value read its fraction as a positive time, so −1.25 yields 06:00.
    double frac = std::fabs(value - std::trunc(value));
    long long ms = std::llround(frac * kMsecPerDay);
    // Rounding a fraction just under 1 could give 86400000 ms; this clamps it to 23:59:59.999
    // instead of hour 24.
    if (ms >= static_cast<long long>(kMsecPerDay))
        ms = static_cast<long long>(kMsecPerDay) - 1;
    TimeParts r;
    r.msec = static_cast<int>(ms % 1000);
    ms /= 1000;
    r.second = static_cast<int>(ms % 60);
    ms /= 60;
    r.minute = static_cast<int>(ms % 60);
    r.hour = static_cast<int>(ms / 60);
    return r;
}

int DayOfWeek(TDateTime value)
{
    long long d = static_cast<long long>(std::trunc(value)) + kDateDelta;
    // 0001-01-01 (d = 1) was a Monday.
    return static_cast<int>(((d % 7) + 7) % 7) + 1;
}

TDateTime Now()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    auto now = std::chrono::system_clock::now();
    int ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    // Date and time are built from the local calendar fields, with milliseconds taken from the
    // system clock.
    return EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday)
           + EncodeTime(tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
}

TDateTime Today()
{
    // Truncation drops the time of day.
    return std::trunc(Now());
}

} // namespace orv::platform::base
