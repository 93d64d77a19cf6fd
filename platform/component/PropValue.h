#pragma once

#include <any>
#include <cstdint>
#include <string>

namespace orv::platform::component {

class TObject;

// A handler bound to an event property. Streams store Name; Handler holds
// the event type's std::function when bound (by the script engine or by
// code); Data identifies the binding so two bindings can be compared.
struct TMethod
{
    std::string Name;
    std::any Handler;
    const void* Data = nullptr;

    bool Assigned() const { return Handler.has_value(); }
};

// The value of one published property as read or written by name. Ordinal
// kinds (integer, enumeration ordinal, set mask, char code) travel as Int,
// float and date-time as Float, strings as String, classes as Object and
// events as Method.
class TPropValue
{
public:
    enum class Type { Empty, Int, Float, String, Bool, Object, Method };

    TPropValue() = default;
    TPropValue(int v) : m_type(Type::Int), m_int(v) {}
    TPropValue(int64_t v) : m_type(Type::Int), m_int(v) {}
    TPropValue(uint32_t v) : m_type(Type::Int), m_int(v) {}
    TPropValue(double v) : m_type(Type::Float), m_float(v) {}
    TPropValue(bool v) : m_type(Type::Bool), m_int(v ? 1 : 0) {}
    TPropValue(std::string v) : m_type(Type::String), m_string(std::move(v)) {}
    TPropValue(const char* v) : m_type(Type::String), m_string(v) {}
    TPropValue(TObject* v) : m_type(Type::Object), m_object(v) {}
    TPropValue(TMethod v) : m_type(Type::Method), m_method(std::move(v)) {}

    Type GetType() const { return m_type; }
    bool IsEmpty() const { return m_type == Type::Empty; }

    // Conversions throw Exception ("Invalid property value") when the value
    // cannot stand for the asked type; numbers convert into each other and
    // from their text, Bool into 0/1.
    int64_t AsInt64() const;
    int AsInt() const { return static_cast<int>(AsInt64()); }
    double AsFloat() const;
    bool AsBool() const;
    std::string AsString() const;
    TObject* AsObject() const;
    const TMethod& AsMethod() const;

    // Same type and value; methods compare by name, data and whether bound.
    bool operator==(const TPropValue& other) const;
    bool operator!=(const TPropValue& other) const { return !(*this == other); }

private:
    Type m_type = Type::Empty;
    int64_t m_int = 0;
    double m_float = 0;
    std::string m_string;
    TObject* m_object = nullptr;
    TMethod m_method;
};

} // namespace orv::platform::component
