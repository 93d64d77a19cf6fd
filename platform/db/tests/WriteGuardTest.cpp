/*
 * Checks InWriteTransaction, which runs a piece of work on a transaction. When the transaction is
 * not active, the tests expect the guard to start it and then commit all the work or roll all of
 * it back. When the caller has already started it, only the failed work is undone and the
 * transaction is left for the caller to end, and this also holds for nested guards. Count reads
 * through a new transaction, so it sees only committed rows.
 */
#include "platform/db/testing/DatabaseFixture.h"

#include "platform/base/Exception.h"
#include "platform/db/WriteGuard.h"

using namespace orv::platform::db;
using test::DatabaseTest;

namespace {

class WriteGuardTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ExecSQL("create table T (ID integer not null primary key)");
        // All work in a test goes through this one transaction, which both the guard and Insert
        // use.
        tr = std::make_unique<TIBTransaction>(&Db());
    }

    int Count()
    {
        TIBTransaction reader(&Db());
        reader.StartTransaction();
        TIBSQL q(&Db(), &reader);
        q.SetSQL("select count(*) from T");
        q.ExecQuery();
        return q.Fields(0).AsInteger();
    }

    void Insert(int id)
    {
        TIBSQL q(&Db(), tr.get());
        q.SetSQL("insert into T (ID) values (:ID)");
        q.ParamByName("ID").SetAsInteger(id);
        q.ExecQuery();
    }

    // Two rows through the guard, the second one failing when fail is set.
    void Write(int first, bool fail)
    {
        InWriteTransaction(*tr, [&] {
            Insert(first);
            if (fail)
                throw orv::platform::base::Exception("failed");
            Insert(first + 1);
        });
    }

    std::unique_ptr<TIBTransaction> tr;
};

} // namespace

TEST_F(WriteGuardTest, OwnTransactionIsCommittedOrRolledBackWhole)
{
    Write(1, false);
    EXPECT_FALSE(tr->InTransaction());
    EXPECT_EQ(2, Count());

    EXPECT_THROW(Write(10, true), orv::platform::base::Exception);
    EXPECT_FALSE(tr->InTransaction());
    // Row 10 was inserted and then undone, and row 11 was never reached, so the count stays at 2.
    EXPECT_EQ(2, Count());
}

TEST_F(WriteGuardTest, InTheCallersTransactionOnlyTheFailedWorkIsUndone)
{
    tr->StartTransaction();
    Insert(1);
    Write(2, false);
    EXPECT_TRUE(tr->InTransaction()) << "the caller's transaction is the caller's to end";
    // Count uses its own transaction, so rows 1 to 3 stay unseen until the caller commits.
    EXPECT_EQ(0, Count()) << "nothing committed for the caller";

    EXPECT_THROW(Write(10, true), orv::platform::base::Exception);
    ASSERT_TRUE(tr->InTransaction());
    tr->Commit();
    // Rows 1, 2 and 3 stay; row 10 of the failed write is gone.
    EXPECT_EQ(3, Count());
}

TEST_F(WriteGuardTest, NestedGuardsKeepTheirOwnSavepoints)
{
    tr->StartTransaction();
    InWriteTransaction(*tr, [&] {
        Insert(1);
        // The inner guard undoes only row 10; the outer work goes on and its rows 1 and 2 are
        // committed.
        EXPECT_THROW(Write(10, true), orv::platform::base::Exception);
        Insert(2);
    });
    tr->Commit();
    EXPECT_EQ(2, Count());
}
