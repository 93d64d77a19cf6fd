#pragma once

// Date-time values are days since 1899-12-30 held in a double: the integral
// part is the day, the fraction the time of day. Scripts, streams and the
// database layer all exchange this one representation.

namespace orv::platform::base {

using TDateTime = double;

struct DateParts
{
    int year = 1899, month = 12, day = 30;
};

struct TimeParts
{
    int hour = 0, minute = 0, second = 0, msec = 0;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);
bool IsValidTime(int hour, int minute, int second, int msec);

// Throw Exception on an invalid date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);

DateParts DecodeDate(TDateTime value);
TimeParts DecodeTime(TDateTime value);

// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime value);

TDateTime Now();
TDateTime Today();

} // namespace orv::platform::base
