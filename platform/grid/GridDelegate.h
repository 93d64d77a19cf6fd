#pragma once

// The grid's cell editors; included by platform/grid sources only.

#include <QStyledItemDelegate>

namespace orv::platform::grid {

class TDBGrid;

// Cell editors: a list for pick lists and Yes/No columns, a line with a
// button for the ellipsis style.
class TGridDelegate : public QStyledItemDelegate
{
public:
    TGridDelegate(TDBGrid& grid, QObject* parent) : QStyledItemDelegate(parent), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    // The grid is going: no new editor, no text written back.
    void Detach() { m_detached = true; }

private:
    TDBGrid& m_grid;
    bool m_detached = false;
};

} // namespace orv::platform::grid
