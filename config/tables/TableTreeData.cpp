/*
 * Reads the rows the table tree shows from the configuration tables, always through the data
 * manager's shared read query qeRead. The public readers only build SQL and pass it to three
 * private helpers, Tables, Views and Filters, which bind one parameter, run the query and copy
 * trimmed fields into plain row structs. Every reader holds a CloseGuard on the query, so the
 * query is closed when the reader returns or throws and the next reader can reuse it. Titles come
 * from ksn$translate_sys for the current language, whose id is written into the SQL text.
 */
#include "config/tables/TableTreeData.h"

#include "core/CloseGuard.h"
#include "core/Tdm.h"
#include "platform/base/Text.h"
#include "platform/db/IBSQL.h"

namespace orv::config::tables {

using core::CloseGuard;
using platform::base::Trim;
using platform::db::TIBSQL;

namespace {

// The language id is spliced into the SQL as digits rather than bound; it comes from an integer,
// so the text is only a number.
std::string LangText(core::Tdm& dm)
{
    return std::to_string(dm.Lang().ID());
}

// The opening of a subselect: each caller appends its own table-name column and ") P ) as FLAGS",
// so every table row carries KSN$TABLETEST's flags for that table.
const char* const TableFlagsColumn = "( select P.FLAGS from KSN$TABLETEST(";

} // namespace

std::string TViewRow::Text() const
{
    // For example ViewPos 3 and Title "Orders" give "3, Orders", while ViewPos 0 gives just
    // "Orders".
    return ViewPos != 0 ? std::to_string(ViewPos) + ", " + Title : Title;
}

std::vector<TMasterRow> TTableTreeData::Masters()
{
    TIBSQL& q = *m_dm.qeRead;
    // Closes qeRead on return or exception, so the shared query is free for the next reader.
    CloseGuard guard{q};
    q.SetSQL("select NAME, FLAGS from KSN$TABLEMASTER order by NAME");
    q.ExecQuery();
    std::vector<TMasterRow> rows;
    for (; !q.Eof(); q.Next())
        rows.push_back({Trim(q.Fields(0).AsString()), q.Fields(1).AsInteger()});
    return rows;
}

// Expects the first column to be a table name and the second its flags, and binds value as a
// string to the named parameter.
std::vector<TTableRow> TTableTreeData::Tables(const std::string& sql, const std::string& param,
                                              const std::string& value)
{
    TIBSQL& q = *m_dm.qeRead;
    CloseGuard guard{q};
    q.SetSQL(sql);
    q.ParamByName(param).SetAsString(value);
    q.ExecQuery();
    std::vector<TTableRow> rows;
    for (; !q.Eof(); q.Next())
        rows.push_back({Trim(q.Fields(0).AsString()), q.Fields(1).AsInteger()});
    return rows;
}

std::vector<TTableRow> TTableTreeData::MasterTables(const std::string& master)
{
    // The TableName<>'' condition drops a master that has no table, so the result is empty or
    // holds only its main table.
    return Tables(std::string("select M.TABLENAME, ") + TableFlagsColumn +
                      "M.TableName) P ) as FLAGS from KSN$TABLEMASTER M where M.NAME=:MasterName and M.TableName<>''",
                  "MasterName", master);
}

std::vector<TTableRow> TTableTreeData::DetailTables(const std::string& table)
{
    return Tables(std::string("select T.TABLENAME, ") + TableFlagsColumn +
                      "T.TableName) P ) as FLAGS from KSN$TABLETREE T where T.ParentName=:ParentName",
                  "ParentName", table);
}

std::vector<TTableRow> TTableTreeData::ViewTables(const std::string& table)
{
    // The view tables of a table are the KSN$TABLE rows whose SOURCE_TABLE names that table.
    return Tables(std::string("select T.TABLENAME, ") + TableFlagsColumn +
                      "T.TableName) P ) as FLAGS from KSN$TABLE T where T.SOURCE_TABLE=:ParentName",
                  "ParentName", table);
}

std::vector<TViewRow> TTableTreeData::Views(const std::string& sql, const std::string& param,
                                            const std::string& value, int intValue)
{
    TIBSQL& q = *m_dm.qeRead;
    CloseGuard guard{q};
    q.SetSQL(sql);
    // An empty value binds intValue instead: SubViews passes an empty string with its view id, and
    // RootViews passes a master name with 0. RootViews returns early on an empty master, so that
    // name is never bound as an integer.
    if (value.empty())
        q.ParamByName(param).SetAsInteger(intValue);
    else
        q.ParamByName(param).SetAsString(value);
    q.ExecQuery();
    std::vector<TViewRow> rows;
    for (; !q.Eof(); q.Next())
        rows.push_back({q.Fields(0).AsInteger(), Trim(q.Fields(1).AsString()), q.Fields(2).AsInteger(),
                        q.Fields(3).AsInteger(), q.Fields(4).AsInteger() > 0});
    return rows;
}

std::vector<TViewRow> TTableTreeData::RootViews(const std::string& master)
{
    if (master.empty())
        return {};
    // Root views are those with ParentView 0. The left join keeps a view with no title in the
    // current language, whose title is then empty. Rows are sorted by position, then title.
    return Views("select V.ViewID, T.Title, V.ViewPos, V.LinkToView, (select count(*) from KSN$TableView where "
                 "ParentView=V.ViewID) HasChildren from KSN$TableView V left outer join ksn$translate_sys t on "
                 "T.ID=V.ViewID and T.LangID=" +
                     LangText(m_dm) + " where V.MASTERNAME=:MasterName and V.ParentView=0 order by 3,2",
                 "MasterName", master, 0);
}

std::vector<TViewRow> TTableTreeData::SubViews(int parentView)
{
    return Views("select R.ViewID, T.TITLE, R.ViewPos, R.LinkToView, (select count(*) from KSN$TableView where "
                 "ParentView=R.ViewID) HasChildren from KSN$TableView R left outer join ksn$translate_sys T on "
                 "T.ID=R.ViewID and T.LangID=" +
                     LangText(m_dm) + " where R.ParentView=:ParentView order by R.ViewPos, T.TITLE",
                 "ParentView", std::string(), parentView);
}

std::vector<TFilterRow> TTableTreeData::Filters(const std::string& sql, const std::string* table)
{
    TIBSQL& q = *m_dm.qeRead;
    CloseGuard guard{q};
    q.SetSQL(sql);
    // A null table means the SQL has no ParentName parameter, as with the shared filters.
    if (table)
        q.ParamByName("ParentName").SetAsString(*table);
    q.ExecQuery();
    std::vector<TFilterRow> rows;
    for (; !q.Eof(); q.Next())
        rows.push_back({q.Fields(0).AsInteger(), Trim(q.Fields(1).AsString())});
    return rows;
}

std::vector<TFilterRow> TTableTreeData::TableFilters(const std::string& table)
{
    // The title comes from a subselect, so a filter without a translation in this language still
    // appears, with an empty title.
    return Filters("select F.ID, (select TITLE from ksn$translate_sys where ID=F.ID and LangID=" + LangText(m_dm) +
                       ") TITLE from KSN$FILTER F where F.TableName=:ParentName order by 2",
                   &table);
}

std::vector<TFilterRow> TTableTreeData::SharedFilters()
{
    // Shared filters are those whose TableName is empty or null.
    return Filters("select F.ID,(select TITLE from KSN$TRANSLATE_SYS where ID=F.ID and LangID=" + LangText(m_dm) +
                       ") TITLE from KSN$FILTER F where F.TableName='' or F.TableName is null order by 2",
                   nullptr);
}

TClassLists TTableTreeData::ClassLists(int rpsID)
{
    TClassLists lists;
    for (char mode : {'A', 'P', 'G', 'E', 'S'})
        lists[mode];
    TIBSQL& q = *m_dm.qeRead;
    CloseGuard guard{q};
    if (rpsID < 0) {
        // The class source of the program is "MAIN", whatever its id.
        q.SetSQL("select ID from KSN$RPS where Name='MAIN'");
        q.ExecQuery();
        // When no repository is named MAIN, rpsID becomes 0.
        rpsID = q.Eof() ? 0 : q.Fields(0).AsInteger();
        // Closed before the same query takes new SQL.
        q.Close();
    }
    // Each union branch tags one class tree's names with its mode letter; all five branches share
    // the RPS parameter.
    q.SetSQL("select XCLASSNAME, 'P' from KSN$CLASSTREE('Report',:RPS) union \r\n"
             "select XCLASSNAME, 'G' from KSN$CLASSTREE('SysFrameObject',:RPS) union \r\n"
             "select XCLASSNAME, 'E' from KSN$CLASSTREE('SysFrameEdit',:RPS) union \r\n"
             "select XCLASSNAME, 'S' from KSN$CLASSTREE('SysShortcut',:RPS) union \r\n"
             "select XCLASSNAME, 'A' from KSN$CLASSTREE('SysAction',:RPS)\r\n order by 1");
    q.ParamByName("RPS").SetAsInteger(rpsID);
    q.ExecQuery();
    for (; !q.Eof(); q.Next()) {
        const std::string mode = Trim(q.Fields(1).AsString());
        // Each name is appended to its mode's list with CR LF, e.g. two 'P' rows "A" and "B" give
        // "A\r\nB\r\n". A row with an empty mode is skipped.
        if (!mode.empty())
            lists[mode[0]] += Trim(q.Fields(0).AsString()) + "\r\n";
    }
    return lists;
}

int32_t TTableTreeData::TableFlags(const std::string& table)
{
    TIBSQL& q = *m_dm.qeRead;
    CloseGuard guard{q};
    q.SetSQL("select FLAGS from KSN$TABLETEST(:TABLENAME)");
    q.ParamByName("TABLENAME").SetAsString(table);
    q.ExecQuery();
    // A table for which KSN$TABLETEST returns no row yields flags 0.
    const int32_t flags = q.Eof() ? 0 : q.Fields(0).AsInteger();
    q.Close();
    return flags;
}

} // namespace orv::config::tables
