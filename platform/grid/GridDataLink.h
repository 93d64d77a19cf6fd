#pragma once

#include "platform/data/DataLink.h"
#include "platform/grid/DBGrid.h"

namespace orv::platform::grid {

// The grid's link to its data source: each change of the data set reaches
// the grid's view, and the record being written takes the open cell
// editor's text.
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
    void UpdateData() override { m_grid.LinkUpdateData(); }

private:
    TDBGrid& m_grid;
};

} // namespace orv::platform::grid
