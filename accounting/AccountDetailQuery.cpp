/*
 * Turns a request (ledger, month date, account or object, fixed path) into the SQL of the account
 * detail list, and supplies the parameters, row paths and drill-down targets that go with it.
 * Build must run first. It makes Obj contiguous, decides whether the request is an account or an
 * object (it may turn ACCN from 0 into Obj[0]), and fills Caption, Statement, GID, ViewID, Flags
 * and the Show choices that the other methods read. RowPath, CanDrill, DrillTarget and
 * SetSummaryParams then map a list row back to an account and an analytic path. That path is
 * outer-first for windows and innermost-first for the balance procedures.
 */
#include "accounting/AccountDetailQuery.h"

#include "core/KsHelpers.h"
#include "platform/base/Exception.h"
#include "platform/base/FormatText.h"
#include "platform/db/IBSQL.h"

#include <cmath>

using namespace orv::platform;

namespace orv::accounting {
namespace {

std::string Str(int v) { return std::to_string(v); }

// Builds a correlated subquery for the title of the object whose id is idExpr, in language langId,
// named alias; e.g. TitleOf("O.ID", 1, "TITLE") gives "(select TITLE from V_OBJ where ID=O.ID and
// LangID=1) TITLE".
std::string TitleOf(const std::string& idExpr, int langId, const std::string& alias)
{
    return "(select TITLE from V_OBJ where ID=" + idExpr + " and LangID=" + Str(langId) + ") " + alias;
}

} // namespace

// Puts the balance at START_DATE side by side with the month's debit and credit turnovers by
// joining on 1=1; OBJ1..OBJ3 take the path innermost first, as SetSummaryParams fills them.
const char* const TAccountDetailQuery::kSummary =
    "select D.XSUM, D.QTY1, D.QTY2, T.DR, T.QD1, T.QD2, T.CR, T.QC1, T.QC2 from GetDetailAmount( :ACCN, "
    ":START_DATE, :OBJ1, :OBJ2, :OBJ3, :CNG ) D left outer join GetTurnOver( :ACCN, :START_DATE, :END_DATE, "
    ":OBJ1, :OBJ2, :OBJ3, :CNG ) T on 1=1";

// Both bounds are floored to whole days, so a time part in Date never narrows the month's range.
double TAccountDetailQuery::FirstDate() const { return std::floor(core::FirstDayOfMonth(Date)); }
double TAccountDetailQuery::LastDate() const { return std::floor(core::LastDayOfMonth(Date)); }

void TAccountDetailQuery::Build(db::TIBSQL& lookup, int langId, bool firstOpen)
{
    Caption.clear();
    Statement.clear();
    // Makes the path contiguous from the outside: an empty level clears every deeper one, so
    // {0,5,7} becomes {0,0,0} and {4,0,7} becomes {4,0,0}; InnerPath and RowPath rely on this.
    if (Obj[0] == 0)
        Obj[1] = 0;
    if (Obj[1] == 0)
        Obj[2] = 0;
    // ACCN 0 means Obj[0] names a tree object: an account folder is then listed as an account, and
    // any other object lists the accounts it is used in.
    if (ACCN == 0) {
        lookup.Close();
        lookup.SetSQL("select G.GROUP_MASTER, O.FG, O.TITLE from v_obj O left outer join KSN$GROUP G on O.ID=G.ID "
                      "where O.ID=" +
            Str(Obj[0]) + " and O.LangID=" + Str(langId));
        lookup.ExecQuery();
        if (lookup.Eof()) {
            lookup.Close();
            throw base::Exception("Object " + Str(Obj[0]) + " not found");
        }
        const std::string master = lookup.FieldByName("GROUP_MASTER").AsString();
        Caption = "Detail of " + base::DateToStr(Date) + "," + lookup.FieldByName("TITLE").AsString();
        lookup.Close();
        // Caption keeps "Detail of <date>,<title>" only in object mode; the account branch clears
        // it and rebuilds it from the account name.
        if (master != "ACCOUNT") {
            BuildObjectStatement(langId);
            return;
        }
        // An account folder: its detail.
        ACCN = Obj[0];
        // The object becomes the account with an empty path, so its first level is listed.
        Obj[0] = Obj[1] = Obj[2] = 0;
        Caption.clear();
    }
    BuildAccountStatement(lookup, langId, firstOpen);
}

void TAccountDetailQuery::BuildObjectStatement(int langId)
{
    // The object's balance at the end of the month: after its last day.
    Statement = "select A.NAME ACCOUNT, U.ACCN, M.XSUM CUR_SUM, M.QTY1 CUR_QTY1, M.QTY2 CUR_QTY2, U.CNG, O2.TITLE "
                "TITLE2, O3.TITLE TITLE3, U.OBJ2, U.OBJ3 from GETUSEDACCOUNTS(:RID,:OBJ,:FirstDate,:LastDate) U "
                "left outer join GETDETAILAMOUNT(U.ACCN,:AfterDate,:OBJ,U.OBJ2,U.OBJ3,U.CNG) M on 1=1 left outer "
                "join ACCOUNT A on A.ID=U.ACCN left outer join V_OBJ O2 on O2.ID=U.OBJ2 and O2.LangID=" +
        Str(langId) + " left outer join V_OBJ O3 on O3.ID=U.OBJ3 and O3.LangID=" + Str(langId) + " order by 1";
}

// Reads the account's levels, view and flags, extends Caption with one comma-led segment per used
// level, and builds a select over GETACCOUNTDETAILS whose shown columns follow the level-field
// bits of the level being listed.
void TAccountDetailQuery::BuildAccountStatement(db::TIBSQL& lookup, int langId, bool firstOpen)
{
    lookup.Close();
    lookup.SetSQL("select G.ViewID, A.LEVELFIELDS, A.NAME, A.Flags, A.RID, A.GID1, A.GID2, A.GID3 from ACCOUNT A left "
                  "outer join KSN$GROUP G on A.ID=G.ID where A.ID=:ID");
    lookup.ParamByName("ID").SetAsInteger(ACCN);
    lookup.ExecQuery();
    if (lookup.Eof()) {
        lookup.Close();
        throw base::Exception("Account " + Str(ACCN) + " not found");
    }
    // A null LEVELFIELDS falls back to kDetailLevelFields.
    int levelFields =
        lookup.FieldByName("LEVELFIELDS").IsNull() ? kDetailLevelFields : lookup.FieldByName("LEVELFIELDS").AsInteger();
    ViewID = lookup.FieldByName("ViewID").AsInteger();
    RID = lookup.FieldByName("RID").AsInteger();
    Flags = lookup.FieldByName("Flags").AsInteger();
    GID[0] = lookup.FieldByName("GID1").AsInteger();
    GID[1] = lookup.FieldByName("GID2").AsInteger();
    GID[2] = lookup.FieldByName("GID3").AsInteger();
    Caption = lookup.FieldByName("NAME").AsString();
    lookup.Close();
    // Unused levels clear their object, and a used level without an object adds an empty caption
    // segment. Only a fixed object consumes a level: its title is appended, ViewID moves to the
    // child view of the current one (0 when none), and levelFields drops one 4-bit group, so the
    // low four bits belong to the level being listed.
    for (int n = 0; n < 3; ++n) {
        if (GID[n] == 0) {
            Obj[n] = 0;
            continue;
        }
        if (Obj[n] == 0) {
            Caption += ",";
            continue;
        }
        lookup.SetSQL("select Title from v_obj where ID=" + Str(Obj[n]) + " and LangID=" + Str(langId));
        lookup.ExecQuery();
        if (lookup.Eof()) {
            lookup.Close();
            throw base::Exception("Object on level " + Str(n + 1) + "\r" + Str(Obj[n]) + " not found");
        }
        Caption += "," + lookup.FieldByName("Title").AsString();
        lookup.Close();
        if (ViewID != 0) {
            lookup.SetSQL("select ViewID from KSN$TABLEVIEW where ParentView=:ViewID");
            lookup.ParamByName("ViewID").SetAsInteger(ViewID);
            lookup.ExecQuery();
            ViewID = lookup.Eof() ? 0 : lookup.FieldByName("ViewID").AsInteger();
            lookup.Close();
        }
        levelFields >>= 4;
    }
    m_levelFields = levelFields;
    // Later builds keep the Show flags as the view left them. The bits are 1 group, 2 title, 4
    // date and 8 number; e.g. levelFields 0x21 with one fixed object shifts to 0x2, so only the
    // title is shown.
    if (firstOpen) {
        ShowGroup = levelFields & 1;
        ShowTitle = levelFields & 2;
        ShowDate = levelFields & 4;
        ShowNumber = levelFields & 8;
    }
    std::string fields, order;
    int position = 0;
    // Appends one select column and, for an ordered one, its 1-based position to the order by
    // clause; with group, date and title shown the columns are 1, 2, 3 and the clause is " order
    // by 2, 3".
    auto field = [&](const std::string& f, bool ordered) {
        fields += (fields.empty() ? "" : ", ") + f;
        ++position;
        if (ordered)
            order += (order.empty() ? " order by " : ", ") + Str(position);
    };
    if (ShowGroup)
        field(TitleOf("O.GID", langId, "GRTITLE"), false);
    if (ShowDate)
        field("O.xDate OBJ_DATE", true);
    if (ShowNumber)
        field("O.Number NUMBER", true);
    if (ShowTitle)
        field(TitleOf("O.ID", langId, "TITLE"), true);
    // The always-present columns come last and unordered, so the position count stays right for
    // the columns before them; CUR_SUM is the opening amount plus the month's debit minus its
    // credit.
    field("M.XSUM+M.DEBIT-M.CREDIT CUR_SUM, M.QTY1+M.QD1-M.QC1 CUR_QTY1, M.QTY2+M.QD2-M.QC2 CUR_QTY2, M.OBJ, M.CNG, "
          "O.ID",
        false);
    Statement = "select " + fields +
        " from GETACCOUNTDETAILS(:ACCN,:FirstDate,:LastDate,:OBJ1,:OBJ2,:OBJ3) M left outer join KSN$OBJ O on "
        "O.ID=M.OBJ" +
        order;
}

// Takes the depth from the deepest non-zero object, which needs the contiguous path Build leaves,
// and reverses the path: Obj {10,20,0} gives depth 2 and inner {20,10,0}.
void TAccountDetailQuery::InnerPath(int inner[3]) const
{
    const int depth = Obj[2] ? 3 : Obj[1] ? 2 : Obj[0] ? 1 : 0;
    inner[0] = inner[1] = inner[2] = 0;
    for (int k = 0; k < depth; ++k)
        inner[k] = Obj[depth - 1 - k];
}

bool TAccountDetailQuery::RowPath(const TDetailRow* row, int& account, int path[3]) const
{
    if (!row)
        return false;
    if (ObjectMode()) {
        account = row->accn;
        const int object = Obj[0];
        // Object mode puts the row's outer objects first and the object innermost: for object 9,
        // obj2 5 and obj3 0 give {5,9,0}.
        if (row->obj2 && row->obj3) {
            path[0] = row->obj3, path[1] = row->obj2, path[2] = object;
        } else if (row->obj2) {
            path[0] = row->obj2, path[1] = object, path[2] = 0;
        } else {
            path[0] = object, path[1] = 0, path[2] = 0;
        }
        return true;
    }
    account = ACCN;
    // Only the first empty level after the fixed ones takes the row's object: with Obj {10,0,0}
    // and GID[1] set, a row with obj 33 gives path {10,33,0}.
    const bool onLevel[3] = {GID[0] != 0 && Obj[1] == 0, GID[1] != 0 && Obj[0] != 0 && Obj[2] == 0,
        GID[2] != 0 && Obj[1] != 0};
    for (int n = 0; n < 3; ++n)
        path[n] = Obj[n] ? Obj[n] : onLevel[n] ? row->obj : 0;
    return true;
}

bool TAccountDetailQuery::CanDrill() const
{
    if (ObjectMode())
        return true;
    // In account mode a deeper level must exist below the one listed: level 2 when nothing is
    // fixed, level 3 when only Obj[0] is; with two objects fixed the list is already on the last
    // level.
    return (Obj[0] == 0 && GID[1] != 0) || (Obj[0] != 0 && Obj[1] == 0 && GID[2] != 0);
}

bool TAccountDetailQuery::DrillTarget(db::TIBSQL& lookup, const TDetailRow& row, int& account, int path[3]) const
{
    if (!ObjectMode()) {
        if (!CanDrill())
            return false;
        return RowPath(&row, account, path);
    }
    // In object mode the depth comes from the row's own account, read by id; an account not found
    // reads as having no levels and gives false.
    lookup.Close();
    lookup.SetSQL("select GID2, GID3 from ACCOUNT where ID=" + Str(row.accn));
    lookup.ExecQuery();
    const int gid2 = lookup.Eof() ? 0 : lookup.Fields(0).AsInteger();
    const int gid3 = lookup.Eof() ? 0 : lookup.Fields(1).AsInteger();
    lookup.Close();
    account = row.accn;
    // A row without obj2 on an account with a second level has the object on level 1, so the next
    // window lists level 2 under it. A row without obj3 on a third-level account has obj2 outer
    // and the object on level 2: obj2 5 and object 9 lead to {5,9,0}.
    if (gid2 != 0 && row.obj2 == 0) {
        path[0] = Obj[0], path[1] = 0, path[2] = 0;
        return true;
    }
    if (gid3 != 0 && row.obj3 == 0) {
        path[0] = row.obj2, path[1] = Obj[0], path[2] = 0;
        return true;
    }
    return false;
}

bool TAccountDetailQuery::SetSummaryParams(db::TIBSQL& q, const TDetailRow& row) const
{
    q.ParamByName("START_DATE").SetAsDateTime(FirstDate());
    q.ParamByName("END_DATE").SetAsDateTime(LastDate());
    // OBJ1..OBJ3 are innermost first, like InnerPath: in account mode a row with obj 33 gives 33,
    // 20, 10 when Obj is {10,20,0}, and 33, 10, 0 when Obj is {10,0,0}.
    if (ObjectMode()) {
        q.ParamByName("ACCN").SetAsInteger(row.accn);
        q.ParamByName("OBJ1").SetAsInteger(Obj[0]);
        q.ParamByName("OBJ2").SetAsInteger(row.obj2);
        q.ParamByName("OBJ3").SetAsInteger(row.obj3);
    } else if (AccountWithoutLevels()) {
        q.ParamByName("ACCN").SetAsInteger(ACCN);
        for (const char* name : {"OBJ1", "OBJ2", "OBJ3"})
            q.ParamByName(name).SetAsInteger(0);
    } else {
        // In account mode a row without an object has no summary.
        if (row.obj == 0)
            return false;
        q.ParamByName("ACCN").SetAsInteger(ACCN);
        q.ParamByName("OBJ1").SetAsInteger(row.obj);
        q.ParamByName("OBJ2").SetAsInteger(Obj[1] ? Obj[1] : Obj[0]);
        q.ParamByName("OBJ3").SetAsInteger(Obj[1] ? Obj[0] : 0);
    }
    q.ParamByName("CNG").SetAsInteger(row.cng);
    return true;
}

} // namespace orv::accounting
