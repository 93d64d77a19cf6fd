#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The generic table dictionary: tables with their fields, as the SQL
// generator and the screens read them. The session's dictionary (TTableSet)
// fills it from the configuration tables on demand.

namespace orv::core {

class TDicTable;
class TGenDictionary;

class TDicField
{
public:
    explicit TDicField(TDicTable* table) : Table(table) {}
    virtual ~TDicField() = default;

    TDicTable* Table;
    bool IsKey = false;
    std::string Name;
    bool NotNull = false;
    bool Computed = false;
};

class TDicTable
{
public:
    TDicTable(TGenDictionary* dictionary, std::string name) : Dictionary(dictionary), Name(std::move(name)) {}
    virtual ~TDicTable() = default;
    TDicTable(const TDicTable&) = delete;
    TDicTable& operator=(const TDicTable&) = delete;

    TGenDictionary* Dictionary;
    std::string Name;

    virtual int FieldCount() { return LoadedFieldCount(); }
    // The field list as it is, without loading.
    int LoadedFieldCount() const { return static_cast<int>(m_fields.size()); }
    TDicField* Field(int index) const { return m_fields.at(static_cast<size_t>(index)).get(); }
    // Exact, case-sensitive; -1 when absent. Does not load.
    int IndexOfField(const std::string& name) const;
    // Empties the field list; a table read from the database reloads it on
    // next use, a fixed one makes it again at once. The old fields live on
    // with the table: screens (a grid's actions) keep pointers to them.
    virtual void ClearFields();
    TDicField* AddField(std::unique_ptr<TDicField> field);

    // A plain field for fixtures and fixed configurations.
    TDicField* AddField(const std::string& name, bool isKey = false, bool notNull = false, bool computed = false);

private:
    std::vector<std::unique_ptr<TDicField>> m_fields;
    std::vector<std::unique_ptr<TDicField>> m_retired;
};

class TGenDictionary
{
public:
    TGenDictionary() = default;
    virtual ~TGenDictionary() = default;
    TGenDictionary(const TGenDictionary&) = delete;
    TGenDictionary& operator=(const TGenDictionary&) = delete;

    TGenDictionary* Parent = nullptr;

    // Exact name; on a miss the parent decides, else CreateTable. Empty
    // name: none.
    virtual TDicTable* FindTable(const std::string& name);
    // Only this dictionary's own list, never creating.
    TDicTable* OwnTable(const std::string& name) const;

    int TableCount() const { return static_cast<int>(m_tables.size()); }
    TDicTable* Table(int index) const { return m_tables.at(static_cast<size_t>(index)).get(); }
    TDicTable* AddTable(std::unique_ptr<TDicTable> table);
    void RemoveTable(TDicTable* table);

protected:
    virtual TDicTable* CreateTable(const std::string& name) { return nullptr; }

private:
    std::vector<std::unique_ptr<TDicTable>> m_tables;
};

} // namespace orv::core
