#pragma once

#include "platform/component/Persistent.h"

#include <memory>
#include <string>
#include <vector>

namespace orv::platform::component {

class TCollection;

// One item of a collection. Its ID is given by the collection when the item
// is added and never changes, also when items move or others are deleted.
class TCollectionItem : public TPersistent
{
    ORV_CLASS(TCollectionItem, TPersistent)

public:
    TCollectionItem() = default;
    ~TCollectionItem() override;

    TCollection* Collection() const { return m_collection; }
    int ID() const { return m_id; }
    int Index() const;
    void SetIndex(int index);
    // Items of the same class copy their published properties.
    void Assign(const TPersistent* source) override;
    // The text shown for the item in editors; the class name by default.
    virtual std::string DisplayName() const;

    TPersistent* GetOwner() const override;
    std::string GetNamePath() const override;

protected:
    // Tells the collection the item changed (all items when allItems).
    void Changed(bool allItems);

private:
    friend class TCollection;
    TCollection* m_collection = nullptr;
    int m_id = 0;
};

// An owned, ordered list of items of one item class.
class TCollection : public TPersistent
{
    ORV_CLASS(TCollection, TPersistent)

public:
    // itemClass must derive from TCollectionItem and be creatable; owner is
    // the object the collection belongs to (for naming and streaming).
    explicit TCollection(const TClassInfo* itemClass = TCollectionItem::StaticClass(), TPersistent* owner = nullptr);
    ~TCollection() override;

    const TClassInfo* ItemClass() const { return m_itemClass; }
    int Count() const { return static_cast<int>(m_items.size()); }
    TCollectionItem* Items(int index) const;
    TCollectionItem* FindItemID(int id) const;
    int NextID() const { return m_nextId; }

    TCollectionItem* Add();
    TCollectionItem* Insert(int index);
    void Delete(int index);
    void Clear();
    void Move(int from, int to);
    // Takes ownership of an item made elsewhere (of the item class).
    TCollectionItem* AddItem(std::unique_ptr<TCollectionItem> item);

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return m_updateCount; }

    // Copies the items of another collection by assigning each item.
    void Assign(const TPersistent* source) override;
    TPersistent* GetOwner() const override { return m_owner; }
    std::string GetNamePath() const override;
    // The property name under which the owner publishes the collection.
    std::string PropName() const;

protected:
    // Called after a change to item (nullptr: the whole collection) when no
    // update is pending.
    virtual void Update(TCollectionItem* item);
    virtual void Added(TCollectionItem* item);
    virtual void Deleting(TCollectionItem* item);

private:
    friend class TCollectionItem;
    void Changed(TCollectionItem* item);
    void Detach(TCollectionItem* item);
    TCollectionItem* CreateItem();

    const TClassInfo* m_itemClass;
    TPersistent* m_owner;
    std::vector<std::unique_ptr<TCollectionItem>> m_items;
    int m_nextId = 0;
    int m_updateCount = 0;
};

} // namespace orv::platform::component
