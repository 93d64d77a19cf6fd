/*
 * Implements the buffered data set. Opening binds fields to freshly read column definitions and
 * fetches only the first row. Later rows are fetched one at a time as cursor moves, lookups or
 * FetchMore need them, and closing drops the buffers and any default fields. Each row holds column
 * values, calculated values filled by OnCalcFields on first read, and a rising id that serves as
 * its bookmark. Field reads go through ActiveRow, while writes go into the edit buffer or, during
 * a calculation, into the row being calculated. Data events reach the data sources unless controls
 * are disabled; while they are disabled, one pending flag stands in for all events until
 * EnableControls.
 */
#include "platform/data/DataSet.h"
#include "platform/data/DataSetRow.h"

#include "platform/base/Text.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/data/FieldKinds.h"

#include <algorithm>

namespace orv::platform::data {

using namespace orv::platform::base;


namespace {

// One shared null that RowValue and FieldValue return by reference when there is no value to give.
const TVariant& NullValue()
{
    static const TVariant null = TVariant::Null();
    return null;
}

// Restores a temporarily changed member when a handler throws.
template <class T> class TRestore
{
public:
    // The saved value is written back on normal exit as well as on throw, so it also serves as
    // plain scoping.
    TRestore(T& ref, T value) : m_ref(ref), m_saved(ref) { ref = value; }
    ~TRestore() { m_ref = m_saved; }

private:
    T& m_ref;
    T m_saved;
};

} // namespace

void DatabaseError(const std::string& message)
{
    throw EDatabaseError(message);
}

ORV_IMPLEMENT_CLASS(TDataSet, component::TComponent)

void TDataSet::DeclareProperties(component::TPropertyTable<TDataSet>& p)
{
    // The streamed defaults match the member initialisers, so a fresh data set needs neither
    // property written.
    p.Bool("AutoCalcFields", &TDataSet::AutoCalcFields, &TDataSet::SetAutoCalcFields).Default(true);
    p.Bool("CachedUpdates", &TDataSet::CachedUpdates, &TDataSet::SetCachedUpdates).Default(false);
}

TDataSet::TDataSet(component::TComponent* owner) : TComponent(owner), m_fieldDefs(*this) {}

TDataSet::~TDataSet()
{
    // Subclasses close themselves; what is left here only frees the buffers.
    m_rows.clear();
    // The list is walked in a copy, so a source that detaches while being told does not disturb
    // the loop.
    for (TDataSource* source : std::vector<TDataSource*>(m_dataSources))
        source->m_dataSet = nullptr, source->UpdateState();
    // Fields the data set does not own are only detached and live on.
    for (TField* f : m_fields) {
        f->m_dataSet = nullptr;
        if (std::find(m_ownedFields.begin(), m_ownedFields.end(), f) != m_ownedFields.end())
            delete f;
    }
}

// --- Open and close -------------------------------------------------------

void TDataSet::SetActive(bool active)
{
    // m_opening turns away any open or close requested from code running inside DoOpen.
    if (active == Active() || m_opening)
        return;
    if (active) {
        Fire(BeforeOpen);
        DoOpen();
        Fire(AfterOpen);
        // After AfterOpen: its handlers set up the fields the keys may name.
        if (!m_sortOrder.empty() && m_state == TDataSetState::dsBrowse)
            SortRows(false);
    } else {
        Fire(BeforeClose);
        DoClose();
        Fire(AfterClose);
    }
}

void TDataSet::DoOpen()
{
    // Set for the whole of DoOpen, including the first fetch, and restored even when it throws.
    TRestore<bool> opening(m_opening, true);
    // The definitions are read fresh on every open; marking them updated stops CreateFields from
    // reading them again.
    m_fieldDefs.m_items.clear();
    InternalInitFieldDefs();
    m_fieldDefs.m_updated = true;
    BindFields();
    // On failure the open is unwound: rows are dropped, and the source is closed with its own
    // error swallowed so the first error reaches the caller. The fields are unbound last.
    try {
        InternalOpen();
        m_state = TDataSetState::dsBrowse; // fetching needs an open data set
        ResetCursor();
    } catch (...) {
        m_state = TDataSetState::dsInactive;
        m_rows.clear();
        try {
            InternalClose();
        } catch (...) {
        }
        UnbindFields();
        throw;
    }
    // Browse was set only so that FetchRow would work; dropping back lets SetState see a real
    // change and send deUpdateState.
    m_state = TDataSetState::dsInactive;
    SetState(TDataSetState::dsBrowse);
}

void TDataSet::DoClose()
{
    // The edit buffer is dropped without a post, so an unposted edit is lost on close.
    m_edit.reset();
    m_modified = false;
    // The data set ends up closed even when the source fails to close.
    try {
        InternalClose();
    } catch (...) {
        ClearBuffers();
        throw;
    }
    ClearBuffers();
}

void TDataSet::ClearBuffers()
{
    m_edit.reset();
    m_rows.clear();
    m_deleted.clear();
    // Cursor -1 with both Bof and Eof true is the empty shape that every later move starts from.
    m_cur = -1;
    m_bof = m_eof = true;
    m_fetchedAll = false;
    UnbindFields();
    SetState(TDataSetState::dsInactive);
}

void TDataSet::ResetCursor()
{
    m_rows.clear();
    m_deleted.clear();
    m_fetchedAll = false;
    // Only the first row is read: a 1000-row source leaves one row buffered until the cursor
    // moves. An empty source gives cursor -1 with Eof true.
    m_cur = FetchRow() ? 0 : -1;
    m_bof = true;
    m_eof = m_rows.empty();
}

void TDataSet::SetState(TDataSetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    // Leaving edit or insert clears the modified flag, so Modified is false right after a post or
    // cancel.
    if (!IsEditing(state))
        m_modified = false;
    DataEvent(TDataEvent::deUpdateState);
}

void TDataSet::CheckActive() const
{
    if (!Active())
        DatabaseError("Cannot perform this operation on a closed dataset");
}

void TDataSet::CheckInactive() const
{
    if (Active())
        DatabaseError("Cannot perform this operation on an open dataset");
}

// --- Fields ---------------------------------------------------------------

TField* TDataSet::FindField(const std::string& name) const
{
    // Names are compared without regard to case and the first match wins, so of two fields
    // differing only in case the second is never found.
    for (TField* f : m_fields)
        if (SameText(f->FieldName(), name))
            return f;
    return nullptr;
}

TField& TDataSet::FieldByName(const std::string& name) const
{
    TField* f = FindField(name);
    if (!f)
        DatabaseError("Field '" + name + "' not found");
    return *f;
}

TField* TDataSet::AddField(std::unique_ptr<TField> field)
{
    CheckInactive();
    // Ownership moves to the raw m_ownedFields list, from which the destructor and ClearFields
    // free it.
    TField* f = field.release();
    m_ownedFields.push_back(f);
    f->m_dataSet = this;
    m_fields.push_back(f);
    return f;
}

void TDataSet::RegisterField(TField* field)
{
    // Registered fields are not put in m_ownedFields, so the destructor and ClearFields only
    // detach them.
    CheckInactive();
    field->m_dataSet = this;
    m_fields.push_back(field);
}

void TDataSet::UnregisterField(TField* field)
{
    m_fields.erase(std::remove(m_fields.begin(), m_fields.end(), field), m_fields.end());
    m_ownedFields.erase(std::remove(m_ownedFields.begin(), m_ownedFields.end(), field),
                        m_ownedFields.end());
    field->m_dataSet = nullptr;
}

void TDataSet::CreateFields()
{
    CheckInactive();
    if (!m_fieldDefs.Updated())
        m_fieldDefs.Update();
    // Only definitions without a field of that name (case ignored) get one, so a second call adds
    // nothing.
    for (int i = 0; i < m_fieldDefs.Count(); ++i)
        if (!FindField(m_fieldDefs[i].Name))
            m_fieldDefs.CreateField(i);
}

void TDataSet::ClearFields()
{
    CheckInactive();
    // The lists are copied and emptied first, so they are already empty while the fields are
    // deleted.
    std::vector<TField*> fields = m_fields;
    std::vector<TField*> owned = m_ownedFields;
    m_fields.clear();
    m_ownedFields.clear();
    m_defaultFields = false;
    for (TField* f : fields) {
        f->m_dataSet = nullptr;
        if (std::find(owned.begin(), owned.end(), f) != owned.end())
            delete f;
    }
    // Field links hear this as a layout change and look their fields up again.
    DataEvent(TDataEvent::deLayoutChange);
}

int TDataSet::CalcFieldCount() const
{
    int n = 0;
    for (TField* f : m_fields)
        if (f->Calculated())
            ++n;
    return n;
}

void TDataSet::BindFields()
{
    // Default fields are made only when there is no data field at all; a single hand-made data
    // field means the caller chose the field set.
    bool hasData = std::any_of(m_fields.begin(), m_fields.end(),
                               [](TField* f) { return !f->Calculated(); });
    if (!hasData && m_fieldDefs.Count() > 0) {
        // Columns of the source first, then the calculated fields added by hand.
        std::vector<TField*> calc = m_fields;
        m_fields.clear();
        for (int i = 0; i < m_fieldDefs.Count(); ++i) {
            auto f = m_fieldDefs.NewField(i);
            f->m_dataSet = this;
            m_ownedFields.push_back(f.get());
            m_fields.push_back(f.release());
        }
        m_fields.insert(m_fields.end(), calc.begin(), calc.end());
        m_defaultFields = true;
    }
    // Calculated fields get consecutive slots in row.calc, and data fields use their definition
    // index in row.data. With definitions A and B and fields [A, calc X, B, calc Y], A and X get
    // slot 0, B and Y get slot 1, and A and B get fieldNo 1 and 2.
    int calcSlot = 0;
    for (TField* f : m_fields) {
        if (f->Calculated()) {
            f->m_fieldNo = 0;
            f->m_slot = calcSlot++;
            continue;
        }
        int index = m_fieldDefs.IndexOf(f->FieldName());
        // A field that names no column undoes all binding, including default fields just made,
        // before raising.
        if (index < 0) {
            UnbindFields();
            DatabaseError("Field '" + f->FieldName() + "' not found");
        }
        f->m_fieldNo = index + 1;
        f->m_slot = index;
    }
}

void TDataSet::UnbindFields()
{
    // Default fields go with the close, while hand-added calculated fields are kept for the next
    // open.
    if (m_defaultFields) {
        std::vector<TField*> keep;
        for (TField* f : m_fields) {
            if (f->Calculated()) {
                keep.push_back(f);
            } else {
                m_ownedFields.erase(std::remove(m_ownedFields.begin(), m_ownedFields.end(), f),
                                    m_ownedFields.end());
                f->m_dataSet = nullptr;
                delete f;
            }
        }
        m_fields = keep;
        m_defaultFields = false;
    }
    // Slot -1 makes RowValue return null for every remaining field until the next bind.
    for (TField* f : m_fields)
        f->m_slot = -1;
}

// --- Rows and values --------------------------------------------------------

bool TDataSet::FetchRow()
{
    // Once the source has reported its end it is not asked again.
    if (m_fetchedAll || !Active())
        return false;
    auto row = std::make_unique<Row>();
    // The row is sized to the definitions first, so a source that fills fewer values leaves the
    // rest null.
    row->data.resize(m_fieldDefs.Count(), TVariant::Null());
    if (!InternalFetch(row->data)) {
        m_fetchedAll = true;
        return false;
    }
    // Calculated slots start null and are filled when a read finds the row's calculated values not
    // yet valid.
    row->calc.resize(CalcFieldCount(), TVariant::Null());
    // Ids only rise while the data set lives, so a bookmark keeps naming the same row; 0 stays
    // free to mean no bookmark.
    row->id = m_nextId++;
    m_rows.push_back(std::move(row));
    return true;
}

bool TDataSet::EnsureRow(int index)
{
    // Fetches only as far as needed: EnsureRow(4) with 2 rows buffered reads up to 3 more and
    // stops early at the source's end.
    while (index >= static_cast<int>(m_rows.size()) && FetchRow()) {
    }
    return index >= 0 && index < static_cast<int>(m_rows.size());
}

int TDataSet::FetchMore(int count)
{
    CheckActive();
    int got = 0;
    while (got < count && FetchRow())
        ++got;
    // New rows after the end let Next go on, so Eof is lifted, but only when there is a current
    // row in browse mode.
    if (got > 0 && m_eof && m_cur >= 0 && m_state == TDataSetState::dsBrowse)
        m_eof = false;
    return got;
}

void TDataSet::FetchAll()
{
    CheckActive();
    while (FetchRow()) {
    }
}

TDataSet::Row& TDataSet::NewRow()
{
    // Replaces any earlier edit buffer; the new buffer takes a fresh id, as a fetched row does.
    m_edit = std::make_unique<Row>();
    m_edit->data.resize(m_fieldDefs.Count(), TVariant::Null());
    m_edit->calc.resize(CalcFieldCount(), TVariant::Null());
    m_edit->id = m_nextId++;
    return *m_edit;
}

TDataSet::Row* TDataSet::CurrentRow() const
{
    if (m_cur < 0 || m_cur >= static_cast<int>(m_rows.size()))
        return nullptr;
    return m_rows[m_cur].get();
}

const TDataSet::Row* TDataSet::ActiveRow() const
{
    // The order matters. A running calculation reads its own row, and a display row reads the edit
    // buffer when that row is current. Otherwise the edit buffer hides the current row.
    if (m_state == TDataSetState::dsCalcFields)
        return m_calcRow;
    if (m_displayRow >= 0) {
        if (m_displayRow == m_cur && m_edit)
            return m_edit.get();
        return m_displayRow < static_cast<int>(m_rows.size()) ? m_rows[m_displayRow].get() : nullptr;
    }
    if (m_edit)
        return m_edit.get();
    return CurrentRow();
}

void TDataSet::CalculateFields(Row& row) const
{
    auto* self = const_cast<TDataSet*>(this);
    // Marked valid up front, even with no calculated fields, so that later reads skip the
    // calculation.
    row.calcValid = true;
    if (CalcFieldCount() == 0)
        return;
    // While the handler runs, the state is dsCalcFields and m_calcRow points at this row, so
    // SetFieldValue writes here; both are restored afterwards, even on throw.
    TRestore<TDataSetState> state(self->m_state, TDataSetState::dsCalcFields);
    TRestore<Row*> calcRow(m_calcRow, &row);
    // Cleared only here, so values written in edit mode stay until the next calculation.
    for (TVariant& v : row.calc)
        v = TVariant::Null();
    try {
        self->Fire(OnCalcFields);
    } catch (...) {
        // A failing handler leaves the row invalid, so the next read tries the calculation again.
        row.calcValid = false;
        throw;
    }
}

const TVariant& TDataSet::RowValue(const Row& row, const TField& field) const
{
    // Unbound fields read as null rather than raising.
    if (field.m_slot < 0)
        return NullValue();
    if (field.Calculated()) {
        // Inside a calculation there is no nested recalculation: the handler sees calculated
        // values as they stand.
        if (!row.calcValid && m_state != TDataSetState::dsCalcFields)
            CalculateFields(const_cast<Row&>(row));
        return field.m_slot < static_cast<int>(row.calc.size()) ? row.calc[field.m_slot] : NullValue();
    }
    return field.m_slot < static_cast<int>(row.data.size()) ? row.data[field.m_slot] : NullValue();
}

const TVariant& TDataSet::FieldValue(const TField& field) const
{
    CheckActive();
    const Row* row = ActiveRow();
    return row ? RowValue(*row, field) : NullValue();
}

void TDataSet::SetFieldValue(TField& field, const TVariant& value)
{
    CheckActive();
    // During OnCalcFields only calculated fields may be written, and they go into the row being
    // calculated rather than the edit buffer.
    if (m_state == TDataSetState::dsCalcFields) {
        if (!field.Calculated())
            DatabaseError("Field '" + field.FieldName() + "' cannot be modified");
        m_calcRow->calc[field.m_slot] = field.ConvertValue(value);
        return;
    }
    // Writes are refused while a display row is set, since reads would then show a different row
    // from the one written.
    if (m_displayRow >= 0 || !IsEditing(m_state))
        DatabaseError("Dataset not in edit or insert mode");
    if (field.ReadOnly())
        DatabaseError("Field '" + field.DisplayName() + "' cannot be modified");
    if (field.m_slot < 0)
        DatabaseError("Field '" + field.FieldName() + "' not found");
    TVariant converted = field.ConvertValue(value);
    // OnValidate sees the converted value through m_validating and can raise to reject it before
    // anything is stored.
    if (field.OnValidate) {
        TRestore<const TVariant*> validating(field.m_validating, &converted);
        field.OnValidate(&field);
    }
    (field.Calculated() ? m_edit->calc : m_edit->data)[field.m_slot] = std::move(converted);
    m_modified = true;
    if (field.OnChange)
        field.OnChange(&field);
    // Writing a calculated field does not trigger a recalculation, which would wipe the value just
    // written.
    if (!field.Calculated() && m_autoCalcFields)
        CalculateFields(*m_edit);
    DataEvent(TDataEvent::deFieldChange, &field);
}

// --- Cursor -------------------------------------------------------------------

void TDataSet::MoveTo(int index)
{
    // No scroll event is sent when the position is unchanged, so changes to Bof or Eof alone
    // notify nobody.
    if (index == m_cur)
        return;
    m_cur = index;
    DataEvent(TDataEvent::deDataSetScroll);
}

void TDataSet::First()
{
    CheckActive();
    // A pending edit is posted or cancelled before the cursor moves.
    CheckBrowseMode();
    EnsureRow(0);
    m_bof = true;
    m_eof = m_rows.empty();
    // At row 0 Bof stays true; on an empty set the cursor becomes -1.
    MoveTo(m_rows.empty() ? -1 : 0);
}

void TDataSet::Last()
{
    CheckActive();
    CheckBrowseMode();
    // Reads every remaining row from the source before moving.
    FetchAll();
    m_eof = true;
    m_bof = m_rows.empty();
    MoveTo(static_cast<int>(m_rows.size()) - 1);
}

int TDataSet::MoveBy(int distance)
{
    CheckActive();
    CheckBrowseMode();
    // With no current row, nothing moves and Bof and Eof stay as they were.
    if (distance == 0 || m_cur < 0)
        return 0;
    int moved = 0, target = m_cur;
    if (distance > 0) {
        // With 5 rows all fetched and the cursor at index 3, MoveBy(4) reaches index 4 with moved
        // 1, and Eof is set because 1 is less than 4.
        while (moved < distance && EnsureRow(target + 1))
            ++target, ++moved;
        if (moved > 0)
            m_bof = false;
        m_eof = moved < distance;
    } else {
        // Moving back needs no fetch. From index 2, MoveBy(-5) stops at 0 with moved -2, and Bof
        // is set because -2 is greater than -5.
        while (moved > distance && target > 0)
            --target, --moved;
        if (moved < 0)
            m_eof = false;
        m_bof = moved > distance;
    }
    MoveTo(target);
    return moved;
}

bool TDataSet::IsEmpty() const
{
    CheckActive();
    // Looks at buffered rows only, which is enough because opening fetches the first row.
    return m_rows.empty();
}

int TDataSet::RecNo() const
{
    // m_cur is 0-based and -1 with no row, so an open empty set also gives 0.
    return Active() ? m_cur + 1 : 0;
}

void TDataSet::SetRecNo(int recNo)
{
    CheckActive();
    CheckBrowseMode();
    // On an empty set the cursor is left as it is.
    if (m_rows.empty() && !EnsureRow(0))
        return;
    // Numbers out of range clamp to the first or last row: SetRecNo(100) on a 40-row source reads
    // every row and moves to 40, and SetRecNo(0) moves to 1.
    if (!EnsureRow(recNo - 1))
        recNo = recNo < 1 ? 1 : static_cast<int>(m_rows.size());
    m_bof = m_eof = false;
    MoveTo(recNo - 1);
}

int TDataSet::RecordCount() const
{
    // Counts only buffered rows, so until the end is reached the count grows as the cursor moves
    // on.
    return Active() ? static_cast<int>(m_rows.size()) : 0;
}

// --- Bookmarks and locate ---------------------------------------------------------

TBookmark TDataSet::GetBookmark() const
{
    const Row* row = Active() ? CurrentRow() : nullptr;
    // 0 means no row; ids start at 1, so no real row has it.
    return row ? row->id : 0;
}

TBookmark TDataSet::BookmarkAt(int index) const
{
    if (!Active() || index < 0 || index >= static_cast<int>(m_rows.size()))
        return 0;
    return m_rows[index]->id;
}

bool TDataSet::BookmarkValid(TBookmark bookmark) const
{
    if (!Active() || bookmark == 0)
        return false;
    // Searches only the buffered rows; rows not yet fetched have no id yet.
    return std::any_of(m_rows.begin(), m_rows.end(),
                       [&](const std::unique_ptr<Row>& r) { return r->id == bookmark; });
}

void TDataSet::GotoBookmark(TBookmark bookmark)
{
    CheckActive();
    CheckBrowseMode();
    // A linear search; an unknown bookmark raises rather than returning quietly.
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        if (m_rows[i]->id == bookmark) {
            m_bof = m_eof = false;
            MoveTo(i);
            return;
        }
    }
    DatabaseError("Record not found");
}

bool TDataSet::Locate(const std::string& keyFields, const std::vector<TVariant>& keyValues,
                      TLocateOptions options)
{
    CheckActive();
    CheckBrowseMode();
    std::vector<TField*> fields;
    size_t start = 0;
    // Names are split at ';' and trimmed, and empty pieces are skipped, so "Name; City;" gives
    // Name and City.
    while (start <= keyFields.size()) {
        size_t end = keyFields.find(';', start);
        if (end == std::string::npos)
            end = keyFields.size();
        std::string name = Trim(keyFields.substr(start, end - start));
        if (!name.empty())
            fields.push_back(&FieldByName(name));
        start = end + 1;
    }
    if (fields.empty() || fields.size() != keyValues.size())
        DatabaseError("Locate needs one value per key field");
    // The search runs from the first row whatever the cursor, fetching as it goes, so a miss reads
    // the whole source.
    for (int i = 0; EnsureRow(i); ++i) {
        const Row& row = *m_rows[i];
        bool match = true;
        for (size_t k = 0; k < fields.size() && match; ++k) {
            const TVariant& v = RowValue(row, *fields[k]);
            const TVariant& key = keyValues[k];
            // Null matches only null.
            if (v.IsNull() || key.IsNull()) {
                match = v.IsNull() && key.IsNull();
            } else if (options.PartialKey && v.Type() == base::TVarType::String) {
                std::string text = v.AsString(), prefix = key.AsString();
                if (options.CaseInsensitive)
                    text = UpperCase(text), prefix = UpperCase(prefix);
                match = text.compare(0, prefix.size(), prefix) == 0;
            } else {
                match = VarCompare(v, key, options.CaseInsensitive) == 0;
            }
        }
        if (match) {
            m_bof = m_eof = false;
            MoveTo(i);
            return true;
        }
    }
    // On a miss the cursor stays where it was.
    return false;
}

// --- Linked controls ------------------------------------------------------------

void TDataSet::DisableControls()
{
    // What the controls show belongs to the record being edited: they write
    // it before they are cut off, so the moves and posts that follow take it.
    if (m_disableCount == 0 && IsEditing(m_state))
        UpdateRecord();
    // Only the outermost call records the state; nested calls just count.
    if (m_disableCount++ == 0) {
        m_disableState = m_state;
        m_pendingChange = false;
    }
}

void TDataSet::EnableControls()
{
    // Extra EnableControls calls are ignored rather than taking the count below zero.
    if (m_disableCount == 0 || --m_disableCount > 0)
        return;
    // A state change made while controls were disabled is reported once, as deUpdateState.
    if (m_disableState != m_state)
        DataEvent(TDataEvent::deUpdateState);
    // All events held back meanwhile collapse into one deDataSetChange, which is skipped if the
    // set was closed at either end.
    if (m_disableState != TDataSetState::dsInactive && m_state != TDataSetState::dsInactive
        && m_pendingChange)
        DataEvent(TDataEvent::deDataSetChange);
}

void TDataSet::DataEvent(TDataEvent event, TField* field)
{
    // The event and its field are dropped; only the fact that something happened is kept.
    if (m_disableCount > 0) {
        m_pendingChange = true;
        return;
    }
    // Sources may come and go while they are told, so the list is walked in
    // a copy; a single one, as behind one grid, is told without the copy,
    // which would cost an allocation for every row scrolled.
    if (m_dataSources.size() == 1) {
        m_dataSources.front()->DataEvent(event, field);
        return;
    }
    for (TDataSource* source : std::vector<TDataSource*>(m_dataSources))
        source->DataEvent(event, field);
}

void TDataSet::AddDataSource(TDataSource* source)
{
    m_dataSources.push_back(source);
}

void TDataSet::RemoveDataSource(TDataSource* source)
{
    // Removes every entry equal to the source; a source not in the list is ignored.
    m_dataSources.erase(std::remove(m_dataSources.begin(), m_dataSources.end(), source),
                        m_dataSources.end());
}

} // namespace orv::platform::data
