#pragma once

// The grid's key and focus filter; included by platform/grid sources only.

class QObject;
class QTableView;

namespace orv::platform::grid {

class TDBGrid;

// Keys, typed characters and focus of the view go to the grid.
QObject* InstallViewFilter(TDBGrid& grid, QTableView* view);
// The grid is going: what the filter still sees goes nowhere.
void DetachViewFilter(QObject* filter);

} // namespace orv::platform::grid
