/*
 * Exercises the database, transaction and query classes against real embedded database files. It
 * covers what a new database reports, how server and client errors read and what they leave
 * usable, reconnecting, SQL monitoring and password masking, dialect 1 types, creating and
 * dropping files, connection settings given as text lines, destruction in any order, and per-test
 * copies of a template database. In most tests Tr() is Db()'s default transaction, so a TIBSQL
 * built from Db() alone runs in it once Tr() is started.
 */
#include "platform/db/testing/DatabaseFixture.h"

#include "platform/base/Stream.h"
#include "platform/db/IBError.h"
#include "platform/db/IBSQLMonitor.h"

#include <string>
#include <vector>

using namespace orv::platform::db;
using test::DatabaseTest;
using test::Dialect1DatabaseTest;

TEST_F(DatabaseTest, InformationOfTheFreshDatabase)
{
    EXPECT_EQ(Db().DBSQLDialect(), 3);
    EXPECT_EQ(Db().SQLDialect(), 3);
    EXPECT_EQ(Db().PageSize(), 8192);
    // Only the fixture's own connection is attached.
    EXPECT_EQ(Db().AttachmentCount(), 1);
    std::vector<std::string> users = Db().UserNames();
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0], "SYSDBA");

    Tr().StartTransaction();
    TIBSQL q(&Db());
    q.SetSQL("select rdb$character_set_name from rdb$database");
    q.ExecQuery();
    // The system column comes back padded to its width, so only the first seven characters are
    // compared.
    EXPECT_EQ(q.Fields(0).AsString().substr(0, 7), "WIN1251");
}

TEST_F(DatabaseTest, ServerErrorKeepsMessageAndConnectionStaysUsable)
{
    Tr().StartTransaction();
    TIBSQL q(&Db());
    q.SetSQL("select * from NO_SUCH_TABLE");
    try {
        q.ExecQuery();
        FAIL() << "no error";
    } catch (const EIBError& e) {
        EXPECT_NE(e.Message().find("Table unknown"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("NO_SUCH_TABLE"), std::string::npos) << e.Message();
        // Besides the text, the error carries both the numeric SQL code and the standard SQLSTATE
        // of the failure.
        EXPECT_EQ(e.SQLCode(), -204);
        EXPECT_EQ(e.SQLState(), "42S02");
    }
    // A failed prepare leaves the statement unprepared, and the same object takes new SQL in the
    // same transaction.
    EXPECT_FALSE(q.Prepared());
    q.SetSQL("select 1 from rdb$database");
    q.ExecQuery();
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);

    // A failing execution (not prepare) leaves the transaction usable too.
    q.SetSQL("select 1 / 0 from rdb$database");
    // Division by zero fails at execution, after a successful prepare, which is the second path
    // being checked.
    EXPECT_THROW(q.ExecQuery(), EIBError);
    q.SetSQL("select 2 from rdb$database");
    q.ExecQuery();
    EXPECT_EQ(q.Fields(0).AsInteger(), 2);
}

TEST_F(DatabaseTest, BadInputGivesClearErrors)
{
    TIBSQL q(&Db());
    q.SetSQL("select :A from rdb$database");
    try {
        q.ParamByName("B");
        FAIL();
    } catch (const EIBClientError& e) {
        EXPECT_EQ(e.Message(), "Parameter \"B\" not found");
    }
    // Tr() was never started here, so each of these is caught on the client side with
    // EIBClientError rather than reaching the server.
    EXPECT_THROW(q.Next(), EIBClientError);       // never executed
    EXPECT_THROW(q.ExecQuery(), EIBClientError);  // transaction not started
    EXPECT_THROW(q.FieldByName("X"), EIBClientError);
    EXPECT_THROW(q.Fields(5), EIBClientError);

    TIBDatabase missing;
    missing.SetDatabaseName(Folder().File("missing.fdb"));
    missing.SetUserName("SYSDBA");
    try {
        missing.Open();
        FAIL();
    } catch (const EIBError& e) {
        EXPECT_NE(e.Message().find("missing.fdb"), std::string::npos) << e.Message();
        // The engine's error code is non-zero, and the message names the file that could not be
        // opened.
        EXPECT_NE(e.IBErrorCode(), 0);
    }
    EXPECT_FALSE(missing.Connected());
}

TEST_F(DatabaseTest, ReconnectKeepsSettingsAndEndsWork)
{
    ExecSQL("create table T (ID integer)");
    Tr().StartTransaction();
    TIBSQL q(&Db());
    q.SetSQL("insert into T values (1)");
    q.ExecQuery();
    // Reconnect keeps the name and user, so no settings are repeated. It also ends the open
    // transaction and unprepares statements.
    Db().Reconnect();
    EXPECT_TRUE(Db().Connected());
    EXPECT_FALSE(Tr().InTransaction());
    EXPECT_FALSE(q.Prepared());
    Tr().StartTransaction();
    q.SetSQL("select count(*) from T");
    q.ExecQuery();
    // A count of 0 shows that the insert was rolled back by the reconnect, not committed.
    EXPECT_EQ(q.Fields(0).AsInteger(), 0) << "uncommitted work survived the reconnect";
}

TEST_F(DatabaseTest, MonitorSeesEventsButNoPassword)
{
    std::vector<TSQLMonitorEvent> events;
    // The callback records every event until RemoveSQLMonitor with the returned id detaches it.
    int id = AddSQLMonitor([&](const TSQLMonitorEvent& e) { events.push_back(e); });
    Db().SetTraceFlags(AllTraceFlags);
    Db().SetPassword("s3cret-word");
    Db().Reconnect();
    Tr().StartTransaction();
    TIBSQL q(&Db());
    q.SetSQL("select 1 from rdb$database");
    q.ExecQuery();
    q.Next();
    Tr().Commit();
    RemoveSQLMonitor(id);

    auto count = [&](TTraceFlag flag) {
        int n = 0;
        for (const auto& e : events)
            n += e.Flag == flag;
        return n;
    };
    // The counts are exact, so an extra or missing trace event on any of these paths fails the
    // test.
    EXPECT_EQ(count(TTraceFlag::Connect), 2);
    EXPECT_EQ(count(TTraceFlag::Prepare), 1);
    EXPECT_EQ(count(TTraceFlag::Execute), 1);
    EXPECT_EQ(count(TTraceFlag::Fetch), 2);
    EXPECT_EQ(count(TTraceFlag::Transaction), 2);
    // The password set before Reconnect must appear in no event text, whatever the flag.
    for (const auto& e : events)
        EXPECT_EQ(e.Text.find("s3cret"), std::string::npos) << e.Text;
    EXPECT_EQ(MonitorSQLText("create user U password 'abc'"), "create user U password '***'");
}

TEST_F(Dialect1DatabaseTest, DateHoldsTimeAndNumericIsDouble)
{
    EXPECT_EQ(Db().DBSQLDialect(), 1);
    // DATE in dialect 1 draws a server warning, which must not fail the statement.
    std::vector<std::string> warnings;
    int id = AddSQLMonitor([&](const TSQLMonitorEvent& e) {
        if (e.Flag == TTraceFlag::Misc)
            warnings.push_back(e.Text);
    });
    Db().SetTraceFlags(AllTraceFlags);
    // With every trace flag on, the server's warning about DATE reaches the monitor as a Misc
    // event while ExecSQL still succeeds.
    ExecSQL("create table T (ID integer, DT date, AMOUNT numeric(15,2))");
    RemoveSQLMonitor(id);
    EXPECT_FALSE(warnings.empty());

    Tr().StartTransaction();
    TIBSQL q(&Db());
    q.SetSQL("insert into T values (:ID, :DT, :AMOUNT)");
    q.ParamByName("ID").SetAsInt64(1);
    // The fractional part of the day is a time, which a dialect 1 DATE keeps, so it must read back
    // unchanged.
    q.ParamByName("DT").SetAsDateTime(45000.75);
    // 1234 scaled by -2 is 12.34. In dialect 1, NUMERIC(15,2) is stored and reported as a double.
    q.ParamByName("AMOUNT").SetAsScaled(1234, -2);
    q.ExecQuery();
    q.SetSQL("select DT, AMOUNT from T where ID = :ID");
    q.ParamByName("ID").SetAsInteger(1);
    q.ExecQuery();
    EXPECT_EQ(q.FieldByName("DT").SQLType(), SQLTimestamp);
    EXPECT_DOUBLE_EQ(q.FieldByName("DT").AsDateTime(), 45000.75);
    EXPECT_EQ(q.FieldByName("AMOUNT").SQLType(), SQLDouble);
    EXPECT_DOUBLE_EQ(q.FieldByName("AMOUNT").AsDouble(), 12.34);
}

TEST_F(DatabaseTest, CreateRefusesAnExistingFileAndDropRemovesIt)
{
    TIBDatabase other;
    other.SetUserName("SYSDBA");
    other.SetDatabaseName(DatabasePath());
    // The fixture's file already exists at this path, so creation must fail and leave this object
    // disconnected.
    EXPECT_THROW(other.CreateDatabase(), EIBError);
    EXPECT_FALSE(other.Connected());

    test::CreateTestDatabase(other, Folder().File("second.fdb"), 1);
    EXPECT_EQ(other.DBSQLDialect(), 1);
    other.DropDatabase();
    EXPECT_FALSE(other.Connected());
    // Dropping both disconnects and deletes the file from disk.
    EXPECT_FALSE(orv::platform::base::FileExists(Folder().File("second.fdb")));
}

TEST_F(DatabaseTest, ParamsLinesDriveTheConnection)
{
    TIBDatabase second;
    second.SetDatabaseName(DatabasePath());
    // Lines in Params set the matching properties at once, before any connection: lc_ctype becomes
    // CharacterSet and user_name becomes UserName.
    second.Params().SetText("isc_dpb_lc_ctype=NONE\nuser_name=SYSDBA");
    EXPECT_EQ(second.CharacterSet(), "NONE");
    EXPECT_EQ(second.UserName(), "SYSDBA");
    second.Open();
    // The fixture's connection sees the second attachment, and both report two connected users.
    EXPECT_EQ(Db().AttachmentCount(), 2);
    EXPECT_EQ(second.UserNames().size(), 2u);

    TIBTransaction tr(&second);
    tr.StartTransaction();
    TIBSQL q(&second, &tr);
    // The connection's own character set is read from the monitoring tables and trimmed of
    // padding.
    q.SetSQL("select trim(c.rdb$character_set_name) from mon$attachments a join rdb$character_sets c "
             "on c.rdb$character_set_id = a.mon$character_set_id where a.mon$attachment_id = current_connection");
    q.ExecQuery();
    EXPECT_EQ(q.Fields(0).AsString(), "NONE");
    tr.Commit();
    second.Close();
    EXPECT_EQ(Db().AttachmentCount(), 1);

    second.Params().Add("no_such_option=1");
    // An unknown parameter name is refused as a client error and leaves no connection.
    EXPECT_THROW(second.Open(), EIBClientError);
    EXPECT_FALSE(second.Connected());
}

TEST_F(DatabaseTest, CreateWithoutCharacterSetIsRefused)
{
    TIBDatabase other;
    other.SetUserName("SYSDBA");
    other.SetDatabaseName(Folder().File("nocs.fdb"));
    // An empty character set is refused on the client side, while an unknown one is refused by the
    // server; neither leaves a file behind.
    EXPECT_THROW(other.CreateDatabase(8192, 3, ""), EIBClientError);
    try {
        other.CreateDatabase(8192, 3, "NO_SUCH_SET");
        FAIL();
    } catch (const EIBError& e) {
        EXPECT_NE(e.Message().find("NO_SUCH_SET"), std::string::npos) << e.Message();
    }
    EXPECT_FALSE(orv::platform::base::FileExists(Folder().File("nocs.fdb")));
}

TEST(LifetimeTest, ObjectsMayBeDestroyedInAnyOrder)
{
    test::TTempFolder folder;
    auto db = std::make_unique<TIBDatabase>();
    test::CreateTestDatabase(*db, folder.File("a.fdb"));
    auto tr = std::make_unique<TIBTransaction>(db.get());
    // viaTransaction has no database of its own and works through the transaction, while
    // viaDatabase runs in db's default transaction.
    TIBSQL viaTransaction(nullptr, tr.get());
    TIBSQL viaDatabase(db.get());
    db->SetDefaultTransaction(tr.get());
    tr->StartTransaction();
    viaTransaction.SetSQL("select 1 from rdb$database");
    viaTransaction.ExecQuery();
    viaDatabase.SetSQL("select 2 from rdb$database");
    viaDatabase.ExecQuery();

    tr.reset(); // open results close, the transaction rolls back
    // Destroying the transaction closed the open result and cleared both statements' transaction
    // pointers, so a later execution fails on the client side.
    EXPECT_FALSE(viaTransaction.Open());
    EXPECT_EQ(viaTransaction.Transaction(), nullptr);
    EXPECT_EQ(viaDatabase.Transaction(), nullptr);
    EXPECT_THROW(viaDatabase.ExecQuery(), EIBClientError);

    db.reset();
    // Destroying the database unprepares its statements and clears their database pointer.
    EXPECT_FALSE(viaTransaction.Prepared());
    EXPECT_EQ(viaDatabase.Database(), nullptr);
    EXPECT_THROW(viaDatabase.ExecQuery(), EIBClientError);
}

namespace {

// A fixture that copies a prepared database file for each test.
class TemplateDatabaseTest : public DatabaseTest
{
protected:
    // Runs once before the suite's tests, so the template and its table are built once and each
    // test's SetUp copies the file. The folder is kept on the heap because it must outlive every
    // test and is freed in TearDownTestSuite.
    static void SetUpTestSuite()
    {
        s_folder = new test::TTempFolder;
        TIBDatabase db;
        test::CreateTestDatabase(db, s_folder->File("template.fdb"));
        TIBTransaction tr(&db);
        tr.StartTransaction();
        TIBSQL q(&db, &tr);
        q.SetSQL("create table FROM_TEMPLATE (ID integer)");
        q.ExecQuery();
        tr.Commit();
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }
    std::string TemplateDatabase() const override { return s_folder->File("template.fdb"); }

    static test::TTempFolder* s_folder;
};

test::TTempFolder* TemplateDatabaseTest::s_folder = nullptr;

} // namespace

TEST_F(TemplateDatabaseTest, EachTestGetsItsOwnCopy)
{
    // ExecSQL commits the row into this test's copy only.
    ExecSQL("insert into FROM_TEMPLATE values (1)");
    EXPECT_NE(DatabasePath(), TemplateDatabase());
    TIBDatabase original;
    original.SetDatabaseName(TemplateDatabase());
    original.SetUserName("SYSDBA");
    original.Open();
    TIBTransaction tr(&original);
    tr.StartTransaction();
    TIBSQL q(&original, &tr);
    q.SetSQL("select count(*) from FROM_TEMPLATE");
    q.ExecQuery();
    // The template still has no rows, which shows each test writes to its own copy.
    EXPECT_EQ(q.Fields(0).AsInteger(), 0);
}
