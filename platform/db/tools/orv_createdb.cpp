// Creates an empty database (WIN1251, dialect 3, page size 8192) at the path
// given, unless a file is there already. The user name and password come from
// ISC_USER and ISC_PASSWORD when set; the embedded engine needs no password.

#include "platform/base/Stream.h"
#include "platform/base/UserLocale.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBError.h"

#include <cstdlib>
#include <iostream>

using namespace orv::platform;

int main(int argc, char** argv)
{
    orv::platform::base::UseUserLocale();
    if (argc != 2) {
        std::cerr << "usage: orv_createdb <database path>\n";
        return 2;
    }
    std::string path = argv[1];
    if (base::FileExists(path)) {
        std::cout << "Database " << path << " exists; left as it is\n";
        return 0;
    }
    try {
        db::TIBDatabase database;
        database.SetDatabaseName(path);
        const char* user = std::getenv("ISC_USER");
        database.SetUserName(user && *user ? user : "SYSDBA");
        if (const char* password = std::getenv("ISC_PASSWORD"))
            database.SetPassword(password);
        database.CreateDatabase(8192, 3, "WIN1251");
        std::cout << "Created database " << path << " (WIN1251, dialect " << database.DBSQLDialect() << ", page size "
                  << database.PageSize() << ")\n";
        database.Close();
    } catch (const std::exception& e) {
        std::cerr << "Cannot create database " << path << ":\n" << e.what() << "\n";
        return 1;
    }
    return 0;
}
