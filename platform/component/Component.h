#pragma once

#include "platform/component/Persistent.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orv::platform::component {

enum TOperation { opInsert, opRemove };

// ComponentState flags.
enum : uint32_t {
    csLoading = 1u << 0,
    csReading = 1u << 1,
    csWriting = 1u << 2,
    csDestroying = 1u << 3,
    csDesigning = 1u << 4,
    csAncestor = 1u << 5,
    csUpdating = 1u << 6,
    csFixups = 1u << 7,
    csInline = 1u << 8,
};
using TComponentState = uint32_t;

// ComponentStyle flags.
enum : uint32_t {
    csInheritable = 1u << 0,
    // The property inspector checks each property can be read before listing it.
    csCheckPropAvail = 1u << 1,
};
using TComponentStyle = uint32_t;

using TGetChildProc = std::function<void(TComponent*)>;

// A named object in an ownership tree: the owner frees its components, in
// reverse order of insertion, when it is freed. Create with `new T(owner)`;
// a component without owner is held by a std::unique_ptr.
class TComponent : public TPersistent
{
    ORV_CLASS(TComponent, TPersistent)

public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    const std::string& Name() const { return m_name; }
    // Checks the name is an identifier and unique among the owner's
    // components (case-insensitive); raises otherwise and keeps the old name.
    virtual void SetName(const std::string& name);
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    TComponent* Owner() const { return m_owner; }
    int ComponentCount() const { return static_cast<int>(m_components.size()); }
    TComponent* Components(int index) const;
    const std::vector<TComponent*>& ComponentList() const { return m_components; }
    // Position among the owner's components; -1 without owner.
    int ComponentIndex() const;
    void SetComponentIndex(int index);
    // An owned component by name (case-insensitive), nullptr when none.
    TComponent* FindComponent(std::string_view name) const;

    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    // Frees all owned components, last first.
    void DestroyComponents();

    // Asks for Notification(this-or-component, opRemove) when either is freed.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    TComponentState ComponentState() const { return m_state; }
    bool HasState(TComponentState flags) const { return (m_state & flags) != 0; }
    TComponentStyle ComponentStyle() const { return m_style; }
    void SetComponentStyle(TComponentStyle style) { m_style = style; }
    // Design mode for this component and, by default, everything it owns.
    void SetDesigning(bool value, bool setChildren = true);
    void SetInline(bool value);

    // Streaming hooks. Loaded runs after a stream has been read, when every
    // component reference of the read is resolved.
    virtual void Loaded();
    // The components streamed as children of this one, in stream order. The
    // default lists owned components that have no parent component, so owner
    // order and parent order stay separate concerns.
    virtual void GetChildren(const TGetChildProc& proc, TComponent* root);
    // Owner for components read as children of this one: this by default.
    virtual TComponent* GetChildOwner();
    // Parent for components read as children of this one: this by default.
    virtual TComponent* GetChildParent();
    // Moves child to position order among the children GetChildren lists.
    virtual void SetChildOrder(TComponent* child, int order);
    virtual bool HasParent() const { return false; }
    virtual TComponent* GetParentComponent() const { return nullptr; }
    virtual void SetParentComponent(TComponent* parent);

    TPersistent* GetOwner() const override { return m_owner; }
    std::string GetNamePath() const override { return m_name; }

    // Raised state changes used by the stream reader and writer.
    void SetStateFlags(TComponentState flags) { m_state |= flags; }
    void ClearStateFlags(TComponentState flags) { m_state &= ~flags; }

    // Sent to the owner for each insertion and removal of an owned component,
    // and to free-notification partners. The default passes removals on to
    // every owned component (so siblings drop references to what goes);
    // insertions reach the owner alone, so adding n components stays linear.
    virtual void Notification(TComponent* component, TOperation operation);

protected:
    virtual void ValidateRename(TComponent* component, const std::string& currentName, const std::string& newName);
    // Called first by a destructor: sets csDestroying here and on
    // everything owned, and holds every event until ~TComponent is done, so
    // nothing freed from here on calls back into this half-destroyed object.
    void Destroying();

private:
    void Insert(TComponent* component);
    void Remove(TComponent* component);
    void IndexName(TComponent* component);
    void UnindexName(TComponent* component);
    void NotifyRemoved(TComponent* component);
    void MarkDestroying();

    std::string m_name;
    int m_tag = 0;
    TComponent* m_owner = nullptr;
    std::vector<TComponent*> m_components;
    // Owned components by upper-cased name, for FindComponent and the
    // duplicate check of every insert and rename.
    std::unordered_map<std::string, TComponent*> m_names;
    std::vector<TComponent*> m_freeNotifies;
    TComponentState m_state = 0;
    TComponentStyle m_style = csInheritable;
    bool m_holdsEvents = false;
};

// Identifier rule for component names: a letter or '_' then letters, digits, '_'.
bool IsValidIdent(std::string_view name);

} // namespace orv::platform::component
