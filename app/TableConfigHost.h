#pragma once

namespace orv::app {

// Fills the table tree's slots with the table configuration windows: the
// table and filter panes on the System Designer's bottom panel, the filter
// and table-property dialogs, the table repository window; and the object
// properties' rules and repository windows.
void RegisterTableConfigWindows();

} // namespace orv::app
