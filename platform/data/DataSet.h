#pragma once

#include "platform/base/Variant.h"
#include "platform/component/Component.h"
#include "platform/data/DataTypes.h"
#include "platform/data/FieldDefs.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orv::platform::data {

using base::TVariant;

// A buffered data set: rows come from the subclass one at a time, when the
// cursor first needs them, and stay in the buffer until the data set closes.
// The base class keeps the state machine (browse, edit, insert, calculated
// fields), the cursor, the edit buffer, bookmarks, locate, calculated fields,
// cached updates and the notifications to data sources; a subclass delivers
// the field definitions and rows and writes changes.
class TDataSet : public component::TComponent
{
    ORV_CLASS(TDataSet, component::TComponent)

public:
    explicit TDataSet(component::TComponent* owner = nullptr);
    ~TDataSet() override;
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    // --- State, open and close
    TDataSetState State() const { return m_state; }
    bool Active() const { return m_state != TDataSetState::dsInactive; }
    void SetActive(bool active);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }

    // --- Fields
    TFieldDefs& FieldDefs() { return m_fieldDefs; }
    int FieldCount() const { return static_cast<int>(m_fields.size()); }
    TField* Fields(int index) const { return m_fields.at(index); }
    const std::vector<TField*>& FieldList() const { return m_fields; }
    TField* FindField(const std::string& name) const;
    // Raises "Field 'NAME' not found" when there is none.
    TField& FieldByName(const std::string& name) const;
    // Adds a field that the data set owns and frees.
    TField* AddField(std::unique_ptr<TField> field);
    // Fields for the definitions that have none yet (the definitions are read first when needed).
    void CreateFields();
    // Frees the fields the data set owns and detaches the others; only while closed.
    void ClearFields();
    // True while the fields were made by Open from the definitions and go with Close.
    bool DefaultFields() const { return m_defaultFields; }

    // --- Cursor
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    int MoveBy(int distance);
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    bool IsEmpty() const;
    // 1-based position of the current row; 0 when there is none.
    int RecNo() const;
    void SetRecNo(int recNo);
    // Rows read so far (all rows once the end was reached), without deleted ones.
    int RecordCount() const;
    bool AllFetched() const { return m_fetchedAll; }
    // Reads up to count more rows from the source; returns how many came.
    int FetchMore(int count);
    void FetchAll();

    // --- Row order
    // Orders the rows by the keys, each field's values compared as the field
    // holds them (texts without regard to case, empty values first): every
    // row of the source is read into the buffer first. The current row stays
    // current. The order is kept while the data set closes and opens again:
    // each open orders its rows after AfterOpen and starts on the first.
    // Keys naming no field are passed over; no keys leave the rows as the
    // source gives them from the next open on.
    void SetSortOrder(std::vector<TSortKey> keys);
    const std::vector<TSortKey>& SortOrder() const { return m_sortOrder; }

    // --- Editing
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    // Whether the row being edited was changed. Values typed into bound
    // controls count: they are written into the fields first, so a caller
    // deciding between Post and Cancel never drops what was typed.
    bool Modified();
    virtual bool CanModify() const { return true; }
    // Posts a modified row and cancels an unmodified one.
    void CheckBrowseMode();
    // Lets data links write their controls' values into the fields.
    void UpdateRecord();
    // Raises as Post does when a required field of the row being edited is
    // empty. Asked tells which fields to look at (all when empty): a caller
    // checking before the post leaves out what the post's handlers fill.
    void CheckRequiredFields(const std::function<bool(const TField&)>& asked = {}) const;
    // Reads the current row again from the source.
    void Refresh();
    bool AutoCalcFields() const { return m_autoCalcFields; }
    void SetAutoCalcFields(bool value) { m_autoCalcFields = value; }

    // --- Bookmarks and locate
    TBookmark GetBookmark() const;
    // The bookmark of the buffered row at the 0-based index; 0 for none.
    TBookmark BookmarkAt(int index) const;
    void GotoBookmark(TBookmark bookmark);
    bool BookmarkValid(TBookmark bookmark) const;
    // KeyFields: names separated by ';'. Moves to the first row that matches.
    bool Locate(const std::string& keyFields, const std::vector<TVariant>& keyValues,
                TLocateOptions options = {});
    bool Locate(const std::string& keyField, const TVariant& keyValue, TLocateOptions options = {})
    {
        return Locate(keyField, std::vector<TVariant>{keyValue}, options);
    }

    // --- Linked controls
    // Cuts the controls off from the data set's events; an edited record
    // takes what they show first.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // --- Cached updates
    bool CachedUpdates() const { return m_cachedUpdates; }
    // Only while closed.
    void SetCachedUpdates(bool value);
    bool UpdatesPending() const;
    TUpdateStatus UpdateStatus() const;
    // Writes every pending change in the order made, all or none; on failure the
    // pending changes stay and the error goes to the caller.
    void ApplyUpdates();
    void CancelUpdates();

    // --- Reading other rows than the current one (grids). Field reads give the
    // values of the row at the 0-based index while the scope lives.
    class TRowScope
    {
    public:
        TRowScope(TDataSet& dataSet, int index);
        ~TRowScope();
        TRowScope(const TRowScope&) = delete;
        TRowScope& operator=(const TRowScope&) = delete;

    private:
        TDataSet& m_dataSet;
        int m_saved;
    };
    int CurrentIndex() const { return m_cur; }

    // --- Events
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete;
    TDataSetNotifyEvent OnNewRecord, OnCalcFields;
    // A delete the database refused: the handler may raise a clearer error
    // in its place; when it returns, the refusal itself goes on.
    TDataSetErrorEvent OnDeleteError;

    // Values of the active row for the fields (used by TField).
    const TVariant& FieldValue(const TField& field) const;
    void SetFieldValue(TField& field, const TVariant& value);

protected:
    // Fills FieldDefs() with the columns of the source.
    virtual void InternalInitFieldDefs() = 0;
    // Starts reading rows; the fields are bound already.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    // The next row, one value per definition; false at the end.
    virtual bool InternalFetch(std::vector<TVariant>& values) = 0;
    // Writes one change. Values may be updated with what the source holds now.
    virtual void InternalApply(TUpdateKind kind, std::vector<TVariant>& values,
                               const std::vector<TVariant>& oldValues) = 0;
    // Re-reads a row; false when the source no longer has it.
    virtual bool InternalRefreshRow(std::vector<TVariant>& values) { return true; }
    // Brackets a batch of changes from ApplyUpdates; End(false) must undo the batch.
    virtual void InternalApplyBegin() {}
    virtual void InternalApplyEnd(bool success) {}
    virtual bool CanInsertRows() const { return CanModify(); }
    virtual bool CanEditRows() const { return CanModify(); }
    virtual bool CanDeleteRows() const { return CanModify(); }

    void CheckActive() const;
    void CheckInactive() const;
    void DataEvent(TDataEvent event, TField* field = nullptr);

private:
    friend class TField;
    friend class TFieldDefs;
    friend class TDataSource;
    struct Row;

    void DoOpen();
    void DoClose();
    void ClearBuffers();
    void BindFields();
    void UnbindFields();
    bool FetchRow();
    bool EnsureRow(int index);
    void MoveTo(int index);
    void BeginInsert(bool append);
    // Leaves edit or insert mode after a post, cancel or delete.
    void EndEdit(const TDataSetNotifyEvent& after);
    void SetState(TDataSetState state);
    Row* CurrentRow() const;
    const Row* ActiveRow() const;
    Row& NewRow();
    void CalculateFields(Row& row) const;
    const TVariant& RowValue(const Row& row, const TField& field) const;
    void RegisterField(TField* field);
    void UnregisterField(TField* field);
    void Fire(const TDataSetNotifyEvent& event) { if (event) event(this); }
    int CalcFieldCount() const;
    void ResetCursor();
    void AddDataSource(TDataSource* source);
    void RemoveDataSource(TDataSource* source);
    void SortRows(bool keepCurrent);

    TDataSetState m_state = TDataSetState::dsInactive;
    TFieldDefs m_fieldDefs;
    std::vector<TField*> m_fields;
    std::vector<TField*> m_ownedFields;
    bool m_defaultFields = false;
    std::vector<std::unique_ptr<Row>> m_rows;
    std::vector<std::unique_ptr<Row>> m_deleted; // cached deletions, in order
    std::unique_ptr<Row> m_edit;                 // the edit buffer
    int m_cur = -1;
    int m_displayRow = -1;
    mutable Row* m_calcRow = nullptr;
    bool m_bof = true;
    bool m_eof = true;
    bool m_fetchedAll = false;
    bool m_modified = false;
    bool m_updatingRecord = false;
    bool m_autoCalcFields = true;
    bool m_cachedUpdates = false;
    bool m_opening = false;
    std::uint64_t m_nextId = 1;
    std::uint64_t m_changeSeq = 0;
    int m_disableCount = 0;
    bool m_pendingChange = false;
    TDataSetState m_disableState = TDataSetState::dsInactive;
    int m_insertMark = -1; // the cursor before Insert, for Cancel
    bool m_insertBof = false;
    bool m_insertEof = false;
    std::vector<TDataSource*> m_dataSources;
    std::vector<TSortKey> m_sortOrder;
};

} // namespace orv::platform::data
