// The script class "Explorer": record navigation and editing of the
// explorer's main data set, opening objects, printing, and the current
// record's fields as plain names of the explorer object.
#include "objects/explorer/ExplorerScript.h"

#include "objects/TExplTabContainer.h"
#include "objects/ViewConfiguration.h"
#include "objects/explorer/Explorer.h"
#include "objects/explorer/TfmExplorer.h"

#include "core/TFormsControl.h"
#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Menus.h"
#include "script/EvalClassLoader.h"
#include "script/EvalCollections.h"
#include "script/EvalValue.h"
#include "script/EvalVariables.h"
#include "script/SysLib.h"
#include "script/bindings/KsDbComponents.h"

namespace orv::objects {

using namespace orv::script;
using platform::component::ObjectAs;

namespace {

// Turns a script instance into its explorer window. Any object that is not a TfmExplorer throws,
// so each method below can work on a reference and never checks for null.
TfmExplorer& ExplorerOf(TNativeObject* instance)
{
    auto* e = ObjectAs<TfmExplorer>(instance);
    if (!e)
        throw platform::base::Exception("Invalid class typecast");
    return *e;
}

// The call's instance is the script object the method was called on.
TfmExplorer& ExplorerOf(TEvalCallInfo& info) { return ExplorerOf(info.Instance); }

// An argument counts as missing when fewer than n+1 were passed, or when its value has the null
// type or type 0. For example, Delete() and Delete(null) both pass false.
bool Missing(TEvalFuncArgs& args, int n)
{
    if (n >= args.Count())
        return true;
    const TEvalValue& v = syslib::ArgValue(args, n);
    return v.Type == evNull || v.Type == 0;
}

// Wraps the window as a script object reference, with the class table found for it, so a script
// can call these methods on what Insert, Edit or CreateNew return.
TEvalValue RefTo(TfmExplorer* e) { return TEvalValue::FromObjectRef(e, FindObjVMT(e)); }

} // namespace

// With no native class given, the explorer's own is used.
TKSExplorerVMT::TKSExplorerVMT(const std::string& name, const TEvalNativeClass* nativeClass,
                               TEvalInstanceFactory instanceClass)
    : TKSFormVMT(name, nativeClass ? nativeClass : TfmExplorer::StaticClass(), instanceClass)
{
    // The explorer's dynamic members are the current record's fields, not
    // its controls.
    EngineValueMembers = false;
}

// A copy made under another name keeps the same native class and instance factory.
std::unique_ptr<TEvalObjVMT> TKSExplorerVMT::NewSame(const std::string& name) const
{
    return std::make_unique<TKSExplorerVMT>(name, NativeClass, InstanceClass);
}

// The script's arguments are ignored. The registry is asked for an explorer, which it finds or
// creates, and the call throws when no registry exists.
TNativeObject* TKSExplorerVMT::CreateInstance(TSystemEval*, TEvalObject*, TEvalFuncArgs*, TEvalState*)
{
    if (!core::FormsControl())
        throw platform::base::Exception("No window registry");
    return core::FormsControl()->FindOrCreateForm<TfmExplorer>();
}

// The form's own members are registered first; the explorer's methods and properties are added
// after them.
void TKSExplorerVMT::AddMembers()
{
    TKSFormVMT::AddMembers();
    // The layout key is "DEFAULT" when no name is given, and the saved layout for that key is
    // loaded at once.
    AddMethod("InitSize", [](TEvalFuncArgs& args, TEvalCallInfo& info, TEvalValue& result) {
        result = TEvalValue();
        TfmExplorer& e = ExplorerOf(info);
        e.SetLayoutKey(Missing(args, 0) ? "DEFAULT" : args.AsString(0));
        e.LoadLayout();
    });
    // Registers a method that answers a test on the main data set. With no data set the answer is
    // true, so EOF, BOF and IsEmpty all read true before one exists.
    auto dataSetFlag = [this](const char* name, bool (*test)(platform::data::TDataSet&)) {
        AddMethod(name, [test](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
            platform::data::TDataSet* ds = ExplorerOf(info).SharedConf->MainDataSet;
            result = TEvalValue::FromBool(!ds || test(*ds));
        });
    };
    dataSetFlag("EOF", [](platform::data::TDataSet& ds) { return ds.Eof(); });
    dataSetFlag("BOF", [](platform::data::TDataSet& ds) { return ds.Bof(); });
    dataSetFlag("IsEmpty", [](platform::data::TDataSet& ds) { return ds.IsEmpty(); });
    // Insert and Edit return a reference to the window the record was opened in, which need not be
    // this one.
    AddMethod("Insert", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
        result = RefTo(ExplorerOf(info).OpenInsertRecord());
    });
    AddMethod("Edit", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
        result = RefTo(ExplorerOf(info).OpenEditRecord());
    });
    // Post and Cancel go the way of the edit pane's OK and Cancel, the cards' rows included.
    AddMethod("Post", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
        result = TEvalValue();
        ExplorerOf(info).PostEdit();
    });
    AddMethod("Cancel", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
        result = TEvalValue();
        ExplorerOf(info).CancelEdit();
    });
    // The flag is false when it is missing.
    AddMethod("Delete", [](TEvalFuncArgs& args, TEvalCallInfo& info, TEvalValue& result) {
        result = TEvalValue();
        ExplorerOf(info).DeleteCurrent(Missing(args, 0) ? false : args.AsBoolean(0));
    });
    // A nonzero id adds that folder as another top node of the tree; 0 rebuilds the tree from the
    // root.
    AddMethod("AddObj", [](TEvalFuncArgs& args, TEvalCallInfo& info, TEvalValue& result) {
        result = TEvalValue();
        ExplorerOf(info).SetRootGroup(args.AsInteger(0));
    });
    AddMethod("OpenObj", [](TEvalFuncArgs& args, TEvalCallInfo& info, TEvalValue& result) {
        result = TEvalValue();
        ExplorerOf(info).OpenObject(args.AsInteger(0));
    });
    // The registry gives an explorer, which then takes this window as its caller, along with this
    // window's ledger and date.
    AddMethod("CreateNew", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
        TfmExplorer& e = ExplorerOf(info);
        auto* made = core::FormsControl()->FindOrCreateForm<TfmExplorer>();
        made->SetCallerForm(&e);
        made->SetActiveDate(e.CurrentLedger(), e.CurrentDate());
        result = RefTo(made);
    });
    // With no name, the method acts as a click on the print button. With a name, it runs each
    // print entry of the shown view whose name matches, ignoring case. The ids are gathered before
    // any entry runs, and each is looked up again by id just before it runs.
    AddMethod("Print", [](TEvalFuncArgs& args, TEvalCallInfo& info, TEvalValue& result) {
        result = TEvalValue();
        TfmExplorer& e = ExplorerOf(info);
        if (Missing(args, 0)) {
            e.btPrint->Click();
            return;
        }
        const std::string name = platform::base::UpperCase(args.AsString(0));
        TViewConfiguration* view = e.SharedConf->FindView(e.SharedConf->ShownViewID);
        if (!view)
            return;
        std::vector<int> ids;
        for (int i = 0; i < view->Count(); ++i)
            if (TClassConfiguration* c = view->Items(i); c->ClassMode == cmPrint && platform::base::SameText(c->Name, name))
                ids.push_back(c->ViewClassID);
        for (int id : ids)
            if (TClassConfiguration* c = view->FindClass(id))
                e.RunPrintEntry(*c);
    });
    AddMethod("Date", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
        result = TEvalValue::FromDate(ExplorerOf(info).CurrentDate());
    });
    AddMethod("Browse", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
        result = TEvalValue();
        ExplorerOf(info).ViewSwitch();
    });
    // Returns whether the window was already visible. With views configured, the window asks to be
    // shown, asks for a filter reload unless editing, and switches the view. Without views, it is
    // simply shown.
    AddMethod("Show", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
        TfmExplorer& e = ExplorerOf(info);
        result = TEvalValue::FromBool(e.Visible());
        if (!e.SharedConf->Views.empty()) {
            e.RequestShow();
            if (!e.EditMode())
                e.RequestFilterReload();
            e.ViewSwitch();
        } else {
            e.Show();
        }
    });
    AddMethod("_AfterEdit", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
        result = TEvalValue();
        ExplorerOf(info).AfterEdit();
    });
    AddMethod("LoadTitles", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
        result = TEvalValue();
        TfmExplorer& e = ExplorerOf(info);
        if (e.ActiveContainer)
            e.ActiveContainer->LoadTitles();
    });
    // Null when the window has no filter screen.
    AddObjectProperty("PARAMS", [](TNativeObject* inst) -> TNativeObject* {
        TfmExplorer& e = ExplorerOf(inst);
        return e.FilterScreen ? e.FilterScreen->Variables() : nullptr;
    });
    // The statement is made on first use, owned by the window, with a script transaction over the
    // explorer's shared transaction. Its name lets later reads find it with FindComponent instead
    // of making another.
    AddObjectProperty("SQL", [](TNativeObject* inst) -> TNativeObject* {
        TfmExplorer& e = ExplorerOf(inst);
        // The scripts' view of the explorer's own statement and transaction.
        auto* sql = ObjectAs<TKsSQL>(e.FindComponent("ScriptSQL"));
        if (!sql) {
            auto* t = new TKsTransaction(&e, e.SharedConf->Transaction.get());
            sql = new TKsSQL(&e);
            sql->SetName("ScriptSQL");
            sql->SetTransaction(t);
        }
        return sql;
    });
}

// A name that is not a field of the current record, or an instance that is not an explorer, gives
// -1.
int TKSExplorerVMT::IndexOfMember(TNativeObject* instance, const std::string& name)
{
    auto* e = ObjectAs<TfmExplorer>(instance);
    return e ? e->FindFieldIndex(name) : -1;
}

// Reads the field at the index IndexOfMember returned.
void TKSExplorerVMT::GetMemberVariant(TNativeObject* instance, int index, TVariant& result)
{
    ExplorerOf(instance).GetFieldValue(index, result);
}

// Writes the field at that index.
void TKSExplorerVMT::SetMemberVariant(TNativeObject* instance, int index, const TVariant& value)
{
    ExplorerOf(instance).SetFieldValue(index, value);
}

// Registers the class table under the script name "Explorer".
void RegisterExplorerScriptClass() { TEvalObjVMT::Create<TKSExplorerVMT>("Explorer"); }

// Scripts sharing this explorer's variables see it under the name X.
void DeclareExplorerVariable(TfmExplorer& explorer)
{
    explorer.SharedConf->SharedVars->AddObjectRef("X", &explorer);
}

} // namespace orv::objects
