// Creates a database without a window, through the installer's own flow
// (the same presets, page size, installation record, languages and install
// queue as pressing "Create" with the window's defaults):
//   orv_setupdb <data folder> [database path]
// The data folder decides, as ORV_DATA_DIR naming it does: without a path
// and without "server.ini" the database is the folder's "orvenda.fdb", never
// the user's most recent one. An existing complete database is left alone;
// any other existing file is refused.
//   orv_setupdb --installed <database path>
// Exits with 0 when the path holds a complete database, 1 otherwise.
#include "installer/NewDatabase.h"
#include "installer/TInstallFlow.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/base/UserLocale.h"
#include "platform/os/Locale.h"
#include "platform/os/Paths.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

using namespace orv;

namespace {

const char* const Usage = "usage: orv_setupdb <data folder> [database path]\n"
                          "       orv_setupdb --installed <database path>\n";

// The program's single-byte texts as the terminal shows them.
std::string Terminal(const std::string& text)
{
    return platform::base::ToUtf8(text);
}

} // namespace

int main(int argc, char** argv)
{
    orv::platform::base::UseUserLocale();
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(Usage, stdout);
        return 0;
    }
    // An option it does not know is no folder name either.
    if (argc < 2 || argc > 3 || (argv[1][0] == '-' && std::strcmp(argv[1], "--installed") != 0)) {
        std::fputs(Usage, stderr);
        return 2;
    }
    if (std::strcmp(argv[1], "--installed") == 0) {
        if (argc != 3)
            return 2;
        installer::TInstallSettings s;
        try {
            s.DatabasePath = platform::os::ProgramPath(argv[2]);
        } catch (const platform::base::Exception& e) {
            std::fprintf(stderr, "orv_setupdb: %s\n", Terminal(e.what()).c_str());
            return 1;
        }
        if (const char* user = std::getenv("ISC_USER"); user && *user)
            s.UserName = user;
        if (const char* password = std::getenv("ISC_PASSWORD"))
            s.Password = password;
        return platform::os::PathExists(s.DatabasePath) && installer::IsInstalledDatabase(s.DatabasePath, s.UserName, s.Password) ? 0 : 1;
    }
    try {
        // The recent-database list keeps the path as given: make it whole.
        installer::TInstallFlow flow(platform::os::ProgramPath(std::filesystem::absolute(argv[1]).string()));
        flow.NameDataFolder();
        flow.ReadSettings(platform::os::DefaultLanguageAbbreviation());
        for (const std::string& notice : flow.Notices())
            std::fprintf(stderr, "orv_setupdb: %s\n", Terminal(notice).c_str());
        installer::TInstallSettings& s = flow.Settings();
        if (argc == 3)
            s.DatabasePath = platform::os::ProgramPath(argv[2]);
        if (const char* user = std::getenv("ISC_USER"); user && *user)
            s.UserName = user;
        if (const char* password = std::getenv("ISC_PASSWORD"))
            s.Password = password;
        if (platform::os::PathExists(s.DatabasePath)) {
            if (installer::IsInstalledDatabase(s.DatabasePath, s.UserName, s.Password)) {
                std::printf("%s is an installed database; nothing to do\n", Terminal(s.DatabasePath).c_str());
                return 0;
            }
            std::fprintf(stderr, "orv_setupdb: A file already exists at %s and it is not a complete database; "
                                 "move it away or name another path\n",
                         Terminal(s.DatabasePath).c_str());
            return 1;
        }
        switch (flow.MissingField()) {
        case installer::TMissingField::ApplicationRoles:
            throw platform::base::Exception("No application role is set");
        case installer::TMissingField::Title:
            throw platform::base::Exception("No database title is set (DataBase\\Reg.ini, key Title)");
        case installer::TMissingField::None:
            break;
        }
        flow.CreateDatabase();
        flow.Install();
        std::printf("created %s\n%s\n", Terminal(s.DatabasePath).c_str(), Terminal(flow.Log()).c_str());
    } catch (const platform::base::Exception& e) {
        std::fprintf(stderr, "orv_setupdb: %s\n", Terminal(e.what()).c_str());
        return 1;
    }
    return 0;
}
