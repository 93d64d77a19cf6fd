/*
 * Reads and writes published properties through each TPropInfo's getter and setter, reached by
 * name through FindPropInfo or directly. SetPropValue runs every incoming value through Normalize,
 * and ToOrdinal for ordinal kinds, so that range and name checks raise before the setter runs. A
 * set is a 64-bit mask in which bit i stands for the member with ordinal i; SetToString and
 * StringToSet convert between the mask and "a,b". IsDefaultPropValue compares against the declared
 * default, and CopyPublishedProperties matches properties by name and assigns sub-objects in
 * place.
 */
#include "platform/component/PropAccess.h"

#include "platform/component/Collection.h"
#include "platform/component/Component.h"
#include "platform/component/Persistent.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"

#include <algorithm>

namespace orv::platform::component {

using base::Exception;

namespace {

[[noreturn]] void Invalid()
{
    throw Exception("Invalid property value");
}

// Gives the ordinal of value for an ordinal-kind type and raises rather than return anything out
// of range.
int64_t ToOrdinal(const TTypeInfo* type, const TPropValue& value)
{
    int64_t v = 0;
    switch (type->Kind()) {
    case TTypeKind::Enumeration:
        // A name is trimmed and looked up among the enumeration's names. For a Boolean type, text
        // that is not a name falls back to AsBool, so "1" gives 1.
        if (value.GetType() == TPropValue::Type::String) {
            int i = type->EnumValue(base::Trim(value.AsString()));
            if (i < 0) {
                if (type->IsBoolean())
                    return value.AsBool() ? 1 : 0;
                Invalid();
            }
            return i;
        }
        v = value.AsInt64();
        // A Bool value on a Boolean type passes unchecked; any other number must lie in 0 to
        // EnumCount()-1.
        if (type->IsBoolean() && value.GetType() == TPropValue::Type::Bool)
            return v;
        if (v < 0 || v >= type->EnumCount())
            Invalid();
        return v;
    case TTypeKind::Set:
        if (value.GetType() == TPropValue::Type::String)
            return StringToSet(type, value.AsString());
        v = value.AsInt64();
        // No bit may be set at or above the member count. Example: with 3 members, 8 >> 3 = 1
        // raises and 7 >> 3 = 0 passes. The check is skipped at 64 or more members, because a
        // shift by 64 bits is undefined.
        if (type->CompType() && type->CompType()->EnumCount() < 64 &&
            (v < 0 || (v >> type->CompType()->EnumCount()) != 0))
            Invalid();
        return v;
    case TTypeKind::Char:
        // A character takes a one-byte string or a number from 0 to 255.
        if (value.GetType() == TPropValue::Type::String) {
            std::string s = value.AsString();
            if (s.size() != 1)
                Invalid();
            return static_cast<unsigned char>(s[0]);
        }
        v = value.AsInt64();
        if (v < 0 || v > 255)
            Invalid();
        return v;
    default:
        // Integer-like kinds first try the text as an ident (IdentToInt); otherwise AsInt64 parses
        // numeric text. Only the Integer kind is checked against MinValue and MaxValue.
        if (value.GetType() == TPropValue::Type::String && type->IdentToInt(base::Trim(value.AsString()), v))
            return v;
        v = value.AsInt64();
        if (type->Kind() == TTypeKind::Integer && (v < type->MinValue() || v > type->MaxValue()))
            Invalid();
        return v;
    }
}

// The value in the form the property's setter takes.
TPropValue Normalize(const TPropInfo& prop, const TPropValue& value)
{
    // Ordinal kinds leave as Int. Boolean enumerations leave as Bool, so their setters get true or
    // false.
    const TTypeInfo* type = prop.PropType();
    switch (type->Kind()) {
    case TTypeKind::Integer:
    case TTypeKind::Int64:
    case TTypeKind::Char:
    case TTypeKind::Set:
        return TPropValue(ToOrdinal(type, value));
    case TTypeKind::Enumeration: {
        int64_t v = ToOrdinal(type, value);
        if (type->IsBoolean())
            return TPropValue(v != 0);
        return TPropValue(v);
    }
    case TTypeKind::Float:
        return TPropValue(value.AsFloat());
    case TTypeKind::String:
        return TPropValue(value.AsString());
    case TTypeKind::Class: {
        TObject* obj = value.AsObject();
        // nullptr always passes, and the class is checked only when the type names one.
        if (obj && type->ClassRef() && !obj->InheritsFrom(type->ClassRef()))
            Invalid();
        return TPropValue(obj);
    }
    case TTypeKind::Method: {
        const TMethod& m = value.AsMethod();
        // Only a bound handler is checked against the event's handler type; a name with no handler
        // passes as it is.
        if (m.Handler.has_value() && type->HandlerType() && m.Handler.type() != *type->HandlerType())
            Invalid();
        return TPropValue(m);
    }
    }
    // A kind not handled above raises.
    Invalid();
}

} // namespace

const TPropInfo* GetPropInfo(const TObject& obj, std::string_view name)
{
    return obj.ClassType()->FindProperty(name);
}

const TPropInfo& FindPropInfo(const TObject& obj, std::string_view name)
{
    const TPropInfo* p = GetPropInfo(obj, name);
    if (!p)
        throw Exception("Property " + std::string(name) + " does not exist");
    return *p;
}

std::vector<const TPropInfo*> GetPropList(const TClassInfo* cls, std::initializer_list<TTypeKind> kinds, bool sorted)
{
    std::vector<const TPropInfo*> result;
    for (const TPropInfo* p : cls->Properties())
        if (kinds.size() == 0 || std::find(kinds.begin(), kinds.end(), p->Kind()) != kinds.end())
            result.push_back(p);
    if (sorted)
        std::stable_sort(result.begin(), result.end(), [](const TPropInfo* a, const TPropInfo* b) {
            return base::CompareText(a->Name(), b->Name()) < 0;
        });
    return result;
}

TPropValue GetPropValue(const TObject& obj, const TPropInfo& prop)
{
    if (!prop.CanRead())
        throw Exception("Property " + prop.Name() + " is write-only");
    return prop.GetterFn()(obj);
}

TPropValue GetPropValue(const TObject& obj, std::string_view name)
{
    return GetPropValue(obj, FindPropInfo(obj, name));
}

void SetPropValue(TObject& obj, const TPropInfo& prop, const TPropValue& value)
{
    if (!prop.CanWrite())
        throw Exception("Property " + prop.Name() + " is read-only");
    // Normalizing first means an invalid value raises before the setter sees it, so nothing is
    // written.
    TPropValue v = Normalize(prop, value);
    prop.SetterFn()(obj, v);
}

void SetPropValue(TObject& obj, std::string_view name, const TPropValue& value)
{
    SetPropValue(obj, FindPropInfo(obj, name), value);
}

int64_t GetOrdProp(const TObject& obj, std::string_view name)
{
    return GetPropValue(obj, name).AsInt64();
}

void SetOrdProp(TObject& obj, std::string_view name, int64_t value)
{
    SetPropValue(obj, name, TPropValue(value));
}

std::string GetStrProp(const TObject& obj, std::string_view name)
{
    return GetPropValue(obj, name).AsString();
}

void SetStrProp(TObject& obj, std::string_view name, const std::string& value)
{
    SetPropValue(obj, name, TPropValue(value));
}

double GetFloatProp(const TObject& obj, std::string_view name)
{
    return GetPropValue(obj, name).AsFloat();
}

void SetFloatProp(TObject& obj, std::string_view name, double value)
{
    SetPropValue(obj, name, TPropValue(value));
}

TObject* GetObjectProp(const TObject& obj, std::string_view name)
{
    return GetPropValue(obj, name).AsObject();
}

void SetObjectProp(TObject& obj, std::string_view name, TObject* value)
{
    SetPropValue(obj, name, TPropValue(value));
}

TMethod GetMethodProp(const TObject& obj, std::string_view name)
{
    return GetPropValue(obj, name).AsMethod();
}

void SetMethodProp(TObject& obj, std::string_view name, const TMethod& value)
{
    SetPropValue(obj, name, TPropValue(value));
}

std::string GetEnumProp(const TObject& obj, std::string_view name)
{
    const TPropInfo& p = FindPropInfo(obj, name);
    // The ordinal is mapped back to its declared name.
    return p.PropType()->EnumName(GetPropValue(obj, p).AsInt64());
}

void SetEnumProp(TObject& obj, std::string_view name, std::string_view value)
{
    // Passing text makes ToOrdinal look the name up; SetSetProp below likewise goes through
    // StringToSet.
    SetPropValue(obj, name, TPropValue(std::string(value)));
}

std::string GetSetProp(const TObject& obj, std::string_view name, bool brackets)
{
    const TPropInfo& p = FindPropInfo(obj, name);
    return SetToString(p.PropType(), GetPropValue(obj, p).AsInt64(), brackets);
}

void SetSetProp(TObject& obj, std::string_view name, std::string_view value)
{
    SetPropValue(obj, name, TPropValue(std::string(value)));
}

// Names the members whose bits are set, in ordinal order. Example: members a, b, c and mask 5 give
// "a,c", or "[a,c]" with brackets. Bits at or above the member count, or at 64 or more, are
// ignored.
std::string SetToString(const TTypeInfo* setType, int64_t mask, bool brackets)
{
    const TTypeInfo* comp = setType->CompType();
    std::string result;
    for (int i = 0; comp && i < comp->EnumCount() && i < 64; ++i)
        if (mask & (int64_t(1) << i)) {
            if (!result.empty())
                result += ',';
            result += comp->EnumNames()[static_cast<size_t>(i)];
        }
    return brackets ? "[" + result + "]" : result;
}

int64_t StringToSet(const TTypeInfo* setType, std::string_view text)
{
    std::string s = base::Trim(text);
    // A leading "[" needs a closing "]"; "[]" leaves nothing and gives mask 0.
    if (!s.empty() && s.front() == '[') {
        if (s.back() != ']')
            Invalid();
        s = s.substr(1, s.size() - 2);
    }
    int64_t mask = 0;
    size_t start = 0;
    // Splits at commas and trims each piece. Example: "[a, c]" sets bits 0 and 2, giving 5. An
    // empty piece before a comma raises, as in "a,,b" or ",a", while a trailing comma or empty
    // text is accepted.
    while (start <= s.size()) {
        size_t comma = s.find(',', start);
        std::string name = base::Trim(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!name.empty()) {
            int i = setType->CompType() ? setType->CompType()->EnumValue(name) : -1;
            // An unknown name, or an ordinal of 64 or more that cannot fit the mask, raises.
            if (i < 0 || i >= 64)
                Invalid();
            mask |= int64_t(1) << i;
        } else if (comma != std::string::npos) {
            Invalid();
        }
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return mask;
}

bool IsComponentReference(const TPropInfo& prop)
{
    const TClassInfo* cls = prop.PropType()->ClassRef();
    return prop.Kind() == TTypeKind::Class && cls && cls->InheritsFrom(TComponent::StaticClass());
}

bool IsStoredProp(const TObject& obj, const TPropInfo& prop)
{
    // A property is written only when its stored rule says so and its value differs from the
    // default.
    return prop.IsStored(obj) && !IsDefaultPropValue(obj, prop);
}

bool IsDefaultPropValue(const TObject& obj, const TPropInfo& prop)
{
    // Without a default or a getter the value never counts as default, so the writer always writes
    // it.
    if (!prop.DefaultValue() || !prop.CanRead())
        return false;
    // A sub-object is never a default value; only component references are compared.
    if (prop.Kind() == TTypeKind::Class && !IsComponentReference(prop))
        return false;
    TPropValue v = GetPropValue(obj, prop);
    const TPropValue& d = *prop.DefaultValue();
    // For events only the names count, since streams store names: an unnamed handler equals an
    // empty default.
    if (prop.Kind() == TTypeKind::Method)
        return v.AsMethod().Name.empty() && d.AsMethod().Name.empty();
    // When the value types differ, both sides are compared in the kind's form. For example, a
    // default Int 0 matches a Bool false through AsInt64, and a default Int 1 matches a Float 1.0.
    if (v.GetType() == d.GetType())
        return v == d;
    switch (prop.Kind()) {
    case TTypeKind::Float:
        return v.AsFloat() == d.AsFloat();
    case TTypeKind::String:
        return v.AsString() == d.AsString();
    case TTypeKind::Class:
        return v.AsObject() == d.AsObject();
    default:
        return v.AsInt64() == d.AsInt64();
    }
}

void CopyPublishedProperties(TObject& dest, const TObject& source)
{
    for (const TPropInfo* p : source.ClassType()->Properties()) {
        const TPropInfo* d = dest.ClassType()->FindProperty(p->Name());
        // A property is skipped when dest has none of that name, when source cannot read it, or
        // when the type records are not the same pointer.
        if (!d || !p->CanRead() || d->PropType() != p->PropType())
            continue;
        TPropValue v = GetPropValue(source, *p);
        // For a sub-object, the object dest already holds takes source's state through Assign.
        // Nothing happens when both are the same object; when either is missing or not a
        // TPersistent, the setter stores the pointer instead.
        if (p->Kind() == TTypeKind::Class && !IsComponentReference(*p)) {
            auto* from = ObjectAs<TPersistent>(v.AsObject());
            auto* to = d->CanRead() ? ObjectAs<TPersistent>(GetPropValue(dest, *d).AsObject()) : nullptr;
            if (to && from) {
                if (to != from)
                    to->Assign(from);
                continue;
            }
        }
        if (d->CanWrite())
            SetPropValue(dest, *d, v);
    }
}

} // namespace orv::platform::component
