#include "config/datamanager/DataManagerScript.h"

#include "config/datamanager/TfmDataMan.h"

#include "script/bindings/KestrinEval.h"

namespace orv::config {

namespace {

class TDataManagerScript : public script::IDataManagerScript
{
public:
    explicit TDataManagerScript(platform::db::TIBDatabase& db) : m_db(db) {}

    TfmDataMan& Form()
    {
        if (!m_window)
            m_window = std::make_unique<TfmDataMan>(nullptr, m_db);
        return *m_window;
    }
    TfmDataMan* Existing() { return m_window.get(); }

    script::TNativeObject* Window() override { return &Form(); }
    std::string ExportData(int id, const std::vector<std::pair<std::string, std::string>>& limits, bool withObjects,
                           bool withGroups) override
    {
        TExportLimitation limitation;
        for (const auto& [table, condition] : limits)
            limitation.push_back({table, condition});
        return Form().Manager().ExportData(id, limitation, withObjects, withGroups);
    }
    void OpenDataFile(const std::string& fileName) override { Form().OpenFile(fileName); }
    bool EnsureDataFile() override { return Form().Manager().EnsureDataFile(); }
    void SaveDataFile() override { Form().Save(); }
    void CloseDataFile() override { Form().Manager().CloseDataFile(); }
    void ImportData() override { Form().Import(); }
    std::string TargetDatabase() override { return Form().Manager().TargetDatabase(); }
    void SetTargetDatabase(const std::string& guid) override { Form().Manager().SetTargetDatabase(guid); }

private:
    platform::db::TIBDatabase& m_db;
    std::unique_ptr<TfmDataMan> m_window;
};

TDataManagerScript* g_host = nullptr;

} // namespace

void InstallDataManagerScript(platform::db::TIBDatabase& db)
{
    auto host = std::make_unique<TDataManagerScript>(db);
    g_host = host.get();
    script::DataManagerScript() = std::move(host);
}

void UninstallDataManagerScript()
{
    script::DataManagerScript().reset();
    g_host = nullptr;
}

TfmDataMan* DataManagerWindow() { return g_host ? g_host->Existing() : nullptr; }

} // namespace orv::config
