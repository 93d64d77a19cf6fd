/*
 * Builds the statements and choice lists for a view's classes, one class mode at a time. BuildSQL
 * checks the mode, then writes the mode letter as a literal into each statement, and adds the
 * FilterID column and parameter only for the modes HasFilter accepts. FilterList, StyleList and
 * ViewTitle each run one query on the session's shared read query, which CloseGuard closes on
 * every exit. IdOf turns a text picked from such a list back into its id. ModeParent and
 * ListOfMode only map letters and touch no database.
 */
#include "config/tables/ViewClassService.h"

#include "core/CloseGuard.h"
#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/db/IBSQL.h"

#include <algorithm>

namespace orv::config::tables {

using core::CloseGuard;
using platform::base::Exception;
using platform::base::Trim;
using platform::db::TIBSQL;

// 'E' and 'I' share one parent, and any letter not listed gives an empty string.
std::string TViewClassService::ModeParent(char mode)
{
    switch (mode) {
    case 'A': return "SysAction";
    case 'E':
    case 'I': return "SysFrameEdit";
    case 'G': return "SysFrameObject";
    case 'P': return "Report";
    case 'S': return "SysShortcut";
    default: return {};
    }
}

char TViewClassService::ListOfMode(char mode)
{
    // 'I' offers the 'E' list; every other mode offers its own.
    return mode == 'I' ? 'E' : mode;
}

TViewClassSQL TViewClassService::BuildSQL(char mode, int langID)
{
    // A letter outside ClassModes throws before any text is built; 'X', for example, gives
    // "Unknown class mode X".
    if (std::find(std::begin(ClassModes), std::end(ClassModes), mode) == std::end(ClassModes))
        throw Exception(std::string("Unknown class mode ") + mode);
    // The mode is one of six letters, so it may stand in the text.
    const std::string m(1, mode);
    const bool filter = HasFilter(mode);
    // For 'G' with langID 2, the select gains FilterID and a FilterTitle subselect that reads the
    // title in language 2. Modes without a filter add nothing here, and the update and insert
    // parts below stay empty for them too.
    const std::string selectPart =
        filter ? ", FilterID, (select TITLE from KSN$TRANSLATE_SYS where ID=TC.FilterID and LangID=" +
                     std::to_string(langID) + ") as FilterTitle"
               : std::string();
    const std::string updatePart = filter ? ", FilterID=:FilterID" : "";
    const std::string insertPart = filter ? "FilterID," : "";
    const std::string insertValuePart = filter ? ":FilterID," : "";
    const std::string select = "select xCLASS, TITLE, ITEMPOS, LANGID, VIEWID, STYLEID, (select STYLENAME from "
                               "KSN$TABLESTYLE where ID=TC.STYLEID) STYLENAME, ClassGUID" +
                               selectPart + " from KSN$VL_TABLEVIEW_CLASS TC";
    TViewClassSQL sql;
    // Select narrows rows by language, view and mode. Refresh, Modify and Delete add ClassGUID, so
    // one row is addressed by its GUID within its language, view and mode.
    sql.Select = select + " where LANGID=:LANGID and VIEWID=:VIEWID and ClassMode='" + m + "'";
    sql.Refresh = select + " where LANGID=:LANGID and VIEWID=:VIEWID and ClassGUID=:ClassGUID and ClassMode='" + m + "'";
    sql.Modify = "update KSN$VL_TABLEVIEW_CLASS set xCLASS=:xCLASS, Title=:Title, ITEMPOS=:ITEMPOS, STYLEID=:STYLEID" +
                 updatePart + " where LANGID=:LANGID and VIEWID=:VIEWID and ClassGUID=:ClassGUID and ClassMode='" + m +
                 "'";
    // The FilterID column and the :FilterID value go into matching places in the column and value
    // lists, just before the literal mode.
    sql.Insert = "insert into KSN$VL_TABLEVIEW_CLASS  ( LANGID, VIEWID, XCLASS, Title, ITEMPOS, STYLEID," + insertPart +
                 "ClassMode,    ClassGUID) values  (:LANGID,:VIEWID,:XCLASS,:Title,:ITEMPOS,:STYLEID," +
                 insertValuePart + "'" + m + "',:ClassGUID)";
    sql.Delete = "delete from KSN$VL_TABLEVIEW_CLASS where LANGID=:LANGID and VIEWID=:VIEWID and ClassGUID=:ClassGUID "
                 "and ClassMode='" +
                 m + "'";
    return sql;
}

core::TNameIdList TViewClassService::FilterList(int viewID)
{
    const std::string lang = std::to_string(m_dm.Lang().ID());
    const std::string id = std::to_string(viewID);
    TIBSQL& q = *m_dm.qeRead;
    CloseGuard guard{q};
    // The union joins the filters on the view's table with the filters whose table name is null or
    // empty. Both titles come in the session language, and union drops rows that occur twice.
    q.SetSQL("select F.ID, (select TITLE from ksn$translate_sys where ID=F.ID and LangID=" + lang +
             " ) TITLE from KSN$FILTER F, KSN$TABLEVIEW V where V.TABLENAME = F.TABLENAME and V.ViewID=" + id +
             " union select F.ID, (select TITLE from ksn$translate_sys where ID=F.ID and LangID=" + lang +
             " ) TITLE  from KSN$FILTER F where F.TABLENAME is null or F.TABLENAME = ''");
    core::TNameIdList list;
    for (q.ExecQuery(); !q.Eof(); q.Next())
        list.emplace_back(q.Fields(1).AsString(), q.Fields(0).AsInteger());
    return list;
}

core::TNameIdList TViewClassService::StyleList(int viewID)
{
    TIBSQL& q = *m_dm.qeRead;
    CloseGuard guard{q};
    q.SetSQL("select S.ID, S.STYLENAME from KSN$TABLESTYLE S, KSN$TABLEVIEW V where V.MASTERNAME = S.MASTERNAME and "
             "V.ViewID=" +
             std::to_string(viewID));
    core::TNameIdList list;
    for (q.ExecQuery(); !q.Eof(); q.Next())
        list.emplace_back(Trim(q.Fields(1).AsString()), q.Fields(0).AsInteger());
    return list;
}

std::string TViewClassService::ViewTitle(int viewID)
{
    TIBSQL& q = *m_dm.qeRead;
    CloseGuard guard{q};
    q.SetSQL("select TITLE from ksn$translate_sys where ID=" + std::to_string(viewID) +
             " and LangID=" + std::to_string(m_dm.Lang().ID()));
    q.ExecQuery();
    // There is no row when no title exists in the session language, and then the result is an
    // empty string.
    return q.Eof() ? std::string() : q.Fields(0).AsString();
}

int TViewClassService::IdOf(const core::TNameIdList& list, const std::string& text, const std::string& notFound)
{
    // An empty text means no choice. Any other text returns the id of the first entry whose name
    // is exactly equal. With list {("Red", 5)}, "Red" gives 5, while "red" throws notFound.
    if (text.empty())
        return -1;
    for (const auto& [name, id] : list)
        if (name == text)
            return id;
    throw Exception(notFound);
}

} // namespace orv::config::tables
