#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace orv::objects {

class TSharedConf;
struct TGroupInfo;

// Folder flags the grid reads from the group cache.
enum : int32_t {
    gfDateRange = 0x01,  // rows are limited to the explorer's month
    gfShowDate = 0x08,   // the default object view lists XDATE
    gfShowNumber = 0x10, // the default object view lists NUMBER
    gfShowName = 0x100,  // the default object view lists OBJ_NAME
    gfOwnLanguage = 0x200,
};

// Whether a designed frame shows a column (it has a designed column or an
// action item that is not calculated).
using TDesignedColumn = std::function<bool(const std::string& fieldName)>;

// Fills the view's shared query with what a grid of the shown table lists
// for the folder described by info: fields, conditions and order.
// designed is empty for a frame that makes its own controls.
void BuildGridQuery(TSharedConf& conf, const TGroupInfo& info, const TDesignedColumn& designed);

} // namespace orv::objects
