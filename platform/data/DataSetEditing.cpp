/*
 * Edit, Insert/Append, Post, Cancel and Delete move the data set between browse and the two
 * editing states. An edit works on a separate buffer, m_edit, copied from the current row. An
 * insert also puts a placeholder row into m_rows at the cursor. Post writes the buffer back into
 * the current row, either marking it for cached updates or applying it at once through
 * InternalApply. Post, Cancel and Delete all finish through EndEdit, which drops the buffer,
 * returns to browse, tells the sources and then fires the After handler.
 */
#include "platform/data/DataSet.h"
#include "platform/data/DataSetRow.h"

#include "platform/data/Field.h"
#include "platform/base/ScopedFlag.h"

#include <algorithm>

// Editing the rows of the data set: edit, insert, post, cancel and delete.

namespace orv::platform::data {

// --- Editing --------------------------------------------------------------------

void TDataSet::Edit()
{
    CheckActive();
    // A second Edit during an edit or insert does nothing, so the buffer already being edited is
    // not copied over again.
    if (IsEditing(m_state))
        return;
    // An empty data set has no current row to copy, so Edit becomes an insert.
    if (m_rows.empty()) {
        Insert();
        return;
    }
    if (!CanEditRows())
        DatabaseError("Cannot modify a read-only dataset");
    Fire(BeforeEdit);
    Row& cur = *CurrentRow();
    // The row keeps its own values until Post copies the buffer back, so cancelling an edit only
    // has to drop this copy.
    m_edit = std::make_unique<Row>(cur);
    if (!m_edit->calcValid)
        CalculateFields(*m_edit);
    SetState(TDataSetState::dsEdit);
    // A new edit starts unmodified, so CheckBrowseMode cancels it unless something is written
    // later.
    m_modified = false;
    DataEvent(TDataEvent::deRecordChange);
    Fire(AfterEdit);
}

void TDataSet::Insert()
{
    BeginInsert(false);
}

void TDataSet::Append()
{
    BeginInsert(true);
}

namespace {
struct TInsertMark
{
    int cur;
    bool bof, eof;
};
} // namespace

void TDataSet::BeginInsert(bool append)
{
    CheckActive();
    // Any pending edit is posted or cancelled before the new row is made.
    CheckBrowseMode();
    if (!CanInsertRows())
        DatabaseError("Cannot modify a read-only dataset");
    Fire(BeforeInsert);
    // Append fetches first, so the end position below counts the rows FetchAll brings in.
    if (append)
        FetchAll();
    TInsertMark mark{m_cur, m_bof, m_eof};
    // Example: with 5 rows, append inserts at 5; an insert with m_cur 3 goes in at 3, ahead of the
    // old row 3; with m_cur -1 (no row) it goes in at 0.
    int pos = append ? static_cast<int>(m_rows.size()) : std::max(m_cur, 0);
    Row& edit = NewRow();
    // The placeholder at pos becomes the current row, and Post later overwrites it with the
    // buffer's values.
    auto placeholder = std::make_unique<Row>(edit);
    m_rows.insert(m_rows.begin() + pos, std::move(placeholder));
    m_cur = pos;
    m_bof = m_eof = false;
    // The cursor and flags from before the insert are kept so that Cancel can put them back.
    m_insertMark = mark.cur;
    m_insertBof = mark.bof;
    m_insertEof = mark.eof;
    SetState(TDataSetState::dsInsert);
    // If calculating or OnNewRecord throws, the insert is undone step by step: placeholder
    // removed, buffer dropped, cursor restored, browse state. The error then goes on to the
    // caller.
    try {
        CalculateFields(*m_edit);
        Fire(OnNewRecord);
    } catch (...) {
        m_rows.erase(m_rows.begin() + pos);
        m_edit.reset();
        m_cur = mark.cur;
        m_bof = mark.bof;
        m_eof = mark.eof;
        SetState(TDataSetState::dsBrowse);
        DataEvent(TDataEvent::deDataSetChange);
        throw;
    }
    // Whatever OnNewRecord did to m_modified is cleared, so a fresh insert counts as unmodified.
    m_modified = false;
    DataEvent(TDataEvent::deDataSetChange);
    Fire(AfterInsert);
}

void TDataSet::UpdateRecord()
{
    if (!IsEditing(m_state))
        DatabaseError("Dataset not in edit or insert mode");
    // A control writing its value may make a handler ask Modified again:
    // the values being written are not written twice.
    if (m_updatingRecord)
        return;
    const base::TScopedFlag updating(m_updatingRecord);
    // Asks the sources and their controls to write their pending values into the fields.
    DataEvent(TDataEvent::deUpdateRecord);
}

bool TDataSet::Modified()
{
    // With the controls disabled nothing reaches them; the question then
    // leaves no change behind for their enabling to report.
    if (IsEditing(m_state) && m_disableCount == 0)
        UpdateRecord();
    return m_modified;
}

void TDataSet::CheckRequiredFields(const std::function<bool(const TField&)>& asked) const
{
    if (!IsEditing(m_state))
        return;
    // A field fails only if it is required, writable, not calculated, picked by asked (or asked is
    // empty), and null in the edit buffer. The first such field raises the error.
    for (TField* f : m_fields)
        if (f->Required() && !f->ReadOnly() && !f->Calculated() && (!asked || asked(*f)) &&
            RowValue(*m_edit, *f).IsNull())
            DatabaseError("Field '" + f->DisplayName() + "' must have a value");
}

void TDataSet::Post()
{
    CheckActive();
    if (!IsEditing(m_state))
        return;
    // Pending control values are pulled in first, so the required check and the write see what the
    // user typed.
    UpdateRecord();
    DataEvent(TDataEvent::deCheckBrowseMode);
    Fire(BeforePost);
    if (!IsEditing(m_state)) // a handler cancelled
        return;
    CheckRequiredFields();
    bool inserting = m_state == TDataSetState::dsInsert;
    Row& row = *CurrentRow();
    // With cached updates only the buffer changes. Status, original and seq are set on the first
    // pending change only: a row modified twice keeps its first seq and its first original values,
    // and an inserted row posted again stays usInserted.
    if (m_cachedUpdates) {
        if (inserting) {
            row.status = TUpdateStatus::usInserted;
            row.seq = ++m_changeSeq;
        } else if (row.status == TUpdateStatus::usUnmodified) {
            row.original = row.data;
            row.status = TUpdateStatus::usModified;
            row.seq = ++m_changeSeq;
        }
        row.data = m_edit->data;
        row.calc = m_edit->calc;
        row.calcValid = m_edit->calcValid;
    } else {
        // Without cached updates the change goes to the source now. The source receives the values
        // by reference and may alter them. For a modify it also receives the row's current values
        // as the old ones.
        std::vector<TVariant> values = m_edit->data;
        InternalApply(inserting ? TUpdateKind::ukInsert : TUpdateKind::ukModify, values,
                      inserting ? m_edit->data : row.data);
        // Values changed by the source make the buffer's calculated values stale. If InternalApply
        // throws, the row is untouched and the data set stays in edit or insert.
        bool changedBySource = !(values == m_edit->data);
        row.data = std::move(values);
        row.calc = m_edit->calc;
        row.calcValid = m_edit->calcValid && !changedBySource;
    }
    EndEdit(AfterPost);
}

void TDataSet::EndEdit(const TDataSetNotifyEvent& after)
{
    m_edit.reset();
    SetState(TDataSetState::dsBrowse);
    DataEvent(TDataEvent::deDataSetChange);
    Fire(after);
}

void TDataSet::Cancel()
{
    CheckActive();
    if (!IsEditing(m_state))
        return;
    DataEvent(TDataEvent::deCheckBrowseMode);
    Fire(BeforeCancel);
    // Only an insert has a row of its own to remove; cancelling an edit just drops the buffer in
    // EndEdit.
    if (m_state == TDataSetState::dsInsert) {
        m_rows.erase(m_rows.begin() + m_cur);
        // Example: the mark was 4 and 4 rows remain, so the cursor goes to 3. If no row is left,
        // the cursor becomes -1.
        m_cur = std::min(m_insertMark, static_cast<int>(m_rows.size()) - 1);
        m_bof = m_insertBof || m_rows.empty();
        m_eof = m_insertEof || m_rows.empty();
    }
    EndEdit(AfterCancel);
}

void TDataSet::Delete()
{
    CheckActive();
    // Deleting during an insert only drops the unposted row.
    if (m_state == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (m_rows.empty())
        DatabaseError("Cannot perform this operation on an empty dataset");
    if (!CanDeleteRows())
        DatabaseError("Cannot modify a read-only dataset");
    DataEvent(TDataEvent::deCheckBrowseMode);
    Fire(BeforeDelete);
    Row& row = *CurrentRow();
    if (m_cachedUpdates) {
        // An inserted row never reached the source, so it is simply erased below. A row that is
        // already usModified keeps its first original and seq.
        if (row.status != TUpdateStatus::usInserted) {
            if (row.status == TUpdateStatus::usUnmodified) {
                row.original = row.data;
                row.seq = ++m_changeSeq;
            }
            row.status = TUpdateStatus::usDeleted;
            // deletedAt and the moved row let CancelUpdates put the row back where it was.
            row.deletedAt = m_cur;
            m_deleted.push_back(std::move(m_rows[m_cur]));
        }
    } else {
        std::vector<TVariant> values = row.data;
        // Without cached updates the source deletes first. On failure OnDeleteError is told and
        // the row stays.
        try {
            InternalApply(TUpdateKind::ukDelete, values, row.data);
        } catch (const std::exception& e) {
            if (OnDeleteError)
                OnDeleteError(this, e);
            throw;
        }
    }
    m_rows.erase(m_rows.begin() + m_cur);
    // Example: 3 rows, delete index 2: 2 rows remain and none is at index 2, so the cursor moves
    // to 1 and eof is set.
    bool wasLast = !EnsureRow(m_cur);
    if (wasLast)
        m_cur = static_cast<int>(m_rows.size()) - 1;
    m_bof = m_rows.empty();
    m_eof = m_rows.empty() || wasLast;
    EndEdit(AfterDelete);
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    DataEvent(TDataEvent::deCheckBrowseMode);
    // An edit ends here by posting when something was written, and by cancelling otherwise.
    if (IsEditing(m_state)) {
        UpdateRecord();
        if (m_modified)
            Post();
        else
            Cancel();
    }
}

void TDataSet::Refresh()
{
    CheckActive();
    CheckBrowseMode();
    Row* row = CurrentRow();
    if (!row)
        return;
    std::vector<TVariant> values = row->data;
    // The row keeps its place and gets the source's current values, and its calculated values are
    // marked stale.
    if (InternalRefreshRow(values)) {
        row->data = std::move(values);
        row->calcValid = false;
    } else {
        // The source no longer has the row: it leaves the buffer.
        m_rows.erase(m_rows.begin() + m_cur);
        if (!EnsureRow(m_cur))
            m_cur = static_cast<int>(m_rows.size()) - 1;
        m_bof = m_eof = m_rows.empty();
    }
    DataEvent(TDataEvent::deDataSetChange);
}

} // namespace orv::platform::data
