/*
 * Adapts the grid's data set to Qt's table model: rows are the data set's buffered records,
 * columns are the view's visible columns, and every query goes through IGridModelView. The model
 * keeps its own row and column counts in m_rows and m_columns; Sync compares them with the data
 * set and the view and emits a reset, an insert or a removal, while RowChanged, RowsRepainted and
 * TitlesChanged tell attached views which cells or headers to redraw. data reads a cell through a
 * row scope on the asked row, setData first moves the data set's cursor to the row, and fetchMore
 * reads a fixed chunk and then calls Sync so the new rows appear.
 */
#include "platform/grid/GridModel.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/grid/DBGridColumns.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/QtBridge.h"

namespace orv::platform::grid {

namespace {

// How many rows one scroll to the end reads.
constexpr int FetchChunk = 256;

} // namespace

// Every result is vertically centred; any alignment other than right or centre, including values
// not listed, falls to the left.
Qt::Alignment ToQtAlignment(ui::TAlignment a)
{
    switch (a) {
    case ui::taRightJustify:
        return Qt::AlignRight | Qt::AlignVCenter;
    case ui::taCenter:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// --- model ---

TGridModel::TGridModel(IGridModelView& view, QObject* parent) : QAbstractTableModel(parent), m_view(view) {}

int TGridModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: an index with a valid parent has no children.
    return parent.isValid() ? 0 : m_rows;
}

int TGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant TGridModel::data(const QModelIndex& index, int role) const
{
    // The guard checks the live counts of the view and the data set rather than m_rows and
    // m_columns, so a view asking between a data change and the next Sync gets an empty value
    // instead of a read past the buffer.
    data::TDataSet* ds = m_view.DataSet();
    if (!index.isValid() || !ds || !ds->Active() || index.column() >= m_view.VisibleColumnCount()
        || index.row() >= ds->RecordCount())
        return {};
    TColumn* column = m_view.VisibleColumn(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        data::TField* f = column->Field();
        if (!f)
            return {};
        // The field is read while the scope puts the data set on index.row(), so the text comes
        // from the asked row rather than the current record.
        data::TDataSet::TRowScope scope(*ds, index.row());
        return ui::QStr(column->CellText(*f));
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(ToQtAlignment(column->Alignment()));
    // Unpicked rows return no brush, so the style's own background is used.
    case Qt::BackgroundRole:
        if (m_view.RowPicked(index.row()))
            return m_view.PickedRowColor();
        return {};
    default:
        return {};
    }
}

bool TGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only EditRole writes; any other role, or a column past the visible ones, is refused before
    // the data set is touched.
    if (role != Qt::EditRole || !index.isValid() || index.column() >= m_view.VisibleColumnCount())
        return false;
    return ui::Guarded([&] {
        data::TDataSet* ds = m_view.DataSet();
        // SetCellText works on the current record, so the cursor is moved first by the difference:
        // current 5 and edited row 8 give MoveBy(3).
        if (ds && ds->Active() && ds->CurrentIndex() != index.row())
            ds->MoveBy(index.row() - ds->CurrentIndex());
        m_view.SetCellText(m_view.VisibleColumn(index.column()), ui::FromQStr(value.toString()));
    });
}

Qt::ItemFlags TGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Both the view-wide switch and the column must allow it; a read-only column stays uneditable
    // in an editable grid.
    if (index.isValid() && index.column() < m_view.VisibleColumnCount() && m_view.Editable()
        && !m_view.VisibleColumn(index.column())->ReadOnly())
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section >= m_view.VisibleColumnCount())
            return {};
        TColumn* column = m_view.VisibleColumn(section);
        if (role == Qt::DisplayRole) {
            QString caption = ui::QStr(column->Caption());
            // The sort index is appended only when more than one visible column carries a marker:
            // with Name and Price both marked and Price's SortIndex 2, Price's title becomes its
            // caption, its direction marker and then "2".
            if (column->SortMarker() != smNone) {
                caption += column->SortMarker() == smUp ? QStringLiteral(" \u25B2") : QStringLiteral(" \u25BC");
                int marked = 0;
                for (int i = 0; i < m_view.VisibleColumnCount(); ++i)
                    marked += m_view.VisibleColumn(i)->SortMarker() != smNone;
                if (marked > 1)
                    caption += QString::number(column->SortIndex());
            }
            return caption;
        }
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(ToQtAlignment(column->Alignment()));
        return {};
    }
    // The vertical header is the indicator column and only has display text.
    if (role != Qt::DisplayRole)
        return {};
    // The indicator: the current row and what the data set does with it.
    data::TDataSet* ds = m_view.DataSet();
    // Every row other than the current one gets an empty string, so only one indicator shows at a
    // time.
    if (!ds || !ds->Active() || section != ds->CurrentIndex())
        return QString();
    // Insert, edit and browse each get their own mark, chosen from the data set's state.
    if (ds->State() == data::TDataSetState::dsInsert)
        return QStringLiteral("\u2731");
    if (ds->State() == data::TDataSetState::dsEdit)
        return QStringLiteral("I");
    return QStringLiteral("\u25B6");
}

bool TGridModel::canFetchMore(const QModelIndex& parent) const
{
    data::TDataSet* ds = m_view.DataSet();
    // Only the root can fetch, and only while the open data set still has unread records.
    return !parent.isValid() && ds && ds->Active() && !ds->AllFetched();
}

void TGridModel::fetchMore(const QModelIndex& parent)
{
    data::TDataSet* ds = m_view.DataSet();
    if (parent.isValid() || !ds || !ds->Active())
        return;
    ui::Guarded([&] { ds->FetchMore(FetchChunk); });
    // Sync runs outside the guard, so rows read before a failing fetch still reach the view as
    // inserted rows.
    Sync(false);
}

void TGridModel::Sync(bool reset, bool repaint)
{
    data::TDataSet* ds = m_view.DataSet();
    const int columns = m_view.VisibleColumnCount();
    // A page of rows is read at once, so a view that fits more rows than the
    // buffer holds is filled without waiting for a scroll.
    if (ds && ds->Active() && !ds->AllFetched()) {
        // Two rows beyond the page: a view of 10 rows asks for 12, and with 5 buffered
        // FetchMore(7) reads the rest before the counts are compared.
        const int page = m_view.PageRows() + 2;
        if (ds->RecordCount() < page)
            ds->FetchMore(page - ds->RecordCount());
    }
    const int rows = ds && ds->Active() ? ds->RecordCount() : 0;
    // A change in the column count can only be reported as a reset, which also takes the new row
    // count.
    if (reset || columns != m_columns) {
        beginResetModel();
        m_rows = rows;
        m_columns = columns;
        endResetModel();
        return;
    }
    // The row difference is reported at the tail: 256 rows grown to 512 is an insert of rows 256
    // to 511, and a shrink removes from the new count to the old end.
    if (rows > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    } else if (rows < m_rows) {
        beginRemoveRows(QModelIndex(), rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    }
    // Inserts and removals only tell the view about the changed rows; repaint redraws the rest,
    // whose values may have shifted.
    if (repaint)
        RowsRepainted();
}

void TGridModel::RowChanged(int row)
{
    // Out-of-range rows are ignored, and with no columns index(row, -1) would be invalid.
    if (row < 0 || row >= m_rows || m_columns == 0)
        return;
    emit dataChanged(index(row, 0), index(row, m_columns - 1));
    // The header is refreshed too, so the indicator follows the row's state.
    emit headerDataChanged(Qt::Vertical, row, row);
}

void TGridModel::RowsRepainted()
{
    if (m_rows == 0 || m_columns == 0)
        return;
    emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
    emit headerDataChanged(Qt::Vertical, 0, m_rows - 1);
}

void TGridModel::TitlesChanged()
{
    // With no columns there is no section range to report.
    if (m_columns > 0)
        emit headerDataChanged(Qt::Horizontal, 0, m_columns - 1);
}

} // namespace orv::platform::grid
