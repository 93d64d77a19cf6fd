#include "app/ScriptHost.h"

#include "app/DesignerHost.h"
#include "app/InspectorHost.h"
#include "app/ReportHost.h"

#include "core/TfmExceptionSQL.h"
#include "objects/ObjectLayer.h"
#include "objects/TfmFindLine.h"
#include "objects/explorer/Explorer.h"
#include "repository/IBaseRPSLoader.h"
#include "script/EvalClassLoader.h"
#include "script/EvalCollections.h"
#include "script/EvalValue.h"
#include "script/EvalVariables.h"
#include "script/bindings/KestrinEval.h"
#include "script/debugger/EvalBreakKeys.h"
#include "script/debugger/TfmEvalDebugger.h"
#include "script/debugger/TfmEvalText.h"
#include "script/SysLibMessages.h"
#include "script/SystemEval.h"

#include "platform/base/Exception.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Registration.h"

namespace orv::app {

using namespace orv::script;
using orv::core::IMainEvaluator;
using orv::platform::component::TObject;

namespace {

class TMainEvaluator : public IMainEvaluator
{
public:
    explicit TMainEvaluator(std::unique_ptr<TKestrinEval> eval) : m_eval(std::move(eval)) {}
    ~TMainEvaluator() override
    {
        if (script::MainEvaluator() == m_eval.get())
            script::MainEvaluator() = nullptr;
    }
    void CallConstructor() override { m_eval->CallConstructor(m_eval.get(), nullptr, nullptr); }
    TKestrinEval* Eval() const { return m_eval.get(); }

private:
    std::unique_ptr<TKestrinEval> m_eval;
};

class TScriptHost : public core::IScriptHost
{
public:
    ~TScriptHost() override
    {
        EvalClassLoader().reset();
        if (repository::RPSLoader() == m_store.get())
            repository::RPSLoader() = nullptr;
    }

    void OpenClassRepository(platform::db::TIBDatabase& database) override
    {
        m_store = std::make_unique<repository::TIBaseRPSLoader>(&database);
        repository::RPSLoader() = m_store.get();
        std::shared_ptr<repository::IDesignClassLoader> main = m_store->OpenRepository("MAIN", 0);
        if (!main)
            throw platform::base::Exception("The class repository \"MAIN\" is missing");
        EvalClassLoader() = main;
    }

    void SetHostSwitch() override { EvalNoBreakPoll = true; }

    bool ClassExists(const std::string& className) override
    {
        // The engine reports a missing class with its own error; any other
        // error (the database) goes on.
        try {
            return FindEvalClass(className) != nullptr;
        } catch (const E_Eval&) {
            return false;
        }
    }

    std::unique_ptr<IMainEvaluator> CreateMainEvaluator(const std::string& className,
                                                        platform::db::TIBTransaction* transaction,
                                                        TObject* language, TObject* mainForm,
                                                        std::function<bool(const std::string&)> importFile) override
    {
        if (className.empty() && !FindRegisteredClass("SysLib"))
            // Stands in for the repository's class until the data files
            // that bring it are imported: the application's own library.
            FindEvalClass("KestrinSysLib")->Clone("SysLib");
        TMainEvaluatorSetup setup;
        setup.UserTransaction = transaction;
        setup.Language = language;
        setup.MainForm = mainForm;
        setup.Import = std::move(importFile);
        return std::make_unique<TMainEvaluator>(script::CreateMainEvaluator(setup));
    }

    // Before the main evaluator is made, so that it takes the debugger.
    void CreateDebugger() override
    {
        if (!fmEvalDebugger)
            CreateEvalDebugger(&platform::ui::Application());
        StartEvalDebugger();
    }

    void ShowCommandWindow(IMainEvaluator* evaluator) override
    {
        auto* main = static_cast<TMainEvaluator*>(evaluator);
        ShowEvalText(main ? main->Eval() : script::MainEvaluator());
    }

private:
    std::unique_ptr<repository::TIBaseRPSLoader> m_store;
};

// The debugger's Find and Find Next ask in the object layer's find window,
// the one the grids search with, and tell its not-found notice.
void InstallDebuggerFind()
{
    EvalFindService() = {
        [](std::string& text) {
            objects::TfmFindLine& window = objects::EnsureFindLine();
            // The debugger always searches the lines downwards.
            window.rgDirection->SetEnabled(false);
            window.rgOrigin->SetEnabled(false);
            if (window.ShowModal() != platform::ui::mrOk)
                return false;
            text = window.Text();
            return true;
        },
        [](const std::string&) { objects::ShowTextNotFound(false); },
        [] { return objects::EnsureFindLine().Text(); },
    };
}

// MSGBOX: a modal box with the stop icon and OK that the script waits on.
class TWindowMessageBox : public ISysMessageBox
{
public:
    void ShowMessage(const std::string& text, const std::string& caption) override
    {
        platform::ui::TDialogService::MessageBox(text, caption, platform::ui::MB_OK | platform::ui::MB_ICONERROR);
    }
};

TWindowMessageBox g_messageBox;

} // namespace

std::unique_ptr<core::IScriptHost> NewScriptHost() { return std::make_unique<TScriptHost>(); }

void RegisterServices()
{
    static bool registered = false;
    if (!registered) {
        platform::ui::RegisterUiClasses();
        registered = true;
    }
    StartApplicationScript();
    core::ShellServices().Script = NewScriptHost();
    // Scripts run with windows: Alt+D and Alt+B are read from the keyboard
    // until the main window turns the poll off.
    EvalPollKeys = PollBreakKeys;
    // The object layer's frames and the explorer, reached from the main
    // window's explorer service.
    objects::RegisterObjectLayer();
    objects::RegisterExplorer();
    InstallDebuggerFind();
    SetSysMessageBox(&g_messageBox);
    RegisterDesignerServices();
    RegisterReportServices();
    RegisterInspectorServices();
    core::RegisterSQLErrorWindow();
}

void UnregisterServices()
{
    core::ResetShellServices();
    SetSysMessageBox(nullptr);
    EvalPollKeys = nullptr;
    StopEvalDebugger();
    delete fmEvalDebugger;
    StopApplicationScript();
}

} // namespace orv::app
