#pragma once

#include "platform/base/DateTime.h"

#include <cstdint>
#include <string>
#include <string_view>

// The value a field, a parameter or a script member exchanges: NULL, the
// integer kinds, exact scaled numbers, doubles, dates, single-byte strings,
// blob bytes and booleans. The type codes of the kinds that the scripting
// language knows are those codes; the scaled number and bytes are our own.

namespace orv::platform::base {

enum class TVarType : unsigned short {
    Empty = 0,
    Null = 1,
    Smallint = 2,
    Integer = 3,
    Double = 5,
    Currency = 6, // a scaled number with scale 4
    Date = 7,
    Boolean = 11,
    Int64 = 20,
    String = 256,
    Bcd = 0x0110,   // a scaled number of any scale
    Bytes = 0x2011, // array of bytes (binary blob)
};

// An exact number: Value / 10^Scale. Firebird keeps NUMERIC and DECIMAL this way.
struct TBcd
{
    std::int64_t Value = 0;
    int Scale = 0;

    double ToDouble() const;
    std::string ToString() const;                 // "-12.50": all scale digits, '.' as separator
    TBcd Rescaled(int scale) const;               // rounds half away from zero; throws on overflow
    static TBcd FromDouble(double value, int scale);
    static bool TryParse(std::string_view text, TBcd& result); // "12", "-0.5", "1.250"
    int Compare(const TBcd& other) const;
};

class TVariant
{
public:
    TVariant() = default;
    TVariant(int value) : m_type(TVarType::Integer), m_int(value) {}
    TVariant(std::int64_t value) : m_type(TVarType::Int64), m_int(value) {}
    TVariant(double value) : m_type(TVarType::Double), m_double(value) {}
    TVariant(bool value) : m_type(TVarType::Boolean), m_int(value ? 1 : 0) {}
    TVariant(std::string value) : m_type(TVarType::String), m_text(std::move(value)) {}
    TVariant(const char* value) : m_type(TVarType::String), m_text(value) {}
    TVariant(TBcd value) : m_type(TVarType::Bcd), m_int(value.Value), m_scale(value.Scale) {}

    static TVariant Null();
    static TVariant Smallint(int value);
    static TVariant Date(TDateTime value);
    static TVariant Currency(TBcd value); // rescaled to 4
    static TVariant Bytes(std::string bytes);

    TVarType Type() const { return m_type; }
    bool IsNull() const { return m_type == TVarType::Null || m_type == TVarType::Empty; }
    bool IsEmpty() const { return m_type == TVarType::Empty; }
    bool IsNumeric() const;
    bool IsText() const { return m_type == TVarType::String || m_type == TVarType::Bytes; }

    // Conversions; a NULL or an impossible conversion raises an Exception.
    int AsInteger() const;
    std::int64_t AsInt64() const;
    double AsDouble() const;
    bool AsBoolean() const;
    TBcd AsBcd() const;
    TDateTime AsDateTime() const;
    // NULL gives "". Numbers and dates in their default text forms.
    std::string AsString() const;

    // Equality of type and payload (NULL equals NULL).
    bool operator==(const TVariant& other) const;

    static const char* TypeName(TVarType type);

private:
    [[noreturn]] void ConversionError(TVarType to) const;

    TVarType m_type = TVarType::Empty;
    union {
        std::int64_t m_int = 0; // integers, booleans, scaled numbers
        double m_double;        // doubles and dates
    };
    int m_scale = 0;
    std::string m_text;
};

// Ordering of two values: both numeric compare as numbers (exactly when both
// are integers or scaled), dates as numbers, everything else as text (case
// folded when caseInsensitive). NULL sorts first. Returns <0, 0, >0.
int VarCompare(const TVariant& a, const TVariant& b, bool caseInsensitive = false);

} // namespace orv::platform::base
