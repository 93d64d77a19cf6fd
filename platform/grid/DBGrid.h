#pragma once

#include "platform/data/DataTypes.h"
#include "platform/grid/DBGridColumns.h"
#include "platform/ui/WinControl.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QObject;
class QTableView;
class QWidget;

namespace orv::platform::grid {

class TGridDelegate;
class TGridModel;
class TGridModelView;
class TGridDataLink;
class TGridFooter;

// Options of the grid, bits of Options(); designs store the bit numbers.
enum TDBGridOption {
    dgEditing = 0,
    dgTitles = 1,
    dgIndicator = 2,
    dgColumnResize = 3,
    dgColLines = 4,
    dgRowLines = 5,
    dgTabs = 6,
    dgConfirmDelete = 7,
    dgMultiSelect = 8,
    dgAlwaysShowSelection = 9,
};
using TDBGridOptions = unsigned;
constexpr TDBGridOptions GridOpt(TDBGridOption o) { return 1u << o; }
constexpr TDBGridOptions DefaultGridOptions = GridOpt(dgEditing) | GridOpt(dgTitles) | GridOpt(dgIndicator) |
                                              GridOpt(dgColumnResize) | GridOpt(dgColLines) |
                                              GridOpt(dgRowLines) | GridOpt(dgTabs) | GridOpt(dgConfirmDelete);

// What the user may do to the rows from the grid.
enum TAllowedOperation { alopInsert = 0, alopUpdate = 1, alopDelete = 2, alopAppend = 3 };
using TAllowedOperations = unsigned;
constexpr TAllowedOperations AllOperations = 0xF;

// Sender, the column, and ReadOnly (in: what the grid decided; out: the answer).
using TCellReadOnlyEvent = component::TEvent<component::TObject*, TColumn*, bool&>;
using TColumnEvent = component::TEvent<component::TObject*, TColumn*>;

// A grid over a data source: one row per buffered record, fetched when the
// view scrolls to them; the current row is the data set's cursor and moves
// with it both ways. Typing edits the current record, Enter or leaving the
// row posts it, Esc cancels, Insert inserts, Down on the last row appends
// and Ctrl+Del deletes after asking. Columns are the explicit ones, or one per visible
// field in field order.
//
// Sort markers: a title click with SortMarking on turns the clicked column's
// marker up, then down, then up again and clears the others; Ctrl+click adds
// the column to a multi-column sort instead (or turns its marker). The rows
// follow the markers: they become the data set's sort order, which it keeps
// when it opens again, and the markers show that order whenever the data set
// opens. OnSortMarkingChanged tells the program afterwards.
class TDBGrid : public ui::TWinControl
{
    ORV_CLASS(TDBGrid, ui::TWinControl)

public:
    explicit TDBGrid(component::TComponent* owner);
    ~TDBGrid() override;

    data::TDataSource* DataSource() const;
    void SetDataSource(data::TDataSource* source);
    data::TDataSet* DataSet() const;

    TDBGridColumns* Columns() const { return m_columns.get(); }
    void SetColumns(TDBGridColumns* columns);
    // The columns shown, in order.
    int VisibleColumnCount() const { return static_cast<int>(m_visible.size()); }
    TColumn* VisibleColumn(int index) const { return m_visible.at(static_cast<size_t>(index)); }

    TDBGridOptions Options() const { return m_options; }
    void SetOptions(TDBGridOptions options);
    bool HasOption(TDBGridOption o) const { return (m_options & GridOpt(o)) != 0; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v);
    TAllowedOperations AllowedOperations() const { return m_allowed; }
    void SetAllowedOperations(TAllowedOperations v) { m_allowed = v; }
    bool Allows(TAllowedOperation op) const { return (m_allowed & (1u << op)) != 0; }
    bool SortMarking() const { return m_sortMarking; }
    void SetSortMarking(bool v) { m_sortMarking = v; }
    // The focus going to another control of the same window posts the row
    // being edited (an untouched new row goes); a picker or dialog of the
    // cell taking the focus leaves the row as it is.
    bool PostOnExit() const { return m_postOnExit; }
    void SetPostOnExit(bool v) { m_postOnExit = v; }
    // 0 or 1: the footer row under the data rows.
    int FooterRowCount() const { return m_footerRows; }
    void SetFooterRowCount(int v);
    // The lines of text each row is high (1 at first).
    int RowLines() const { return m_rowLines; }
    void SetRowLines(int lines);
    // What the grid needs to show every visible column whole, and rows
    // rows under its titles: frame, indicator and scroll bar included.
    int WholeColumnsWidth() const;
    int HeightForRows(int rows) const;

    // The current column, as an index among the visible columns.
    int SelectedIndex() const;
    void SetSelectedIndex(int index);
    TColumn* SelectedColumn() const;
    data::TField* SelectedField() const;

    // Rows picked with Ctrl+click (dgMultiSelect); moving the cursor
    // otherwise clears them.
    std::vector<data::TBookmark> SelectedRows() const;
    bool RowSelected(data::TBookmark bookmark) const { return m_selected.count(bookmark) != 0; }
    void SelectCurrentRow(bool select);
    void ClearSelection();
    // Ctrl+click: the row becomes current and its selection turns over.
    void ToggleRowSelection(int row, int column);

    // True when the user may change the cell of the column in the current row.
    bool CanEditCell(TColumn* column);
    // The current cell takes text as if typed and confirmed.
    void SetCellText(TColumn* column, const std::string& text);
    // The edit button of the current cell was pressed.
    void EditButtonDown(TColumn* column);
    // Title click, with Ctrl for a multi-column sort.
    void TitleClick(TColumn* column, bool ctrl);
    // The order the rows follow as text to keep ("NAME DESC,PRICE"); set,
    // the rows and markers follow it, leaving out fields the data set has
    // no more.
    std::string SortOrderText() const;
    void SetSortOrderText(const std::string& text);

    TCellReadOnlyEvent OnCellReadOnly;
    TColumnEvent OnTitleClick;
    component::TNotifyEvent OnSortMarkingChanged;

    void Notification(component::TComponent* component, component::TOperation operation) override;

    // Platform side.
    QTableView* View() const { return m_view; }
    QObject* ViewFilter() const { return m_viewFilter; }
    void ColumnsChanged();
    void FooterChanged();

    // Keys the grid handles itself; true when consumed.
    bool GridKey(int key, ui::TShiftState shift);
    // Posts the row being edited when it was changed; leaving, the text of
    // an open cell editor is taken first, and an untouched row stops being
    // edited (a new one goes), else it stays as it is.
    void PostRow(bool leaving);
    // The row being inserted is one the grid opened itself (Insert, or Down
    // past the last row), not one a program inserted; true until it is
    // posted or dropped.
    bool OpenedNewRow() const { return m_openedRow; }
    // The text typed into the open cell editor goes into its field as Enter
    // would take it, and the editor closes; a refused text raises and the
    // editor stays open. Nothing is posted.
    void CommitEditor();
    // The person changed the text of the open cell editor: the row goes into
    // edit mode then, not when the cell is confirmed, so whoever posts it
    // takes the text. Refused, the editor gets its cell's text back.
    void EditorTyped(QWidget* editor);
    // Esc closed the cell editor: a row that only its typing put into edit
    // mode, with nothing else changed, stops being edited.
    void EditorEscaped();
    // The decimal separator for '.' and ',' typed into a numeric cell.
    char TranslateKey(TColumn* column, char key) const;

private:
    friend class TGridDataLink;
    void LinkActiveChanged();
    void LinkDataChanged();
    void LinkRecordChanged();
    void LinkScrolled();
    void LinkEditingChanged();
    void LinkUpdateData();
    void RebuildColumns();
    void RebuildFieldColumns();
    void SyncRows(bool reset);
    void SyncCurrent();
    void ViewCurrentChanged(int row, int column);
    void ApplyOptions();
    void ApplyWidths();
    bool ConfirmDelete();
    // The markers from the data set's sort order.
    void ShowSortOrder();

    std::unique_ptr<TDBGridColumns> m_columns;
    std::unique_ptr<TDBGridColumns> m_fieldColumns; // one per field, when Columns is empty
    bool m_rebuilding = false;
    std::vector<TColumn*> m_visible;
    std::unique_ptr<TGridDataLink> m_link;
    std::unique_ptr<TGridModelView> m_modelView;
    // The context of the widgets' signal connections: freed, it cuts them.
    std::unique_ptr<QObject> m_connections;
    TGridModel* m_model = nullptr;
    QTableView* m_view = nullptr;
    TGridDelegate* m_delegate = nullptr;
    TGridFooter* m_footer = nullptr;
    QObject* m_viewFilter = nullptr;
    TDBGridOptions m_options = DefaultGridOptions;
    TAllowedOperations m_allowed = AllOperations;
    bool m_readOnly = false;
    bool m_sortMarking = false;
    bool m_postOnExit = false;
    int m_footerRows = 0;
    int m_rowLines = 1;
    int m_syncing = 0;
    int m_indicatorRow = -1;
    bool m_keepSelection = false;
    bool m_editByTyping = false;
    bool m_openedRow = false;
    std::set<data::TBookmark> m_selected;
};

// Registers the grid and its column classes, so streams create them by name.
void RegisterGridClasses();

// The multi-line text editor in which the edit button of a text blob's cell
// edits the field; set by the layer that has one (the report library's Text
// Editor). It puts the data set into edit state on OK and does not post;
// true on OK. Without one the button does nothing: a one-line box would
// lose the line breaks.
using TBlobFieldEditor = std::function<bool(data::TDataSet& dataSet, data::TField& field)>;
void SetBlobFieldEditor(TBlobFieldEditor editor);
const TBlobFieldEditor& BlobFieldEditor();

} // namespace orv::platform::grid
