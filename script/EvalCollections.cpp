#include "script/EvalCollections.h"

#include "script/EvalObjVMT.h"
#include "script/EvalVariables.h"
#include "platform/base/Text.h"

#include <algorithm>
#include <stdexcept>

namespace orv::script {

using platform::base::CompareText;

TNameCollectionItem::~TNameCollectionItem() = default;

void TNameCollectionItem::SetName(const std::string& name)
{
    m_name = name;
    if (m_collection)
        m_collection->InvalidateIndex();
}

TNameCollection::~TNameCollection()
{
    Clear();
}

int TNameCollection::IndexOf(const TNameCollectionItem* item) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item)
            return int(i);
    return -1;
}

void TNameCollection::Add(std::shared_ptr<TNameCollectionItem> item)
{
    item->m_collection = this;
    m_items.push_back(std::move(item));
    m_indexValid = false;
}

void TNameCollection::Delete(int index)
{
    m_items[index]->m_collection = nullptr;
    m_items.erase(m_items.begin() + index);
    m_indexValid = false;
}

void TNameCollection::Clear()
{
    for (auto& item : m_items)
        item->m_collection = nullptr;
    m_items.clear();
    m_index.clear();
    m_indexValid = false;
}

// Ordering and search both ignore case, so the sort is a strict weak ordering
// consistent with the search.
void TNameCollection::RebuildIndex()
{
    m_index.resize(m_items.size());
    for (size_t i = 0; i < m_items.size(); ++i)
        m_index[i] = int(i);
    std::stable_sort(m_index.begin(), m_index.end(), [this](int a, int b) {
        return CompareText(m_items[a]->Name(), m_items[b]->Name()) < 0;
    });
    m_indexValid = true;
}

TNameCollectionItem* TNameCollection::FindByName(const std::string& name)
{
    if (m_items.size() <= 8) {
        for (auto& item : m_items)
            if (CompareText(item->Name(), name) == 0)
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
    return m_items[IndexOf(item)];
}

TEvalValue& TVariableValueList::GetItem(int index)
{
    return m_values.at(index);
}

uint16_t TAbsVariableArray::ArgType(int index)
{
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
    throw E_Eval(Fmt(msg::ExpectedFoundIndex, EvalTypeName(expected), EvalTypeName(actual),
                     std::to_string(DisplayIndex(index))));
}

TEvalValue& TAbsVariableArray::Checked(int index, uint16_t expected)
{
    if (index < 0 || index >= Count())
        throw platform::base::Exception("List index out of bounds (" + std::to_string(index) + ")");
    TEvalValue& v = GetItem(index);
    CheckType(index, v.Type, expected);
    return v;
}

int TAbsVariableArray::AsInteger(int index) { return int(EvalRound(Checked(index, evNumber).Number)); }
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
    if (v.Type == evObject && v.Object()->Instance())
        return v.Object()->Instance();
    CheckType(index, v.Type, evObjectRef);
    return v.Native;
}

TEvalValue& TEvalFuncArgs::GetItem(int index)
{
    TEvalValue& v = m_values.at(index);
    if (v.Type == evByRef)
        if (auto* var = dynamic_cast<TVariable*>(v.RefItem()))
            return var->Cell();
    return v;
}

} // namespace orv::script
