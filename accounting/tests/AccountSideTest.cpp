// One side of an entry as the entry frames hold it, on a real chart.

#include "accounting/AccountSide.h"

#include "schema/tests/LedgerTest.h"

#include <gtest/gtest.h>

namespace orv::accounting {
namespace {

using namespace orv::schema::test;

// The fixture adds no members of its own; each test below runs once per dialect value given at the
// instantiation that closes the file.
class AccountSideTest : public LedgerDialectTest
{
};

TEST_P(AccountSideTest, LevelsFollowTheAccountsFolders)
{
    TLedgerSession s(Db());
    TChart c = BuildChart(s);
    // A5 uses the lots folder on level 1, where A1 uses the goods folder.
    const int lots[3] = {c.levelFolder[2], 0, 0};
    int a5 = NewAccount(s, c.ledger, c.accFolder, "A5", lots, 3, -1);
    // The account infos below are read through Db(), not through s, so the new account is
    // committed first.
    s.Commit();
    auto info = [&](int id) {
        // A failed read still returns a default-constructed info after recording the failure, so
        // the checks that follow keep running.
        TAccountInfo i;
        EXPECT_TRUE(ReadAccountInfo(Db(), id, 0, i));
        return i;
    };
    TAccountInfo a0 = info(c.accounts[0].id), a1 = info(c.accounts[1].id), a2 = info(c.accounts[2].id),
                 a3 = info(c.accounts[3].id), i5 = info(a5);
    EXPECT_EQ(a3.gidTitle[1], "Stores");
    EXPECT_EQ(a2.cngKind, c.cngKind);
    EXPECT_EQ(a2.rid, c.ledger);
    TAccountInfo none;
    EXPECT_FALSE(ReadAccountInfo(Db(), 999999, 0, none));

    TAccountSide side;
    // A3 uses all three levels, so each one shows and takes an item, 101 to 103; Qty1 shows and
    // Qty2 does not for this account.
    side.SetAccount(c.accounts[3].id, &a3);
    for (int n = 1; n <= 3; ++n) {
        EXPECT_TRUE(side.LevelVisible(n));
        side.SetItem(n, 100 + n);
    }
    side.SetItem(4, c.cng[1]);
    EXPECT_TRUE(side.Qty1Visible());
    EXPECT_FALSE(side.Qty2Visible());

    struct TCase
    {
        const char* what;
        int account;
        const TAccountInfo* info;
        int items[3];
        bool visible[3];
        bool qty1, qty2;
    };
    // The cases share one side and run in order, so each starts from the items the case before
    // left. From A3's 101, 102 and 103, A2 keeps 101 and 102 and drops 103; A1 then keeps only
    // 101; A5's other level-1 folder clears that too; A0 hides every level.
    const TCase cases[] = {
        {"same level 1 and 2 folders keep their objects", c.accounts[2].id, &a2, {101, 102, 0}, {true, true, false},
            true, true},
        {"a level-1 account keeps level 1", c.accounts[1].id, &a1, {101, 0, 0}, {true, false, false}, true, false},
        {"another level-1 folder clears level 1", a5, &i5, {0, 0, 0}, {true, false, false}, true, true},
        {"no levels hides all", c.accounts[0].id, &a0, {0, 0, 0}, {false, false, false}, false, false},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.what);
        side.SetAccount(t.account, t.info);
        EXPECT_EQ(side.AccountID(), t.account);
        for (int n = 1; n <= 3; ++n) {
            // A level the account does not use reads back as 0, not as the item it held before.
            EXPECT_EQ(side.GetItem(n), t.items[n - 1]) << "level " << n;
            EXPECT_EQ(side.LevelVisible(n), t.visible[n - 1]) << "level " << n;
        }
        EXPECT_EQ(side.Qty1Visible(), t.qty1);
        EXPECT_EQ(side.Qty2Visible(), t.qty2);
        // The consignment a host passes comes back unchanged.
        EXPECT_EQ(side.GetItem(4), c.cng[1]);
    }

    // Clearing hides the levels; the next account clears each level it uses.
    side.SetAccount(c.accounts[1].id, &a1);
    side.SetItem(1, 55);
    // A zero id with a null info clears the account.
    side.SetAccount(0, nullptr);
    EXPECT_EQ(side.AccountID(), 0);
    EXPECT_FALSE(side.LevelVisible(1));
    side.SetAccount(c.accounts[1].id, &a1);
    // Item 55 was set before the clearing, so it does not come back when A1 is chosen again.
    EXPECT_EQ(side.GetItem(1), 0);
}

// The suite runs for the single dialect value 3, each run named by DialectName.
INSTANTIATE_TEST_SUITE_P(Dialects, AccountSideTest, ::testing::Values(3), DialectName);

} // namespace
} // namespace orv::accounting
