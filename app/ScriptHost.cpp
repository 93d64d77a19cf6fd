#include "app/ScriptHost.h"

#include "repository/IBaseRPSLoader.h"
#include "script/EvalClassLoader.h"
#include "script/EvalCollections.h"
#include "script/EvalValue.h"
#include "script/EvalVariables.h"
#include "script/SysLib.h"
#include "script/SystemEval.h"

#include "platform/base/Exception.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Registration.h"

namespace orv::app {

using namespace orv::script;
using orv::core::IMainEvaluator;
using orv::platform::component::TObject;

namespace {

class TMainEvaluator : public IMainEvaluator
{
public:
    explicit TMainEvaluator(std::unique_ptr<TSystemEval> eval) : m_eval(std::move(eval))
    {
        script::MainEvaluator() = m_eval.get();
    }
    ~TMainEvaluator() override
    {
        if (script::MainEvaluator() == m_eval.get())
            script::MainEvaluator() = nullptr;
    }
    void CallConstructor() override { m_eval->CallConstructor(m_eval.get(), nullptr, nullptr); }
    TSystemEval* Eval() const { return m_eval.get(); }

private:
    std::unique_ptr<TSystemEval> m_eval;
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
        // The engine's own evaluator class is not a registry entry.
        TEvalObjVMT* vmt = className == "SystemEval" ? SystemEvalVMT() : FindEvalClass(className);
        auto eval = std::make_unique<TSystemEval>(vmt);
        // The transaction has no script class yet: the variable is declared
        // (scripts test it) and holds nothing until its binding exists.
        static_cast<void>(transaction);
        const std::pair<const char*, TObject*> declared[] = {
            {"_TRANSACTION", nullptr}, {"LANGUAGE", language}, {"MAINFORM", mainForm}};
        for (const auto& [name, object] : declared) {
            eval->DeclareObject(name, object);
            if (TEvalVariable* v = eval->Variables.Find(name))
                v->ReadOnly = true;
        }
        vmt->AddMethod("Import", [importFile](TEvalFuncArgs& args, TEvalCallInfo&, TEvalValue& result) {
            result = TEvalValue::FromBool(importFile(args.Count() > 0 ? args.AsString(0) : std::string()));
        });
        return std::make_unique<TMainEvaluator>(std::move(eval));
    }

    void CreateDebugger() override {}

    void ShowCommandWindow(IMainEvaluator*) override
    {
        platform::ui::TDialogService::MessageDlg("The command window is not available in this build.",
                                                 platform::ui::mtInformation, platform::ui::Btn(platform::ui::mbOK));
    }

private:
    std::unique_ptr<repository::TIBaseRPSLoader> m_store;
};

} // namespace

std::unique_ptr<core::IScriptHost> NewScriptHost() { return std::make_unique<TScriptHost>(); }

void RegisterServices()
{
    static bool registered = false;
    if (!registered) {
        platform::ui::RegisterUiClasses();
        EvalEngineStart();
        RegisterSysLib();
        registered = true;
    }
    core::ShellServices().Script = NewScriptHost();
}

} // namespace orv::app
