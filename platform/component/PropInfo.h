#pragma once

#include "platform/component/PropValue.h"
#include "platform/component/TypeInfo.h"

#include <functional>
#include <optional>
#include <string>

namespace orv::platform::component {

class TObject;
class TClassInfo;

// One published property: its name, type, access and streaming default.
// Getter and setter take and give values already in the kind's form (see
// TPropValue); the by-name functions of PropAccess.h convert other forms.
class TPropInfo
{
public:
    using Getter = std::function<TPropValue(const TObject&)>;
    using Setter = std::function<void(TObject&, const TPropValue&)>;
    using StoredFn = std::function<bool(const TObject&)>;

    using TypeFn = const TTypeInfo* (*)();

    TPropInfo(std::string name, const TTypeInfo* type, Getter getter, Setter setter)
        : m_name(std::move(name)), m_type(type), m_kind(type->Kind()), m_getter(std::move(getter)),
          m_setter(std::move(setter))
    {}
    // A class-kind property whose type is looked up on first use, so classes
    // may refer to themselves and to each other.
    TPropInfo(std::string name, TypeFn classType, Getter getter, Setter setter)
        : m_name(std::move(name)), m_typeFn(classType), m_kind(TTypeKind::Class), m_getter(std::move(getter)),
          m_setter(std::move(setter))
    {}

    const std::string& Name() const { return m_name; }
    const TTypeInfo* PropType() const { return m_type ? m_type : m_typeFn(); }
    TTypeKind Kind() const { return m_kind; }
    // The class that declared the property.
    const TClassInfo* OwnerClass() const { return m_ownerClass; }
    // Position among the owner class's published properties.
    int Index() const { return m_index; }

    bool CanRead() const { return static_cast<bool>(m_getter); }
    bool CanWrite() const { return static_cast<bool>(m_setter); }
    const Getter& GetterFn() const { return m_getter; }
    const Setter& SetterFn() const { return m_setter; }

    // The default: a value equal to it is not written to streams. Without a
    // default the property is always written.
    const std::optional<TPropValue>& DefaultValue() const { return m_default; }
    bool IsStored(const TObject& instance) const { return m_storedFn ? m_storedFn(instance) : m_stored; }
    bool Published() const { return m_published; }

    // Fluent setters used while declaring.
    TPropInfo& Default(TPropValue value) { m_default = std::move(value); return *this; }
    TPropInfo& NoDefault() { m_default.reset(); return *this; }
    TPropInfo& Stored(bool stored) { m_stored = stored; m_storedFn = nullptr; return *this; }
    TPropInfo& Stored(StoredFn fn) { m_storedFn = std::move(fn); return *this; }
    // A declared property that only descendants publish (TPropertyTable::Publish).
    TPropInfo& Unpublished() { m_published = false; return *this; }

    void SetOwnerClass(const TClassInfo* cls, int index) { m_ownerClass = cls; m_index = index; }

private:
    std::string m_name;
    const TTypeInfo* m_type = nullptr;
    TypeFn m_typeFn = nullptr;
    TTypeKind m_kind;
    Getter m_getter;
    Setter m_setter;
    std::optional<TPropValue> m_default;
    bool m_stored = true;
    StoredFn m_storedFn;
    bool m_published = true;
    const TClassInfo* m_ownerClass = nullptr;
    int m_index = 0;
};

} // namespace orv::platform::component
