/*
 * Reads and writes the masters in KSN$TABLEMASTER for the master dialog. The lookups run on the
 * data module's shared qeRead query and close it again through CloseGuard. The writes run under a
 * WriteGuard on the caller's transaction. CreateMaster refuses a name that is already taken, then
 * inserts the row through SaveMaster, adds a root view of the same name through TViewService,
 * stores the title as that view's translation, calls the optional style writer and commits once.
 * EditMaster renames and updates in place. Names and table names are stored trimmed and
 * upper-cased.
 */
#include "config/tables/MasterService.h"

#include "config/tables/ViewService.h"
#include "core/CloseGuard.h"
#include "core/Tdm.h"
#include "platform/base/Exception.h"
#include "platform/base/StringList.h"
#include "platform/base/Text.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/db/WriteGuard.h"

namespace orv::config::tables {

using core::CloseGuard;
using platform::base::Exception;
using platform::base::Trim;
using platform::base::UpperCase;
using platform::db::TIBSQL;
using platform::db::TIBTransaction;
using platform::db::WriteGuard;

namespace {

// An empty string is bound as NULL rather than '', so notes that were cleared and notes never set
// are stored the same way.
void SetNotes(TIBSQL& q, const std::string& notes)
{
    if (notes.empty())
        q.ParamByName("NOTES").Clear();
    else
        q.ParamByName("NOTES").SetAsString(notes);
}

} // namespace

// Hidden tables and tables with a SOURCE_TABLE are left out; a NULL or empty SOURCE_TABLE both
// count as none.
std::vector<std::string> TMasterService::TableChoices()
{
    TIBSQL& q = *m_dm.qeRead;
    CloseGuard guard{q};
    q.SetSQL("select TABLENAME from KSN$TABLE where HIDE_TABLE=0 and (SOURCE_TABLE is NULL or SOURCE_TABLE = '') "
             "order by 1");
    q.ExecQuery();
    std::vector<std::string> names;
    for (; !q.Eof(); q.Next())
        names.push_back(Trim(q.Fields(0).AsString()));
    return names;
}

// The argument is upper-cased in SQL, so "sales" finds a stored "SALES".
bool TMasterService::MasterExists(const std::string& name)
{
    TIBSQL& q = *m_dm.qeRead;
    CloseGuard guard{q};
    q.SetSQL("select NAME from KSN$TABLEMASTER where NAME=UPPER(:NAME)");
    q.ParamByName("NAME").SetAsString(name);
    q.ExecQuery();
    return !q.Eof();
}

TMasterRec TMasterService::ReadMaster(const std::string& name)
{
    TIBSQL& q = *m_dm.qeRead;
    CloseGuard guard{q};
    // Unlike MasterExists, the name is matched as given here, without UPPER.
    q.SetSQL("select TableName, TITLE, Flags, Notes from ksn$TableMaster where Name=:Name");
    q.ParamByName("NAME").SetAsString(name);
    q.ExecQuery();
    if (q.Eof())
        throw Exception("Master not found.");
    TMasterRec rec;
    rec.NAME = name;
    // Only the table name is trimmed; TITLE and NOTES are returned exactly as stored.
    rec.TABLENAME = Trim(q.Fields(0).AsString());
    rec.TITLE = q.Fields(1).AsString();
    rec.FLAGS = q.Fields(2).AsInteger();
    rec.NOTES = q.Fields(3).AsString();
    return rec;
}

bool TMasterService::IsBaseTable(const std::string& name)
{
    // The name is trimmed and upper-cased before the lookup, so " doc " is checked as "DOC".
    return !m_dm.TableMissing(*m_dm.qeRead, UpperCase(Trim(name)));
}

std::vector<std::string> TMasterService::FieldNames(const std::string& table)
{
    platform::base::TStringList list;
    const std::string name = Trim(table);
    // A blank name returns an empty list without querying.
    if (!name.empty())
        m_dm.GetTableFieldNames(UpperCase(name), list);
    return list.Items();
}

void TMasterService::SaveMaster(TIBSQL& query, const TMasterRec& rec)
{
    // The guard works on the query's own transaction, so a caller's open transaction (as in
    // CreateMaster) covers this write too.
    WriteGuard guard(*query.Transaction());
    query.SetSQL("select NAME from KSN$TABLEMASTER where NAME=UPPER(:NAME)");
    query.ParamByName("NAME").SetAsString(rec.NAME);
    query.ExecQuery();
    const bool exists = !query.Eof();
    query.Close();
    query.SetSQL(exists ? "update KSN$TABLEMASTER set TITLE=:TITLE, TABLENAME=:TABLENAME, FLAGS=:FLAGS, NOTES=:NOTES "
                          "where NAME=UPPER(:NAME)"
                        : "insert into KSN$TABLEMASTER (NAME,TITLE,TABLENAME,FLAGS,NOTES) values "
                          "(:NAME,:TITLE,:TABLENAME,:FLAGS,:NOTES)");
    // The update finds the row through UPPER in its where clause and so passes the name unchanged,
    // while an insert stores it upper-cased: "sales" is inserted as "SALES".
    query.ParamByName("NAME").SetAsString(exists ? rec.NAME : UpperCase(rec.NAME));
    query.ParamByName("TITLE").SetAsString(rec.TITLE);
    query.ParamByName("TABLENAME").SetAsString(rec.TABLENAME);
    query.ParamByName("FLAGS").SetAsInteger(rec.FLAGS);
    SetNotes(query, rec.NOTES);
    query.ExecQuery();
    guard.Commit();
}

int TMasterService::CreateMaster(TIBTransaction& tr, const TMasterRec& rec, const TStyleWriter& styles)
{
    // The name and table are normalised on a copy, so every later step and the returned view use
    // the upper-cased trimmed values.
    TMasterRec master = rec;
    master.NAME = UpperCase(Trim(rec.NAME));
    master.TABLENAME = UpperCase(Trim(rec.TABLENAME));
    if (master.NAME.empty())
        throw Exception("The master needs a name.");
    TIBSQL q(m_dm.DB.get(), &tr);
    WriteGuard guard(tr);
    // An exact match is enough here because master.NAME is already upper-cased.
    q.SetSQL("select NAME from KSN$TABLEMASTER where NAME=:NAME");
    q.ParamByName("NAME").SetAsString(master.NAME);
    q.ExecQuery();
    const bool exists = !q.Eof();
    q.Close();
    // The duplicate is refused before anything is written.
    if (exists)
        throw Exception("Master " + master.NAME + " already exists.");
    // Uses q, which is bound to tr, so the master row joins this transaction. The check above
    // found no row, so SaveMaster takes its insert branch.
    SaveMaster(q, master);
    TViewRec view;
    view.MasterName = master.NAME;
    // The root view takes the master's name and points at the master's table.
    view.ViewName = master.NAME;
    view.TableName = master.TABLENAME;
    const int viewID = TViewService::InsertView(m_dm, q, view);
    // The title from rec is stored as the new view's translation in the session's current
    // language.
    m_dm.WriteSysTranslation(q, "KSN$TABLEVIEW", viewID, rec.TITLE, "", m_dm.Lang().ID());
    // An empty style writer is skipped. Otherwise it runs on tr before the commit, so the styles
    // are committed with the master.
    if (styles)
        styles(tr);
    guard.Commit();
    return viewID;
}

void TMasterService::EditMaster(TIBTransaction& tr, const std::string& oldName, const TMasterRec& rec,
                                const TStyleWriter& styles)
{
    TIBSQL q(m_dm.DB.get(), &tr);
    WriteGuard guard(tr);
    // Name is set to the new value while the row is found by OLD_NAME exactly as passed, which
    // lets one statement both rename and update.
    q.SetSQL("update ksn$TableMaster set Name=:Name, Title=:Title, TableName=:TableName, Flags=:Flags, Notes=:Notes "
             "where Name=:OLD_NAME");
    q.ParamByName("OLD_NAME").SetAsString(oldName);
    q.ParamByName("NAME").SetAsString(UpperCase(Trim(rec.NAME)));
    q.ParamByName("TITLE").SetAsString(rec.TITLE);
    q.ParamByName("TABLENAME").SetAsString(UpperCase(Trim(rec.TABLENAME)));
    q.ParamByName("FLAGS").SetAsInteger(rec.FLAGS);
    SetNotes(q, rec.NOTES);
    q.ExecQuery();
    // When no row matches OLD_NAME, this throws before the commit and before the style writer
    // runs.
    if (q.RowsAffected() == 0)
        throw Exception("Master not found.");
    if (styles)
        styles(tr);
    guard.Commit();
}

} // namespace orv::config::tables
