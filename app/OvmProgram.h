#pragma once

#include <functional>
#include <string>

namespace orv::app {

// The program block of `ovm`, in steps a test can drive.
struct TOvmOptions
{
    // The folder that holds "DataBase", "help" and the ini presets.
    std::string DataFolder;
    // Headless start-up check: the login is answered from the presets (the
    // database path, when given, replaces the recent one), the first-show
    // steps run, and the program ends with 0 when all of it worked.
    bool Check = false;
    std::string CheckDatabase; // native, as the command line gives it
    // Starts without the data manager (the installer's queue then waits).
    bool WithoutDataManager = false;
};

// Creates the first windows and the session, logs in and connects. False
// when the login was cancelled (the program ends silently); any other
// failure raises with the message to show.
bool StartOvm(const TOvmOptions& options);
// Frees what StartOvm made (in the order the program ends).
void StopOvm();

// The options of the command line; arguments that are not the program's own
// are left to the scripts.
TOvmOptions ParseOvmArguments(int argc, const char* const* argv);
int OvmMain(int argc, char** argv);

} // namespace orv::app
