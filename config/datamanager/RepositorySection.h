#pragma once
// The "Repository" section of a data file: script classes with their
// design, notes and members, written into the class repository "MAIN"
// (the script engine's class source), ancestors before their heirs.
#include "config/TDataFile.h"

namespace orv::config {

void ImportRepositorySection(TImportRun& run, const std::string& sectionName, core::TXMLNode* section);

} // namespace orv::config
