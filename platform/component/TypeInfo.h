#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

namespace orv::platform::component {

class TClassInfo;

// The kinds of published property types. Streams, the property inspector and
// the script bindings all branch on these.
enum class TTypeKind { Integer, Int64, Float, Char, String, Enumeration, Set, Class, Method };

// A named integer constant of an integer type (colour and cursor names).
struct TIdentMapEntry
{
    int64_t value;
    std::string name;
};

// The type of a published property. Its address is its identity: typed
// aliases (KS_OBJECT_ID over Integer, KS_TABLE_NAME over String, colours,
// cursors) are distinct type records of the same kind, so property editors
// and script bindings tell them apart by pointer.
class TTypeInfo
{
public:
    TTypeInfo(TTypeKind kind, std::string name) : m_kind(kind), m_name(std::move(name)) {}
    TTypeInfo(const TTypeInfo&) = delete;
    TTypeInfo& operator=(const TTypeInfo&) = delete;

    TTypeKind Kind() const { return m_kind; }
    const std::string& Name() const { return m_name; }
    // The type an alias was made from (KS_OBJECT_ID: Integer); itself otherwise.
    const TTypeInfo* BaseType() const { return m_baseType ? m_baseType : this; }
    // True when this type is other or an alias made from it.
    bool Is(const TTypeInfo* other) const;

    // Integer kinds.
    int64_t MinValue() const { return m_min; }
    int64_t MaxValue() const { return m_max; }
    bool IsUnsigned() const { return m_unsigned; }
    const std::vector<TIdentMapEntry>& Idents() const { return m_idents; }
    // Name of an integer value (clRed for a colour), empty when it has none.
    std::string IntToIdent(int64_t value) const;
    bool IdentToInt(std::string_view ident, int64_t& value) const;

    // Enumerations: names from ordinal 0 upward. Sets: the member type.
    const std::vector<std::string>& EnumNames() const { return m_enumNames; }
    int EnumCount() const { return static_cast<int>(m_enumNames.size()); }
    // Ordinal of a name (case-insensitive), -1 when the type lacks it.
    int EnumValue(std::string_view name) const;
    // Name of an ordinal; a value out of range gives the last name, as the
    // property editors show it.
    std::string EnumName(int64_t ordinal) const;
    bool IsBoolean() const { return m_isBoolean; }
    const TTypeInfo* CompType() const { return m_compType; }

    // Class kind: the class of the property's objects.
    const TClassInfo* ClassRef() const { return m_classRef; }

    // Method kind: the handler type (std::function<...>) held by the event.
    const std::type_info* HandlerType() const { return m_handlerType; }

    // Construction helpers used by the factory functions below.
    TTypeInfo& SetRange(int64_t min, int64_t max, bool isUnsigned = false);
    TTypeInfo& SetIdents(std::vector<TIdentMapEntry> idents);
    TTypeInfo& SetEnumNames(std::vector<std::string> names, bool isBoolean = false);
    TTypeInfo& SetCompType(const TTypeInfo* compType);
    TTypeInfo& SetClassRef(const TClassInfo* classRef);
    TTypeInfo& SetHandlerType(const std::type_info* handlerType);
    TTypeInfo& SetBaseType(const TTypeInfo* baseType);

private:
    TTypeKind m_kind;
    std::string m_name;
    const TTypeInfo* m_baseType = nullptr;
    int64_t m_min = INT32_MIN;
    int64_t m_max = INT32_MAX;
    bool m_unsigned = false;
    std::vector<TIdentMapEntry> m_idents;
    std::vector<std::string> m_enumNames;
    bool m_isBoolean = false;
    const TTypeInfo* m_compType = nullptr;
    const TClassInfo* m_classRef = nullptr;
    const std::type_info* m_handlerType = nullptr;
};

// Type records live for the whole run; these create and keep them. Names are
// for display and lookup only, identity is the returned address.
const TTypeInfo* NewIntegerType(std::string name, int64_t min = INT32_MIN, int64_t max = INT32_MAX,
                                std::vector<TIdentMapEntry> idents = {});
// An alias of an existing type under a new identity (type KS_OBJECT_ID = type Integer).
const TTypeInfo* NewAliasType(std::string name, const TTypeInfo* base);
const TTypeInfo* NewEnumType(std::string name, std::vector<std::string> names);
const TTypeInfo* NewSetType(std::string name, const TTypeInfo* enumType);
const TTypeInfo* NewEventTypeFor(std::string name, const std::type_info& handlerType);
// The event type of an event holder class E (TEvent<...>): checks that
// handlers assigned through RTTI have E's exact handler type.
template <class E>
const TTypeInfo* NewEventType(std::string name)
{
    return NewEventTypeFor(std::move(name), typeid(typename E::Handler));
}
// A registered type by name (case-insensitive), nullptr when none. Class
// types are found through their class.
const TTypeInfo* FindTypeInfo(std::string_view name);

// The built-in types and the system's typed aliases.
namespace types {
const TTypeInfo* Integer();
const TTypeInfo* Cardinal();
const TTypeInfo* Int64();
const TTypeInfo* Double();
const TTypeInfo* TDateTime();
const TTypeInfo* Char();
const TTypeInfo* String();
const TTypeInfo* Boolean();
// The component-name type (the Name property; the inspector's name editor).
const TTypeInfo* TComponentName();
const TTypeInfo* TCaption();
const TTypeInfo* TColor();
const TTypeInfo* TCursor();
const TTypeInfo* KS_OBJECT_ID();
const TTypeInfo* KS_OBJECT_NAME_SPACE();
const TTypeInfo* KS_TABLE_NAME();
const TTypeInfo* KS_CAPTION_TRANSLATE();
const TTypeInfo* KS_READONLY_INTEGER();
const TTypeInfo* TNotifyEvent();
const TTypeInfo* TProcedureEvent();
} // namespace types

} // namespace orv::platform::component
