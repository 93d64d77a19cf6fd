/*
 * Keeps one open data file and runs exports into it, imports from it with the section registry,
 * and remembers the target database of incremental exports. An export either runs with an exporter
 * and read transaction of its own, committed after the work, or, between StartExportData and
 * FinishExportData, with a batch exporter and transaction whose nesting m_batch counts. The batch
 * exporter points into the file's document, so closing the file ends it, and the next export
 * inside the still-open batch makes a new one. Every exporter made here gets the current target
 * GUID.
 */
#include "config/TDataManager.h"

#include "config/exchange/ConfigExport.h"
#include "config/exchange/ExchangeElements.h"
#include "core/ShellServices.h"
#include "core/Tdm.h"

#include "platform/base/Exception.h"
#include "platform/db/IBTransaction.h"

namespace orv::config {

using platform::base::Exception;
using platform::db::TIBTransaction;

TDataManager::~TDataManager() { EndBatch(); }

TDataManager::TDataManager(platform::db::TIBDatabase& db, TSectionRegistry& registry) : m_db(db), m_registry(registry)
{
    // The object sections once per registry.
    bool known = false;
    // The data sections are registered only when the registry has no "OBJECT" record yet, so a
    // second manager on the same registry does not add them twice.
    for (const TRegisteredSectionRec& rec : registry.Records())
        known = known || rec.Name == "OBJECT";
    if (!known)
        RegisterDataSections(registry);
}

void TDataManager::RequireFile() const
{
    if (!m_file.IsOpen())
        throw Exception("No data file is open.");
    m_file.RequireNoImport();
}

void TDataManager::OpenDataFile(const std::string& fileName)
{
    m_file.OpenDataFile(fileName);
}

int TDataManager::ObjectCount() const
{
    const core::TXMLNode* objects = m_file.FindSection("OBJECT");
    // Only the direct OBJ children of the OBJECT section count; a file without that section gives
    // 0.
    return objects ? static_cast<int>(ChildrenTagged(objects, "OBJ").size()) : 0;
}

void TDataManager::LogExported(int written)
{
    if (!m_file.IsOpen())
        return;
    // Objects the file held already are written again in place: they count
    // as exported though the file holds no more than before. The document
    // is written to disk by Save only.
    m_file.Log("Exported " + std::to_string(written) + " object(s) into the open file, which holds " +
               std::to_string(ObjectCount()) + "; Save writes it to disk.");
}

void TDataManager::SaveDataFile()
{
    RequireFile();
    m_file.SaveDataFile();
}

void TDataManager::CloseDataFile()
{
    // The batch's exporter points into the file's document; the batch
    // itself stays open for its caller to finish.
    EndBatch();
    m_file.CloseDataFile();
    m_targetGUID.clear();
}

void TDataManager::WithExporter(const std::function<void(TDataExporter&, TIBTransaction&)>& work)
{
    RequireFile();
    // A file opened again inside a batch gets the batch's reads anew.
    if (m_batch > 0 && !m_batchExporter)
        OpenBatch();
    // Inside a batch the work runs on the shared exporter and transaction, and nothing is
    // committed or logged here; the batch's log line comes from FinishExportData.
    if (m_batchExporter) {
        m_batchExporter->OnExportClass = OnExportClass;
        work(*m_batchExporter, *m_batchTransaction);
        return;
    }
    // Outside a batch: any exception rolls the transaction back and propagates, and the log line
    // is written only after a successful commit.
    TIBTransaction tr(&m_db);
    tr.StartTransaction();
    try {
        TDataExporter exporter(m_file, tr);
        exporter.SetTargetDatabase(m_targetGUID);
        exporter.OnExportClass = OnExportClass;
        work(exporter, tr);
        tr.Commit();
        LogExported(exporter.ObjectsWritten());
    } catch (...) {
        if (tr.InTransaction())
            tr.Rollback();
        throw;
    }
}

std::string TDataManager::ExportData(int id, const TExportLimitation& limitation, bool withObjects, bool withGroups)
{
    std::string ref;
    WithExporter([&](TDataExporter& exporter, TIBTransaction&) {
        ref = exporter.ExportObject(id, withObjects, withGroups, limitation);
    });
    return ref;
}

void TDataManager::ExportTableMaster(const std::string& masterName)
{
    WithExporter([&](TDataExporter& exporter, TIBTransaction& tr) {
        TConfigExporter config(m_file, tr);
        config.OnObjectRef = [&exporter](int id) { return exporter.ObjectRef(id); };
        config.OnExportClass = OnExportClass;
        config.ExportTableMaster(masterName);
    });
}

void TDataManager::StartExportData()
{
    // Only the outermost start opens the batch. Example: Start, Start, Finish, Finish opens one
    // transaction and logs once, at the second Finish.
    if (m_batch == 0)
        OpenBatch();
    ++m_batch;
}

void TDataManager::OpenBatch()
{
    RequireFile();
    // The transaction and exporter are stored in the members only after both are made and started.
    auto tr = std::make_unique<TIBTransaction>(&m_db);
    tr->StartTransaction();
    auto exporter = std::make_unique<TDataExporter>(m_file, *tr);
    exporter->SetTargetDatabase(m_targetGUID);
    exporter->StartExportData();
    m_batchTransaction = std::move(tr);
    m_batchExporter = std::move(exporter);
}

void TDataManager::FinishExportData()
{
    // A finish with no open batch throws.
    if (m_batch == 0)
        throw Exception("FinishExportData");
    if (--m_batch == 0) {
        // The count is read before EndBatch destroys the exporter.
        const int written = m_batchExporter ? m_batchExporter->ObjectsWritten() : 0;
        EndBatch();
        LogExported(written);
    }
}

void TDataManager::EndBatch()
{
    // The exporter is released before the transaction it was built on is rolled back and freed.
    m_batchExporter.reset();
    // Exports only read: nothing to keep, and nothing lost when the end of
    // the read fails (this also runs from destructors).
    try {
        if (m_batchTransaction && m_batchTransaction->InTransaction())
            m_batchTransaction->Rollback();
    } catch (const std::exception&) {
    }
    m_batchTransaction.reset();
}

bool TDataManager::ImportData(const TImportOptions& options, bool processMessages)
{
    RequireFile();
    m_file.ImportData(m_db, options, processMessages, m_registry);
    // The explorer is refreshed only when the shell provides one.
    if (core::IExplorer* explorer = core::ShellServices().Explorer.get())
        explorer->RefreshAfterImport();
    // True only when the import logged no warning.
    return !m_file.WarningLogged();
}

bool TDataManager::MayGrantTrust() { return core::HasAdministrationRights(m_db); }

void TDataManager::RequireTrustGrant()
{
    if (!MayGrantTrust())
        throw Exception("A trusted import needs the administration role.");
}

void TDataManager::SetTargetDatabase(const std::string& guid)
{
    // The GUID is checked in a throwaway transaction first; when that throws, the stored target
    // stays as it was. An empty GUID clears the target without a check.
    if (!guid.empty()) {
        TIBTransaction tr(&m_db);
        tr.StartTransaction();
        TDataExporter exporter(m_file, tr);
        exporter.SetTargetDatabase(guid); // refuses an unknown database
        tr.Commit();
    }
    m_targetGUID = guid;
    // A running batch switches to the new target too.
    if (m_batchExporter)
        m_batchExporter->SetTargetDatabase(guid);
}

} // namespace orv::config
