/*
 * Keeps tables that own their fields, found by exact name through a linear scan. FindTable tries
 * this dictionary first and then the Parent chain. Only a dictionary without a Parent calls
 * CreateTable for a name found nowhere. ClearFields moves fields into a retired list instead of
 * destroying them, so field pointers handed out earlier still point to live objects inside the
 * table.
 */
#include "core/TGenDictionary.h"

#include <algorithm>

namespace orv::core {

int TDicTable::IndexOfField(const std::string& name) const
{
    // The first match wins, names compare exactly with case included, and the result is -1 when
    // there is no match.
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i]->Name == name)
            return static_cast<int>(i);
    return -1;
}

void TDicTable::ClearFields()
{
    for (auto& f : m_fields)
        m_retired.push_back(std::move(f));
    m_fields.clear();
}

TDicField* TDicTable::AddField(std::unique_ptr<TDicField> field)
{
    // The back-pointer is set before the table takes ownership.
    field->Table = this;
    m_fields.push_back(std::move(field));
    return m_fields.back().get();
}

TDicField* TDicTable::AddField(const std::string& name, bool isKey, bool notNull, bool computed)
{
    auto field = std::make_unique<TDicField>(this);
    field->Name = name;
    field->IsKey = isKey;
    field->NotNull = notNull;
    field->Computed = computed;
    return AddField(std::move(field));
}

TDicTable* TGenDictionary::FindTable(const std::string& name)
{
    // An empty name gives nullptr and never reaches CreateTable.
    if (name.empty())
        return nullptr;
    if (TDicTable* t = OwnTable(name))
        return t;
    if (Parent)
        return Parent->FindTable(name);
    return CreateTable(name);
}

TDicTable* TGenDictionary::OwnTable(const std::string& name) const
{
    for (const auto& t : m_tables)
        if (t->Name == name)
            return t.get();
    return nullptr;
}

TDicTable* TGenDictionary::AddTable(std::unique_ptr<TDicTable> table)
{
    table->Dictionary = this;
    m_tables.push_back(std::move(table));
    return m_tables.back().get();
}

void TGenDictionary::RemoveTable(TDicTable* table)
{
    // Erasing the owning pointer destroys the table together with its fields.
    m_tables.erase(std::remove_if(m_tables.begin(), m_tables.end(), [table](const auto& t) { return t.get() == table; }),
                   m_tables.end());
}

} // namespace orv::core
