/*
 * Lists the database's user relations with their registration state, and registers or unregisters
 * one in KSN$TABLE. Relations reads on the shared qeRead query. Register and Unregister use the
 * session's write query under a WriteGuard on trWrite, committing only after the statement has
 * succeeded.
 */
#include "config/tables/TableListService.h"

#include "core/CloseGuard.h"
#include "core/Tdm.h"
#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/db/WriteGuard.h"

namespace orv::config::tables {

using core::CloseGuard;
using platform::base::Trim;
using platform::db::TIBSQL;
using platform::db::WriteGuard;

std::vector<TRelationRow> TTableListService::Relations()
{
    TIBSQL& q = *m_dm.qeRead;
    CloseGuard guard{q};
    std::vector<TRelationRow> rows;
    // Two queries, in this order: non-system relations without a KSN$TABLE row, then registered
    // tables with HIDE_TABLE=0. Both take the flags from KSN$TABLETEST. A registered but hidden
    // table appears in neither.
    for (const char* sql :
         {"SELECT cast( T.RDB$RELATION_NAME as varchar(31)),   ( select P.FLAGS from "
          "KSN$TABLETEST(T.RDB$RELATION_NAME) P ) FROM RDB$RELATIONS T  WHERE (T.RDB$SYSTEM_FLAG <> 1 or "
          "T.RDB$SYSTEM_FLAG IS NULL)  AND not exists(select * from KSN$TABLE where     "
          "TABLENAME=T.RDB$RELATION_NAME)",
          "select T.TABLENAME, ( select P.FLAGS from KSN$TABLETEST(T.TableName) P ) as FLAGS from KSN$TABLE T  where "
          "T.HIDE_TABLE=0"}) {
        q.SetSQL(sql);
        for (q.ExecQuery(); !q.Eof(); q.Next())
            rows.push_back({Trim(q.Fields(0).AsString()), q.Fields(1).AsInteger()});
        // Closed between the two statements so the same query can be given the next SQL.
        q.Close();
    }
    return rows;
}

void TTableListService::Register(const std::string& table)
{
    TIBSQL& q = *m_dm.qeWrite;
    WriteGuard guard(*m_dm.trWrite);
    // A second registration of the same name is left to the database to refuse.
    q.SetSQL("insert into KSN$TABLE (TABLENAME)values(:TABLENAME)");
    q.ParamByName("TABLENAME").SetAsString(table);
    q.ExecQuery();
    guard.Commit();
}

void TTableListService::Unregister(const std::string& table)
{
    TIBSQL& q = *m_dm.qeWrite;
    WriteGuard guard(*m_dm.trWrite);
    q.SetSQL("delete from KSN$TABLE where TABLENAME=:TABLENAME");
    q.ParamByName("TABLENAME").SetAsString(table);
    q.ExecQuery();
    // No deleted row means the table was never registered; this throws before the commit.
    if (q.RowsAffected() == 0)
        throw platform::base::Exception("Table " + table + " is not registered.");
    guard.Commit();
}

std::string TTableListService::UnregisterQuestion(const std::string& table)
{
    return "Unregister table " + table +
           "?\r\nIts fields, table-tree rows, filters and views are deleted with the registration.";
}

} // namespace orv::config::tables
