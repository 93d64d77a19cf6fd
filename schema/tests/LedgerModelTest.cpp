// The recalculation model's own rules.

#include "schema/tests/LedgerModel.h"
#include "schema/tests/LedgerTest.h"

#include <gtest/gtest.h>

namespace orv::schema::test {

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
    // Builds a key with doc and date left at zero. isAuto defaults to 2, which the cases name as
    // link entries; the plain case passes 1.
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
    // Each case pins its level. A differing level 1 gives 1 and a differing level 2 gives 2. A
    // differing consignment under equal objects gives the level its path ends on, 2 here. Nothing
    // differing gives 4.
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
    // From balance level 0 a side writes the total, then level 2 innermost first (22, 11) with
    // consignment 7, then level 1 (11) without it. The vector compares in the order SideRows
    // returns.
    std::vector<TRowKey> expected = {{5, 0, 0, 0, 0}, {5, 22, 11, 0, 7}, {5, 11, 0, 0, 0}};
    EXPECT_EQ(rows, expected);
    // From balance level 2 only the deepest row is left.
    EXPECT_EQ(SideRows(5, obj, 7, 2), (std::vector<TRowKey>{{5, 22, 11, 0, 7}}));
}

} // namespace
} // namespace orv::schema::test
