#pragma once

// A plain recalculation of turnovers and balance snapshots from posted
// entries, written apart from the schema so the tests can hold the schema's
// triggers and procedures against it.

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace orv::schema::test {

struct TAccountDef;

// A row key of TRO or Detail without its date: account, path innermost
// first, consignment.
struct TRowKey
{
    int acc = 0;
    int o1 = 0, o2 = 0, o3 = 0;
    int cng = 0;
    auto Tie() const { return std::tie(acc, o1, o2, o3, cng); }
    bool operator<(const TRowKey& r) const { return Tie() < r.Tie(); }
    bool operator==(const TRowKey& r) const { return Tie() == r.Tie(); }
    // 0 for the account total, else the level of the row.
    int Level() const { return o3 ? 3 : o2 ? 2 : o1 ? 1 : 0; }
};

// Amount in cents, quantities in thousandths.
using TSums3 = std::array<std::int64_t, 3>;            // balance: sum, qty1, qty2
using TSums6 = std::array<std::int64_t, 6>;            // debit, qd1, qd2, credit, qc1, qc2

// A posted entry's key, as the primary key of TRN, and its values.
struct TEntryKey
{
    int doc = 0, date = 0, isAuto = 0;
    int dr = 0, od[3] = {0, 0, 0}, cd = 0;
    int cr = 0, oc[3] = {0, 0, 0}, cc = 0;
    auto Tie() const
    {
        return std::tie(doc, date, isAuto, dr, od[0], od[1], od[2], cd, cr, oc[0], oc[1], oc[2], cc);
    }
    bool operator<(const TEntryKey& r) const { return Tie() < r.Tie(); }
    bool operator==(const TEntryKey& r) const { return Tie() == r.Tie(); }
};

struct TEntryValues
{
    std::int64_t qd1 = 0, qd2 = 0, qc1 = 0, qc2 = 0, sum = 0;
    bool Zero() const { return !qd1 && !qd2 && !qc1 && !qc2 && !sum; }
    auto Tie() const { return std::tie(qd1, qd2, qc1, qc2, sum); }
    bool operator==(const TEntryValues& r) const { return Tie() == r.Tie(); }
};

using TEntries = std::map<TEntryKey, TEntryValues>;

// The first balance level a (link) entry touches.
int EntryLevel(const TEntryKey& k);

// The TRO/Detail rows one side of an entry writes: the total and each level
// from the given balance level on; the consignment on the deepest level.
std::vector<TRowKey> SideRows(int acc, const int obj[3], int cng, int balanceLevel);

// Turnovers per (date, row) and balances per row at the start of a date.
class TLedgerModel
{
public:
    using TTurnovers = std::map<std::pair<int, TRowKey>, TSums6>;

    TEntries entries;
    // Opening balances, present at every snapshot date.
    std::map<TRowKey, TSums3> openings;

    void AddOpening(const TAccountDef& acc, const int obj[3], int cng, const TSums3& v);

    TTurnovers Turnovers() const;
    // Balances at the start of date: openings plus entries dated before it.
    std::map<TRowKey, TSums3> Balances(int date) const;
};

} // namespace orv::schema::test
