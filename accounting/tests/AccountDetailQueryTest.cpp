// The account detail's statements on random entries: every row's closing
// balance, every summary and every drill-down held against sums taken from
// the entries themselves; the path rules and the failures case by case.

#include "accounting/AccountDetailQuery.h"
#include "accounting/LedgerService.h"

#include "schema/tests/LedgerTest.h"

#include "platform/base/Exception.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace orv::accounting {
namespace {

using namespace orv::schema::test;

// Each test gets a chart, an invoice document and a language id. It also gets one reading
// transaction shared by two statements: q runs the listed or summary statement, and lookup serves
// the name lookups that Build and DrillTarget take.
class AccountDetailQueryTest : public LedgerDialectTest
{
protected:
    void SetUp() override
    {
        LedgerDialectTest::SetUp();
        s = std::make_unique<TLedgerSession>(Db());
        chart = BuildChart(*s);
        doc = s->NewObject(chart.docFolder, false, "Invoice");
        lang = Id(s->Value("select min(ID) from KSN$LANGUAGE"));
        s->Commit();
        // A read-only transaction with read_committed and rec_version, so the statements see rows
        // that other transactions committed.
        tr = std::make_unique<platform::db::TIBTransaction>(&Db());
        tr->Params().Add("read");
        tr->Params().Add("read_committed");
        tr->Params().Add("rec_version");
        tr->StartTransaction();
        q = std::make_unique<platform::db::TIBSQL>(&Db(), tr.get());
        lookup = std::make_unique<platform::db::TIBSQL>(&Db(), tr.get());
    }
    // The statements hold the transaction's raw pointer, so they are reset before it, and the
    // transaction before the session and the base teardown.
    void TearDown() override
    {
        q.reset();
        lookup.reset();
        tr.reset();
        s.reset();
        LedgerDialectTest::TearDown();
    }

    // One listed row as the query's row type sees it, with CUR_SUM in whole cents.
    struct TListed
    {
        TDetailRow row;
        std::int64_t sum = 0;
    };
    // Runs one listing. Build comes first, resolving names through lookup; a first build passes
    // true, and a later one passes false to keep view choices. The statement and its parameters
    // then go into q. Object-mode rows carry the account and levels 2 and 3, while other rows
    // carry the object of the next level below the path.
    std::vector<TListed> List(TAccountDetailQuery& d, bool first = true)
    {
        d.Build(*lookup, lang, first);
        q->SetSQL(d.Statement);
        d.SetParams(*q);
        q->ExecQuery();
        std::vector<TListed> rows;
        for (; !q->Eof(); q->Next()) {
            TListed r;
            if (d.ObjectMode()) {
                r.row.accn = q->FieldByName("ACCN").AsInteger();
                r.row.obj2 = q->FieldByName("OBJ2").AsInteger();
                r.row.obj3 = q->FieldByName("OBJ3").AsInteger();
            } else {
                r.row.obj = q->FieldByName("OBJ").AsInteger();
            }
            r.row.cng = q->FieldByName("CNG").AsInteger();
            // Read scaled to two decimals as whole cents, so it compares directly with AsCents of
            // an entry sum.
            r.sum = q->FieldByName("CUR_SUM").AsScaled(-2);
            rows.push_back(r);
        }
        q->Close();
        return rows;
    }

    std::unique_ptr<TLedgerSession> s;
    std::unique_ptr<platform::db::TIBTransaction> tr;
    std::unique_ptr<platform::db::TIBSQL> q, lookup;
    TChart chart;
    int doc = 0, lang = 0;
};

TEST_P(AccountDetailQueryTest, RowsSummariesAndDrillDownsMatchTheEntries)
{
    // Random entries between A2 (levels 1-2, consignments) and A3 (levels
    // 1-3) over three months.
    std::mt19937 rng(27);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    TLedgerService ledger(Db());
    std::vector<TEntry> entries;
    const TAccountDef& a2 = chart.accounts[2];
    const TAccountDef& a3 = chart.accounts[3];
    // The seeded generator makes these sixty entries the same on every run.
    for (int i = 0; i < 60; ++i) {
        TEntry e;
        e.doc = doc;
        // 1 April plus 0 to 89 days reaches 29 June, so entries fall before, inside and after May,
        // the month of the 17 May report date.
        e.date = DayOf(2026, 4, 1) + pick(0, 89);
        // x is on A2 with levels 1 and 2 and one of two consignments; y is on A3 with all three
        // levels and no consignment.
        TEntrySide x{a2.id, {chart.objects[0][size_t(pick(0, 2))], chart.objects[1][size_t(pick(0, 2))], 0},
            chart.cng[pick(0, 1)], 0, 0};
        TEntrySide y{a3.id,
            {chart.objects[0][size_t(pick(0, 2))], chart.objects[1][size_t(pick(0, 2))],
                chart.objects[2][size_t(pick(0, 1))]},
            0, 0, 0};
        if (pick(0, 1))
            e.dr = x, e.cr = y;
        else
            e.dr = y, e.cr = x;
        // Quarters from 0.25 to 1000.00, each exact in cents.
        e.sum = pick(1, 4000) * 0.25;
        ledger.SaveEntry(e);
        entries.push_back(e);
    }
    tr->Commit();
    tr->StartTransaction();

    TAccountDetailQuery probe;
    probe.Date = DayOf(2026, 5, 17);
    // FirstDate and LastDate bound the month of Date: 17 May gives 1 May to 31 May.
    const int first = static_cast<int>(probe.FirstDate()), last = static_cast<int>(probe.LastDate());
    ASSERT_EQ(first, DayOf(2026, 5, 1));
    ASSERT_EQ(last, DayOf(2026, 5, 31));

    // Balance (before, during) of an account's outer-first path prefix, by
    // the next level's object and the consignment when that level is the
    // deepest.
    struct TSums
    {
        std::int64_t open = 0, dr = 0, cr = 0;
    };
    // Expected figures from the entries: the sides on account a whose first levels equal prefix,
    // keyed by the object at level prefix.size(). The opening adds debits and subtracts credits
    // dated before the month. In the month, debit and credit accumulate apart as positive cents,
    // and later entries are left out.
    auto sums = [&](const TAccountDef& a, const std::vector<int>& prefix) {
        std::map<std::pair<int, int>, TSums> m;
        for (const TEntry& e : entries)
            for (int side = 0; side < 2; ++side) {
                const TEntrySide& x = side == 0 ? e.dr : e.cr;
                if (x.account != a.id)
                    continue;
                bool match = true;
                for (size_t k = 0; k < prefix.size(); ++k)
                    match = match && x.obj[k] == prefix[k];
                if (!match)
                    continue;
                const size_t n = prefix.size();
                // The consignment splits a key only at the deepest level. For A2 with an empty
                // prefix, 1 is not 2, so consignments merge. With prefix {o1}, 2 equals 2, so the
                // rows split by consignment.
                const int cng = static_cast<int>(n) + 1 == a.levels ? x.cng : 0;
                TSums& v = m[{x.obj[n], cng}];
                const std::int64_t c = AsCents(e.sum) * (side == 0 ? 1 : -1);
                if (e.date < first)
                    v.open += c;
                else if (e.date <= last)
                    (side == 0 ? v.dr : v.cr) += AsCents(e.sum);
            }
        return m;
    };

    int checked = 0, drilled = 0;
    platform::db::TIBSQL summary(&Db(), tr.get());
    summary.SetSQL(TAccountDetailQuery::kSummary);
    // Depth-first over every path of the account. It lists the rows below prefix and checks each
    // against open + dr - cr. It checks each row's summary and path, then for a drillable row
    // checks that the next level adds up to it and recurses there.
    std::function<void(const TAccountDef&, std::vector<int>)> walk = [&](const TAccountDef& a,
                                                                         std::vector<int> prefix) {
        TAccountDetailQuery d;
        d.ACCN = a.id;
        d.Date = DayOf(2026, 5, 17);
        for (size_t k = 0; k < prefix.size(); ++k)
            d.Obj[k] = prefix[k];
        auto rows = List(d);
        auto want = sums(a, prefix);
        std::map<std::pair<int, int>, std::int64_t> have;
        for (const TListed& r : rows)
            have[{r.row.obj, r.row.cng}] = r.sum;
        // A key whose opening and turnovers are all zero is not required to have a row; any other
        // key must have one.
        for (const auto& [k, v] : want) {
            if (v.open == 0 && v.dr == 0 && v.cr == 0)
                continue;
            SCOPED_TRACE(a.name + " object " + std::to_string(k.first));
            ASSERT_TRUE(have.count(k));
            EXPECT_EQ(have[k], v.open + v.dr - v.cr);
        }
        // Drilling is allowed only while a level remains below the listed one. For A3, prefix {o1}
        // gives 2 < 3, so it may drill; {o1, o2} gives 3 < 3, so it may not.
        EXPECT_EQ(d.CanDrill(), static_cast<int>(prefix.size()) + 1 < a.levels);
        for (const TListed& r : rows) {
            // The summary: opening balance and the month's turnovers.
            ASSERT_TRUE(d.SetSummaryParams(summary, r.row));
            summary.ExecQuery();
            const TSums& v = want[{r.row.obj, r.row.cng}];
            EXPECT_EQ(summary.FieldByName("XSUM").AsScaled(-2), v.open);
            EXPECT_EQ(summary.FieldByName("DR").AsScaled(-2), v.dr);
            EXPECT_EQ(summary.FieldByName("CR").AsScaled(-2), v.cr);
            summary.Close();
            ++checked;
            int account = 0, path[3] = {0, 0, 0};
            // The row's full path is the prefix followed by the row's own object.
            ASSERT_TRUE(d.RowPath(&r.row, account, path));
            EXPECT_EQ(account, a.id);
            for (size_t k = 0; k < prefix.size(); ++k)
                EXPECT_EQ(path[k], prefix[k]);
            EXPECT_EQ(path[prefix.size()], r.row.obj);
            if (!d.CanDrill())
                continue;
            // One level deeper the rows add up to the row drilled.
            int next[3] = {0, 0, 0};
            ASSERT_TRUE(d.DrillTarget(*lookup, r.row, account, next));
            // Only the first prefix.size() + 1 entries of the drill target become the deeper
            // prefix.
            std::vector<int> deeper(next, next + prefix.size() + 1);
            TAccountDetailQuery inner;
            inner.ACCN = account;
            inner.Date = d.Date;
            for (int k = 0; k < 3; ++k)
                inner.Obj[k] = next[k];
            std::int64_t total = 0;
            for (const TListed& x : List(inner))
                total += x.sum;
            // The deeper rows, summed over objects and consignments, must give the drilled row's
            // closing balance.
            EXPECT_EQ(total, r.sum);
            ++drilled;
            walk(a, deeper);
        }
    };
    walk(a2, {});
    walk(a3, {});
    // Lower bounds so the random data cannot pass with too few rows checked or drilled.
    EXPECT_GT(checked, 30);
    EXPECT_GT(drilled, 10);

    // Object mode: a level-1 object's balance in each account using it.
    const int o = chart.objects[0][1];
    // Object mode sets no account, only the level-1 object and the ledger. The rows are summed by
    // ACCN, and each row's path and drill target must start with o.
    TAccountDetailQuery d;
    d.Obj[0] = o;
    d.RID = chart.ledger;
    d.Date = DayOf(2026, 5, 17);
    auto rows = List(d);
    EXPECT_NE(d.Caption.find("Detail of"), std::string::npos);
    std::map<int, std::int64_t> have;
    for (const TListed& r : rows) {
        have[r.row.accn] += r.sum;
        int account = 0, path[3] = {0, 0, 0};
        ASSERT_TRUE(d.RowPath(&r.row, account, path));
        EXPECT_EQ(path[0], o);
        int next[3];
        ASSERT_TRUE(d.DrillTarget(*lookup, r.row, account, next));
        EXPECT_EQ(next[0], o);
    }
    for (const TAccountDef* a : {&a2, &a3}) {
        // Per account, every balance below prefix {o}, summed over the next level's objects and
        // consignments.
        auto want = sums(*a, {o});
        std::int64_t total = 0;
        for (const auto& [k, v] : want)
            total += v.open + v.dr - v.cr;
        EXPECT_EQ(have[a->id], total) << a->name;
    }
}

TEST_P(AccountDetailQueryTest, PathRulesViewChoicesAndFailures)
{
    const TAccountDef& a3 = chart.accounts[3];
    // A3 loses its level fields, and its group row is marked as an account folder. The reading
    // transaction restarts after the commits so that Build reads the new values.
    s->Exec("update ACCOUNT set LevelFields = null where ID = ?", {Int(a3.id)});
    s->Exec("update KSN$GROUP set GROUP_MASTER = 'ACCOUNT' where ID = ?", {Int(a3.id)});
    s->Commit();
    ASSERT_EQ(s->Text("select GROUP_MASTER from KSN$GROUP where ID = ?", {Int(a3.id)}), "ACCOUNT");
    s->Commit();
    tr->Commit();
    tr->StartTransaction();
    // (o1, 0, o3) is (o1, 0, 0); the caption names the account and levels.
    TAccountDetailQuery d;
    d.ACCN = a3.id;
    d.Obj[0] = chart.objects[0][0];
    d.Obj[2] = chart.objects[2][0];
    d.Date = DayOf(2026, 5, 1);
    d.Build(*lookup, lang, true);
    // Level 2 is 0, so Build clears level 3, keeping the path only up to its first gap.
    EXPECT_EQ(d.Obj[2], 0);
    EXPECT_EQ(d.Caption.substr(0, 3), "A3,");
    EXPECT_TRUE(d.CanDrill());
    // Level fields NULL: Title and Date, ordered by the date column.
    EXPECT_TRUE(d.ShowTitle && d.ShowDate && !d.ShowGroup && !d.ShowNumber);
    EXPECT_NE(d.Statement.find(" order by 1, 2"), std::string::npos);
    // Group shown moves the date to position 2; a later build keeps the choice.
    d.ShowGroup = true;
    d.Build(*lookup, lang, false);
    EXPECT_TRUE(d.ShowGroup);
    EXPECT_NE(d.Statement.find(" order by 2, 3"), std::string::npos);
    // The deepest level has no detail below it.
    d.Obj[1] = chart.objects[1][0];
    d.Build(*lookup, lang, false);
    EXPECT_FALSE(d.CanDrill());
    // An account without levels lists nothing.
    TAccountDetailQuery none;
    none.ACCN = chart.accounts[0].id;
    none.Date = DayOf(2026, 5, 1);
    // A0 has no levels, so its listing returns no rows at all.
    EXPECT_TRUE(List(none).empty());

    struct Case
    {
        int accn, obj1, obj2;
        std::string error;
    };
    // An unknown account, an unknown level-1 object on A3 whose message is split by a carriage
    // return, and an unknown object with no account. A build that throws leaves error holding the
    // message; one that does not leaves it empty and fails the comparison.
    for (const Case& c : std::vector<Case>{{999999, 0, 0, "Account 999999 not found"},
             {a3.id, 999998, 0, "Object on level 1\r999998 not found"},
             {0, 999997, 0, "Object 999997 not found"}}) {
        TAccountDetailQuery bad;
        bad.ACCN = c.accn;
        bad.Obj[0] = c.obj1;
        std::string error;
        try {
            bad.Build(*lookup, lang, true);
        } catch (const platform::base::Exception& e) {
            error = e.Message();
        }
        EXPECT_EQ(error, c.error);
    }
    // An account folder given as the object shows the account.
    TAccountDetailQuery folder;
    folder.Obj[0] = a3.id;
    folder.Date = DayOf(2026, 5, 1);
    folder.Build(*lookup, lang, true);
    EXPECT_EQ(folder.ACCN, a3.id);
    EXPECT_EQ(folder.Obj[0], 0);
}

// A single instantiation, for the dialect value 3, with the test name from DialectName.
INSTANTIATE_TEST_SUITE_P(Dialects, AccountDetailQueryTest, ::testing::Values(3), DialectName);

} // namespace
} // namespace orv::accounting
