#pragma once

#include "platform/component/PropInfo.h"
#include "platform/component/TypeInfo.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace orv::platform::component {

class TObject;
class TComponent;

// Creates an instance of a class; components get their owner, other classes
// ignore it. Empty for abstract classes.
using TClassFactory = std::function<TObject*(TComponent* owner)>;

// The run-time record of one class: name, parent, factory and its published
// properties. Built once on first use by the class's StaticClass().
class TClassInfo
{
public:
    TClassInfo(std::string name, const TClassInfo* parent, TClassFactory factory,
               const std::function<void(TClassInfo&)>& declare);
    TClassInfo(const TClassInfo&) = delete;
    TClassInfo& operator=(const TClassInfo&) = delete;

    const std::string& Name() const { return m_name; }
    const TClassInfo* Parent() const { return m_parent; }
    // This class or one of its ancestors is cls.
    bool InheritsFrom(const TClassInfo* cls) const;
    // The class's own type record, for class-kind properties.
    const TTypeInfo* TypeInfo() const { return &m_typeInfo; }

    bool CanCreate() const { return static_cast<bool>(m_factory); }
    // Throws Exception for an abstract class.
    TObject* CreateInstance(TComponent* owner = nullptr) const;

    // Published properties in declaration order, ancestors' first; a property
    // declared again by a descendant keeps the ancestor's place.
    const std::vector<const TPropInfo*>& Properties() const { return m_all; }
    // By name, case-insensitive; nullptr when the class publishes none.
    const TPropInfo* FindProperty(std::string_view name) const;
    // A declared but unpublished property (for Publish in descendants).
    const TPropInfo* FindDeclared(std::string_view name) const;

    // Used by TPropertyTable while the class is being built.
    TPropInfo& AddProperty(std::unique_ptr<TPropInfo> info);
    void PublishInherited(std::string_view name);
    void PublishOnlyInherited(std::vector<std::string> names);

private:
    void BuildAll();

    std::string m_name;
    const TClassInfo* m_parent;
    TClassFactory m_factory;
    TTypeInfo m_typeInfo;
    std::deque<std::unique_ptr<TPropInfo>> m_own;
    std::vector<const TPropInfo*> m_ownPublished;
    // Set: of the ancestors' properties only these stay published.
    std::vector<std::string> m_inheritedKept;
    bool m_restricted = false;
    std::vector<const TPropInfo*> m_all;
    std::vector<const TPropInfo*> m_declaredAll;
};

template <class T>
TClassFactory MakeFactory()
{
    if constexpr (std::is_abstract_v<T>) {
        return {};
    } else if constexpr (std::is_constructible_v<T, TComponent*>) {
        return [](TComponent* owner) -> TObject* { return new T(owner); };
    } else if constexpr (std::is_default_constructible_v<T>) {
        return [](TComponent*) -> TObject* { return new T(); };
    } else {
        return {};
    }
}

} // namespace orv::platform::component
