// The ledger triggers and posting procedures on their main paths and the
// edge cases that matter, in both dialects.

#include "schema/tests/LedgerTest.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orv::schema::test {
namespace {

// Each test starts from a committed chart in a fresh session. jan10 to feb15 are the day numbers
// the tests post and snapshot on.
class LedgerTriggersTest : public LedgerDialectTest
{
protected:
    void SetUp() override
    {
        LedgerDialectTest::SetUp();
        m_s = std::make_unique<TLedgerSession>(Db());
        c = BuildChart(*m_s);
    }
    void TearDown() override
    {
        m_s.reset();
        SchemaTest::TearDown();
    }
    TLedgerSession& S() { return *m_s; }
    int Acc(int i) const { return c.accounts[static_cast<size_t>(i)].id; }
    int Obj(int level, int i) const { return c.objects[level][static_cast<size_t>(i)]; }

    // Stages one entry of doc: A1 (level-1 object) against A0.
    void Stage(int doc, int date, std::int64_t cents, int obj1, int isAuto = 0)
    {
        // Writes to staging only. Post runs KSN$ApplyTRN for the document before TRN, TRO and
        // Detail change.
        S().Exec("insert into KSN$TRN (ObjID, xDate, IsAuto, DR, OD1, CR, xSum, QD1) values (?, ?, ?, ?, ?, ?, ?, ?)",
            {Int(doc), Day(date), Int(isAuto), Int(Acc(1)), Int(obj1), Int(Acc(0)), Cents(cents), Milli(1000)});
    }
    void Post(int doc) { S().Exec("execute procedure KSN$ApplyTRN ?", {Int(doc)}); }
    // Balance of a row at the start of date, through the reading procedure.
    std::int64_t Balance(int acc, int date, int o1 = 0, int o2 = 0, int o3 = 0, int cng = 0)
    {
        return AsCents(S().Value("select xSum from GetDetailAmount(?, ?, ?, ?, ?, ?)",
            {Int(acc), Day(date), Int(o1), Int(o2), Int(o3), Int(cng)}));
    }
    std::int64_t Snapshot(int acc, int date, int o1 = 0, int o2 = 0, int o3 = 0, int cng = 0)
    {
        // Reads the stored Detail row directly. When no such row exists Value yields 0, so a
        // missing row and a zero balance look alike.
        return AsCents(S().Value("select xSum from Detail where ACCN = ? and xDate = ? and Obj1 = ? and Obj2 = ? and "
                               "Obj3 = ? and CNG = ?",
            {Int(acc), Day(date), Int(o1), Int(o2), Int(o3), Int(cng)}));
    }
    int Count(const std::string& sql, const std::vector<P>& params = {}) { return Id(S().Value(sql, params)); }
    std::vector<Row> Balances()
    {
        // Ordered by date and the full row key, so two dumps compare row by row.
        return S().Rows("select xDate, ACCN, Obj1, Obj2, Obj3, CNG, xSum, Qty1, Qty2 from Detail order by 1, 2, 3, 4, 5, 6");
    }
    std::vector<Row> Turnovers()
    {
        return S().Rows("select xDate, ACCN, Obj1, Obj2, Obj3, CNG, Debit, Credit, QD1, QC1 from TRO order by 1, 2, 3, 4, 5, 6");
    }

    TChart c;
    const int jan10 = DayOf(2026, 1, 10);
    const int jan20 = DayOf(2026, 1, 20);
    const int feb1 = DayOf(2026, 2, 1);
    const int feb15 = DayOf(2026, 2, 15);

private:
    std::unique_ptr<TLedgerSession> m_s;
};

TEST_P(LedgerTriggersTest, NewLedgerStartsWithItsFirstSnapshotDateAndAccountsWithoutRows)
{
    std::vector<Row> dates = S().Rows("select xDate, NextDate from DateRange where RID = ?", {Int(c.ledger)});
    ASSERT_EQ(dates.size(), 1u);
    // A new ledger's chain holds one date, 1 January 1900, with NextDate 0 as the end of the
    // chain.
    EXPECT_EQ(Id(dates[0][0]), DayOf(1900, 1, 1));
    EXPECT_EQ(dates[0][1], 0);
    // Accounts are folder objects in their folder and own no snapshot rows yet.
    EXPECT_EQ(Count("select count(*) from KSN$OBJ where ID = ? and FG = 1 and GID = ?", {Int(Acc(1)), Int(c.accFolder)}), 1);
    EXPECT_EQ(Count("select count(*) from Detail"), 0);

    int doc = S().NewObject(c.docFolder, false);
    Stage(doc, jan10, 1500, Obj(0, 0));
    Post(doc);
    // The Jan 10 entry comes after the only snapshot date and adds nothing to it.
    EXPECT_EQ(Snapshot(Acc(1), DayOf(1900, 1, 1)), 0);
    S().Exec("insert into DateRange (xDate, RID) values (?, ?)", {Day(feb1), Int(c.ledger)});
    // A later date takes the earlier snapshot plus the turnover in between: 0 + 1500 for A1, and
    // -1500 for the credited A0.
    EXPECT_EQ(Snapshot(Acc(1), feb1), 1500);
    EXPECT_EQ(Snapshot(Acc(1), feb1, Obj(0, 0)), 1500);
    EXPECT_EQ(Snapshot(Acc(0), feb1), -1500);
}

TEST_P(LedgerTriggersTest, AccountInAShortcutFolderStandsInTheRealFolder)
{
    int shortcut = S().NewObject(0, true);
    S().Exec("update KSN$OBJ set LinkTo = ? where ID = ?", {Int(c.accFolder), Int(shortcut)});
    const int none[3] = {0, 0, 0};
    int acc = NewAccount(S(), c.ledger, shortcut, "B1", none, 0, -1);
    EXPECT_EQ(Count("select GID from ACCOUNT where ID = ?", {Int(acc)}), c.accFolder);
    EXPECT_EQ(Count("select GID from KSN$OBJ where ID = ?", {Int(acc)}), c.accFolder);
    // Moving the account moves its object; deleting it deletes the object.
    S().Exec("update ACCOUNT set GID = ? where ID = ?", {Int(c.closedFolder), Int(acc)});
    EXPECT_EQ(Count("select GID from KSN$OBJ where ID = ?", {Int(acc)}), c.closedFolder);
    S().Exec("delete from ACCOUNT where ID = ?", {Int(acc)});
    EXPECT_EQ(Count("select count(*) from KSN$OBJ where ID = ?", {Int(acc)}), 0);
}

TEST_P(LedgerTriggersTest, NewSnapshotDateTakesItsRowsFromItsNeighbours)
{
    // A second ledger whose chain must not move.
    int other = NewLedger(S(), c.currency, "Other");
    S().Exec("insert into DateRange (xDate, RID) values (?, ?)", {Day(feb15), Int(other)});
    S().Exec("insert into DateRange (xDate, RID) values (?, ?)", {Day(feb15), Int(c.ledger)});
    int doc = S().NewObject(c.docFolder, false);
    Stage(doc, jan10, 1000, Obj(0, 0));
    Stage(doc, jan20, 250, Obj(0, 1));
    Post(doc);
    // Feb 15 sums both January entries: 1000 + 250.
    ASSERT_EQ(Snapshot(Acc(1), feb15), 1250);

    // Between two dates: the earlier snapshot plus the turnover up to the day before.
    S().Exec("insert into DateRange (xDate, RID) values (?, ?)", {Day(jan20), Int(c.ledger)});
    // Jan 20's own entry is left out, so only 1000 is counted, and object 1 gets no row on that
    // date.
    EXPECT_EQ(Snapshot(Acc(1), jan20), 1000);
    EXPECT_EQ(Snapshot(Acc(1), jan20, Obj(0, 0)), 1000);
    EXPECT_EQ(Count("select count(*) from Detail where xDate = ? and Obj1 = ?", {Day(jan20), Int(Obj(0, 1))}), 0);
    // Before all others: the first snapshot minus the turnover in between.
    S().Exec("insert into DateRange (xDate, RID) values (?, ?)", {Day(DayOf(1899, 6, 1)), Int(c.ledger)});
    // Jan 10 falls between 1 January 1900 and Jan 20 and takes the earlier 0, as no entry lies
    // before the day.
    S().Exec("insert into DateRange (xDate, RID) values (?, ?)", {Day(jan10), Int(c.ledger)});
    EXPECT_EQ(Snapshot(Acc(1), jan10), 0);
    // A0 mirrors A1 on Jan 20: -1000.
    EXPECT_EQ(Snapshot(Acc(0), jan20), -1000);

    std::vector<Row> chain = S().Rows("select xDate, NextDate from DateRange where RID = ? order by 1", {Int(c.ledger)});
    // The five dates are 1899-06-01, 1900-01-01, Jan 10, Jan 20 and Feb 15. Each NextDate must
    // point at the next date, and the last at 0.
    ASSERT_EQ(chain.size(), 5u);
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        EXPECT_EQ(Id(chain[i][1]), Id(chain[i + 1][0]));
    EXPECT_EQ(chain.back()[1], 0);
    std::vector<Row> otherChain = S().Rows("select xDate, NextDate from DateRange where RID = ? order by 1", {Int(other)});
    ASSERT_EQ(otherChain.size(), 2u);
    // The other ledger keeps its own chain of 1900-01-01 then Feb 15.
    EXPECT_EQ(Id(otherChain[0][1]), feb15);

    // Deleting a date takes its rows and closes the chain over it.
    S().Exec("delete from DateRange where RID = ? and xDate = ?", {Int(c.ledger), Day(jan20)});
    EXPECT_EQ(Count("select count(*) from Detail where xDate = ?", {Day(jan20)}), 0);
    // Jan 10 now links straight to Feb 15.
    EXPECT_EQ(Count("select NextDate from DateRange where RID = ? and xDate = ?", {Int(c.ledger), Day(jan10)}), feb15);
}

TEST_P(LedgerTriggersTest, LockedLedgerLeavesBalancesAloneAndStillClearsTheMark)
{
    S().Exec("insert into DateRange (xDate, RID) values (?, ?)", {Day(feb1), Int(c.ledger)});
    int doc = S().NewObject(c.docFolder, false);
    Stage(doc, jan10, 1000, Obj(0, 0), 1);
    Post(doc);
    // Rows taken before the lock, to compare after the changes.
    std::vector<Row> detail = Balances(), tro = Turnovers();

    // With LOCK_ACCN set, the insert, update and delete below must leave Detail and TRO as they
    // were.
    S().Exec("update KSN$REFLECTION set LOCK_ACCN = 1 where ID = ?", {Int(c.ledger)});
    S().Exec("insert into TRN (ObjID, xDate, RID, IsAuto, DR, OD1, CR, xSum) values (?, ?, ?, 5, ?, ?, ?, ?)",
        {Int(doc), Day(jan20), Int(c.ledger), Int(Acc(1)), Int(Obj(0, 1)), Int(Acc(0)), Cents(700)});
    EXPECT_EQ(Count("select IsAuto from TRN where xDate = ?", {Day(jan20)}), 1);
    S().Exec("update TRN set xSum = 900, IsAuto = 5 where xDate = ?", {Day(jan10)});
    EXPECT_EQ(Count("select IsAuto from TRN where xDate = ?", {Day(jan10)}), 1);
    S().Exec("delete from TRN where xDate = ?", {Day(jan10)});
    EXPECT_EQ(Balances(), detail);
    EXPECT_EQ(Turnovers(), tro);
}

TEST_P(LedgerTriggersTest, UpdateWithUnchangedValuesKeepsBalances)
{
    S().Exec("insert into DateRange (xDate, RID) values (?, ?)", {Day(feb1), Int(c.ledger)});
    int doc = S().NewObject(c.docFolder, false);
    Stage(doc, jan10, 1000, Obj(0, 0));
    Post(doc);
    std::vector<Row> detail = Balances(), tro = Turnovers();
    // Setting xSum to itself must leave every row as it was.
    S().Exec("update TRN set xSum = xSum where ObjID = ?", {Int(doc)});
    EXPECT_EQ(Balances(), detail);
    EXPECT_EQ(Turnovers(), tro);
    // Moving the entry to another day moves its turnover.
    S().Exec("update TRN set xDate = ? where ObjID = ?", {Day(jan20), Int(doc)});
    // Feb 1 still holds 1000, since Jan 20 also lies before it.
    EXPECT_EQ(Snapshot(Acc(1), feb1), 1000);
    // Any Jan 10 row left has zero debit.
    EXPECT_EQ(Count("select count(*) from TRO where xDate = ? and Debit <> 0", {Day(jan10)}), 0);
    // On Jan 20 A1 has two rows: the account total and the level-1 object row.
    EXPECT_EQ(Count("select count(*) from TRO where xDate = ? and ACCN = ?", {Day(jan20), Int(Acc(1))}), 2);
}

TEST_P(LedgerTriggersTest, StagingMergesDeltasIntoPostedEntries)
{
    int doc = S().NewObject(c.docFolder, false);
    // +5 and -5 of one entry: nothing is posted.
    Stage(doc, jan10, 500, Obj(0, 0));
    Stage(doc, jan10, -500, Obj(0, 0));
    // The negative line gets a negative quantity too, so the sums and quantities both cancel.
    S().Exec("update KSN$TRN set QD1 = -QD1 where xSum < 0");
    // KSN$ApplyTRNX returns how many TRN rows it inserted, updated and deleted. A line that nets
    // to zero posts nothing.
    std::vector<Row> counts = S().Rows("select cnt_insert, cnt_update, cnt_delete from KSN$ApplyTRNX(?)", {Int(doc)});
    EXPECT_EQ(counts, (std::vector<Row>{{0, 0, 0}}));
    EXPECT_EQ(Count("select count(*) from TRN"), 0);

    Stage(doc, jan10, 500, Obj(0, 0));
    Stage(doc, jan10, 300, Obj(0, 0));
    Stage(doc, jan10, 200, Obj(0, 1));
    counts = S().Rows("select cnt_insert, cnt_update, cnt_delete from KSN$ApplyTRNX(?)", {Int(doc)});
    // Lines with equal keys merge: 500 + 300 on object 0 and 200 on object 1 give two inserts.
    EXPECT_EQ(counts, (std::vector<Row>{{2, 0, 0}}));
    // Applying empties the document's staging.
    EXPECT_EQ(Count("select count(*) from KSN$TRN"), 0);
    EXPECT_EQ(AsCents(S().Value("select xSum from TRN where OD1 = ?", {Int(Obj(0, 0))})), 800);

    // A delta that cancels an entry deletes it; its day's total turnover
    // stays (at its remaining sums) while another entry of that day is left.
    Stage(doc, jan10, -800, Obj(0, 0));
    // Only the -800 line is staged at this point. The posted object-0 line holds quantity 2, from
    // two lines of 1 each, so -2 cancels it in full.
    S().Exec("update KSN$TRN set QD1 = -2 where ObjID = ?", {Int(doc)});
    Stage(doc, jan10, 100, Obj(0, 1));
    counts = S().Rows("select cnt_insert, cnt_update, cnt_delete from KSN$ApplyTRNX(?)", {Int(doc)});
    // Object 0's entry is deleted, and object 1's is updated to 200 + 100.
    EXPECT_EQ(counts, (std::vector<Row>{{0, 1, 1}}));
    EXPECT_EQ(Count("select count(*) from TRN"), 1);
    EXPECT_EQ(Count("select count(*) from TRO where Obj1 = ?", {Int(Obj(0, 0))}), 0);
    // A1's day total now holds only object 1's 300.
    EXPECT_EQ(AsCents(S().Value("select Debit from TRO where ACCN = ? and Obj1 = 0", {Int(Acc(1))})), 300);
    // The last entry gone, the day's rows go too.
    S().Exec("delete from TRN where ObjID = ?", {Int(doc)});
    EXPECT_EQ(Count("select count(*) from TRO"), 0);
}

TEST_P(LedgerTriggersTest, EntryNormalisationFollowsTheAccount)
{
    int doc = S().NewObject(c.docFolder, false);
    // A2: levels 1-2, consignments, both quantities, level 2 may stay empty.
    S().Exec("insert into KSN$TRN (ObjID, xDate, IsAuto, DR, OD1, OD2, OD3, CD, QD1, QD2, CR, OC1, OC2, OC3, CC, QC1, "
             "QC2, xSum) values (?, ?, 5, ?, ?, 0, ?, ?, 2, 3, ?, ?, ?, ?, ?, 4, 5, 10)",
        {Int(doc), Day(jan10), Int(Acc(2)), Int(Obj(0, 0)), Int(Obj(2, 0)), Int(c.cng[1]), Int(Acc(1)), Int(Obj(0, 1)),
            Int(Obj(1, 0)), Int(Obj(2, 1)), Int(c.cng[0])});
    // Staging normalises the line. RID gets the ledger and IsAuto 5 becomes 1. The empty level-2
    // debit object becomes 1. Objects, consignments and quantities beyond what each account allows
    // are zeroed, such as OD3 on A2, and OC2, CC and QC2 on A1.
    std::vector<Row> rows = S().Rows(
        "select RID, IsAuto, OD1, OD2, OD3, CD, QD1, QD2, OC1, OC2, OC3, CC, QC1, QC2 from KSN$TRN");
    ASSERT_EQ(rows.size(), 1u);
    Row want = {static_cast<double>(c.ledger), 1, static_cast<double>(Obj(0, 0)), 1, 0, static_cast<double>(c.cng[1]), 2, 3,
        static_cast<double>(Obj(0, 1)), 0, 0, 0, 4, 0};
    EXPECT_EQ(rows[0], want);
    Post(doc);
    // The consignment stands only on the deepest level of the path.
    std::vector<Row> tro = S().Rows(
        "select Obj1, Obj2, Obj3, CNG from TRO where ACCN = ? order by 1, 2, 3, 4", {Int(Acc(2))});
    std::vector<Row> wantTro = {{0, 0, 0, 0}, {1, static_cast<double>(Obj(0, 0)), 0, static_cast<double>(c.cng[1])},
        {static_cast<double>(Obj(0, 0)), 0, 0, 0}};
    std::sort(wantTro.begin(), wantTro.end());
    EXPECT_EQ(tro, wantTro);
}

struct TRefusal
{
    const char* name;
    const char* sql;
    const char* message;
};

TEST_P(LedgerTriggersTest, RefusedEntriesAndBalancesLeaveNothingBehind)
{
    int doc = S().NewObject(c.docFolder, false);
    // The shortcut to goods 0, the subfolder and a consignment of another kind (type 0) feed the
    // refusals below.
    int shortcut = S().NewObject(c.levelFolder[0], false);
    S().Exec("update KSN$OBJ set LinkTo = ? where ID = ?", {Int(Obj(0, 0)), Int(shortcut)});
    int folder = S().NewObject(c.levelFolder[0], true, "Sub goods");
    int defaultCng = Id(S().Value("select gen_id(KSN$gen_CNG, 1) from rdb$database"));
    S().Exec("insert into CNG (ID, CNG_Type, Title) values (?, 0, 'other kind')", {Int(defaultCng)});
    // One valid staged line is committed, so staging must still count 1 after every refusal.
    S().Exec("insert into KSN$TRN (ObjID, xDate, IsAuto, DR, OD1, CR, xSum) values (?, ?, 0, ?, ?, ?, 100)",
        {Int(doc), Day(jan10), Int(Acc(1)), Int(Obj(0, 0)), Int(Acc(0))});
    S().Commit();
    const int march = DayOf(2026, 3, 10);
    const std::string d = std::to_string(doc), a1 = std::to_string(Acc(1)), a0 = std::to_string(Acc(0)),
                      a2 = std::to_string(Acc(2)), a3 = std::to_string(Acc(3)), a4 = std::to_string(Acc(4)),
                      r = std::to_string(c.ledger);
    auto o = [&](int level, int i) { return std::to_string(Obj(level, i)); };
    const std::string stage = "insert into KSN$TRN (ObjID, xDate, IsAuto, DR, OD1, OD2, OD3, CD, CR, OC1, xSum) values (" + d;
    const std::string post = "insert into TRN (ObjID, xDate, RID, IsAuto, DR, OD1, CR, OC1, xSum) values (" + d;
    const std::string jan = ", '2026-01-12', ", mar = ", '2026-03-10', ";
    // Each case pairs a statement with a fragment its error message must contain. They cover
    // missing levels on A3, a foreign consignment kind on A2, a bad IsAuto, a shortcut or folder
    // as an object, and a March posting to A4.
    std::vector<std::pair<std::string, std::string>> cases = {
        {stage + jan + "0, " + a3 + ", " + o(0, 0) + ", 0, " + o(2, 0) + ", 0, " + a0 + ", 0, 1)",
            "Unassigned level 2 detail of Account  A3"},
        {stage + jan + "0, " + a3 + ", 0, " + o(1, 0) + ", " + o(2, 0) + ", 0, " + a0 + ", 0, 1)",
            "Unassigned level 1 detail of Account A3"},
        {stage + jan + "0, " + a2 + ", " + o(0, 0) + ", 0, 0, " + std::to_string(defaultCng) + ", " + a0 + ", 0, 1)",
            "Unsupported Consignment type in Account \"A2\""},
        {stage + jan + "2, " + a1 + ", " + o(0, 0) + ", 0, 0, 0, " + a0 + ", 0, 1)", "ISAUTO"},
        {post + jan + r + ", 0, " + a1 + ", " + std::to_string(shortcut) + ", " + a0 + ", 0, 1)",
            "Cannot store object link level 1 to detail of Account \"A1\""},
        {post + jan + r + ", 0, " + a1 + ", " + std::to_string(folder) + ", " + a0 + ", 0, 1)",
            "Can not store group\"Sub goods\" to Account \"A1\""},
        {post + mar + r + ", 0, " + a1 + ", " + o(0, 0) + ", " + a4 + ", " + o(0, 1) + ", 1)",
            "Access denied on Account \"A4\""},
        {"execute procedure KSN$ChangeBalance " + a1 + ", " + std::to_string(shortcut) + ", 0, 0, 0, 0, 0, 1",
            "Cannot store object link to detail of Account \"A1\""},
        {"execute procedure KSN$ChangeBalance " + a1 + ", " + std::to_string(folder) + ", 0, 0, 0, 0, 0, 1",
            "Cannot store group to Account A1"},
        {"execute procedure KSN$ChangeBalance " + a3 + ", " + o(0, 0) + ", 0, " + o(2, 0) + ", 0, 0, 0, 1",
            "Unassigned level 2 detail of Account A3"},
        {"execute procedure KSN$ChangeBalance " + a2 + ", " + o(0, 0) + ", 0, 0, " + std::to_string(defaultCng) +
                ", 0, 0, 1",
            "Unassigned Consignment of Account \"A2\""},
    };
    std::vector<Row> before = Balances(), tro = Turnovers();
    for (auto& [sql, message] : cases) {
        SCOPED_TRACE(sql);
        std::string error = ExecError(sql);
        // find only checks for the fragment, so the text around the message may vary.
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
    EXPECT_EQ(Balances(), before);
    EXPECT_EQ(Turnovers(), tro);
    EXPECT_EQ(Count("select count(*) from KSN$TRN"), 1);

    // The closed period also refuses the staged document as a whole.
    S().Exec("insert into KSN$TRN (ObjID, xDate, IsAuto, DR, OD1, CR, OC1, xSum) values (?, ?, 0, ?, ?, ?, ?, 100)",
        {Int(doc), Day(march), Int(Acc(1)), Int(Obj(0, 0)), Int(Acc(4)), Int(Obj(0, 0))});
    // The whole document is refused. Neither the valid January line nor the March one reaches TRN,
    // and both stay staged.
    EXPECT_NE(S().Error("execute procedure KSN$ApplyTRN ?", {Int(doc)}).find("Access denied on Account \"A4\""),
        std::string::npos);
    EXPECT_EQ(Count("select count(*) from TRN"), 0);
    EXPECT_EQ(Count("select count(*) from KSN$TRN"), 2);
}

TEST_P(LedgerTriggersTest, LinksSkipOnlyTheLevelsThatCancelWithinOneAccount)
{
    S().Exec("insert into DateRange (xDate, RID) values (?, ?)", {Day(feb1), Int(c.ledger)});
    int doc = S().NewObject(c.docFolder, false);
    // Goods 0 in store 0 move to store 1 within A2: only level 2 changes.
    S().Exec("insert into TRN (ObjID, xDate, RID, IsAuto, DR, OD1, OD2, CR, OC1, OC2, xSum, QD1, QC1) "
             "values (?, ?, ?, 2, ?, ?, ?, ?, ?, ?, 40, 3, 3)",
        {Int(doc), Day(jan10), Int(c.ledger), Int(Acc(2)), Int(Obj(0, 0)), Int(Obj(1, 1)), Int(Acc(2)), Int(Obj(0, 0)),
            Int(Obj(1, 0))});
    // A link between two accounts: the totals of both move.
    S().Exec("insert into TRN (ObjID, xDate, RID, IsAuto, DR, OD1, CR, OC1, xSum) values (?, ?, ?, 3, ?, ?, ?, ?, 70)",
        {Int(doc), Day(jan10), Int(c.ledger), Int(Acc(1)), Int(Obj(0, 2)), Int(Acc(4)), Int(Obj(0, 2))});
    // The schema fills trn_level: 2 for the store move within A2 and 0 for the link across
    // accounts, matching the model's EntryLevel.
    std::vector<Row> levels = S().Rows("select DR, trn_level from TRN order by 1");
    EXPECT_EQ(levels, (std::vector<Row>{{static_cast<double>(Acc(1)), 0}, {static_cast<double>(Acc(2)), 2}}));

    // A2 gets no total or level-1 rows, since the move cancels there and only level-2 rows are
    // written.
    EXPECT_EQ(Count("select count(*) from TRO where ACCN = ? and (Obj1 = 0 or Obj2 = 0)", {Int(Acc(2))}), 0);
    EXPECT_EQ(Snapshot(Acc(2), feb1), 0);
    // Level-2 rows are keyed store then goods: store 1 gains 40.00, that is 4000 cents, and store
    // 0 loses it.
    EXPECT_EQ(Snapshot(Acc(2), feb1, Obj(1, 1), Obj(0, 0)), 4000);
    EXPECT_EQ(Snapshot(Acc(2), feb1, Obj(1, 0), Obj(0, 0)), -4000);
    // Quantity 3 moves with it, read in thousandths.
    EXPECT_EQ(AsMilli(S().Value("select Qty1 from Detail where ACCN = ? and xDate = ? and Obj1 = ?",
                  {Int(Acc(2)), Day(feb1), Int(Obj(1, 1))})),
        3000);
    // The link across A1 and A4 moves the totals and level-1 rows of both by 70.00.
    EXPECT_EQ(Snapshot(Acc(1), feb1), 7000);
    EXPECT_EQ(Snapshot(Acc(4), feb1), -7000);
    EXPECT_EQ(Snapshot(Acc(1), feb1, Obj(0, 2)), 7000);

    // Reversing both restores every balance.
    S().Exec("delete from TRN where ObjID = ?", {Int(doc)});
    // After the reversal, Detail rows may stay at zero, but every TRO row goes.
    EXPECT_EQ(Count("select count(*) from Detail where xSum <> 0 or Qty1 <> 0"), 0);
    EXPECT_EQ(Count("select count(*) from TRO"), 0);
}

TEST_P(LedgerTriggersTest, OpeningBalancesReachEverySnapshotDate)
{
    S().Exec("insert into DateRange (xDate, RID) values (?, ?)", {Day(feb1), Int(c.ledger)});
    // Passes account, goods 1 with an empty level 2, cng[0], 2.5 and 7 units, and 123.45.
    S().Exec("execute procedure KSN$ChangeBalance ?, ?, 0, 0, ?, ?, ?, ?",
        {Int(Acc(2)), Int(Obj(0, 1)), Int(c.cng[0]), Milli(2500), Milli(7000), Cents(12345)});
    // An opening shows on the first snapshot date and on Feb 1 alike.
    for (int date : {DayOf(1900, 1, 1), feb1}) {
        SCOPED_TRACE(date);
        EXPECT_EQ(Snapshot(Acc(2), date), 12345);
        EXPECT_EQ(Snapshot(Acc(2), date, Obj(0, 1)), 12345);
        // Level 2 was left empty (allowed): object 1 carries the consignment.
        EXPECT_EQ(Snapshot(Acc(2), date, 1, Obj(0, 1), 0, c.cng[0]), 12345);
    }
    // Qty2 lands on the account total: 7000 thousandths.
    EXPECT_EQ(AsMilli(S().Value("select Qty2 from Detail where ACCN = ? and xDate = ? and Obj1 = 0", {Int(Acc(2)), Day(feb1)})),
        7000);
    // Openings write no turnover.
    EXPECT_EQ(Count("select count(*) from TRO"), 0);
    // Taking it back leaves the totals at zero and drops the level rows.
    S().Exec("execute procedure KSN$ChangeBalance ?, ?, 0, 0, ?, ?, ?, ?",
        {Int(Acc(2)), Int(Obj(0, 1)), Int(c.cng[0]), Milli(-2500), Milli(-7000), Cents(-12345)});
    // Two rows are left: A2's total on each of the two snapshot dates.
    EXPECT_EQ(Count("select count(*) from Detail where ACCN = ?", {Int(Acc(2))}), 2);
}

TEST_P(LedgerTriggersTest, UndoReversesAutomaticEntriesButNotLinkedOnes)
{
    int doc = S().NewObject(c.docFolder, false);
    // One automatic line, IsAuto 1, and one entered line, IsAuto 0.
    Stage(doc, jan10, 500, Obj(0, 0), 1);
    Stage(doc, jan10, 200, Obj(0, 1), 0);
    Post(doc);
    // KSN$UndoTRN stages the reversal of the automatic line only, as a single negative line.
    S().Exec("execute procedure KSN$UndoTRN ?", {Int(doc)});
    EXPECT_EQ(Count("select count(*) from KSN$TRN where ObjID = ? and xSum < 0", {Int(doc)}), 1);
    Post(doc);
    // Posting it leaves only the entered line: 2.00 with IsAuto 0.
    EXPECT_EQ(S().Rows("select IsAuto, xSum from TRN"), (std::vector<Row>{{0, 2}}));

    // A linked entry, IsAuto 3, makes the undo fail with an ISAUTO message, and nothing is left
    // staged.
    S().Exec("insert into TRN (ObjID, xDate, RID, IsAuto, DR, OD1, CR, OC1, xSum) values (?, ?, ?, 3, ?, ?, ?, ?, 10)",
        {Int(doc), Day(jan10), Int(c.ledger), Int(Acc(1)), Int(Obj(0, 0)), Int(Acc(1)), Int(Obj(0, 1))});
    EXPECT_NE(S().Error("execute procedure KSN$UndoTRN ?", {Int(doc)}).find("ISAUTO"), std::string::npos);
    EXPECT_EQ(Count("select count(*) from KSN$TRN"), 0);
}

INSTANTIATE_TEST_SUITE_P(Dialects, LedgerTriggersTest, ::testing::Values(3, 1),
    DialectName);

// Dialect 1 keeps a time of day in DATE: the ledger cuts it off and rounds
// posted sums to cents.
class LedgerDialect1Test : public SchemaDialect1Test
{
protected:
    // The same TMPDIR switch as LedgerDialectTest, around the plain dialect-1 fixture.
    void SetUp() override
    {
        TMemoryTempFolders memory;
        SchemaDialect1Test::SetUp();
    }
};

TEST_F(LedgerDialect1Test, DatesAreCutToTheDayAndSumsRounded)
{
    TLedgerSession s(Db());
    TChart c = BuildChart(s);
    int doc = s.NewObject(c.docFolder, false);
    // Both entries fall on Jan 10 at 0.57 of a day, and the snapshot date carries a time as well.
    P at = DayTime(DayOf(2026, 1, 10) + 0.57);
    s.Exec("insert into DateRange (xDate, RID) values (?, ?)", {DayTime(DayOf(2026, 2, 1) + 0.33), Int(c.ledger)});
    s.Exec("insert into KSN$TRN (ObjID, xDate, IsAuto, DR, OD1, CR, xSum) values (?, ?, 0, ?, ?, ?, 1)",
        {Int(doc), at, Int(c.accounts[1].id), Int(c.objects[0][0]), Int(c.accounts[0].id)});
    s.Exec("execute procedure KSN$ApplyTRN ?", {Int(doc)});
    s.Exec("insert into TRN (ObjID, xDate, RID, IsAuto, DR, OD1, CR, xSum) values (?, ?, ?, 0, ?, ?, ?, 2.346)",
        {Int(doc), at, Int(c.ledger), Int(c.accounts[1].id), Int(c.objects[0][1]), Int(c.accounts[0].id)});
    // Every stored date must be a whole day number.
    for (const char* table : {"DateRange", "TRN", "TRO", "Detail"}) {
        SCOPED_TRACE(table);
        for (const Row& r : s.Rows(std::string("select xDate from ") + table))
            EXPECT_EQ(r[0], static_cast<double>(Id(r[0])));
    }
    // 2.346 is rounded to 2.35, and the staged 1 stays 1.
    EXPECT_EQ(s.Rows("select xSum from TRN order by 1"), (std::vector<Row>{{1}, {2.35}}));
    // A1's Feb 1 total is 1.00 + 2.35 = 3.35.
    EXPECT_EQ(AsCents(s.Value("select xSum from Detail where Obj1 = 0 and ACCN = ? and xDate > '2000-01-01'",
                  {Int(c.accounts[1].id)})),
        335);
}

} // namespace
} // namespace orv::schema::test
