#pragma once

#include "platform/base/Variant.h"

#include <string>
#include <vector>

namespace orv::platform::data {

using base::TBcd;
using base::TDateTime;
using base::TVariant;

// A value for a named parameter of a data set's select statement.
class TParam
{
public:
    explicit TParam(std::string name) : m_name(std::move(name)) {}

    const std::string& Name() const { return m_name; }
    const TVariant& Value() const { return m_value; }
    void SetValue(const TVariant& value) { m_value = value; }
    bool IsNull() const { return m_value.IsNull(); }
    void Clear() { m_value = TVariant::Null(); }

    int AsInteger() const { return IsNull() ? 0 : m_value.AsInteger(); }
    void SetAsInteger(int value) { m_value = TVariant(value); }
    std::int64_t AsLargeInt() const { return IsNull() ? 0 : m_value.AsInt64(); }
    void SetAsLargeInt(std::int64_t value) { m_value = TVariant(value); }
    double AsFloat() const { return IsNull() ? 0 : m_value.AsDouble(); }
    void SetAsFloat(double value) { m_value = TVariant(value); }
    TBcd AsBCD() const { return IsNull() ? TBcd{} : m_value.AsBcd(); }
    void SetAsBCD(const TBcd& value) { m_value = TVariant(value); }
    TDateTime AsDateTime() const { return IsNull() ? 0 : m_value.AsDateTime(); }
    void SetAsDateTime(TDateTime value) { m_value = TVariant::Date(value); }
    std::string AsString() const { return m_value.AsString(); }
    void SetAsString(const std::string& value) { m_value = TVariant(value); }
    bool AsBoolean() const { return IsNull() ? false : m_value.AsBoolean(); }
    void SetAsBoolean(bool value) { m_value = TVariant(value); }

private:
    std::string m_name;
    TVariant m_value = TVariant::Null();
};

// Parameter values by name (case-insensitive); they stay when the data set
// closes, reopens or gets a new statement text.
class TParams
{
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    TParam& operator[](int index) { return m_items.at(index); }
    const TParam& operator[](int index) const { return m_items.at(index); }
    TParam* FindParam(const std::string& name);
    const TParam* FindParam(const std::string& name) const;
    // Raises "Parameter 'NAME' not found" when there is none.
    TParam& ParamByName(const std::string& name);
    // Adds the parameter (NULL) unless it exists; returns it.
    TParam& Ensure(const std::string& name);

private:
    std::vector<TParam> m_items;
};

} // namespace orv::platform::data
