#pragma once

// Reads the table configuration of a data file: "Tables Config", "Filter"
// and "Tables Tree" are each visited before the "OBJECT" pass, to create
// the rows, and after it, to fill the columns that name objects.

#include "config/exchange/TDataFile.h"

namespace orv::config {

void ImportTablesConfig(TImportRun& run, const std::string& sectionName, core::TXMLNode* section);
void ImportFilters(TImportRun& run, const std::string& sectionName, core::TXMLNode* section);
void ImportTablesTree(TImportRun& run, const std::string& sectionName, core::TXMLNode* section);
void ImportTablesConfigLinks(TImportRun& run, const std::string& sectionName, core::TXMLNode* section);
void ImportTablesTreeRules(TImportRun& run, const std::string& sectionName, core::TXMLNode* section);
void ImportFilterValues(TImportRun& run, const std::string& sectionName, core::TXMLNode* section);

// "Tables Config" 17 and 60, "Filter" 19 and 63, "Tables Tree" 20 and 61.
void RegisterConfigSections(TSectionRegistry& registry = RegisteredSections());

} // namespace orv::config
