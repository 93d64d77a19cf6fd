/*
 * Runs the database creation tool built at ORV_CREATEDB_PATH on a path in a temporary folder and
 * checks the dialect and page size of what it makes. It then runs the tool again to check that a
 * table added in between survives, and checks that the tool fails without a path.
 */
#include "platform/db/testing/DatabaseFixture.h"

#include <cstdlib>
#include <string>

using namespace orv::platform::db;

TEST(CreateDbToolTest, CreatesOnceThenLeavesTheFileAlone)
{
    test::TTempFolder folder;
    std::string path = folder.File("new.fdb");
    // The path is single-quoted for the shell and standard output is discarded.
    std::string command = std::string(ORV_CREATEDB_PATH) + " '" + path + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);

    TIBDatabase db;
    db.SetDatabaseName(path);
    db.SetUserName("SYSDBA");
    db.Open();
    EXPECT_EQ(db.DBSQLDialect(), 3);
    EXPECT_EQ(db.PageSize(), 8192);
    TIBTransaction tr(&db);
    tr.StartTransaction();
    TIBSQL q(&db, &tr);
    q.SetSQL("create table KEEP_ME (ID integer)");
    q.ExecQuery();
    tr.Commit();
    db.Close();

    ASSERT_EQ(std::system(command.c_str()), 0);
    db.Open();
    tr.StartTransaction();
    q.SetSQL("select count(*) from rdb$relations where rdb$relation_name = 'KEEP_ME'");
    q.ExecQuery();
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
    tr.Commit();
    db.Close();

    // Without a path argument the tool must return a non-zero status; its error output is
    // discarded too.
    EXPECT_NE(std::system((std::string(ORV_CREATEDB_PATH) + " > /dev/null 2>&1").c_str()), 0);
}
