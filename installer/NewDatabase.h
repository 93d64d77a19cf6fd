#pragma once

#include <string>

namespace orv::platform::db {
class TIBDatabase;
class TIBSQL;
class TIBTransaction;
}

namespace orv::installer {

// What a new database is created with. Empty column types take the
// defaults of the dialect: numeric(18,2) and numeric(18,3) for dialect 3,
// double precision for dialect 1.
struct TNewDatabaseSettings
{
    std::string Path;
    std::string UserName;
    std::string Password;
    std::string CharacterSet = "WIN1251";
    int Dialect = 3;
    int PageSize = 8192;
    std::string ApplicationRoles = "OVM_PUBLIC,OVM_ADMIN";
    std::string AdministrationRoles = "OVM_ADMIN";
    std::string AmountType;
    std::string QuantityType;
    std::string Collation;
    // The installation record; its date marks the database complete.
    std::string Title;
    std::string Guid;
};

// Creates the database file (which must not exist), creates the roles that
// are missing, runs the repository and the main schema scripts and writes the
// installation record last. On any failure the half-made file is dropped and
// the error names the statement.
void CreateNewDatabase(const TNewDatabaseSettings& settings);

// What a database path holds. Only a database whose installation record was
// written counts as installed: a file left by a creation that failed or was
// killed half-way, or any other file, is Incomplete.
enum class TDatabaseState { Missing, Installed, Incomplete };

struct TDatabaseCheck
{
    TDatabaseState State = TDatabaseState::Missing;
    std::string Reason; // why an existing database is not taken as installed
};

// Opens the database (embedded for a path without a host) only to look for
// the installation record; a local path that names no file is Missing.
TDatabaseCheck CheckInstalledDatabase(const std::string& path, const std::string& userName = "SYSDBA",
                                      const std::string& password = "");
bool IsInstalledDatabase(const std::string& path, const std::string& userName = "SYSDBA",
                         const std::string& password = "");

// True when the path names a file of this machine (no "host:" in front).
bool IsLocalDatabasePath(const std::string& path);

// Drops a database that this process has just created unless Release() is
// called, so that a creation failing on any path (an error, an exception of
// any kind) leaves no half-made file. Neither Drop() nor the destructor throws.
class TNewDatabaseGuard
{
public:
    TNewDatabaseGuard(platform::db::TIBDatabase& db, platform::db::TIBTransaction* tr, bool active = true);
    ~TNewDatabaseGuard();
    TNewDatabaseGuard(const TNewDatabaseGuard&) = delete;
    TNewDatabaseGuard& operator=(const TNewDatabaseGuard&) = delete;

    void Release() { m_active = false; }
    bool Active() const { return m_active; }
    // Rolls back and drops now; empty when the file is gone, else why not.
    std::string Drop();

private:
    platform::db::TIBDatabase& m_db;
    platform::db::TIBTransaction* m_tr;
    std::string m_path;
    bool m_active;
};

// The installation record: written last, in the transaction that ends the
// installation, so that its date marks a complete database. sql's
// transaction is started when needed and left open for the caller to commit.
struct TInstallationRecord
{
    std::string Title;
    std::string Installer;
    std::string Phone;
    std::string EMail;
    std::string Guid;
};
void WriteInstallationRecord(platform::db::TIBSQL& sql, const TInstallationRecord& record);

// The version written into the installation record and the window caption:
// the programs' one version.
std::string InstallerProductVersion();

// Creates the role unless the database has it already, in sql's transaction,
// which the caller starts and commits. The name becomes part of the
// statement, so anything but a plain identifier is refused. Returns false
// when the role existed.
bool CreateRoleIfMissing(platform::db::TIBSQL& sql, const std::string& role);

} // namespace orv::installer
