#include "app/OvmProgram.h"

#include "app/KeyringStore.h"
#include "app/ScriptHost.h"

#include "accounting/AccountingServices.h"
#include "accounting/TfmCalendar.h"
#include "accounting/TfmTransactions.h"
#include "config/datamanager/DataManagerScript.h"
#include "config/datamanager/TfmDataMan.h"
#include "config/rules/TableAssistant.h"
#include "objects/FrameServices.h"
#include "objects/TfmFindLine.h"
#include "objects/explorer/Explorer.h"
#include "objects/explorer/TfmExplorer.h"
#include "core/ShellServices.h"
#include "core/Tdm.h"
#include "core/TfmImageWait.h"
#include "core/TfmLogin.h"
#include "core/TfmMain.h"
#include "core/TfmMainWait.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/db/IBDatabase.h"
#include "platform/os/Paths.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menus.h"
#include "repository/designer/inspector/PropertyInspector.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <memory>

namespace orv::app {

using namespace orv::core;
using namespace orv::platform::ui;

namespace {

std::unique_ptr<Tdm>& Session()
{
    static std::unique_ptr<Tdm> session;
    return session;
}

// The explorer's folder menu and the grids open the transaction lists, and
// the explorer's date label names the calendar's ledger.
void ConnectExplorerToAccounting()
{
    objects::SetTransactionsOpener([](TForm* caller, int account, bool debit, platform::base::TDateTime from,
                                      platform::base::TDateTime to) {
        if (debit)
            accounting::TfmTransactions::ShowDebitTransactions(caller, account, 0, 0, 0, from, to);
        else
            accounting::TfmTransactions::ShowCreditTransactions(caller, account, 0, 0, 0, from, to);
    });
    objects::FrameServices().ShowTransactions = [](TCustomForm* caller, int document) {
        accounting::TfmTransactions::ShowDocumentTransactions(caller, document);
    };
    objects::SetLedgerTitleSource([](int ledger) {
        std::string title;
        if (accounting::fmCalendar)
            accounting::fmCalendar->GetLedgerTitle(ledger, title);
        return title;
    });
}

// The grids' Export goes into the data manager's file, one batch per
// selection.
void ConnectExportToDataManager()
{
    objects::TFrameServices& sv = objects::FrameServices();
    sv.HasDataFile = [] { return config::DataManagerForm().EnsureDataFile(); };
    sv.BeginExport = [] { config::DataManagerForm().StartExportData(); };
    sv.ExportObject = [](int id) { config::DataManagerForm().Manager().ExportData(id); };
    sv.EndExport = [] { config::DataManagerForm().FinishExportData(); };
    // The explorer's folder menu: the folder with its content.
    objects::SetObjectExporter([](int id) {
        config::TfmDataMan& window = config::DataManagerForm();
        if (!window.EnsureDataFile())
            return;
        window.StartExportData();
        struct TFinish
        {
            config::TfmDataMan& Window;
            ~TFinish() { Window.Manager().FinishExportData(); }
        } finish{window};
        window.Manager().ExportData(id);
    });
}

void DisconnectExplorer()
{
    objects::FreeUserHome();
    objects::TFrameServices& sv = objects::FrameServices();
    sv.HasDataFile = nullptr;
    sv.BeginExport = nullptr;
    sv.ExportObject = nullptr;
    sv.EndExport = nullptr;
    objects::SetObjectExporter(nullptr);
    objects::SetTransactionsOpener(nullptr);
    objects::SetLedgerTitleSource(nullptr);
    objects::FrameServices().ShowTransactions = nullptr;
}

} // namespace

bool StartOvm(const TOvmOptions& options)
{
    Application().SetTitle("Orvenda");
    // A plain kill ends the program as closing its main window does, with
    // the database connection closed on the way out.
    platform::db::LeaveEndSignalsToProgram();
    Application().SetEndOnSystemRequests(true);
    RegisterServices();
    accounting::RegisterAccounting();
    ConnectExplorerToAccounting();
    if (!options.Check)
        SetPasswordStore(NewKeyringStore());

    fmMain = Application().CreateForm<TfmMain>();
    fmMain->DataFolder = options.DataFolder;
    fmMainWait = Application().CreateForm<TfmMainWait>();
    Session() = std::make_unique<Tdm>();
    Tdm& session = *Session();
    session.ProgramFolder = options.DataFolder;
    auto* splash = Application().CreateForm<TfmImageWait>();
    fmMain->SetSplash(splash);
    splash->Show();
    fmMainWait->SetRelayWindow(splash->Handle());
    fmMainWait->BeginText("Connecting...");

    session.OnLogin = [options, splash](platform::db::TIBDatabase& db) {
        // The splash stays on top of every window: while the login asks, it
        // would cover the dialog and its buttons.
        splash->Hide();
        // The command line's path is native; the login field holds the
        // program's name of it (a name the code page cannot hold is refused).
        const std::string checkDatabase =
            options.CheckDatabase.empty() ? std::string() : platform::os::ProgramPath(options.CheckDatabase);
        if (options.Check)
            TCustomForm::AnswerModal([checkDatabase](TCustomForm& form) {
                auto& login = static_cast<TfmLogin&>(form);
                if (!checkDatabase.empty())
                    login.edPath->SetText(checkDatabase);
                login.btOK->Click();
            });
        const bool ok = TfmLogin::Execute(db);
        if (options.Check)
            TCustomForm::ResetModalAnswers();
        splash->Show();
        return ok;
    };
    try {
        session.Connect();
    } catch (...) {
        fmMainWait->EndWait();
        throw;
    }
    Application().SetHelpFile(session.HelpFile());
    // The debugger's window first; the calendar and the data manager follow.
    if (IScriptHost* script = ShellServices().Script.get())
        script->CreateDebugger();
    // Before the main window's first showing, which lists the ledgers in it.
    accounting::CreateCalendar();
    // The data manager before the first show: it imports the installer's
    // queue there, and scripts reach it as the class "DataManager".
    if (!options.WithoutDataManager) {
        config::InstallDataManagerScript(*dm->DB);
        ConnectExportToDataManager();
        TShellServices& services = ShellServices();
        if (!services.DataManager)
            services.DataManager = config::NewShellDataManager();
        // Ahead of the targets other subsystems registered (the designer's
        // repository sections), which stay reachable behind it.
        services.SectionTarget = [previous = services.SectionTarget](const std::string& target) {
            if (core::TSectionHandler handler = config::DataSectionTarget(target))
                return handler;
            return previous ? previous(target) : core::TSectionHandler();
        };
    }
    return true;
}

void StopOvm()
{
    // The table assistant lists this session's tables and is one of the
    // open-form registry's windows.
    config::rules::FreeTableAssistant();
    if (fmMain)
        delete fmMain->Splash();
    delete fmMain;
    // The main window's close freed the inspector; one opened after it
    // (a designer's last steps) goes here.
    repository::designer::FreePropertyInspector();
    // The data manager's window reads through the session's connection.
    if (ShellServices().DataManager)
        ShellServices().DataManager.reset();
    config::UninstallDataManagerScript();
    accounting::DestroyCalendar();
    accounting::UnregisterAccounting();
    DisconnectExplorer();
    // The find window, kept between searches, goes with the other windows.
    objects::FreeFindLine();
    Session().reset();
    delete fmMainWait;
    UnregisterServices();
    SetPasswordStore(nullptr);
    Application().SetEndOnSystemRequests(false);
}

TOvmOptions ParseOvmArguments(int argc, const char* const* argv)
{
    // The program has no switches of its own but the start-up check: every
    // other argument is the scripts' to read through PARAMSTR.
    TOvmOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check") != 0)
            continue;
        options.Check = true;
        if (i + 1 < argc && argv[i + 1][0] != '-')
            options.CheckDatabase = argv[++i];
    }
    return options;
}

int OvmMain(int argc, char** argv)
{
    TOvmOptions options = ParseOvmArguments(argc, argv);
    if (options.Check && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    options.DataFolder = platform::os::DataFolder();

    int failures = 0;
    // Through the application's own handler: the application object puts
    // its handler in place when first used, which would replace one set here.
    if (options.Check)
        Application().OnException.Set([&failures](platform::component::TObject*, const std::exception& e) {
            if (dynamic_cast<const platform::base::EAbort*>(&e))
                return;
            ++failures;
            std::fprintf(stderr, "ovm: %s\n", platform::base::ToUtf8(e.what()).c_str());
        });
    try {
        if (!StartOvm(options))
            return 0;
    } catch (const platform::base::EAbort&) {
        // A cancelled login ends the program without a word.
        StopOvm();
        return 0;
    } catch (const std::exception& e) {
        if (options.Check)
            std::fprintf(stderr, "ovm: %s\n", platform::base::ToUtf8(e.what()).c_str());
        else
            TDialogService::MessageBox(e.what(), Application().Title(), MB_OK | MB_ICONERROR);
        StopOvm();
        return 1;
    }

    if (options.Check) {
        Guarded([] { fmMain->Show(); });
        Application().ProcessMessages();
        std::printf("ovm: logged in as %s to \"%s\"; caption \"%s\"; %d user menu item(s)\n",
                    dm->UserName().c_str(), dm->DB->DatabaseName().c_str(), fmMain->Caption().c_str(),
                    fmMain->MainMenu->Items()->Count() - 4);
        // A queued file the database partly refused is a failed check too: the
        // box that tells a person closes by itself here.
        for (const TfmMain::TPartlyImported& file : fmMain->PartlyImported())
            std::fprintf(stderr, "ovm: the queued data file \"%s\" was imported without %d object(s)\n",
                         platform::base::ToUtf8(file.File).c_str(), file.Refused);
        const bool started =
            fmMain->Started() && !fmMain->Splash() && failures == 0 && fmMain->PartlyImported().empty();
        std::printf("ovm: start-up check %s\n", started ? "passed" : "failed");
        fmMain->Close();
        StopOvm();
        return started ? 0 : 1;
    }
    Application().Run();
    StopOvm();
    return 0;
}

} // namespace orv::app
