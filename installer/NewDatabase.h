#pragma once

#include <string>

namespace orv::platform::db {
class TIBSQL;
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
};

// Creates the database file (which must not exist), creates the roles that
// are missing and runs the repository and the main schema scripts. On
// failure the half-made file is dropped and the error names the statement.
void CreateNewDatabase(const TNewDatabaseSettings& settings);

// Creates the role unless the database has it already, in sql's transaction,
// which the caller starts and commits. The name becomes part of the
// statement, so anything but a plain identifier is refused. Returns false
// when the role existed.
bool CreateRoleIfMissing(platform::db::TIBSQL& sql, const std::string& role);

} // namespace orv::installer
