#include "platform/grid/DBGrid.h"

#include "platform/base/FormatText.h"
#include "platform/base/Text.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/PropertyTable.h"
#include "platform/data/DataLink.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/grid/GridDelegate.h"
#include "platform/grid/GridFooter.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridViewFilter.h"
#include "platform/ui/Dialogs.h"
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

// --- the data link ---

class TGridDataLink : public data::TDataLink
{
public:
    explicit TGridDataLink(TDBGrid& grid) : m_grid(grid) {}

protected:
    void ActiveChanged() override { m_grid.LinkActiveChanged(); }
    void EditingChanged() override { m_grid.LinkEditingChanged(); }
    void RecordChanged(data::TField*) override { m_grid.LinkRecordChanged(); }
    void DataSetChanged() override { m_grid.LinkDataChanged(); }
    void DataSetScrolled() override { m_grid.LinkScrolled(); }
    void LayoutChanged() override { m_grid.LinkActiveChanged(); }

private:
    TDBGrid& m_grid;
};

// --- what the model asks of the grid ---

class TGridModelView final : public IGridModelView
{
public:
    explicit TGridModelView(TDBGrid& grid) : m_grid(grid) {}

    data::TDataSet* DataSet() const override { return m_grid.DataSet(); }
    int VisibleColumnCount() const override { return m_grid.VisibleColumnCount(); }
    TColumn* VisibleColumn(int index) const override { return m_grid.VisibleColumn(index); }
    bool Editable() const override { return m_grid.HasOption(dgEditing) && !m_grid.ReadOnly(); }

    bool RowPicked(int row) const override
    {
        data::TDataSet* ds = m_grid.DataSet();
        return m_grid.HasOption(dgMultiSelect) && ds && m_grid.RowSelected(ds->BookmarkAt(row));
    }

    QColor PickedRowColor() const override
    {
        return m_grid.View()->palette().color(QPalette::Highlight).lighter(160);
    }

    int PageRows() const override
    {
        QTableView* view = m_grid.View();
        return view->viewport()->height() / std::max(1, view->verticalHeader()->defaultSectionSize());
    }

    void SetCellText(TColumn* column, const std::string& text) override { m_grid.SetCellText(column, text); }

private:
    TDBGrid& m_grid;
};

namespace {

const TTypeInfo* OptionsType()
{
    static const TTypeInfo* t = NewSetType(
        "TDBGridOptions",
        NewEnumType("TDBGridOption", {"dgEditing", "dgTitles", "dgIndicator", "dgColumnResize", "dgColLines",
                                      "dgRowLines", "dgTabs", "dgConfirmDelete", "dgMultiSelect",
                                      "dgAlwaysShowSelection"}));
    return t;
}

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

bool IsEditing(data::TDataSetState s)
{
    return s == data::TDataSetState::dsEdit || s == data::TDataSetState::dsInsert;
}

bool IsNumeric(const data::TField* f)
{
    switch (f ? f->DataType() : data::TFieldType::ftUnknown) {
    case data::TFieldType::ftFloat:
    case data::TFieldType::ftCurrency:
    case data::TFieldType::ftBCD:
        return true;
    default:
        return false;
    }
}

} // namespace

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
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->horizontalHeader()->setHighlightSections(false);
    layout->addWidget(m_view);
    m_footer = new TGridFooter(*this, box);
    layout->addWidget(m_footer);
    m_footer->hide();
    SetWidget(box);
    m_viewFilter = InstallViewFilter(*this, m_view);
    SetTabStop(true);
    SetBounds(0, 0, 320, 120);
    // The program may free the grid from one of its widgets' own events (a
    // cell editor taking the focus makes another control's exit run).
    FreeWidgetLater();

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
                             if (section >= 0 && section < VisibleColumnCount())
                                 TitleClick(VisibleColumn(section),
                                            (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) != 0);
                         });
                     });
    QObject::connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, m_connections.get(),
                     [this](int, int, int) { m_footer->update(); });
    QObject::connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_connections.get(),
                     [this](int) { m_footer->update(); });
    ApplyOptions();
}

TDBGrid::~TDBGrid()
{
    m_link->SetDataSource(nullptr);
    // The widgets outlive this object (they go through the event loop):
    // nothing of theirs may call back into the grid from here on, and with
    // no model a pending click-started edit finds no cell to open.
    m_connections.reset();
    m_view->removeEventFilter(m_viewFilter);
    m_view->viewport()->removeEventFilter(m_viewFilter);
    DetachViewFilter(m_viewFilter);
    m_delegate->Detach();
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
    if (source == m_link->DataSource())
        return;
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
    m_readOnly = v;
}

void TDBGrid::SetRowLines(int lines)
{
    m_rowLines = std::max(1, lines);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() * m_rowLines + 6);
}

void TDBGrid::SetFooterRowCount(int v)
{
    m_footerRows = v > 0 ? 1 : 0;
    m_footer->setVisible(m_footerRows > 0);
}

void TDBGrid::ApplyOptions()
{
    m_view->horizontalHeader()->setVisible(HasOption(dgTitles));
    m_view->verticalHeader()->setVisible(HasOption(dgIndicator));
    m_view->setShowGrid(HasOption(dgColLines) || HasOption(dgRowLines));
    m_view->horizontalHeader()->setSectionResizeMode(HasOption(dgColumnResize) ? QHeaderView::Interactive
                                                                                : QHeaderView::Fixed);
    m_view->setTabKeyNavigation(HasOption(dgTabs));
}

// --- columns ---

void TDBGrid::ColumnsChanged()
{
    if (m_rebuilding)
        return;
    RebuildColumns();
    // Columns made anew (a program sets them up as the data set opens)
    // show the order the rows are in.
    if (data::TDataSet* ds = DataSet(); ds && ds->Active() && !ds->SortOrder().empty())
        ShowSortOrder();
    SyncRows(true);
    // New sections come in at the view's default width: each column takes
    // the width its own field or setting asks for.
    ApplyWidths();
}

void TDBGrid::FooterChanged()
{
    m_footer->update();
}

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
    TDBGridColumns* source = m_columns->Count() > 0 ? m_columns.get() : m_fieldColumns.get();
    for (int i = 0; i < source->Count(); ++i)
        if (source->Items(i)->Visible())
            m_visible.push_back(source->Items(i));
    m_rebuilding = false;
}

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

int TDBGrid::SelectedIndex() const
{
    const QModelIndex c = m_view->currentIndex();
    return c.isValid() ? c.column() : (VisibleColumnCount() > 0 ? 0 : -1);
}

void TDBGrid::SetSelectedIndex(int index)
{
    if (index < 0 || index >= VisibleColumnCount())
        return;
    const QModelIndex c = m_view->currentIndex();
    const int row = c.isValid() ? c.row() : (DataSet() ? DataSet()->CurrentIndex() : -1);
    if (row < 0)
        return;
    ++m_syncing;
    m_view->setCurrentIndex(m_model->index(row, index));
    --m_syncing;
}

TColumn* TDBGrid::SelectedColumn() const
{
    const int i = SelectedIndex();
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
    m_keepSelection = true;
    struct Reset
    {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_keepSelection};
    m_view->setCurrentIndex(m_model->index(row, column));
    data::TDataSet* ds = DataSet();
    if (ds && ds->Active() && ds->CurrentIndex() == row)
        SelectCurrentRow(!RowSelected(ds->GetBookmark()));
}

void TDBGrid::ClearSelection()
{
    if (m_selected.empty())
        return;
    m_selected.clear();
    m_model->RowsRepainted();
}

// --- data link events ---

void TDBGrid::LinkActiveChanged()
{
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
    SyncRows(false);
    SyncCurrent();
}

void TDBGrid::LinkRecordChanged()
{
    data::TDataSet* ds = DataSet();
    if (!ds || !ds->Active())
        return;
    m_model->RowChanged(ds->CurrentIndex());
}

void TDBGrid::LinkScrolled()
{
    if (!m_keepSelection)
        ClearSelection();
    // A cursor move changes the indicator of two rows, nothing else.
    ++m_syncing;
    m_model->Sync(false, false);
    --m_syncing;
    data::TDataSet* ds = DataSet();
    const int now = ds && ds->Active() ? ds->CurrentIndex() : -1;
    m_model->RowChanged(m_indicatorRow);
    m_model->RowChanged(now);
    m_indicatorRow = now;
    SyncCurrent();
}

void TDBGrid::LinkEditingChanged()
{
    SyncRows(false);
    data::TDataSet* ds = DataSet();
    if (ds && ds->Active())
        m_model->RowChanged(ds->CurrentIndex());
}

void TDBGrid::SyncRows(bool reset)
{
    ++m_syncing;
    m_model->Sync(reset);
    --m_syncing;
}

void TDBGrid::SyncCurrent()
{
    data::TDataSet* ds = DataSet();
    m_indicatorRow = ds && ds->Active() ? ds->CurrentIndex() : -1;
    if (!ds || !ds->Active() || ds->CurrentIndex() < 0 || VisibleColumnCount() == 0)
        return;
    const QModelIndex c = m_view->currentIndex();
    const int col = c.isValid() ? c.column() : 0;
    if (c.isValid() && c.row() == ds->CurrentIndex())
        return;
    ++m_syncing;
    m_view->setCurrentIndex(m_model->index(ds->CurrentIndex(), col));
    --m_syncing;
}

void TDBGrid::ViewCurrentChanged(int row, int)
{
    if (m_syncing)
        return;
    data::TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || row == ds->CurrentIndex())
        return;
    try {
        // Moving posts the record left behind; a failed post keeps the cursor.
        ds->MoveBy(row - ds->CurrentIndex());
    } catch (...) {
        SyncCurrent();
        throw;
    }
    SyncCurrent();
}

// --- editing ---

bool TDBGrid::CanEditCell(TColumn* column)
{
    data::TDataSet* ds = DataSet();
    data::TField* f = column ? column->Field() : nullptr;
    if (!ds || !f || !ds->Active() || !HasOption(dgEditing) || m_readOnly || column->ReadOnly() || f->ReadOnly()
        || m_link->ReadOnly() || !ds->CanModify())
        return false;
    const bool inserting = ds->State() == data::TDataSetState::dsInsert;
    bool readOnly = !inserting && !Allows(alopUpdate);
    if (!inserting && ds->IsEmpty())
        readOnly = !Allows(alopInsert) && !Allows(alopAppend);
    // A calculated field is read-only unless the cell handler lets its column
    // be edited; the row's own rights still hold.
    const bool rowReadOnly = readOnly;
    if (f->Calculated())
        readOnly = true;
    OnCellReadOnly(this, column, readOnly);
    return !readOnly && !(f->Calculated() && rowReadOnly);
}

void TDBGrid::SetCellText(TColumn* column, const std::string& text)
{
    if (!CanEditCell(column))
        data::DatabaseError("Field '" + column->FieldName() + "' cannot be modified");
    data::TField* f = column->Field();
    if (column->CellText(*f) == text && !IsEditing(DataSet()->State()))
        return;
    if (!m_link->Edit())
        return;
    column->SetCellText(*f, text);
}

void TDBGrid::EditButtonDown(TColumn* column)
{
    if (!column)
        return;
    bool handled = false;
    column->OnEditButtonDown(column, handled);
    if (handled)
        return;
    data::TField* f = column->Field();
    // A text blob is edited in a window of its own: the cell shows one line.
    if (f && f->IsBlob() && column->ButtonStyle() == ebsEllipsis && BlobFieldEditor() && CanEditCell(column))
        BlobFieldEditor()(*DataSet(), *f);
}

namespace {

TBlobFieldEditor& BlobEditorSlot()
{
    static TBlobFieldEditor editor;
    return editor;
}

} // namespace

void SetBlobFieldEditor(TBlobFieldEditor editor) { BlobEditorSlot() = std::move(editor); }

const TBlobFieldEditor& BlobFieldEditor() { return BlobEditorSlot(); }

bool TDBGrid::ConfirmDelete()
{
    if (!HasOption(dgConfirmDelete))
        return true;
    return ui::TDialogService::MessageDlg("Delete record?", ui::mtConfirmation, ui::mbOKCancel) == ui::mrOk;
}

void TDBGrid::CommitEditor()
{
    const QModelIndex index = m_view->currentIndex();
    QWidget* editor = index.isValid() ? m_view->indexWidget(index) : nullptr;
    if (!editor || index.column() >= VisibleColumnCount())
        return;
    QString text;
    if (TGridDelegate::EditorText(editor, text) && text != m_model->data(index, Qt::EditRole).toString()) {
        TColumn* column = VisibleColumn(index.column());
        // The row redrawn as it goes into edit mode fills the editor anew:
        // the typed text goes back, to stay there if the field refuses it.
        if (CanEditCell(column) && m_link->Edit())
            TGridDelegate::SetEditorText(editor, text);
        SetCellText(column, ui::FromQStr(text));
    }
    emit m_delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TDBGrid::PostRow(bool leaving)
{
    // The window closing or another folder: what is typed into the cell
    // belongs to the row as much as what was confirmed.
    if (leaving)
        CommitEditor();
    data::TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || !IsEditing(ds->State()))
        return;
    if (ds->Modified())
        ds->Post();
    else if (leaving || ds->State() == data::TDataSetState::dsEdit)
        ds->Cancel();
}

bool TDBGrid::GridKey(int key, ui::TShiftState shift)
{
    data::TDataSet* ds = DataSet();
    if (!ds || !ds->Active())
        return false;
    const bool ctrl = (shift & (1u << ui::ssCtrl)) != 0;
    const bool editable = HasOption(dgEditing) && !m_readOnly && ds->CanModify();
    switch (key) {
    case ui::VK_ESCAPE:
        if (!IsEditing(ds->State()))
            return false;
        ds->Cancel();
        return true;
    case ui::VK_RETURN:
        // A new row nobody typed into stays open for typing.
        if (shift != 0 || !IsEditing(ds->State()))
            return false;
        PostRow(false);
        return true;
    case ui::VK_DELETE:
        if (!ctrl)
            return false;
        if (editable && Allows(alopDelete) && !ds->IsEmpty() && ConfirmDelete())
            ds->Delete();
        return true;
    case ui::VK_INSERT:
        if (shift != 0 || !editable || !Allows(alopInsert))
            return false;
        ds->Insert();
        return true;
    case ui::VK_DOWN: {
        if (shift != 0 || !editable || !Allows(alopAppend))
            return false;
        if (ds->CurrentIndex() + 1 < ds->RecordCount())
            return false;
        if (!ds->AllFetched() && ds->FetchMore(1) > 0) {
            // Not the last row after all: the view gets the row to move to.
            SyncRows(false);
            return false;
        }
        // An untouched new row is not followed by another.
        if (ds->State() == data::TDataSetState::dsInsert && !ds->Modified())
            return true;
        ds->Append();
        return true;
    }
    default:
        return false;
    }
}

char TDBGrid::TranslateKey(TColumn* column, char key) const
{
    if ((key == '.' || key == ',') && column && IsNumeric(column->Field()))
        return base::DecimalSeparator();
    return key;
}

// --- titles and sort markers ---

void TDBGrid::TitleClick(TColumn* column, bool ctrl)
{
    OnTitleClick(this, column);
    if (!m_sortMarking || !column)
        return;
    // The marked columns in sort order, with the clicked one's new marker.
    std::vector<std::pair<TColumn*, TSortMarker>> marked;
    for (int i = 0; i < VisibleColumnCount(); ++i)
        if (VisibleColumn(i)->SortMarker() != smNone)
            marked.emplace_back(VisibleColumn(i), VisibleColumn(i)->SortMarker());
    std::stable_sort(marked.begin(), marked.end(),
                     [](const auto& a, const auto& b) { return a.first->SortIndex() < b.first->SortIndex(); });
    const TSortMarker next = column->SortMarker() == smUp ? smDown : smUp;
    auto clicked = std::find_if(marked.begin(), marked.end(), [&](const auto& m) { return m.first == column; });
    if (!ctrl)
        marked.assign(1, {column, next});
    else if (clicked != marked.end())
        clicked->second = next;
    else
        marked.emplace_back(column, next);
    if (data::TDataSet* ds = DataSet()) {
        // The rows follow the markers; a refused post of the row being
        // edited leaves both as they were.
        std::vector<data::TSortKey> keys;
        for (const auto& [c, marker] : marked)
            if (!c->FieldName().empty())
                keys.push_back({c->FieldName(), marker == smDown});
        ds->SetSortOrder(std::move(keys));
        ShowSortOrder();
    } else {
        m_rebuilding = true;
        for (int i = 0; i < VisibleColumnCount(); ++i)
            VisibleColumn(i)->SetSortMarker(smNone), VisibleColumn(i)->SetSortIndex(0);
        for (size_t i = 0; i < marked.size(); ++i)
            marked[i].first->SetSortMarker(marked[i].second), marked[i].first->SetSortIndex(static_cast<int>(i) + 1);
        m_rebuilding = false;
        m_model->TitlesChanged();
    }
    OnSortMarkingChanged(this);
}

std::string TDBGrid::SortOrderText() const
{
    std::string text;
    if (data::TDataSet* ds = DataSet())
        for (const data::TSortKey& k : ds->SortOrder())
            text += (text.empty() ? "" : ",") + k.FieldName + (k.Descending ? " DESC" : "");
    return text;
}

void TDBGrid::SetSortOrderText(const std::string& text)
{
    data::TDataSet* ds = DataSet();
    if (!ds)
        return;
    std::vector<data::TSortKey> keys;
    for (size_t from = 0; from <= text.size();) {
        size_t comma = text.find(',', from);
        if (comma == std::string::npos)
            comma = text.size();
        std::string name = base::Trim(std::string_view(text).substr(from, comma - from));
        from = comma + 1;
        bool descending = false;
        if (const size_t blank = name.find(' '); blank != std::string::npos) {
            descending = base::SameText(base::Trim(name.substr(blank + 1)), "DESC");
            name = name.substr(0, blank);
        }
        if (!name.empty() && (!ds->Active() || ds->FindField(name)))
            keys.push_back({name, descending});
    }
    ds->SetSortOrder(std::move(keys));
    ShowSortOrder();
}

void TDBGrid::ShowSortOrder()
{
    data::TDataSet* ds = DataSet();
    if (!ds)
        return;
    const std::vector<data::TSortKey>& keys = ds->SortOrder();
    m_rebuilding = true;
    int index = 0;
    for (size_t k = 0; k < keys.size(); ++k) {
        bool shown = false;
        for (int i = 0; i < VisibleColumnCount(); ++i) {
            TColumn* c = VisibleColumn(i);
            if (base::SameText(c->FieldName(), keys[k].FieldName)) {
                if (!shown)
                    ++index, shown = true;
                c->SetSortMarker(keys[k].Descending ? smDown : smUp);
                c->SetSortIndex(index);
            }
        }
    }
    for (int i = 0; i < VisibleColumnCount(); ++i) {
        TColumn* c = VisibleColumn(i);
        const bool keyed = std::any_of(keys.begin(), keys.end(),
                                       [&](const data::TSortKey& k) { return base::SameText(c->FieldName(), k.FieldName); });
        if (!keyed && (c->SortMarker() != smNone || c->SortIndex() != 0))
            c->SetSortMarker(smNone), c->SetSortIndex(0);
    }
    m_rebuilding = false;
    for (int i = 0; i < VisibleColumnCount(); ++i)
    m_model->TitlesChanged();
}

void RegisterGridClasses()
{
    RegisterClasses({TDBGrid::StaticClass(), TDBGridColumns::StaticClass(), TColumn::StaticClass()});
}

} // namespace orv::platform::grid
