/*
 * Binds the account detail window to the script class "Detail". Its methods and properties read
 * and write the detail frame's query (work date, account and object path) and re-read the list
 * when it is open. Its dynamic members are the columns of the list's current row. These exist only
 * while the list's data set is active, and writing to them always fails. Instances come from the
 * forms registry, which finds the open detail window or creates one.
 */
#include "accounting/DetailScript.h"

#include "accounting/TfmDetail.h"
#include "core/TFormsControl.h"
#include "platform/base/Exception.h"
#include "platform/base/FormatText.h"
#include "platform/base/Text.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/ui/Label.h"
#include "script/EvalCollections.h"
#include "script/EvalValue.h"
#include "script/SysLib.h"
#include "script/SystemEval.h"
#include "script/EvalVariables.h"

namespace orv::accounting {

using namespace orv::script;
using platform::component::ObjectAs;

namespace {

TfmDetail& DetailOf(TNativeObject* instance)
{
    // Every binding goes through here, so calling a member on an object that is not a detail
    // window raises an error instead of using the wrong type.
    auto* w = ObjectAs<TfmDetail>(instance);
    if (!w)
        throw platform::base::Exception("Invalid class typecast");
    return *w;
}

// The frame's work date; the list is read again when it is open. Only this
// window's date moves: the ledger's date is the calendar's business.
void SetDate(TfmDetail& w, double date)
{
    TfrAccountDetail& f = *w.AccDetail;
    // The frame's current ledger, Query.RID, is passed on unchanged.
    f.SetWorkDate(f.Query.RID, date);
    w.lbDate->SetCaption(platform::base::DateToStr(date));
}

// A changed account or path takes effect at once in an open list.
void Reread(TfmDetail& w)
{
    if (w.AccDetail->tb->Active())
        w.AccDetail->RefreshData();
}

} // namespace

TFormDetailVMT::TFormDetailVMT(const std::string& name, const TEvalNativeClass* nativeClass,
                               TEvalInstanceFactory instanceClass)
    : TKSFormVMT(name, nativeClass ? nativeClass : TfmDetail::StaticClass(), instanceClass)
{
    // The dynamic members are the current row's columns, not the controls.
    EngineValueMembers = false;
}

std::unique_ptr<TEvalObjVMT> TFormDetailVMT::NewSame(const std::string& name) const
{
    return std::make_unique<TFormDetailVMT>(name, NativeClass, InstanceClass);
}

TNativeObject* TFormDetailVMT::CreateInstance(TSystemEval*, TEvalObject*, TEvalFuncArgs*, TEvalState*)
{
    // Without a window registry no instance can be made, so creation throws rather than returning
    // null.
    if (!core::FormsControl())
        throw platform::base::Exception("No window registry");
    return core::FormsControl()->FindOrCreateForm<TfmDetail>();
}

void TFormDetailVMT::AddMembers()
{
    TKSFormVMT::AddMembers();
    AddMethod("Date", [](TEvalFuncArgs& args, TEvalCallInfo& info, TEvalValue& result) {
        TfmDetail& w = DetailOf(info.Instance);
        // With no argument, a null one, or one whose type is 0, the method only reads. Either way
        // it returns the date after any change.
        if (args.Count() > 0) {
            const TEvalValue& v = syslib::ArgValue(args, 0);
            if (v.Type != evNull && v.Type != 0)
                SetDate(w, args.AsDate(0));
        }
        result = TEvalValue::FromDate(w.AccDetail->Query.Date);
    });
    AddMethod("RunSelect", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
        TfmDetail& w = DetailOf(info.Instance);
        // Any target from an earlier select is dropped first, so a call without a usable X leaves
        // none.
        EvalClear(w.SelectTarget);
        // "X" as the calling script sees it: the object OK tells.
        TEvalVariable* x = info.Evaluator ? info.Evaluator->FindVariable("X", info.State, info.Evaluator) : nullptr;
        platform::ui::TCustomForm* caller = nullptr;
        if (x) {
            TEvalValue v;
            x->GetValue(info.Evaluator, nullptr, v);
            EvalDeref(v);
            // X may hold an object or a reference to a native one. Either becomes the select
            // target, but only a form becomes the caller; any other value leaves the target empty.
            if (v.Type == evObject && v.Object()) {
                caller = ObjectAs<platform::ui::TCustomForm>(v.Object()->Instance());
                w.SelectTarget = std::move(v);
            } else if (v.Type == evObjectRef && v.Native && v.Vmt) {
                caller = ObjectAs<platform::ui::TCustomForm>(v.Native);
                w.SelectTarget = std::move(v);
            }
        }
        w.ShowSelect();
        w.SetCallerForm(caller);
        // The method itself returns an empty value.
        result = TEvalValue();
    });
    // As a property, Date uses the same setter as the method, so both move only this window's
    // date.
    AddDateTimeProperty(
        "Date", [](TNativeObject* inst) { return static_cast<double>(DetailOf(inst).AccDetail->Query.Date); },
        [](TNativeObject* inst, double date) { SetDate(DetailOf(inst), date); });
    AddCommonProperty(
        "OnOk",
        [](TCustomEvalObject*, TNativeObject* inst, TEvalValue& result) { EvalCopy(DetailOf(inst).OnOkValue, result); },
        [](TCustomEvalObject*, TNativeObject* inst, const TEvalValue& value) {
            EvalCopy(value, DetailOf(inst).OnOkValue);
        });
    // Setting Account or an ObjN changes the query field and re-reads the list at once when it is
    // open.
    AddIntegerProperty(
        "Account", [](TNativeObject* inst) { return DetailOf(inst).AccDetail->Query.ACCN; },
        [](TNativeObject* inst, int id) {
            TfmDetail& w = DetailOf(inst);
            w.AccDetail->Query.ACCN = id;
            Reread(w);
        });
    // Obj1..Obj3 map to Query.Obj[0..2]. The level is captured by value, so each property keeps
    // its own slot.
    for (int level = 0; level < 3; ++level)
        AddIntegerProperty(
            "Obj" + std::to_string(level + 1),
            [level](TNativeObject* inst) { return DetailOf(inst).AccDetail->Query.Obj[level]; },
            [level](TNativeObject* inst, int id) {
                TfmDetail& w = DetailOf(inst);
                w.AccDetail->Query.Obj[level] = id;
                Reread(w);
            });
}

int TFormDetailVMT::IndexOfMember(TNativeObject* instance, const std::string& name)
{
    auto* w = ObjectAs<TfmDetail>(instance);
    // While the list is closed no name is a member, so the columns exist for scripts only while it
    // is open.
    if (!w || !w->AccDetail->tb->Active())
        return -1;
    platform::data::TIBDataSet& tb = *w->AccDetail->tb;
    // Names match without regard to case, and the first matching column wins.
    for (int i = 0; i < tb.FieldCount(); ++i)
        if (platform::base::SameText(tb.Fields(i)->FieldName(), name))
            return i;
    return -1;
}

void TFormDetailVMT::GetMemberVariant(TNativeObject* instance, int index, TVariant& result)
{
    platform::data::TIBDataSet& tb = *DetailOf(instance).AccDetail->tb;
    if (!tb.Active() || index >= tb.FieldCount())
        throw E_Eval(msg::CannotExtract);
    // On an empty list every existing column reads as an empty value.
    result = tb.IsEmpty() ? TVariant() : tb.Fields(index)->Value();
}

void TFormDetailVMT::SetMemberVariant(TNativeObject* instance, int index, const TVariant&)
{
    // The list shows balances the ledger computes; a script changes them
    // through postings, never through the list.
    platform::data::TIBDataSet& tb = *DetailOf(instance).AccDetail->tb;
    // The error names the column when it still exists; otherwise it carries an empty name.
    const std::string name = tb.Active() && index < tb.FieldCount() ? tb.Fields(index)->FieldName() : "";
    throw E_Eval(Fmt(msg::ReadOnly, name));
}

void RegisterDetailScriptClass()
{
    // The engine keeps its classes until it stops.
    if (!FindRegisteredClass("Detail"))
        TEvalObjVMT::Create<TFormDetailVMT>("Detail");
}

} // namespace orv::accounting
