#pragma once

#include "platform/data/DataSet.h"

// The buffer of one row, shared by the data set's source files only.

namespace orv::platform::data {

struct TDataSet::Row
{
    std::vector<TVariant> data;
    std::vector<TVariant> calc;
    std::vector<TVariant> original; // cached updates: the values before the first pending change
    bool calcValid = false;
    TUpdateStatus status = TUpdateStatus::usUnmodified;
    std::uint64_t id = 0;
    std::uint64_t seq = 0; // order of the row's first pending change
    int deletedAt = -1;
};

inline bool IsEditing(TDataSetState state)
{
    return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
}

} // namespace orv::platform::data
