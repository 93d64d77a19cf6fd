#pragma once
// The one data manager of the program: its window, its section registry and
// the ways the rest of the system reaches it (the script class "DataManager",
// the main window's data manager slot and section targets).
#include "core/ShellServices.h"

#include <memory>
#include <string>

namespace orv::platform::db {
class TIBDatabase;
}

namespace orv::config {

class TfmDataMan;
class TImportRun;
class TSectionRegistry;

// From now on scripts reach the data manager of db; its window is made on
// first use and lives until UninstallDataManagerScript.
void InstallDataManagerScript(platform::db::TIBDatabase& db);
void UninstallDataManagerScript();
// The window, when it has been made.
TfmDataMan* DataManagerWindow();
// The window, made on first use (installed first).
TfmDataMan& DataManagerForm();
// The registry the installed data manager imports with.
TSectionRegistry& DataManagerSections();

// The main window's data manager over the installed one (installed first).
// Its imports of the installer's queue (without message processing) and
// those of scripts trust the configuration texts of the file; a script's
// import raises, after committing the rest, when objects were refused.
std::unique_ptr<core::IDataManager> NewShellDataManager();
// The handler the main window's section registrations forward to: the
// table configuration's, and the class repository's for "REPOSITORY".
core::TSectionHandler DataSectionTarget(const std::string& target);
// The import whose passes run now (for handlers registered through the main
// window, which see only the section); raises outside an import.
TImportRun& CurrentImportRun();

} // namespace orv::config
