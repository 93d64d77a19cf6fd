// Date and time functions of the SYSTEM library.
#include "script/SysLib.h"

#include "platform/base/DateTime.h"
#include "platform/base/Text.h"

#include <cmath>
#include <cstdio>

namespace orv::script::syslib {

namespace base = platform::base;

namespace {

using Args = TEvalFuncArgs;
using Info = TEvalCallInfo;
using Value = TEvalValue;

constexpr double FirstDay = -693593;  // 0001-01-01
constexpr double LastDay = 2958465;   // 9999-12-31
constexpr const char* DateRange = "Date out of range";
// This is what DTOC returns for the empty date 0.
constexpr const char* EmptyDateText = "  .  .    ";

// Day numbers beyond the calendar are refused before they reach the
// calendar arithmetic.
base::DateParts Parts(double d)
{
    // The test is written negated so that NaN is refused as well. The bound LastDay + 1 admits the
    // time fraction of the last day.
    if (!(d >= FirstDay && d < LastDay + 1))
        throw E_Eval(DateRange);
    return base::DecodeDate(d);
}

std::string TimeText(double t)
{
    base::TimeParts p = base::DecodeTime(t);
    char buf[16];
    // Each part is written as two digits, for example 09:05:03.
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.hour, p.minute, p.second);
    return buf;
}

[[noreturn]] void NotADate(const std::string& s)
{
    throw platform::base::Exception("'" + s + "' is not a valid date");
}

// Reads s in the order of the short date format (day, month, year as the
// format names them) with the format's separator; a missing year is this
// year, a year of one or two digits the nearest one within fifty years.
double ParseDate(const std::string& s)
{
    const std::string& fmt = EvalSettings().ShortDateFormat;
    std::string order;
    char sep = 0;
    // The order is taken from the first occurrence of each letter d, m and y, in any case. The
    // separator is the first other character that is not a blank. For example, "dd.MM.yyyy" gives
    // "dmy" and '.'.
    for (char c : fmt) {
        char l = base::LowerChar(c);
        if (l == 'd' || l == 'm' || l == 'y') {
            if (order.find(l) == std::string::npos)
                order += l;
        } else if (!sep && c != ' ') {
            sep = c;
        }
    }
    // A format that lacks one of the three letters falls back to "dmy".
    if (order.size() != 3)
        order = "dmy";
    int values[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int count = 0;
    size_t i = 0, n = s.size();
    auto skipBlanks = [&] {
        while (i < n && s[i] == ' ')
            ++i;
    };
    for (;;) {
        skipBlanks();
        // Every part must start with a digit; empty text, a non-digit, or a fourth part is
        // refused.
        if (count == 3 || i >= n || s[i] < '0' || s[i] > '9')
            NotADate(s);
        int64_t v = 0;
        int len = 0;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            // Only the first 9 digits are accumulated so the value fits in an int. Longer numbers
            // are refused below.
            if (len < 9)
                v = v * 10 + (s[i] - '0');
            ++len, ++i;
        }
        if (len > 9)
            NotADate(s);
        values[count] = int(v);
        digits[count] = len;
        ++count;
        skipBlanks();
        if (i >= n)
            break;
        // Blanks may surround the separator, but any other character is refused.
        if (s[i] != sep)
            NotADate(s);
        ++i;
    }
    int day = 0, month = 0, year = 0, yearDigits = 0;
    base::DateParts today = base::DecodeDate(base::Today());
    if (count < 2)
        NotADate(s);
    // Two numbers: the year is left out, the other two keep their order.
    int k = 0;
    for (char part : order) {
        // With two numbers the year slot is skipped, so "5.3" under "dmy" gives day 5 and month 3.
        if (part == 'y' && count == 2)
            continue;
        int v = values[k];
        if (part == 'd')
            day = v;
        else if (part == 'm')
            month = v;
        else
            year = v, yearDigits = digits[k];
        ++k;
    }
    if (count == 2) {
        year = today.year;
    } else if (yearDigits <= 2) {
        year += today.year / 100 * 100;
        if (year < today.year - 50)
            year += 100;
        else if (year >= today.year + 50)
            year -= 100;
    }
    double result = 0;
    // Impossible combinations, such as month 13, are refused here.
    if (!base::TryEncodeDate(year, month, day, result))
        NotADate(s);
    return result;
}

} // namespace

void AddDateFunctions(TEvalObjVMT& d)
{
    AddFunction(d, "DATE", [](Args&, Info&, Value& r) { r = Value::FromDate(base::Today()); });
    AddFunction(d, "TIME", [](Args&, Info&, Value& r) { r = Value::FromString(TimeText(base::Now())); });
    AddFunction(d, "SECONDS", [](Args&, Info&, Value& r) {
        double now = base::Now();
        // The fraction of the current day times 86400, truncated, gives whole seconds since
        // midnight.
        r = Value::FromNumber(std::trunc((now - std::trunc(now)) * 86400));
    });
    AddFunction(d, "SECTOTIME", [](Args& a, Info&, Value& r) {
        double t = FloatArg(a, 0) / 86400;
        // Infinite or NaN seconds are refused before they reach DecodeTime.
        if (!std::isfinite(t))
            throw E_Eval(DateRange);
        r = Value::FromString(TimeText(t));
    });
    AddFunction(d, "DTOS", [](Args& a, Info&, Value& r) {
        double v = DateArg(a, 0);
        // Date 0 is the empty date, which gives eight blanks.
        if (v == 0) {
            r = Value::FromString(std::string(8, ' '));
            return;
        }
        base::DateParts p = Parts(v);
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d%02d%02d", p.year, p.month, p.day);
        r = Value::FromString(buf);
    });
    AddFunction(d, "DTOC", [](Args& a, Info&, Value& r) {
        double v = DateArg(a, 0);
        if (v == 0) {
            r = Value::FromString(EmptyDateText);
            return;
        }
        // Parts is called only for its range check; the parts themselves are not used.
        Parts(v);
        r = Value::FromString(EvalDateToText(v));
    });
    AddFunction(d, "CTOD", [](Args& a, Info&, Value& r) {
        const std::string& s = StrArg(a, 0);
        // Blank text gives the empty date 0, while unreadable text throws.
        r = Value::FromDate(base::Trim(s).empty() ? 0 : ParseDate(s));
    });
    AddFunction(d, "YEAR", [](Args& a, Info&, Value& r) { r = Value::FromNumber(Parts(DateArg(a, 0)).year); });
    AddFunction(d, "MONTH", [](Args& a, Info&, Value& r) { r = Value::FromNumber(Parts(DateArg(a, 0)).month); });
    AddFunction(d, "DAY", [](Args& a, Info&, Value& r) { r = Value::FromNumber(Parts(DateArg(a, 0)).day); });
}

} // namespace orv::script::syslib
