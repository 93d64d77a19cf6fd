#pragma once

#include "platform/base/DateTime.h"

#include <functional>
#include <memory>
#include <string>

namespace orv::platform::db {
class TIBDatabase;
class TIBTransaction;
}
namespace orv::platform::component {
class TObject;
class TComponent;
}

namespace orv::core {

class TTableSet;
class TXMLNode;
class TfmMain;

// What the main window needs of the subsystems above this folder. Each
// subsystem fills its slot in ShellServices() at start-up; an empty slot
// makes the main window skip that step (or say the part is not there), so
// the program starts with whatever is built.

// The report engine's start and end hooks.
class IReportHooks
{
public:
    virtual ~IReportHooks() = default;
    // The designer component of the main window (owned by it), with its
    // default settings.
    virtual platform::component::TComponent* CreateDesignerComponent(platform::component::TComponent* owner) = 0;
    virtual void InitBandTypeNames() = 0;
    virtual void InitReportDesigner() = 0;
    virtual void SetReportTableSet(TTableSet* tableSet) = 0;
    virtual void SetReportDatabase(platform::db::TIBDatabase* database) = 0;
    virtual void DoneReportDesigner() = 0;
    virtual void DoneReportEngine() = 0;
};

// The main evaluator as the shell holds it.
class IMainEvaluator
{
public:
    virtual ~IMainEvaluator() = default;
    // Runs the class's constructor procedure, when it has one.
    virtual void CallConstructor() = 0;
};

// The script engine and the class repository.
class IScriptHost
{
public:
    virtual ~IScriptHost() = default;
    // The repository store on the database and repository "MAIN" as the
    // engine's class source.
    virtual void OpenClassRepository(platform::db::TIBDatabase& database) = 0;
    // No keyboard poll; a failing statement stops in the debugger.
    virtual void SetHostSwitch() = 0;
    // The script class "SysLib" with "_TRANSACTION", "LANGUAGE" and
    // "MAINFORM" declared read-only and the method "Import" added, which
    // calls importFile. Raises when the class is missing. An empty name asks
    // for the application's own evaluator class in its place.
    virtual std::unique_ptr<IMainEvaluator> CreateMainEvaluator(
        const std::string& className, platform::db::TIBTransaction* transaction, platform::component::TObject* language,
        platform::component::TObject* mainForm, std::function<bool(const std::string&)> importFile) = 0;
    virtual bool ClassExists(const std::string& className) = 0;
    virtual void CreateDebugger() = 0;
    virtual void ShowCommandWindow(IMainEvaluator* evaluator) = 0;
};

// A data file section's handler: the section name and its XML node.
using TSectionHandler = std::function<void(const std::string& section, TXMLNode* node)>;

// The data manager: its section registry and the data file operations.
class IDataManager
{
public:
    virtual ~IDataManager() = default;
    virtual void RegisterSection(const std::string& name, int pass, TSectionHandler handler) = 0;
    virtual void OpenDataFile(const std::string& path) = 0;
    // True when the import noted something in the data manager's log.
    virtual bool ImportData(bool processMessages) = 0;
    // The script's "Import": a script runs with its author's rights, so the
    // file is taken as a trusted configuration, without a question.
    virtual bool ImportForScript() = 0;
    // Objects the last import left out because the database refused their
    // rows (the rest of the file is committed).
    virtual int RefusedObjects() = 0;
    virtual void CloseDataFile() = 0;
    // The name of the file the data manager holds with unsaved changes;
    // empty when it holds none.
    virtual std::string UnsavedFile() = 0;
    virtual bool WindowExists() = 0;
    // Creates the window once, restores it when minimized and shows it.
    virtual void ShowWindow() = 0;
};

// The system calendar of ledgers and the work date.
class ICalendar
{
public:
    virtual ~ICalendar() = default;
    virtual void AddLedger(const std::string& title, int id) = 0;
    // Selects the ledger in the list; false when it is not there.
    virtual bool SelectLedger(int id) = 0;
    virtual platform::base::TDateTime Date() = 0;
    virtual void SetDate(platform::base::TDateTime date) = 0;
    // Modal; true on OK.
    virtual bool Execute() = 0;
    virtual int SelectedLedger() = 0;
};

// The object explorer.
class IExplorer
{
public:
    virtual ~IExplorer() = default;
    // An explorer window at the root, with the tree shown.
    virtual void ShowRoot() = 0;
    virtual void OpenObjectInExplorer(int id) = 0;
    // The "User Home" window on the user's home folder.
    virtual void ShowUserHome(int homeId) = 0;
    // Data came in from outside (a data-file import): open explorers read
    // their folders and views again.
    virtual void RefreshAfterImport() {}
};

// The System Designer with the class editor and the property inspector,
// and the table configuration windows.
class IDesigner
{
public:
    virtual ~IDesigner() = default;
    virtual void ShowDesigner() = 0;
    virtual void ToggleFormUnit() = 0;
    virtual void ShowPropertyInspector() = 0;
    virtual void ClosePropertyInspector() = 0;
    virtual void ShowTableAssistant() = 0;
};

struct TShellServices
{
    std::unique_ptr<IReportHooks> Reports;
    std::unique_ptr<IScriptHost> Script;
    std::unique_ptr<IDataManager> DataManager;
    std::unique_ptr<ICalendar> Calendar;
    std::unique_ptr<IExplorer> Explorer;
    std::unique_ptr<IDesigner> Designer;
    // Targets of the configuration and repository sections, by the name the
    // main window registers them under ("ImportTablesConfig", "PROJECT", ...).
    std::function<TSectionHandler(const std::string& target)> SectionTarget;
};

// The program's one set of services. Resetting it ends them in the
// reverse of the order they are declared in.
TShellServices& ShellServices();
void ResetShellServices();

} // namespace orv::core
