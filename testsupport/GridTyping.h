#pragma once

// Types into a grid cell as a person does, leaving the text in the open
// cell editor: no Enter, nothing taken into the field yet.

#include "platform/data/DataSet.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DBGridColumns.h"

#include <QTableView>
#include <QLineEdit>
#include <QString>

#include <string>

namespace orv::testing {

inline bool TypeIntoCell(platform::grid::TDBGrid& grid, const std::string& fieldName, const std::string& text)
{
    int column = -1;
    for (int i = 0; i < grid.VisibleColumnCount(); ++i)
        if (grid.VisibleColumn(i)->FieldName() == fieldName)
            column = i;
    platform::data::TDataSet* ds = grid.DataSet();
    if (column < 0 || !ds)
        return false;
    QTableView* view = grid.View();
    const QModelIndex cell = view->model()->index(ds->CurrentIndex(), column);
    view->setCurrentIndex(cell);
    view->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
    if (!editor)
        return false;
    editor->setText(QString::fromUtf8(text.c_str()));
    return true;
}

} // namespace orv::testing
