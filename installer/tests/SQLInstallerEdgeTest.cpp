/*
 * Pushes TSQLInstaller to the edges of its statement reader, placeholder expander and type checks,
 * mostly with no database at all. Statements feeds a script from memory and collects each
 * statement ReadStatement returns until an empty one marks the end. The run fixture connects a
 * TIBSQL on the fixture's database and transaction to the runner in SetUp, and detaches stream and
 * statement in TearDown before rolling back; Value reads one field in a separate transaction. The
 * remaining checks cover CreateNewDatabase refusing a bad amount type and error text hiding
 * password literals.
 */
#include "installer/NewDatabase.h"
#include "installer/SQLInstaller.h"

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/db/testing/DatabaseFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv::installer {
namespace {

using namespace orv::platform::base;
using namespace orv::platform::db;

// Fixed types and roles keep the expected text fixed: %%SUM% becomes numeric(18,2), %%QTY%
// numeric(18,3), and a %%ROLE% statement is repeated for R2, then R1.
std::vector<std::string> Statements(const std::string& script, int dialect = 3)
{
    TSQLInstaller runner;
    runner.SetDialect(dialect);
    runner.SetAmountType("numeric(18,2)");
    runner.SetQuantityType("numeric(18,3)");
    runner.SetApplicationRoles("R1,R2");
    runner.SetAdministrationRoles("A1");
    runner.SetStream(std::make_unique<TMemoryStream>(script));
    std::vector<std::string> out;
    std::string errorText;
    // Blank statements are skipped rather than returned, so an empty one can only mean the input
    // is used up.
    for (std::string s = runner.ReadStatement(errorText); !s.empty(); s = runner.ReadStatement(errorText))
        out.push_back(s);
    return out;
}

TEST(SQLInstallerEdges, TerminatorsDirectivesAndBlanks)
{
    const struct
    {
        const char* name;
        std::string script;
        std::vector<std::string> expected;
    } cases[] = {
        {"set term inside a literal is data", "insert into t values ('set term ^ ;');x;",
         {"insert into t values ('set term ^ ;')", "x"}},
        {"terminator inside a literal with a doubled quote", "insert into t values ('it''s; ok');x;",
         {"insert into t values ('it''s; ok')", "x"}},
        {"terminator inside a quoted name", "select \"a;b\" from t;x;", {"select \"a;b\" from t", "x"}},
        {"terminator inside comments", "-- a; b\r\nselect 1 /* ; */;x;", {"-- a; b\r\nselect 1 /* ; */", "x"}},
        {"comment markers share no character", "a /*/ ; */;c;", {"a /*/ ; */", "c"}},
        {"set term with two blanks", "set term  ^ ;a^b^", {"a", "b"}},
        {"set term across a line break", "set\r\nterm\t^ ;a^", {"a"}},
        {"set term after a comment", "/* switch */ set term ^ ;a^", {"a"}},
        {"blanks after the last terminator", "a;  \r\n  \t", {"a"}},
        {"comment after the last terminator", "a;\r\n/* end */\r\n", {"a"}},
        {"blank statements in between", "a; ;\r\n -- note\r\n;b;", {"a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, Statements(c.script));
    }
    // Each of these set term forms is malformed and must throw rather than be read as a statement.
    for (const std::string bad : {"set term ;", "set term ^^ ;a^^", "set term"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Statements(bad), Exception);
    }
}

// Markers take the form %%NAME% and are expanded in a single left-to-right pass; text put in by
// one marker is never scanned again.
TEST(SQLInstallerEdges, PlaceholdersExpandInOnePass)
{
    const struct
    {
        const char* name;
        std::string script;
        std::vector<std::string> expected;
    } cases[] = {
        {"inserted marker is not rescanned", "grant x to %%ROLE%%SUM%;", {"grant x to R2%SUM%", "grant x to R1%SUM%"}},
        {"unknown names and empty names are dropped", "a%%FOO%b%%%c;", {"abc"}},
        {"a placeholder without its closing % runs to the end", "a %%SUM", {"a numeric(18,2)"}},
        {"single % signs stay", "x % y %%QTY% z%;", {"x % y numeric(18,3) z%"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, Statements(c.script));
    }
    // Benchmark-sized: two hundred thousand markers in one statement.
    std::string many, expanded;
    // Under dialect 3, each %%DATE% becomes DATE, so the expected text is built alongside the
    // script.
    for (int i = 0; i < 200000; ++i) {
        many += "%%DATE%,";
        expanded += "DATE,";
    }
    // None of the markers is followed by a terminator, so exactly one statement comes back.
    EXPECT_EQ(std::vector<std::string>{expanded}, Statements(many));
    // A value selected from the database needs a connection: refused
    // without one, not read through a null statement.
    EXPECT_THROW(Statements("insert into x values (%%select a from nosuch%);"), Exception);
}

TEST(SQLInstallerEdges, ColumnTypesMustBeDataTypes)
{
    // Accepted: numeric and decimal with optional precision and scale, double precision and
    // integer kinds, in any case and spacing. Rejected: precision above 18 or 0, scale above
    // precision, extra clauses, broken brackets and other types.
    for (const char* good : {"numeric(18,2)", "NUMERIC ( 15 , 4 )", "decimal(9)", "numeric", "double precision",
                             "Double  Precision", "integer", "INT", "bigint", "smallint", "float"}) {
        SCOPED_TRACE(good);
        EXPECT_TRUE(IsColumnDataType(good));
    }
    for (const char* bad : {"", "numeric(18,2) %%SUM%", "numeric(19,2)", "numeric(0)", "numeric(5,6)",
                            "numeric(18,2); drop table x", "numeric(18,2) default 0", "varchar(10)", "double",
                            "blob", "numeric(18,2", "numeric(18,,2)", "numeric(-1)"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(IsColumnDataType(bad));
        // Both setters must throw on the same inputs that IsColumnDataType refuses, so neither
        // type can carry extra text into a script.
        TSQLInstaller runner;
        EXPECT_THROW(runner.SetAmountType(bad), Exception);
        EXPECT_THROW(runner.SetQuantityType(bad), Exception);
    }
}

TEST(SQLInstallerEdges, InstallerRefusesABadAmountTypeBeforeCreating)
{
    platform::db::test::TTempFolder folder;
    TNewDatabaseSettings settings;
    settings.Path = folder.File("bad.fdb");
    settings.UserName = "SYSDBA";
    // The amount type is checked before anything is created, so the message names it and no file
    // appears.
    settings.AmountType = "numeric(18,2) default 0";
    try {
        CreateNewDatabase(settings);
        ADD_FAILURE() << "a bad amount type was taken";
    } catch (const Exception& e) {
        EXPECT_NE(std::string::npos, std::string(e.what()).find("Invalid amount type")) << e.what();
    }
    EXPECT_FALSE(FileExists(settings.Path));
}

class SQLInstallerEdgeRunTest : public platform::db::test::DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        sql = std::make_unique<TIBSQL>(&Db(), &Tr());
        sql->SetParamCheck(false);
        runner.SetConnection(&Db(), &Tr(), sql.get());
        runner.SetApplicationRoles("R1");
        runner.SetAdministrationRoles("R1");
        runner.SetAmountType("numeric(18,2)");
        runner.SetQuantityType("numeric(18,3)");
    }
    void TearDown() override
    {
        // The stream and the TIBSQL go first, before rollback and the fixture's own teardown,
        // because the runner holds pointers to the statement, database and transaction.
        runner.SetStream(nullptr);
        sql.reset();
        // A run can stop with work uncommitted; it is rolled back before the fixture closes the
        // database.
        if (Tr().InTransaction())
            Tr().Rollback();
        DatabaseTest::TearDown();
    }
    void Run(const std::string& script)
    {
        runner.SetStream(std::make_unique<TMemoryStream>(script));
        runner.Run(errorText);
    }
    // Reads the first field of the first row in a fresh transaction, so it sees only committed
    // data.
    std::string Value(const std::string& query)
    {
        TIBTransaction tr(&Db());
        TIBSQL q(&Db(), &tr);
        tr.StartTransaction();
        q.SetSQL(query);
        q.ExecQuery();
        std::string v = q.Fields(0).AsString();
        q.Close();
        tr.Commit();
        return v;
    }

    std::unique_ptr<TIBSQL> sql;
    TSQLInstaller runner;
    std::string errorText;
};

TEST_F(SQLInstallerEdgeRunTest, ScriptWithTrailingBlanksRunsToTheEnd)
{
    // The literal 'x;y' holds a terminator and the script ends in blanks; both must be handled for
    // !commit to run and keep the row.
    Run("create table t (a varchar(40));\r\ninsert into t values ('x;y');\r\n!commit;\r\n   \r\n\t ");
    EXPECT_EQ("x;y", Value("select a from t"));
}

TEST_F(SQLInstallerEdgeRunTest, SelectedValueIsNotExpandedAgain)
{
    // The || in the first insert keeps the script itself free of a %%SUM% marker; t then holds
    // a%%SUM% b, and copying that text into u through %%select% must not expand it.
    Run("create table t (a varchar(40));\r\n"
        "insert into t values ('a' || '%' || '%SUM% b');\r\n!commit;\r\n"
        "create table u (a varchar(40));\r\n"
        "insert into u values ('%%select a from t%');\r\n!commit;");
    EXPECT_EQ("a%%SUM% b", Value("select a from u"));
}

TEST_F(SQLInstallerEdgeRunTest, ErrorTextMasksPasswords)
{
    // Each script fails at the server with a password written a different way: a doubled quote, a
    // comment before the literal, inside a select placeholder, a character-set prefix, a hex
    // literal, and a nested execute statement. Neither the exception nor errorText may hold the
    // word or the hex digits, and errorText must show *** in their place.
    for (const std::string script : {"create userx U password 'a''secret' /* x */;",
                                     "create user U password /* x */ 'secret' nonsense;",
                                     "select 1 from rdb$database where 1 = %%select password 'secret' from nowhere%;",
                                     "create userx U password _utf8 'secret';",
                                     "create userx U password x'736563726574';",
                                     "set term ^ ;\r\nexecute block as begin\r\n"
                                     "execute statement 'create userx U password ''secret''';\r\nend^"}) {
        SCOPED_TRACE(script);
        try {
            Run(script);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string::npos, std::string(e.what()).find("secret")) << e.what();
            EXPECT_EQ(std::string::npos, std::string(e.what()).find("736563726574")) << e.what();
        }
        EXPECT_EQ(std::string::npos, errorText.find("secret")) << errorText;
        EXPECT_EQ(std::string::npos, errorText.find("736563726574")) << errorText;
        EXPECT_NE(std::string::npos, errorText.find("***")) << errorText;
    }
}

} // namespace
} // namespace orv::installer
