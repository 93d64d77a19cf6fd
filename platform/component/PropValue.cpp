/*
 * Converts a TPropValue between its Int, Bool, Float and String forms. Object and Method values
 * come only from their own type or from Empty. Each failed conversion raises "Invalid property
 * value". Equality takes the stored type into account, so values of different types are never
 * equal.
 */
#include "platform/component/PropValue.h"

#include "platform/base/Exception.h"
#include "platform/base/NumberText.h"
#include "platform/base/Text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace orv::platform::component {

namespace {

[[noreturn]] void Invalid()
{
    throw base::Exception("Invalid property value");
}

bool ParseInt(std::string_view s, int64_t& out)
{
    std::string t = base::Trim(s);
    if (t.empty())
        return false;
    const char* b = t.data();
    const char* e = b + t.size();
    // from_chars accepts no leading '+', so it is skipped. The whole trimmed text must be used up,
    // so "12a" fails, and a value that overflows int64 fails through the error code.
    if (*b == '+')
        ++b;
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e;
}

bool ParseFloat(std::string_view s, double& out)
{
    std::string t = base::Trim(s);
    // Text that is empty after trimming fails rather than reading as 0.
    if (t.empty())
        return false;
    return base::ParseNumber(t, out);
}

} // namespace

int64_t TPropValue::AsInt64() const
{
    switch (m_type) {
    case Type::Int:
    case Type::Bool:
        return m_int;
    case Type::Float:
        // NaN, infinity and magnitudes from 9.2e18 upward, near the int64 limit, raise. Other
        // values round through nearbyint, which in the default rounding mode sends halves to even:
        // 2.5 gives 2.
        if (!std::isfinite(m_float) || std::fabs(m_float) >= 9.2e18)
            Invalid();
        return static_cast<int64_t>(std::nearbyint(m_float));
    case Type::String: {
        int64_t v = 0;
        if (!ParseInt(m_string, v))
            Invalid();
        return v;
    }
    default:
        // Empty, Object and Method values have no number and raise, while AsString gives "" for
        // Empty.
        Invalid();
    }
}

double TPropValue::AsFloat() const
{
    switch (m_type) {
    case Type::Int:
    case Type::Bool:
        return static_cast<double>(m_int);
    case Type::Float:
        return m_float;
    case Type::String: {
        double v = 0;
        if (!ParseFloat(m_string, v))
            Invalid();
        return v;
    }
    default:
        Invalid();
    }
}

bool TPropValue::AsBool() const
{
    switch (m_type) {
    case Type::Int:
    case Type::Bool:
        return m_int != 0;
    case Type::Float:
        return m_float != 0;
    case Type::String:
        // "True" and "False" match with SameText; other text must parse as an integer, so "yes"
        // raises.
        if (base::SameText(m_string, "True"))
            return true;
        if (base::SameText(m_string, "False"))
            return false;
        return AsInt64() != 0;
    default:
        Invalid();
    }
}

std::string TPropValue::AsString() const
{
    switch (m_type) {
    case Type::String:
        return m_string;
    case Type::Int:
        return std::to_string(m_int);
    case Type::Bool:
        return m_int ? "True" : "False";
    case Type::Float:
        return base::NumberText(m_float);
    case Type::Method:
        return m_method.Name;
    case Type::Empty:
        return {};
    default:
        Invalid();
    }
}

TObject* TPropValue::AsObject() const
{
    if (m_type == Type::Object)
        return m_object;
    if (m_type == Type::Empty)
        return nullptr;
    Invalid();
}

const TMethod& TPropValue::AsMethod() const
{
    // Empty values get a reference to this static, which stays valid for the whole run.
    static const TMethod empty;
    if (m_type == Type::Method)
        return m_method;
    if (m_type == Type::Empty)
        return empty;
    Invalid();
}

bool TPropValue::operator==(const TPropValue& other) const
{
    if (m_type != other.m_type)
        return false;
    switch (m_type) {
    case Type::Empty:
        return true;
    case Type::Int:
    case Type::Bool:
        return m_int == other.m_int;
    case Type::Float:
        return m_float == other.m_float;
    case Type::String:
        return m_string == other.m_string;
    case Type::Object:
        return m_object == other.m_object;
    case Type::Method:
        // std::any handlers cannot be compared, so methods compare by name, data and whether a
        // handler is bound.
        return m_method.Name == other.m_method.Name && m_method.Data == other.m_method.Data &&
               m_method.Assigned() == other.m_method.Assigned();
    }
    return false;
}

} // namespace orv::platform::component
