// The recalculation model that the posting tests compare the schema with.

#include "schema/tests/LedgerModel.h"
#include "schema/tests/LedgerTest.h"

namespace orv::schema::test {

// Level 0 unless bit 2 of isAuto is set and debit and credit share an account. Otherwise it is the
// first object position where the two sides differ, counting from 1. If all objects match but cng
// differs, it is the depth of the deepest non-zero debit object, or 4 when there is none. For
// example, isAuto 2, equal accounts, od {5,6,0} and oc {5,7,0} give 2.
int EntryLevel(const TEntryKey& k)
{
    if ((k.isAuto & 2) == 0 || k.dr != k.cr)
        return 0;
    for (int i = 0; i < 3; ++i)
        if (k.od[i] != k.oc[i])
            return i + 1;
    if (k.cd != k.cc)
        return k.od[2] ? 3 : k.od[1] ? 2 : k.od[0] ? 1 : 4;
    return 4;
}

// Skips each row at or above balanceLevel, and puts cng only on the row of the deepest non-zero
// object. For example, obj {5,6,0} with cng 9 at level 0 gives (acc,0,0,0,0), (acc,6,5,0,9) and
// (acc,5,0,0,0). At level 2 it gives only (acc,6,5,0,9).
std::vector<TRowKey> SideRows(int acc, const int obj[3], int cng, int balanceLevel)
{
    std::vector<TRowKey> rows;
    int cngLevel = obj[2] ? 3 : obj[1] ? 2 : 1;
    if (balanceLevel < 1)
        rows.push_back({acc, 0, 0, 0, 0});
    if (obj[2] && balanceLevel < 4)
        rows.push_back({acc, obj[2], obj[1], obj[0], cngLevel == 3 ? cng : 0});
    if (obj[1] && balanceLevel < 3)
        rows.push_back({acc, obj[1], obj[0], 0, cngLevel == 2 ? cng : 0});
    if (obj[0] && balanceLevel < 2)
        rows.push_back({acc, obj[0], 0, 0, cngLevel == 1 ? cng : 0});
    return rows;
}

// Unlike SideRows, the rows follow the account's number of levels, not which objects are non-zero.
// cng goes on the row at the account's deepest level.
void TLedgerModel::AddOpening(const TAccountDef& acc, const int obj[3], int cng, const TSums3& v)
{
    std::vector<TRowKey> rows;
    rows.push_back({acc.id, 0, 0, 0, 0});
    if (acc.levels >= 1)
        rows.push_back({acc.id, obj[0], 0, 0, acc.levels == 1 ? cng : 0});
    if (acc.levels >= 2)
        rows.push_back({acc.id, obj[1], obj[0], 0, acc.levels == 2 ? cng : 0});
    if (acc.levels >= 3)
        rows.push_back({acc.id, obj[2], obj[1], obj[0], cng});
    for (const TRowKey& r : rows) {
        TSums3& s = openings[r];
        for (int i = 0; i < 3; ++i)
            s[static_cast<size_t>(i)] += v[static_cast<size_t>(i)];
    }
}

TLedgerModel::TTurnovers TLedgerModel::Turnovers() const
{
    TTurnovers t;
    for (const auto& [k, v] : entries) {
        int level = EntryLevel(k);
        for (const TRowKey& r : SideRows(k.dr, k.od, k.cd, level)) {
            // The debit side fills slots 0 to 2 and the credit side slots 3 to 5 of the same (day,
            // row) key.
            TSums6& s = t[{k.date, r}];
            s[0] += v.sum;
            s[1] += v.qd1;
            s[2] += v.qd2;
        }
        for (const TRowKey& r : SideRows(k.cr, k.oc, k.cc, level)) {
            TSums6& s = t[{k.date, r}];
            s[3] += v.sum;
            s[4] += v.qc1;
            s[5] += v.qc2;
        }
    }
    return t;
}

std::map<TRowKey, TSums3> TLedgerModel::Balances(int date) const
{
    // Starts from the openings and applies only entries dated strictly before date: the debit side
    // adds and the credit side subtracts.
    std::map<TRowKey, TSums3> b = openings;
    for (const auto& [k, v] : entries) {
        if (k.date >= date)
            continue;
        int level = EntryLevel(k);
        for (const TRowKey& r : SideRows(k.dr, k.od, k.cd, level)) {
            TSums3& s = b[r];
            s[0] += v.sum;
            s[1] += v.qd1;
            s[2] += v.qd2;
        }
        for (const TRowKey& r : SideRows(k.cr, k.oc, k.cc, level)) {
            TSums3& s = b[r];
            s[0] -= v.sum;
            s[1] -= v.qc1;
            s[2] -= v.qc2;
        }
    }
    return b;
}

} // namespace orv::schema::test
