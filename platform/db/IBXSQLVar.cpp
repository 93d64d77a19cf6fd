/*
 * Holds one column's or parameter's value in one of several forms chosen by m_kind: an exact
 * integer with its own decimal scale, a double, text, a date-time kept as a double, a 0/1 boolean,
 * or a BLOB id that the owning statement reads on first use. Each getter converts from the form
 * held, and each setter clears the other forms first. Exact decimals change scale through Rescale,
 * so NUMERIC values are rounded only when digits are dropped. Text is tried as an exact decimal
 * before floating point, and dates are parsed from a few fixed layouts. Conversion failures raise
 * IBClientError quoting the text.
 */
#include "platform/db/IBXSQLVar.h"

#include "platform/base/NumberText.h"
#include "platform/base/Text.h"
#include "platform/db/IBError.h"
#include "platform/db/IBSQL.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace orv::platform::db {

using base::TDateTime;

namespace {

std::int64_t Pow10(int n)
{
    std::int64_t p = 1;
    // Callers keep n at 18 or below, so the power fits in an int64.
    while (n-- > 0)
        p *= 10;
    return p;
}

// Rescales an exact decimal, rounding half away from zero when digits drop.
std::int64_t Rescale(std::int64_t value, int fromScale, int toScale)
{
    if (fromScale == toScale)
        return value;
    // Going to a smaller scale adds digits: 5 at scale 0 becomes 500 at scale -2, after checking
    // the product cannot overflow.
    if (fromScale > toScale) {
        int shift = fromScale - toScale;
        if (shift > 18)
            IBClientError("Numeric overflow");
        std::int64_t p = Pow10(shift);
        if (value > std::numeric_limits<std::int64_t>::max() / p || value < std::numeric_limits<std::int64_t>::min() / p)
            IBClientError("Numeric overflow");
        return value * p;
    }
    int shift = toScale - fromScale;
    if (shift > 18)
        return 0;
    std::int64_t p = Pow10(shift);
    std::int64_t q = value / p;
    std::int64_t r = value % p;
    // Rounds half away from zero. 12345 at scale -2 to scale 0 gives q 123 and r 45; 90 < 100, so
    // the result is 123. 12350 gives r 50; 100 >= 100, so the result is 124. -12350 gives r -50,
    // so the result is -124.
    if (r * 2 >= p)
        ++q;
    else if (r * 2 <= -p)
        --q;
    return q;
}

std::int64_t RoundToInt64(double v)
{
    double r = std::round(v);
    // The bounds are ±2^63 with the top excluded, since 2^63 does not fit; NaN fails both
    // comparisons and throws too.
    if (!(r >= -9.2233720368547758e18 && r < 9.2233720368547758e18))
        IBClientError("Numeric overflow");
    return static_cast<std::int64_t>(r);
}

std::string ScaledToString(std::int64_t value, int scale)
{
    bool negative = value < 0;
    // Work on the magnitude as unsigned so INT64_MIN survives.
    std::uint64_t mag = negative ? (~static_cast<std::uint64_t>(value) + 1) : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(mag);
    if (scale < 0) {
        size_t frac = static_cast<size_t>(-scale);
        // Pads with zeros so one digit stands before the point: 5 at scale -2 becomes "005", then
        // "0.05".
        if (digits.size() <= frac)
            digits.insert(0, frac - digits.size() + 1, '0');
        digits.insert(digits.size() - frac, 1, '.');
    } else if (scale > 0) {
        // A positive scale appends zeros: 12 at scale 2 becomes "1200".
        digits.append(static_cast<size_t>(scale), '0');
    }
    return negative ? "-" + digits : digits;
}

std::string DoubleToString(double v)
{
    return base::NumberText(v);
}

std::string Pad(int v, int width)
{
    std::string s = std::to_string(v);
    return s.size() < static_cast<size_t>(width) ? std::string(width - s.size(), '0') + s : s;
}

std::string DateTimeToString(TDateTime v, int sqlType)
{
    std::string date, time;
    if (sqlType != SQLTime) {
        base::DateParts d = base::DecodeDate(v);
        date = Pad(d.year, 4) + "-" + Pad(d.month, 2) + "-" + Pad(d.day, 2);
        if (sqlType == SQLDate)
            return date;
    }
    base::TimeParts t = base::DecodeTime(v);
    time = Pad(t.hour, 2) + ":" + Pad(t.minute, 2) + ":" + Pad(t.second, 2);
    // Milliseconds are written only when they are not zero.
    if (t.msec != 0)
        time += "." + Pad(t.msec, 3);
    if (sqlType == SQLTime)
        return time;
    return date + " " + time;
}

// noreturn lets callers use NotA on paths that would otherwise need a return value.
[[noreturn]] void NotA(const std::string& what, const std::string& text)
{
    IBClientError("'" + text + "' is not a valid " + what);
}

// Decimal text to an exact scaled integer; accepts '.' or ',' as the point.
bool ParseDecimal(std::string_view s, std::int64_t& value, int& scale)
{
    size_t i = 0;
    bool negative = false;
    // Worked example: "-12,50" gives mag 1250, four digits and frac 2, so value -1250 at scale -2.
    // A second separator, an exponent or a blank returns false, and the caller then tries
    // ParseDouble.
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    std::uint64_t mag = 0;
    int digits = 0, frac = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if ((c == '.' || c == ',') && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            // The cap of 18 digits keeps the magnitude below 10^18, so the negation at the end
            // fits in an int64.
            if (mag > (std::numeric_limits<std::uint64_t>::max() - 9) / 10 || digits >= 18)
                return false;
            mag = mag * 10 + static_cast<unsigned>(c - '0');
            ++digits;
            if (point)
                ++frac;
        } else {
            return false;
        }
    }
    if (digits == 0)
        return false;
    value = negative ? -static_cast<std::int64_t>(mag) : static_cast<std::int64_t>(mag);
    scale = -frac;
    return true;
}

double ParseDouble(const std::string& text)
{
    std::string s = base::Trim(text);
    // Commas become points, so "1,5" reads as 1.5.
    for (char& c : s)
        if (c == ',')
            c = '.';
    double v = 0;
    if (!base::ParseNumber(s, v))
        NotA("floating point value", text);
    return v;
}

// "YYYY-MM-DD[ HH:MM[:SS[.mmm]]]", "DD.MM.YYYY[ ...]" or a bare time "HH:MM[:SS]".
TDateTime ParseDateTime(const std::string& text)
{
    std::string s = base::Trim(text);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0;
    int used = 0;
    TDateTime date = 0;
    std::string rest;
    // %n records how many characters the date used, so the rest can hold a time. The ISO layout is
    // tried before the dotted one.
    if (std::sscanf(s.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &used) == 3
        || std::sscanf(s.c_str(), "%2d.%2d.%4d%n", &d, &mo, &y, &used) == 3) {
        if (!base::IsValidDate(y, mo, d))
            NotA("date", text);
        date = base::EncodeDate(y, mo, d);
        rest = base::Trim(s.substr(used));
        // An ISO 'T' between the date and the time is accepted.
        if (!rest.empty() && (rest[0] == 'T' || rest[0] == 't'))
            rest.erase(0, 1);
        if (rest.empty())
            return date;
    } else {
        // A bare time leaves the date at 0, so the result is only the fraction of a day.
        rest = s;
    }
    int n = std::sscanf(rest.c_str(), "%2d:%2d%n", &h, &mi, &used);
    if (n != 2)
        NotA("date and time", text);
    std::string tail = rest.substr(used);
    if (!tail.empty()) {
        char frac[8] = {};
        int used2 = 0;
        if (std::sscanf(tail.c_str(), ":%2d%n", &sec, &used2) != 1)
            NotA("date and time", text);
        tail = tail.substr(used2);
        if (!tail.empty()) {
            // The fraction must end the text and has at most three digits.
            if (std::sscanf(tail.c_str(), ".%3[0-9]%n", frac, &used2) != 1 || static_cast<size_t>(used2) != tail.size())
                NotA("date and time", text);
            std::string f = frac;
            // Pads to milliseconds: ".5" becomes "500", so 7:05:03.5 gives 500 ms.
            f.append(3 - f.size(), '0');
            ms = std::stoi(f);
        }
    }
    if (!base::IsValidTime(h, mi, sec, ms))
        NotA("date and time", text);
    TDateTime time = base::EncodeTime(h, mi, sec, ms);
    // For a date below zero the time is subtracted, so the time part moves away from zero as the
    // date part does.
    return date < 0 ? date - time : date + time;
}

} // namespace

void TIBXSQLVAR::LoadBlob() const
{
    // Only a BLOB id needs loading. Afterwards the kind is Text, so the BLOB is read once; the
    // mutable fields let const getters do this.
    if (m_kind != Kind::BlobId)
        return;
    if (!m_owner)
        IBClientError("BLOB value is no longer available");
    m_text = m_owner->ReadBlob(m_blobId);
    m_kind = Kind::Text;
}

std::string TIBXSQLVAR::AsString() const
{
    switch (m_kind) {
    case Kind::Null: return {};
    case Kind::Integer: return ScaledToString(m_int, m_valueScale);
    case Kind::Double: return DoubleToString(m_double);
    case Kind::Text: return m_text;
    case Kind::DateTime: return DateTimeToString(m_double, m_sqlType);
    case Kind::Boolean: return m_int ? "True" : "False";
    case Kind::BlobId: LoadBlob(); return m_text;
    }
    return {};
}

std::int64_t TIBXSQLVAR::AsInt64() const
{
    return AsScaled(0);
}

int TIBXSQLVAR::AsInteger() const
{
    std::int64_t v = AsInt64();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        IBClientError("Integer overflow in \"" + m_name + "\"");
    return static_cast<int>(v);
}

std::int64_t TIBXSQLVAR::AsScaled(int scale) const
{
    switch (m_kind) {
    case Kind::Null: return 0;
    // Integers convert through their own stored scale, not through the declared Scale().
    case Kind::Integer: return Rescale(m_int, m_valueScale, scale);
    case Kind::Boolean: return Rescale(m_int, 0, scale);
    case Kind::Double:
    // Scales by 10^-scale and rounds half away from zero: 2.5 at scale 0 gives 3.
    case Kind::DateTime: return RoundToInt64(m_double * std::pow(10.0, -scale));
    case Kind::Text:
    case Kind::BlobId: {
        std::string text = base::Trim(AsString());
        std::int64_t v = 0;
        int s = 0;
        // Text takes the exact path when it can: "123.456" at scale -2 gives 12346.
        if (ParseDecimal(text, v, s))
            return Rescale(v, s, scale);
        return RoundToInt64(ParseDouble(text) * std::pow(10.0, -scale));
    }
    }
    return 0;
}

double TIBXSQLVAR::AsDouble() const
{
    switch (m_kind) {
    case Kind::Null: return 0;
    // Dividing by 10^-scale turns 12345 at scale -2 into 123.45.
    case Kind::Integer: return static_cast<double>(m_int) / std::pow(10.0, -m_valueScale);
    case Kind::Boolean: return static_cast<double>(m_int);
    case Kind::Double:
    case Kind::DateTime: return m_double;
    case Kind::Text:
    case Kind::BlobId: return ParseDouble(AsString());
    }
    return 0;
}

TDateTime TIBXSQLVAR::AsDateTime() const
{
    switch (m_kind) {
    case Kind::Null: return 0;
    case Kind::DateTime:
    case Kind::Double: return m_double;
    case Kind::Integer:
    // Numbers read as dates count days through AsDouble.
    case Kind::Boolean: return AsDouble();
    case Kind::Text:
    case Kind::BlobId: return ParseDateTime(AsString());
    }
    return 0;
}

bool TIBXSQLVAR::AsBoolean() const
{
    switch (m_kind) {
    case Kind::Null: return false;
    case Kind::Boolean:
    case Kind::Integer: return m_int != 0;
    case Kind::Double:
    case Kind::DateTime: return m_double != 0;
    case Kind::Text:
    case Kind::BlobId: {
        std::string s = base::UpperCase(base::Trim(AsString()));
        if (s == "TRUE" || s == "T" || s == "Y" || s == "YES" || s == "1")
            return true;
        // Blank text reads as false; any other word outside both lists raises an error.
        if (s == "FALSE" || s == "F" || s == "N" || s == "NO" || s == "0" || s.empty())
            return false;
        NotA("Boolean value", AsString());
    }
    }
    return false;
}

void TIBXSQLVAR::Clear()
{
    m_kind = Kind::Null;
    m_text.clear();
    m_int = 0;
    m_double = 0;
}

void TIBXSQLVAR::SetAsString(std::string value)
{
    Clear();
    m_kind = Kind::Text;
    m_text = std::move(value);
}

void TIBXSQLVAR::SetAsDouble(double value)
{
    // The check runs before Clear, so a rejected value leaves the old one in place.
    if (!std::isfinite(value))
        IBClientError("Invalid floating point value for \"" + m_name + "\"");
    Clear();
    m_kind = Kind::Double;
    m_double = value;
}

void TIBXSQLVAR::SetAsDateTime(TDateTime value)
{
    if (!std::isfinite(value))
        IBClientError("Invalid date value for \"" + m_name + "\"");
    Clear();
    m_kind = Kind::DateTime;
    m_double = value;
}

void TIBXSQLVAR::SetAsBoolean(bool value)
{
    Clear();
    m_kind = Kind::Boolean;
    m_int = value ? 1 : 0;
}

void TIBXSQLVAR::Assign(const TIBXSQLVAR& source)
{
    if (&source == this)
        return;
    // Loading first means the copy holds text, never a BLOB id, because the source's owner and id
    // are not copied.
    source.LoadBlob();
    m_kind = source.m_kind;
    m_int = source.m_int;
    m_valueScale = source.m_valueScale;
    m_double = source.m_double;
    m_text = source.m_text;
}

void TIBXSQLVAR::SetAsScaled(std::int64_t value, int scale)
{
    // Clear empties the text; the scale is set after it so the value keeps its own scale.
    Clear();
    m_kind = Kind::Integer;
    m_int = value;
    m_valueScale = scale;
}

} // namespace orv::platform::db
