#pragma once
// What the table tree and the table list open of windows that live outside
// this folder: the table pane, the filter pane and dialog, the table
// property dialog, the table repository window and the master export. The
// program fills the slots at start-up; an empty slot hides or disables the
// command that would call it.

#include <functional>
#include <string>

namespace orv::config::tables {

struct TTableTreeHooks
{
    // The table pane beside the tree.
    std::function<void(const std::string& master)> ShowMaster;
    std::function<void(const std::string& table)> ShowTable;
    std::function<void(const std::string& table)> ShowViewTable;
    std::function<void()> HideTablePane;
    // The filter pane.
    std::function<void(int filterID)> ShowFilter;
    std::function<void()> HideFilter;
    // Before another node is chosen: the rows typed into the table and
    // filter panes are posted; false when the database refuses one (said,
    // and kept in edit), and the node stays.
    std::function<bool()> PostPanes;
    // The filter dialog: filterID -1 adds a filter for table (empty: a
    // shared filter). True on OK with the saved filter's id and title.
    std::function<bool(int filterID, const std::string& table, int& savedID, std::string& title)> EditFilter;
    // The table property dialog; true when it saved.
    std::function<bool(const std::string& table, const std::string& master)> EditTableProperties;
    std::function<void(const std::string& table)> OpenTableRepository;
    // Puts the master into the data manager's open file (asking for one
    // when none is open).
    std::function<void(const std::string& master)> ExportTableMaster;
};

TTableTreeHooks& TableTreeHooks();

} // namespace orv::config::tables
