#pragma once
// The database side of the view dialog: inserting a view row, reading a
// view with what it links to, the lists the dialog offers, and saving.

#include "core/Tdm.h"

#include <string>
#include <vector>

namespace orv::platform::db {
class TIBSQL;
}

namespace orv::config::tables {

struct TViewRec
{
    int ViewID = 0; // set by InsertView
    int ParentView = 0;
    int ViewPos = 0;
    std::string MasterName;
    std::string ViewName;
    std::string TableName;
};

struct TViewData
{
    std::string ViewName;
    std::string TableName;
    int ViewPos = 0;
    int LinkToView = 0;
    std::string FieldRefObj;
    int DefaultGroup = 0;
    int StyleID = -1; // -1: no style
    std::string LinkTable;
    std::string LinkMaster;
    std::string LinkName;
    std::string LinkTitle;
};

// What the dialog's OK writes. In new mode ViewID is the parent view.
struct TViewEdit
{
    bool IsEdit = false;
    int ViewID = 0;
    bool Linked = false;
    std::string MasterName;
    std::string ViewName;
    std::string Title;
    int ViewPos = 0;
    std::string TableName;
    // Only a linked view stores these three; a view that is not linked
    // keeps what it has (an imported configuration may have set them).
    std::string FieldRefObj;
    int DefaultGroup = 0;
    int StyleID = -1;
};

class TViewService
{
public:
    explicit TViewService(core::Tdm& dm) : m_dm(dm) {}

    // A new view row with a new system id and GUID on query's transaction
    // (started and committed here when it is not active); returns the id.
    static int InsertView(core::Tdm& dm, platform::db::TIBSQL& query, TViewRec& rec);

    // The master's tables, then the view tables of its main table.
    std::vector<std::string> TableChoices(const std::string& master);
    TViewData ReadView(int viewID);
    std::string Title(int viewID);
    // The owner field the table tree gives the table within the master.
    std::string OwnerFieldFromTree(const std::string& master, const std::string& table);
    // Folders (no shortcuts) whose view shows the table or a view table of
    // it, as "id, title"; the first entry is a blank with id 0.
    core::TNameIdList DefaultGroups(const std::string& table);
    core::TNameIdList Styles(const std::string& master);

    // Writes the view and its title in the current language on the session's
    // write transaction; translations, when given, run before the commit.
    // Returns the saved view's id.
    int SaveView(const TViewEdit& edit, const std::function<void(int savedID)>& translations = {});

private:
    core::Tdm& m_dm;
};

} // namespace orv::config::tables
