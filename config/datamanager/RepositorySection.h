#pragma once
// Classes and projects in the data manager's files. The class repository's
// exchange does the work; here it is bound to the data manager: its open
// file, its id mapping and the log of the running import.
#include "config/exchange/TDataFile.h"

#include <functional>
#include <memory>

namespace orv::repository::designer {
class IDesignerDataExchange;
}

namespace orv::config {

class TDataManager;

// The "Repository" and "PROJECT" sections of an import into the class
// repository "MAIN", ancestors before their heirs.
void ImportRepositorySection(TImportRun& run, const std::string& sectionName, core::TXMLNode* section);
void ImportRepositoryProjects(TImportRun& run, const std::string& sectionName, core::TXMLNode* section);

// Writes the class (and its repository ancestors after it) into the open
// file's "Repository" section, replacing earlier elements of the same
// classes; objects its members name are exported alone through manager.
void ExportRepositoryClass(TDataManager& manager, const std::string& className);

// The exchange the class repository's own commands use: the manager and the
// running import as they are when a command runs (either may be null), and
// what lets the user open a data file when none is open (the window's Open).
std::unique_ptr<repository::designer::IDesignerDataExchange> NewDataManagerExchange(
    std::function<TDataManager*()> manager, std::function<TImportRun*()> run,
    std::function<bool()> ensureDataFile = nullptr);

} // namespace orv::config
