// The reading procedures: the object tree, and balances and turnovers.

#include "schema/tests/LedgerTest.h"

#include <gtest/gtest.h>

namespace orv::schema::test {
namespace {

// Each test gets a fresh session over the dialect's database.
class LedgerReadingTest : public LedgerDialectTest
{
protected:
    void SetUp() override
    {
        LedgerDialectTest::SetUp();
        m_s = std::make_unique<TLedgerSession>(Db());
    }
    void TearDown() override
    {
        // The session is reset first, so its destructor closes its statements and rolls back
        // before the base fixture's teardown runs.
        m_s.reset();
        SchemaTest::TearDown();
    }
    TLedgerSession& S() { return *m_s; }

private:
    std::unique_ptr<TLedgerSession> m_s;
};

// Spells a Row from a braced list, as Rows reads every column as a double.
Row R(std::initializer_list<double> values) { return Row(values); }

TEST_P(LedgerReadingTest, TossObjTurnsAnOuterFirstPathIntoTheStoredOrder)
{
    struct Case
    {
        const char* args;
        Row result;
    };
    // KSN$TOSSOBJ takes a path outer first and returns its depth and its objects innermost first.
    // A zero or null at the outer level gives depth 0, and a zero lower down cuts the path there.
    // For example 5, 7, 0 gives depth 2 with 7 then 5, and 5, 0, 8 drops the 8.
    const Case cases[] = {
        {"null, null, null", R({0, 0, 0, 0})},
        {"0, 7, 8", R({0, 0, 0, 0})},
        {"5, 0, 8", R({1, 5, 0, 0})},
        {"5, 7, 0", R({2, 7, 5, 0})},
        {"5, 7, 8", R({3, 8, 7, 5})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(S().Rows(std::string("execute procedure KSN$TOSSOBJ ") + c.args), std::vector<Row>{c.result});
    }
}

TEST_P(LedgerReadingTest, ObjectTreeProceduresFollowFoldersAndShortcuts)
{
    // root > top > mid > doc; elsewhere > far, with a shortcut to far in mid.
    int top = S().NewObject(0, true, "Top");
    int mid = S().NewObject(top, true, "Mid");
    int doc = S().NewObject(mid, false, "Doc");
    int elsewhere = S().NewObject(0, true, "Elsewhere");
    int far = S().NewObject(elsewhere, false, "Far");
    // The shortcut has no title and gets its target only through the update of LinkTo below.
    int link = S().NewObject(mid, false);
    S().Exec("update KSN$OBJ set LinkTo = ? where ID = ?", {Int(far), Int(link)});

    // lFound is 1 when obj lies in group's folder chain or is group itself. Group 0 takes every
    // object, and an unknown id gives 0. Shortcuts are not followed: far is not in top even though
    // mid holds a shortcut to it.
    auto inGroup = [&](int obj, int group) {
        return Id(S().Value("select lFound from Object_In_Group(?, ?)", {Int(obj), Int(group)}));
    };
    EXPECT_EQ(inGroup(doc, top), 1);
    EXPECT_EQ(inGroup(mid, mid), 1);
    EXPECT_EQ(inGroup(far, top), 0);
    EXPECT_EQ(inGroup(far, 0), 1);
    EXPECT_EQ(inGroup(999999, top), 0);

    // Ids are compared as doubles because Rows returns doubles.
    auto d = [](int v) { return static_cast<double>(v); };
    // The path runs from the folder down to the object, with POS counting down to 0 at the object.
    // FROMLINK marks the object reached through a shortcut.
    EXPECT_EQ(S().Rows("select POS, OBJID, FROMLINK from GET_SEARCH_PATH(?, ?)", {Int(doc), Int(top)}),
        (std::vector<Row>{R({2, d(top), 0}), R({1, d(mid), 0}), R({0, d(doc), 0})}));
    // An object outside the folder is found through its shortcut inside it.
    EXPECT_EQ(S().Rows("select POS, OBJID, FROMLINK from GET_SEARCH_PATH(?, ?)", {Int(far), Int(top)}),
        (std::vector<Row>{R({3, d(top), 0}), R({2, d(mid), 0}), R({1, d(link), 0}), R({0, d(far), 1})}));

    // With 1, only the folder mid comes back below top. With -1, the plain object doc comes too,
    // with ObjPOS 1 against mid's 0.
    EXPECT_EQ(S().Rows("select ID, ObjPOS, ObjLevel from GET_OBJECT_TREE(?, 1)", {Int(top)}),
        (std::vector<Row>{R({d(mid), 0, 0})}));
    EXPECT_EQ(S().Rows("select ID, ObjPOS, ObjLevel from GET_OBJECT_TREE(?, -1)", {Int(top)}),
        (std::vector<Row>{R({d(mid), 0, 0}), R({d(doc), 1, 0})}));

    // An object's view is its folder's; a shortcut's that of its target's folder.
    int view = Id(S().Value("select min(ViewID) from KSN$TABLEVIEW"));
    // Any existing view id serves; the test stops when the table has none.
    ASSERT_NE(view, 0);
    S().Exec("update KSN$GROUP set ViewID = ? where ID = ?", {Int(view), Int(elsewhere)});
    // The shortcut resolves to far and reports elsewhere's folder and view. doc's folder mid has
    // no view set, so its ViewID reads 0.
    EXPECT_EQ(S().Rows("select RealID, GID, FG, ViewID from KSN$GetObjView(?)", {Int(link)}),
        (std::vector<Row>{R({d(far), d(elsewhere), 0, d(view)})}));
    EXPECT_EQ(S().Rows("select RealID, GID, FG, ViewID from KSN$GetObjView(?)", {Int(doc)}),
        (std::vector<Row>{R({d(doc), d(mid), 0, 0})}));
}

TEST_P(LedgerReadingTest, ExpandNodeShowsAccountsWithTheirLedgerAndCode)
{
    TChart c = BuildChart(S());
    // Text gives "" when the procedure yields no row for the account, so an empty title means the
    // account is not listed. titles(mode) collects A0 to A3 in order.
    auto titles = [&](int mode) {
        std::vector<std::string> out;
        for (int i = 0; i < 4; ++i)
            out.push_back(S().Text("select TITLE from ksn$expand_node(?, 0, ?) where ID = ?",
                {Int(c.accFolder), Int(mode), Int(c.accounts[static_cast<size_t>(i)].id)}));
        return out;
    };
    // Accounts show only under a master 'ACCOUNT'.
    EXPECT_EQ(titles(1), (std::vector<std::string>{"", "", "", ""}));
    S().Exec("update KSN$GROUP set GROUP_MASTER = 'ACCOUNT' where ID in (select ID from ACCOUNT)");
    // Only A0 gets a translated title, so only its mode-0 title differs from its code.
    S().Exec("execute procedure KSN$UPDATE_TRANSLATE ?, 0, 'Cash'", {Int(c.accounts[0].id)});
    EXPECT_EQ(titles(1), (std::vector<std::string>{"A0", "A1", "A2", "A3"}));
    // Mode 0 joins the account code and its translated title with a comma.
    EXPECT_EQ(titles(0)[0], "A0,Cash");
    // RID of a listed account is the ledger that owns it.
    EXPECT_EQ(Id(S().Value("select RID from ksn$expand_node(?, 0, 1) where ID = ?", {Int(c.accFolder), Int(c.accounts[1].id)})),
        c.ledger);
}

TEST_P(LedgerReadingTest, BalancesAndTurnoversReadFromSnapshotsAndDays)
{
    TChart c = BuildChart(S());
    // A2 is debited against A0 on goods g0 (level 1) and store s0 (level 2) with consignment
    // cng[0]. The Feb 1 snapshot date splits the Jan 20, Feb 1 and Feb 10 entries.
    const int a2 = c.accounts[2].id, a0 = c.accounts[0].id;
    const int g0 = c.objects[0][0], g1 = c.objects[0][1], s0 = c.objects[1][0];
    const int feb1 = DayOf(2026, 2, 1), feb10 = DayOf(2026, 2, 10);
    S().Exec("insert into DateRange (xDate, RID) values (?, ?)", {Day(feb1), Int(c.ledger)});
    int doc = S().NewObject(c.docFolder, false);
    // Each call stages one line of the current doc. Cents are exact, and qty is in thousandths, 1
    // unit by default.
    auto stage = [&](int date, int obj1, std::int64_t cents, std::int64_t qty = 1000) {
        S().Exec("insert into KSN$TRN (ObjID, xDate, IsAuto, DR, OD1, OD2, CD, QD1, CR, xSum) "
                 "values (?, ?, 0, ?, ?, ?, ?, ?, ?, ?)",
            {Int(doc), Day(date), Int(a2), Int(obj1), Int(s0), Int(c.cng[0]), Milli(qty), Int(a0), Cents(cents)});
    };
    stage(DayOf(2026, 1, 20), g0, 1000);
    stage(feb1, g0, 300);
    stage(feb10, g0, 50);
    S().Exec("execute procedure KSN$ApplyTRN ?", {Int(doc)});
    // Goods 1: two documents of one day that cancel; the day's rows stay at
    // zero while their entries are there.
    doc = S().NewObject(c.docFolder, false);
    stage(DayOf(2026, 2, 5), g1, 200);
    S().Exec("execute procedure KSN$ApplyTRN ?", {Int(doc)});
    doc = S().NewObject(c.docFolder, false);
    stage(DayOf(2026, 2, 5), g1, -200, -1000);
    S().Exec("execute procedure KSN$ApplyTRN ?", {Int(doc)});
    // Detail and TRO keys hold the path innermost first, so goods 1 sits in Obj2 of the level-2
    // row. That row stays in TRO with zero debit.
    ASSERT_EQ(Id(S().Value("select count(*) from TRO where Obj2 = ? and Debit = 0", {Int(g1)})), 1);

    auto amount = [&](int date, int o1, int o2 = 0, int o3 = 0, int cng = 0) {
        return AsCents(S().Value("select xSum from GetDetailAmount(?, ?, ?, ?, ?, ?)",
            {Int(a2), Day(date), Int(o1), Int(o2), Int(o3), Int(cng)}));
    };
    // At a snapshot date itself: the snapshot alone, without that day's entry.
    EXPECT_EQ(amount(feb1, 0), 1000);
    // The day after the snapshot adds Feb 1's entry: 1000 + 300 = 1300 cents.
    EXPECT_EQ(amount(feb1 + 1, 0), 1300);
    // With o1 = g0 the level-1 row is read: 1000 + 300 + 50 after Feb 10.
    EXPECT_EQ(amount(feb10 + 1, g0), 1350);
    // The level-2 row is addressed store then goods and carries the consignment. Without it, on
    // the next line, no row matches and 0 is read.
    EXPECT_EQ(amount(feb10 + 1, s0, g0, 0, c.cng[0]), 1350);
    EXPECT_EQ(amount(feb10 + 1, s0, g0), 0);
    // Objects beyond the account's levels are not part of the path.
    EXPECT_EQ(amount(feb10 + 1, s0, g0, 12345, c.cng[0]), 1350);

    // Both bounds count: Feb 1's 3.00 and Feb 10's 0.50 make a debit of 3.5.
    EXPECT_EQ(S().Rows("select DR, CR from GetTurnOver(?, ?, ?, 0, null, null, null)", {Int(a2), Day(feb1), Day(feb10)}),
        (std::vector<Row>{R({3.5, 0})}));

    // Period February.
    auto d = [](int v) { return static_cast<double>(v); };
    // For February by level 1: the opening is 10.00 with quantity 1 from Jan 20, and the debit is
    // 3.50 with quantity 2 within the month. Goods 1 nets to zero and is not listed.
    EXPECT_EQ(S().Rows("select Obj, Cng, xSum, Qty1, Debit, QD1, Credit from GetAccountDetails(?, ?, ?, 0, 0, 0)",
                  {Int(a2), Day(feb1), Day(DayOf(2026, 2, 28))}),
        (std::vector<Row>{R({d(g0), 0, 10, 1, 3.5, 2, 0})}));
    // With g0 as the parent, its level-2 store is listed with the consignment.
    EXPECT_EQ(S().Rows("select Obj, Cng, xSum, Debit from GetAccountDetails(?, ?, ?, ?, 0, 0)",
                  {Int(a2), Day(feb1), Day(DayOf(2026, 2, 28)), Int(g0)}),
        (std::vector<Row>{R({d(s0), d(c.cng[0]), 10, 3.5})}));
    // Below goods 1 the store is used, but zero throughout, and left out.
    EXPECT_EQ(S().Rows("select Obj, Cng from GetUsedObjects(?, ?, ?, ?, 0, 0)",
                  {Int(a2), Day(feb1), Day(DayOf(2026, 2, 28)), Int(g1)}),
        (std::vector<Row>{R({d(s0), d(c.cng[0])})}));
    EXPECT_EQ(S().Rows("select Obj from GetAccountDetails(?, ?, ?, ?, 0, 0)",
                  {Int(a2), Day(feb1), Day(DayOf(2026, 2, 28)), Int(g1)}),
        std::vector<Row>{});

    // The accounts in which an object stands as the deepest of a path.
    EXPECT_EQ(S().Rows("select ACCN, Obj2, Obj3, Cng from GetUsedAccounts(?, ?, ?, ?) order by 1",
                  {Int(c.ledger), Int(s0), Day(feb1), Day(DayOf(2026, 2, 28))}),
        (std::vector<Row>{R({d(a2), d(g0), 0, d(c.cng[0])}), R({d(a2), d(g1), 0, d(c.cng[0])})}));
}

// Every test runs once per dialect, 3 and 1, and DialectName names each run.
INSTANTIATE_TEST_SUITE_P(Dialects, LedgerReadingTest, ::testing::Values(3, 1),
    DialectName);

} // namespace
} // namespace orv::schema::test
