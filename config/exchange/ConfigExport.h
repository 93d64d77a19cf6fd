#pragma once

// Writes the table configuration of a master into the open data file:
// "Tables Tree" (the master, its views, view classes, table tree and posting
// rules), "Tables Config" (the tables it uses) and "Filter" (the filters of
// those tables and of its view classes). Writing a master again replaces
// its elements, so a file holds each master, table and filter once.

#include "config/exchange/TDataFile.h"

#include <functional>
#include <set>
#include <string>

namespace orv::platform::db {
class TIBTransaction;
}

namespace orv::config {

// How an object id becomes a reference in the file. The object export fills
// it to put the object itself into the "OBJECT" section; without it the
// reference names the object of this database only.
using TObjectRefHandler = std::function<std::string(int objectId)>;
// The class repository's export of one script class into the file.
using TClassExportHandler = std::function<void(const std::string& className)>;

void ExportTableTree(platform::db::TIBTransaction& transaction, const std::string& parentName,
                     core::TXMLNode* parentNode, std::set<std::string>* tableList);
void ExportViews(platform::db::TIBTransaction& transaction, const std::string& masterName, core::TXMLNode* parentNode,
                 int parentViewId, std::set<int>* filterList, std::set<std::string>* classList,
                 std::set<std::string>* tableList, const TObjectRefHandler& objectRef);
void ExportSysTranslations(platform::db::TIBTransaction& transaction, core::TXMLNode* node, int id,
                           std::set<std::string>* list);

class TConfigExporter
{
public:
    // Reads on transaction (started when it is not active).
    TConfigExporter(TDataFile& file, platform::db::TIBTransaction& transaction);

    TObjectRefHandler OnObjectRef;
    TClassExportHandler OnExportClass;

    // "" for 0.
    std::string ObjectRef(int objectId);

    void ExportTableMaster(const std::string& masterName);
    void ExportTableRules(core::TXMLNode* node, const std::string& tableName);
    void ExportTablesConfig(const std::set<std::string>& tableNames, std::set<int>& filterIds);
    void ExportFilters(const std::set<int>& filterIds, std::set<std::string>& classNames);
    void ExportClassList(const std::set<std::string>& classNames);

private:
    TDataFile& m_file;
    platform::db::TIBTransaction& m_transaction;
    std::string m_ownGUID;
    std::string m_ownTitle;
};

} // namespace orv::config
