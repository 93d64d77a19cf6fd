/*
 * Does the view dialog's database work on the session object m_dm. Reads use the shared read query
 * qeRead under a CloseGuard, so the query is closed however each method leaves. SaveView writes on
 * qeWrite under a WriteGuard on trWrite. It commits only after the view row, its title in the
 * session language and the optional translations callback have all run. InsertView is static and
 * takes any query, so callers with their own query and transaction can add view rows; SaveView
 * uses it for new views.
 */
#include "config/tables/ViewService.h"

#include "core/CloseGuard.h"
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
using platform::db::TIBSQL;
using platform::db::WriteGuard;

int TViewService::InsertView(core::Tdm& dm, TIBSQL& query, TViewRec& rec)
{
    WriteGuard guard(*query.Transaction());
    // The id is drawn before the insert, but it reaches rec.ViewID only after the commit, so a
    // failed insert leaves rec.ViewID as it was.
    const int id = dm.NewSystemId();
    query.SetSQL("insert into KSN$TableVIEW (ViewID,ViewName,ViewPos,ParentView,MasterName,TableName,VIEWGUID) "
                 "values(:ViewID,:ViewName,:ViewPos,:ParentView,:MasterName,:TableName,:VIEWGUID)");
    query.ParamByName("VIEWID").SetAsInteger(id);
    query.ParamByName("VIEWNAME").SetAsString(rec.ViewName);
    query.ParamByName("VIEWPOS").SetAsInteger(rec.ViewPos);
    query.ParamByName("PARENTVIEW").SetAsInteger(rec.ParentView);
    query.ParamByName("MASTERNAME").SetAsString(rec.MasterName);
    query.ParamByName("TABLENAME").SetAsString(rec.TableName);
    // Each new view gets a fresh GUID string; rec carries none.
    query.ParamByName("VIEWGUID").SetAsString(platform::base::NewGuidString());
    query.ExecQuery();
    guard.Commit();
    rec.ViewID = id;
    return id;
}

std::vector<std::string> TViewService::TableChoices(const std::string& master)
{
    TIBSQL& q = *m_dm.qeRead;
    CloseGuard guard{q};
    std::vector<std::string> names;
    // Both statements run in turn on the one query with the same master parameter. The first takes
    // the master's distinct tables, the second the tables whose SOURCE_TABLE is the master's main
    // table. A name found by both appears twice.
    for (const char* sql : {"select distinct TableName from KSN$TABLELIST where MasterName=:MasterName",
                            "select T.TABLENAME from KSN$TABLE T, KSN$TABLEMASTER M where T.SOURCE_TABLE=M.TABLENAME "
                            "and M.NAME=:MasterName"}) {
        q.SetSQL(sql);
        q.ParamByName("MASTERNAME").SetAsString(master);
        for (q.ExecQuery(); !q.Eof(); q.Next())
            names.push_back(Trim(q.Fields(0).AsString()));
        // Each statement is closed before the next SQL is set on the same query.
        q.Close();
    }
    return names;
}

TViewData TViewService::ReadView(int viewID)
{
    TIBSQL& q = *m_dm.qeRead;
    CloseGuard guard{q};
    // The left outer join keeps a view that links to nothing; its LINK_* columns then come back
    // null.
    q.SetSQL("select V.ViewName, V.TableName, V.ViewPos, V.LinkToView,V.FIELD_REFOBJ,V.DEFAULT_GROUP,V.STYLEID,"
             "V2.TableName LINK_TABLE, V2.MASTERNAME LINK_MASTER, V2.ViewName LINK_NAME,(select TITLE from "
             "KSN$TRANSLATE_SYS where ID=V2.VIEWID and LangID=" +
             std::to_string(m_dm.Lang().ID()) +
             ") LINK_TITLE from KSN$TABLEVIEW V left outer join KSN$TABLEVIEW V2 on V2.ViewID=V.LinkToView where "
             "V.ViewID=:ViewID");
    q.ParamByName("VIEWID").SetAsInteger(viewID);
    q.ExecQuery();
    // An id with no view row throws instead of returning an empty TViewData.
    if (q.Eof())
        throw Exception("View " + std::to_string(viewID) + " not found.");
    TViewData d;
    d.ViewName = Trim(q.FieldByName("VIEWNAME").AsString());
    d.TableName = Trim(q.FieldByName("TABLENAME").AsString());
    d.ViewPos = q.FieldByName("VIEWPOS").AsInteger();
    d.LinkToView = q.FieldByName("LINKTOVIEW").AsInteger();
    d.FieldRefObj = Trim(q.FieldByName("FIELD_REFOBJ").AsString());
    d.DefaultGroup = q.FieldByName("DEFAULT_GROUP").AsInteger();
    // A null STYLEID becomes -1, which SaveView writes back as null.
    d.StyleID = q.FieldByName("STYLEID").IsNull() ? -1 : q.FieldByName("STYLEID").AsInteger();
    d.LinkTable = Trim(q.FieldByName("LINK_TABLE").AsString());
    d.LinkMaster = Trim(q.FieldByName("LINK_MASTER").AsString());
    d.LinkName = Trim(q.FieldByName("LINK_NAME").AsString());
    d.LinkTitle = q.FieldByName("LINK_TITLE").AsString();
    return d;
}

std::string TViewService::Title(int viewID)
{
    TIBSQL& q = *m_dm.qeRead;
    CloseGuard guard{q};
    q.SetSQL("select TITLE from ksn$translate_sys where ID=" + std::to_string(viewID) +
             " and LangID=" + std::to_string(m_dm.Lang().ID()));
    q.ExecQuery();
    return q.Eof() ? std::string() : q.Fields(0).AsString();
}

std::string TViewService::OwnerFieldFromTree(const std::string& master, const std::string& table)
{
    // A blank table name returns an empty field without a query.
    if (Trim(table).empty())
        return {};
    TIBSQL& q = *m_dm.qeRead;
    CloseGuard guard{q};
    // The tree row must have as parent one of the tables the master lists in KSN$TableList. When
    // several rows match, the first one read is used.
    q.SetSQL("select T.FIELD_REFOBJ from KSN$TableList L, KSN$TableTree T where L.MasterName=:MasterName and "
             "T.TableName=:TableName and T.ParentName=L.TableName");
    q.ParamByName("MASTERNAME").SetAsString(master);
    q.ParamByName("TABLENAME").SetAsString(Trim(table));
    q.ExecQuery();
    return q.Eof() ? std::string() : Trim(q.Fields(0).AsString());
}

core::TNameIdList TViewService::DefaultGroups(const std::string& table)
{
    // The leading blank with id 0 lets the dialog pick no default group.
    core::TNameIdList groups{{"", 0}};
    TIBSQL& q = *m_dm.qeRead;
    CloseGuard guard{q};
    // Groups are looked up by the table's source table, so a view table shares its source's list.
    // A table with no row or an empty SOURCE_TABLE uses its own name. For VDOCS with source DOCS,
    // the query takes the groups of views on DOCS and on every table whose source is DOCS.
    q.SetSQL("select SOURCE_TABLE from ksn$table where TableName = :TABLE");
    q.ParamByName("TABLE").SetAsString(table);
    q.ExecQuery();
    std::string source = q.Eof() ? std::string() : Trim(q.Fields(0).AsString());
    q.Close();
    if (source.empty())
        source = table;
    const std::string title = m_dm.ObjTitleSelect("G.ID", "TITLE");
    // The first half takes groups of views on the table itself, the second half groups of views on
    // tables whose source it is. NVLI(O.LINKTO)=0 keeps only objects that are not linked.
    q.SetSQL("select G.ID," + title +
             " from KSN$TableView V, ksn$group G, ksn$obj O where V.TableName = :TABLE  and V.ViewID = G.ViewID  and "
             "O.ID = G.ID  and NVLI(O.LINKTO)=0 union select G.ID," +
             title +
             " from KSN$TableView V, ksn$group G, ksn$table T, ksn$obj O where T.Source_Table = :TABLE  and "
             "V.TableName = T.TableName  and V.ViewID = G.ViewID  and O.ID = G.ID  and NVLI(O.LINKTO)=0");
    q.ParamByName("TABLE").SetAsString(source);
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        const int id = q.Fields(0).AsInteger();
        // Id 12 with title "Open" gives the text "12, Open".
        groups.emplace_back(std::to_string(id) + ", " + q.Fields(1).AsString(), id);
    }
    return groups;
}

core::TNameIdList TViewService::Styles(const std::string& master)
{
    core::TNameIdList styles;
    m_dm.GetTableStyles(master, styles);
    return styles;
}

int TViewService::SaveView(const TViewEdit& e, const std::function<void(int savedID)>& translations)
{
    TIBSQL& q = *m_dm.qeWrite;
    WriteGuard guard(*m_dm.trWrite);
    int saved = 0;
    // An edit updates the row with e.ViewID. A new view is inserted as a child, with e.ViewID as
    // its parent.
    if (e.IsEdit) {
        saved = e.ViewID;
        if (e.Linked) {
            q.SetSQL("update KSN$TABLEVIEW set ViewName=:ViewName,ViewPos=:ViewPos,TableName=:TableName,"
                     "FIELD_REFOBJ=:FIELD_REFOBJ,DEFAULT_GROUP=:DEFAULT_GROUP,STYLEID=:STYLEID where ViewID=:ViewID");
            // A linked view stores an empty table name, but it keeps its owner field, default
            // group and style.
            q.ParamByName("TABLENAME").SetAsString("");
            q.ParamByName("FIELD_REFOBJ").SetAsString(Trim(e.FieldRefObj));
            q.ParamByName("DEFAULT_GROUP").SetAsInteger(e.DefaultGroup);
            // A negative StyleID stores null, the reverse of ReadView's mapping.
            if (e.StyleID < 0)
                q.ParamByName("STYLEID").Clear();
            else
                q.ParamByName("STYLEID").SetAsInteger(e.StyleID);
        } else {
            // The link columns stay as they are: an imported view may carry
            // a style, owner field and default group this dialog cannot show.
            q.SetSQL("update KSN$TABLEVIEW set ViewName=:ViewName,ViewPos=:ViewPos,TableName=:TableName "
                     "where ViewID=:ViewID");
            q.ParamByName("TABLENAME").SetAsString(Trim(e.TableName));
        }
        q.ParamByName("VIEWNAME").SetAsString(Trim(e.ViewName));
        q.ParamByName("VIEWPOS").SetAsInteger(e.ViewPos);
        q.ParamByName("VIEWID").SetAsInteger(e.ViewID);
        q.ExecQuery();
        // No row changed means the view id no longer exists. The throw comes before
        // guard.Commit(), so the title and translations are never written for it.
        if (q.RowsAffected() == 0)
            throw Exception("View " + std::to_string(e.ViewID) + " not found.");
    } else {
        TViewRec rec;
        rec.ParentView = e.ViewID;
        rec.ViewPos = e.ViewPos;
        rec.MasterName = e.MasterName;
        rec.ViewName = Trim(e.ViewName);
        rec.TableName = Trim(e.TableName);
        saved = InsertView(m_dm, q, rec);
    }
    // Both paths write the title for the saved id in the session language, on the same query and
    // transaction.
    m_dm.WriteSysTranslation(q, "KSN$TABLEVIEW", saved, e.Title, "", m_dm.Lang().ID());
    // The callback gets the saved id and runs inside the same transaction before the commit, so
    // its writes are committed along with the view.
    if (translations)
        translations(saved);
    guard.Commit();
    return saved;
}

} // namespace orv::config::tables
