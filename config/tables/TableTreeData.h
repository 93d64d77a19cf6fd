#pragma once
// What the table tree shows, read from the configuration tables: masters,
// their tables and views, the filters of a table and the shared ones, and
// the class lists the view-classes pane offers.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orv::core {
class Tdm;
}

namespace orv::config::tables {

struct TMasterRow
{
    std::string Name;
    int32_t Flags = 0;
};

struct TTableRow
{
    std::string Name;
    int32_t Flags = 0; // KSN$TableTest's flags
};

struct TViewRow
{
    int ViewID = 0;
    std::string Title;
    int ViewPos = 0;
    int LinkToView = 0;
    bool HasChildren = false;
    // The node text: "pos, title", or the title alone at position 0.
    std::string Text() const;
};

struct TFilterRow
{
    int ID = 0;
    std::string Title;
};

// Flag bits of KSN$TableTest.
constexpr int32_t TableFlagError = 1;
constexpr int32_t TableFlagNotRegistered = 2;
constexpr int32_t TableFlagView = 4;
constexpr int32_t TableFlagHasParents = 8;
constexpr int32_t TableFlagMasterTable = 16;

// Class-name lists per class mode ('A', 'P', 'G', 'E', 'S'), each name
// followed by CR LF; there is none for 'I' (it shares 'E').
using TClassLists = std::map<char, std::string>;

class TTableTreeData
{
public:
    explicit TTableTreeData(core::Tdm& dm) : m_dm(dm) {}

    std::vector<TMasterRow> Masters();
    // The master's main table (none when it has no table).
    std::vector<TTableRow> MasterTables(const std::string& master);
    std::vector<TViewRow> RootViews(const std::string& master);
    std::vector<TViewRow> SubViews(int parentView);
    std::vector<TFilterRow> TableFilters(const std::string& table);
    std::vector<TFilterRow> SharedFilters();
    std::vector<TTableRow> DetailTables(const std::string& table);
    std::vector<TTableRow> ViewTables(const std::string& table);
    // The classes of the repository "MAIN" (rpsID < 0) or of rpsID.
    TClassLists ClassLists(int rpsID = -1);
    int32_t TableFlags(const std::string& table);

private:
    std::vector<TViewRow> Views(const std::string& sql, const std::string& param, const std::string& value,
                                int intValue);
    std::vector<TTableRow> Tables(const std::string& sql, const std::string& param, const std::string& value);
    std::vector<TFilterRow> Filters(const std::string& sql, const std::string* table);

    core::Tdm& m_dm;
};

} // namespace orv::config::tables
