#pragma once

// The role columns, item generator and notes of a registered table, and,
// seen within a master, the column that refers to the owner object and the
// tree row's "Do not export" bit: read and written without the dialog.

#include <string>
#include <vector>

namespace orv::core {
class Tdm;
}

namespace orv::config::rules {

// The table's own FLAGS bit for "Recursive manipulation" and the tree row's
// bit for "Do not export".
constexpr int TableFlagRecursive = 1;
constexpr int TreeFlagNoExport = 1;

struct TTableProperties
{
    std::string TableName;
    std::string MasterName; // "" when the table is not seen within a master

    int Flags = 0; // as read; only TableFlagRecursive is the dialog's
    bool Recursive = false;
    std::string FieldID, FieldGID, FieldFlags, FieldDate, FieldNumber, FieldItemID, FieldLangID;
    std::string ItemGenerator;
    std::string Notes;
    std::string SourceTable; // the language switch is offered only with it

    bool HasTreeRow = false; // a tree row within the master was found
    std::string FieldRefObj;
    int TreeFlags = 0; // as read; only TreeFlagNoExport is the dialog's
    bool DoNotExport = false;

    bool BaseTable = false; // a base table of the database, not a view
    std::vector<std::string> Columns;    // the table's columns, as the server lists them
    std::vector<std::string> Generators; // the database's user generators
};

TTableProperties LoadTableProperties(core::Tdm& session, const std::string& tableName,
                                     const std::string& masterName);

// True when the dialog should offer to rebuild the triggers afterwards.
inline bool OffersTriggerRebuild(const TTableProperties& p) { return !p.MasterName.empty() && p.BaseTable; }

// Writes the properties on the session's write transaction; a role naming
// no column of the table is refused. With rebuildTriggers the table's
// triggers are rebuilt in the same transaction, so a refused rebuild leaves
// the properties as they were.
void SaveTableProperties(core::Tdm& session, const TTableProperties& p, bool rebuildTriggers);

} // namespace orv::config::rules
