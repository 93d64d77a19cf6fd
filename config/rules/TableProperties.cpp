/*
 * Reads and writes a registered table's properties. LoadTableProperties uses the session's read
 * query for four reads in turn: the KSN$TABLE row, the tree row under the given master, the
 * table's columns in server order, and the user generators. SaveTableProperties first checks every
 * filled role against the loaded column list, before anything is written. It then updates the
 * table row and, with a master, the tree row on the write transaction, optionally rebuilds
 * triggers there, and commits. Callers pass back a structure from LoadTableProperties, whose
 * Columns, Flags and TreeFlags the save relies on.
 */
#include "config/rules/TableProperties.h"

#include "config/triggers/TTriggerGenerator.h"
#include "core/CloseGuard.h"
#include "core/Tdm.h"
#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/db/WriteGuard.h"

#include <algorithm>

using namespace orv::platform::db;
using orv::platform::base::Exception;
using orv::platform::base::Trim;

namespace orv::config::rules {

namespace {

// An empty text is written as a cleared parameter, so an unset role or empty notes are stored
// without a value rather than as "".
void SetText(TIBSQL& q, const char* name, const std::string& value)
{
    if (value.empty())
        q.ParamByName(name).Clear();
    else
        q.ParamByName(name).SetAsString(value);
}

} // namespace

TTableProperties LoadTableProperties(core::Tdm& session, const std::string& tableName, const std::string& masterName)
{
    TTableProperties p;
    p.TableName = tableName;
    p.MasterName = masterName;
    TIBSQL& q = *session.qeRead;
    core::CloseGuard guard{q};
    q.SetSQL("select FLAGS,FIELD_ID,FIELD_GID,FIELD_FLAGS,FIELD_DATE, FIELD_NUMBER,FIELD_ITEMID,ITEM_GENERATOR,NOTES, "
             "SOURCE_TABLE, FIELD_LANGID from KSN$TABLE where TABLENAME=:TableName");
    q.ParamByName("TABLENAME").SetAsString(tableName);
    q.ExecQuery();
    // An unknown table fails before anything else is read.
    if (q.Eof())
        throw Exception("Table \"" + tableName + "\" is not registered.");
    auto text = [&q](const char* name) { return Trim(q.FieldByName(name).AsString()); };
    p.Flags = q.FieldByName("FLAGS").AsInteger();
    p.Recursive = (p.Flags & TableFlagRecursive) != 0;
    p.FieldID = text("FIELD_ID");
    p.FieldGID = text("FIELD_GID");
    p.FieldFlags = text("FIELD_FLAGS");
    p.FieldDate = text("FIELD_DATE");
    p.FieldNumber = text("FIELD_NUMBER");
    p.FieldItemID = text("FIELD_ITEMID");
    p.ItemGenerator = text("ITEM_GENERATOR");
    // Notes are kept untrimmed, unlike the role and name columns.
    p.Notes = q.FieldByName("NOTES").AsString();
    p.SourceTable = text("SOURCE_TABLE");
    p.FieldLangID = text("FIELD_LANGID");
    q.Close();
    // Without a master, HasTreeRow stays false and the tree fields stay empty.
    if (!masterName.empty()) {
        q.SetSQL("select T.FIELD_REFOBJ, T.FLAGS from KSN$TABLETREE T, KSN$TABLELIST L where "
                 "T.ParentName=L.TableName and L.MasterName=:MasterName and T.TABLENAME=:TableName");
        q.ParamByName("MASTERNAME").SetAsString(masterName);
        q.ParamByName("TABLENAME").SetAsString(tableName);
        q.ExecQuery();
        if (!q.Eof()) {
            p.HasTreeRow = true;
            p.FieldRefObj = Trim(q.Fields(0).AsString());
            p.TreeFlags = q.Fields(1).AsInteger();
            p.DoNotExport = (p.TreeFlags & TreeFlagNoExport) != 0;
        }
        q.Close();
    }
    // Read from the server's system catalogue, not the session's table set, so Save checks roles
    // against the columns the database really has.
    q.SetSQL("select RDB$FIELD_NAME from RDB$RELATION_FIELDS where RDB$RELATION_NAME=:TableName "
             "order by RDB$FIELD_POSITION");
    q.ParamByName("TABLENAME").SetAsString(tableName);
    for (q.ExecQuery(); !q.Eof(); q.Next())
        p.Columns.push_back(Trim(q.Fields(0).AsString()));
    q.Close();
    q.SetSQL("select RDB$GENERATOR_NAME from rdb$generators where coalesce(rdb$system_flag, 0) = 0 "
             "order by RDB$GENERATOR_NAME");
    for (q.ExecQuery(); !q.Eof(); q.Next())
        p.Generators.push_back(Trim(q.Fields(0).AsString()));
    q.Close();
    // Tells a base table from a view.
    p.BaseTable = !session.TableMissing(q, tableName);
    return p;
}

void SaveTableProperties(core::Tdm& session, const TTableProperties& p, bool rebuildTriggers)
{
    const std::pair<const char*, const std::string*> roles[] = {
        {"Object Identifier", &p.FieldID}, {"Object group", &p.FieldGID},  {"Flags", &p.FieldFlags},
        {"Date", &p.FieldDate},            {"Number", &p.FieldNumber},     {"Item Identifier", &p.FieldItemID},
        {"Language switch", &p.FieldLangID}, {"Owner object", &p.FieldRefObj}};
    // All roles are checked before the transaction is touched, so a refusal writes nothing. For
    // example, a date role "DOCDATE" missing from Columns fails with "Date: "DOCDATE" is no column
    // of T.". The owner-object role is checked only when a tree row was found.
    for (const auto& [role, value] : roles) {
        if (value->empty() || (value == &p.FieldRefObj && !p.HasTreeRow))
            continue;
        if (std::find(p.Columns.begin(), p.Columns.end(), *value) == p.Columns.end())
            throw Exception(std::string(role) + ": \"" + *value + "\" is no column of " + p.TableName + ".");
    }
    TIBTransaction& tr = *session.trWrite;
    WriteGuard guard(tr);
    TIBSQL& q = *session.qeWrite;
    core::CloseGuard close{q};
    q.SetSQL("update KSN$TABLE set FLAGS       =:FLAGS, FIELD_ID    =:FIELD_ID, FIELD_GID   =:FIELD_GID, "
             "FIELD_FLAGS =:FIELD_FLAGS, FIELD_DATE  =:FIELD_DATE, FIELD_NUMBER=:FIELD_NUMBER, "
             "FIELD_ITEMID=:FIELD_ITEMID, FIELD_LANGID=:FIELD_LANGID, ITEM_GENERATOR=:ITEM_GENERATOR, "
             "NOTES       =:NOTES  where TABLENAME=:TableName");
    // Other bits read into Flags are kept; only bit 1 follows the checkbox. Flags 6 with Recursive
    // gives 7, and Flags 7 without it gives 6.
    q.ParamByName("FLAGS").SetAsInteger(p.Recursive ? (p.Flags | TableFlagRecursive) : (p.Flags & ~TableFlagRecursive));
    SetText(q, "FIELD_ID", p.FieldID);
    SetText(q, "FIELD_GID", p.FieldGID);
    SetText(q, "FIELD_FLAGS", p.FieldFlags);
    SetText(q, "FIELD_DATE", p.FieldDate);
    SetText(q, "FIELD_NUMBER", p.FieldNumber);
    SetText(q, "FIELD_ITEMID", p.FieldItemID);
    SetText(q, "FIELD_LANGID", p.FieldLangID);
    SetText(q, "ITEM_GENERATOR", p.ItemGenerator);
    SetText(q, "NOTES", p.Notes);
    q.ParamByName("TABLENAME").SetAsString(p.TableName);
    q.ExecQuery();
    if (!p.MasterName.empty()) {
        // Only the dialog's own bit of the tree row changes.
        q.SetSQL("update KSN$TABLETREE T set T.FIELD_REFOBJ=:FIELD_REFOBJ,T.FLAGS=:FLAGS where "
                 "T.TABLENAME=:TableName and exists(select * from KSN$TABLELIST L where T.ParentName=L.TableName "
                 "and L.MasterName=:MasterName)");
        SetText(q, "FIELD_REFOBJ", p.FieldRefObj);
        // The same bit rule as above, applied to the tree row's flags; TreeFlags 5 without
        // DoNotExport gives 4.
        q.ParamByName("FLAGS").SetAsInteger(p.DoNotExport ? (p.TreeFlags | TreeFlagNoExport)
                                                           : (p.TreeFlags & ~TreeFlagNoExport));
        q.ParamByName("TABLENAME").SetAsString(p.TableName);
        q.ParamByName("MASTERNAME").SetAsString(p.MasterName);
        q.ExecQuery();
    }
    q.Close();
    if (rebuildTriggers)
        RebuildTableTriggers(p.TableName, tr);
    guard.Commit();
    // Reached only after a successful commit; a throw anywhere above leaves the session's table
    // configuration alone.
    session.ResetTableConf(p.TableName);
}

} // namespace orv::config::rules
