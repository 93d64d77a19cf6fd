#pragma once
// Objects, their titles, names, ledger entries and data rows travel between
// databases in the "OBJECT" section of a data file; the "DATABASE" section
// numbers the databases their identities come from. Headless: the data
// manager window and scripts drive it.
#include "config/exchange/TDataFile.h"

#include <functional>
#include <string>
#include <vector>

namespace orv::platform::db {
class TIBTransaction;
}

namespace orv::config {

// Extra conditions on detail tables of an export.
struct TExportLimitationRec
{
    std::string TableName;
    std::string Condition;
};
using TExportLimitation = std::vector<TExportLimitationRec>;

// Writes objects of the database read through transaction into file.
class TDataExporter
{
public:
    TDataExporter(TDataFile& file, platform::db::TIBTransaction& transaction);
    ~TDataExporter();

    // Exports object id (with its parents alone) and returns its reference
    // ("" for 0).
    // With a folder, withObjects adds its plain objects and withGroups its
    // sub-folders, each with its own content.
    // The filters and script classes the exported rows name follow them into
    // the file ("Filter" and, through OnExportClass, "Repository").
    std::string ExportObject(int id, bool withObjects = false, bool withGroups = false,
                             const TExportLimitation& limitation = {});
    // The class repository's export of one class into the file.
    std::function<void(const std::string& className)> OnExportClass;
    // Bracket a series of exports so that the masters with their table
    // trees and the exchange languages are read once; every export opens a
    // batch of its own inside. They nest; an unbalanced finish raises
    // "FinishExportData".
    void StartExportData();
    void FinishExportData();
    bool InExportBatch() const;
    // The database whose up-to-date objects a folder's content leaves out;
    // "" for none. A GUID of no linked database raises "DataBase not found.".
    void SetTargetDatabase(const std::string& guid);
    const std::string& TargetDatabase() const;
    // The reference of an object, exporting it alone (with the filters and
    // classes its rows name) when the file does not hold it yet.
    std::string ObjectRef(int id);
    int OwnNumber();
    // The objects this exporter wrote into the file, new or written again.
    int ObjectsWritten() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> m_impl;
};

// Data-file text of a column value; absent (nullopt-like false) for NULL.
// Date-times keep ten-thousandths of a second, doubles 17 digits, scaled
// numerics their exact decimal text.
std::string DateTimeText(double value);
double DateTimeFromText(const std::string& text);

// The "DATABASE" (pass 0) and "OBJECT" (pass 50) handlers.
void ImportDatabases(TImportRun& run, const std::string& sectionName, core::TXMLNode* section);
void ImportObjects(TImportRun& run, const std::string& sectionName, core::TXMLNode* section);
void RegisterDataSections(TSectionRegistry& registry = RegisteredSections());

} // namespace orv::config
