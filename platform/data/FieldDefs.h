#pragma once

#include "platform/data/DataTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace orv::platform::data {

// The description of one column a data set delivers (or one added by hand
// before fields are created from the list).
struct TFieldDef
{
    std::string Name;
    TFieldType DataType = TFieldType::ftUnknown;
    int Size = 0;      // characters, or digits after the point of a scaled number
    int Precision = 0; // digits of a scaled number; decimals of a float (0: its default)
    bool Required = false;
};

class TFieldDefs
{
public:
    explicit TFieldDefs(TDataSet& dataSet) : m_dataSet(dataSet) {}

    int Count() const { return static_cast<int>(m_items.size()); }
    const TFieldDef& operator[](int index) const { return m_items.at(index); }
    const std::vector<TFieldDef>& Items() const { return m_items; }
    int IndexOf(const std::string& name) const; // case-insensitive, -1 when none

    void Add(const std::string& name, TFieldType type, int size = 0, bool required = false);
    void Add(TFieldDef def);
    void Clear() { m_items.clear(); m_updated = false; }
    // Reads the definitions from the data set's source without opening it.
    void Update();
    bool Updated() const { return m_updated; }
    void SetUpdated(bool updated) { m_updated = updated; }

    // A field of the definition's kind added to the data set (owned by it).
    TField* CreateField(int index) const;
    // The same field, not yet added to a data set.
    std::unique_ptr<TField> NewField(int index) const;

private:
    friend class TDataSet;
    TDataSet& m_dataSet;
    std::vector<TFieldDef> m_items;
    bool m_updated = false;
};

} // namespace orv::platform::data
