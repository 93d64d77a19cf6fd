/*
 * Tests TSQLInstaller's reading, loading and running on its main paths. Table-driven cases go
 * through ReadAll to check splitting, set term, %%D1 text and each placeholder under a chosen
 * dialect, collation, types and roles. The file fixture writes .sql and .lnk files into a
 * temporary folder and checks how Load joins listed files and directives. The run fixture connects
 * the runner to a test database in SetUp, so Run executes statements, obeys !commit, !EXIT and
 * !connect, commits DDL at once, and fills errorText with the failing statement followed by the
 * server's message.
 */
#include "installer/SQLInstaller.h"

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/db/testing/DatabaseFixture.h"
#include "platform/os/Paths.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace orv::installer {
namespace {

using namespace orv::platform::base;
using namespace orv::platform::db;

// Uses the caller's runner, so its settings apply; reading stops at the first empty statement,
// which marks the end of the script.
std::vector<std::string> ReadAll(TSQLInstaller& runner, const std::string& script)
{
    runner.SetStream(std::make_unique<TMemoryStream>(script));
    std::vector<std::string> out;
    std::string errorText;
    for (std::string s = runner.ReadStatement(errorText); !s.empty(); s = runner.ReadStatement(errorText))
        out.push_back(s);
    return out;
}

// Only the dialect and collation change from case to case; types and roles are fixed in the loop
// below.
struct ReadCase
{
    const char* name;
    std::string script;
    int dialect;
    std::string collation;
    std::vector<std::string> expected;
};

TEST(SQLInstallerRead, StatementsAndPlaceholders)
{
    using namespace std::string_literals;
    // e.g. under dialect 3 the %%D1 case drops the whole marker text, which leaves an empty
    // statement that is skipped, while under dialect 1 the text after D1 stays in place.
    const ReadCase cases[] = {
        {"terminator splits", "a;b;c", 3, "", {"a", "b", "c"}},
        {"leading line ends dropped, inner text kept", "\r\n\r\nselect 1;\r\n  x\r\n y ;", 3, "",
         {"select 1", "  x\r\n y "}},
        {"NUL ends a statement", "a\0b\0"s, 3, "", {"a", "b"}},
        {"empty statements skipped", "a;;\r\n;b;", 3, "", {"a", "b"}},
        {"last statement needs no terminator", "a;b", 3, "", {"a", "b"}},
        {"set term changes and restores the terminator",
         "set term ^ ;\r\ncreate x as begin y; end^\r\nset term ; ^\r\nz;", 3, "",
         {"create x as begin y; end", "z"}},
        {"set term inside a comment does not count", "/* SET TERM # */;a#b#", 3, "", {"a#b#"}},
        {"D1 text under dialect 3 leaves an empty statement", "%%D1 create trigger t%;x;", 3, "", {"x"}},
        {"D1 text under dialect 1", "%%D1 create trigger t%;x;", 1, "", {" create trigger t", "x"}},
        {"D1 line inside a statement", "a %%D1b%c;", 1, "", {"a bc"}},
        {"amount and quantity types", "%%SUM% %%QTY%;", 3, "", {"numeric(18,2) numeric(18,3)"}},
        {"date", "x %%DATE%;", 1, "", {"x DATE"}},
        {"timestamp in dialect 3", "x %%TIMESTAMP%;", 3, "", {"x TIMESTAMP"}},
        {"timestamp in dialect 1", "x %%TIMESTAMP%;", 1, "", {"x DATE"}},
        {"collation set", "varchar(10) %%COLLATE%;", 3, "PXW_CYRL", {"varchar(10) COLLATE PXW_CYRL"}},
        {"collation empty", "varchar(10) %%COLLATE%;", 3, "", {"varchar(10) "}},
        {"lower-case names are dropped", "a %%sum% %%role%b;", 3, "", {"a  b"}},
        {"unknown name is dropped", "a %%FOO%b;", 3, "", {"a b"}},
        {"several placeholders", "%%SUM%,%%SUM%,%%QTY%;", 3, "", {"numeric(18,2),numeric(18,2),numeric(18,3)"}},
        {"ROLE once per role, last role first", "grant x to %%ROLE%;y;", 3, "",
         {"grant x to R2", "grant x to R1", "y"}},
        {"ADMIN once per administration role", "grant x to %%ADMIN%;", 3, "", {"grant x to A1"}},
    };
    // A fresh runner for each case keeps one case's terminator or settings out of the next.
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        TSQLInstaller runner;
        runner.SetDialect(c.dialect);
        runner.SetCollation(c.collation);
        runner.SetAmountType("numeric(18,2)");
        runner.SetQuantityType("numeric(18,3)");
        runner.SetApplicationRoles("R1,R2");
        runner.SetAdministrationRoles("A1");
        EXPECT_EQ(c.expected, ReadAll(runner, c.script));
    }
}

// Each %%GUID% gives a new upper-case braced GUID in single quotes, so two reads must differ.
TEST(SQLInstallerRead, GuidPlaceholderGivesQuotedNewGuid)
{
    TSQLInstaller runner;
    const auto out = ReadAll(runner, "x %%GUID%;x %%GUID%;");
    ASSERT_EQ(2u, out.size());
    const std::regex form("x '\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}'");
    EXPECT_TRUE(std::regex_match(out[0], form)) << out[0];
    EXPECT_NE(out[0], out[1]);
}

TEST(SQLInstallerRead, RoleNamesMustBeIdentifiers)
{
    TSQLInstaller runner;
    // Space-separated names give two roles. A refused SetApplicationRoles leaves the earlier list
    // of two in place, and a collation carrying extra text is refused too.
    runner.SetApplicationRoles("OVM_PUBLIC OVM_ADMIN");
    EXPECT_EQ(2, runner.ApplicationRoles().Count());
    EXPECT_THROW(runner.SetApplicationRoles("R1,\"x; drop table t\""), Exception);
    EXPECT_EQ(2, runner.ApplicationRoles().Count());
    EXPECT_THROW(runner.SetCollation("PXW_CYRL; drop"), Exception);
}

class SQLInstallerFileTest : public ::testing::Test
{
protected:
    platform::db::test::TTempFolder folder;
    // Returns the full path of the written file, ready to pass to Load or to name in a list.
    std::string Write(const std::string& name, const std::string& text)
    {
        WriteStringToFile(folder.File(name), text);
        return folder.File(name);
    }
    // Every statement the runner reads from its source.
    static std::vector<std::string> Statements(TSQLInstaller& runner)
    {
        std::string errorText;
        std::vector<std::string> out;
        for (std::string s = runner.ReadStatement(errorText); !s.empty(); s = runner.ReadStatement(errorText))
            out.push_back(s);
        return out;
    }
};

TEST_F(SQLInstallerFileTest, ListFileJoinsFilesAndDirectivesWithNul)
{
    using namespace std::string_literals;
    Write("one.sql", "a;\r\nb");
    Write("two.sql", "c;");
    // In a list, a line starting with ; is a comment, blank lines are skipped, ! lines pass
    // through as directives, and other lines name files beside the list. The unterminated b in
    // one.sql still comes out on its own because the pieces are joined with NUL.
    const std::string list = Write("all.lnk", "; comment\r\none.sql\r\n\r\n!commit\r\ntwo.sql\r\n");
    TSQLInstaller runner;
    runner.Load(list);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "!commit", "c"}), Statements(runner));
}

// A list written on Windows names sub-folders with '\\', and the list is
// single-byte text: a Cyrillic folder is named in the code page, not in the
// file system's UTF-8.
TEST_F(SQLInstallerFileTest, ListFileNamesSubFoldersAsTheProgramWritesThem)
{
    platform::os::ForceDirectories(folder.File("sub"));
    platform::os::ForceDirectories(folder.File("\xD0\xA1\xD0\xBA\xD1\x80\xD0\xB8\xD0\xBF\xD1\x82\xD1\x8B")); // "Скрипты"
    Write("sub/one.sql", "a;");
    Write("sub/two.sql", "b;");
    Write("\xD0\xA1\xD0\xBA\xD1\x80\xD0\xB8\xD0\xBF\xD1\x82\xD1\x8B/three.sql", "c;");
    // Three ways of naming a file: a backslash, a slash, and a folder named in the list's
    // single-byte encoding followed by a backslash.
    const std::string list =
        Write("all.lnk", "sub\\one.sql\r\nsub/two.sql\r\n\xD1\xEA\xF0\xE8\xEF\xF2\xFB\\three.sql\r\n");
    TSQLInstaller runner;
    runner.Load(list);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), Statements(runner));
}

TEST_F(SQLInstallerFileTest, SqlFileIsCopiedWhole)
{
    // A file ending in .SQL, with the extension in upper case, is read as the script itself rather
    // than as a list.
    const std::string file = Write("single.SQL", "x;y");
    TSQLInstaller runner;
    runner.Load(file);
    std::string errorText;
    EXPECT_EQ("x", runner.ReadStatement(errorText));
    EXPECT_EQ("y", runner.ReadStatement(errorText));
    // An empty string after the last statement is the end-of-input signal.
    EXPECT_EQ("", runner.ReadStatement(errorText));
}

TEST_F(SQLInstallerFileTest, MissingListedFileRaises)
{
    Write("one.sql", "a;");
    const std::string list = Write("all.lnk", "one.sql\r\nmissing.sql\r\n");
    TSQLInstaller runner;
    // Load throws both when a file named in the list is missing and when the list file itself is
    // missing.
    EXPECT_THROW(runner.Load(list), Exception);
    EXPECT_THROW(runner.Load(folder.File("nothing.lnk")), Exception);
}

class SQLInstallerRunTest : public platform::db::test::DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        sql = std::make_unique<TIBSQL>(&Db(), &Tr());
        sql->SetParamCheck(false);
        runner.SetConnection(&Db(), &Tr(), sql.get());
        runner.SetApplicationRoles("R1,R2");
        runner.SetAdministrationRoles("R2");
        runner.SetAmountType("numeric(18,2)");
        runner.SetQuantityType("numeric(18,3)");
    }
    void TearDown() override
    {
        runner.SetStream(nullptr);
        sql.reset();
        if (Tr().InTransaction())
            Tr().Rollback();
        DatabaseTest::TearDown();
    }
    void Run(const std::string& script)
    {
        runner.SetStream(std::make_unique<TMemoryStream>(script));
        runner.Run(errorText);
    }
    // Counts in its own transaction, so it sees only what the runner has committed.
    int Count(const std::string& query)
    {
        TIBTransaction tr(&Db());
        TIBSQL q(&Db(), &tr);
        tr.StartTransaction();
        q.SetSQL(query);
        q.ExecQuery();
        const int n = q.Fields(0).AsInteger();
        q.Close();
        tr.Commit();
        return n;
    }

    std::unique_ptr<TIBSQL> sql;
    TSQLInstaller runner;
    std::string errorText;
};

TEST_F(SQLInstallerRunTest, DirectivesCommitAndStop)
{
    // Directive names match in any case; !EXIT ends the run before the third insert.
    Run("create table t (a integer);\r\ninsert into t values (1);\r\n!commit;\r\n"
        "insert into t values (2);\r\n!EXIT;\r\ninsert into t values (3);");
    // The run stopped with the second insert still uncommitted.
    ASSERT_TRUE(Tr().InTransaction());
    // The fixture's transaction still holds the second insert, so the count moves from 1 to 2 only
    // after this Commit.
    EXPECT_EQ(1, Count("select count(*) from t"));
    Tr().Commit();
    EXPECT_EQ(2, Count("select count(*) from t"));
    EXPECT_EQ(0, Count("select count(*) from t where a = 3"));
}

TEST_F(SQLInstallerRunTest, DdlIsCommittedAtOnce)
{
    // DDL leaves no transaction open, while DML keeps one open for a later !commit.
    Run("create table t (a integer);");
    EXPECT_FALSE(Tr().InTransaction());
    Run("insert into t values (1);");
    EXPECT_TRUE(Tr().InTransaction());
}

TEST_F(SQLInstallerRunTest, DirectiveWithTrailingBlankIsSentAsSql)
{
    // Only an exact directive counts: with the blank it is executed as SQL, fails, and errorText
    // begins with the statement followed by CRLF.
    EXPECT_THROW(Run("!commit ;"), Exception);
    EXPECT_EQ(0u, errorText.find("!commit \r\n"));
}

TEST_F(SQLInstallerRunTest, EveryRunStartsWithTheStandardTerminator)
{
    // The first script leaves its own terminator in force at its end.
    Run("set term ^ ;\r\ncreate table t (a integer)^\r\n");
    // Run resets the terminator to ; so this script splits on ; even though the previous one ended
    // under ^.
    Run("insert into t values (1);\r\ninsert into t values (2);\r\n!commit;");
    EXPECT_EQ(2, Count("select count(*) from t"));
}

TEST_F(SQLInstallerRunTest, ConnectDirectiveReopens)
{
    // After !connect the table created before it must still be usable, and the database must be
    // connected at the end.
    Run("create table t (a integer);\r\n!connect;\r\ninsert into t values (1);\r\n!commit;");
    EXPECT_TRUE(Db().Connected());
    EXPECT_EQ(1, Count("select count(*) from t"));
}

TEST_F(SQLInstallerRunTest, FailureTextHoldsStatementAndServerMessage)
{
    // errorText is replaced, not appended to: it must start with the failing statement and hold
    // the server's message naming NOSUCH. The table created first remains, but no row reaches it.
    errorText = "old text";
    EXPECT_THROW(Run("create table t (a integer);\r\ninsert into nosuch values (1);\r\ninsert into t values (1);"),
        Exception);
    EXPECT_EQ(0u, errorText.find("insert into nosuch values (1)\r\n"));
    EXPECT_NE(std::string::npos, errorText.find("NOSUCH"));
    EXPECT_EQ(0, Count("select count(*) from t"));
}

TEST_F(SQLInstallerRunTest, SelectPlaceholderReadsFirstValueInAnyCase)
{
    // The first %%select% sees 41 and inserts 42. The second, written in upper case, must give 43,
    // so it reads the row the first one inserted; max ends at 43 with three rows.
    Run("create table t (a integer);\r\ninsert into t values (41);\r\n!commit;\r\n"
        "insert into t values (%%select max(a) + 1 from t%);\r\n"
        "insert into t values (%%SELECT max(a) + 1 from t%);\r\n!commit;");
    EXPECT_EQ(43, Count("select max(a) from t"));
    EXPECT_EQ(3, Count("select count(*) from t"));
}

TEST_F(SQLInstallerRunTest, FailingSelectPlaceholderReportsTheQuery)
{
    EXPECT_THROW(Run("insert into x values (%%select a from nosuch%);"), Exception);
    // When a placeholder query fails, errorText starts with that query rather than with the
    // enclosing statement.
    EXPECT_EQ(0u, errorText.find("select a from nosuch\r\n"));
}

TEST_F(SQLInstallerRunTest, RoleStatementsGoToEveryRole)
{
    // %%ROLE% expands to R1 and R2 and %%ADMIN% to R2 alone, so two select grants and one update
    // grant must appear.
    Run("create role R1;\r\ncreate role R2;\r\ncreate table t (a integer);\r\n"
        "grant select on t to %%ROLE%;\r\ngrant update on t to %%ADMIN%;\r\n!commit;");
    EXPECT_EQ(2, Count("select count(*) from rdb$user_privileges where rdb$relation_name = 'T' "
                       "and rdb$privilege = 'S' and rdb$user in ('R1', 'R2')"));
    EXPECT_EQ(1, Count("select count(*) from rdb$user_privileges where rdb$relation_name = 'T' "
                       "and rdb$privilege = 'U' and rdb$user = 'R2'"));
}

TEST_F(SQLInstallerRunTest, EmptyRoleListsAreRefusedBeforeRunning)
{
    // Each pass leaves one role list empty; Run must throw before create table executes, so T
    // never appears.
    for (const bool admin : {false, true}) {
        SCOPED_TRACE(admin ? "administration roles" : "application roles");
        TSQLInstaller empty;
        empty.SetConnection(&Db(), &Tr(), sql.get());
        empty.SetApplicationRoles(admin ? "R1" : "");
        empty.SetAdministrationRoles(admin ? "" : "R1");
        empty.SetStream(std::make_unique<TMemoryStream>(std::string("create table t (a integer);")));
        std::string text;
        EXPECT_THROW(empty.Run(text), Exception);
        EXPECT_EQ(0, Count("select count(*) from rdb$relations where rdb$relation_name = 'T'"));
    }
}

TEST_F(SQLInstallerRunTest, ListFileDirectiveCommits)
{
    platform::db::test::TTempFolder folder;
    WriteStringToFile(folder.File("a.sql"), "create table t (a integer);\r\ninsert into t values (1);");
    WriteStringToFile(folder.File("b.sql"), "insert into t values (2);");
    WriteStringToFile(folder.File("x.lnk"), "a.sql\r\n!commit\r\nb.sql\r\n");
    runner.Load(folder.File("x.lnk"));
    runner.Run(errorText);
    // The !commit in the list commits what a.sql did, while b.sql's insert stays uncommitted, so a
    // separate transaction sees only one row; TearDown rolls back the rest.
    EXPECT_EQ(1, Count("select count(*) from t"));
}

} // namespace
} // namespace orv::installer
