/*
 * Builds each class's property tables. The constructor runs the declare callback, which adds the
 * class's own properties and publishing choices, and then BuildAll merges them onto copies of the
 * parent's lists. m_all holds the published properties and m_declaredAll every declared one, both
 * matched case-insensitively; since BuildAll runs only in the constructor, later declarations do
 * not reach these lists.
 */
#include "platform/component/ClassInfo.h"

#include "platform/component/Object.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"

namespace orv::platform::component {

using base::SameText;

// m_typeInfo is built from m_name, which is declared before it and so is already set.
TClassInfo::TClassInfo(std::string name, const TClassInfo* parent, TClassFactory factory,
                       const std::function<void(TClassInfo&)>& declare)
    : m_name(std::move(name)), m_parent(parent), m_factory(std::move(factory)),
      m_typeInfo(TTypeKind::Class, m_name)
{
    // The class's type record points back at this class.
    m_typeInfo.SetClassRef(this);
    if (declare)
        declare(*this);
    // BuildAll runs last so that it sees everything declare added.
    BuildAll();
}

bool TClassInfo::InheritsFrom(const TClassInfo* cls) const
{
    // Walks the parent chain, starting with this class itself.
    for (const TClassInfo* c = this; c; c = c->m_parent)
        if (c == cls)
            return true;
    return false;
}

TObject* TClassInfo::CreateInstance(TComponent* owner) const
{
    if (!m_factory)
        throw base::Exception("Cannot create an instance of the abstract class " + m_name);
    return m_factory(owner);
}

const TPropInfo* TClassInfo::FindProperty(std::string_view name) const
{
    for (const TPropInfo* p : m_all)
        if (SameText(p->Name(), name))
            return p;
    return nullptr;
}

const TPropInfo* TClassInfo::FindDeclared(std::string_view name) const
{
    for (const TPropInfo* p : m_declaredAll)
        if (SameText(p->Name(), name))
            return p;
    return nullptr;
}

TPropInfo& TClassInfo::AddProperty(std::unique_ptr<TPropInfo> info)
{
    // The index is the property's position among this class's own declarations.
    info->SetOwnerClass(this, static_cast<int>(m_own.size()));
    m_own.push_back(std::move(info));
    return *m_own.back();
}

void TClassInfo::PublishInherited(std::string_view name)
{
    // Looks among the parent's declared properties, whether published or not.
    const TPropInfo* p = m_parent ? m_parent->FindDeclared(name) : nullptr;
    if (!p)
        throw base::Exception("Property " + std::string(name) + " does not exist");
    m_ownPublished.push_back(p);
}

void TClassInfo::PublishOnlyInherited(std::vector<std::string> names)
{
    // Every name is checked before any state changes, so a bad name leaves the class as it was.
    for (const std::string& name : names)
        if (!m_parent || !m_parent->FindDeclared(name))
            throw base::Exception("Property " + name + " does not exist");
    m_inheritedKept = std::move(names);
    m_restricted = true;
}

void TClassInfo::BuildAll()
{
    // A property with the same name replaces the earlier entry in its slot, so a redeclaration
    // keeps the ancestor's position.
    auto merge = [](std::vector<const TPropInfo*>& list, const TPropInfo* p) {
        for (auto& q : list)
            if (SameText(q->Name(), p->Name())) {
                q = p;
                return;
            }
        list.push_back(p);
    };
    if (m_parent) {
        // Starts from copies of the parent's finished lists.
        m_all = m_parent->m_all;
        m_declaredAll = m_parent->m_declaredAll;
    }
    if (m_restricted) {
        // Kept in the ancestors' order; one they declared unpublished joins at the end.
        auto kept = [this](const TPropInfo* p) {
            for (const std::string& name : m_inheritedKept)
                if (SameText(p->Name(), name))
                    return true;
            return false;
        };
        std::vector<const TPropInfo*> all;
        for (const TPropInfo* p : m_all)
            if (kept(p))
                all.push_back(p);
        for (const std::string& name : m_inheritedKept) {
            bool present = false;
            for (const TPropInfo* p : all)
                present = present || SameText(p->Name(), name);
            if (!present)
                all.push_back(m_parent->FindDeclared(name));
        }
        m_all = std::move(all);
    }
    for (const auto& p : m_own) {
        merge(m_declaredAll, p.get());
        if (p->Published())
            merge(m_all, p.get());
    }
    // Published here from an ancestor's unpublished declaration.
    for (const TPropInfo* p : m_ownPublished)
        merge(m_all, p);
}

const TClassInfo* TObject::StaticClass()
{
    // A function-local static, built on the first call; the root class has no parent, factory or
    // declarations.
    static const TClassInfo info("TObject", nullptr, {}, {});
    return &info;
}

} // namespace orv::platform::component
