#pragma once

// What the account detail view lists and where its rows lead, free of any
// window: in account mode the objects of an account's next analytic level
// under a fixed path, with their balances of a month; in object mode the
// accounts in which one object is used. Builds the list's statement, the
// summary's statement, each row's analytic path and the drill-down target.

#include <string>

namespace orv::platform::db {
class TIBSQL;
}

namespace orv::accounting {

inline constexpr int kDetailLevelFields = 1638;

// A row of the list as the view reads it (absent columns read as 0).
struct TDetailRow
{
    int accn = 0;   // object mode only
    int obj = 0;
    int obj2 = 0, obj3 = 0;  // object mode: the outer path objects
    int cng = 0;
};

class TAccountDetailQuery
{
public:
    // The request: ledger, work date, account (0: object mode) and path
    // (outermost first; object mode: obj[0] is the object).
    int RID = 0;
    double Date = 0;
    int ACCN = 0;
    int Obj[3] = {0, 0, 0};

    // The View choices; taken from the account's level fields on the first
    // build, kept by later ones.
    bool ShowGroup = false, ShowTitle = true, ShowDate = true, ShowNumber = false;

    // Read from the account.
    int Flags = 0;
    int GID[3] = {0, 0, 0};
    int ViewID = 0;
    bool ObjectMode() const { return ACCN == 0; }
    // An account without levels lists no rows: its balance is the account's
    // own, which the summary and the footer show instead.
    bool AccountWithoutLevels() const { return !ObjectMode() && GID[0] == 0; }

    // Looks the account (or object) up on lookup, makes the path
    // contiguous, builds Caption and Statement. Errors: "Account %d not
    // found", "Object on level %d\r%d not found", "Object %d not found".
    void Build(platform::db::TIBSQL& lookup, int langId, bool firstOpen);
    std::string Caption;
    std::string Statement;
    // Sets the statement's parameters (month bounds, account, path) on a
    // statement or a data set.
    template <class Q>
    void SetParams(Q& q) const
    {
        q.ParamByName("FirstDate").SetAsDateTime(FirstDate());
        q.ParamByName("LastDate").SetAsDateTime(LastDate());
        if (ObjectMode()) {
            q.ParamByName("OBJ").SetAsInteger(Obj[0]);
            q.ParamByName("RID").SetAsInteger(RID);
            q.ParamByName("AfterDate").SetAsDateTime(LastDate() + 1);
            return;
        }
        int inner[3];
        InnerPath(inner);
        q.ParamByName("ACCN").SetAsInteger(ACCN);
        q.ParamByName("OBJ1").SetAsInteger(inner[0]);
        q.ParamByName("OBJ2").SetAsInteger(inner[1]);
        q.ParamByName("OBJ3").SetAsInteger(inner[2]);
    }
    // The fixed path innermost first, as the balance tables key it.
    void InnerPath(int inner[3]) const;

    // The account and outer-first path of a row; false on an empty list.
    bool RowPath(const TDetailRow* row, int& account, int path[3]) const;
    // "Detail" is possible below the rows (a non-empty list).
    bool CanDrill() const;
    // Where "Detail" on a row leads: the account and path of the next
    // window; false when there is no deeper level.
    bool DrillTarget(platform::db::TIBSQL& lookup, const TDetailRow& row, int& account, int path[3]) const;

    // The summary of a row: opening balance, turnovers and quantities of
    // the month; false when the row has none (account mode, no object).
    static const char* const kSummary;
    bool SetSummaryParams(platform::db::TIBSQL& q, const TDetailRow& row) const;

    double FirstDate() const;
    double LastDate() const;

private:
    void BuildObjectStatement(int langId);
    void BuildAccountStatement(platform::db::TIBSQL& lookup, int langId, bool firstOpen);
    int m_levelFields = kDetailLevelFields;
};

} // namespace orv::accounting
