#pragma once

#include "script/EvalValue.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orv::script {

class TNameCollection;

// Changes whenever what a name can mean may have changed: a name set gains,
// loses or renames an item, a frame ends, a class is reloaded. Lookups
// remembered under an older epoch are looked up again.
//
// Each name also has an epoch of its own (names share a few buckets), moved
// only when an item of that name comes, goes or is renamed: a lookup of one
// name remembered for long stays valid while other names are declared.
inline constexpr unsigned NameBuckets = 1024;
// Hidden: read on every call, reached without a table lookup.
namespace detail {
[[gnu::visibility("hidden")]] extern uint64_t bindingEpoch;
[[gnu::visibility("hidden")]] extern uint64_t contextEpoch;
[[gnu::visibility("hidden")]] extern uint64_t memberEpoch;
[[gnu::visibility("hidden")]] extern uint64_t stateSerial;
[[gnu::visibility("hidden")]] extern uint64_t nameEpochs[NameBuckets];
}
inline uint64_t EvalBindingEpoch()
{
    return detail::bindingEpoch;
}
inline void BumpBindingEpoch()
{
    ++detail::bindingEpoch;
    ++detail::contextEpoch;
}
// Moves with the binding epoch, except when only a name came, went or was
// renamed (the name's own epoch tells that): a run's script object, the
// variables it shares or a class changed.
inline uint64_t EvalContextEpoch()
{
    return detail::contextEpoch;
}
// A hash of the name that names equal without case share under every code
// page: ASCII letters folded, every other byte from 128 up taken alike.
inline uint32_t NameHash(std::string_view name)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        c = c >= 0x80 ? 0x80 : (c >= 'a' && c <= 'z') ? c - 32 : c;
        h = (h ^ c) * 16777619u;
    }
    return h;
}
inline uint64_t NameEpoch(uint32_t hash)
{
    return detail::nameEpochs[hash % NameBuckets];
}
// A name gained, lost or renamed an item somewhere (and so every binding).
inline void BumpNameEpoch(std::string_view name)
{
    ++detail::bindingEpoch;
    detail::nameEpochs[NameHash(name) % NameBuckets] = detail::bindingEpoch;
}
// The same for the procedure maps of the classes (Members), which change
// far more rarely than variables.
inline uint64_t EvalMemberEpoch()
{
    return detail::memberEpoch;
}
inline void BumpMemberEpoch()
{
    ++detail::memberEpoch;
}

// An item with a name that its collection finds quickly, ignoring case.
class TNameCollectionItem : public std::enable_shared_from_this<TNameCollectionItem>
{
public:
    virtual ~TNameCollectionItem();
    const std::string& Name() const { return m_name; }
    void SetName(const std::string& name);
    // Copies the name onto another named item.
    virtual void AssignTo(TNameCollectionItem& target) const { target.SetName(m_name); }
    std::string DisplayName() const { return m_name; }
    TNameCollection* Collection() const { return m_collection; }

private:
    friend class TNameCollection;
    std::string m_name;
    TNameCollection* m_collection = nullptr;
};

// Items are shared: a reference to a variable keeps it alive after the
// collection drops or replaces it.
class TNameCollection
{
public:
    virtual ~TNameCollection();
    int Count() const { return int(m_items.size()); }
    TNameCollectionItem* Item(int i) const { return m_items[i].get(); }
    const std::shared_ptr<TNameCollectionItem>& ItemPtr(int i) const { return m_items[i]; }
    int IndexOf(const TNameCollectionItem* item) const;
    void Add(std::shared_ptr<TNameCollectionItem> item);
    void Delete(int index);
    void Clear();
    // Clear, handing the items over instead of dropping them.
    void TakeItems(std::vector<std::shared_ptr<TNameCollectionItem>>& items);
    // Drops the items from count on, in order, keeping the layout.
    void DropFrom(int count);
    TNameCollectionItem* FindByName(const std::string& name);
    std::shared_ptr<TNameCollectionItem> FindPtrByName(const std::string& name);
    void InvalidateIndex() { m_indexValid = false; }
    // A set that no running frame can see yet or any more (a call's
    // parameters before its run, its sets after): its changes leave the
    // remembered lookups of other frames valid.
    bool Unannounced = false;
    // Set by a call that prepared the set from a parameter line: its first
    // LayoutCount items are that line's names in order, until an item is
    // deleted or renamed or the set is cleared. Never reused, so a lookup
    // can remember a position under it.
    uint64_t LayoutId = 0;
    int LayoutCount = 0;

private:
    void RebuildIndex();
    // Items that leave the collection, announced unless it is quiet.
    void Leave(const std::vector<std::shared_ptr<TNameCollectionItem>>& items);
    std::vector<std::shared_ptr<TNameCollectionItem>> m_items;
    std::vector<int> m_index;
    bool m_indexValid = true;
};

// A list of owned values.
class TVariableValueList
{
public:
    virtual ~TVariableValueList() = default;
    int Count() const { return int(m_values.size()); }
    TEvalValue& AddValue() { return m_values.emplace_back(); }
    void AddMoved(TEvalValue&& v) { m_values.push_back(std::move(v)); }
    virtual TEvalValue& GetItem(int index);
    TEvalValue& Items(int index) { return GetItem(index); }
    TEvalValue& Raw(int index) { return m_values.at(index); }
    virtual void Clear() { m_values.clear(); }
    std::vector<TEvalValue>& Values() { return m_values; }

protected:
    std::vector<TEvalValue> m_values;
};

// Typed access with the engine's type-mismatch error.
class TAbsVariableArray : public TVariableValueList
{
public:
    virtual int DisplayIndex(int index) const = 0;
    uint16_t ArgType(int index);
    void CheckArg(int index, uint16_t expected);
    void CheckType(int index, uint16_t actual, uint16_t expected) const;
    int AsInteger(int index);
    double AsFloat(int index);
    std::string AsString(int index);
    double AsDate(int index);
    bool AsBoolean(int index);
    std::shared_ptr<TEvalArray> AsArray(int index);
    TNativeObject* AsObject(int index);

private:
    TEvalValue& Checked(int index, uint16_t expected);
};

// Argument list of a call; a by-reference argument to a plain variable reads
// as that variable's own cell.
class TEvalFuncArgs : public TAbsVariableArray
{
public:
    int DisplayIndex(int index) const override { return index; }
    TEvalValue& GetItem(int index) override;
};

// Script array, shared by reference between values.
class TEvalArray : public TAbsVariableArray
{
public:
    ~TEvalArray() override;
    int DisplayIndex(int index) const override { return index + 1; }
};

// Empties values whose arrays and objects nest deeply without recursing once
// per level: the native stack would not hold a chain of many thousand levels.
void ReleaseNestedValues(std::vector<TEvalValue>& values);

} // namespace orv::script
