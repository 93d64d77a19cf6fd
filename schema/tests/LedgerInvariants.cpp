/*
 * Reads the ledger tables of a session and holds them against a TLedgerModel. ReadLedgerState
 * takes a fixed, ordered picture of every table, so two states compare as plain equal vectors.
 * CheckLedgerTables instead builds keyed maps from the same queries with their order by removed.
 * It returns the first rule that breaks, as text, or "" when all hold. The checks run in order:
 * empty staging, entries against the model, turnovers and snapshots against the recalculation,
 * telescoping of consecutive snapshots, level rows adding up to their parents, and debits equal to
 * credits.
 */
#include "schema/tests/LedgerInvariants.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace orv::schema::test {

namespace {

// CheckLedgerTables reads the first three queries by column position (r[0] to r[19] for TRN), so
// changing a column list means shifting those indexes as well.
const char* const kStateQueries[] = {
    "select ObjID, xDate, IsAuto, DR, OD1, OD2, OD3, CD, CR, OC1, OC2, OC3, CC, QD1, QD2, QC1, QC2, xSum, RID, "
    "trn_level from TRN order by 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13",
    "select xDate, ACCN, Obj1, Obj2, Obj3, CNG, Debit, QD1, QD2, Credit, QC1, QC2 from TRO order by 1, 2, 3, 4, 5, 6",
    "select xDate, ACCN, Obj1, Obj2, Obj3, CNG, xSum, Qty1, Qty2, RID from Detail order by 1, 2, 3, 4, 5, 6",
    "select xDate, NextDate, RID from DateRange order by 3, 1",
    "select count(*) from KSN$TRN",
};

// The same without ordering, for the checks that key the rows themselves.
std::string Unordered(const char* query)
{
    std::string q = query;
    // When " order by" is absent, find gives npos and substr keeps the whole query, so the staging
    // count passes through unchanged.
    return q.substr(0, q.find(" order by"));
}

} // namespace

TState ReadLedgerState(TLedgerSession& s)
{
    TState state;
    for (const char* q : kStateQueries)
        state.push_back(s.Rows(q));
    return state;
}

std::string Describe(const TRowKey& k)
{
    std::ostringstream o;
    o << "acc " << k.acc << " path (" << k.o1 << "," << k.o2 << "," << k.o3 << ") cng " << k.cng;
    return o.str();
}

namespace {

const TAccountDef& AccountOf(const TChart& c, int id)
{
    for (const TAccountDef& a : c.accounts)
        if (a.id == id)
            return a;
    // Thrown when a snapshot or turnover row names an account the chart does not define.
    throw std::logic_error("no such account");
}

} // namespace

std::string CheckLedgerTables(TLedgerSession& s, const TChart& c, const TLedgerModel& model,
    const std::set<int>& snapshotDates)
{
    std::ostringstream err;
    // Posting must have emptied the staging table before any other check means anything.
    if (Id(s.Value("select count(*) from KSN$TRN")) != 0)
        return "the staging table is not empty";

    // Posted entries.
    TEntries stored;
    for (const Row& r : s.Rows(Unordered(kStateQueries[0]))) {
        TEntryKey k{Id(r[0]), Id(r[1]), Id(r[2]), Id(r[3]), {Id(r[4]), Id(r[5]), Id(r[6])}, Id(r[7]), Id(r[8]),
            {Id(r[9]), Id(r[10]), Id(r[11])}, Id(r[12])};
        // Rows with the same key collapse into the last one read, which then surfaces only as a
        // mismatch with the model's entries.
        stored[k] = {AsMilli(r[13]), AsMilli(r[14]), AsMilli(r[15]), AsMilli(r[16]), AsCents(r[17])};
        if (Id(r[18]) != c.ledger)
            return "an entry has another ledger";
        // The stored trn_level must equal the level derived from the entry's key alone.
        if (Id(r[19]) != EntryLevel(k))
            return "trn_level " + std::to_string(Id(r[19])) + " differs from " + std::to_string(EntryLevel(k));
    }
    if (!(stored == model.entries))
        return "the posted entries differ from the merged staging (" + std::to_string(stored.size()) + " stored, " +
            std::to_string(model.entries.size()) + " expected)";

    // Turnovers: every stored row equals the recalculation; a row may stay
    // at zero, a non-zero one may not be missing.
    TLedgerModel::TTurnovers expected = model.Turnovers();
    TLedgerModel::TTurnovers tro;
    for (const Row& r : s.Rows(Unordered(kStateQueries[1]))) {
        TRowKey k{Id(r[1]), Id(r[2]), Id(r[3]), Id(r[4]), Id(r[5])};
        tro[{Id(r[0]), k}] = {AsCents(r[6]), AsMilli(r[7]), AsMilli(r[8]), AsCents(r[9]), AsMilli(r[10]), AsMilli(r[11])};
    }
    for (const auto& [k, v] : tro) {
        auto e = expected.find(k);
        // A stored row the model does not produce must be all zeros.
        TSums6 want = e == expected.end() ? TSums6{} : e->second;
        if (v != want)
            return "turnover of day " + std::to_string(k.first) + " " + Describe(k.second) + " differs";
    }
    // The converse check: a row the model expects may be absent only when its sums are zero.
    for (const auto& [k, v] : expected)
        if (!IsZero(v) && !tro.count(k))
            return "turnover of day " + std::to_string(k.first) + " " + Describe(k.second) + " is missing";

    // Snapshot dates and balances.
    std::set<int> dates;
    // Only this ledger's dates; other ledgers' snapshot dates are ignored.
    for (const Row& r : s.Rows("select xDate from DateRange where RID = ?", {Int(c.ledger)}))
        dates.insert(Id(r[0]));
    if (dates != snapshotDates)
        return "the snapshot dates differ";
    std::map<int, std::map<TRowKey, TSums3>> detail;
    for (const Row& r : s.Rows(Unordered(kStateQueries[2]))) {
        TRowKey k{Id(r[1]), Id(r[2]), Id(r[3]), Id(r[4]), Id(r[5])};
        TSums3 v{AsCents(r[6]), AsMilli(r[7]), AsMilli(r[8])};
        // Rows below the account level may never be stored at zero; account-level rows may.
        if (k.Level() > 0 && IsZero(v))
            return "a level snapshot row stayed at zero: " + Describe(k);
        detail[Id(r[0])][k] = v;
    }
    for (int date : dates) {
        std::map<TRowKey, TSums3> want = model.Balances(date);
        const auto& have = detail[date];
        for (const auto& [k, v] : have) {
            auto e = want.find(k);
            if (v != (e == want.end() ? TSums3{} : e->second))
                return "snapshot of day " + std::to_string(date) + " " + Describe(k) + " differs";
        }
        for (const auto& [k, v] : want)
            if (!IsZero(v) && !have.count(k))
                return "snapshot of day " + std::to_string(date) + " " + Describe(k) + " is missing";
    }

    // Consecutive snapshots differ by the stored turnovers between them.
    for (auto it = dates.begin(); std::next(it) != dates.end(); ++it) {
        int from = *it, to = *std::next(it);
        std::map<TRowKey, TSums3> diff;
        for (const auto& [k, v] : detail[to])
            for (size_t i = 0; i < 3; ++i)
                diff[k][i] += v[i];
        for (const auto& [k, v] : detail[from])
            for (size_t i = 0; i < 3; ++i)
                diff[k][i] -= v[i];
        for (const auto& [k, v] : tro)
            if (k.first >= from && k.first < to)
                for (size_t i = 0; i < 3; ++i)
                    diff[k.second][i] -= v[i] - v[i + 3];
        for (const auto& [k, v] : diff)
            if (!IsZero(v))
                return "snapshots of days " + std::to_string(from) + " and " + std::to_string(to) +
                    " do not telescope at " + Describe(k);
    }

    // Level rows add up to their parent rows, in snapshots and in the net
    // turnover of every day.
    auto addUp = [&](const std::map<TRowKey, TSums3>& rows, const std::string& what) -> std::string {
        std::map<TRowKey, TSums3> parents, children;
        for (const auto& [k, v] : rows) {
            int level = k.Level();
            // The key lists the deepest object first, so dropping o1 and shifting the rest gives
            // the parent. For example, the level-3 row (A, z, y, x) has the parent (A, y, x, 0).
            // cng is cleared, so rows differing only in cng add into one total.
            TRowKey self{k.acc, k.o1, k.o2, k.o3, 0};
            TRowKey parent = level == 1 ? TRowKey{k.acc, 0, 0, 0, 0}
                : level == 2            ? TRowKey{k.acc, k.o2, 0, 0, 0}
                                        : TRowKey{k.acc, k.o2, k.o3, 0, 0};
            for (size_t i = 0; i < 3; ++i) {
                // Every row, including level rows, counts as a possible parent of deeper ones;
                // only level rows also count as children.
                parents[self][i] += v[i];
                if (level > 0)
                    children[parent][i] += v[i];
            }
        }
        for (const auto& [k, v] : children) {
            auto p = parents.find(k);
            if (v != (p == parents.end() ? TSums3{} : p->second))
                return what + ": level rows below " + Describe(k) + " do not add up";
        }
        // A parent of a used level without children: only the deepest level
        // may stand alone.
        for (const auto& [k, v] : parents) {
            int level = k.Level();
            // A non-zero row above the account's deepest level, as the chart gives it, must have
            // level rows below it.
            if (level < AccountOf(c, k.acc).levels && !IsZero(v) && !children.count(k))
                return what + ": " + Describe(k) + " has no level rows";
        }
        return {};
    };
    for (const auto& [date, rows] : detail)
        if (std::string e = addUp(rows, "snapshot of day " + std::to_string(date)); !e.empty())
            return e;
    std::map<int, std::map<TRowKey, TSums3>> netByDay;
    for (const auto& [k, v] : tro)
        for (size_t i = 0; i < 3; ++i)
            netByDay[k.first][k.second][i] += v[i] - v[i + 3];
    for (const auto& [date, rows] : netByDay)
        if (std::string e = addUp(rows, "turnover of day " + std::to_string(date)); !e.empty())
            return e;

        // Every entry moves one amount from a credit to a debit, so the account
    // totals of a ledger balance on every day.
    for (const Row& r : s.Rows("select T.xDate, A.RID, sum(T.Debit), sum(T.Credit) from TRO T join ACCOUNT A on "
                               "A.ID = T.ACCN where T.Obj1 = 0 group by 1, 2"))
        if (AsCents(r[2]) != AsCents(r[3]))
            return "debits and credits of ledger " + std::to_string(Id(r[1])) + " differ on day " +
                std::to_string(Id(r[0]));
    return {};
}

} // namespace orv::schema::test
