// Creates a full database with the default settings unless one is there:
//   orv_newdb <path> [user]
// Exit status: 0 created or already installed, 1 creation failed, 2 usage,
// 3 the path holds a file that is not a complete database of this system.
#include "installer/NewDatabase.h"

#include "platform/base/Exception.h"
#include "platform/base/UserLocale.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    orv::platform::base::UseUserLocale();
    using namespace orv::installer;
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: orv_newdb <database path> [user]\n");
        return 2;
    }
    TNewDatabaseSettings settings;
    settings.Path = argv[1];
    const char* user = argc == 3 ? argv[2] : std::getenv("ISC_USER");
    settings.UserName = user && *user ? user : "SYSDBA";
    if (const char* password = std::getenv("ISC_PASSWORD"))
        settings.Password = password;

    const TDatabaseCheck check = CheckInstalledDatabase(settings.Path, settings.UserName, settings.Password);
    if (check.State == TDatabaseState::Installed) {
        std::printf("%s is installed; nothing to do\n", settings.Path.c_str());
        return 0;
    }
    if (check.State == TDatabaseState::Incomplete) {
        // Never taken as done, never removed here: the file may be the
        // leftover of a killed creation or someone else's data.
        std::fprintf(stderr,
                     "orv_newdb: %s exists but is not a complete database (%s).\n"
                     "Move or delete that file, then run again to create a new database.\n",
                     settings.Path.c_str(), check.Reason.c_str());
        return 3;
    }
    try {
        CreateNewDatabase(settings);
    } catch (const orv::platform::base::Exception& e) {
        std::fprintf(stderr, "orv_newdb: %s\n", e.what());
        return 1;
    }
    std::printf("created %s\n", settings.Path.c_str());
    return 0;
}
