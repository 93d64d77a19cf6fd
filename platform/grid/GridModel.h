#pragma once

// The Qt side of the data grid; included by platform/grid sources only.

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QWidget>

class QTableView;

namespace orv::platform::grid {

class TDBGrid;

// Rows are the data set's buffered records; more are fetched when the view
// scrolls to the end of what is buffered.
class TGridModel : public QAbstractTableModel
{
public:
    TGridModel(TDBGrid& grid, QObject* parent);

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
    TDBGrid& m_grid;
    int m_rows = 0;
    int m_columns = 0;
};

// Cell editors: a list for pick lists and Yes/No columns, a line with a
// button for the ellipsis style.
class TGridDelegate : public QStyledItemDelegate
{
public:
    TGridDelegate(TDBGrid& grid, QObject* parent) : QStyledItemDelegate(parent), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    TDBGrid& m_grid;
};

// The footer row: the texts the program set, under their columns.
class TGridFooter : public QWidget
{
public:
    TGridFooter(TDBGrid& grid, QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TDBGrid& m_grid;
};

// Keys, typed characters and focus of the view go to the grid.
QObject* InstallViewFilter(TDBGrid& grid, QTableView* view);

} // namespace orv::platform::grid
