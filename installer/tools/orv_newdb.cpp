// Creates a full database with the default settings unless one is there:
//   orv_newdb <path> [user]
// Exit status: 0 created or already installed, 1 creation failed, 2 usage,
// 3 the path holds a file that is not a complete database of this system.
#include "installer/NewDatabase.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/base/UserLocale.h"
#include "platform/os/Paths.h"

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
    // The program's name of the path given natively (a folder may have a
    // Russian name); one the code page cannot hold is refused by name.
    try {
        settings.Path = orv::platform::os::ProgramPath(argv[1]);
    } catch (const orv::platform::base::Exception& e) {
        std::fprintf(stderr, "orv_newdb: %s\n", orv::platform::base::ToUtf8(e.what()).c_str());
        return 2;
    }
    const char* user = argc == 3 ? argv[2] : std::getenv("ISC_USER");
    settings.UserName = user && *user ? user : "SYSDBA";
    if (const char* password = std::getenv("ISC_PASSWORD"))
        settings.Password = password;

    const TDatabaseCheck check = CheckInstalledDatabase(settings.Path, settings.UserName, settings.Password);
    if (check.State == TDatabaseState::Installed) {
        std::printf("%s is installed; nothing to do\n", argv[1]);
        return 0;
    }
    if (check.State == TDatabaseState::Incomplete) {
        // Never taken as done, never removed here: the file may be the
        // leftover of a killed creation or someone else's data.
        std::fprintf(stderr,
                     "orv_newdb: %s exists but is not a complete database (%s).\n"
                     "Move or delete that file, then run again to create a new database.\n",
                     argv[1], orv::platform::base::ToUtf8(check.Reason).c_str());
        return 3;
    }
    try {
        CreateNewDatabase(settings);
    } catch (const orv::platform::base::Exception& e) {
        std::fprintf(stderr, "orv_newdb: %s\n", orv::platform::base::ToUtf8(e.what()).c_str());
        return 1;
    }
    std::printf("created %s\n", argv[1]);
    return 0;
}
