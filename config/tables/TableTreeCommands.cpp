/*
 * Carries out the table tree's edits on the session's write query and transaction, committing each
 * command on its own. AddTable places a base table under its parent as a KSN$TableTree row, but
 * places a registered view by setting its SOURCE_TABLE to the parent. LinkView adds a view that
 * links to an existing unlinked view, copying that view's translations. The delete commands remove
 * masters, tables, views and filters. TableDeleteKind chooses which change DeleteTable makes, and
 * the question helpers give the confirmation texts.
 */
#include "config/tables/TableTreeCommands.h"

#include "core/CloseGuard.h"
#include "core/Tdm.h"
#include "platform/base/Exception.h"
#include "platform/base/Guid.h"
#include "platform/base/Text.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/db/WriteGuard.h"

namespace orv::config::tables {

using core::CloseGuard;
using platform::base::Exception;
using platform::base::Trim;
using platform::base::UpperCase;
using platform::db::TIBSQL;
using platform::db::WriteGuard;

void TTableTreeCommands::AddTable(const std::string& tableText, const std::string& parent, const std::string& refObj,
                                  const std::string& notes)
{
    const std::string table = UpperCase(Trim(tableText));
    if (table.empty())
        throw Exception("The table needs a name.");
    // The base-table check runs on the read query before the write starts.
    const bool baseTable = !m_dm.TableMissing(*m_dm.qeRead, table);
    TIBSQL& q = *m_dm.qeWrite;
    WriteGuard guard(*m_dm.trWrite);
    if (!baseTable) {
        // A name that is not a base table is placed by writing the parent into its registration's
        // SOURCE_TABLE; no tree row is made.
        q.SetSQL("update KSN$TABLE set SOURCE_TABLE=:SRC where TABLENAME=:TABLENAME");
        q.ParamByName("TABLENAME").SetAsString(table);
        q.ParamByName("SRC").SetAsString(parent);
        q.ExecQuery();
        // Zero rows means the name is neither a base table nor registered.
        if (q.RowsAffected() == 0)
            throw Exception("Table " + table +
                            " is no base table and no registered view: register the view in the table list first.");
    } else {
        q.SetSQL("insert into KSN$TableTree (TABLENAME,PARENTNAME,FIELD_REFOBJ,NOTES)values(:TABLENAME,:PARENTNAME,"
                 ":FIELD_REFOBJ,:NOTES)");
        q.ParamByName("TABLENAME").SetAsString(table);
        q.ParamByName("PARENTNAME").SetAsString(parent);
        // The table is upper-cased and the reference field trimmed, but the parent is stored as
        // passed.
        q.ParamByName("FIELD_REFOBJ").SetAsString(Trim(refObj));
        if (notes.empty())
            q.ParamByName("NOTES").Clear();
        else
            q.ParamByName("NOTES").SetAsString(notes);
        q.ExecQuery();
    }
    guard.Commit();
}

TLinkedView TTableTreeCommands::LinkView(int parentView, const std::string& master, int linkTo)
{
    {
        // The block ends the CloseGuard, so the read query is closed before the writes start.
        TIBSQL& r = *m_dm.qeRead;
        CloseGuard closer{r};
        r.SetSQL("select LinkToView from KSN$TABLEVIEW where ViewID=:ViewID");
        r.ParamByName("VIEWID").SetAsInteger(linkTo);
        r.ExecQuery();
        if (r.Eof())
            throw Exception("View " + std::to_string(linkTo) + " not found.");
        // A view that is itself a link is refused, which keeps links one step deep.
        if (r.Fields(0).AsInteger() != 0)
            throw Exception("A linked view cannot be linked to.");
    }
    const int id = m_dm.NewSystemId();
    const std::string n = std::to_string(id);
    TIBSQL& q = *m_dm.qeWrite;
    WriteGuard guard(*m_dm.trWrite);
    q.SetSQL("insert into KSN$TableVIEW (ViewID,ParentView,MasterName,LinkToView,VIEWGUID) "
             "values(:ViewID,:ParentView,:MasterName,:LinkToView,:VIEWGUID)");
    q.ParamByName("VIEWID").SetAsInteger(id);
    q.ParamByName("PARENTVIEW").SetAsInteger(parentView);
    q.ParamByName("MASTERNAME").SetAsString(master);
    q.ParamByName("LINKTOVIEW").SetAsInteger(linkTo);
    q.ParamByName("VIEWGUID").SetAsString(platform::base::NewGuidString());
    q.ExecQuery();
    // Copies every KSN$TRANSLATE_SYS row with the linked view's ID, in every language and under
    // any TABLE_NAME, to the new id.
    q.SetSQL("insert into KSN$TRANSLATE_SYS(TABLE_NAME, ID, LangID, TITLE, EXTRA1) select TABLE_NAME," + n +
             ",LangID, TITLE, EXTRA1 from KSN$TRANSLATE_SYS where ID=" + std::to_string(linkTo));
    q.ExecQuery();
    // An id with no title in the current language gives an empty title instead of an error.
    q.SetSQL("select TITLE from KSN$TRANSLATE_SYS where ID=" + n + " and LangID=" + std::to_string(m_dm.Lang().ID()));
    q.ExecQuery();
    TLinkedView view{id, q.Eof() ? std::string() : q.Fields(0).AsString()};
    // The query is closed before the commit.
    q.Close();
    guard.Commit();
    return view;
}

void TTableTreeCommands::DeleteMaster(const std::string& name)
{
    TIBSQL& q = *m_dm.qeWrite;
    WriteGuard guard(*m_dm.trWrite);
    q.SetSQL("delete from KSN$TableMaster where Name=UPPER(:Name)");
    q.ParamByName("NAME").SetAsString(name);
    q.ExecQuery();
    guard.Commit();
}

// A table directly under a master is its main table. Otherwise a name that exists as a base table
// is a detail table, and one that does not is a view table.
TTableDeleteKind TTableTreeCommands::TableDeleteKind(bool parentIsMaster, const std::string& table)
{
    if (parentIsMaster)
        return TTableDeleteKind::MainTable;
    return m_dm.TableMissing(*m_dm.qeRead, table) ? TTableDeleteKind::ViewTable : TTableDeleteKind::DetailTable;
}

void TTableTreeCommands::DeleteTable(TTableDeleteKind kind, const std::string& table, const std::string& parent,
                                     const std::string& master)
{
    TIBSQL& q = *m_dm.qeWrite;
    WriteGuard guard(*m_dm.trWrite);
    switch (kind) {
    case TTableDeleteKind::MainTable:
        // The master row stays and only its main table is cleared, found by the parent's name
        // matched exactly.
        q.SetSQL("update KSN$TableMaster set TableName='' where Name=:MasterName");
        q.ParamByName("MASTERNAME").SetAsString(parent);
        break;
    case TTableDeleteKind::ViewTable:
        // The view keeps its registration and only loses its place in the tree.
        q.SetSQL("update KSN$TABLE set SOURCE_TABLE='' where TABLENAME=:TABLENAME");
        q.ParamByName("TABLENAME").SetAsString(table);
        break;
    case TTableDeleteKind::DetailTable:
        // The table leaves the master wherever it stands in its tree; under
        // the tables of other masters it stays.
        q.SetSQL("delete from KSN$TableTree T where T.TableName=UPPER(:TableName) and exists(select * from "
                 "KSN$TABLELIST L where T.ParentName=L.TableName and L.MasterName=:MasterName)");
        // The table is upper-cased in SQL, while the master name is matched as given.
        q.ParamByName("TABLENAME").SetAsString(table);
        q.ParamByName("MASTERNAME").SetAsString(master);
        break;
    }
    // A single execution serves whichever statement the switch prepared.
    q.ExecQuery();
    guard.Commit();
}

void TTableTreeCommands::DeleteView(int viewID)
{
    TIBSQL& q = *m_dm.qeWrite;
    WriteGuard guard(*m_dm.trWrite);
    // Removes only the KSN$TableVIEW row with this id.
    q.SetSQL("delete from KSN$TableVIEW where ViewID=:ViewID");
    q.ParamByName("VIEWID").SetAsInteger(viewID);
    q.ExecQuery();
    guard.Commit();
}

void TTableTreeCommands::DeleteFilter(int filterID)
{
    TIBSQL& q = *m_dm.qeWrite;
    WriteGuard guard(*m_dm.trWrite);
    // Removes only the KSN$FILTER row with this id.
    q.SetSQL("delete from KSN$FILTER where ID=:ID");
    q.ParamByName("ID").SetAsInteger(filterID);
    q.ExecQuery();
    guard.Commit();
}

std::string TTableTreeCommands::MasterQuestion(const std::string& name)
{
    // The name follows on its own line after the \r\n break, as in the view and filter questions.
    return "Delete master \r\n" + name;
}

std::string TTableTreeCommands::TableQuestion(const std::string& name)
{
    return "Delete table \"" + name + "\" from master?";
}

std::string TTableTreeCommands::ViewQuestion(const std::string& text)
{
    return "Delete view \r\n" + text;
}

std::string TTableTreeCommands::FilterQuestion(const std::string& text)
{
    return "Delete filter \r\n" + text;
}

} // namespace orv::config::tables
