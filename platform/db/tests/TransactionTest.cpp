/*
 * Checks how the parameter text of a transaction sets isolation, access mode and lock waiting, and
 * how commit and rollback, with or without retaining, act on the transaction and on open cursors.
 * Each test builds one or more transactions on the fixture's database. The static helpers count or
 * insert rows of T through whichever transaction they are given.
 */
#include "platform/db/testing/DatabaseFixture.h"

#include "platform/db/IBError.h"

using namespace orv::platform::db;
using test::DatabaseTest;

namespace {

class TransactionTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ExecSQL("create table T (ID integer not null primary key)");
    }

    // Counts through the given transaction, so the result shows what that transaction can see.
    static int Count(TIBTransaction& tr)
    {
        TIBSQL q(tr.DefaultDatabase(), &tr);
        q.SetSQL("select count(*) from T");
        q.ExecQuery();
        return q.Fields(0).AsInteger();
    }

    static void Insert(TIBTransaction& tr, int id)
    {
        TIBSQL q(tr.DefaultDatabase(), &tr);
        q.SetSQL("insert into T (ID) values (:ID)");
        q.ParamByName("ID").SetAsInteger(id);
        q.ExecQuery();
    }
};

} // namespace

TEST_F(TransactionTest, ReadCommittedSeesOtherCommitsSnapshotDoesNot)
{
    TIBTransaction writer(&Db());
    TIBTransaction readCommitted(&Db());
    // Read committed with record versions sees the commits of others as they happen; concurrency
    // reads from a snapshot.
    readCommitted.Params().SetText("read_committed\nrec_version\nread\nnowait");
    TIBTransaction snapshot(&Db());
    snapshot.Params().SetText("concurrency\nnowait");

    writer.StartTransaction();
    readCommitted.StartTransaction();
    snapshot.StartTransaction();
    // Reading here, before the writer commits, fixes what the snapshot sees.
    EXPECT_EQ(Count(snapshot), 0);

    Insert(writer, 1);
    EXPECT_EQ(Count(readCommitted), 0) << "uncommitted row seen";
    writer.Commit();

    EXPECT_EQ(Count(readCommitted), 1);
    EXPECT_EQ(Count(snapshot), 0);
    snapshot.Commit();
    // Only a new snapshot transaction sees the committed row.
    snapshot.StartTransaction();
    EXPECT_EQ(Count(snapshot), 1);
}

TEST_F(TransactionTest, ReadOnlyTransactionRefusesWrites)
{
    TIBTransaction reader(&Db());
    reader.Params().SetText("read_committed\nrec_version\nread\nnowait");
    reader.StartTransaction();
    // The server refuses the write, but the transaction stays active and can still read.
    EXPECT_THROW(Insert(reader, 1), EIBError);
    EXPECT_TRUE(reader.InTransaction());
    EXPECT_EQ(Count(reader), 0);
}

TEST_F(TransactionTest, NoWaitConflictIsAnErrorAndRollbackRecovers)
{
    TIBTransaction a(&Db()), b(&Db());
    a.Params().SetText("nowait");
    // Both transactions are nowait, so b's insert of the same key fails at once instead of waiting
    // for a to end.
    b.Params().SetText("read_committed\nrec_version\nnowait");
    a.StartTransaction();
    b.StartTransaction();
    Insert(a, 1);
    try {
        Insert(b, 1);
        FAIL() << "no conflict";
    } catch (const EIBError& e) {
        EXPECT_NE(e.IBErrorCode(), 0);
        EXPECT_FALSE(e.SQLState().empty());
    }
    // Rolling back a frees the key, so b can insert it and commit.
    a.Rollback();
    Insert(b, 1);
    b.Commit();
    Tr().StartTransaction();
    EXPECT_EQ(Count(Tr()), 1);
}

TEST_F(TransactionTest, CommitRetainingKeepsCursorsOpen)
{
    Tr().StartTransaction();
    for (int i = 1; i <= 3; ++i)
        Insert(Tr(), i);
    Tr().Commit();

    Tr().StartTransaction();
    TIBSQL q(&Db(), &Tr());
    q.SetSQL("select ID from T order by ID");
    q.ExecQuery();
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
    // CommitRetaining commits but keeps the context, so the open cursor goes on to row 2.
    Tr().CommitRetaining();
    EXPECT_TRUE(q.Open());
    ASSERT_TRUE(q.Next());
    EXPECT_EQ(q.Fields(0).AsInteger(), 2);

    // A plain commit closes the cursor: Eof reads true and fetching throws.
    Tr().Commit();
    EXPECT_FALSE(q.Open());
    EXPECT_TRUE(q.Eof());
    EXPECT_THROW(q.Next(), EIBClientError);
}

TEST_F(TransactionTest, RollbackRetainingUndoesAndStaysActive)
{
    Tr().StartTransaction();
    Insert(Tr(), 1);
    Tr().RollbackRetaining();
    EXPECT_TRUE(Tr().InTransaction());
    EXPECT_EQ(Count(Tr()), 0);
}

TEST_F(TransactionTest, UnknownParameterIsRefused)
{
    TIBTransaction tr(&Db());
    // The misspelled keyword is refused by the client when the transaction starts, and the
    // transaction stays inactive.
    tr.Params().SetText("read_commited");
    EXPECT_THROW(tr.StartTransaction(), EIBClientError);
    EXPECT_FALSE(tr.InTransaction());
}
