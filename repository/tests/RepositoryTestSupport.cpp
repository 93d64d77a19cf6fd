/*
 * Sets up repository tests on top of the schema fixture. SetUp opens repository "MAIN" through a
 * store on the owner's connection and commits. Attach grants OVM_ADMIN and builds the same
 * connection, store and repository for another user. TearDown drops the repository, then the
 * store, and only then lets the schema fixture close the connection the store was built on.
 */
#include "repository/tests/RepositoryTestSupport.h"

#include "platform/db/IBDatabase.h"

namespace orv::repository::test {

void RepositoryTestBase::SetUp()
{
    SchemaTest::SetUp();
    store = std::make_unique<TIBaseRPSLoader>(&Db());
    rps = store->OpenRepository("MAIN");
    ASSERT_NE(rps, nullptr);
    // Each operation then runs in a transaction of its own.
    store->Commit();
}

void RepositoryTestBase::TearDown()
{
    rps.reset();
    store.reset();
    SchemaTest::TearDown();
}

RepositoryTestBase::TUser RepositoryTestBase::Attach(const std::string& user)
{
    ExecSQL("grant OVM_ADMIN to " + user);
    TUser u;
    // The grant was committed by ExecSQL in its own transaction, so this new connection can
    // already take the role.
    u.Db = Connect(user, "OVM_ADMIN");
    u.Store = std::make_unique<TIBaseRPSLoader>(u.Db.get());
    u.Rps = u.Store->OpenRepository("MAIN");
    u.Store->Commit();
    return u;
}

std::vector<std::string> ReadRows(std::unique_ptr<script::TDataLoader> cursor, const std::vector<std::string>& columns)
{
    std::vector<std::string> rows;
    while (!cursor->Eof()) {
        std::string row;
        for (size_t i = 0; i < columns.size(); ++i)
            row += (i ? "|" : "") + cursor->ReadString(columns[i]);
        rows.push_back(row);
        cursor->Next();
    }
    return rows;
}

} // namespace orv::repository::test
