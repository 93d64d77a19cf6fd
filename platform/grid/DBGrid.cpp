/*
 * Keeps a Qt table view in step with a data set reached through a data link. Link events rebuild
 * the columns, resync the model's rows and move the view's current cell to the data set's cursor.
 * The view's currentChanged signal moves the cursor the other way. The counter m_syncing marks
 * moves the grid makes itself, so ViewCurrentChanged ignores them and the two directions never
 * chase each other. Visible columns come from the explicit Columns collection or, when it is
 * empty, from a second collection rebuilt with one column per visible field. TGridModelView is the
 * narrow face through which the model reads columns, options, picked rows and page size.
 */
#include "platform/grid/DBGrid.h"

#include "platform/component/ClassRegistry.h"
#include "platform/component/PropertyTable.h"
#include "platform/data/DataLink.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/grid/GridDataLink.h"
#include "platform/grid/GridDelegate.h"
#include "platform/grid/GridFooter.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridViewFilter.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/QtBridge.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace orv::platform::component;

namespace orv::platform::grid {

ORV_IMPLEMENT_CLASS(TDBGrid, ui::TWinControl)

// --- what the model asks of the grid ---

class TGridModelView final : public IGridModelView
{
public:
    explicit TGridModelView(TDBGrid& grid) : m_grid(grid) {}

    data::TDataSet* DataSet() const override { return m_grid.DataSet(); }
    int VisibleColumnCount() const override { return m_grid.VisibleColumnCount(); }
    TColumn* VisibleColumn(int index) const override { return m_grid.VisibleColumn(index); }
    // Editing needs both the dgEditing option and the grid not being read-only.
    bool Editable() const override { return m_grid.HasOption(dgEditing) && !m_grid.ReadOnly(); }

    bool RowPicked(int row) const override
    {
        data::TDataSet* ds = m_grid.DataSet();
        // A row counts as picked only with dgMultiSelect on and its bookmark, taken from the data
        // set by row number, in the grid's selected set.
        return m_grid.HasOption(dgMultiSelect) && ds && m_grid.RowSelected(ds->BookmarkAt(row));
    }

    QColor PickedRowColor() const override
    {
        // QColor::lighter(160) raises brightness by 60%, so picked rows stand apart from the full
        // highlight of the current cell.
        return m_grid.View()->palette().color(QPalette::Highlight).lighter(160);
    }

    int PageRows() const override
    {
        QTableView* view = m_grid.View();
        // Whole rows that fit in the viewport; the max keeps a zero section size from dividing by
        // zero. Example: a 300 px viewport with 22 px rows gives 13.
        return view->viewport()->height() / std::max(1, view->verticalHeader()->defaultSectionSize());
    }

    void SetCellText(TColumn* column, const std::string& text) override { m_grid.SetCellText(column, text); }

private:
    TDBGrid& m_grid;
};

namespace {

// Built once, on first call, into a function-local static; the names must stay in the bit order of
// TDBGridOption, since designs store bit numbers.
const TTypeInfo* OptionsType()
{
    static const TTypeInfo* t = NewSetType(
        "TDBGridOptions",
        NewEnumType("TDBGridOption", {"dgEditing", "dgTitles", "dgIndicator", "dgColumnResize", "dgColLines",
                                      "dgRowLines", "dgTabs", "dgConfirmDelete", "dgMultiSelect",
                                      "dgAlwaysShowSelection"}));
    return t;
}

// Names in the bit order of TAllowedOperation, alopInsert first.
const TTypeInfo* AllowedOperationsType()
{
    static const TTypeInfo* t = NewSetType(
        "TAllowedOperations", NewEnumType("TAllowedOperation", {"alopInsert", "alopUpdate", "alopDelete", "alopAppend"}));
    return t;
}

const TTypeInfo* CellReadOnlyEventType()
{
    static const TTypeInfo* t = NewEventType<TCellReadOnlyEvent>("TCellReadOnlyEvent");
    return t;
}

const TTypeInfo* ColumnEventType()
{
    static const TTypeInfo* t = NewEventType<TColumnEvent>("TColumnEvent");
    return t;
}

} // namespace

// The defaults match the member initializers (AllOperations, DefaultGridOptions, no footer, not
// read-only), so a freshly made grid holds the default values. Columns is set through SetColumns,
// which copies into the grid's own collection.
void TDBGrid::DeclareProperties(TPropertyTable<TDBGrid>& p)
{
    p.Set("AllowedOperations", AllowedOperationsType(), &TDBGrid::AllowedOperations, &TDBGrid::SetAllowedOperations)
        .Default(int64_t(AllOperations));
    p.Object("Columns", [](const TDBGrid& g) { return g.Columns(); }, &TDBGrid::SetColumns);
    p.Object("DataSource", &TDBGrid::DataSource, &TDBGrid::SetDataSource);
    p.Integer("FooterRowCount", &TDBGrid::FooterRowCount, &TDBGrid::SetFooterRowCount).Default(int64_t(0));
    p.Set("Options", OptionsType(), &TDBGrid::Options, &TDBGrid::SetOptions).Default(int64_t(DefaultGridOptions));
    p.Bool("ReadOnly", &TDBGrid::ReadOnly, &TDBGrid::SetReadOnly).Default(false);
    p.Bool("SortMarking", &TDBGrid::SortMarking, &TDBGrid::SetSortMarking).Default(false);
    p.Bool("TabStop", &TDBGrid::TabStop, &TDBGrid::SetTabStop).Default(true);
    p.Event("OnCellReadOnly", CellReadOnlyEventType(), &TDBGrid::OnCellReadOnly);
    p.Event("OnSortMarkingChanged", types::TNotifyEvent(), &TDBGrid::OnSortMarkingChanged);
    p.Event("OnTitleClick", ColumnEventType(), &TDBGrid::OnTitleClick);
}

// Builds a zero-margin box holding the table view and the footer. The model and the delegate are
// parented to the view. The signal connections all use m_connections as context, so the destructor
// can cut them in one step.
TDBGrid::TDBGrid(TComponent* owner)
    : TWinControl(owner), m_columns(std::make_unique<TDBGridColumns>(this)),
      m_fieldColumns(std::make_unique<TDBGridColumns>(this)), m_link(std::make_unique<TGridDataLink>(*this)),
      m_modelView(std::make_unique<TGridModelView>(*this)), m_connections(std::make_unique<QObject>())
{
    auto* box = new QWidget();
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_view = new QTableView(box);
    m_model = new TGridModel(*m_modelView, m_view);
    m_view->setModel(m_model);
    m_delegate = new TGridDelegate(*this, m_view);
    m_view->setItemDelegate(m_delegate);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::SelectedClicked);
    // Row height is the font height plus 6 px of padding; SetRowLines recomputes it for several
    // lines.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->horizontalHeader()->setHighlightSections(false);
    layout->addWidget(m_view);
    m_footer = new TGridFooter(*this, box);
    layout->addWidget(m_footer);
    // The footer stays hidden until FooterRowCount turns it on.
    m_footer->hide();
    SetWidget(box);
    // The filter goes on the view; the destructor removes it from both the view and its viewport.
    m_viewFilter = InstallViewFilter(*this, m_view);
    SetTabStop(true);
    SetBounds(0, 0, 320, 120);
    // The program may free the grid from one of its widgets' own events (a
    // cell editor taking the focus makes another control's exit run).
    FreeWidgetLater();

    // selectionModel() exists only after setModel, so this connection must follow it. An invalid
    // current index, as when the view is emptied, is ignored.
    QObject::connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, m_connections.get(),
                     [this](const QModelIndex& current, const QModelIndex&) {
                         if (current.isValid())
                             ui::Guarded([&] { ViewCurrentChanged(current.row(), current.column()); });
                     });
    // Enter in a cell editor closes it asking to submit: the row is saved
    // then, as a person expects of Enter. Tab (next cell) and a move to
    // another row close it otherwise; the move posts by itself.
    QObject::connect(m_delegate, &QAbstractItemDelegate::closeEditor, m_connections.get(),
                     [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                         if (hint == QAbstractItemDelegate::SubmitModelCache)
                             ui::Guarded([this] { PostRow(false); });
                     });
    QObject::connect(m_view, &QAbstractItemView::doubleClicked, m_connections.get(),
                     [this](const QModelIndex&) { ui::Guarded([this] { OnDblClick(this); }); });
    QObject::connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, m_connections.get(),
                     [this](int section) {
                         ui::Guarded([&] {
                             // A click on a section past the visible columns is ignored. Ctrl held
                             // at the moment of the click makes it a multi-column sort.
                             if (section >= 0 && section < VisibleColumnCount())
                                 TitleClick(VisibleColumn(section),
                                            (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) != 0);
                         });
                     });
    // The footer repaints when a column is resized or the view scrolls sideways, so its cells stay
    // under their columns.
    QObject::connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, m_connections.get(),
                     [this](int, int, int) { m_footer->update(); });
    QObject::connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_connections.get(),
                     [this](int) { m_footer->update(); });
    // Shows the default options now that the view exists.
    ApplyOptions();
}

TDBGrid::~TDBGrid()
{
    // Unlinking first stops data set events from reaching a grid being torn down.
    m_link->SetDataSource(nullptr);
    // The widgets outlive this object (they go through the event loop):
    // nothing of theirs may call back into the grid from here on, and with
    // no model a pending click-started edit finds no cell to open.
    m_connections.reset();
    m_view->removeEventFilter(m_viewFilter);
    m_view->viewport()->removeEventFilter(m_viewFilter);
    DetachViewFilter(m_viewFilter);
    m_delegate->Detach();
    // The view drops the model before it is deleted, so the view never holds a dangling model.
    m_view->setModel(nullptr);
    delete m_model;
    m_model = nullptr;
    m_footer->hide();
}

data::TDataSource* TDBGrid::DataSource() const
{
    return m_link->DataSource();
}

void TDBGrid::SetDataSource(data::TDataSource* source)
{
    // The same source again is a no-op; going on would run LinkActiveChanged, which clears the row
    // selection and resets the rows.
    if (source == m_link->DataSource())
        return;
    // The free notification moves from the old source to the new one, so Notification hears when
    // the linked source is freed.
    if (m_link->DataSource())
        m_link->DataSource()->RemoveFreeNotification(this);
    m_link->SetDataSource(source);
    if (source)
        source->FreeNotification(this);
    LinkActiveChanged();
}

void TDBGrid::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    // The source being removed is dropped without RemoveFreeNotification, and the grid empties as
    // for a new source.
    if (operation == opRemove && component == m_link->DataSource()) {
        m_link->SetDataSource(nullptr);
        LinkActiveChanged();
    }
}

data::TDataSet* TDBGrid::DataSet() const
{
    return m_link->DataSet();
}

void TDBGrid::SetColumns(TDBGridColumns* columns)
{
    m_columns->Assign(columns);
}

void TDBGrid::SetOptions(TDBGridOptions options)
{
    m_options = options;
    ApplyOptions();
}

void TDBGrid::SetReadOnly(bool v)
{
    // Only stored; the model reads it through Editable when it asks.
    m_readOnly = v;
}

void TDBGrid::SetRowLines(int lines)
{
    // At least one line. Height is font height × lines + 6; for example, a 16 px font with 3 lines
    // gives 54 px.
    m_rowLines = std::max(1, lines);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() * m_rowLines + 6);
}

void TDBGrid::SetFooterRowCount(int v)
{
    // Any positive count becomes 1, so SetFooterRowCount(5) shows one footer row; zero or less
    // hides it.
    m_footerRows = v > 0 ? 1 : 0;
    m_footer->setVisible(m_footerRows > 0);
}

void TDBGrid::ApplyOptions()
{
    m_view->horizontalHeader()->setVisible(HasOption(dgTitles));
    m_view->verticalHeader()->setVisible(HasOption(dgIndicator));
    // QTableView draws both kinds of grid lines or neither, so either option turns all lines on.
    // Options not applied here are read through HasOption when they matter.
    m_view->setShowGrid(HasOption(dgColLines) || HasOption(dgRowLines));
    m_view->horizontalHeader()->setSectionResizeMode(HasOption(dgColumnResize) ? QHeaderView::Interactive
                                                                                : QHeaderView::Fixed);
    m_view->setTabKeyNavigation(HasOption(dgTabs));
}

// --- columns ---

void TDBGrid::ColumnsChanged()
{
    // Set while the grid rebuilds its own column collections, whose updates would otherwise come
    // back here mid-rebuild.
    if (m_rebuilding)
        return;
    RebuildColumns();
    // Columns made anew (a program sets them up as the data set opens)
    // show the order the rows are in.
    if (data::TDataSet* ds = DataSet(); ds && ds->Active() && !ds->SortOrder().empty())
        ShowSortOrder();
    // A reset, since the number of columns may have changed.
    SyncRows(true);
    // New sections come in at the view's default width: each column takes
    // the width its own field or setting asks for.
    ApplyWidths();
}

void TDBGrid::FooterChanged()
{
    m_footer->update();
}

// Compares the visible field names, in order, with the existing field columns, and returns early
// when they match. For example, fields A, hidden B and C give A,C; if the field columns are
// already A,C, nothing is touched. No data set, or an inactive one, gives an empty list, which
// clears the field columns.
void TDBGrid::RebuildFieldColumns()
{
    // Kept while the fields stay, so a program may set up these columns.
    data::TDataSet* ds = DataSet();
    std::vector<std::string> names;
    if (ds && ds->Active())
        for (data::TField* f : ds->FieldList())
            if (f->Visible())
                names.push_back(f->FieldName());
    bool same = static_cast<int>(names.size()) == m_fieldColumns->Count();
    for (size_t i = 0; same && i < names.size(); ++i)
        same = m_fieldColumns->Items(static_cast<int>(i))->FieldName() == names[i];
    if (same)
        return;
    m_rebuilding = true;
    m_fieldColumns->BeginUpdate();
    m_fieldColumns->Clear();
    for (const std::string& name : names)
        m_fieldColumns->Add()->SetFieldName(name);
    m_fieldColumns->EndUpdate();
    m_rebuilding = false;
}

void TDBGrid::RebuildColumns()
{
    m_rebuilding = true;
    m_visible.clear();
    // Explicit columns win whenever any exist, even if all are hidden, and then no column shows.
    TDBGridColumns* source = m_columns->Count() > 0 ? m_columns.get() : m_fieldColumns.get();
    for (int i = 0; i < source->Count(); ++i)
        if (source->Items(i)->Visible())
            m_visible.push_back(source->Items(i));
    m_rebuilding = false;
}

// Each column gets width × digit width plus focus margins, and never less than its title. Example:
// width 10, a 7 px digit and a 1 px focus margin give 10×7 + 2×(1+1) + 2 = 76 px. Width() falls
// back to the field's display width, then 10.
void TDBGrid::ApplyWidths()
{
    // A display width counts characters as wide as a digit: dates, numbers
    // and codes are mostly digits, which are wider than the average letter.
    const int charWidth = m_view->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const int margins = 2 * (m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1) + 2;
    QHeaderView* header = m_view->horizontalHeader();
    for (int i = 0; i < VisibleColumnCount(); ++i) {
        // Never narrower than the column's title.
        const int title = i < header->count() ? header->sectionSizeHint(i) : 0;
        m_view->setColumnWidth(i, std::max(VisibleColumn(i)->Width() * charWidth + margins, title));
    }
}

// Adds the frame on both sides and always reserves a vertical scroll bar. The indicator counts at
// the larger of its width and size hint, and hidden columns add nothing.
int TDBGrid::WholeColumnsWidth() const
{
    int width = 2 * m_view->frameWidth() + m_view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_view);
    const QHeaderView* indicator = m_view->verticalHeader();
    if (!indicator->isHidden())
        width += std::max(indicator->width(), indicator->sizeHint().width());
    for (int i = 0; i < m_model->columnCount(); ++i)
        if (!m_view->isColumnHidden(i))
            width += m_view->columnWidth(i);
    return width;
}

// Frame on both sides, the rows at the default row height, the title header when shown, and a
// horizontal scroll bar. Example: a 1 px frame, 5 rows of 22 px, 24 px titles and a 16 px scroll
// bar give 2 + 110 + 24 + 16 = 152.
int TDBGrid::HeightForRows(int rows) const
{
    const QHeaderView* titles = m_view->horizontalHeader();
    int height = 2 * m_view->frameWidth() + rows * m_view->verticalHeader()->defaultSectionSize();
    if (!titles->isHidden())
        height += std::max(titles->height(), titles->sizeHint().height());
    // Columns wider than the grid bring a horizontal scroll bar.
    return height + m_view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_view);
}

int TDBGrid::SelectedIndex() const
{
    const QModelIndex c = m_view->currentIndex();
    // With no current cell, column 0 when any column is visible, else -1.
    return c.isValid() ? c.column() : (VisibleColumnCount() > 0 ? 0 : -1);
}

void TDBGrid::SetSelectedIndex(int index)
{
    // Out-of-range indexes are ignored. The row comes from the view's current cell, else from the
    // data set's cursor; with neither, nothing moves.
    if (index < 0 || index >= VisibleColumnCount())
        return;
    const QModelIndex c = m_view->currentIndex();
    const int row = c.isValid() ? c.row() : (DataSet() ? DataSet()->CurrentIndex() : -1);
    if (row < 0)
        return;
    // Raised so the column change does not reach ViewCurrentChanged.
    ++m_syncing;
    m_view->setCurrentIndex(m_model->index(row, index));
    --m_syncing;
}

TColumn* TDBGrid::SelectedColumn() const
{
    const int i = SelectedIndex();
    // VisibleColumn uses vector::at, which throws on a bad index, so the range is checked first.
    return i >= 0 && i < VisibleColumnCount() ? VisibleColumn(i) : nullptr;
}

data::TField* TDBGrid::SelectedField() const
{
    TColumn* c = SelectedColumn();
    return c ? c->Field() : nullptr;
}

// --- multi-select ---

std::vector<data::TBookmark> TDBGrid::SelectedRows() const
{
    return std::vector<data::TBookmark>(m_selected.begin(), m_selected.end());
}

void TDBGrid::SelectCurrentRow(bool select)
{
    data::TDataSet* ds = DataSet();
    // Bookmarks go into a set, so selecting twice or unselecting an unpicked row changes nothing;
    // the model then repaints the rows.
    if (!ds || !ds->Active() || ds->IsEmpty() || !HasOption(dgMultiSelect))
        return;
    const data::TBookmark b = ds->GetBookmark();
    if (select)
        m_selected.insert(b);
    else
        m_selected.erase(b);
    m_model->RowsRepainted();
}

void TDBGrid::ToggleRowSelection(int row, int column)
{
    if (!HasOption(dgMultiSelect))
        return;
    // Keeps LinkScrolled from clearing the selection while this move runs. The Reset guard lowers
    // the flag on every exit, an exception included.
    m_keepSelection = true;
    struct Reset
    {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_keepSelection};
    m_view->setCurrentIndex(m_model->index(row, column));
    data::TDataSet* ds = DataSet();
    // Turns the row over only if the cursor really reached it; a failed move leaves the selection
    // as it was.
    if (ds && ds->Active() && ds->CurrentIndex() == row)
        SelectCurrentRow(!RowSelected(ds->GetBookmark()));
}

void TDBGrid::ClearSelection()
{
    // An empty selection costs no repaint.
    if (m_selected.empty())
        return;
    m_selected.clear();
    m_model->RowsRepainted();
}

// --- data link events ---

void TDBGrid::LinkActiveChanged()
{
    // Bookmarks of the former data set mean nothing now. ApplyWidths follows the reset, so the
    // header has a section for every column, and SyncCurrent comes last, once the rows exist.
    m_selected.clear();
    RebuildFieldColumns();
    RebuildColumns();
    // The markers show the order the rows are in: a reopened data set
    // orders its rows again, a new one may have none.
    if (DataSet() && DataSet()->Active())
        ShowSortOrder();
    SyncRows(true);
    ApplyWidths();
    SyncCurrent();
}

void TDBGrid::LinkDataChanged()
{
    // No reset: the columns stay, only rows and the current cell follow.
    SyncRows(false);
    SyncCurrent();
}

void TDBGrid::LinkRecordChanged()
{
    data::TDataSet* ds = DataSet();
    if (!ds || !ds->Active())
        return;
    // Only the current record's row repaints.
    m_model->RowChanged(ds->CurrentIndex());
}

void TDBGrid::LinkScrolled()
{
    // Any cursor move clears the picked rows, except the move ToggleRowSelection makes.
    if (!m_keepSelection)
        ClearSelection();
    // A cursor move changes the indicator of two rows, nothing else.
    ++m_syncing;
    m_model->Sync(false, false);
    --m_syncing;
    data::TDataSet* ds = DataSet();
    const int now = ds && ds->Active() ? ds->CurrentIndex() : -1;
    // Example: a cursor going from row 3 to row 4 repaints rows 3 and 4 only.
    m_model->RowChanged(m_indicatorRow);
    m_model->RowChanged(now);
    m_indicatorRow = now;
    SyncCurrent();
}

void TDBGrid::LinkEditingChanged()
{
    // Leaving edit state ends the typing and grid-opened-row flags.
    if (!m_link->Editing()) {
        m_editByTyping = false;
        m_openedRow = false;
    }
    SyncRows(false);
    data::TDataSet* ds = DataSet();
    if (ds && ds->Active())
        m_model->RowChanged(ds->CurrentIndex());
}

void TDBGrid::SyncRows(bool reset)
{
    // Raised because resyncing can change the view's current index, which would otherwise move the
    // data set's cursor.
    ++m_syncing;
    m_model->Sync(reset);
    --m_syncing;
}

void TDBGrid::SyncCurrent()
{
    data::TDataSet* ds = DataSet();
    // The indicator row is recorded even when the method then returns early.
    m_indicatorRow = ds && ds->Active() ? ds->CurrentIndex() : -1;
    if (!ds || !ds->Active() || ds->CurrentIndex() < 0 || VisibleColumnCount() == 0)
        return;
    const QModelIndex c = m_view->currentIndex();
    // Keeps the current column and goes to column 0 when there is no current cell. Already on the
    // cursor's row, nothing moves.
    const int col = c.isValid() ? c.column() : 0;
    if (c.isValid() && c.row() == ds->CurrentIndex())
        return;
    ++m_syncing;
    m_view->setCurrentIndex(m_model->index(ds->CurrentIndex(), col));
    --m_syncing;
}

void TDBGrid::ViewCurrentChanged(int row, int)
{
    // Moves the grid made itself are ignored.
    if (m_syncing)
        return;
    data::TDataSet* ds = DataSet();
    // A move within the same row, a column change only, does not touch the cursor.
    if (!ds || !ds->Active() || row == ds->CurrentIndex())
        return;
    try {
        // Moving posts the record left behind; a failed post keeps the cursor.
        ds->MoveBy(row - ds->CurrentIndex());
    } catch (...) {
        // Puts the view back on the cursor's row before the exception goes on to ui::Guarded.
        SyncCurrent();
        throw;
    }
    SyncCurrent();
}

void RegisterGridClasses()
{
    // Registers the grid, its column collection and its column class.
    RegisterClasses({TDBGrid::StaticClass(), TDBGridColumns::StaticClass(), TColumn::StaticClass()});
}

} // namespace orv::platform::grid
