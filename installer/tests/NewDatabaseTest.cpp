/*
 * Checks the database creator end to end against real database files in temporary folders.
 * CreateNewDatabase is driven in-process with TNewDatabaseSettings, while the orv_newdb program is
 * run through a shell, sometimes under a file size limit or on a tiny mounted file system, to cut
 * a creation short. Query and CreateInstallationRow open or build files directly with TIBDatabase,
 * TIBTransaction and TIBSQL, so the tests can read back roles, types and collations or plant a
 * half-made installation row. The tests hold one rule throughout: a failed or refused creation
 * leaves no file of its own, never alters a file already there, and only a row with an
 * installation date counts as installed.
 */
#include "installer/NewDatabase.h"

#include "platform/os/Paths.h"
#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/db/testing/DatabaseFixture.h"
#include "platform/os/tests/FaultyDisk.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <future>
#include <cstdlib>

namespace orv::installer {
namespace {

using namespace orv::platform::base;
using namespace orv::platform::db;

// Opens path as SYSDBA in its own transaction, runs sql and joins the first column of every row
// with commas, so a multi-row result compares as one string; e.g. three role rows ADM, APP_ONE and
// APP_TWO give "ADM,APP_ONE,APP_TWO", and no rows give an empty string.
std::string Query(const std::string& path, const std::string& sql)
{
    TIBDatabase db;
    db.SetDatabaseName(platform::os::DatabaseFileName(path));
    db.SetUserName("SYSDBA");
    db.Open();
    TIBTransaction tr(&db);
    TIBSQL q(&db, &tr);
    tr.StartTransaction();
    q.SetSQL(sql);
    q.ExecQuery();
    std::string out;
    while (!q.Eof()) {
        if (!out.empty())
            out += ',';
        out += q.Fields(0).AsString();
        q.Next();
    }
    q.Close();
    tr.Commit();
    db.Close();
    return out;
}

// A database holding only the installation row with title, its
// installation recorded when installed.
void CreateInstallationRow(const std::string& path, const std::string& title, bool installed)
{
    TIBDatabase db;
    // Builds a fresh file at path; the table is created and committed in one transaction before
    // the insert runs in a second one.
    platform::db::test::CreateTestDatabase(db, path);
    TIBTransaction tr(&db);
    TIBSQL q(&db, &tr);
    tr.StartTransaction();
    q.SetSQL("create table KSN$DATABASE (TITLE varchar(40), INSTDATE timestamp)");
    q.ExecQuery();
    tr.Commit();
    tr.StartTransaction();
    // With installed false, INSTDATE stays null; the tests below expect CheckInstalledDatabase to
    // report such a file as Incomplete.
    q.SetSQL(installed ? "insert into KSN$DATABASE values (:TITLE, current_timestamp)"
                       : "insert into KSN$DATABASE (TITLE) values (:TITLE)");
    q.ParamByName("TITLE").SetAsString(title);
    q.ExecQuery();
    tr.Commit();
}

// Dialect 1 and space-separated role lists must reach the new file: every listed role exists, the
// administration role can insert into KSN$TABLE and an application role can insert into KSN$OBJ.
TEST(NewDatabase, SettingsReachRolesAndTypes)
{
    platform::db::test::TTempFolder folder;
    TNewDatabaseSettings settings;
    settings.Path = folder.ProgramFile("d1.fdb");
    settings.UserName = "SYSDBA";
    settings.Dialect = 1;
    settings.ApplicationRoles = "APP_ONE APP_TWO";
    settings.AdministrationRoles = "ADM";
    CreateNewDatabase(settings);

    EXPECT_TRUE(IsInstalledDatabase(settings.Path));
    EXPECT_EQ("1", Query(settings.Path, "select mon$sql_dialect from mon$database"));
    // System roles start with RDB$ and are excluded; order by 1 fixes the joined order.
    EXPECT_EQ("ADM,APP_ONE,APP_TWO", Query(settings.Path, "select trim(rdb$role_name) from rdb$roles "
                                                          "where rdb$role_name not starting with 'RDB$' order by 1"));
    // Default amount type of dialect 1: double precision (field type 27).
    EXPECT_EQ("27", Query(settings.Path, "select rdb$field_type from rdb$fields where rdb$field_name = 'KSN$DM_AMOUNT'"));
    EXPECT_EQ("1", Query(settings.Path, "select count(*) from rdb$user_privileges where rdb$user = 'ADM' "
                                        "and rdb$relation_name = 'KSN$TABLE' and rdb$privilege = 'I'"));
    EXPECT_EQ("1", Query(settings.Path, "select count(*) from rdb$user_privileges where rdb$user = 'APP_ONE' "
                                        "and rdb$relation_name = 'KSN$OBJ' and rdb$privilege = 'I'"));
}

TEST(NewDatabase, CollationReachesTitlesAndAccountNames)
{
    platform::db::test::TTempFolder folder;
    TNewDatabaseSettings settings;
    settings.Path = folder.ProgramFile("c3.fdb");
    settings.UserName = "SYSDBA";
    settings.Collation = "PXW_CYRL";
    CreateNewDatabase(settings);

    // coalesce maps a column with no collation id of its own to id 0, so the join still finds a
    // row and a wrong collation fails by its name rather than by an empty result.
    const std::string collationOf =
        "select trim(c.rdb$collation_name) from rdb$relation_fields f "
        "join rdb$collations c on c.rdb$collation_id = coalesce(f.rdb$collation_id, 0) "
        "and c.rdb$character_set_id = 52 "
        "where f.rdb$relation_name = 'ACCOUNT' and f.rdb$field_name = 'NAME'";
    EXPECT_EQ("PXW_CYRL", Query(settings.Path, collationOf));
}

// Covers three kinds of refusal: settings rejected before creation, a statement the server refuses
// mid-script, and a path that already holds a file.
TEST(NewDatabase, BadSettingsLeaveNoFileAndExistingFilesAlone)
{
    platform::db::test::TTempFolder folder;
    TNewDatabaseSettings settings;
    settings.Path = folder.ProgramFile("bad.fdb");
    settings.UserName = "SYSDBA";
    // An empty application role list, an empty administration role list, and a list that is not
    // plain names must each throw before any file appears.
    for (const auto& [roles, admin] : {std::pair<std::string, std::string>{"", "ADM"}, {"APP", ""},
             {"APP; drop", "ADM"}}) {
        SCOPED_TRACE(roles + "/" + admin);
        settings.ApplicationRoles = roles;
        settings.AdministrationRoles = admin;
        EXPECT_THROW(CreateNewDatabase(settings), Exception);
        EXPECT_FALSE(FileExists(platform::os::NativePath(settings.Path)));
    }
    settings.ApplicationRoles = "APP";
    settings.AdministrationRoles = "ADM";
    settings.Collation = "NO_SUCH_COLLATION";
    try {
        CreateNewDatabase(settings);
        ADD_FAILURE() << "a refused statement must fail the creation";
    } catch (const Exception& e) {
        // The message must quote the refused clause, so the user can see which part of the script
        // failed.
        EXPECT_NE(std::string::npos, std::string(e.what()).find("COLLATE NO_SUCH_COLLATION")) << e.what();
    }
    EXPECT_FALSE(FileExists(platform::os::NativePath(settings.Path)));

    // With the collation cleared the settings are valid again, so the only cause left to fail is
    // the existing file, whose bytes must survive unchanged.
    WriteStringToFile(platform::os::NativePath(settings.Path), "keep me");
    settings.Collation.clear();
    EXPECT_THROW(CreateNewDatabase(settings), Exception);
    EXPECT_EQ("keep me", ReadFileToString(platform::os::NativePath(settings.Path)));
}


// Runs orv_newdb on path under a file size limit in KiB (0: none), as a full
// disk does to it; with the limit's signal left on, the limit kills it
// half-way instead. Returns the exit status, or 128 + the signal.
int RunNewDb(const std::string& path, int limitKiB = 0, bool killed = false)
{
    // e.g. limitKiB 2048 with killed false builds: bash -c 'trap "" XFSZ; ulimit -f 2048; exec
    // "<program>" "<path>"'. Ignoring SIGXFSZ turns an over-limit write into a failed write the
    // program must handle; leaving it in force lets the signal end the process.
    std::string command = "bash -c '";
    if (limitKiB > 0)
        command += std::string(killed ? "" : "trap \"\" XFSZ; ") + "ulimit -f " + std::to_string(limitKiB) + "; ";
    // ORV_NEWDB is a string literal joined at compile time; exec replaces bash so the status is
    // the program's own. path sits inside the single-quoted bash argument, so it must hold no
    // single quote.
    command += "exec \"" ORV_NEWDB "\" \"" + path + "\"' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // std::system returns a wait status; e.g. a kill by SIGXFSZ comes back as 128 + SIGXFSZ, the
    // shell's convention, and any other outcome gives -1.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

TEST(NewDatabase, FailedCreationLeavesNoFileAtAnyPoint)
{
    platform::db::test::TTempFolder folder;
    TNewDatabaseSettings settings;
    settings.UserName = "SYSDBA";
    // A statement refused half-way through the main script.
    settings.Path = folder.ProgramFile("collate.fdb");
    settings.Collation = "NO_SUCH_COLLATION";
    EXPECT_THROW(CreateNewDatabase(settings), Exception);
    EXPECT_FALSE(FileExists(platform::os::NativePath(settings.Path)));
    // The disk fills up in the repository script.
    const std::string full = folder.File("full.fdb");
    // The 2048 KiB limit stops the run in the repository script; it must exit with status 1 and
    // remove its partial file.
    EXPECT_EQ(1, RunNewDb(full, 2048));
    EXPECT_FALSE(FileExists(full));
}

// A database file in a folder with a Russian name is a user's data like any
// other: neither the creation nor orv_newdb takes it for free room, and
// neither removes it. The folder is made here, so that an English machine
// guards this too.
TEST(NewDatabase, ExistingFilesInACyrillicFolderAreRefusedAndKept)
{
    platform::db::test::TTempFolder folder;
    // folder.File gives native names; FromNativePath below turns them into the program's own form,
    // which the ASSERT requires to differ for this folder.
    const std::string russian = folder.File("Бухгалтерия 2026");
    std::filesystem::create_directory(russian);
    const std::string junk = russian + "/заметки.fdb";
    WriteStringToFile(junk, "keep me");
    const std::string unfinished = russian + "/учёт.fdb";
    CreateInstallationRow(unfinished, "keep me", false);
    const std::string installed = russian + "/книги.fdb";
    CreateInstallationRow(installed, "keep me", true);
    // orv_newdb accepts the installed file and returns 0 without recreating it, while
    // CreateNewDatabase refuses all three files alike.
    const struct
    {
        const char* name;
        std::string path;
        bool database;
        int newDbStatus; // 3: a file that is not a complete database; 0: installed
    } cases[] = {
        {"a file that is no database", junk, false, 3},
        {"an unfinished database", unfinished, true, 3},
        {"an installed database", installed, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TNewDatabaseSettings settings;
        settings.Path = platform::os::FromNativePath(c.path);
        settings.UserName = "SYSDBA";
        ASSERT_NE(settings.Path, c.path) << "the program names the folder in its own code page";
        // Reports what the file holds now: "(gone)" if removed, the stored TITLE for databases, or
        // the text itself (just its size when over 40 bytes) for plain files, so each check
        // compares with "keep me".
        auto held = [&] {
            if (!FileExists(c.path))
                return std::string("(gone)");
            if (c.database)
                return Query(settings.Path, "select TITLE from KSN$DATABASE");
            const std::string text = ReadFileToString(c.path);
            return text.size() <= 40 ? text : "(" + std::to_string(text.size()) + " other bytes)";
        };
        try {
            CreateNewDatabase(settings);
            ADD_FAILURE() << "created over the file";
        } catch (const Exception& e) {
            // The refusal must be for the existing file, not for some other cause.
            EXPECT_NE(std::string::npos, std::string(e.what()).find("already exists")) << e.what();
        }
        EXPECT_EQ("keep me", held());
        // The same file is then passed to orv_newdb by its native path and checked again after it
        // returns.
        EXPECT_EQ(c.newDbStatus, RunNewDb(c.path));
        EXPECT_EQ("keep me", held());
    }
}

// Two runs on one path at once: one creates the database, the other fails
// without touching it (its clean-up removes only what it made itself).
TEST(NewDatabase, ConcurrentRunsOnOnePathLeaveTheWinnersDatabase)
{
    platform::db::test::TTempFolder folder;
    const std::string path = folder.File("race.fdb");
    // Both runs are started before either is joined. Exactly one must return 0, as the inequality
    // of the two success flags shows, and the file left behind must be a complete installation.
    auto first = std::async(std::launch::async, [&] { return RunNewDb(path); });
    auto second = std::async(std::launch::async, [&] { return RunNewDb(path); });
    const int a = first.get(), b = second.get();
    EXPECT_TRUE((a == 0) != (b == 0)) << a << " " << b;
    EXPECT_TRUE(IsInstalledDatabase(platform::os::FromNativePath(path), "SYSDBA"));
}

TEST(NewDatabase, CreationOnAFullFileSystemLeavesNoFile)
{
    platform::db::test::TTempFolder folder;
    const std::string small = folder.File("small");
    std::filesystem::create_directory(small);
    // Mounts a file system of the given small size on the folder; where mounting is not allowed
    // the test is skipped rather than failed.
    platform::os::test::TSmallFileSystem fs(small, "3m");
    if (!fs.Mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::string path = small + "/full.fdb";
    EXPECT_EQ(1, RunNewDb(path));
    EXPECT_FALSE(FileExists(path));
}

// Walks the states CheckInstalledDatabase reports: Missing for no file; Incomplete for junk, an
// empty database, a killed run and a row without INSTDATE; installed only once INSTDATE is set.
TEST(NewDatabase, OnlyARecordedInstallationCountsAsInstalled)
{
    platform::db::test::TTempFolder folder;
    EXPECT_EQ(TDatabaseState::Missing, CheckInstalledDatabase(folder.ProgramFile("none.fdb")).State);

    const std::string junk = folder.File("junk.fdb");
    WriteStringToFile(junk, "not a database");
    EXPECT_EQ(TDatabaseState::Incomplete, CheckInstalledDatabase(platform::os::FromNativePath(junk)).State);

    const std::string empty = folder.File("empty.fdb");
    {
        // This TIBDatabase lives only in this block, so it is destroyed before the check opens the
        // file.
        TIBDatabase db;
        platform::db::test::CreateTestDatabase(db, empty);
    }
    const TDatabaseCheck emptyCheck = CheckInstalledDatabase(platform::os::FromNativePath(empty));
    EXPECT_EQ(TDatabaseState::Incomplete, emptyCheck.State);
    // An Incomplete result carries a non-empty Reason.
    EXPECT_FALSE(emptyCheck.Reason.empty());

    // Killed half-way, as the size limit's signal does.
    const std::string killed = folder.File("killed.fdb");
    // With the signal in force, the limit kills orv_newdb part-way, so a partial file remains to
    // be checked.
    EXPECT_EQ(128 + SIGXFSZ, RunNewDb(killed, 2048, true));
    ASSERT_TRUE(FileExists(killed));
    EXPECT_EQ(TDatabaseState::Incomplete, CheckInstalledDatabase(platform::os::FromNativePath(killed)).State);
    // The run command's second try reports the leftover and leaves it be.
    EXPECT_EQ(3, RunNewDb(killed));
    EXPECT_TRUE(FileExists(killed));
    EXPECT_EQ(TDatabaseState::Incomplete, CheckInstalledDatabase(platform::os::FromNativePath(killed)).State);

    // The database row without and with its installation date (a whole
    // creation writing it is checked where the settings are).
    const std::string recorded = folder.File("recorded.fdb");
    CreateInstallationRow(recorded, "t", false);
    EXPECT_EQ(TDatabaseState::Incomplete, CheckInstalledDatabase(platform::os::FromNativePath(recorded)).State);
    EXPECT_EQ(3, RunNewDb(recorded));
    {
        TIBDatabase db;
        // The native path is given straight to the connection here, not passed through
        // DatabaseFileName as Query does.
        db.SetDatabaseName(recorded);
        db.SetUserName("SYSDBA");
        db.Open();
        TIBTransaction tr(&db);
        TIBSQL q(&db, &tr);
        tr.StartTransaction();
        q.SetSQL("update KSN$DATABASE set INSTDATE = current_timestamp");
        q.ExecQuery();
        tr.Commit();
    }
    EXPECT_TRUE(IsInstalledDatabase(platform::os::FromNativePath(recorded)));
    // Once the row is dated, orv_newdb returns 0 on the same file.
    EXPECT_EQ(0, RunNewDb(recorded));
}

} // namespace
} // namespace orv::installer
