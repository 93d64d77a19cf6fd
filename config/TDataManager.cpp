#include "config/TDataManager.h"

#include "platform/base/Exception.h"
#include "platform/db/IBTransaction.h"

namespace orv::config {

using platform::base::Exception;
using platform::db::TIBTransaction;

TDataManager::TDataManager(platform::db::TIBDatabase& db, TSectionRegistry& registry) : m_db(db), m_registry(registry)
{
    // The object sections once per registry.
    bool known = false;
    for (const TRegisteredSectionRec& rec : registry.Records())
        known = known || rec.Name == "OBJECT";
    if (!known)
        RegisterDataSections(registry);
}

void TDataManager::RequireFile() const
{
    if (!m_file.IsOpen())
        throw Exception("No data file is open.");
}

void TDataManager::OpenDataFile(const std::string& fileName)
{
    m_file.OpenDataFile(fileName);
}

void TDataManager::SaveDataFile()
{
    RequireFile();
    m_file.SaveDataFile();
}

void TDataManager::CloseDataFile()
{
    m_file.CloseDataFile();
    m_targetGUID.clear();
}

std::string TDataManager::ExportData(int id, const TExportLimitation& limitation, bool withObjects, bool withGroups)
{
    RequireFile();
    TIBTransaction tr(&m_db);
    tr.StartTransaction();
    try {
        TDataExporter exporter(m_file, tr);
        exporter.SetTargetDatabase(m_targetGUID);
        exporter.OnExportClass = OnExportClass;
        const std::string ref = exporter.ExportObject(id, withObjects, withGroups, limitation);
        tr.Commit();
        return ref;
    } catch (...) {
        if (tr.InTransaction())
            tr.Rollback();
        throw;
    }
}

bool TDataManager::ImportData(const TImportOptions& options, bool processMessages)
{
    RequireFile();
    m_file.ImportData(m_db, options, processMessages, m_registry);
    return !m_file.WarningLogged();
}

void TDataManager::SetTargetDatabase(const std::string& guid)
{
    if (!guid.empty()) {
        TIBTransaction tr(&m_db);
        tr.StartTransaction();
        TDataExporter exporter(m_file, tr);
        exporter.SetTargetDatabase(guid); // refuses an unknown database
        tr.Commit();
    }
    m_targetGUID = guid;
}

} // namespace orv::config
