#pragma once
// The data manager's operations without its window: one open data file,
// exports into it, imports from it and the target of incremental exports.
// The window, scripts and the start-up import use it.
#include "config/exchange/DataExchange.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orv::platform::db {
class TIBDatabase;
}

namespace orv::config {

class TDataManager
{
public:
    explicit TDataManager(platform::db::TIBDatabase& db, TSectionRegistry& registry = RegisteredSections());
    ~TDataManager();

    TDataFile& File() { return m_file; }
    platform::db::TIBDatabase& Database() { return m_db; }

    void OpenDataFile(const std::string& fileName);
    // True when a file is open.
    bool EnsureDataFile() const { return m_file.IsOpen(); }
    void SaveDataFile();
    // Also forgets the target database.
    void CloseDataFile();
    // Exports object id (a folder with the content asked for) into the open
    // file in a read transaction of its own; returns its reference.
    std::string ExportData(int id, const TExportLimitation& limitation = {}, bool withObjects = true,
                           bool withGroups = true);
    // Writes the configuration of a table master into the open file, with
    // the objects its rows name (each alone, as the object export writes
    // it) and the script classes of its views: a database that never saw
    // this one can take it.
    void ExportTableMaster(const std::string& masterName);
    // True when the import committed without warnings; an error rolls the
    // import back and propagates.
    bool ImportData(const TImportOptions& options = {}, bool processMessages = false);
    // Trust for what runs inside the database is granted only by users of
    // the administration role; the server's rights decide.
    bool MayGrantTrust();
    // Raises a clear error unless MayGrantTrust.
    void RequireTrustGrant();
    // Bracket a series of exports: they share one read transaction, and the
    // masters and exchange languages are read once. They nest; an
    // unbalanced finish raises "FinishExportData".
    void StartExportData();
    void FinishExportData();
    const std::string& TargetDatabase() const { return m_targetGUID; }
    // The class repository's export of a class the exported rows name.
    std::function<void(const std::string& className)> OnExportClass;
    void SetTargetDatabase(const std::string& guid);
    // The objects the open file holds.
    int ObjectCount() const;

private:
    void RequireFile() const;
    // Runs work with the batch's exporter, or with one of its own in a read
    // transaction of its own.
    void WithExporter(const std::function<void(TDataExporter&, platform::db::TIBTransaction&)>& work);
    void OpenBatch();
    void EndBatch();
    // The log line of a finished export (a single one, or a whole batch)
    // that wrote that many objects.
    void LogExported(int written);

    platform::db::TIBDatabase& m_db;
    TSectionRegistry& m_registry;
    TDataFile m_file;
    std::string m_targetGUID;
    int m_batch = 0;
    std::unique_ptr<platform::db::TIBTransaction> m_batchTransaction;
    std::unique_ptr<TDataExporter> m_batchExporter;
};

} // namespace orv::config
