/*
 * Paints a footer strip under the grid: one boxed cell per visible column, lined up with the
 * horizontal header's sections and showing the column's FooterText with the column's alignment.
 * Its height comes from the font, and it stretches in width only.
 */
#include "platform/grid/GridFooter.h"

#include "platform/grid/DBGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/ui/QtBridge.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableView>

namespace orv::platform::grid {

TGridFooter::TGridFooter(TDBGrid& grid, QWidget* parent) : QWidget(parent), m_grid(grid)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TGridFooter::sizeHint() const
{
    // Font height plus 6 pixels of margin; the width of 100 only seeds the layout, since the
    // policy expands horizontally.
    return QSize(100, fontMetrics().height() + 6);
}

void TGridFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    QTableView* view = m_grid.View();
    QHeaderView* header = view->horizontalHeader();
    // Header sections are measured from the viewport, so the frame and a shown row header shift
    // every cell right to sit under its column.
    const int x0 = view->frameWidth() + (view->verticalHeader()->isVisible() ? view->verticalHeader()->width() : 0);
    p.setPen(palette().color(QPalette::Mid));
    // Both bounds are needed: the view's header can lag the column list while the grid rebuilds.
    for (int i = 0; i < m_grid.VisibleColumnCount() && i < header->count(); ++i) {
        const QRect cell(x0 + header->sectionViewportPosition(i), 0, header->sectionSize(i), height() - 1);
        // Cells scrolled fully out of sight are skipped.
        if (cell.right() < x0 || cell.left() > width())
            continue;
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(cell);
        p.setPen(palette().color(QPalette::ButtonText));
        TColumn* column = m_grid.VisibleColumn(i);
        p.drawText(cell.adjusted(4, 0, -4, 0), ToQtAlignment(column->Alignment()), ui::QStr(column->FooterText()));
    }
}

} // namespace orv::platform::grid
