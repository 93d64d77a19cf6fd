// The ledger services driven at random on a small chart: entries posted,
// edited and deleted through the staging, balances changed, snapshot dates
// added, with stale and refused steps mixed in. After every step the ledger
// tables must equal a plain recalculation; a refused step must leave them as
// they were.

#include "accounting/LedgerService.h"

#include "schema/tests/LedgerInvariants.h"
#include "schema/tests/LedgerModel.h"
#include "schema/tests/LedgerTest.h"

#include "platform/db/IBError.h"

#include <gtest/gtest.h>

#include <random>

namespace orv::accounting {
namespace {

using namespace orv::schema::test;

constexpr int kSteps = 1000;

class TServiceDriver
{
public:
    TServiceDriver(TLedgerSession& s, const TChart& chart, unsigned seed)
        : m_s(s), m_c(chart), m_rng(seed), m_service(*s.Transaction().DefaultDatabase())
    {
        m_dates.insert(DayOf(1900, 1, 1));
        for (int i = 0; i < 6; ++i)
            m_docs.push_back(m_s.NewObject(m_c.docFolder, false, "Doc " + std::to_string(i)));
        m_s.Commit();
        m_first = DayOf(2026, 1, 1);
        m_last = DayOf(2026, 6, 30);
    }

    std::string Step();
    std::string Check() { return CheckLedgerTables(m_s, m_c, m_model, m_dates); }

    int committed = 0;
    int refused = 0;

private:
    int Rand(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_rng) < p; }
    const TAccountDef& Account(int id) const
    {
        for (const TAccountDef& a : m_c.accounts)
            if (a.id == id)
                return a;
        throw std::logic_error("no such account");
    }
    int RandomObject(int level)
    {
        const auto& objs = m_c.objects[level];
        return objs[static_cast<size_t>(Rand(0, static_cast<int>(objs.size()) - 1))];
    }
    // A side of one of the open accounts A0-A3, every used level filled,
    // except that A3's level 3 is left empty when missing is set.
    TEntrySide RandomSide(bool missing)
    {
        const TAccountDef& a = m_c.accounts[static_cast<size_t>(missing ? 3 : Rand(0, 3))];
        TEntrySide s;
        s.account = a.id;
        for (int k = 0; k < a.levels; ++k)
            s.obj[k] = RandomObject(k);
        if (missing)
            s.obj[2] = 0;
        s.cng = a.consignments ? m_c.cng[Rand(0, 1)] : 0;
        s.qty1 = (a.flags & AccQty1) ? Rand(-4, 20) * 0.5 : 0;
        s.qty2 = (a.flags & AccQty2) ? Rand(-4, 20) * 0.5 : 0;
        return s;
    }
    TEntry RandomEntry(int doc, bool missing)
    {
        TEntry e;
        e.doc = doc;
        e.date = Rand(m_first, m_last);
        e.dr = RandomSide(missing && Chance(0.5));
        e.cr = RandomSide(missing && e.dr.obj[2] != 0);
        if (missing && e.dr.account != m_c.accounts[3].id)
            e.cr = RandomSide(true);
        e.sum = Rand(1, 8000) * 0.25 * (Chance(0.1) ? -1 : 1);
        return e;
    }
    static TEntryKey KeyOf(const TEntry& e, int isAuto)
    {
        return {e.doc, static_cast<int>(e.date), isAuto, e.dr.account, {e.dr.obj[0], e.dr.obj[1], e.dr.obj[2]},
            e.dr.cng, e.cr.account, {e.cr.obj[0], e.cr.obj[1], e.cr.obj[2]}, e.cr.cng};
    }
    static TEntryValues ValuesOf(const TEntry& e)
    {
        return {AsMilli(e.dr.qty1), AsMilli(e.dr.qty2), AsMilli(e.cr.qty1), AsMilli(e.cr.qty2), AsCents(e.sum)};
    }
    static TEntry EntryOf(const TEntryKey& k, const TEntryValues& v)
    {
        TEntry e;
        e.doc = k.doc;
        e.date = k.date;
        e.isAuto = k.isAuto;
        e.dr = {k.dr, {k.od[0], k.od[1], k.od[2]}, k.cd, v.qd1 / 1000.0, v.qd2 / 1000.0};
        e.cr = {k.cr, {k.oc[0], k.oc[1], k.oc[2]}, k.cc, v.qc1 / 1000.0, v.qc2 / 1000.0};
        e.sum = v.sum / 100.0;
        return e;
    }
    static void Add(TEntries& entries, const TEntryKey& k, const TEntryValues& v, int sign)
    {
        TEntryValues& e = entries[k];
        e.qd1 += sign * v.qd1;
        e.qd2 += sign * v.qd2;
        e.qc1 += sign * v.qc1;
        e.qc2 += sign * v.qc2;
        e.sum += sign * v.sum;
        if (e.Zero())
            entries.erase(k);
    }
    std::pair<TEntryKey, TEntryValues> RandomPosted()
    {
        auto it = m_model.entries.begin();
        std::advance(it, Rand(0, static_cast<int>(m_model.entries.size()) - 1));
        return *it;
    }

    // Runs the service call; with an expected refusal the call must throw a
    // message containing it and leave every table as it was, else it must
    // succeed and the model becomes next.
    template <class F>
    std::string Run(F call, const std::string& refusal, const TLedgerModel& next)
    {
        m_s.Commit();
        TState before = ReadLedgerState(m_s);
        m_s.Commit();
        std::string error;
        try {
            call();
        } catch (const platform::base::Exception& e) {
            error = e.Message().empty() ? "(empty error)" : e.Message();
        }
        if (refusal.empty()) {
            if (!error.empty())
                return "refused unexpectedly: " + error;
            m_model = next;
            ++committed;
            return {};
        }
        ++refused;
        if (error.find(refusal) == std::string::npos)
            return "expected a refusal with \"" + refusal + "\", got \"" + error + "\"";
        if (ReadLedgerState(m_s) != before)
            return "a refused step changed the ledger tables";
        m_s.Commit();
        return {};
    }

    std::string Post();
    std::string Edit();
    std::string Delete();
    std::string Balance();
    std::string Direct();
    std::string SnapshotDate();

    TLedgerSession& m_s;
    const TChart& m_c;
    std::mt19937 m_rng;
    TLedgerService m_service;
    TLedgerModel m_model;
    std::set<int> m_dates;
    std::vector<int> m_docs;
    int m_first = 0, m_last = 0;
};

std::string TServiceDriver::Post()
{
    bool missing = Chance(0.1);
    TEntry e = RandomEntry(m_docs[static_cast<size_t>(Rand(0, 5))], missing);
    TLedgerModel next = m_model;
    Add(next.entries, KeyOf(e, 0), ValuesOf(e), 1);
    return Run([&] { m_service.SaveEntry(e); }, missing ? "Unassigned level 3" : "", next);
}

std::string TServiceDriver::Edit()
{
    if (m_model.entries.empty())
        return Post();
    auto [k, v] = RandomPosted();
    TEntry shown = EntryOf(k, v);
    bool stale = Chance(0.1);
    if (stale)
        shown.sum += 0.25;
    bool missing = Chance(0.05);
    TEntry e = RandomEntry(k.doc, missing);
    if (Chance(0.3)) {
        // Keep the key: the entry changes in place.
        TEntry same = EntryOf(k, v);
        same.sum = e.sum;
        same.isAuto = 0;
        e = same;
        missing = false;
    }
    TLedgerModel next = m_model;
    std::string refusal = (k.isAuto & EntryAutomatic) ? kAutomatedEntry : stale ? kEntryChanged
        : missing                                                      ? "Unassigned level 3"
                                                                       : "";
    if (refusal.empty()) {
        Add(next.entries, k, v, -1);
        Add(next.entries, KeyOf(e, 0), ValuesOf(e), 1);
    }
    return Run([&] { m_service.SaveEntry(e, &shown); }, refusal, next);
}

std::string TServiceDriver::Delete()
{
    if (m_model.entries.empty())
        return Post();
    auto [k, v] = RandomPosted();
    TEntry shown = EntryOf(k, v);
    bool stale = Chance(0.1);
    if (stale)
        shown.dr.qty1 += Account(k.dr).flags & AccQty1 ? 1 : 0, shown.sum -= 0.5;
    TLedgerModel next = m_model;
    next.entries.erase(k);
    std::string refusal = (k.isAuto & EntryAutomatic) ? kAutomatedEntry : stale ? kEntryChanged : "";
    return Run([&] { m_service.DeleteEntry(shown); }, refusal, next);
}

std::string TServiceDriver::Balance()
{
    TEntrySide side = RandomSide(false);
    const TAccountDef& a = Account(side.account);
    int day = Rand(m_first, m_last);
    TRowKey key{a.id, 0, 0, 0, 0};
    int inner[3] = {0, 0, 0};
    for (int i = 0; i < a.levels; ++i)
        inner[i] = side.obj[a.levels - 1 - i];
    if (a.levels > 0)
        key = {a.id, inner[0], inner[1], inner[2], side.cng};
    auto balances = m_model.Balances(day + 1);
    TSums3 had = balances.count(key) ? balances[key] : TSums3{};
    TLedgerService::TBalance shown{had[0] / 100.0, had[1] / 1000.0, had[2] / 1000.0};
    TLedgerService::TBalance wanted{shown.sum + Rand(-400, 400) * 0.25, shown.qty1 + Rand(-4, 4) * 0.5,
        shown.qty2 + Rand(-4, 4) * 0.5};
    bool stale = Chance(0.1);
    if (stale)
        shown.sum += 1;
    TLedgerModel next = m_model;
    std::int64_t dq1 = (a.flags & AccQty1) ? AsMilli(wanted.qty1) - AsMilli(shown.qty1) : 0;
    std::int64_t dq2 = (a.flags & AccQty2) ? AsMilli(wanted.qty2) - AsMilli(shown.qty2) : 0;
    next.AddOpening(a, side.obj, side.cng, {AsCents(wanted.sum) - AsCents(shown.sum), dq1, dq2});
    return Run([&] { m_service.ChangeBalance(a.id, side.obj, side.cng, wanted, shown, day); },
        stale ? kBalanceChanged : "", next);
}

// Automatic and link entries come from elsewhere: written to TRN directly.
std::string TServiceDriver::Direct()
{
    int isAuto = Chance(0.5) ? EntryAutomatic : EntryLink;
    TEntry e = RandomEntry(m_docs[static_cast<size_t>(Rand(0, 5))], false);
    if (isAuto == EntryLink) {
        // Within A1, from one level-1 object to another.
        const TAccountDef& a = m_c.accounts[1];
        e.dr = {a.id, {RandomObject(0), 0, 0}, 0, 0, 0};
        e.cr = e.dr;
        while (e.cr.obj[0] == e.dr.obj[0])
            e.cr.obj[0] = RandomObject(0);
        e.dr.qty1 = e.cr.qty1 = Rand(1, 10);
    }
    TEntryKey k = KeyOf(e, isAuto);
    if (m_model.entries.count(k))
        return Post();
    TLedgerModel next = m_model;
    next.entries[k] = ValuesOf(e);
    return Run(
        [&] {
            m_s.Exec("insert into TRN (ObjID, xDate, RID, IsAuto, DR, OD1, OD2, OD3, CD, QD1, QD2, CR, OC1, OC2, OC3, "
                     "CC, QC1, QC2, xSum) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {Int(e.doc), Day(k.date), Int(m_c.ledger), Int(isAuto), Int(k.dr), Int(k.od[0]), Int(k.od[1]),
                    Int(k.od[2]), Int(k.cd), Milli(AsMilli(e.dr.qty1)), Milli(AsMilli(e.dr.qty2)), Int(k.cr),
                    Int(k.oc[0]), Int(k.oc[1]), Int(k.oc[2]), Int(k.cc), Milli(AsMilli(e.cr.qty1)),
                    Milli(AsMilli(e.cr.qty2)), Cents(AsCents(e.sum))});
            m_s.Commit();
        },
        "", next);
}

std::string TServiceDriver::SnapshotDate()
{
    int date = Rand(m_first - 40, m_last);
    if (m_dates.size() >= 6 || m_dates.count(date))
        return Post();
    std::string failure = Run(
        [&] {
            m_s.Exec("insert into DateRange (xDate, RID) values (?, ?)", {Day(date), Int(m_c.ledger)});
            m_s.Commit();
        },
        "", m_model);
    if (failure.empty())
        m_dates.insert(date);
    return failure;
}

std::string TServiceDriver::Step()
{
    bool big = m_model.entries.size() > 50;
    int r = Rand(0, 99);
    if (r < (big ? 10 : 35))
        return Post();
    if (r < 60)
        return Edit();
    if (r < (big ? 80 : 70))
        return Delete();
    if (r < 85)
        return Balance();
    if (r < 97)
        return Direct();
    return SnapshotDate();
}

class LedgerServiceRandomTest : public LedgerDialectTest
{
};

TEST_P(LedgerServiceRandomTest, RandomServiceStepsKeepTheLedgerTablesConsistent)
{
    TLedgerSession s(Db());
    TChart chart = BuildChart(s);
    TServiceDriver driver(s, chart, 20261214u);
    for (int step = 1; step <= kSteps; ++step) {
        std::string failure = driver.Step();
        ASSERT_EQ(failure, "") << "step " << step;
        failure = driver.Check();
        s.Commit();
        ASSERT_EQ(failure, "") << "after step " << step;
    }
    EXPECT_GT(driver.committed, kSteps / 2);
    EXPECT_GT(driver.refused, kSteps / 50);
}

INSTANTIATE_TEST_SUITE_P(Dialects, LedgerServiceRandomTest, ::testing::Values(3), DialectName);

} // namespace
} // namespace orv::accounting
