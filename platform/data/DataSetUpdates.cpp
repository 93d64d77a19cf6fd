/*
 * Cached updates keep pending changes in each row's status, original values and seq, and keep
 * deleted rows in m_deleted. ApplyUpdates sends them to the source between InternalApplyBegin and
 * InternalApplyEnd in the order of each row's first change. It changes the buffer only after the
 * whole batch succeeds. CancelUpdates restores the buffer instead. TRowScope switches m_displayRow
 * for its lifetime.
 */
#include "platform/data/DataSet.h"
#include "platform/data/DataSetRow.h"

#include <algorithm>

// Cached updates and the row scope of the data set.

namespace orv::platform::data {

// --- Cached updates ----------------------------------------------------------------

void TDataSet::SetCachedUpdates(bool value)
{
    if (value == m_cachedUpdates)
        return;
    if (Active())
        DatabaseError("Cannot change the cached updates mode of an open dataset");
    m_cachedUpdates = value;
}

bool TDataSet::UpdatesPending() const
{
    if (!m_deleted.empty())
        return true;
    return std::any_of(m_rows.begin(), m_rows.end(), [](const std::unique_ptr<Row>& r) {
        return r->status != TUpdateStatus::usUnmodified;
    });
}

TUpdateStatus TDataSet::UpdateStatus() const
{
    if (m_state == TDataSetState::dsInsert)
        return TUpdateStatus::usInserted;
    const Row* row = Active() ? CurrentRow() : nullptr;
    return row ? row->status : TUpdateStatus::usUnmodified;
}

void TDataSet::ApplyUpdates()
{
    CheckActive();
    if (!m_cachedUpdates)
        DatabaseError("Cached updates are not enabled");
    CheckBrowseMode();
    struct Change
    {
        Row* row;
        TUpdateKind kind;
        std::vector<TVariant> values;
    };
    std::vector<Change> changes;
    for (auto& r : m_rows) {
        if (r->status == TUpdateStatus::usInserted)
            changes.push_back({r.get(), TUpdateKind::ukInsert, r->data});
        else if (r->status == TUpdateStatus::usModified)
            changes.push_back({r.get(), TUpdateKind::ukModify, r->data});
    }
    for (auto& r : m_deleted)
        changes.push_back({r.get(), TUpdateKind::ukDelete, r->original});
    if (changes.empty())
        return;
    // Example: row A inserted (seq 1), then row B modified (seq 2): A is sent before B.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Change& a, const Change& b) { return a.row->seq < b.row->seq; });
    InternalApplyBegin();
    try {
        for (Change& c : changes) {
            const std::vector<TVariant>& old =
                c.kind == TUpdateKind::ukInsert ? c.row->data : c.row->original;
            InternalApply(c.kind, c.values, old);
        }
    } catch (...) {
        // On failure the batch is ended with false and the buffer is left as it was, so every
        // change stays pending.
        try {
            InternalApplyEnd(false);
        } catch (...) {
            // The first error tells the user what went wrong.
        }
        throw;
    }
    InternalApplyEnd(true);
    // Only now does the buffer take what the source holds.
    for (Change& c : changes) {
        if (c.kind == TUpdateKind::ukDelete)
            continue;
        // Values the source changed make the row's calculated values stale.
        if (!(c.values == c.row->data))
            c.row->calcValid = false;
        c.row->data = std::move(c.values);
        c.row->status = TUpdateStatus::usUnmodified;
        c.row->original.clear();
    }
    m_deleted.clear();
    DataEvent(TDataEvent::deDataSetChange);
}

void TDataSet::CancelUpdates()
{
    CheckActive();
    if (IsEditing(m_state))
        Cancel();
    TBookmark current = GetBookmark();
    auto restore = [](Row& r) {
        r.data = std::move(r.original);
        r.original.clear();
        r.status = TUpdateStatus::usUnmodified;
        r.calcValid = false;
    };
    // Inserted rows vanish and modified rows get their original values back; i advances only when
    // no row was erased.
    for (size_t i = 0; i < m_rows.size();) {
        Row& r = *m_rows[i];
        if (r.status == TUpdateStatus::usInserted) {
            m_rows.erase(m_rows.begin() + i);
            continue;
        }
        if (r.status == TUpdateStatus::usModified)
            restore(r);
        ++i;
    }
    // Rows go back in reverse order of deletion. Example: delete index 2, then index 2 again (the
    // next row); reinserting the later one at 2 and then the earlier one at 2 restores the
    // original order. The min clamps deletedAt to the end of the buffer.
    for (auto it = m_deleted.rbegin(); it != m_deleted.rend(); ++it) {
        Row& r = **it;
        restore(r);
        int at = std::min<int>(r.deletedAt, static_cast<int>(m_rows.size()));
        m_rows.insert(m_rows.begin() + at, std::move(*it));
    }
    m_deleted.clear();
    // The cursor goes back to the row with the saved bookmark, or to the first row if that row is
    // gone.
    m_cur = m_rows.empty() ? -1 : 0;
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i)
        if (m_rows[i]->id == current)
            m_cur = i;
    m_bof = m_cur <= 0;
    m_eof = m_rows.empty();
    DataEvent(TDataEvent::deDataSetChange);
}

// --- Row scope -------------------------------------------------------------------

TDataSet::TRowScope::TRowScope(TDataSet& dataSet, int index)
    : m_dataSet(dataSet), m_saved(dataSet.m_displayRow)
{
    dataSet.CheckActive();
    if (!dataSet.EnsureRow(index))
        DatabaseError("Record not found");
    // The destructor puts back the index saved before this change.
    dataSet.m_displayRow = index;
}

TDataSet::TRowScope::~TRowScope()
{
    m_dataSet.m_displayRow = m_saved;
}

} // namespace orv::platform::data
