/*
 * Reads the SQL editor's table and field name lists from the database on a statement and
 * transaction owned by one catalog object. Each reader sets the statement's SQL and passes it to
 * ReadColumn. ReadColumn starts the transaction if needed, collects the trimmed first column of
 * every row and commits, so no transaction stays open between reads. EditSQL wires a catalog's two
 * readers into the editor window as its callbacks.
 */
#include "repository/sqledit/SQLEditCatalog.h"

#include "repository/sqledit/TSQLEditForm.h"

#include "platform/base/Text.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/db/IBXSQLVar.h"

using namespace orv::platform;
using namespace orv::platform::db;

namespace orv::repository {

namespace {

// Reads the first column of every row; the transaction ends with the read.
void ReadColumn(TIBSQL& q, TIBTransaction& tr, base::TStringList& list)
{
    if (!tr.InTransaction())
        tr.StartTransaction();
    // If anything throws before the commit, this guard's destructor rolls the transaction back;
    // after the commit InTransaction is false and it does nothing. A failing rollback is swallowed
    // so the first exception keeps unwinding.
    struct Rollback
    {
        TIBTransaction& tr;
        ~Rollback()
        {
            if (!tr.InTransaction())
                return;
            try {
                tr.Rollback();
            } catch (...) {
            }
        }
    } guard{tr};
    for (q.ExecQuery(); !q.Eof(); q.Next())
        list.Add(base::Trim(q.Fields(0).AsString()));
    q.Close();
    tr.Commit();
}

} // namespace

TSQLEditCatalog::TSQLEditCatalog(TIBDatabase* database)
    : m_transaction(std::make_unique<TIBTransaction>(database)), m_sql(std::make_unique<TIBSQL>(database))
{
    // The transaction is read-only and read-committed, and it does not wait on lock conflicts.
    for (const char* p : {"read", "read_committed", "rec_version", "nowait"})
        m_transaction->Params().Add(p);
    m_sql->SetTransaction(m_transaction.get());
}

TSQLEditCatalog::~TSQLEditCatalog() = default;

void TSQLEditCatalog::GetTableNames(base::TStringList& list, bool systemTables)
{
    list.Clear();
    std::string sql = "SELECT RDB$RELATION_NAME as Table_Name FROM RDB$RELATIONS WHERE\r\n";
    // Without system tables, rows whose RDB$SYSTEM_FLAG is 1 are left out, and a NULL flag counts
    // as a user table. Views are always left out by the VIEW_SOURCE test.
    if (!systemTables)
        sql += " (RDB$SYSTEM_FLAG <> 1 or RDB$SYSTEM_FLAG IS NULL) AND\r\n";
    sql += " (RDB$VIEW_SOURCE IS NULL) order by 1";
    m_sql->SetSQL(sql);
    ReadColumn(*m_sql, *m_transaction, list);
}

void TSQLEditCatalog::GetTableFieldNames(const std::string& tableName, base::TStringList& list)
{
    list.Clear();
    m_sql->SetSQL("select RDB$FIELD_NAME from RDB$RELATION_FIELDS where RDB$RELATION_NAME=:TableName "
                  "order by 1");
    m_sql->ParamByName("TABLENAME").SetAsString(tableName);
    ReadColumn(*m_sql, *m_transaction, list);
}

bool EditSQL(std::string& sql, TIBDatabase* database)
{
    // Without a database the editor gets empty callbacks, and its lists stay empty.
    if (!database)
        return EditSQL(sql, TableNamesCallback{}, FieldNamesCallback{});
    // Outlives the window, whose destruction waits for its reading thread.
    TSQLEditCatalog catalog(database);
    return EditSQL(
        sql, [&catalog](base::TStringList& list, bool systemTables) { catalog.GetTableNames(list, systemTables); },
        [&catalog](const std::string& table, base::TStringList& list) { catalog.GetTableFieldNames(table, list); });
}

} // namespace orv::repository
