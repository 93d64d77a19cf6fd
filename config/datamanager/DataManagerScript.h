#pragma once
// Fills the script class "DataManager" in with the data manager window.
namespace orv::platform::db {
class TIBDatabase;
}

namespace orv::config {

class TfmDataMan;

// From now on scripts reach the data manager of db; its window is made on
// first use and lives until UninstallDataManagerScript.
void InstallDataManagerScript(platform::db::TIBDatabase& db);
void UninstallDataManagerScript();
// The window, when a script has made it.
TfmDataMan* DataManagerWindow();

} // namespace orv::config
