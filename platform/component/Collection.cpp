/*
 * Implements an ordered collection that owns items of one item class, and the items that point
 * back to it. Items live in a vector of unique_ptr, and each keeps a raw back pointer plus an ID
 * taken from a counter that only grows. Add, delete and move call Changed, which reaches the
 * virtual Update hook only while no BeginUpdate is pending. EndUpdate sends one whole-collection
 * change when the count drops back to zero. An item freed directly unlinks itself through Detach;
 * the collection's destructor clears the back pointers first.
 */
#include "platform/component/Collection.h"

#include "platform/component/PropAccess.h"

#include "platform/base/Exception.h"

#include <algorithm>

namespace orv::platform::component {

using base::Exception;

ORV_IMPLEMENT_CLASS_NO_PROPS(TCollectionItem, TPersistent)
ORV_IMPLEMENT_CLASS_NO_PROPS(TCollection, TPersistent)


TCollectionItem::~TCollectionItem()
{
    // Freed directly rather than through Delete: leave the collection.
    if (m_collection)
        m_collection->Detach(this);
}

// Linear search of the owning collection's vector; -1 when the item belongs to no collection.
int TCollectionItem::Index() const
{
    if (!m_collection)
        return -1;
    const auto& items = m_collection->m_items;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

// Move clamps the target, so in a 3-item collection SetIndex(99) puts the item last. Without a
// collection this does nothing.
void TCollectionItem::SetIndex(int index)
{
    if (m_collection)
        m_collection->Move(Index(), index);
}

void TCollectionItem::Assign(const TPersistent* source)
{
    // Needs an exact class match, not inheritance: a source of a subclass falls through to
    // TPersistent::Assign.
    if (source && source->ClassType() == ClassType()) {
        CopyPublishedProperties(*this, *source);
        return;
    }
    TPersistent::Assign(source);
}

std::string TCollectionItem::DisplayName() const
{
    return ClassName();
}

TPersistent* TCollectionItem::GetOwner() const
{
    return m_collection;
}

std::string TCollectionItem::GetNamePath() const
{
    if (!m_collection)
        return ClassName();
    // For example, a collection path "Form1.Items" and index 2 give "Form1.Items[2]".
    return m_collection->GetNamePath() + "[" + std::to_string(Index()) + "]";
}

void TCollectionItem::Changed(bool allItems)
{
    // Suppressed while the collection is inside BeginUpdate/EndUpdate; allItems maps to nullptr,
    // meaning the whole collection.
    if (m_collection && m_collection->m_updateCount == 0)
        m_collection->Changed(allItems ? nullptr : this);
}

TCollection::TCollection(const TClassInfo* itemClass, TPersistent* owner) : m_itemClass(itemClass), m_owner(owner)
{
    if (!itemClass || !itemClass->InheritsFrom(TCollectionItem::StaticClass()))
        throw Exception("Invalid collection item class");
}

TCollection::~TCollection()
{
    // Raising the count keeps Update from firing while items are torn down.
    ++m_updateCount;
    // Clearing the back pointers first makes each item's destructor skip Detach, which would
    // otherwise erase from the vector being cleared.
    for (auto& item : m_items)
        item->m_collection = nullptr;
    m_items.clear();
}

void TCollection::Detach(TCollectionItem* item)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it)
        if (it->get() == item) {
            Deleting(item);
            // Detach runs from the item's own destructor, so the unique_ptr must give up the
            // pointer rather than delete the item a second time.
            it->release();
            m_items.erase(it);
            item->m_collection = nullptr;
            Changed(nullptr);
            return;
        }
}

TCollectionItem* TCollection::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    return m_items[static_cast<size_t>(index)].get();
}

TCollectionItem* TCollection::FindItemID(int id) const
{
    for (const auto& i : m_items)
        if (i->m_id == id)
            return i.get();
    return nullptr;
}

// The instance is made without owner. If the class yields something that is not a collection item,
// it is freed before raising.
TCollectionItem* TCollection::CreateItem()
{
    TObject* obj = m_itemClass->CreateInstance(nullptr);
    auto* item = ObjectAs<TCollectionItem>(obj);
    if (!item) {
        delete obj;
        throw Exception("Invalid collection item class");
    }
    return item;
}

TCollectionItem* TCollection::Add()
{
    return AddItem(std::unique_ptr<TCollectionItem>(CreateItem()));
}

TCollectionItem* TCollection::Insert(int index)
{
    // Added and Changed see the new item at the end, and Move then shifts it. For example,
    // Insert(0) on 3 items adds at index 3 and moves it to 0.
    TCollectionItem* item = Add();
    Move(Count() - 1, index);
    return item;
}

TCollectionItem* TCollection::AddItem(std::unique_ptr<TCollectionItem> item)
{
    if (!item || !item->InheritsFrom(m_itemClass))
        throw Exception("Invalid collection item class");
    item->m_collection = this;
    // IDs come from a counter that never goes back, so FindItemID stays unambiguous after deletes.
    item->m_id = m_nextId++;
    m_items.push_back(std::move(item));
    TCollectionItem* raw = m_items.back().get();
    Added(raw);
    Changed(nullptr);
    return raw;
}

void TCollection::Delete(int index)
{
    TCollectionItem* item = Items(index);
    Deleting(item);
    // Ownership is moved out before erasing. The item's destructor then runs outside the vector
    // with m_collection null, so it does not call Detach.
    std::unique_ptr<TCollectionItem> gone = std::move(m_items[static_cast<size_t>(index)]);
    m_items.erase(m_items.begin() + index);
    gone->m_collection = nullptr;
    gone.reset();
    Changed(nullptr);
}

void TCollection::Clear()
{
    if (m_items.empty())
        return;
    // One update bracket gives a single Changed at EndUpdate. Deleting from the back avoids
    // shifting the vector.
    BeginUpdate();
    while (!m_items.empty())
        Delete(Count() - 1);
    EndUpdate();
}

void TCollection::Move(int from, int to)
{
    if (from < 0 || from >= Count())
        throw Exception("List index out of bounds (" + std::to_string(from) + ")");
    // Only to is clamped; a bad from raises. For example, Move(0, -5) clamps to 0 and returns
    // without a change.
    to = std::clamp(to, 0, Count() - 1);
    if (from == to)
        return;
    auto item = std::move(m_items[static_cast<size_t>(from)]);
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, std::move(item));
    Changed(nullptr);
}

void TCollection::BeginUpdate()
{
    ++m_updateCount;
}

void TCollection::EndUpdate()
{
    // An unbalanced EndUpdate at count 0 is ignored.
    if (m_updateCount > 0 && --m_updateCount == 0)
        Changed(nullptr);
}

void TCollection::Changed(TCollectionItem* item)
{
    if (m_updateCount == 0)
        Update(item);
}

void TCollection::Update(TCollectionItem*) {}
void TCollection::Added(TCollectionItem*) {}
void TCollection::Deleting(TCollectionItem*) {}

void TCollection::Assign(const TPersistent* source)
{
    auto* other = ObjectAs<TCollection>(source);
    if (other == this)
        return;
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    // Clearing and re-adding happen under one update. On a throw the count is restored before
    // rethrowing, so the collection is not left locked.
    BeginUpdate();
    try {
        Clear();
        for (const auto& item : other->m_items)
            Add()->Assign(item.get());
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

std::string TCollection::PropName() const
{
    if (!m_owner)
        return {};
    // Scans the owner's readable class-typed properties for the one whose value is this
    // collection. The result is empty without owner or match.
    for (const TPropInfo* p : m_owner->ClassType()->Properties())
        if (p->Kind() == TTypeKind::Class && p->CanRead() && GetPropValue(*m_owner, *p).AsObject() == this)
            return p->Name();
    return {};
}

std::string TCollection::GetNamePath() const
{
    if (!m_owner)
        return ClassName();
    std::string prop = PropName();
    std::string ownerPath = m_owner->GetNamePath();
    if (prop.empty())
        return ownerPath;
    // For example, owner path "Form1" and prop "Items" give "Form1.Items". An empty owner path
    // gives "Items".
    return ownerPath.empty() ? prop : ownerPath + "." + prop;
}

} // namespace orv::platform::component
