/*
 * SetSortOrder stores the sort keys and, on an open data set, reorders the whole buffer through
 * SortRows. SortRows reads every key value of every row into a table first, sorts a list of row
 * indexes stably, and only then moves the rows.
 */
#include "platform/data/DataSet.h"
#include "platform/data/DataSetRow.h"

#include "platform/data/Field.h"

#include <algorithm>
#include <numeric>

namespace orv::platform::data {

void TDataSet::SetSortOrder(std::vector<TSortKey> keys)
{
    // A pending edit is posted (or refused) before anything changes.
    if (Active() && !m_opening)
        CheckBrowseMode();
    m_sortOrder = std::move(keys);
    // An empty key list leaves the rows in their current order.
    if (Active() && !m_opening && !m_sortOrder.empty())
        SortRows(true);
}

void TDataSet::SortRows(bool keepCurrent)
{
    std::vector<std::pair<const TField*, bool>> keys;
    // Names with no matching field are skipped; if none match, nothing moves.
    for (const TSortKey& k : m_sortOrder)
        if (const TField* f = FindField(k.FieldName))
            keys.emplace_back(f, k.Descending);
    if (keys.empty())
        return;
    FetchAll();
    // The values are read before any row moves: a calculated field whose
    // handler fails leaves the buffer as it was.
    const size_t count = m_rows.size();
    std::vector<std::vector<TVariant>> values(count);
    for (size_t i = 0; i < count; ++i)
        for (const auto& key : keys)
            values[i].push_back(RowValue(*m_rows[i], *key.first));
    std::vector<size_t> order(count);
    std::iota(order.begin(), order.end(), size_t{0});
    // Equal keys keep their prior order; a descending key flips its comparison. Example: with keys
    // (A rising, B falling), rows that tie on A put the larger B first.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        for (size_t k = 0; k < keys.size(); ++k) {
            const int c = base::VarCompare(values[a][k], values[b][k], true);
            if (c != 0)
                return keys[k].second ? c > 0 : c < 0;
        }
        return false;
    });
    const Row* current = CurrentRow();
    std::vector<std::unique_ptr<Row>> sorted;
    sorted.reserve(count);
    for (size_t i : order)
        sorted.push_back(std::move(m_rows[i]));
    m_rows = std::move(sorted);
    if (keepCurrent && current) {
        // The current row is found by its address, which moving the pointers does not change.
        for (size_t i = 0; i < count; ++i)
            if (m_rows[i].get() == current)
                m_cur = static_cast<int>(i);
    } else {
        m_cur = m_rows.empty() ? -1 : 0;
        m_bof = true;
        m_eof = m_rows.empty();
    }
    DataEvent(TDataEvent::deDataSetChange);
}

} // namespace orv::platform::data
