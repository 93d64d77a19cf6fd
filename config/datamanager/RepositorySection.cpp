/*
 * Binds the class repository's designer exchange to the data manager. TDataManagerExchange holds
 * callables, not pointers, and asks them for the manager and the running import on every call, so
 * either may be null at that moment. Import passes build one with the run only,
 * ExportRepositoryClass one with the manager only, and NewDataManagerExchange hands the
 * repository's commands one with both.
 */
#include "config/datamanager/RepositorySection.h"

#include "config/TDataManager.h"
#include "config/exchange/TdmImp.h"

#include "platform/base/Exception.h"
#include "repository/DesignClassLoader.h"
#include "repository/IBaseRPSLoader.h"
#include "repository/designer/RepositoryExchange.h"
#include "script/EvalClassLoader.h"

namespace orv::config {

using platform::base::Exception;
using repository::designer::IDesignerDataExchange;

namespace {

class TDataManagerExchange : public IDesignerDataExchange
{
public:
    TDataManagerExchange(std::function<TDataManager*()> manager, std::function<TImportRun*()> run,
                         std::function<bool()> ensureDataFile = nullptr)
        : m_manager(std::move(manager)), m_run(std::move(run)), m_ensureDataFile(std::move(ensureDataFile))
    {
    }

    bool EnsureDataFile() override
    {
        // A given ensureDataFile callable replaces the manager's own check; without it, a null
        // manager answers false.
        if (m_ensureDataFile)
            return m_ensureDataFile();
        TDataManager* manager = m_manager();
        return manager && manager->EnsureDataFile();
    }
    // Manager() throws when there is no manager, so GetSection, ExportObject and ExportTableMaster
    // fail during import passes.
    core::TXMLNode* GetSection(const std::string& name) override { return Manager().File().GetSection(name); }
    std::string ExportObject(int id, bool withObjects, bool withGroups) override
    {
        return Manager().ExportData(id, {}, withObjects, withGroups);
    }
    int LocalObjectId(const std::string& reference) override
    {
        TImportRun* run = m_run();
        // Outside an import the answer is 0, not a local id.
        return run ? run->Imp().LocalObjectId(reference) : 0;
    }
    void Log(const std::string& line) override
    {
        // Without a running import, log lines are dropped silently.
        if (TImportRun* run = m_run())
            run->Log(line);
    }
    void LogWarning(const std::string& line) override
    {
        if (TImportRun* run = m_run())
            run->LogWarning(line);
    }
    void ExportTableMaster(const std::string& masterName) override
    {
        TDataManager& manager = Manager();
        manager.ExportTableMaster(masterName);
        manager.File().Log("Exported the configuration of the table master " + masterName + ".");
    }
    void ReplaceClassCode(const std::string& className) override
    {
        TImportRun* run = m_run();
        // With no run, for example during ExportRepositoryClass, this throws instead of replacing
        // the class code.
        if (!run)
            throw Exception("The data file replaces the code of script class " + className +
                            "; import it as a trusted configuration to apply it.");
        run->ReplaceClassCode(className);
    }

private:
    TDataManager& Manager()
    {
        TDataManager* manager = m_manager();
        if (!manager)
            throw Exception("The data manager is not available");
        return *manager;
    }

    std::function<TDataManager*()> m_manager;
    std::function<TImportRun*()> m_run;
    std::function<bool()> m_ensureDataFile;
};

// Imports and exports go to "MAIN", the script engine's class source.
std::shared_ptr<repository::IDesignClassLoader> MainRepository()
{
    // Throws unless the script engine's class source is a design loader and the repository store
    // is open.
    auto main = std::dynamic_pointer_cast<repository::IDesignClassLoader>(script::EvalClassLoader());
    if (!main || !repository::RPSLoader())
        throw Exception("The class repository \"MAIN\" is not open.");
    return main;
}

TDataManagerExchange RunExchange(TImportRun& run)
{
    // Captures run by reference, so the exchange must not outlive the pass that made it.
    return TDataManagerExchange([] { return static_cast<TDataManager*>(nullptr); }, [&run] { return &run; });
}

} // namespace

void ImportRepositorySection(TImportRun& run, const std::string&, core::TXMLNode* section)
{
    // An empty section returns before MainRepository is checked, so it imports even when no
    // repository is open.
    if (section->GetChildCount() == 0)
        return;
    TDataManagerExchange exchange = RunExchange(run);
    // The class store writes in transactions of its own: a survey only looks.
    if (run.Surveying())
        repository::designer::CheckRepositorySection(*MainRepository(), section, exchange);
    else
        repository::designer::ImportRepositorySection(*repository::RPSLoader(), MainRepository(), section, exchange);
}

void ImportRepositoryProjects(TImportRun& run, const std::string&, core::TXMLNode* section)
{
    // Projects hold no code, and their store writes outside the import.
    if (section->GetChildCount() == 0 || run.Surveying())
        return;
    TDataManagerExchange exchange = RunExchange(run);
    repository::designer::ImportRepositoryProjects(*repository::RPSLoader(), *MainRepository(), section, exchange);
}

void ExportRepositoryClass(TDataManager& manager, const std::string& className)
{
    // Unlike the imports, this returns quietly when there is no design loader, and it does not
    // check the store.
    auto store = std::dynamic_pointer_cast<repository::IDesignClassLoader>(script::EvalClassLoader());
    if (!store)
        return;
    // The run is always null here, so LocalObjectId yields 0 and any ReplaceClassCode request
    // throws.
    TDataManagerExchange exchange([&manager] { return &manager; }, [] { return static_cast<TImportRun*>(nullptr); });
    repository::designer::ExportClass(*store, manager.File().GetSection("Repository"), className, exchange);
}

std::unique_ptr<IDesignerDataExchange> NewDataManagerExchange(std::function<TDataManager*()> manager,
                                                              std::function<TImportRun*()> run,
                                                              std::function<bool()> ensureDataFile)
{
    return std::make_unique<TDataManagerExchange>(std::move(manager), std::move(run), std::move(ensureDataFile));
}

} // namespace orv::config
