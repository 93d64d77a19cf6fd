#pragma once

#include "script/bindings/KsWindowBindings.h"
#include "script/SystemEval.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orv::platform::db {
class TIBTransaction;
}

namespace orv::script {

class TKsTransaction;

// The application's evaluator: its default class is "KestrinSysLib".
class TKestrinEval : public TSystemEval
{
    ORV_CLASS(TKestrinEval, TSystemEval)

public:
    explicit TKestrinEval(TEvalObjVMT* vmt = nullptr, TSystemEval* parent = nullptr);
    ~TKestrinEval() override;

    // The session's script transaction as scripts see it ("_TRANSACTION").
    std::unique_ptr<TKsTransaction> UserTransaction;
};

// "KestrinSysLib": the SYSTEM library and INTTOSTR, DATAMANAGER, VISIBLE.
class TKestrinEvalVMT : public TSystemEvalVMT
{
public:
    explicit TKestrinEvalVMT(const std::string& name = "KestrinSysLib");
    std::unique_ptr<TEvalObjVMT> NewSame(const std::string& name) const override;
    void AddMembers() override;
};

// Variable sets of object names: name -> object id, and name -> title.
class TObjectNameSpace : public TPrivateVariables
{
    ORV_CLASS(TObjectNameSpace, TPrivateVariables)
};

class TObjectTitles : public TPrivateVariables
{
    ORV_CLASS(TObjectTitles, TPrivateVariables)
};

class TObjectNameSpaceVMT : public TPrivateVariablesVMT
{
public:
    explicit TObjectNameSpaceVMT(const std::string& name = "ObjectNameSpace");
    std::unique_ptr<TEvalObjVMT> NewSame(const std::string& name) const override;
    // CREATE("ObjectNameSpace", folder id or root name space name).
    TNativeObject* CreateInstance(TSystemEval* eval, TEvalObject* obj, TEvalFuncArgs* args,
                                  TEvalState* state) override;
};

class TObjectTitlesVMT : public TPrivateVariablesVMT
{
public:
    explicit TObjectTitlesVMT(const std::string& name = "ObjectTitles");
    std::unique_ptr<TEvalObjVMT> NewSame(const std::string& name) const override;
    // CREATE("ObjectTitles", folder id).
    TNativeObject* CreateInstance(TSystemEval* eval, TEvalObject* obj, TEvalFuncArgs* args,
                                  TEvalState* state) override;
};

// What the data manager window offers scripts; the data exchange fills it
// in when it starts. Until then every member reports that the data manager
// is not available.
class IDataManagerScript
{
public:
    virtual ~IDataManagerScript() = default;
    // The one data manager window, created first as an application form.
    virtual TNativeObject* Window() = 0;
    // Limits: (table name, SQL condition) pairs, added in order.
    virtual std::string ExportData(int id, const std::vector<std::pair<std::string, std::string>>& limits,
                                   bool withObjects, bool withGroups) = 0;
    virtual void OpenDataFile(const std::string& fileName) = 0;
    virtual bool EnsureDataFile() = 0;
    virtual void SaveDataFile() = 0;
    virtual void CloseDataFile() = 0;
    // A script runs with its author's rights: the file is imported as a
    // trusted configuration (trigger texts and script classes it brings
    // are applied and logged), without a question.
    virtual void ImportData() = 0;
    virtual std::string TargetDatabase() = 0;
    // "" selects none; a GUID of no linked database raises "DataBase not found.".
    virtual void SetTargetDatabase(const std::string& guid) = 0;
};
std::unique_ptr<IDataManagerScript>& DataManagerScript();
inline constexpr const char* DataManagerNotAvailable = "The data manager is not available";

class TKSDataManagerVMT : public TKSFormVMT
{
public:
    explicit TKSDataManagerVMT(const std::string& name = "DataManager");
    std::unique_ptr<TEvalObjVMT> NewSame(const std::string& name) const override;
    void AddMembers() override;
};

// Registers "KestrinSysLib", "ObjectNameSpace", "ObjectTitles", "DataManager".
void RegisterApplicationClasses();

// Starts the engine with every class the application offers scripts: the
// engine's own, the SYSTEM library, the bindings of components, windows and
// data, and the application classes. The program calls it once at start-up.
void StartApplicationScript();
// Frees what scripts created and still hold, then stops the engine.
void StopApplicationScript();

// What the main window hands the main evaluator.
struct TMainEvaluatorSetup
{
    platform::db::TIBTransaction* UserTransaction = nullptr;  // "_TRANSACTION"
    TNativeObject* Language = nullptr;                       // "LANGUAGE"
    TNativeObject* MainForm = nullptr;                       // "MAINFORM"
    // "Import"(file name): true when the file existed and was imported.
    std::function<bool(const std::string& fileName)> Import;
};

// Creates the main evaluator from the script class "SysLib" (loaded from
// the class store), declares "_TRANSACTION", "LANGUAGE" and "MAINFORM"
// read-only, adds "Import" to its class and makes it MainEvaluator() until
// it is freed. The class's constructor is not run here.
std::unique_ptr<TKestrinEval> CreateMainEvaluator(const TMainEvaluatorSetup& setup);

} // namespace orv::script
