// The main window's start-up: the first show and the deferred finish, and
// the script's "Import".
#include "core/TfmMain.h"

#include "core/CloseGuard.h"
#include "core/Finally.h"
#include "core/ShellServices.h"
#include "core/Tdm.h"
#include "core/TfmImageWait.h"
#include "core/TfmMainWait.h"

#include "platform/base/DateTime.h"
#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"

#include <algorithm>
#include <cmath>

using namespace orv::platform::base;
using namespace orv::platform::ui;
using orv::platform::db::TIBSQL;

namespace orv::core {

namespace {

const char* const QueueName = "Install_XML_Data";

} // namespace

void TfmMain::DoShow()
{
    TForm::DoShow();
    FirstShow();
}

void TfmMain::FirstShow()
{
    if (!dm || !dm->DB->Connected() || m_started)
        return;
    m_started = true;
    TShellServices& services = ShellServices();
    PostMessage(Handle(), WM_FINISH_STARTUP);

    if (IReportHooks* reports = services.Reports.get()) {
        reports->InitBandTypeNames();
        reports->InitReportDesigner();
        reports->SetReportTableSet(&dm->TableSet());
    }
    if (IScriptHost* script = services.Script.get())
        script->OpenClassRepository(*dm->DB);
    else
        Note("the script engine is not available: no class repository is opened");
    if (IReportHooks* reports = services.Reports.get())
        reports->SetReportDatabase(dm->DB.get());
    if (IScriptHost* script = services.Script.get())
        script->SetHostSwitch();
    RegisterSections();
    ImportInstallData();
    if (fmMainWait)
        fmMainWait->SetWaitText("Loading classes...");
    LoadLedgers();
    dm->SetWorkDate(std::floor(Now()));
    CreateMainEvaluator();
}

void TfmMain::RegisterSections()
{
    IDataManager* manager = ShellServices().DataManager.get();
    if (!manager)
        return;
    // Each handler finds its target when a file is read, so a subsystem
    // that registers its target later is still reached.
    auto forward = [](const std::string& target) -> TSectionHandler {
        return [target](const std::string& section, TXMLNode* node) {
            TShellServices& services = ShellServices();
            TSectionHandler handler = services.SectionTarget ? services.SectionTarget(target) : TSectionHandler();
            if (!handler)
                throw Exception("No handler is available for the section \"" + section + "\" (" + target + ")");
            handler(section, node);
        };
    };
    manager->RegisterSection("Tables Config", 17, forward("ImportTablesConfig"));
    manager->RegisterSection("Filter", 19, forward("ImportFilters"));
    manager->RegisterSection("Tables Tree", 20, forward("ImportTablesTree"));
    manager->RegisterSection("REGISTRY", 21, [](const std::string&, TXMLNode*) {});
    manager->RegisterSection("Tables Config", 60, forward("ImportTablesConfigLinks"));
    manager->RegisterSection("Tables Tree", 61, forward("ImportTablesTreeRules"));
    manager->RegisterSection("Filter", 63, forward("ImportFilterValues"));
    manager->RegisterSection("REPOSITORY", 64, forward("REPOSITORY"));
    manager->RegisterSection("PROJECT", 65, forward("PROJECT"));
}

void TfmMain::ImportInstallData()
{
    struct TQueued
    {
        int Number;
        std::string Name;
    };
    std::vector<TQueued> queue;
    {
        TIBSQL& q = *dm->qeRead;
        CloseGuard guard{q};
        q.SetSQL("select Number, xData from KSN$VAR where OwnerID=0 and ObjID=0 and KeyID=0 and "
                 "VarName=:VARNAME order by Number");
        q.ParamByName("VARNAME").SetAsString(QueueName);
        for (q.ExecQuery(); !q.Eof(); q.Next())
            queue.push_back({q.FieldByName("NUMBER").AsInteger(), Trim(q.FieldByName("XDATA").AsString())});
        q.Close();
    }
    if (queue.empty())
        return;
    IDataManager* manager = ShellServices().DataManager.get();
    if (!manager) {
        // Nothing is lost: the rows wait for a build that can import them.
        Note("the data manager is not available: " + std::to_string(queue.size()) +
             " queued data file(s) stay queued for a later start");
        return;
    }
    const std::string folder = platform::os::IncludeTrailingBackslash(DataFolder) + "DataBase\\";
    bool logged = false;
    std::vector<std::string> partial;
    // Files imported with refused rows are named whatever happens to the
    // files after them: a later failure must not hide them.
    auto tellRefused = [&partial, this] {
        if (partial.empty())
            return;
        std::string text;
        for (const std::string& line : partial)
            text += line + "\r\n";
        text += std::string(partial.size() == 1 ? "The file stays in the DataBase folder and can be"
                                                : "These files stay in the DataBase folder and can be") +
                " imported again from the data manager once mended; the data manager's log lists the refused "
                "objects and why.";
        partial.clear();
        Note(text);
        TDialogService::MessageDlg(text, mtWarning, Btn(mbOK));
    };
    try {
        for (const TQueued& item : queue) {
            if (!platform::os::StaysInFolder(item.Name))
                throw Exception("The queued data file name \"" + item.Name +
                                "\" leaves the DataBase folder.\r\nSystem not Started.");
            const std::string path = folder + item.Name;
            if (!platform::os::PathExists(path))
                throw Exception("Unable to open file \"" + path + "\".\r\nSystem not Started.");
            if (fmMainWait)
                fmMainWait->SetWaitText("Installation continues...");
            manager->OpenDataFile(path);
            int refused = 0;
            {
                Finally close{[manager] { manager->CloseDataFile(); }};
                // A failed import raises here, so its row stays queued and the
                // next start does not take half-imported data for new.
                logged = manager->ImportData(false) || logged;
                refused = manager->RefusedObjects();
            }
            if (refused > 0) {
                // The rest of the file is committed, so its row leaves the
                // queue as after a whole import: importing it again at every
                // start would overwrite later edits. The person learns which
                // file (named as found on disk) to mend and import by hand.
                const std::string shown = platform::os::FromNativePath(platform::os::NativePath(path));
                m_partlyImported.push_back({shown, refused});
                partial.push_back("The data file \"" + shown + "\" was imported without " + std::to_string(refused) +
                                  " object(s): the database refused their rows; the rest is committed.");
            }
            InWriteTransaction(*dm->trWrite, [&] {
                TIBSQL& w = *dm->qeWrite;
                w.SetSQL("delete from KSN$VAR where OwnerID=0 and ObjID=0 and KeyID=0 and VarName=:VARNAME and "
                         "Number=:NUMBER");
                w.ParamByName("VARNAME").SetAsString(QueueName);
                w.ParamByName("NUMBER").SetAsInteger(item.Number);
                w.ExecQuery();
            });
        }
    } catch (...) {
        tellRefused();
        throw;
    }
    if (logged && manager->WindowExists())
        manager->ShowWindow();
    tellRefused();
}

void TfmMain::LoadLedgers()
{
    ICalendar* calendar = ShellServices().Calendar.get();
    if (!dm->OnSelectReflection)
        dm->OnSelectReflection = [this](int id) {
            if (ICalendar* c = ShellServices().Calendar.get())
                return c->SelectLedger(id);
            return std::find(m_ledgers.begin(), m_ledgers.end(), id) != m_ledgers.end();
        };
    TIBSQL& q = *dm->qeRead;
    CloseGuard guard{q};
    q.SetSQL("select ID, TITLE from VL_REFLECTION where LangID=" + std::to_string(dm->Lang().ID()) +
             " order by TITLE");
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        const int id = q.FieldByName("ID").AsInteger();
        m_ledgers.push_back(id);
        if (calendar)
            calendar->AddLedger(q.FieldByName("TITLE").AsString(), id);
        if (dm->ReflectionId() == 0)
            dm->SetReflection(id);
    }
    q.Close();
}

void TfmMain::CreateMainEvaluator()
{
    IScriptHost* script = ShellServices().Script.get();
    if (!script)
        return;
    std::string className = "SysLib";
    if (!ShellServices().DataManager && !script->ClassExists(className)) {
        // Its class comes with the queued data files; until they can be
        // imported the engine's own evaluator class stands in.
        Note("the script class \"SysLib\" is not in the repository yet: a stand-in class takes its place");
        className.clear();
    }
    m_mainEvaluator = script->CreateMainEvaluator(className, dm->trUSER.get(), &dm->Lang(), this,
                                                  [this](const std::string& name) { return ScriptImport(name); });
}

void TfmMain::FinishStartUp()
{
    Finally finish{[this] {
        // Also when the constructor or the user menu failed: an
        // administrator keeps the registry editor to mend things with.
        EnableRegistry();
        if (fmMainWait) {
            fmMainWait->EndWait();
            fmMainWait->SetRelayWindow(0);
        }
        if (m_splash) {
            delete m_splash;
            m_splash = nullptr;
        }
    }};
    miTableAssistant->SetEnabled(true);
    if (!dm->DBTitle().empty())
        SetCaption(Caption() + " \\ " + dm->DBTitle());
    if (m_mainEvaluator) {
        m_mainEvaluator->CallConstructor();
        miExplorer->SetEnabled(true);
        miHome->SetEnabled(dm->UserHomeId() != 0);
        if (dm->UserMenuId() != 0)
            BuildUserMenu(MainMenu->Items(), dm->UserMenuId(), true);
    }
}

void TfmMain::EnableRegistry()
{
    // Last, so a failed rights check costs nothing of the start-up: the
    // item merely stays disabled.
    try {
        miRegistry->SetEnabled(IsAdministrator());
    } catch (const std::exception& e) {
        miRegistry->SetEnabled(false);
        Note(std::string("the administrator check failed, \"Registry\" stays disabled: ") + e.what());
    }
}

bool TfmMain::IsAdministrator()
{
    return HasAdministrationRights(*dm->DB);
}

bool TfmMain::ScriptImport(const std::string& fileName)
{
    if (!platform::os::PathExists(fileName))
        return false;
    IDataManager* manager = ShellServices().DataManager.get();
    if (!manager)
        throw Exception("The data manager is not available in this build; \"" + fileName + "\" was not imported");
    // The manager has one file: opening another would drop the person's work.
    if (const std::string unsaved = manager->UnsavedFile(); !unsaved.empty())
        throw Exception("The data manager holds unsaved changes to \"" + unsaved +
                        "\": save or close it before a script imports");
    if (fmMainWait)
        fmMainWait->SetWaitText("Importing data...");
    manager->OpenDataFile(fileName);
    Finally close{[manager] { manager->CloseDataFile(); }};
    // Imported: warnings are in the data manager's log, a failure raises.
    manager->ImportForScript();
    return true;
}

} // namespace orv::core
