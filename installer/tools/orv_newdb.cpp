// Creates a full database with the default settings when the file does not
// exist yet:  orv_newdb <path> [user]
#include "installer/NewDatabase.h"

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: orv_newdb <database path> [user]\n");
        return 2;
    }
    orv::installer::TNewDatabaseSettings settings;
    settings.Path = argv[1];
    if (orv::platform::base::FileExists(settings.Path)) {
        std::printf("%s exists; nothing to do\n", settings.Path.c_str());
        return 0;
    }
    const char* user = argc == 3 ? argv[2] : std::getenv("ISC_USER");
    settings.UserName = user && *user ? user : "SYSDBA";
    if (const char* password = std::getenv("ISC_PASSWORD"))
        settings.Password = password;
    try {
        orv::installer::CreateNewDatabase(settings);
    } catch (const orv::platform::base::Exception& e) {
        std::fprintf(stderr, "orv_newdb: %s\n", e.what());
        return 1;
    }
    std::printf("created %s\n", settings.Path.c_str());
    return 0;
}
