/*
 * Binds the application's own classes to the script engine. "KestrinSysLib" adds INTTOSTR,
 * DATAMANAGER and VISIBLE. "ObjectNameSpace" and "ObjectTitles" are variable sets filled from the
 * object-name tables through the session's shared read statement. "DataManager" is a form class
 * whose methods forward to the IDataManagerScript host held in DataManagerScript().
 * StartApplicationScript starts the engine and registers every binding, and StopApplicationScript
 * frees script-created instances before shutting it down. CreateMainEvaluator builds the evaluator
 * from "SysLib", declares its read-only objects, adds "Import" and records it as MainEvaluator(),
 * which the destructor clears.
 */
#include "script/bindings/KestrinEval.h"

#include "script/bindings/KsDataBindings.h"
#include "script/bindings/KsDbComponents.h"
#include "script/EvalClassLoader.h"
#include "script/SysLib.h"
#include "core/Tdm.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

#include <cmath>

namespace orv::script {

using platform::base::Exception;

ORV_IMPLEMENT_CLASS_NO_PROPS(TKestrinEval, TSystemEval)
ORV_IMPLEMENT_CLASS_NO_PROPS(TObjectNameSpace, TPrivateVariables)
ORV_IMPLEMENT_CLASS_NO_PROPS(TObjectTitles, TPrivateVariables)

TKestrinEval::TKestrinEval(TEvalObjVMT* vmt, TSystemEval* parent)
    : TSystemEval(vmt ? vmt : FindRegisteredClass("KestrinSysLib"), parent)
{
}

TKestrinEval::~TKestrinEval()
{
    // The global is cleared only when this object is the registered main evaluator, so freeing any
    // other evaluator leaves MainEvaluator() untouched.
    if (MainEvaluator() == this)
        MainEvaluator() = nullptr;
}

std::unique_ptr<IDataManagerScript>& DataManagerScript()
{
    // Function-local static: one host slot for the process, empty until a host is stored in it.
    static std::unique_ptr<IDataManagerScript> host;
    return host;
}

namespace {

IDataManagerScript& DataManager()
{
    // Every data manager member goes through here, so until a host is stored each one raises
    // DataManagerNotAvailable instead of dereferencing an empty pointer.
    if (!DataManagerScript())
        throw Exception(DataManagerNotAvailable);
    return *DataManagerScript();
}

core::Tdm& Session()
{
    // Both the session object and its database must exist, because the name reads use its qeRead
    // statement and trRead transaction.
    if (!core::dm || !core::dm->DB)
        throw Exception("The session is not connected");
    return *core::dm;
}

// Runs the session's shared read statement over text and hands each row to
// take; the statement is closed again whatever happens.
template <class Bind, class Take>
void ReadNames(const std::string& text, Bind bind, Take take)
{
    core::Tdm& session = Session();
    platform::db::TIBSQL& q = *session.qeRead;
    // Local guard whose destructor closes q when ReadNames returns or when bind, ExecQuery or take
    // throws, so the shared statement is not left open.
    struct CloseAfter
    {
        platform::db::TIBSQL& q;
        ~CloseAfter() { q.Close(); }
    } closeAfter{q};
    // Closes any result an earlier user left open before the SQL text is replaced.
    q.Close();
    // The read transaction is started only when needed and is not committed here, so it stays open
    // for later reads.
    if (!session.trRead->InTransaction())
        session.trRead->StartTransaction();
    q.SetSQL(text);
    bind(q);
    q.ExecQuery();
    for (; !q.Eof(); q.Next())
        take(q);
}

} // namespace

// --- "KestrinSysLib"

TKestrinEvalVMT::TKestrinEvalVMT(const std::string& name) : TSystemEvalVMT(name)
{
    // Ties the script class to TKestrinEval as its native type.
    NativeClass = TKestrinEval::StaticClass();
}

std::unique_ptr<TEvalObjVMT> TKestrinEvalVMT::NewSame(const std::string& name) const
{
    return std::make_unique<TKestrinEvalVMT>(name);
}

void TKestrinEvalVMT::AddMembers()
{
    TSystemEvalVMT::AddMembers();
    AddMethod("INTTOSTR", [](TEvalFuncArgs& args, TEvalCallInfo&, TEvalValue& result) {
        // The value is rounded first, then NaN, infinities and magnitudes above 9.2e18 are
        // rejected; this keeps the cast below inside the long long range, whose limit is about
        // 9.22e18. For example, 1e19 raises IntegerRange.
        double n = EvalRound(syslib::FloatArg(args, 0));
        if (!std::isfinite(n) || std::fabs(n) > 9.2e18)
            throw E_Eval(Fmt(syslib::IntegerRange, EvalNumberToText(n)));
        result = TEvalValue::FromString(std::to_string(static_cast<long long>(n)));
    });
    AddCommonProperty("DATAMANAGER", [](TCustomEvalObject*, TNativeObject*, TEvalValue& result) {
        // Going through DataManager() makes the property raise the not-available error when no
        // host is set.
        TNativeObject* window = DataManager().Window();
        result = TEvalValue::FromObjectRef(window, FindRegisteredClass("DataManager"));
    });
    AddCommonProperty(
        "VISIBLE",
        [](TCustomEvalObject*, TNativeObject*, TEvalValue& result) {
            platform::ui::TCustomForm* main = platform::ui::Application().MainForm();
            // False while there is no main form.
            result = TEvalValue::FromBool(main && main->Visible());
        },
        [](TCustomEvalObject*, TNativeObject*, const TEvalValue& value) {
            TEvalValue v = value;
            // A dereferenced copy lets a variable reference be read as its target; after that only
            // a logical value is accepted.
            EvalDeref(v);
            if (v.Type != evLogical)
                throw E_Eval(msg::CannotReplace);
            // With no main form the assignment does nothing.
            if (platform::ui::TCustomForm* main = platform::ui::Application().MainForm()) {
                if (v.Logical)
                    main->Show();
                else
                    main->Hide();
            }
        });
}

// --- "ObjectNameSpace" and "ObjectTitles"

TObjectNameSpaceVMT::TObjectNameSpaceVMT(const std::string& name) : TPrivateVariablesVMT(name)
{
    NativeClass = TObjectNameSpace::StaticClass();
}

std::unique_ptr<TEvalObjVMT> TObjectNameSpaceVMT::NewSame(const std::string& name) const
{
    return std::make_unique<TObjectNameSpaceVMT>(name);
}

TNativeObject* TObjectNameSpaceVMT::CreateInstance(TSystemEval*, TEvalObject*, TEvalFuncArgs* args, TEvalState*)
{
    TEvalFuncArgs none;
    TEvalFuncArgs& a = args ? *args : none;
    const TEvalValue& key = syslib::ArgValue(a, 1);
    std::string text =
        "select O.RealID, N.NAME from KSN$ObjNameGroup G left outer join KSN$ObjName N on G.ID = N.GroupID "
        "left outer join KSN$OBJ O on N.ObjID=O.ID where \r\n";
    std::string name;
    int gid = 0;
    // A number selects the folder by its GID; any other value is read as a string and selects a
    // root name space, one with GID 0, by name.
    if (key.Type == evNumber) {
        gid = syslib::IntArg(a, 1);
        text += "G.GID=:GID";
    } else {
        name = syslib::StrArg(a, 1);
        text += "G.GID=0 and G.Name=:Name";
    }
    // The set is held by unique_ptr until it is released, so an exception during the query frees
    // it.
    auto set = std::make_unique<TObjectNameSpace>();
    ReadNames(
        text,
        [&](platform::db::TIBSQL& q) {
            if (key.Type == evNumber)
                q.ParamByName("GID").SetAsInteger(gid);
            else
                q.ParamByName("NAME").SetAsString(name);
        },
        [&](platform::db::TIBSQL& q) {
            std::string n = q.FieldByName("NAME").AsString();
            // The outer joins can produce rows with an empty NAME, and those rows are skipped;
            // each other name becomes a variable holding REALID as a number.
            if (!n.empty())
                set->AddVariable(n)->Cell() = TEvalValue::FromNumber(q.FieldByName("REALID").AsDouble());
        });
    // Recorded for FreeScriptInstances before ownership passes to the engine through release.
    WatchScriptInstance(set.get());
    return set.release();
}

TObjectTitlesVMT::TObjectTitlesVMT(const std::string& name) : TPrivateVariablesVMT(name)
{
    NativeClass = TObjectTitles::StaticClass();
}

std::unique_ptr<TEvalObjVMT> TObjectTitlesVMT::NewSame(const std::string& name) const
{
    return std::make_unique<TObjectTitlesVMT>(name);
}

TNativeObject* TObjectTitlesVMT::CreateInstance(TSystemEval*, TEvalObject*, TEvalFuncArgs* args, TEvalState*)
{
    TEvalFuncArgs none;
    TEvalFuncArgs& a = args ? *args : none;
    int group = syslib::IntArg(a, 1);
    // The session's language ID is written into the SQL text, so titles come in that language,
    // while the group is bound as :GID; Session() throws here, before any query runs, when no
    // session is connected.
    std::string text = "select N.NAME, (select TITLE from KSN$TRANSLATE where OBJID=O.ID and LangID=" +
                       std::to_string(Session().Lang().ID()) + ") TITLE" + " from KSN$OBJ O" +
                       " left outer join KSN$ObjName N on O.GID = N.GroupID" + " where O.ID = N.ObjID and O.GID=:GID";
    auto set = std::make_unique<TObjectTitles>();
    ReadNames(
        text, [&](platform::db::TIBSQL& q) { q.ParamByName("GID").SetAsInteger(group); },
        [&](platform::db::TIBSQL& q) {
            std::string n = q.FieldByName("NAME").AsString();
            if (!n.empty())
                set->AddVariable(n)->Cell() = TEvalValue::FromString(q.FieldByName("TITLE").AsString());
        });
    WatchScriptInstance(set.get());
    return set.release();
}

// --- "DataManager"

TKSDataManagerVMT::TKSDataManagerVMT(const std::string& name) : TKSFormVMT(name) {}

std::unique_ptr<TEvalObjVMT> TKSDataManagerVMT::NewSame(const std::string& name) const
{
    return std::make_unique<TKSDataManagerVMT>(name);
}

void TKSDataManagerVMT::AddMembers()
{
    TKSFormVMT::AddMembers();
    AddMethod("ExportData", [](TEvalFuncArgs& args, TEvalCallInfo&, TEvalValue& result) {
        // Arguments: 0 the id, 1 an optional array of [table, condition] pairs, 2 and 3 optional
        // flags.
        int id = syslib::IntArg(args, 0);
        std::vector<std::pair<std::string, std::string>> limits;
        // A null second argument means no limits; otherwise each element must itself be an array
        // whose items 0 and 1 are the table name and the condition, kept in order.
        if (args.ArgType(1) != evNull) {
            std::shared_ptr<TEvalArray> list = args.AsArray(1);
            for (int i = 0; i < list->Count(); ++i) {
                std::shared_ptr<TEvalArray> pair = list->AsArray(i);
                limits.emplace_back(pair->AsString(0), pair->AsString(1));
            }
        }
        // Omitted flags default to true, so ExportData(5) exports with both objects and groups.
        bool withObjects = args.ArgType(2) == evNull ? true : args.AsBoolean(2);
        bool withGroups = args.ArgType(3) == evNull ? true : args.AsBoolean(3);
        result = TEvalValue::FromString(DataManager().ExportData(id, limits, withObjects, withGroups));
    });
    AddMethod("InitFile", [](TEvalFuncArgs& args, TEvalCallInfo&, TEvalValue& result) {
        // Without a file name the result of EnsureDataFile is returned; with one, OpenDataFile
        // runs and true is returned, because failures reach the script as exceptions.
        if (args.ArgType(0) == evNull) {
            result = TEvalValue::FromBool(DataManager().EnsureDataFile());
            return;
        }
        std::string fileName = syslib::StrArg(args, 0);
        DataManager().OpenDataFile(fileName);
        result = TEvalValue::FromBool(true);
    });
    AddMethod("SaveFile", [](TEvalFuncArgs&, TEvalCallInfo&, TEvalValue& result) {
        // The result is cleared before the call, so the script receives an empty value.
        result = TEvalValue();
        DataManager().SaveDataFile();
    });
    AddMethod("CloseFile", [](TEvalFuncArgs&, TEvalCallInfo&, TEvalValue& result) {
        result = TEvalValue();
        DataManager().CloseDataFile();
    });
    AddMethod("ImportData", [](TEvalFuncArgs&, TEvalCallInfo&, TEvalValue& result) {
        result = TEvalValue();
        DataManager().ImportData();
    });
    // LimitDB reads and writes the host's target database GUID.
    AddStringProperty(
        "LimitDB", [](TNativeObject*) { return DataManager().TargetDatabase(); },
        [](TNativeObject*, std::string guid) { DataManager().SetTargetDatabase(guid); });
}

void RegisterApplicationClasses()
{
    TEvalObjVMT::Create<TKestrinEvalVMT>();
    TEvalObjVMT::Create<TObjectNameSpaceVMT>();
    TEvalObjVMT::Create<TObjectTitlesVMT>();
    TEvalObjVMT::Create<TKSDataManagerVMT>();
}

void StartApplicationScript()
{
    // The engine is started before any class is registered, and the application classes are
    // registered last, after the library and the bindings.
    EvalEngineStart();
    RegisterSysLib();
    RegisterClassBindings();
    RegisterWindowBindings();
    RegisterDataBindings();
    RegisterApplicationClasses();
}

void StopApplicationScript()
{
    // Script instances are freed while the engine is still running.
    FreeScriptInstances();
    EvalEngineShutdown();
}

std::unique_ptr<TKestrinEval> CreateMainEvaluator(const TMainEvaluatorSetup& setup)
{
    TEvalObjVMT* vmt = FindEvalClass("SysLib");
    // The "SysLib" script class must derive from a system-evaluator class; any other class is
    // refused with ExpectedFound.
    if (!dynamic_cast<TSystemEvalVMT*>(vmt))
        throw E_Eval(Fmt(msg::ExpectedFound, "KestrinSysLib", vmt->Name));
    auto eval = std::make_unique<TKestrinEval>(vmt);
    // The session transaction is wrapped only when one is supplied; otherwise "_TRANSACTION" stays
    // undeclared.
    if (setup.UserTransaction)
        eval->UserTransaction = std::make_unique<TKsTransaction>(nullptr, setup.UserTransaction);
    const std::pair<const char*, TNativeObject*> declared[] = {
        {"_TRANSACTION", eval->UserTransaction.get()},
        {"LANGUAGE", setup.Language},
        {"MAINFORM", setup.MainForm},
    };
    for (auto [name, obj] : declared) {
        // A missing one stays undeclared: CREATE("SQL") then makes a
        // statement without transaction instead of failing.
        if (!obj)
            continue;
        eval->DeclareObject(name, obj);
        // Read-only so scripts cannot reassign these names.
        eval->Variables.Find(name)->ReadOnly = true;
    }
    // The callback is copied into the lambda so it outlives setup; an empty callback makes Import
    // return false.
    std::function<bool(const std::string&)> import = setup.Import;
    // The method is added to the class object vmt, which the evaluator uses as its class.
    vmt->AddMethod("Import", [import](TEvalFuncArgs& args, TEvalCallInfo&, TEvalValue& result) {
        TEvalValue name = syslib::ArgValue(args, 0);
        result = TEvalValue::FromBool(import && import(EvalToDisplay(name)));
    });
    // Recorded only after the declarations succeed; the destructor clears it again.
    MainEvaluator() = eval.get();
    return eval;
}

} // namespace orv::script
