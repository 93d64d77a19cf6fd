#pragma once

// The Qt side of the data grid; included by platform/grid sources only.

#include "platform/ui/Containers.h"

#include <QAbstractTableModel>
#include <QColor>

#include <string>

namespace orv::platform::data {
class TDataSet;
}

namespace orv::platform::grid {

class TColumn;

// What the model needs from the view that shows it: the rows' data set, the
// columns shown, whether cells may be typed into and which rows are picked.
class IGridModelView
{
public:
    virtual data::TDataSet* DataSet() const = 0;
    // The columns shown, in order.
    virtual int VisibleColumnCount() const = 0;
    virtual TColumn* VisibleColumn(int index) const = 0;
    // Cells may be typed into at all; each column may still refuse.
    virtual bool Editable() const = 0;
    // The row (of the buffered ones) is picked, and how a picked row is painted.
    virtual bool RowPicked(int row) const = 0;
    virtual QColor PickedRowColor() const = 0;
    // How many rows the view shows at once.
    virtual int PageRows() const = 0;
    // The cell of the row being edited takes text as if typed and confirmed.
    virtual void SetCellText(TColumn* column, const std::string& text) = 0;

protected:
    ~IGridModelView() = default;
};

// Rows are the data set's buffered records; more are fetched when the view
// scrolls to the end of what is buffered.
class TGridModel : public QAbstractTableModel
{
public:
    TGridModel(IGridModelView& view, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Follows the data set's row count (reset: columns or content changed).
    // repaint: every row may show other values (not for a mere cursor move).
    void Sync(bool reset, bool repaint = true);
    void RowChanged(int row);
    void RowsRepainted();
    void TitlesChanged();

private:
    IGridModelView& m_view;
    int m_rows = 0;
    int m_columns = 0;
};

// How cells, titles and the footer place a column's text.
Qt::Alignment ToQtAlignment(ui::TAlignment a);

} // namespace orv::platform::grid
