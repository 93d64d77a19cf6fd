/*
 * Keeps named items in a collection that finds them ignoring case, announces name changes through
 * the global epoch counters, and gives range- and type-checked access to lists of script values.
 * Adding, deleting, renaming or dropping an item moves the epoch of its name unless the collection
 * is Unannounced, and most of these reset LayoutId, so remembered lookups are redone. Collections
 * of more than eight items are searched through a sorted index of item positions. Add and Delete
 * keep that index sorted, a rename discards it, and the next search rebuilds it. Arrays free their
 * nested arrays and objects with a work list rather than by recursion.
 */
#include "script/EvalCollections.h"

#include "script/EvalObjVMT.h"
#include "script/EvalVariables.h"
#include "platform/base/Text.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace orv::script {

using platform::base::CompareText;

TNameCollectionItem::~TNameCollectionItem() = default;

void TNameCollectionItem::SetName(const std::string& name)
{
    // The old name is kept so that the epochs of both names move: a lookup remembered under either
    // one must be redone.
    std::string old = std::move(m_name);
    m_name = name;
    if (m_collection) {
        // A rename breaks the promise that the first LayoutCount items are the parameter line's
        // names in order.
        m_collection->LayoutId = 0;
        // The index is ordered by name, so the renamed item may now sit in the wrong place; the
        // next search of more than eight items rebuilds it.
        m_collection->InvalidateIndex();
        BumpNameEpoch(old);
        BumpNameEpoch(m_name);
    }
}

uint64_t detail::bindingEpoch = 1;
uint64_t detail::contextEpoch = 1;
uint64_t detail::memberEpoch = 1;
uint64_t detail::stateSerial = 0;
// Every bucket starts at 0, and BumpNameEpoch stores the freshly raised binding epoch, so a bucket
// that has moved is at least 2.
uint64_t detail::nameEpochs[NameBuckets] = {};

TNameCollection::~TNameCollection()
{
    Clear();
}

int TNameCollection::IndexOf(const TNameCollectionItem* item) const
{
    // Linear scan by pointer identity; -1 when the item is not held here.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item)
            return int(i);
    return -1;
}

void TNameCollection::Add(std::shared_ptr<TNameCollectionItem> item)
{
    item->m_collection = this;
    m_items.push_back(std::move(item));
    // The index stays sorted as names come: rebuilding it on every new name
    // made declaring many names quadratic. Equal names go after their
    // equals, as the stable sort of a rebuild would place them.
    if (m_indexValid) {
        const std::string& name = m_items.back()->Name();
        auto at = std::upper_bound(m_index.begin(), m_index.end(), name, [this](const std::string& n, int i) {
            return CompareText(n, m_items[i]->Name()) < 0;
        });
        // Example: with the index ordered "a", "b", adding "B" compares equal to "b" and is
        // inserted after it.
        m_index.insert(at, int(m_items.size()) - 1);
    }
    if (!Unannounced)
        BumpNameEpoch(m_items.back()->Name());
}

void TNameCollection::Delete(int index)
{
    // Precondition: 0 <= index < Count(); the position is not checked.
    LayoutId = 0;
    m_items[index]->m_collection = nullptr;
    if (!Unannounced)
        BumpNameEpoch(m_items[index]->Name());
    m_items.erase(m_items.begin() + index);
    if (m_indexValid) {
        // Later positions shift down by one to match the erased item: deleting 1 from an index
        // [2,0,1] leaves [1,0].
        m_index.erase(std::find(m_index.begin(), m_index.end(), index));
        for (int& i : m_index)
            if (i > index)
                --i;
    }
}

void TNameCollection::Clear()
{
    LayoutId = 0;
    // Leave runs first, so items still shared elsewhere stop pointing here and their names are
    // announced before the vector lets them go.
    Leave(m_items);
    m_items.clear();
    m_index.clear();
    m_indexValid = true;
}

void TNameCollection::TakeItems(std::vector<std::shared_ptr<TNameCollectionItem>>& items)
{
    LayoutId = 0;
    Leave(m_items);
    // The caller's vector receives these items, and whatever it held before ends up in m_items and
    // is released by the clear.
    items.swap(m_items);
    m_items.clear();
    m_index.clear();
    m_indexValid = true;
}

void TNameCollection::DropFrom(int count)
{
    // A count at or past the end drops nothing.
    if (count >= int(m_items.size()))
        return;
    std::vector<std::shared_ptr<TNameCollectionItem>> dropped(std::make_move_iterator(m_items.begin() + count),
                                                              std::make_move_iterator(m_items.end()));
    // The collection is cut to count before Leave runs and before any item is freed, so whatever
    // runs then sees it consistent. Positions below count are unchanged, so the index needs only
    // the dropped ones removed and LayoutId stays.
    m_items.resize(size_t(count));
    Leave(dropped);
    if (m_indexValid)
        m_index.erase(std::remove_if(m_index.begin(), m_index.end(), [count](int i) { return i >= count; }),
                      m_index.end());
    // Items are released front to back, in the order they were added.
    for (auto& item : dropped)
        item.reset();
}

void TNameCollection::Leave(const std::vector<std::shared_ptr<TNameCollectionItem>>& items)
{
    for (auto& item : items) {
        item->m_collection = nullptr;
        if (!Unannounced)
            BumpNameEpoch(item->Name());
    }
}

// Ordering and search both ignore case, so the sort is a strict weak ordering
// consistent with the search.
void TNameCollection::RebuildIndex()
{
    m_index.resize(m_items.size());
    for (size_t i = 0; i < m_items.size(); ++i)
        m_index[i] = int(i);
    // A stable sort keeps equal names in item order, so the item added first comes first among
    // duplicates.
    std::stable_sort(m_index.begin(), m_index.end(), [this](int a, int b) {
        return CompareText(m_items[a]->Name(), m_items[b]->Name()) < 0;
    });
    m_indexValid = true;
}

TNameCollectionItem* TNameCollection::FindByName(const std::string& name)
{
    // Small collections scan in item order and return the earliest of duplicate names; the binary
    // search below may return any one of them.
    if (m_items.size() <= 8) {
        // names of another length never compare equal: most items are
        // passed without comparing their letters
        for (auto& item : m_items)
            if (platform::base::SameText(item->Name(), name))
                return item.get();
        return nullptr;
    }
    if (!m_indexValid)
        RebuildIndex();
    int low = 0, high = int(m_index.size()) - 1;
    while (low <= high) {
        int mid = (low + high) / 2;
        int c = CompareText(m_items[m_index[mid]]->Name(), name);
        if (c == 0)
            return m_items[m_index[mid]].get();
        if (c > 0)
            high = mid - 1;
        else
            low = mid + 1;
    }
    return nullptr;
}

std::shared_ptr<TNameCollectionItem> TNameCollection::FindPtrByName(const std::string& name)
{
    TNameCollectionItem* item = FindByName(name);
    if (!item)
        return nullptr;
    // IndexOf finds the owning pointer for the raw item that was found.
    return m_items[IndexOf(item)];
}

TEvalValue& TVariableValueList::GetItem(int index)
{
    // at throws std::out_of_range for an index outside the list.
    return m_values.at(index);
}

uint16_t TAbsVariableArray::ArgType(int index)
{
    // An index out of range reads as evNull, so a missing trailing argument checks like a NIL one.
    if (index < 0 || index >= Count())
        return evNull;
    return GetItem(index).Type;
}

void TAbsVariableArray::CheckArg(int index, uint16_t expected)
{
    CheckType(index, ArgType(index), expected);
}

void TAbsVariableArray::CheckType(int index, uint16_t actual, uint16_t expected) const
{
    if (actual == expected)
        return;
    // DisplayIndex sets the number shown: argument lists count from 0, arrays from 1.
    throw E_Eval(Fmt(msg::ExpectedFoundIndex, EvalTypeName(expected), EvalTypeName(actual),
                     std::to_string(DisplayIndex(index))));
}

TEvalValue& TAbsVariableArray::Checked(int index, uint16_t expected)
{
    // The range is checked before the type, so a bad index never reports a type.
    if (index < 0 || index >= Count())
        throw platform::base::Exception("List index out of bounds (" + std::to_string(index) + ")");
    TEvalValue& v = GetItem(index);
    CheckType(index, v.Type, expected);
    return v;
}

// Numbers are rounded by EvalRoundInt, not truncated.
int TAbsVariableArray::AsInteger(int index) { return EvalRoundInt(Checked(index, evNumber).Number); }
double TAbsVariableArray::AsFloat(int index) { return Checked(index, evNumber).Number; }
std::string TAbsVariableArray::AsString(int index) { return Checked(index, evString).Text; }
double TAbsVariableArray::AsDate(int index) { return Checked(index, evDate).Number; }
bool TAbsVariableArray::AsBoolean(int index) { return Checked(index, evLogical).Logical != 0; }
std::shared_ptr<TEvalArray> TAbsVariableArray::AsArray(int index) { return Checked(index, evArray).ArrayPtr(); }

TNativeObject* TAbsVariableArray::AsObject(int index)
{
    if (index < 0 || index >= Count())
        throw platform::base::Exception("List index out of bounds (" + std::to_string(index) + ")");
    TEvalValue& v = GetItem(index);
    // A script object with a native instance yields that instance. Any other value must be an
    // object reference, so an evObject without an instance fails, reporting that evObjectRef was
    // expected.
    if (v.Type == evObject && v.Object()->Instance())
        return v.Object()->Instance();
    CheckType(index, v.Type, evObjectRef);
    return v.Native;
}

namespace {

// Moves out every array or object that only these values hold, so freeing
// them later frees nothing below them.
void TakeSoleHolders(std::vector<TEvalValue>& values, std::vector<std::pair<uint16_t, std::shared_ptr<void>>>& work)
{
    // A use count of 1 means only this value holds it; arrays or objects shared elsewhere stay
    // where they are.
    for (TEvalValue& v : values)
        if ((v.Type == evArray || v.Type == evObject) && v.Shared && v.Shared.use_count() == 1)
            work.emplace_back(v.Type, std::move(v.Shared));
}

} // namespace

void ReleaseNestedValues(std::vector<TEvalValue>& values)
{
    std::vector<std::pair<uint16_t, std::shared_ptr<void>>> work;
    TakeSoleHolders(values, work);
    // Example: array A holds B, which holds C. A's values give up B; B is popped and gives up C; B
    // is freed empty, then C. Only one level is ever held on the native stack.
    while (!work.empty()) {
        auto [type, held] = std::move(work.back());
        work.pop_back();
        if (type == evArray)
            TakeSoleHolders(static_cast<TEvalArray*>(held.get())->Values(), work);
        else
            TakeSoleHolders(static_cast<TEvalObject*>(held.get())->ObjectValues.Values(), work);
        // held is freed here with nothing nested left in it
    }
}

TEvalArray::~TEvalArray()
{
    ReleaseNestedValues(m_values);
}

TEvalValue& TEvalFuncArgs::GetItem(int index)
{
    TEvalValue& v = m_values.at(index);
    // A by-reference argument to a TVariable returns that variable's cell, so a write through the
    // argument reaches the variable; other references come back as the reference value itself.
    if (v.Type == evByRef)
        if (auto* var = dynamic_cast<TVariable*>(v.RefItem()))
            return var->Cell();
    return v;
}

} // namespace orv::script
