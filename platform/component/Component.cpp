/*
 * Implements the component ownership tree. Each component keeps a list of the components it owns,
 * an upper-cased name index over them, and a two-way list of free-notification partners.
 * Constructing with an owner goes through InsertComponent, which validates the name before any
 * move. Destruction runs Destroying, notifies partners, frees owned components last first, and
 * leaves the owner. A thread-local counter, read by EventsHeld, marks teardown in progress. A
 * removal notification fans out to every owned component so siblings can drop references.
 */
#include "platform/component/Component.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"

#include <algorithm>

namespace orv::platform::component {

using base::Exception;
using base::SameText;

ORV_IMPLEMENT_CLASS(TComponent, TPersistent)

void TComponent::DeclareProperties(TPropertyTable<TComponent>& p)
{
    // The name is written in the record header, not as a property.
    p.String("Name", &TComponent::Name, &TComponent::SetName, types::TComponentName()).Stored(false);
    p.Integer("Tag", &TComponent::Tag, &TComponent::SetTag).Default(0);
}

// ASCII only. For example, "Button1" and "_x" pass, while "1Button" and "" fail.
bool IsValidIdent(std::string_view name)
{
    if (name.empty())
        return false;
    auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!alpha(name[0]))
        return false;
    return std::all_of(name.begin() + 1, name.end(), [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

TComponent::TComponent(TComponent* owner)
{
    // A new component has no name yet, so the uniqueness check in InsertComponent cannot refuse
    // it.
    if (owner)
        owner->InsertComponent(this);
}

namespace {
// Counts components of this thread currently inside destruction; Destroying raises it and
// ~TComponent lowers it.
thread_local int t_eventHolds = 0;
}

bool EventsHeld()
{
    return t_eventHolds > 0;
}

TComponent::~TComponent()
{
    // Destroying is idempotent, so a derived destructor may already have called it.
    Destroying();
    // Each partner is popped and this is unlinked from its list before it is notified. A loop on
    // emptiness tolerates handlers that change the list.
    while (!m_freeNotifies.empty()) {
        TComponent* c = m_freeNotifies.back();
        m_freeNotifies.pop_back();
        auto& theirs = c->m_freeNotifies;
        theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
        c->Notification(this, opRemove);
    }
    // Owned components go first, while this is still attached to its owner.
    DestroyComponents();
    if (m_owner)
        m_owner->RemoveComponent(this);
    // Balances the single increment Destroying makes, guarded by m_holdsEvents.
    --t_eventHolds;
}

void TComponent::Destroying()
{
    // The first destructor of the chain to get here ends the component's
    // most-derived part: from now until ~TComponent is done, handlers that
    // captured it (or its owner) would run on a half-destroyed object.
    if (!m_holdsEvents) {
        m_holdsEvents = true;
        ++t_eventHolds;
    }
    MarkDestroying();
}

void TComponent::MarkDestroying()
{
    // Stops at an already-marked component, so marking a subtree twice is cheap.
    if (m_state & csDestroying)
        return;
    m_state |= csDestroying;
    for (TComponent* c : m_components)
        c->MarkDestroying();
}

TComponent* TComponent::Components(int index) const
{
    if (index < 0 || index >= ComponentCount())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    return m_components[static_cast<size_t>(index)];
}

int TComponent::ComponentIndex() const
{
    if (!m_owner)
        return -1;
    const auto& l = m_owner->m_components;
    return static_cast<int>(std::find(l.begin(), l.end(), this) - l.begin());
}

void TComponent::SetComponentIndex(int index)
{
    if (!m_owner)
        return;
    auto& l = m_owner->m_components;
    int count = static_cast<int>(l.size());
    // For example, SetComponentIndex(-1) moves the component to position 0.
    index = std::clamp(index, 0, count - 1);
    int current = ComponentIndex();
    if (current == index)
        return;
    l.erase(l.begin() + current);
    l.insert(l.begin() + index, this);
}

TComponent* TComponent::FindComponent(std::string_view name) const
{
    if (name.empty())
        return nullptr;
    // The name index is keyed by upper-case, which makes lookup case-insensitive.
    auto it = m_names.find(base::UpperCase(name));
    return it == m_names.end() ? nullptr : it->second;
}

void TComponent::SetName(const std::string& name)
{
    if (m_name == name)
        return;
    if (!name.empty() && !IsValidIdent(name))
        throw Exception("\"" + name + "\" is not a valid component name");
    // Validation runs before unindexing, so a raise leaves both name and index unchanged. An
    // unowned component validates against itself with a null component, which the default accepts.
    if (m_owner)
        m_owner->ValidateRename(this, m_name, name);
    else
        ValidateRename(nullptr, m_name, name);
    if (m_owner)
        m_owner->UnindexName(this);
    m_name = name;
    if (m_owner)
        m_owner->IndexName(this);
}

void TComponent::ValidateRename(TComponent* component, const std::string& currentName, const std::string& newName)
{
    // A rename that only changes case, such as "button1" to "Button1", skips the duplicate check.
    // Otherwise the component would collide with its own entry.
    if (component && !SameText(currentName, newName) && FindComponent(newName))
        throw Exception("A component named " + newName + " already exists");
}

void TComponent::InsertComponent(TComponent* component)
{
    if (!component || component->m_owner == this)
        return;
    // Checked before it leaves its old owner, so a refused move leaves it there.
    ValidateRename(component, std::string(), component->m_name);
    if (component->m_owner)
        component->m_owner->RemoveComponent(component);
    Insert(component);
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component)
{
    if (!component || component->m_owner != this)
        return;
    // Notification runs first, so handlers still see the component as owned.
    Notification(component, opRemove);
    Remove(component);
}

void TComponent::Insert(TComponent* component)
{
    m_components.push_back(component);
    component->m_owner = this;
    IndexName(component);
}

void TComponent::Remove(TComponent* component)
{
    // From the back: freeing all owned components removes the last each time.
    auto it = std::find(m_components.rbegin(), m_components.rend(), component);
    if (it != m_components.rend())
        m_components.erase(std::next(it).base());
    UnindexName(component);
    component->m_owner = nullptr;
}

void TComponent::IndexName(TComponent* component)
{
    if (!component->m_name.empty())
        m_names.emplace(base::UpperCase(component->m_name), component);
}

void TComponent::UnindexName(TComponent* component)
{
    if (component->m_name.empty())
        return;
    auto it = m_names.find(base::UpperCase(component->m_name));
    // Erases the entry only if it maps to this component.
    if (it != m_names.end() && it->second == component)
        m_names.erase(it);
}

void TComponent::DestroyComponents()
{
    while (!m_components.empty()) {
        TComponent* c = m_components.back();
        // Remove clears m_owner before the delete, so the destructor's RemoveComponent returns at
        // once.
        Remove(c);
        delete c;
    }
}

void TComponent::FreeNotification(TComponent* component)
{
    if (!component || component == this)
        return;
    // Links both ways, and ignores duplicates and self.
    if (std::find(m_freeNotifies.begin(), m_freeNotifies.end(), component) == m_freeNotifies.end())
        m_freeNotifies.push_back(component);
    auto& theirs = component->m_freeNotifies;
    if (std::find(theirs.begin(), theirs.end(), this) == theirs.end())
        theirs.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component)
{
    if (!component)
        return;
    m_freeNotifies.erase(std::remove(m_freeNotifies.begin(), m_freeNotifies.end(), component), m_freeNotifies.end());
    auto& theirs = component->m_freeNotifies;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
}

void TComponent::Notification(TComponent* component, TOperation operation)
{
    if (operation != opRemove)
        return;
    // Drops the partner link, because the partner is going away.
    if (component)
        RemoveFreeNotification(component);
    // By index from the last: a handler may free or insert components, and
    // the index is pulled back within the list after each call.
    size_t i = m_components.size();
    while (i > 0) {
        --i;
        m_components[i]->Notification(component, operation);
        // After a handler shrinks the list, i is pulled back to its size.
        if (i > m_components.size())
            i = m_components.size();
    }
}

void TComponent::SetDesigning(bool value, bool setChildren)
{
    if (value)
        m_state |= csDesigning;
    else
        m_state &= ~csDesigning;
    if (setChildren)
        for (TComponent* c : m_components)
            c->SetDesigning(value, true);
}

void TComponent::SetInline(bool value)
{
    if (value)
        m_state |= csInline;
    else
        m_state &= ~csInline;
}

void TComponent::Loaded()
{
    m_state &= ~csLoading;
}

void TComponent::GetChildren(const TGetChildProc& proc, TComponent*)
{
    // Iterates over a copy, so proc may add or free components.
    for (TComponent* c : std::vector<TComponent*>(m_components))
        if (!c->HasParent())
            proc(c);
}

TComponent* TComponent::GetChildOwner()
{
    return this;
}

TComponent* TComponent::GetChildParent()
{
    return this;
}

void TComponent::SetChildOrder(TComponent* child, int order)
{
    if (!child || child->m_owner != this)
        return;
    // order counts among the children GetChildren lists.
    std::vector<TComponent*> children;
    // order indexes children without child itself. For example, owner order A,B,C,D with child A
    // and order 2 gives list B,C,D and before D at 3. A sits before D, so target 2 yields B,C,A,D.
    GetChildren([&](TComponent* c) { children.push_back(c); }, this);
    children.erase(std::remove(children.begin(), children.end(), child), children.end());
    if (order < 0)
        order = 0;
    if (order >= static_cast<int>(children.size())) {
        // An order past the end moves the child to the last owner position.
        child->SetComponentIndex(ComponentCount() - 1);
        return;
    }
    TComponent* before = children[static_cast<size_t>(order)];
    if (before->m_owner != this)
        return;
    int target = before->ComponentIndex();
    if (child->ComponentIndex() < target)
        --target;
    child->SetComponentIndex(target);
}

void TComponent::SetParentComponent(TComponent*) {}

} // namespace orv::platform::component
