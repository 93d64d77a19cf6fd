// The recalculation model that the posting tests compare the schema with.

#include "schema/tests/LedgerModel.h"
#include "schema/tests/LedgerTest.h"

#include <gtest/gtest.h>

namespace orv::schema::test {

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

namespace {

// The model's own rules, so a fault in it does not hide one in the schema.
TEST(LedgerModel, LinkLevelFollowsTheFirstDifferingLevelWithinOneAccount)
{
    struct Case
    {
        const char* name;
        TEntryKey key;
        int level;
    };
    auto link = [](int dr, std::array<int, 3> od, int cd, int cr, std::array<int, 3> oc, int cc, int isAuto = 2) {
        TEntryKey k;
        k.isAuto = isAuto;
        k.dr = dr;
        k.cr = cr;
        k.cd = cd;
        k.cc = cc;
        for (int i = 0; i < 3; ++i) {
            k.od[i] = od[static_cast<size_t>(i)];
            k.oc[i] = oc[static_cast<size_t>(i)];
        }
        return k;
    };
    const Case cases[] = {
        {"plain entry", link(5, {1, 2, 0}, 0, 5, {3, 2, 0}, 0, 1), 0},
        {"between two accounts", link(5, {1, 0, 0}, 0, 6, {1, 0, 0}, 0), 0},
        {"level 1 differs", link(5, {1, 2, 0}, 0, 5, {3, 2, 0}, 0), 1},
        {"level 2 differs", link(5, {1, 2, 0}, 0, 5, {1, 4, 0}, 0), 2},
        {"level 3 differs", link(5, {1, 2, 7}, 0, 5, {1, 2, 8}, 0), 3},
        {"consignment on level 2", link(5, {1, 2, 0}, 9, 5, {1, 2, 0}, 10), 2},
        {"nothing differs", link(5, {1, 2, 0}, 9, 5, {1, 2, 0}, 9, 3), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EntryLevel(c.key), c.level);
    }
}

TEST(LedgerModel, SideRowsKeepTheConsignmentOnTheDeepestLevel)
{
    const int obj[3] = {11, 22, 0};
    std::vector<TRowKey> rows = SideRows(5, obj, 7, 0);
    std::vector<TRowKey> expected = {{5, 0, 0, 0, 0}, {5, 22, 11, 0, 7}, {5, 11, 0, 0, 0}};
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(SideRows(5, obj, 7, 2), (std::vector<TRowKey>{{5, 22, 11, 0, 7}}));
}

} // namespace
} // namespace orv::schema::test
