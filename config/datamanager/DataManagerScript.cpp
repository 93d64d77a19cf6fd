/*
 * Connects the data manager to scripts, the shell and the class designer through two process-wide
 * pointers. InstallDataManagerScript makes the script object, which owns the host; g_host points
 * at that host so the shell object and the free functions reach the same lazily made window and
 * section registry, and UninstallDataManagerScript resets them. g_currentRun holds the import run
 * while a registered section handler runs and is restored afterwards, so CurrentImportRun and the
 * designer's exchange see the innermost run.
 */
#include "config/datamanager/DataManagerScript.h"

#include "config/exchange/ConfigImport.h"
#include "config/exchange/ExchangeElements.h"
#include "config/exchange/TDataFile.h"
#include "config/datamanager/RepositorySection.h"
#include "config/datamanager/TfmDataMan.h"

#include "core/Tdm.h"
#include "repository/designer/RepositoryExchange.h"
#include "platform/base/Exception.h"
#include "script/bindings/KestrinEval.h"

namespace orv::config {

namespace {

using platform::base::Exception;

// Set only while a handler registered through TShellDataManager runs; null otherwise.
TImportRun* g_currentRun = nullptr;

// The window, made on first use, and the registry it imports with. The
// registry is the data manager's own, so a second program start in one
// process does not run its sections twice.
class TDataManagerHost
{
public:
    explicit TDataManagerHost(platform::db::TIBDatabase& db) : m_db(db) {}

    TfmDataMan& Form()
    {
        if (!m_window) {
            m_window = std::make_unique<TfmDataMan>(nullptr, m_db, m_registry);
            m_window->Manager().File().OnTableConfChanged = [](const std::string& table) {
                if (core::dm)
                    core::dm->ResetTableConf(table);
            };
            TDataManager& manager = m_window->Manager();
            manager.OnExportClass = [&manager](const std::string& name) { ExportRepositoryClass(manager, name); };
        }
        return *m_window;
    }
    TfmDataMan* Existing() { return m_window.get(); }
    TSectionRegistry& Registry() { return m_registry; }

private:
    platform::db::TIBDatabase& m_db;
    TSectionRegistry m_registry;
    std::unique_ptr<TfmDataMan> m_window;
};

// Not owning: the host lives inside the script object handed to script::DataManagerScript().
TDataManagerHost* g_host = nullptr;

TDataManagerHost& Host()
{
    // Throws while the data manager is not installed.
    if (!g_host)
        throw Exception(script::DataManagerNotAvailable);
    return *g_host;
}

// What the import committed without: the objects whose rows the database
// refused, each with its title and why.
std::string RefusedObjectsText(const TDataFile& file)
{
    // At most ten refused objects are listed, taken from the direct children of each section.
    // Example: 13 refused objects give ten lines and "... and 3 more, ...".
    constexpr int Listed = 10;
    std::string lines;
    int count = 0;
    // Titles are made with an empty language set.
    const TExchangeLanguages noLanguages;
    if (core::TXMLNode* root = file.SectionRoot())
        for (int s = 0; s < root->GetChildCount(); ++s)
            for (int i = 0; i < root->GetChild(s)->GetChildCount(); ++i) {
                const auto* o = dynamic_cast<const TXMLObject*>(root->GetChild(s)->GetChild(i));
                if (!o || !o->Refused)
                    continue;
                if (++count <= Listed)
                    lines += "\r\n  \"" + ObjectTitleOf(o, noLanguages) + "\", " + o->RefusedWhy;
            }
    if (count > Listed)
        lines += "\r\n  ... and " + std::to_string(count - Listed) + " more, listed in the data manager's log.";
    return lines;
}

// A script's import: it runs with its author's rights, so what the file
// brings that runs inside the database is taken, unasked. What could be
// imported is committed; when the database refused some objects' rows the
// script learns it as it would any other refusal. True when clean.
bool ImportAsAuthor(TfmDataMan& form, bool processMessages)
{
    TImportOptions options;
    options.TrustConfiguration = true;
    // The file's refused count is checked after the import, so a committed import with refused
    // objects still reaches the script as an exception.
    const bool clean = form.Import(options, processMessages);
    const TDataFile& file = form.Manager().File();
    if (const int refused = file.RefusedObjects())
        throw Exception("The data file " + file.FileName() + " was imported without " + std::to_string(refused) +
                        " object(s): the database refused their rows; the rest is committed." +
                        RefusedObjectsText(file));
    return clean;
}

class TDataManagerScript : public script::IDataManagerScript
{
public:
    explicit TDataManagerScript(platform::db::TIBDatabase& db) : m_host(db) {}

    TDataManagerHost& Host() { return m_host; }

    script::TNativeObject* Window() override { return &m_host.Form(); }
    std::string ExportData(int id, const std::vector<std::pair<std::string, std::string>>& limits, bool withObjects,
                           bool withGroups) override
    {
        TExportLimitation limitation;
        for (const auto& [table, condition] : limits)
            limitation.push_back({table, condition});
        return m_host.Form().Manager().ExportData(id, limitation, withObjects, withGroups);
    }
    void OpenDataFile(const std::string& fileName) override { m_host.Form().OpenFile(fileName); }
    bool EnsureDataFile() override { return m_host.Form().EnsureDataFile(); }
    void SaveDataFile() override { m_host.Form().Save(); }
    void CloseDataFile() override { m_host.Form().CloseFile(); }
    // The clean flag is dropped; only the exception reports refusals.
    void ImportData() override { ImportAsAuthor(m_host.Form(), false); }
    std::string TargetDatabase() override { return m_host.Form().Manager().TargetDatabase(); }
    void SetTargetDatabase(const std::string& guid) override { m_host.Form().Manager().SetTargetDatabase(guid); }

private:
    TDataManagerHost m_host;
};

class TShellDataManager : public core::IDataManager
{
public:
    void RegisterSection(const std::string& name, int pass, core::TSectionHandler handler) override
    {
        // Each handler is wrapped so g_currentRun names this run during the call and the outer run
        // again afterwards, on a throw as well as on return.
        Host().Registry().Register(name, pass, [handler](TImportRun& run, const std::string& section,
                                                         core::TXMLNode* node) {
            TImportRun* outer = g_currentRun;
            g_currentRun = &run;
            try {
                handler(section, node);
            } catch (...) {
                g_currentRun = outer;
                throw;
            }
            g_currentRun = outer;
        });
    }
    void OpenDataFile(const std::string& path) override { Host().Form().OpenFile(path); }
    bool ImportData(bool processMessages) override
    {
        // Only the installer's queue imports without processing messages.
        if (!processMessages)
            return !Host().Form().ImportQueued();
        return !Host().Form().Import({}, processMessages);
    }
    bool ImportForScript() override { return !ImportAsAuthor(Host().Form(), true); }
    int RefusedObjects() override { return Host().Form().Manager().File().RefusedObjects(); }
    void CloseDataFile() override { Host().Form().CloseFile(); }
    std::string UnsavedFile() override
    {
        // Asks without making the window: no host or no window gives "".
        if (!g_host || !g_host->Existing())
            return {};
        const TDataFile& file = g_host->Form().Manager().File();
        return file.HasUnsavedChanges() ? file.FileName() : std::string();
    }
    bool WindowExists() override { return g_host && g_host->Existing(); }
    void ShowWindow() override
    {
        TfmDataMan& form = Host().Form();
        // A minimized window is restored before it is shown.
        if (form.WindowState() == platform::ui::wsMinimized)
            form.SetWindowState(platform::ui::wsNormal);
        form.Show();
    }
};

// A table configuration handler as the main window's forward calls it.
core::TSectionHandler InRun(void (*handler)(TImportRun&, const std::string&, core::TXMLNode*))
{
    // The run is looked up when the handler is called, not when it is made, so calling it outside
    // a section handler throws.
    return [handler](const std::string& section, core::TXMLNode* node) { handler(CurrentImportRun(), section, node); };
}

} // namespace

void InstallDataManagerScript(platform::db::TIBDatabase& db)
{
    auto host = std::make_unique<TDataManagerScript>(db);
    // The pointer is taken before ownership moves; moving the unique_ptr leaves the object where
    // it is, so g_host stays valid.
    g_host = &host->Host();
    script::DataManagerScript() = std::move(host);
    // The System Designer's class and project exports go into this manager's file.
    // Without an open file, their exports show the window and its Open.
    repository::designer::DesignerDataExchange() = NewDataManagerExchange(
        [] { return g_host ? &g_host->Form().Manager() : nullptr; }, [] { return g_currentRun; },
        [] { return g_host && g_host->Form().EnsureDataFile(); });
}

void UninstallDataManagerScript()
{
    repository::designer::DesignerDataExchange().reset();
    // Resetting the script object destroys the host and its window.
    script::DataManagerScript().reset();
    g_host = nullptr;
}

// Never makes the window; null when it does not exist.
TfmDataMan* DataManagerWindow() { return g_host ? g_host->Existing() : nullptr; }

TfmDataMan& DataManagerForm() { return Host().Form(); }

TSectionRegistry& DataManagerSections() { return Host().Registry(); }

std::unique_ptr<core::IDataManager> NewShellDataManager()
{
    // Called only for its check, so an uninstalled data manager throws here.
    Host();
    return std::make_unique<TShellDataManager>();
}

core::TSectionHandler DataSectionTarget(const std::string& target)
{
    // Maps a target name to its handler; an unknown name gives an empty handler.
    if (target == "ImportTablesConfig")
        return InRun(ImportTablesConfig);
    if (target == "ImportFilters")
        return InRun(ImportFilters);
    if (target == "ImportTablesTree")
        return InRun(ImportTablesTree);
    if (target == "ImportTablesConfigLinks")
        return InRun(ImportTablesConfigLinks);
    if (target == "ImportTablesTreeRules")
        return InRun(ImportTablesTreeRules);
    if (target == "ImportFilterValues")
        return InRun(ImportFilterValues);
    if (target == "REPOSITORY")
        return InRun(ImportRepositorySection);
    if (target == "PROJECT")
        return InRun(ImportRepositoryProjects);
    return {};
}

TImportRun& CurrentImportRun()
{
    // Throws outside a running section handler.
    if (!g_currentRun)
        throw Exception("No data file import is running.");
    return *g_currentRun;
}

} // namespace orv::config
