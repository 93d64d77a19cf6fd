// The ledger services case by case: the editor's insert and edit paths, the
// list's delete and statement, the balance editor's differences, stale
// values, two connections on one entry, and the calendar's choice.

#include "accounting/LedgerService.h"
#include "accounting/TCalendarChoice.h"
#include "accounting/TransactionQuery.h"

#include "schema/tests/LedgerInvariants.h"
#include "schema/tests/LedgerTest.h"

#include <gtest/gtest.h>

namespace orv::accounting {
namespace {

using namespace orv::schema::test;

// Each test starts from a fresh session `s` with a built chart and two committed documents, `doc`
// and `other`. `service` is a separate `TLedgerService` on the same database and is created only
// after that commit, so it sees them.
class LedgerServiceTest : public LedgerDialectTest
{
protected:
    void SetUp() override
    {
        LedgerDialectTest::SetUp();
        s = std::make_unique<TLedgerSession>(Db());
        chart = BuildChart(*s);
        doc = s->NewObject(chart.docFolder, false, "Invoice");
        other = s->NewObject(chart.docFolder, false, "Receipt");
        s->Commit();
        service = std::make_unique<TLedgerService>(Db());
    }
    void TearDown() override
    {
        // Released in the reverse order of `SetUp`, the service and session before the base
        // `TearDown` runs.
        service.reset();
        s.reset();
        LedgerDialectTest::TearDown();
    }

    // A manual entry of the document: debit A1 (level 1, quantity),
    // credit A3 (levels 1-3).
    TEntry Entry(double sum, int day = 10) const
    {
        TEntry e;
        e.doc = doc;
        e.date = DayOf(2026, 5, day);
        e.dr = {chart.accounts[1].id, {chart.objects[0][0], 0, 0}, 0, 2, 0};
        e.cr = {chart.accounts[3].id, {chart.objects[0][1], chart.objects[1][0], chart.objects[2][0]}, 0, 2, 0};
        e.sum = sum;
        return e;
    }
    // Commits on both sides so the read sees what the service committed and no transaction is left
    // open. Columns are 0 ObjID, 1 xDate, 2 IsAuto, 3 DR, 4 OD1, 5 CR, 6 OC1, 7 xSum, 8 QD1.
    std::vector<Row> Trn()
    {
        s->Commit();
        auto rows = s->Rows("select ObjID, xDate, IsAuto, DR, OD1, CR, OC1, xSum, QD1 from TRN order by 1, 2, 3, 4, 5");
        s->Commit();
        return rows;
    }
    // Commits around the read so the snapshot holds only committed work and can be compared before
    // and after a call.
    TState State()
    {
        s->Commit();
        TState state = ReadLedgerState(*s);
        s->Commit();
        return state;
    }
    // Returns the message of a `platform::base::Exception`, or an empty string if `call` returns
    // normally. Other exception types propagate.
    std::string Refusal(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const platform::base::Exception& e) {
            return e.Message();
        }
        return {};
    }

    std::unique_ptr<TLedgerSession> s;
    std::unique_ptr<TLedgerService> service;
    TChart chart;
    int doc = 0, other = 0;
};

TEST_P(LedgerServiceTest, EditorPathsPostThroughTheStaging)
{
    TEntry e = Entry(100);
    // Without a shown entry the save inserts. The single row then carries the sum 100.
    service->SaveEntry(e);
    ASSERT_EQ(Trn().size(), 1u);
    EXPECT_DOUBLE_EQ(Trn()[0][7], 100);

    struct TCase
    {
        const char* what;
        std::function<void(TEntry&)> change;
        bool inPlace;
    };
    // `inPlace` says whether the row keeps its date and level-1 debit object. For example, "the
    // date" moves day 10 to day 13, so the comparison at the check is false.
    const TCase cases[] = {
        {"nothing changed", [](TEntry&) {}, true},
        {"amount only", [](TEntry& n) { n.sum = 250; }, true},
        {"quantity only", [](TEntry& n) { n.dr.qty1 = 7; }, true},
        {"the date", [](TEntry& n) { n.date += 3; }, false},
        {"a debit object", [this](TEntry& n) { n.dr.obj[0] = chart.objects[0][2]; }, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Row> before = Trn();
        ASSERT_EQ(before.size(), 1u);
        // `shown` is the entry as last stored and is passed as the old value; only `next` carries
        // the change.
        TEntry shown = e;
        TEntry next = e;
        c.change(next);
        service->SaveEntry(next, &shown);
        std::vector<Row> after = Trn();
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(after[0][1] == before[0][1] && after[0][4] == before[0][4], c.inPlace);
        EXPECT_DOUBLE_EQ(after[0][7], next.sum);
        EXPECT_DOUBLE_EQ(after[0][8], next.dr.qty1);
        // After every save the staging table must be empty again.
        EXPECT_EQ(Id(s->Value("select count(*) from KSN$TRN")), 0);
        s->Commit();
        // The stored entry becomes the next case's shown one. Passing the old `e` instead would be
        // refused as changed.
        e = next;
    }
    // Rebuilds the model from every `TRN` row, keyed by document, date, kind and both sides, with
    // quantities as `AsMilli` and the sum as `AsCents`. An empty string means the ledger tables
    // agree with it.
    EXPECT_EQ(CheckLedgerTables(*s, chart, [&] {
        TLedgerModel m;
        for (const Row& r : s->Rows("select ObjID, xDate, IsAuto, DR, OD1, OD2, OD3, CD, CR, OC1, OC2, OC3, CC, QD1, "
                                    "QD2, QC1, QC2, xSum from TRN"))
            m.entries[{Id(r[0]), Id(r[1]), Id(r[2]), Id(r[3]), {Id(r[4]), Id(r[5]), Id(r[6])}, Id(r[7]), Id(r[8]),
                {Id(r[9]), Id(r[10]), Id(r[11])}, Id(r[12])}] = {AsMilli(r[13]), AsMilli(r[14]), AsMilli(r[15]),
                AsMilli(r[16]), AsCents(r[17])};
        return m;
    }(), {DayOf(1900, 1, 1)}), "");
}

TEST_P(LedgerServiceTest, RefusedSavesLeaveEveryLedgerTableAsItWas)
{
    TEntry e = Entry(100);
    service->SaveEntry(e);
    // An automatic entry of the same document.
    s->Exec("insert into TRN (ObjID, xDate, RID, IsAuto, DR, OD1, OD2, OD3, CD, QD1, QD2, CR, OC1, OC2, OC3, CC, "
            "QC1, QC2, xSum) values (?, ?, ?, 1, ?, ?, 0, 0, 0, 0, 0, ?, 0, 0, 0, 0, 0, 0, ?)",
        {Int(doc), Day(DayOf(2026, 5, 2)), Int(chart.ledger), Int(chart.accounts[1].id), Int(chart.objects[0][0]),
            Int(chart.accounts[0].id), Cents(500)});
    s->Commit();
    TEntry automatic;
    automatic.doc = doc;
    automatic.date = DayOf(2026, 5, 2);
    automatic.isAuto = EntryAutomatic;
    automatic.dr = {chart.accounts[1].id, {chart.objects[0][0], 0, 0}, 0, 0, 0};
    automatic.cr = {chart.accounts[0].id, {0, 0, 0}, 0, 0, 0};
    automatic.sum = 5;

    // A3 needs all three credit levels. Clearing the third gives "Unassigned level 3".
    TEntry missing = Entry(50);
    missing.cr.obj[2] = 0;
    // `stale` differs from the stored entry only in its sum (99 against 100). `gone` differs in
    // its date, so no stored row matches it.
    TEntry stale = e;
    stale.sum = 99;
    TEntry gone = e;
    gone.date += 1;

    struct TCase
    {
        const char* what;
        std::function<void()> call;
        const char* message;
    };
    const TCase cases[] = {
        {"edit automatic", [&] { service->SaveEntry(Entry(1), &automatic); }, kAutomatedEntry},
        {"delete automatic", [&] { service->DeleteEntry(automatic); }, kAutomatedEntry},
        {"missing level", [&] { service->SaveEntry(missing); }, "Unassigned level 3"},
        {"edit with a missing level", [&] { service->SaveEntry(missing, &e); }, "Unassigned level 3"},
        {"edit of a changed entry", [&] { service->SaveEntry(Entry(7), &stale); }, kEntryChanged},
        {"edit of a vanished entry", [&] { service->SaveEntry(Entry(7), &gone); }, kEntryChanged},
        {"delete of a changed entry", [&] { service->DeleteEntry(stale); }, kEntryChanged},
        {"delete of a vanished entry", [&] { service->DeleteEntry(gone); }, kEntryChanged},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TState before = State();
        // The message is matched as a substring, and the whole ledger state must be unchanged
        // after every refusal.
        EXPECT_NE(Refusal(c.call).find(c.message), std::string::npos);
        EXPECT_EQ(State(), before);
    }
}

// An entry whose shown kind is `EntryLink`, saved back with `isAuto` 0, stays a single row, now
// marked manual.
TEST_P(LedgerServiceTest, EditedLinkEntryBecomesAManualEntry)
{
    // A link within A1 from one level-1 object to another.
    s->Exec("insert into TRN (ObjID, xDate, RID, IsAuto, DR, OD1, OD2, OD3, CD, QD1, QD2, CR, OC1, OC2, OC3, CC, "
            "QC1, QC2, xSum) values (?, ?, ?, 2, ?, ?, 0, 0, 0, 3, 0, ?, ?, 0, 0, 0, 3, 0, ?)",
        {Int(doc), Day(DayOf(2026, 5, 4)), Int(chart.ledger), Int(chart.accounts[1].id), Int(chart.objects[0][0]),
            Int(chart.accounts[1].id), Int(chart.objects[0][1]), Cents(3000)});
    // The raw row matches `link`: both quantities 3 and `Cents(3000)` against `sum` 30, so the
    // shown value is current.
    s->Commit();
    TEntry link;
    link.doc = doc;
    link.date = DayOf(2026, 5, 4);
    link.isAuto = EntryLink;
    link.dr = {chart.accounts[1].id, {chart.objects[0][0], 0, 0}, 0, 3, 0};
    link.cr = {chart.accounts[1].id, {chart.objects[0][1], 0, 0}, 0, 3, 0};
    link.sum = 30;
    TEntry manual = link;
    manual.isAuto = 0;
    service->SaveEntry(manual, &link);
    std::vector<Row> rows = Trn();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Id(rows[0][2]), 0);
    EXPECT_DOUBLE_EQ(rows[0][7], 30);
}

// `twin` is `e` in every field but its document, so the delete must select by document as well.
TEST_P(LedgerServiceTest, DeleteRemovesOnlyTheListedDocumentsEntry)
{
    TEntry e = Entry(100);
    TEntry twin = e;
    twin.doc = other;
    service->SaveEntry(e);
    service->SaveEntry(twin);
    service->DeleteEntry(e);
    std::vector<Row> rows = Trn();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Id(rows[0][0]), other);
    // `TRO` still holds nonzero turnover, the twin's, after the delete.
    EXPECT_EQ(Id(s->Value("select count(*) from TRO where Debit <> 0 or Credit <> 0")) > 0, true);
    s->Commit();
}

TEST_P(LedgerServiceTest, TwoConnectionsEditingOneEntry)
{
    TEntry e = Entry(100);
    service->SaveEntry(e);
    // A second connection to the same database, with its own service.
    auto second = Connect("SYSDBA", "");
    TLedgerService secondService(*second);

    // Both show the entry at 100; the first saves 150, the second then
    // tries 120 against the 100 it showed.
    TEntry first = e;
    first.sum = 150;
    // After this save the stored sum is 150, so both calls from the second connection that show
    // `e` at 100 are stale.
    service->SaveEntry(first, &e);
    TEntry late = e;
    late.sum = 120;
    EXPECT_EQ(Refusal([&] { secondService.SaveEntry(late, &e); }), kEntryChanged);
    EXPECT_EQ(Refusal([&] { secondService.DeleteEntry(e); }), kEntryChanged);

    // While one connection holds the entry locked in an open transaction,
    // the other is refused at once instead of waiting or posting a wrong
    // difference.
    platform::db::TIBTransaction holder(second.get());
    holder.Params().Add("write");
    holder.Params().Add("concurrency");
    holder.Params().Add("nowait");
    holder.StartTransaction();
    platform::db::TIBSQL lock(second.get(), &holder);
    // This no-op update write-locks every `TRN` row of the document inside `holder`.
    lock.SetSQL("update TRN set xSum = xSum where ObjID = " + std::to_string(doc));
    lock.ExecQuery();
    TEntry again = first;
    again.sum = 10;
    EXPECT_EQ(Refusal([&] { service->SaveEntry(again, &first); }), kEntryChanged);
    // The rollback releases the lock, so the same save from the first connection now succeeds and
    // stores 10.
    holder.Rollback();
    service->SaveEntry(again, &first);
    ASSERT_EQ(Trn().size(), 1u);
    EXPECT_DOUBLE_EQ(Trn()[0][7], 10);
}

TEST_P(LedgerServiceTest, BalanceEditorSendsDifferences)
{
    // A period start on 1 March for the ledger, before the May dates used below.
    s->Exec("insert into DateRange (xDate, RID) values (?, ?)", {Day(DayOf(2026, 3, 1)), Int(chart.ledger)});
    s->Commit();
    const TAccountDef& a2 = chart.accounts[2]; // levels 1-2, consignments, both quantities
    const TAccountDef& a3 = chart.accounts[3]; // quantity 1 only
    int path2[3] = {chart.objects[0][0], chart.objects[1][0], 0};
    int path3[3] = {chart.objects[0][0], chart.objects[1][0], chart.objects[2][0]};
    int day = DayOf(2026, 5, 31);
    using B = TLedgerService::TBalance;

    // `ChangeBalance` takes the new balance and then the shown one. `B{}` is shown here because
    // nothing was stored yet.
    service->ChangeBalance(a2.id, path2, chart.cng[0], B{100, 1, 2}, B{}, day);
    B had = service->BalanceAfter(a2.id, path2, chart.cng[0], day);
    EXPECT_DOUBLE_EQ(had.sum, 100);
    EXPECT_DOUBLE_EQ(had.qty2, 2);
    // The row's consignment is passed: another consignment has nothing.
    EXPECT_DOUBLE_EQ(service->BalanceAfter(a2.id, path2, chart.cng[1], day).sum, 0);

    // Unchanged: no difference, no change anywhere.
    TState before = State();
    service->ChangeBalance(a2.id, path2, chart.cng[0], had, had, day);
    EXPECT_EQ(State(), before);

    // 100 to 150 adds 50 at every period start, on the totals and each level.
    service->ChangeBalance(a2.id, path2, chart.cng[0], B{150, 1, 2}, had, day);
    s->Commit();
    for (const Row& r : s->Rows("select xDate, Obj1, xSum from Detail where ACCN = ? order by 1, 2", {Int(a2.id)}))
        EXPECT_DOUBLE_EQ(r[2], 150) << "day " << r[0] << " object " << r[1];
    // Six `Detail` rows for A2, each checked above to hold 150.
    EXPECT_EQ(Id(s->Value("select count(*) from Detail where ACCN = ?", {Int(a2.id)})), 2 * 3);
    s->Commit();

    // A quantity the account does not count stays 0.
    service->ChangeBalance(a3.id, path3, 0, B{10, 4, 9}, B{}, day);
    B q = service->BalanceAfter(a3.id, path3, 0, day);
    EXPECT_DOUBLE_EQ(q.qty1, 4);
    EXPECT_DOUBLE_EQ(q.qty2, 0);

    // Shown values that are no longer current are refused.
    before = State();
    // `had` still says 100 while 150 is stored, so the change is refused with no trace.
    EXPECT_EQ(Refusal([&] { service->ChangeBalance(a2.id, path2, chart.cng[0], B{300, 1, 2}, had, day); }),
        kBalanceChanged);
    EXPECT_EQ(State(), before);

    // The balance after the last day counts an entry made on that day.
    TEntry e = Entry(25, 31);
    service->SaveEntry(e);
    EXPECT_DOUBLE_EQ(service->BalanceAfter(e.dr.account, e.dr.obj, 0, day).sum, 25);
    EXPECT_DOUBLE_EQ(service->BalanceAfter(e.dr.account, e.dr.obj, 0, day - 1).sum, 0);
}

// Only the one dialect value is instantiated.
INSTANTIATE_TEST_SUITE_P(Dialects, LedgerServiceTest, ::testing::Values(3), DialectName);

struct TFixedFilter : ITransactionFilter
{
    int obj[3] = {0, 0, 0};
    // Levels are 1 to 3 and index `obj` from 0, so level 1 reads `obj[0]`.
    int LevelObject(int level) const override { return obj[level - 1]; }
};

TEST(TransactionQuery, ModesPathsAndPeriods)
{
    struct TCase
    {
        TListMode mode;
        int fixed[3];
        int filtered[3];
        bool from, to;
        std::vector<std::string> has, hasNot;
        bool note;
    };
    // The fixed path from the request wins over the filter. With fixed {11,0,0} and filter
    // {99,0,13}, only OC1=11 is used and a note is set. A fixed level 2 without level 1 is left
    // out with a note. Document mode uses ObjID alone. Each date bound adds its own parameter.
    const TCase cases[] = {
        {TListMode::Document, {0, 0, 0}, {5, 0, 0}, false, false, {" B.ObjID=7 order by"}, {"B.ObjID,", "OD1="}, false},
        {TListMode::Debit, {11, 0, 0}, {0, 0, 0}, false, false, {" B.DR=7 and OD1=11 order by", "B.ObjID,"}, {"OD2="},
            false},
        {TListMode::Debit, {0, 12, 0}, {0, 0, 0}, false, false, {" B.DR=7 order by"}, {"OD2="}, true},
        {TListMode::Credit, {0, 0, 0}, {11, 12, 13}, false, false, {" B.CR=7 and OC1=11 and OC2=12 and OC3=13 order"},
            {}, false},
        {TListMode::Credit, {11, 0, 0}, {99, 0, 13}, false, false, {" and OC1=11 order"}, {"OC3=", "99"}, true},
        {TListMode::Debit, {0, 0, 0}, {0, 0, 0}, true, false, {" and xDate >= :FROM_DATE order"}, {"TO_DATE"}, false},
        {TListMode::Debit, {0, 0, 0}, {0, 0, 0}, true, true, {">= :FROM_DATE and xDate <= :TO_DATE order"}, {}, false},
    };
    for (const TCase& c : cases) {
        TListRequest request;
        request.mode = c.mode;
        request.id = 7;
        std::copy(std::begin(c.fixed), std::end(c.fixed), request.obj);
        request.fromDate = c.from;
        request.toDate = c.to;
        TFixedFilter filter;
        std::copy(std::begin(c.filtered), std::end(c.filtered), filter.obj);
        TListQuery q = BuildTransactionQuery(request, &filter, 0);
        for (const std::string& h : c.has)
            EXPECT_NE(q.sql.find(h), std::string::npos) << h << " in " << q.sql;
        for (const std::string& h : c.hasNot)
            EXPECT_EQ(q.sql.find(h), std::string::npos) << h << " in " << q.sql;
        EXPECT_EQ(!q.note.empty(), c.note) << q.sql;
    }
    // Without a filter screen the list runs on its fixed path alone.
    TListRequest request;
    request.mode = TListMode::Debit;
    request.id = 7;
    EXPECT_NE(BuildTransactionQuery(request, nullptr, 0).sql.find(" B.DR=7 order by B.xDate, B.DR, B.CR"),
        std::string::npos);
}

TEST(CalendarChoice, LedgerListAndConfirmation)
{
    TCalendarChoice c;
    c.AddLedger("Main", 5);
    c.AddLedger("Branch", 9);
    // Id 5 is added twice. Titles and index lookups find the first, "Main" at index 0.
    c.AddLedger("Main again", 5);
    EXPECT_EQ(c.GetSelectedLedger(), 0);
    EXPECT_EQ(c.GetLedgerTitle(5), "Main");
    EXPECT_EQ(c.GetLedgerTitle(4), "");
    // OK without a selection keeps the current ledger and applies the date.
    EXPECT_EQ(c.Confirm(9, 46000), std::make_pair(9, 46000.0));
    c.Select(1);
    // After `Select(1)` the chosen ledger 9 overrides the 5 passed in.
    EXPECT_EQ(c.Confirm(5, 46001), std::make_pair(9, 46001.0));
    // An unknown id returns false and keeps selection 9.
    EXPECT_FALSE(c.SelectLedger(4));
    EXPECT_EQ(c.GetSelectedLedger(), 9);
    EXPECT_TRUE(c.SelectLedger(5));
    EXPECT_EQ(c.SelectedIndex(), 0);
}

} // namespace
} // namespace orv::accounting
