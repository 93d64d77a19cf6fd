/*
 * Creates, checks and removes the system's database. CreateNewDatabase validates the settings and
 * creates the file under a folder lock. It then adds the roles, runs the two built-in scripts
 * through a TSQLInstaller and writes the installation record last, in the same transaction. A
 * TNewDatabaseGuard drops the file if any of these steps throws. CheckInstalledDatabase reads that
 * record back to tell a finished database from a half-made one. IsLocalDatabasePath decides
 * whether a path is a file that may be checked or removed directly.
 */
#include "installer/NewDatabase.h"

#include "installer/BuiltinScripts.h"
#include "installer/SQLInstaller.h"
#include "platform/base/DateTime.h"
#include "platform/base/Exception.h"
#include "platform/base/ProductVersion.h"
#include "platform/base/Stream.h"
#include "platform/base/Text.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/Paths.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace orv::installer {

using namespace orv::platform::base;
using namespace orv::platform::db;

namespace {

// Each role gets its own transaction around CreateRoleIfMissing, so roles made before a failure
// are already committed; the caller's guard drops the whole database in that case.
void CreateMissingRoles(TIBDatabase& db, TIBTransaction& tr, const TStringList& roles)
{
    TIBSQL sql(&db, &tr);
    for (const std::string& role : roles.Items()) {
        tr.StartTransaction();
        CreateRoleIfMissing(sql, role);
        tr.Commit();
    }
}

} // namespace

bool CreateRoleIfMissing(TIBSQL& sql, const std::string& role)
{
    if (!IsPlainIdentifier(role))
        throw Exception("Invalid role name: " + role);
    // Parameter checking must be on for :NAME to become a parameter; the TIBSQL passed in may have
    // had it turned off.
    sql.SetParamCheck(true);
    sql.SetSQL("select count(*) from rdb$roles where rdb$role_name = :NAME");
    // Unquoted role names are stored upper-cased in rdb$roles, so "ovm_public" is looked up as
    // OVM_PUBLIC.
    sql.ParamByName("NAME").SetAsString(UpperCase(role));
    sql.ExecQuery();
    const bool exists = sql.Fields(0).AsInteger() > 0;
    sql.Close();
    if (exists)
        return false;
    // The name is pasted in unquoted; the IsPlainIdentifier check above keeps it to a bare
    // identifier.
    sql.SetSQL("create role " + role);
    sql.ExecQuery();
    return true;
}

std::string InstallerProductVersion()
{
    return ProductVersion;
}

// Examples: "x.fdb" has no colon and is local; in "srv:/db/x.fdb" the colon at 3 precedes the
// slash at 4, so it is remote; in "/data/a:b.fdb" the slash at 0 precedes the colon at 7, so it is
// local.
bool IsLocalDatabasePath(const std::string& path)
{
    // "host:/path" and "host/port:/path" reach a server; a colon after the
    // first folder separator belongs to a file name.
    const auto colon = path.find(':');
    if (colon == std::string::npos)
        return true;
    const auto slash = path.find('/');
    return slash != std::string::npos && slash < colon;
}

// The name is captured now because the fallback removal in Drop works from it after the connection
// is closed.
TNewDatabaseGuard::TNewDatabaseGuard(TIBDatabase& db, TIBTransaction* tr, bool active)
    : m_db(db), m_tr(tr), m_path(db.DatabaseName()), m_active(active)
{
}

TNewDatabaseGuard::~TNewDatabaseGuard()
{
    // Any reason text from Drop is discarded here; a caller who needs it calls Drop first, which
    // makes this call do nothing.
    Drop();
}

std::string TNewDatabaseGuard::Drop()
{
    if (!m_active)
        return {};
    // Cleared first so the guard acts once: a second Drop, or the destructor after an explicit
    // Drop, returns at once.
    m_active = false;
    // A rollback on a full disk or a lost connection can fail itself; the
    // drop below must run all the same.
    try {
        if (m_tr && m_tr->InTransaction())
            m_tr->Rollback();
    } catch (...) {
    }
    std::string why;
    try {
        // DropDatabase works on an open connection, so a connection closed by the failing step is
        // reopened first.
        if (!m_db.Connected())
            m_db.Open();
        m_db.DropDatabase();
        return {};
    } catch (const std::exception& e) {
        why = e.what();
    } catch (...) {
        why = "unknown error";
    }
    // The engine could not drop it: the file is ours, remove it directly.
    try {
        // Closed so that the engine lets go of the file before it is removed below.
        if (m_db.Connected())
            m_db.Close();
    } catch (...) {
    }
    // Only a file on this machine is removed; a file that is already gone counts as success, while
    // a remote path returns the engine's reason.
    if (IsLocalDatabasePath(m_path) && (std::remove(m_path.c_str()) == 0 || !FileExists(m_path)))
        return {};
    return why;
}

void WriteInstallationRecord(TIBSQL& sql, const TInstallationRecord& record)
{
    // If the transaction is already running, the record joins it and is committed with whatever it
    // already holds.
    TIBTransaction* tr = sql.Transaction();
    if (!tr->InTransaction())
        tr->StartTransaction();
    sql.SetParamCheck(true);
    // The update has no WHERE clause and writes every row; the check below requires exactly one
    // row.
    sql.SetSQL("update KSN$DATABASE set TITLE=:TITLE, INSTALLER=:INSTALLER, INSTPHONE=:INSTPHONE, "
               "INSTEMAIL=:INSTEMAIL, INSTDATE=:INSTDATE, InstVersion=:InstVersion, DBGUID=:DBGUID");
    sql.ParamByName("TITLE").SetAsString(record.Title);
    sql.ParamByName("INSTALLER").SetAsString(record.Installer);
    sql.ParamByName("INSTPHONE").SetAsString(record.Phone);
    sql.ParamByName("INSTEMAIL").SetAsString(record.EMail);
    // A non-null INSTDATE is what CheckInstalledDatabase takes as the mark of a complete database,
    // once the caller commits.
    sql.ParamByName("INSTDATE").SetAsDateTime(Now());
    sql.ParamByName("InstVersion").SetAsString(InstallerProductVersion());
    sql.ParamByName("DBGUID").SetAsString(record.Guid);
    sql.ExecQuery();
    if (sql.RowsAffected() != 1)
        throw Exception("The database row KSN$DATABASE is missing; the installation is not recorded");
}

TDatabaseCheck CheckInstalledDatabase(const std::string& path, const std::string& userName,
                                      const std::string& password)
{
    TDatabaseCheck check;
    // Only a local path can be checked for existence; a remote path is always opened, so an
    // unreachable server gives Incomplete with the error, not Missing.
    if (IsLocalDatabasePath(path) && !FileExists(platform::os::NativePath(path)))
        return check;
    // Set before the attempt, so any exception below leaves Incomplete with its reason.
    check.State = TDatabaseState::Incomplete;
    try {
        TIBDatabase db;
        db.SetDatabaseName(platform::os::DatabaseFileName(path));
        db.SetUserName(userName);
        if (!password.empty())
            db.SetPassword(password);
        db.Open();
        TIBTransaction tr(&db);
        tr.Params().Add("read");
        TIBSQL q(&db, &tr);
        tr.StartTransaction();
        // The record table is looked up in the system tables first, so a database of another
        // schema yields a reason instead of an SQL error.
        q.SetSQL("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'KSN$DATABASE'");
        q.ExecQuery();
        const bool hasTable = q.Fields(0).AsInteger() > 0;
        q.Close();
        bool recorded = false;
        if (hasTable) {
            q.SetSQL("select count(*) from KSN$DATABASE where INSTDATE is not null");
            q.ExecQuery();
            recorded = q.Fields(0).AsInteger() > 0;
            q.Close();
        }
        tr.Commit();
        db.Close();
        if (recorded)
            check.State = TDatabaseState::Installed;
        else
            check.Reason = hasTable ? "its installation was never completed" : "it holds no schema of this system";
    } catch (const std::exception& e) {
        check.Reason = std::string("it cannot be opened as a database: ") + e.what();
    }
    return check;
}

bool IsInstalledDatabase(const std::string& path, const std::string& userName, const std::string& password)
{
    return CheckInstalledDatabase(path, userName, password).State == TDatabaseState::Installed;
}

void CreateNewDatabase(const TNewDatabaseSettings& settings)
{
    TSQLInstaller runner;
    runner.SetDialect(settings.Dialect);
    runner.SetApplicationRoles(settings.ApplicationRoles);
    runner.SetAdministrationRoles(settings.AdministrationRoles);
    // The role lists are checked before the database is touched, so an empty list leaves no file
    // behind.
    if (runner.ApplicationRoles().Empty())
        throw Exception("No application role is set");
    if (runner.AdministrationRoles().Empty())
        throw Exception("No administration role is set");
    runner.SetCollation(settings.Collation);
    const bool d1 = settings.Dialect == 1;
    // SetDialect has accepted only 1 or 3. Example: an empty AmountType gives double precision in
    // dialect 1 and numeric(18,2) in dialect 3; a given type must pass SetAmountType's validation.
    runner.SetAmountType(settings.AmountType.empty() ? (d1 ? "double precision" : "numeric(18,2)")
                                                     : settings.AmountType);
    runner.SetQuantityType(settings.QuantityType.empty() ? (d1 ? "double precision" : "numeric(18,3)")
                                                         : settings.QuantityType);

    TIBDatabase db;
    db.SetDatabaseName(platform::os::DatabaseFileName(settings.Path));
    db.SetUserName(settings.UserName);
    if (!settings.Password.empty())
        db.SetPassword(settings.Password);
    db.SetCharacterSet(settings.CharacterSet);
    const bool local = IsLocalDatabasePath(settings.Path);
    // Another run creating the same file at once must not be taken for a
    // creation of this run cut short: the check and the creation hold a lock
    // on the folder, so a file found after a failed creation is this run's.
    std::optional<platform::os::TFileLock> creating;
    const std::string nativePath = db.DatabaseName();
    if (local) {
        // The lock is on the parent folder: "/srv/x.fdb" locks "/srv"; "/x.fdb" (slash at 0) locks
        // "/" through max(slash, 1); a bare "x.fdb" locks ".".
        const auto slash = nativePath.rfind('/');
        creating.emplace(slash == std::string::npos ? std::string(".")
                                                    : nativePath.substr(0, std::max<size_t>(slash, 1)),
                         platform::os::TFileLock::Folder);
    }
    // Checked while the lock is held; no check is made here for a remote path.
    if (local && FileExists(nativePath))
        throw Exception("The database file " + settings.Path + " already exists");
    try {
        db.CreateDatabase(settings.PageSize, settings.Dialect, settings.CharacterSet);
    } catch (...) {
        // A creation cut short (a full disk) may leave the start of a file.
        if (local && FileExists(nativePath))
            std::remove(nativePath.c_str());
        throw;
    }
    // From here on the guard, not the lock, handles failures.
    creating.reset();

    TIBTransaction tr(&db);
    // From this line, an exception from the role creation, the scripts or the record drops the new
    // database as the guard unwinds.
    TNewDatabaseGuard guard(db, &tr);
    TIBSQL sql(&db, &tr);
    // Parameter checking is off while the scripts run, so colons in their statements are sent as
    // written; WriteInstallationRecord turns it back on.
    sql.SetParamCheck(false);
    // Union of both lists, application roles first: the defaults give OVM_PUBLIC, OVM_ADMIN, and
    // the second OVM_ADMIN is skipped.
    TStringList allRoles = runner.ApplicationRoles();
    for (const std::string& role : runner.AdministrationRoles().Items())
        if (allRoles.IndexOf(role) < 0)
            allRoles.Add(role);
    CreateMissingRoles(db, tr, allRoles);

    runner.SetConnection(&db, &tr, &sql);
    std::string errorText;
    try {
        // The repository script runs before the main schema script; each Run starts again with ';'
        // as terminator.
        runner.SetStream(OpenBuiltinScript(TBuiltinScript::RPS_SQL_TEXT));
        runner.Run(errorText);
        runner.SetStream(OpenBuiltinScript(TBuiltinScript::KESTRIN_SQL_TEXT));
        runner.Run(errorText);
        runner.SetStream(nullptr);
    } catch (const Exception&) {
        // errorText, filled by the runner when a statement fails, holds the statement and the
        // masked message; an error raised before any statement leaves it empty and passes on
        // unchanged.
        if (!errorText.empty())
            throw Exception(errorText);
        throw;
    }
    TInstallationRecord record;
    record.Title = settings.Title;
    record.Guid = settings.Guid;
    // Only Title and Guid are filled in; the installer's name, phone and e-mail are written empty.
    WriteInstallationRecord(sql, record);
    tr.Commit();
    // Released before Close, so a failure while closing no longer drops a complete database.
    guard.Release();
    db.Close();
}

} // namespace orv::installer
