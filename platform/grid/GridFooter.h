#pragma once

// The grid's footer row; included by platform/grid sources only.

#include <QWidget>

namespace orv::platform::grid {

class TDBGrid;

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

} // namespace orv::platform::grid
