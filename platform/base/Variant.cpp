/*
 * Implements fixed-point TBcd and TVariant's conversions and comparisons. A TBcd is an int64 Value
 * in units of 10^-Scale, with Scale from 0 to 18. Its operations check the scale and throw
 * Exception on overflow. TVariant reads m_int with m_scale, m_double or m_text, chosen by its type
 * tag. Each As* method converts from whatever is stored, going through TBcd for exact numbers and
 * numeric strings, and throws for types it cannot take. VarCompare combines both to order mixed
 * values.
 */
#include "platform/base/Variant.h"

#include "platform/base/Exception.h"
#include "platform/base/FormatText.h"
#include "platform/base/Text.h"

#include <cmath>
#include <limits>

namespace orv::platform::base {

namespace {

// Covers 10^0 through 10^18, so any scale that passes CheckScale indexes it safely.
constexpr std::int64_t kPow10[] = {1,
                                   10,
                                   100,
                                   1000,
                                   10000,
                                   100000,
                                   1000000,
                                   10000000,
                                   100000000,
                                   1000000000,
                                   10000000000LL,
                                   100000000000LL,
                                   1000000000000LL,
                                   10000000000000LL,
                                   100000000000000LL,
                                   1000000000000000LL,
                                   10000000000000000LL,
                                   100000000000000000LL,
                                   1000000000000000000LL};

void CheckScale(int scale)
{
    if (scale < 0 || scale > 18)
        throw Exception("Invalid numeric scale " + std::to_string(scale));
}

[[noreturn]] void Overflow()
{
    throw Exception("Numeric value is out of range");
}

} // namespace

double TBcd::ToDouble() const
{
    CheckScale(Scale);
    return static_cast<double>(Value) / static_cast<double>(kPow10[Scale]);
}

std::string TBcd::ToString() const
{
    CheckScale(Scale);
    bool negative = Value < 0;
    // Magnitude as unsigned so that the smallest int64 has one.
    unsigned long long mag = negative ? 0ULL - static_cast<unsigned long long>(Value)
                                      : static_cast<unsigned long long>(Value);
    std::string digits = std::to_string(mag);
    if (Scale > 0) {
        // Pads so that a digit always stands before the point. Value -5 at Scale 2 gives "5", then
        // "005", then "0.05", then "-0.05".
        if (static_cast<int>(digits.size()) <= Scale)
            digits.insert(0, Scale + 1 - digits.size(), '0');
        digits.insert(digits.size() - Scale, ".");
    }
    return negative ? "-" + digits : digits;
}

TBcd TBcd::Rescaled(int scale) const
{
    CheckScale(scale);
    CheckScale(Scale);
    TBcd r{Value, scale};
    if (scale > Scale) {
        std::int64_t f = kPow10[scale - Scale];
        if (Value > std::numeric_limits<std::int64_t>::max() / f
            || Value < std::numeric_limits<std::int64_t>::min() / f)
            Overflow();
        r.Value = Value * f;
    } else if (scale < Scale) {
        std::int64_t f = kPow10[Scale - scale];
        std::int64_t q = Value / f, rem = Value % f;
        // Rounds half away from zero. 125 at scale 2 taken to scale 1 gives q 12 and rem 5; since
        // 5 * 2 >= 10, q becomes 13. -125 gives -13 the same way. rem * 2 cannot overflow, because
        // |rem| < 10^18.
        if (rem * 2 >= f)
            ++q;
        else if (rem * 2 <= -f)
            --q;
        r.Value = q;
    }
    return r;
}

TBcd TBcd::FromDouble(double value, int scale)
{
    CheckScale(scale);
    // NaN, infinities and results at or beyond the bounds throw before the cast to int64.
    double scaled = std::round(value * static_cast<double>(kPow10[scale]));
    if (!std::isfinite(scaled) || scaled >= 9.2233720368547758e18 || scaled <= -9.2233720368547758e18)
        Overflow();
    return TBcd{static_cast<std::int64_t>(scaled), scale};
}

// Accepts an optional sign, digits and at most one point, written as '.' or DecimalSeparator().
// result is untouched on failure. "-1.50" gives Value -150 at Scale 2, keeping the trailing zero.
// A lone sign or point fails, because no digit was seen.
bool TBcd::TryParse(std::string_view text, TBcd& result)
{
    std::string s = Trim(text);
    size_t pos = 0;
    bool negative = false;
    if (pos < s.size() && (s[pos] == '-' || s[pos] == '+'))
        negative = s[pos++] == '-';
    unsigned long long mag = 0;
    int scale = 0, digits = 0;
    bool point = false;
    for (; pos < s.size(); ++pos) {
        char c = s[pos];
        if (c == '.' || c == DecimalSeparator()) {
            if (point)
                return false;
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
        // Stops before mag * 10 + 9 could pass the int64 maximum, so the negation below always
        // fits. It also rejects a 19th fraction digit.
        if (mag > (9223372036854775807ULL - 9) / 10 || scale >= 18)
            return false;
        mag = mag * 10 + static_cast<unsigned>(c - '0');
        ++digits;
        if (point)
            ++scale;
    }
    if (digits == 0)
        return false;
    result.Value = negative ? -static_cast<std::int64_t>(mag) : static_cast<std::int64_t>(mag);
    result.Scale = scale;
    return true;
}

int TBcd::Compare(const TBcd& other) const
{
    int scale = std::max(Scale, other.Scale);
    try {
        std::int64_t a = Rescaled(scale).Value, b = other.Rescaled(scale).Value;
        return a < b ? -1 : (a > b ? 1 : 0);
    } catch (const Exception&) {
        double a = ToDouble(), b = other.ToDouble();
        return a < b ? -1 : (a > b ? 1 : 0);
    }
}

// Each factory builds through the constructor for its payload, then overwrites the type tag with
// its own.
TVariant TVariant::Null()
{
    TVariant v;
    v.m_type = TVarType::Null;
    return v;
}

TVariant TVariant::Smallint(int value)
{
    TVariant v(value);
    v.m_type = TVarType::Smallint;
    return v;
}

TVariant TVariant::Date(TDateTime value)
{
    TVariant v(value);
    v.m_type = TVarType::Date;
    return v;
}

TVariant TVariant::Currency(TBcd value)
{
    // Currency is always stored at scale 4, with finer values rounded through Rescaled.
    TVariant v(value.Rescaled(4));
    v.m_type = TVarType::Currency;
    return v;
}

TVariant TVariant::Bytes(std::string bytes)
{
    TVariant v(std::move(bytes));
    v.m_type = TVarType::Bytes;
    return v;
}

bool TVariant::IsNumeric() const
{
    switch (m_type) {
    case TVarType::Smallint:
    case TVarType::Integer:
    case TVarType::Int64:
    case TVarType::Double:
    case TVarType::Currency:
    case TVarType::Bcd:
        return true;
    default:
        return false;
    }
}

const char* TVariant::TypeName(TVarType type)
{
    switch (type) {
    case TVarType::Empty: return "Empty";
    case TVarType::Null: return "Null";
    case TVarType::Smallint: return "Smallint";
    case TVarType::Integer: return "Integer";
    case TVarType::Double: return "Double";
    case TVarType::Currency: return "Currency";
    case TVarType::Date: return "Date";
    case TVarType::Boolean: return "Boolean";
    case TVarType::Int64: return "Int64";
    case TVarType::String: return "String";
    case TVarType::Bcd: return "FMTBcd";
    case TVarType::Bytes: return "Array Byte";
    }
    return "Unknown";
}

void TVariant::ConversionError(TVarType to) const
{
    throw Exception(std::string("Could not convert variant of type (") + TypeName(m_type)
                    + ") into type (" + TypeName(to) + ")");
}

// Doubles and dates round half away from zero. Exact numbers and numeric strings round through
// TBcd, so "2.5" gives 3. Any other type, or an unparsable string, ends in ConversionError, which
// throws.
std::int64_t TVariant::AsInt64() const
{
    switch (m_type) {
    case TVarType::Smallint:
    case TVarType::Integer:
    case TVarType::Int64:
    case TVarType::Boolean:
        return m_int;
    case TVarType::Double:
    case TVarType::Date: {
        double r = std::round(m_double);
        if (!std::isfinite(r) || r >= 9.2233720368547758e18 || r < -9.2233720368547758e18)
            Overflow();
        return static_cast<std::int64_t>(r);
    }
    case TVarType::Currency:
    case TVarType::Bcd:
        return TBcd{m_int, m_scale}.Rescaled(0).Value;
    case TVarType::String: {
        TBcd b;
        if (TBcd::TryParse(m_text, b))
            return b.Rescaled(0).Value;
        break;
    }
    default:
        break;
    }
    ConversionError(TVarType::Int64);
}

int TVariant::AsInteger() const
{
    // A string must carry no point, so "2.0" (scale 1) throws here although AsInt64 accepts it.
    if (m_type == TVarType::String) {
        TBcd b;
        if (!TBcd::TryParse(m_text, b) || b.Scale != 0)
            throw Exception("'" + m_text + "' is not a valid integer value");
    }
    std::int64_t v = AsInt64();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        Overflow();
    return static_cast<int>(v);
}

double TVariant::AsDouble() const
{
    switch (m_type) {
    case TVarType::Smallint:
    case TVarType::Integer:
    case TVarType::Int64:
    case TVarType::Boolean:
        return static_cast<double>(m_int);
    case TVarType::Double:
    case TVarType::Date:
        return m_double;
    case TVarType::Currency:
    case TVarType::Bcd:
        return TBcd{m_int, m_scale}.ToDouble();
    case TVarType::String: {
        double d = 0;
        if (TryStrToFloat(m_text, d))
            return d;
        throw Exception("'" + m_text + "' is not a valid floating point value");
    }
    default:
        break;
    }
    ConversionError(TVarType::Double);
}

// Any non-zero number is true. Strings must be "True" or "False" in any case. Dates and all other
// types throw.
bool TVariant::AsBoolean() const
{
    switch (m_type) {
    case TVarType::Smallint:
    case TVarType::Integer:
    case TVarType::Int64:
    case TVarType::Boolean:
    case TVarType::Currency:
    case TVarType::Bcd:
        return m_int != 0;
    case TVarType::Double:
        return m_double != 0;
    case TVarType::String:
        if (SameText(m_text, "True"))
            return true;
        if (SameText(m_text, "False"))
            return false;
        break;
    default:
        break;
    }
    ConversionError(TVarType::Boolean);
}

TBcd TVariant::AsBcd() const
{
    switch (m_type) {
    case TVarType::Smallint:
    case TVarType::Integer:
    case TVarType::Int64:
    case TVarType::Boolean:
        return TBcd{m_int, 0};
    case TVarType::Currency:
    case TVarType::Bcd:
        return TBcd{m_int, m_scale};
    case TVarType::Double:
    case TVarType::Date: {
        // Enough digits for a double's precision, then trimmed.
        TBcd b = TBcd::FromDouble(m_double, std::fabs(m_double) < 1e9 ? 9 : 4);
        // 0.5 arrives as 500000000 at scale 9 and leaves as 5 at scale 1. The scale of 4 for large
        // magnitudes still overflows from about 9.2e14, which throws.
        while (b.Scale > 0 && b.Value % 10 == 0)
            b = TBcd{b.Value / 10, b.Scale - 1};
        return b;
    }
    case TVarType::String: {
        TBcd b;
        if (TBcd::TryParse(m_text, b))
            return b;
        throw Exception("'" + m_text + "' is not a valid BCD value");
    }
    default:
        break;
    }
    ConversionError(TVarType::Bcd);
}

// Numeric types are returned as their double value. Strings that TryStrToDateTime rejects throw,
// and Boolean ends in ConversionError.
TDateTime TVariant::AsDateTime() const
{
    switch (m_type) {
    case TVarType::Date:
    case TVarType::Double:
        return m_double;
    case TVarType::Smallint:
    case TVarType::Integer:
    case TVarType::Int64:
        return static_cast<double>(m_int);
    case TVarType::Currency:
    case TVarType::Bcd:
        return TBcd{m_int, m_scale}.ToDouble();
    case TVarType::String: {
        TDateTime d = 0;
        if (TryStrToDateTime(m_text, d))
            return d;
        throw Exception("'" + m_text + "' is not a valid date and time");
    }
    default:
        break;
    }
    ConversionError(TVarType::Date);
}

std::string TVariant::AsString() const
{
    switch (m_type) {
    case TVarType::Empty:
    case TVarType::Null:
        return {};
    case TVarType::Smallint:
    case TVarType::Integer:
    case TVarType::Int64:
        return std::to_string(m_int);
    case TVarType::Boolean:
        return m_int ? "True" : "False";
    case TVarType::Double:
        return FloatToStr(m_double);
    case TVarType::Date:
        return DateTimeToStr(m_double);
    case TVarType::Currency:
    case TVarType::Bcd: {
        // The shortest exact text: trailing zeros of the fraction dropped.
        std::string s = TBcd{m_int, m_scale}.ToString();
        // Trims only fractional text: Value 1500 at scale 4 reads "0.1500" and becomes "0.15",
        // with DecimalSeparator() replacing the point. 2.000 becomes "2", with no separator at
        // all.
        if (s.find('.') != std::string::npos) {
            while (s.back() == '0')
                s.pop_back();
            if (s.back() == '.')
                s.pop_back();
            else
                for (char& c : s)
                    if (c == '.')
                        c = DecimalSeparator();
        }
        return s;
    }
    case TVarType::String:
    case TVarType::Bytes:
        return m_text;
    }
    return {};
}

// Null equals only Null. Other values must share a type, so Integer 1 and Int64 1 differ. Bcd (10,
// 1) also differs from Bcd (1, 0), because the raw integer and the scale are compared, not the
// amount.
bool TVariant::operator==(const TVariant& other) const
{
    if (IsNull() || other.IsNull())
        return IsNull() && other.IsNull();
    if (m_type != other.m_type)
        return false;
    switch (m_type) {
    case TVarType::Double:
    case TVarType::Date:
        return m_double == other.m_double;
    case TVarType::String:
    case TVarType::Bytes:
        return m_text == other.m_text;
    default:
        return m_int == other.m_int && m_scale == other.m_scale;
    }
}

// A Null sorts first: Null against a value gives 0 - 1 = -1. Two exact numbers compare through
// TBcd. If either side is a double, date, boolean or number, both go through AsDouble, which
// throws for a string holding no number. Only two non-numeric values compare as text.
int VarCompare(const TVariant& a, const TVariant& b, bool caseInsensitive)
{
    if (a.IsNull() || b.IsNull())
        return (a.IsNull() ? 0 : 1) - (b.IsNull() ? 0 : 1);
    auto exact = [](const TVariant& v) {
        return v.IsNumeric() && v.Type() != TVarType::Double;
    };
    if (exact(a) && exact(b))
        return a.AsBcd().Compare(b.AsBcd());
    bool aNum = a.IsNumeric() || a.Type() == TVarType::Date || a.Type() == TVarType::Boolean;
    bool bNum = b.IsNumeric() || b.Type() == TVarType::Date || b.Type() == TVarType::Boolean;
    if (aNum || bNum) {
        double x = a.AsDouble(), y = b.AsDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    int c = CompareCollated(a.AsString(), b.AsString(), caseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace orv::platform::base
