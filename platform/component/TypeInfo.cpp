/*
 * Describes the types of published properties: kind, integer range, identifier names for values,
 * enumeration names, component, class or handler types, and a base type. Every descriptor is built
 * by a New…Type function, configured through chained setters, and kept for the whole run in one
 * mutex-guarded store, so callers can hold the returned pointers indefinitely. The built-in types
 * are created together the first time any accessor in types, or FindTypeInfo, is called.
 */
#include "platform/component/TypeInfo.h"

#include "platform/component/Event.h"

#include "platform/base/Text.h"

#include <deque>
#include <memory>
#include <mutex>

namespace orv::platform::component {

using base::SameText;

// Only the type itself and its immediate BaseType are compared.
bool TTypeInfo::Is(const TTypeInfo* other) const
{
    return this == other || BaseType() == other;
}

// The first entry with an equal value wins; an empty string means the value has no name.
std::string TTypeInfo::IntToIdent(int64_t value) const
{
    for (const auto& e : m_idents)
        if (e.value == value)
            return e.name;
    return {};
}

// Names match in any letter case. value is left untouched when nothing matches.
bool TTypeInfo::IdentToInt(std::string_view ident, int64_t& value) const
{
    for (const auto& e : m_idents)
        if (SameText(e.name, ident)) {
            value = e.value;
            return true;
        }
    return false;
}

// Returns the ordinal of the name, matched in any letter case, or -1 when it is not an enumeration
// name.
int TTypeInfo::EnumValue(std::string_view name) const
{
    for (size_t i = 0; i < m_enumNames.size(); ++i)
        if (SameText(m_enumNames[i], name))
            return static_cast<int>(i);
    return -1;
}

std::string TTypeInfo::EnumName(int64_t ordinal) const
{
    if (m_enumNames.empty())
        return {};
    // Ordinals out of range map to the last name rather than failing: with names False and True,
    // ordinal 5 gives "True".
    if (ordinal < 0 || ordinal >= static_cast<int64_t>(m_enumNames.size()))
        return m_enumNames.back();
    return m_enumNames[static_cast<size_t>(ordinal)];
}

// The setters return *this so a new type can be configured in one chained expression.
TTypeInfo& TTypeInfo::SetRange(int64_t min, int64_t max, bool isUnsigned)
{
    m_min = min;
    m_max = max;
    m_unsigned = isUnsigned;
    return *this;
}

TTypeInfo& TTypeInfo::SetIdents(std::vector<TIdentMapEntry> idents)
{
    m_idents = std::move(idents);
    return *this;
}

TTypeInfo& TTypeInfo::SetEnumNames(std::vector<std::string> names, bool isBoolean)
{
    m_enumNames = std::move(names);
    m_isBoolean = isBoolean;
    return *this;
}

TTypeInfo& TTypeInfo::SetCompType(const TTypeInfo* compType)
{
    m_compType = compType;
    return *this;
}

TTypeInfo& TTypeInfo::SetClassRef(const TClassInfo* classRef)
{
    m_classRef = classRef;
    return *this;
}

TTypeInfo& TTypeInfo::SetHandlerType(const std::type_info* handlerType)
{
    m_handlerType = handlerType;
    return *this;
}

TTypeInfo& TTypeInfo::SetBaseType(const TTypeInfo* baseType)
{
    m_baseType = baseType;
    return *this;
}

namespace {

// The types are held through unique_ptr, so each TTypeInfo stays at its address as more are added.
struct TypeStore
{
    std::mutex mutex;
    std::deque<std::unique_ptr<TTypeInfo>> types;
};

TypeStore& Store()
{
    static TypeStore store;
    return store;
}

// Hands ownership to the store and returns a reference that stays valid for the rest of the run.
TTypeInfo& Keep(std::unique_ptr<TTypeInfo> t)
{
    auto& s = Store();
    std::lock_guard lock(s.mutex);
    s.types.push_back(std::move(t));
    return *s.types.back();
}

} // namespace

const TTypeInfo* NewIntegerType(std::string name, int64_t min, int64_t max, std::vector<TIdentMapEntry> idents)
{
    auto& t = Keep(std::make_unique<TTypeInfo>(TTypeKind::Integer, std::move(name)));
    // A type counts as unsigned only when it has no negative values and goes past INT32_MAX:
    // Cardinal (0 to UINT32_MAX) is unsigned, while TColor is not.
    t.SetRange(min, max, min >= 0 && max > INT32_MAX).SetIdents(std::move(idents));
    return &t;
}

const TTypeInfo* NewAliasType(std::string name, const TTypeInfo* base)
{
    // The alias takes every attribute of base, its kind included, under a new name.
    auto& t = Keep(std::make_unique<TTypeInfo>(base->Kind(), std::move(name)));
    t.SetRange(base->MinValue(), base->MaxValue(), base->IsUnsigned())
        .SetIdents(base->Idents())
        .SetEnumNames(base->EnumNames(), base->IsBoolean())
        .SetCompType(base->CompType())
        .SetClassRef(base->ClassRef())
        .SetHandlerType(base->HandlerType())
        .SetBaseType(base->BaseType());
    return &t;
}

const TTypeInfo* NewEnumType(std::string name, std::vector<std::string> names)
{
    auto& t = Keep(std::make_unique<TTypeInfo>(TTypeKind::Enumeration, std::move(name)));
    // The range follows the names: three names give 0 to 2, and an empty list gives 0 to -1.
    t.SetRange(0, static_cast<int64_t>(names.size()) - 1).SetEnumNames(std::move(names));
    return &t;
}

const TTypeInfo* NewSetType(std::string name, const TTypeInfo* enumType)
{
    auto& t = Keep(std::make_unique<TTypeInfo>(TTypeKind::Set, std::move(name)));
    t.SetCompType(enumType);
    return &t;
}

// Event types are matched through the handler's type_info, which has static storage, so holding
// its address is fine.
const TTypeInfo* NewEventTypeFor(std::string name, const std::type_info& handlerType)
{
    auto& t = Keep(std::make_unique<TTypeInfo>(TTypeKind::Method, std::move(name)));
    t.SetHandlerType(&handlerType);
    return &t;
}

const TTypeInfo* FindTypeInfo(std::string_view name)
{
    // The built-ins are created before the lock is taken: creating them calls Keep, which locks
    // the same non-recursive mutex.
    types::Integer(); // the built-ins exist once anything is looked up
    auto& s = Store();
    std::lock_guard lock(s.mutex);
    // The search runs from newest to oldest, so a later type whose name matches in any letter case
    // shadows an earlier one.
    for (auto it = s.types.rbegin(); it != s.types.rend(); ++it)
        if (SameText((*it)->Name(), name))
            return it->get();
    return nullptr;
}

namespace types {

namespace {

// Pointers to the built-in types, filled once by B.
struct Builtins
{
    const TTypeInfo* integer;
    const TTypeInfo* cardinal;
    const TTypeInfo* int64;
    const TTypeInfo* doubleType;
    const TTypeInfo* dateTime;
    const TTypeInfo* charType;
    const TTypeInfo* string;
    const TTypeInfo* boolean;
    const TTypeInfo* componentName;
    const TTypeInfo* caption;
    const TTypeInfo* color;
    const TTypeInfo* cursor;
    const TTypeInfo* ksObjectId;
    const TTypeInfo* ksObjectNameSpace;
    const TTypeInfo* ksTableName;
    const TTypeInfo* ksCaptionTranslate;
    const TTypeInfo* ksReadonlyInteger;
    const TTypeInfo* notifyEvent;
    const TTypeInfo* procedureEvent;
};

// Colour values are 0x00BBGGRR; system colours carry the high bit and the
// system colour index. Streams and the colour editor use the names.
std::vector<TIdentMapEntry> ColorIdents()
{
    return {
        {0x000000, "clBlack"}, {0x000080, "clMaroon"}, {0x008000, "clGreen"}, {0x008080, "clOlive"},
        {0x800000, "clNavy"}, {0x800080, "clPurple"}, {0x808000, "clTeal"}, {0x808080, "clGray"},
        {0xC0C0C0, "clSilver"}, {0x0000FF, "clRed"}, {0x00FF00, "clLime"}, {0x00FFFF, "clYellow"},
        {0xFF0000, "clBlue"}, {0xFF00FF, "clFuchsia"}, {0xFFFF00, "clAqua"}, {0xFFFFFF, "clWhite"},
        {int32_t(0xFF000000), "clScrollBar"}, {int32_t(0xFF000001), "clBackground"},
        {int32_t(0xFF000002), "clActiveCaption"}, {int32_t(0xFF000003), "clInactiveCaption"},
        {int32_t(0xFF000004), "clMenu"}, {int32_t(0xFF000005), "clWindow"},
        {int32_t(0xFF000006), "clWindowFrame"}, {int32_t(0xFF000007), "clMenuText"},
        {int32_t(0xFF000008), "clWindowText"}, {int32_t(0xFF000009), "clCaptionText"},
        {int32_t(0xFF00000A), "clActiveBorder"}, {int32_t(0xFF00000B), "clInactiveBorder"},
        {int32_t(0xFF00000C), "clAppWorkSpace"}, {int32_t(0xFF00000D), "clHighlight"},
        {int32_t(0xFF00000E), "clHighlightText"}, {int32_t(0xFF00000F), "clBtnFace"},
        {int32_t(0xFF000010), "clBtnShadow"}, {int32_t(0xFF000011), "clGrayText"},
        {int32_t(0xFF000012), "clBtnText"}, {int32_t(0xFF000013), "clInactiveCaptionText"},
        {int32_t(0xFF000014), "clBtnHighlight"}, {int32_t(0xFF000015), "cl3DDkShadow"},
        {int32_t(0xFF000016), "cl3DLight"}, {int32_t(0xFF000017), "clInfoText"},
        {int32_t(0xFF000018), "clInfoBk"},
        {0x1FFFFFFF, "clNone"}, {0x20000000, "clDefault"},
    };
}

// Cursor names paired with their values, for IntToIdent and IdentToInt on TCursor.
std::vector<TIdentMapEntry> CursorIdents()
{
    return {
        {0, "crDefault"}, {-1, "crNone"}, {-2, "crArrow"}, {-3, "crCross"}, {-4, "crIBeam"},
        {-6, "crSizeNESW"}, {-7, "crSizeNS"}, {-8, "crSizeNWSE"}, {-9, "crSizeWE"}, {-10, "crUpArrow"},
        {-11, "crHourGlass"}, {-12, "crDrag"}, {-13, "crNoDrop"}, {-14, "crHSplit"}, {-15, "crVSplit"},
        {-16, "crMultiDrag"}, {-17, "crSQLWait"}, {-18, "crNo"}, {-19, "crAppStart"}, {-20, "crHelp"},
        {-21, "crHandPoint"}, {-22, "crSizeAll"},
    };
}

const Builtins& B()
{
    // The local static is initialized once, even with several threads racing, and its creation
    // order decides the order of the built-ins in the store.
    static const Builtins b = [] {
        Builtins r{};
        r.integer = NewIntegerType("Integer");
        r.cardinal = NewIntegerType("Cardinal", 0, UINT32_MAX);
        {
            // Int64, Double, TDateTime, Char, String and Boolean are built with Keep directly
            // because none of the New…Type functions makes their kind.
            auto& t = Keep(std::make_unique<TTypeInfo>(TTypeKind::Int64, "Int64"));
            t.SetRange(INT64_MIN, INT64_MAX);
            r.int64 = &t;
        }
        r.doubleType = &Keep(std::make_unique<TTypeInfo>(TTypeKind::Float, "Double"));
        r.dateTime = &Keep(std::make_unique<TTypeInfo>(TTypeKind::Float, "TDateTime"));
        {
            auto& t = Keep(std::make_unique<TTypeInfo>(TTypeKind::Char, "Char"));
            t.SetRange(0, 255);
            r.charType = &t;
        }
        r.string = &Keep(std::make_unique<TTypeInfo>(TTypeKind::String, "String"));
        {
            auto& t = Keep(std::make_unique<TTypeInfo>(TTypeKind::Enumeration, "Boolean"));
            // Boolean is an enumeration of False and True flagged as boolean, with ordinals 0 and
            // 1.
            t.SetRange(0, 1).SetEnumNames({"False", "True"}, true);
            r.boolean = &t;
        }
        // These names are aliases that share the kind and attributes of String or Integer.
        r.componentName = NewAliasType("TComponentName", r.string);
        r.caption = NewAliasType("TCaption", r.string);
        r.color = NewIntegerType("TColor", INT32_MIN, INT32_MAX, ColorIdents());
        r.cursor = NewIntegerType("TCursor", -32768, 32767, CursorIdents());
        r.ksObjectId = NewAliasType("KS_OBJECT_ID", r.integer);
        r.ksObjectNameSpace = NewAliasType("KS_OBJECT_NAME_SPACE", r.string);
        r.ksTableName = NewAliasType("KS_TABLE_NAME", r.string);
        r.ksCaptionTranslate = NewAliasType("KS_CAPTION_TRANSLATE", r.string);
        r.ksReadonlyInteger = NewAliasType("KS_READONLY_INTEGER", r.integer);
        r.notifyEvent = NewEventType<component::TNotifyEvent>("TNotifyEvent");
        r.procedureEvent = NewEventType<component::TProcedureEvent>("TProcedureEvent");
        return r;
    }();
    return b;
}

} // namespace

// Each accessor returns the same pointer on every call, so types can be compared by address.
const TTypeInfo* Integer() { return B().integer; }
const TTypeInfo* Cardinal() { return B().cardinal; }
const TTypeInfo* Int64() { return B().int64; }
const TTypeInfo* Double() { return B().doubleType; }
const TTypeInfo* TDateTime() { return B().dateTime; }
const TTypeInfo* Char() { return B().charType; }
const TTypeInfo* String() { return B().string; }
const TTypeInfo* Boolean() { return B().boolean; }
const TTypeInfo* TComponentName() { return B().componentName; }
const TTypeInfo* TCaption() { return B().caption; }
const TTypeInfo* TColor() { return B().color; }
const TTypeInfo* TCursor() { return B().cursor; }
const TTypeInfo* KS_OBJECT_ID() { return B().ksObjectId; }
const TTypeInfo* KS_OBJECT_NAME_SPACE() { return B().ksObjectNameSpace; }
const TTypeInfo* KS_TABLE_NAME() { return B().ksTableName; }
const TTypeInfo* KS_CAPTION_TRANSLATE() { return B().ksCaptionTranslate; }
const TTypeInfo* KS_READONLY_INTEGER() { return B().ksReadonlyInteger; }
const TTypeInfo* TNotifyEvent() { return B().notifyEvent; }
const TTypeInfo* TProcedureEvent() { return B().procedureEvent; }

} // namespace types

} // namespace orv::platform::component
