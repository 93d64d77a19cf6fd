#pragma once

#include "platform/data/DataSet.h"

namespace orv::platform::data {

// The data set's controls cut off while a walk moves and posts its rows, and
// given back on every way out: a refused post inside the walk must not leave
// the grid frozen, nor its cell editor unwritten at the next post.
class ControlsGuard
{
public:
    explicit ControlsGuard(TDataSet& dataSet) : m_dataSet(dataSet) { m_dataSet.DisableControls(); }
    ~ControlsGuard() { m_dataSet.EnableControls(); }
    ControlsGuard(const ControlsGuard&) = delete;
    ControlsGuard& operator=(const ControlsGuard&) = delete;

private:
    TDataSet& m_dataSet;
};

} // namespace orv::platform::data
