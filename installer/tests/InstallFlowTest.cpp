/*
 * Tests that drive TInstallFlow the way the window does: build it on a data folder, call
 * ReadSettings with a locale, adjust Settings(), then CreateDatabase or Connect, then Install.
 * Each test works in the folder that InstallFolderTest provides and writes the ini, script and
 * data files it needs there with WriteFile. Results are checked in the flow's log, notices and
 * skipped-package list, in the registry under \SOFTWARE\Orvenda, and in the database itself
 * through Query. Query opens the file separately, so each test closes flow.Database() before its
 * queries.
 */
#include "installer/tests/InstallTestSupport.h"

#include "installer/TInstallFlow.h"
#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/db/IBDatabase.h"
#include "platform/os/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace orv::installer::test {
namespace {

using namespace orv::platform::base;
using namespace orv::platform::db;

// Adds nothing to InstallFolderTest; the tests get their own suite name and share its folder
// helpers.
class InstallFlowTest : public InstallFolderTest
{
};

// No script files are written, so ScriptFilesPresent is false and the run uses the program's own
// scripts. The test then reads back the installation record, roles, grants, queue and registry.
TEST_F(InstallFlowTest, BuiltinScriptsInstallRecordRolesQueueAndRegistry)
{
    TInstallFlow flow(Folder().ProgramPath());
    // ReadSettings fills in the defaults the checks below rely on, such as the database path
    // ProgramFile("orvenda.fdb").
    flow.ReadSettings("ENU");
    auto& s = flow.Settings();
    EXPECT_EQ(Folder().ProgramFile("orvenda.fdb"), s.DatabasePath);
    EXPECT_FALSE(s.ScriptFilesPresent);
    s.Title = "Books of test";
    s.Contact = "Ann";
    s.Phone = "12-34";
    s.EMail = "ann@example.org";
    s.CharacterSet = "WIN1251";
    // "public" is listed but is not made: the role query below expects exactly OVM_ADMIN and
    // OVM_PUBLIC.
    s.ApplicationRoles = "OVM_PUBLIC, OVM_ADMIN, public";
    // Install needs the connection that CreateDatabase leaves open, so the order is fixed.
    flow.CreateDatabase();
    flow.Install();

    EXPECT_TRUE(flow.Succeeded());
    // OVM_ADMIN is in both lists, and made once: a new database has no role
    // it could have used.
    EXPECT_EQ(std::string::npos, flow.Log().find("used existing role")) << flow.Log();
    EXPECT_NE(std::string::npos, flow.Log().find("Database is successfully created."));
    flow.Database().Close();

    const std::string path = s.DatabasePath;
    // The installation record carries the programs' version, as ovm shows it.
    EXPECT_EQ("Books of test|Ann|12-34|ann@example.org|1.0.0.0|",
        Query(path, "select TITLE || '|' || INSTALLER || '|' || INSTPHONE || '|' || INSTEMAIL || '|' || "
                    "InstVersion || '|' || coalesce(DBGUID, '') from KSN$DATABASE"));
    // Sorted role names, system roles left out; OVM_ADMIN shows up once although both lists name
    // it.
    EXPECT_EQ("OVM_ADMIN,OVM_PUBLIC", Query(path, "select trim(rdb$role_name) from rdb$roles "
                                                  "where rdb$role_name not starting with 'RDB$' order by 1"));
    // OVM_PUBLIC must hold at least one grant, not just exist.
    EXPECT_NE("0", Query(path, "select count(*) from rdb$user_privileges where rdb$user = 'OVM_PUBLIC'"));
    // A single Install_XML_Data row is expected: Default.xml at Number 0.
    EXPECT_EQ("0:Default.xml", Query(path, "select Number || ':' || xData from KSN$VAR "
                                           "where VarName = 'Install_XML_Data' order by Number"));
    EXPECT_EQ("4096", Query(path, "select mon$page_size from mon$database"));

    platform::os::TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Orvenda", false));
    EXPECT_EQ("SYSDBA", reg.ReadString("User Name"));
    // The recent list is stored as one path per line, each line ending in CRLF, so a single entry
    // is the path plus "\r\n".
    EXPECT_EQ(path + "\r\n", reg.ReadString("DataBases"));
}

// A data folder named in Cyrillic: the program holds its name single-byte
// and finds the title, the languages and the packages there, and the
// database is made in it.
TEST_F(InstallFlowTest, DataFolderWithACyrillicName)
{
    const std::string folder = "ru-дата/";
    WriteFile(folder + "DataBase/Reg.ini", "[DataBase]\r\nTitle=Shop books\r\n");
    WriteFile(folder + "DataBase/Packages.ini", "[Base]\r\nCaption=Base data\r\n");
    // RUS is the only language, so ReadSettings("RUS") takes its IB_CP_NAME WIN1251 as the
    // character set.
    WriteFile(folder + "DataBase/Languages.ini",
              "[RUS]\r\nIB_CP_NAME=WIN1251\r\nWIN_CP_NAME=1251\r\nCOLLATION=PXW_CYRL\r\nTITLE=Russian\r\n");
    WriteFile(folder + "DataBase/BASE.xml", "<x/>");
    // The program path itself is the Cyrillic folder, so every lookup goes through that name.
    TInstallFlow flow(Folder().ProgramFile(folder));
    flow.ReadSettings("RUS");
    auto& s = flow.Settings();
    EXPECT_EQ("Shop books", s.Title);
    ASSERT_EQ(1u, s.Languages.size());
    ASSERT_EQ(1u, s.Packages.size());
    EXPECT_EQ("WIN1251", s.CharacterSet);
    // With no recent list to take over, the proposed database sits in the data folder under the
    // default name.
    EXPECT_EQ(Folder().ProgramFile(folder + "orvenda.fdb"), s.DatabasePath);
    flow.CreateDatabase();
    flow.Install();
    EXPECT_TRUE(flow.Succeeded()) << flow.Log();
    flow.Database().Close();
    // Checked through Folder().File, the form the filesystem call takes, while the flow was given
    // the ProgramFile form.
    EXPECT_TRUE(std::filesystem::exists(Folder().File(folder + "orvenda.fdb")));
}

TEST_F(InstallFlowTest, ScriptFilesWithPackageAndTwoLanguages)
{
    // Script files are written with no extra statements, which is enough to make
    // ScriptFilesPresent true.
    WriteScriptFiles("");
    // The GUID given here ends up in KSN$DATABASE.DBGUID (checked further on).
    WriteFile("DataBase/Reg.ini", "[DataBase]\r\nTitle=Shop books\r\nGUID={11111111-2222-3333-4444-555555555555}\r\n");
    // Four packages: Base; Extra, unticked; Shop, which requires Base, is meant for RUS and names
    // its own script; German, meant for DEU.
    WriteFile("DataBase/Packages.ini",
        "[Base]\r\nCaption=Base data\r\n"
        "[Extra]\r\nChecked=false\r\n"
        "[Shop]\r\nRequired=Base\r\nLanguages=RUS\r\nSQL File=shop_tables.sql\r\n"
        "[German]\r\nLanguages=DEU\r\n");
    // Languages in the order ENG, RUS, DEU. The indexes checked below (ConnectLanguage,
    // Languages[i]) count in this order.
    WriteFile("DataBase/Languages.ini",
        "[ENG]\r\nIB_CP_NAME=WIN1252\r\nWIN_CP_NAME=1252\r\nCOLLATION=PXW_INTL\r\nTITLE=English\r\n"
        "[RUS]\r\nIB_CP_NAME=WIN1251\r\nWIN_CP_NAME=1251\r\nCOLLATION=PXW_CYRL\r\nTITLE=Russian\r\n"
        "[DEU]\r\nIB_CP_NAME=WIN1252\r\nWIN_CP_NAME=1252\r\nCOLLATION=PXW_INTL\r\nTITLE=German\r\n");
    WriteFile("DataBase/shop_tables.sql", "create table SHOP_T (ID integer);\r\ninsert into SHOP_T values (7);\r\n");
    // Data files are named after the upper-cased section, the names the packages take when their
    // ini gives none.
    WriteFile("DataBase/BASE.xml", "<x/>");
    WriteFile("DataBase/EXTRA.xml", "<x/>");
    WriteFile("DataBase/SHOP.xml", "<x/>");
    WriteFile("DataBase/GERMAN.xml", "<x/>");
    // A help file exists only for the RUS locale, so HelpFile() returns this relative path; with
    // no such file it returns "" (see PresetsAndRecentList).
    WriteFile("help/install_rus.html", "<html></html>");

    TInstallFlow flow(Folder().ProgramPath());
    flow.ReadSettings("RUS");
    auto& s = flow.Settings();
    EXPECT_TRUE(s.ScriptFilesPresent);
    // With script files present, FromFiles starts true.
    EXPECT_TRUE(s.FromFiles);
    EXPECT_EQ("Shop books", s.Title);
    EXPECT_EQ("help/install_rus.html", flow.HelpFile());
    ASSERT_EQ(4u, s.Packages.size());
    // Packages keep the ini order, and their names are upper-cased: section Shop at index 2
    // becomes SHOP.
    EXPECT_EQ("SHOP", s.Packages[2].Name);
    EXPECT_EQ("Base data", s.Packages[0].Caption);
    // Extra names no SQL File, so its script defaults to the upper-cased name plus .sql.
    EXPECT_EQ("EXTRA.sql", s.Packages[1].SQLFile);
    // Meant for a language that is not ticked: starts unticked.
    EXPECT_FALSE(s.Packages[3].Checked);
    // ConnectLanguage is an index into Languages. RUS is at position 1 (ENG 0, DEU 2).
    EXPECT_EQ(1, s.ConnectLanguage);
    EXPECT_EQ("WIN1251", s.CharacterSet);
    EXPECT_EQ("PXW_CYRL", s.Collation);
    EXPECT_TRUE(s.Languages[0].Translate);
    EXPECT_TRUE(s.Languages[1].Translate);
    // DEU is not ticked for translation. That is why German, meant only for DEU, started unticked
    // above.
    EXPECT_FALSE(s.Languages[2].Translate);

    flow.CreateDatabase();
    flow.Install();
    EXPECT_TRUE(flow.Succeeded()) << flow.Log();
    flow.Database().Close();
    const std::string path = s.DatabasePath;
    EXPECT_EQ("{11111111-2222-3333-4444-555555555555}", Query(path, "select DBGUID from KSN$DATABASE"));
    // Shop's own script ran: the table exists and holds the inserted row.
    EXPECT_EQ("7", Query(path, "select ID from SHOP_T"));
    // Default names follow the upper-cased section. Extra is unticked and German has no ticked language: gaps at 2 and 4.
    EXPECT_EQ("0:Default.xml,1:BASE.xml,3:SHOP.xml",
        Query(path, "select Number || ':' || xData from KSN$VAR where OwnerID = 0 and KeyID = 0 "
                    "and VarName = 'Install_XML_Data' and xType = 'C' order by Number"));
    // Only the two languages ticked for translation get a VL_LANGUAGE row; DEU is absent.
    EXPECT_EQ("ENG:English:WIN1252,RUS:Russian:WIN1251",
        Query(path, "select LANG_CODE || ':' || TITLE || ':' || IB_CP_NAME from VL_LANGUAGE "
                    "where LANGID = 0 and ID <> 0 order by LANG_CODE"));
    // Every user's home folder has a title in every language.
    EXPECT_EQ("0", Query(path, "select count(*) from KSN$USER u cross join KSN$LANGUAGE l where not exists "
                               "(select * from KSN$TRANSLATE t where t.OBJID = u.USER_HOME and t.LANGID = l.ID)"));
}

// A ticked package is installed or named as left out: a file it names must
// be there, and a package whose files are all missing brings nothing.
TEST_F(InstallFlowTest, TickedPackageWithAMissingFileIsReportedNotPassedOver)
{
    // One package ini, the files actually written for it, and the report line expected in return.
    struct Case
    {
        const char* name;
        const char* packages;
        const char* files; // files written into DataBase, comma-separated
        const char* skipped; // the report line, empty when none
    };
    // The first three cases must produce a report line; the last three must install with no
    // report.
    const Case cases[] = {
        {"named script missing", "[Shop]\r\nSQL File=shop.sql\r\n", "SHOP.xml",
         "The package SHOP was not installed: its file DataBase\\shop.sql is missing."},
        {"named data file missing", "[Shop]\r\nXML File=shop_data.xml\r\n", "SHOP.sql",
         "The package SHOP was not installed: its file DataBase\\shop_data.xml is missing."},
        {"nothing of it there", "[Shop]\r\n", "",
         "The package SHOP was not installed: its files DataBase\\SHOP.sql and DataBase\\SHOP.xml are missing."},
        {"default script absent, data file there", "[Shop]\r\n", "SHOP.xml", ""},
        {"no data file by its own word", "[Shop]\r\nSQL File=shop.sql\r\nXML File=\r\n", "shop.sql", ""},
        {"unticked", "[Shop]\r\nChecked=false\r\nSQL File=shop.sql\r\n", "", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder (case1/, case2/, ...), so files from one case never reach
        // the next.
        const std::string folder = "case" + std::to_string(++n) + "/";
        WriteFile(folder + "DataBase/Packages.ini", c.packages);
        TStringList files;
        // An empty list gives no files at all, which is the "nothing of it there" case.
        files.SetCommaText(c.files);
        // Scripts get one create-table statement so they can run; every other file gets a minimal
        // XML body.
        for (const std::string& file : files.Items())
            WriteFile(folder + "DataBase/" + file, file.find(".sql") != std::string::npos
                                                       ? "create table SHOP_T (ID integer);\r\n"
                                                       : "<x/>");
        TInstallFlow flow(Folder().ProgramFile(folder));
        flow.ReadSettings("ENU");
        auto& s = flow.Settings();
        s.Title = "t";
        s.CharacterSet = "WIN1251";
        // The database path is inside the case folder, so the cases never collide at one path.
        s.DatabasePath = Folder().ProgramFile(folder + "books.fdb");
        flow.CreateDatabase();
        flow.Install();
        flow.Database().Close();
        // The database is made either way: a missing optional file does not
        // stop the installation.
        EXPECT_TRUE(flow.Succeeded()) << flow.Log();
        // An empty skipped text means the case must install cleanly.
        if (*c.skipped) {
            // Exactly one report, with the text as given, followed by CRLF in the log.
            ASSERT_EQ(1u, flow.SkippedPackages().size()) << flow.Log();
            EXPECT_EQ(c.skipped, flow.SkippedPackages()[0]);
            EXPECT_NE(std::string::npos, flow.Log().find(std::string(c.skipped) + "\r\n")) << flow.Log();
            EXPECT_EQ(std::string::npos, flow.Log().find("successfully")) << flow.Log();
            // The closing line counts the left-out packages instead of claiming success.
            EXPECT_NE(std::string::npos, flow.Log().find("Database is created, but 1 package was not installed"));
        } else {
            EXPECT_TRUE(flow.SkippedPackages().empty()) << flow.Log();
            EXPECT_NE(std::string::npos, flow.Log().find("Database is successfully created.")) << flow.Log();
        }
    }
}

// The data folder that scripts/run.sh prepares holds every file the shipped
// packages name: each ticked package installs.
TEST_F(InstallFlowTest, ShippedDataFolderInstallsEveryTickedPackage)
{
    // The data-files script is run with the source root and the test folder, and it must exit with
    // 0 before the flow reads anything.
    const std::string command = "bash '" + SourceFile("scripts/data-files.sh") + "' '" + SourceFile("") + "' '" +
        Folder().Path() + "'";
    ASSERT_EQ(0, std::system(command.c_str())) << command;
    TInstallFlow flow(Folder().ProgramPath());
    flow.ReadSettings("ENU");
    // An empty package list would let the loop below pass with nothing checked.
    ASSERT_FALSE(flow.Settings().Packages.empty());
    for (const TPackageItem& package : flow.Settings().Packages)
        EXPECT_TRUE(package.Checked) << package.Name << " is shipped ticked";
    flow.CreateDatabase();
    flow.Install();
    flow.Database().Close();
    // No shipped package may be reported as left out for a missing file.
    EXPECT_TRUE(flow.SkippedPackages().empty()) << flow.Log();
    EXPECT_NE(std::string::npos, flow.Log().find("Database is successfully created.")) << flow.Log();
    const std::string path = flow.Settings().DatabasePath;
    // The account page of the chart, and the ledger and currency masters.
    EXPECT_EQ("1", Query(path, "select count(*) from KSN$TABLEVIEW where ViewGUID='{D5FBFD35-E042-4590-8358-060BA60DFE2D}'"));
    // Both masters must exist: each comes from a different shipped package.
    EXPECT_EQ("CURRENCY,REFLECTION",
              Query(path, "select trim(NAME) from KSN$TableMaster where NAME in ('CURRENCY', 'REFLECTION') order by 1"));
}

// Accounts are made in a ledger, and ledgers come with the Ledgers package:
// the shipped Accounts package ticks it, and it stays ticked while Accounts is.
TEST_F(InstallFlowTest, ShippedAccountsPackageBringsTheLedgers)
{
    const std::string command = "bash '" + SourceFile("scripts/data-files.sh") + "' '" + SourceFile("") + "' '" +
        Folder().Path() + "'";
    // The same data-files script prepares the folder here.
    ASSERT_EQ(0, std::system(command.c_str())) << command;
    TInstallFlow flow(Folder().ProgramPath());
    flow.ReadSettings("ENU");
    const auto& packages = flow.Settings().Packages;
    // Returns the package's position, or -1 when the shipped ini lacks it; the asserts below stop
    // the test in that case.
    auto index = [&](const std::string& name) {
        for (size_t i = 0; i < packages.size(); ++i)
            if (packages[i].Name == name)
                return static_cast<int>(i);
        return -1;
    };
    const int accounts = index("ACCOUNTS");
    const int ledgers = index("LEDGERS");
    ASSERT_GE(accounts, 0);
    ASSERT_GE(ledgers, 0);
    // Accounts is unticked first. Otherwise unticking Ledgers would not take while Accounts still
    // holds it.
    flow.SetPackageChecked(accounts, false);
    flow.SetPackageChecked(ledgers, false);
    ASSERT_FALSE(packages[size_t(ledgers)].Checked);
    flow.SetPackageChecked(accounts, true);
    EXPECT_TRUE(packages[size_t(ledgers)].Checked) << "ticking Accounts ticks Ledgers";
    flow.SetPackageChecked(ledgers, false);
    EXPECT_TRUE(packages[size_t(ledgers)].Checked) << "Ledgers stays ticked under Accounts";
}

// The database made for a failed installation goes again, and so does its
// path from the recent list: it names no database any more.
TEST_F(InstallFlowTest, BrokenStatementIsLoggedAndNewDatabaseRemoved)
{
    // The first statement is valid and the second misspells table. The server refuses it, and the
    // log below must carry that refusal.
    WriteScriptFiles("create table FIRST_OK (ID integer);\r\ncreate tabel BROKEN (ID integer);\r\n");
    {
        platform::os::TRegistry reg;
        reg.OpenKey("\\SOFTWARE\\Orvenda", true);
        // An unrelated entry in the recent list, which must come through the failed run untouched.
        reg.WriteString("DataBases", "/x/one.fdb\r\n");
    }
    TInstallFlow flow(Folder().ProgramPath());
    flow.ReadSettings("ENU");
    auto& s = flow.Settings();
    s.DatabasePath = Folder().ProgramFile("new.fdb");
    s.Title = "t";
    s.CharacterSet = "WIN1251";
    flow.CreateDatabase();
    // CreateDatabase puts the new path at the head of the recent list.
    EXPECT_EQ(0, s.RecentDatabases.IndexOf(s.DatabasePath, true));
    EXPECT_THROW(flow.Install(), Exception);
    // After the failure the path is gone from the list again.
    EXPECT_EQ(-1, s.RecentDatabases.IndexOf(s.DatabasePath, true));
    {
        platform::os::TRegistry reg;
        reg.OpenKey("\\SOFTWARE\\Orvenda", true);
        // The stored list is back to exactly its earlier text.
        EXPECT_EQ("/x/one.fdb\r\n", reg.ReadString("DataBases"));
    }
    EXPECT_FALSE(flow.Succeeded());
    // The log begins (position 0) with the refused statement and CRLF, and the server's message
    // follows.
    EXPECT_EQ(0u, flow.Log().find("create tabel BROKEN (ID integer)\r\n")) << flow.Log();
    EXPECT_NE(std::string::npos, flow.Log().find("Token unknown"));
    EXPECT_NE(std::string::npos, flow.Log().find("The new database was removed."));
    EXPECT_EQ(std::string::npos, flow.Log().find("successfully"));
    EXPECT_FALSE(FileExists(s.DatabasePath));
}

// Names that Packages.ini and sql.lnk give relative to their folders may not
// lead out of them: the installation is refused before anything runs, and
// the database made for it goes again.
TEST_F(InstallFlowTest, FileNamesLeavingTheirFoldersAreRefused)
{
    // outside.sql lies one level above DataBase; inside.sql lies within it.
    WriteFile("outside.sql", "create table OUTSIDE_T (ID integer);\r\n");
    WriteFile("DataBase/inside.sql", "create table INSIDE_T (ID integer);\r\n");
    const struct
    {
        const char* name;
        const char* packages;
        const char* list;
        const char* error;
    } cases[] = {
        {"package script one folder up", "[Base]\r\nSQL File=..\\outside.sql\r\n", nullptr,
         "The package BASE names the file \"..\\outside.sql\", which leaves the DataBase folder"},
        {"package data file by absolute name", "[Base]\r\nSQL File=inside.sql\r\nXML File=/etc/passwd\r\n", nullptr,
         "The package BASE names the file \"/etc/passwd\", which leaves the DataBase folder"},
        {"listed script one folder up", "", "fixture.sql\r\nsub/../../outside.sql\r\n", "leaves its folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rewrites the script files so that every case starts from the same set.
        WriteScriptFiles("create table FIXTURE_T (ID integer);\r\n");
        WriteFile("DataBase/Packages.ini", c.packages);
        if (c.list)
            WriteFile("ib_sql/sql.lnk", c.list);
        TInstallFlow flow(Folder().ProgramPath());
        flow.ReadSettings("ENU");
        auto& s = flow.Settings();
        s.Title = "t";
        s.CharacterSet = "WIN1251";
        // Create succeeds; only Install checks the file names, and its refusal must also remove
        // the new file.
        flow.CreateDatabase();
        try {
            flow.Install();
            ADD_FAILURE() << "installed";
        } catch (const Exception& e) {
            // Only part of the message is compared: the package and file for Packages.ini, the
            // phrase for sql.lnk.
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
        EXPECT_FALSE(flow.Succeeded());
        EXPECT_FALSE(FileExists(s.DatabasePath));
    }
}

// A new database that cannot be reached right after it is made (here its
// file is spoilt in between) goes again, and its path leaves the recent
// list: the next Create is not refused for a file this run left behind.
TEST_F(InstallFlowTest, ANewDatabaseThatCannotBeReachedIsRemoved)
{
    TInstallFlow flow(Folder().ProgramPath());
    flow.ReadSettings("ENU");
    auto& s = flow.Settings();
    s.Title = "t";
    s.CharacterSet = "WIN1251";
    // The path is added beforehand so the test can see Create take it out again.
    s.RecentDatabases.Add(s.DatabasePath);
    // The hook runs at each progress step. At the connecting step it overwrites the just-made
    // file, so the connection fails.
    flow.OnProgress = [&](const std::string& step, int) {
        if (step == "Connecting to the new database")
            WriteFile("orvenda.fdb", "not a database");
    };
    EXPECT_THROW(flow.CreateDatabase(), Exception);
    EXPECT_FALSE(flow.Connected());
    EXPECT_FALSE(FileExists(s.DatabasePath));
    EXPECT_EQ(-1, s.RecentDatabases.IndexOf(s.DatabasePath, true));

    // Without the hook, Create at the same path must succeed; this shows the spoilt file was
    // removed and nothing blocks the second try.
    flow.OnProgress = nullptr;
    EXPECT_NO_THROW(flow.CreateDatabase());
    EXPECT_TRUE(flow.Connected());
    EXPECT_EQ(0, s.RecentDatabases.IndexOf(s.DatabasePath, true));
    flow.Database().Close();
}

// Column types are checked before any file is written, so a refused type leaves no database
// behind.
TEST_F(InstallFlowTest, BadColumnTypeIsRefusedBeforeAnyFileIsMade)
{
    TInstallFlow flow(Folder().ProgramPath());
    flow.ReadSettings("ENU");
    auto& s = flow.Settings();
    s.Title = "t";
    s.CharacterSet = "WIN1251";
    // Trailing marker text after a valid type is refused.
    s.AmountType = "numeric(18,2) %%SUM%";
    EXPECT_THROW(flow.CreateDatabase(), Exception);
    EXPECT_FALSE(FileExists(s.DatabasePath));
    s.AmountType = "numeric(18,2)";
    // A type followed by a terminator and a further statement is refused as well.
    s.QuantityType = "numeric(18,3); drop table KSN$OBJ";
    EXPECT_THROW(flow.CreateDatabase(), Exception);
    EXPECT_FALSE(FileExists(s.DatabasePath));
}

TEST_F(InstallFlowTest, FailureInExistingDatabaseKeepsItAndSaysSo)
{
    WriteScriptFiles("create table FIRST_OK (ID integer);\r\ncreate tabel BROKEN (ID integer);\r\n");
    const std::string path = Folder().ProgramFile("existing.fdb");
    // The empty database is made through the File form of the path, while the flow gets the
    // ProgramFile form.
    CreateEmptyDatabase(Folder().File("existing.fdb"));
    TInstallFlow flow(Folder().ProgramPath());
    flow.ReadSettings("ENU");
    auto& s = flow.Settings();
    s.DatabasePath = path;
    s.Title = "t";
    // Connect returns true for a database with nothing installed yet, which means installing is
    // offered (compare false for an installed one).
    ASSERT_TRUE(flow.Connect());
    // The dialect of an existing database cannot be changed, so the choice is disabled.
    EXPECT_FALSE(s.DialectEnabled);
    // Install is tried only while the flow holds the sole connection.
    ASSERT_TRUE(flow.HasMonopolAccess());
    EXPECT_THROW(flow.Install(), Exception);
    EXPECT_NE(std::string::npos, flow.Log().find("stopped")) << flow.Log();
    // The database is still there, and so is its path in the recent list.
    EXPECT_EQ(0, s.RecentDatabases.IndexOf(path, true));
    EXPECT_EQ(std::string::npos, flow.Log().find("successfully"));
    flow.Database().Close();
    // FIRST_OK exists and is empty: what ran before the failing statement stays in a database that
    // was not made by this run.
    EXPECT_EQ("0", Query(path, "select count(*) from FIRST_OK"));
}

TEST_F(InstallFlowTest, SecondConnectionDeniesMonopolAccess)
{
    const std::string path = Folder().ProgramFile("shared.fdb");
    CreateEmptyDatabase(Folder().File("shared.fdb"));
    TInstallFlow flow(Folder().ProgramPath());
    flow.Settings().DatabasePath = path;
    // Connect opens the flow's connection, the only one so far, so sole access holds.
    ASSERT_TRUE(flow.Connect());
    EXPECT_TRUE(flow.HasMonopolAccess());
    {
        TIBDatabase other;
        other.SetDatabaseName(platform::os::DatabaseFileName(path));
        other.SetUserName("SYSDBA");
        // A second connection to the same file, open until the end of this block.
        other.Open();
        EXPECT_FALSE(flow.HasMonopolAccess());
    }
    // After other is destroyed at the brace, the flow is again the only connection.
    EXPECT_TRUE(flow.HasMonopolAccess());
}

TEST_F(InstallFlowTest, RoleNamesMustBeIdentifiers)
{
    const std::string path = Folder().ProgramFile("roles.fdb");
    CreateEmptyDatabase(Folder().File("roles.fdb"));
    TInstallFlow flow(Folder().ProgramPath());
    auto& s = flow.Settings();
    s.DatabasePath = path;
    s.Title = "t";
    ASSERT_TRUE(flow.Connect());
    // The second name is quoted and followed by a semicolon, so it is not a plain identifier.
    s.ApplicationRoles = "OVM_PUBLIC, \"X\";DROP";
    EXPECT_THROW(flow.Install(), Exception);
    EXPECT_FALSE(flow.Succeeded());
    flow.Database().Close();
    // No role is left in the database: the names are checked before any role is made, including
    // the valid OVM_PUBLIC.
    EXPECT_EQ("", Query(path, "select trim(rdb$role_name) from rdb$roles where rdb$role_name not starting with 'RDB$'"));
}

TEST_F(InstallFlowTest, ConnectingToInstalledDatabaseOffersNoInstall)
{
    // The first flow skips ReadSettings and installs a dialect 1 database; the second flow must
    // then see it.
    TInstallFlow first(Folder().ProgramPath());
    first.Settings().Title = "t";
    first.Settings().CharacterSet = "WIN1251";
    first.Settings().Dialect = 1;
    first.SetDialect(1);
    first.CreateDatabase();
    first.Install();
    first.Database().Close();

    TInstallFlow flow(Folder().ProgramPath());
    flow.ReadSettings("ENU");
    // The recent list brings the path back.
    EXPECT_EQ(first.Settings().DatabasePath, flow.Settings().DatabasePath);
    // Connect returns false for an installed database, so no install is offered.
    EXPECT_FALSE(flow.Connect());
    EXPECT_EQ(1, flow.Settings().Dialect);
    // The settings are taken from the installed database: dialect 1 with its amount type, and the
    // types can no longer be edited.
    EXPECT_EQ("double precision", flow.Settings().AmountType);
    EXPECT_FALSE(flow.Settings().TypesEnabled);
}

TEST_F(InstallFlowTest, PresetsAndRecentList)
{
    // server.ini gives the path, disabled, and user BOSS; user.ini gives its own user and a
    // disabled password.
    WriteFile("server.ini", "[Database]\r\nValue=srv:/data/a.fdb\r\nEnabled=0\r\n[User]\r\nValue=BOSS\r\n");
    WriteFile("user.ini", "[User]\r\nValue=CLERK\r\n[Password]\r\nValue=pw\r\nEnabled=0\r\n");
    {
        platform::os::TRegistry reg;
        reg.OpenKey("\\SOFTWARE\\Orvenda", true);
        // The user last saved in the registry, which the presets files outrank.
        reg.WriteString("User Name", "LAST");
        reg.WriteString("DataBases", "/x/one.fdb\r\n/x/two.fdb\r\n");
    }
    TInstallFlow flow(Folder().ProgramPath());
    flow.ReadSettings("ENU");
    const auto& s = flow.Settings();
    EXPECT_EQ("srv:/data/a.fdb", s.DatabasePath);
    EXPECT_FALSE(s.PathEnabled);
    // The user from user.ini wins over BOSS from server.ini and over LAST from the registry.
    EXPECT_EQ("CLERK", s.UserName);
    EXPECT_EQ("pw", s.Password);
    EXPECT_FALSE(s.PasswordEnabled);
    // user.ini gives no Enabled=0 for User, so that field stays editable.
    EXPECT_TRUE(s.UserEnabled);
    // Two lines of the stored list give two recent databases.
    EXPECT_EQ(2, s.RecentDatabases.Count());
    EXPECT_EQ("", flow.HelpFile());
}

// A presets file made on Windows may have its name in any case; the login
// of ovm reads the same files, so both must find them.
TEST_F(InstallFlowTest, PresetFilesAreFoundWhateverTheCaseOfTheirNames)
{
    const struct
    {
        const char* server;
        const char* user;
    } cases[] = {
        {"server.ini", "user.ini"},
        {"Server.ini", "User.ini"},
        {"SERVER.INI", "USER.INI"},
    };
    // The same content under three casings of the file names.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        WriteFile(c.server, "[Database]\r\nValue=srv:/data/a.fdb\r\n[User]\r\nValue=BOSS\r\n");
        WriteFile(c.user, "[Password]\r\nValue=pw\r\n");
        TInstallFlow flow(Folder().ProgramPath());
        flow.ReadSettings("ENU");
        EXPECT_EQ("srv:/data/a.fdb", flow.Settings().DatabasePath);
        EXPECT_EQ("BOSS", flow.Settings().UserName);
        EXPECT_EQ("pw", flow.Settings().Password);
        // Both files are removed after each case, so the next casing is the only presets file in
        // the folder.
        std::filesystem::remove(std::filesystem::u8path(Folder().File(c.server)));
        std::filesystem::remove(std::filesystem::u8path(Folder().File(c.user)));
    }
}

// A presets file the flow cannot use stops it with the file's name and the
// fault, never a database made at the default path or a server's message.
TEST_F(InstallFlowTest, UnusableServerPresetsAreNamed)
{
    struct Case
    {
        const char* name;
        std::string text;
        const char* fault;
    };
    std::string utf16;
    // UTF-16 little-endian without a mark, made by putting a zero byte after each character.
    for (char c : std::string("[Database]\r\nValue=/data/other.fdb\r\n"))
        utf16 += std::string(1, c) + '\0';
    const Case cases[] = {
        {"UTF-16 without a byte order mark", utf16, "is UTF-16 text"},
        {"a very long database path",
         "[Database]\r\nValue=/data/" + std::string(DatabasePathLength, 'a') + ".fdb\r\n",
         "characters long; a path holds at most 4095"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("server.ini", c.text);
        TInstallFlow flow(Folder().ProgramPath());
        try {
            flow.ReadSettings("ENU");
            // Only the first 60 characters are printed, so a failure does not dump the whole long
            // path.
            ADD_FAILURE() << "read as " << flow.Settings().DatabasePath.substr(0, 60);
        } catch (const platform::base::Exception& e) {
            const std::string message = e.what();
            EXPECT_NE(std::string::npos, message.find("server.ini")) << message;
            EXPECT_NE(std::string::npos, message.find(c.fault)) << message;
        }
    }
}

// A run that names its data folder works there, whatever database the user
// opened last; a title longer than the field is cut, and the flow says so.
TEST_F(InstallFlowTest, NamedDataFolderProposesItsOwnDatabase)
{
    {
        platform::os::TRegistry reg;
        reg.OpenKey("\\SOFTWARE\\Orvenda", true);
        reg.WriteString("DataBases", "/elsewhere/orvenda.fdb\r\n");
    }
    // A 45-character title, five over the 40 that the field holds.
    const std::string title(45, 'T');
    WriteFile("DataBase/Reg.ini", "[DataBase]\r\nTitle=" + title + "\r\n");
    TInstallFlow flow(Folder().ProgramPath());
    // NameDataFolder, called before ReadSettings, makes the flow propose orvenda.fdb in its own
    // folder instead of the recent path.
    flow.NameDataFolder();
    flow.ReadSettings("ENU");
    EXPECT_EQ(flow.Folder() + "orvenda.fdb", flow.Settings().DatabasePath);
    EXPECT_EQ(title.substr(0, 40), flow.Settings().Title);
    ASSERT_EQ(1u, flow.Notices().size());
    // The notice names the ini and the title's length.
    EXPECT_NE(std::string::npos, flow.Notices()[0].find("DataBase\\Reg.ini is 45 characters")) << flow.Notices()[0];

    // Without NameDataFolder, the recent path from the registry is proposed.
    TInstallFlow unnamed(Folder().ProgramPath());
    unnamed.ReadSettings("ENU");
    EXPECT_EQ("/elsewhere/orvenda.fdb", unnamed.Settings().DatabasePath) << "the window proposes the recent one";
}

TEST_F(InstallFlowTest, PackageRuleTicksRequiredButNeverUnticks)
{
    // A requires C, and C requires b in lower case. Since B gets ticked below, Required matches
    // names whatever their case.
    WriteFile("DataBase/Packages.ini", "[A]\r\nRequired=C\r\nChecked=false\r\n[B]\r\nChecked=false\r\n"
                                       "[C]\r\nRequired=b\r\nChecked=false\r\n[D]\r\nChecked=false\r\n");
    TInstallFlow flow(Folder().ProgramPath());
    flow.ReadSettings("ENU");
    auto checked = [&] {
        std::string out;
        for (const auto& p : flow.Settings().Packages)
            out += p.Checked ? '1' : '0';
        return out;
    };
    EXPECT_EQ("0000", checked());
    flow.SetPackageChecked(0, true);
    // One pass in list order: A ticks C, and C (later in the list) ticks B.
    EXPECT_EQ("1110", checked());
    // Unticking A leaves C and B ticked: requirements tick, they never untick.
    flow.SetPackageChecked(0, false);
    EXPECT_EQ("0110", checked());
    // Nothing filled Title, so it is the missing field.
    EXPECT_EQ(TMissingField::Title, flow.MissingField());
    flow.Settings().ApplicationRoles = " ";
    // Title is still empty, yet the blank role list is reported. The roles are checked ahead of
    // the title.
    EXPECT_EQ(TMissingField::ApplicationRoles, flow.MissingField());
}

TEST_F(InstallFlowTest, DataFilesMustBeSingleByte)
{
    using namespace std::string_literals;
    struct Case
    {
        const char* name;
        std::string bytes;
        bool refused;
    };
    const Case cases[] = {
        {"WIN1251 Cyrillic", "[RUS]\r\nTITLE=\xD0\xF3\xF1\xF1\xEA\xE8\xE9\r\n", false},
        {"plain ASCII", "[ENG]\r\nTITLE=English\r\n", false},
        {"UTF-8", "[RUS]\r\nTITLE=\xD0\xA0\xD1\x83\xD1\x81\r\n", true},
        {"UTF-8 with a BOM", "\xEF\xBB\xBF[ENG]\r\nTITLE=English\r\n", true},
        {"UTF-16", "\xFF\xFE[\0E\0"s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("DataBase/Languages.ini", c.bytes);
        TInstallFlow flow(Folder().ProgramPath());
        if (!c.refused) {
            EXPECT_NO_THROW(flow.ReadSettings("ENU"));
            continue;
        }
        try {
            flow.ReadSettings("ENU");
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            // The refusal names both the file and the single-byte encoding it expects.
            EXPECT_NE(std::string::npos, std::string(e.what()).find("DataBase\\Languages.ini")) << e.what();
            EXPECT_NE(std::string::npos, std::string(e.what()).find("WIN1251")) << e.what();
        }
    }
}

// A file at the path is refused and left be, in a folder with a Russian
// name too; those folders are made here, so that an English machine guards
// them as well.
TEST_F(InstallFlowTest, CreateRefusesAnExistingFileOrNoCharacterSet)
{
    TInstallFlow flow(Folder().ProgramPath());
    flow.ReadSettings("ENU");
    auto& s = flow.Settings();
    s.Title = "Books";
    s.DatabasePath = Folder().ProgramFile("taken.fdb");
    // Before any file exists at the path, the missing character set is the fault reported.
    EXPECT_EQ(TCreateFault::CharacterSet, flow.CreateFault());
    s.CharacterSet = "WIN1251";
    // One name in the test folder and two in Cyrillic subfolders, each holding a file that must
    // survive.
    for (const char* name : {"taken.fdb", "Бухгалтерия/заметки.fdb", "Учёт 2026/книги.fdb"}) {
        SCOPED_TRACE(name);
        WriteFile(name, "keep me");
        s.DatabasePath = Folder().ProgramFile(name);
        EXPECT_EQ(TCreateFault::ExistingFile, flow.CreateFault());
        try {
            flow.CreateDatabase();
            ADD_FAILURE() << "created over a file";
        } catch (const Exception& e) {
            // The message starts with the fixed phrase followed by the path as the settings give
            // it.
            EXPECT_EQ(0u, std::string(e.what()).find("A file already exists at " + s.DatabasePath)) << e.what();
        }
        // The existing file's contents are left unchanged.
        EXPECT_EQ("keep me", ReadFileToString(Folder().File(name)));
    }
    // A server path is the server's business.
    s.DatabasePath = "localhost:" + s.DatabasePath;
    // With a server prefix the local file is not examined, so no fault is reported although the
    // file exists.
    EXPECT_EQ(TCreateFault::None, flow.CreateFault());
}

} // namespace
} // namespace orv::installer::test
