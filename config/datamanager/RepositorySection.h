#pragma once
// The "Repository" section of a data file: script classes with their
// design, notes and members, written into the class repository "MAIN"
// (the script engine's class source), ancestors before their heirs.
#include "config/TDataFile.h"

namespace orv::config {

void ImportRepositorySection(TImportRun& run, const std::string& sectionName, core::TXMLNode* section);

class TDataManager;
// Writes the class (and its repository ancestors after it) into the open
// file's "Repository" section, replacing earlier elements of the same
// classes; objects its members name are exported alone through manager.
void ExportRepositoryClass(TDataManager& manager, const std::string& className);

} // namespace orv::config
