#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv::platform::component {

struct TStreamProperty;

// One value of a component stream, the same in the binary and the text form:
// the two forms are two spellings of this tree.
struct TStreamValue
{
    enum class Type : uint8_t { Null, List, Int, Float, String, Ident, False, True, Binary, Set, Nil, Collection };

    Type type = Type::Null;
    int64_t intValue = 0;
    double floatValue = 0;
    // String, Ident and Binary data.
    std::string text;
    // Set member names.
    std::vector<std::string> names;
    // List elements.
    std::vector<TStreamValue> list;
    // Collection items, each a list of properties.
    std::vector<std::vector<TStreamProperty>> items;

    static TStreamValue Int(int64_t v);
    static TStreamValue Float(double v);
    static TStreamValue String(std::string v);
    static TStreamValue Ident(std::string v);
    static TStreamValue Bool(bool v);
    static TStreamValue Binary(std::string v);
    static TStreamValue Nil();
    static TStreamValue SetOf(std::vector<std::string> v);
    static TStreamValue ListOf(std::vector<TStreamValue> v);
    static TStreamValue CollectionOf(std::vector<std::vector<TStreamProperty>> v);

    bool operator==(const TStreamValue& other) const;
    bool operator!=(const TStreamValue& other) const { return !(*this == other); }
};

// A property as streamed: a dotted name ("Font.Name") and its value.
struct TStreamProperty
{
    std::string name;
    TStreamValue value;

    bool operator==(const TStreamProperty& other) const { return name == other.name && value == other.value; }
};

inline TStreamValue TStreamValue::Int(int64_t v)
{ TStreamValue r; r.type = Type::Int; r.intValue = v; return r; }

inline TStreamValue TStreamValue::Float(double v)
{ TStreamValue r; r.type = Type::Float; r.floatValue = v; return r; }

inline TStreamValue TStreamValue::String(std::string v)
{ TStreamValue r; r.type = Type::String; r.text = std::move(v); return r; }

inline TStreamValue TStreamValue::Ident(std::string v)
{ TStreamValue r; r.type = Type::Ident; r.text = std::move(v); return r; }

inline TStreamValue TStreamValue::Bool(bool v)
{ TStreamValue r; r.type = v ? Type::True : Type::False; return r; }

inline TStreamValue TStreamValue::Binary(std::string v)
{ TStreamValue r; r.type = Type::Binary; r.text = std::move(v); return r; }

inline TStreamValue TStreamValue::Nil()
{ TStreamValue r; r.type = Type::Nil; return r; }

inline TStreamValue TStreamValue::SetOf(std::vector<std::string> v)
{ TStreamValue r; r.type = Type::Set; r.names = std::move(v); return r; }

inline TStreamValue TStreamValue::ListOf(std::vector<TStreamValue> v)
{ TStreamValue r; r.type = Type::List; r.list = std::move(v); return r; }

inline TStreamValue TStreamValue::CollectionOf(std::vector<std::vector<TStreamProperty>> v)
{
        TStreamValue r;
        r.type = Type::Collection;
        r.items = std::move(v);
        return r;
    }

// One component record: the component's class and name, its properties and
// its children. Inherited records update a component an ancestor stream made.
struct TStreamObject
{
    bool isInherited = false;
    bool isInline = false;
    // Position among the parent's children, -1 when not given.
    int position = -1;
    std::string className;
    std::string name;
    std::vector<TStreamProperty> properties;
    std::vector<TStreamObject> children;

    bool operator==(const TStreamObject& other) const;
};

// Names the text form can spell: identifiers, dotted when allowed
// ("Font.Name", "Page1.Memo1").
bool IsStreamIdent(std::string_view name, bool dotted);
// Words with a meaning of their own in the text form (object, end, True ...),
// which cannot be property names or identifier values.
bool IsReservedStreamWord(std::string_view word);

} // namespace orv::platform::component
