#pragma once

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <vector>

namespace orv::platform::data::testing {

using Table = std::vector<std::vector<TVariant>>;

// A data set over a table in memory, keyed by its first column; counts what
// it is asked so the tests see fetching on demand and the writes.
class TMemoryDataSet : public TDataSet
{
public:
    TMemoryDataSet(std::vector<TFieldDef> defs, Table* table) : m_defs(std::move(defs)), m_table(table) {}
    ~TMemoryDataSet() override { Close(); }

    int Fetched = 0;
    int Writes = 0;
    TVariant FailOnKey = TVariant::Null(); // a write of this key fails
    bool ReadOnlySet = false;

protected:
    void InternalInitFieldDefs() override
    {
        for (const TFieldDef& d : m_defs)
            FieldDefs().Add(d);
    }
    // The cursor reads what the table held at open, as a database cursor does.
    void InternalOpen() override
    {
        m_pos = 0;
        m_rows = *m_table;
    }
    void InternalClose() override {}
    bool InternalFetch(std::vector<TVariant>& values) override
    {
        if (m_pos >= m_rows.size())
            return false;
        values = m_rows[m_pos++];
        ++Fetched;
        return true;
    }
    void InternalApply(TUpdateKind kind, std::vector<TVariant>& values,
                       const std::vector<TVariant>& old) override
    {
        ++Writes;
        if (!FailOnKey.IsNull() && (values[0] == FailOnKey || old[0] == FailOnKey))
            DatabaseError("violation of PRIMARY or UNIQUE KEY constraint");
        if (kind == TUpdateKind::ukInsert) {
            m_table->push_back(values);
            return;
        }
        auto it = Find(old[0]);
        if (kind == TUpdateKind::ukDelete)
            m_table->erase(it);
        else
            *it = values;
    }
    bool InternalRefreshRow(std::vector<TVariant>& values) override
    {
        for (auto& row : *m_table)
            if (row[0] == values[0]) {
                values = row;
                return true;
            }
        return false;
    }
    void InternalApplyBegin() override { m_snapshot = *m_table; }
    void InternalApplyEnd(bool success) override
    {
        if (!success)
            *m_table = m_snapshot;
    }
    bool CanModify() const override { return !ReadOnlySet; }

private:
    Table::iterator Find(const TVariant& key)
    {
        for (auto it = m_table->begin(); it != m_table->end(); ++it)
            if ((*it)[0] == key)
                return it;
        DatabaseError("row not found");
    }

    std::vector<TFieldDef> m_defs;
    Table* m_table;
    Table m_snapshot;
    Table m_rows;
    size_t m_pos = 0;
};

} // namespace orv::platform::data::testing
