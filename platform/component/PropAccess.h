#pragma once

#include "platform/component/Object.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace orv::platform::component {

// Reading and writing published properties by name, for streams, the
// property inspector and the script bindings.

// nullptr when the object's class publishes no such property.
const TPropInfo* GetPropInfo(const TObject& obj, std::string_view name);
// Raises "Property %s does not exist" when missing.
const TPropInfo& FindPropInfo(const TObject& obj, std::string_view name);

// The published properties of a class whose kinds are in kinds (all when
// empty), in declaration order or sorted by name.
std::vector<const TPropInfo*> GetPropList(const TClassInfo* cls, std::initializer_list<TTypeKind> kinds = {},
                                          bool sorted = false);

// Value in the kind's form (see TPropValue). Raises for a write-only property.
TPropValue GetPropValue(const TObject& obj, const TPropInfo& prop);
TPropValue GetPropValue(const TObject& obj, std::string_view name);
// Converts value to the kind's form first: an enumeration takes its ordinal,
// its name or (Boolean) a Bool; a set its mask or "[a,b]"; an integer of a
// type with idents (colours, cursors) its name; numbers and text convert into
// each other. Values outside the type's range, unknown names, objects of
// another class and handlers of another event type raise "Invalid property
// value" and write nothing; a read-only property raises too.
void SetPropValue(TObject& obj, const TPropInfo& prop, const TPropValue& value);
void SetPropValue(TObject& obj, std::string_view name, const TPropValue& value);

int64_t GetOrdProp(const TObject& obj, std::string_view name);
void SetOrdProp(TObject& obj, std::string_view name, int64_t value);
std::string GetStrProp(const TObject& obj, std::string_view name);
void SetStrProp(TObject& obj, std::string_view name, const std::string& value);
double GetFloatProp(const TObject& obj, std::string_view name);
void SetFloatProp(TObject& obj, std::string_view name, double value);
TObject* GetObjectProp(const TObject& obj, std::string_view name);
void SetObjectProp(TObject& obj, std::string_view name, TObject* value);
TMethod GetMethodProp(const TObject& obj, std::string_view name);
void SetMethodProp(TObject& obj, std::string_view name, const TMethod& value);
// The enumeration value's name.
std::string GetEnumProp(const TObject& obj, std::string_view name);
void SetEnumProp(TObject& obj, std::string_view name, std::string_view value);
// The set as "a,b" ("[a,b]" with brackets).
std::string GetSetProp(const TObject& obj, std::string_view name, bool brackets = false);
void SetSetProp(TObject& obj, std::string_view name, std::string_view value);

std::string SetToString(const TTypeInfo* setType, int64_t mask, bool brackets = false);
// Accepts "a,b", "[a, b]" and "[]"; raises for names the member type lacks.
int64_t StringToSet(const TTypeInfo* setType, std::string_view text);

// A class-kind property whose class is a component: a reference to another
// component (streamed by name), not a sub-object.
bool IsComponentReference(const TPropInfo& prop);

// Copies every readable and writable published property of source into
// dest (same class); sub-objects and collections are assigned in place.
void CopyPublishedProperties(TObject& dest, const TObject& source);

// Whether the stream writer would skip the property: not stored, or equal to
// its default.
bool IsStoredProp(const TObject& obj, const TPropInfo& prop);
bool IsDefaultPropValue(const TObject& obj, const TPropInfo& prop);

} // namespace orv::platform::component
