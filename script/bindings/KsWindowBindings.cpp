/*
 * Binds fonts, controls, window controls, forms and frames to script classes, each VMT cloning
 * itself with its native class through NewSame. CreateInstance decides who frees a new control.
 * The native instance of a script object of the class itself gets no owner or parent. Any other
 * control takes the window found through the PARENT variable as owner and parent and is watched as
 * a script instance. FindParent accepts PARENT either as a script object of a window-control class
 * or as a native reference. Forms add Close, ShowModal and _LockForm.
 */
#include "script/bindings/KsWindowBindings.h"

#include "script/EvalClassLoader.h"
#include "script/SysLib.h"
#include "core/TfmT2Def.h"
#include "platform/ui/Form.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Graphics.h"

namespace orv::script {

using platform::component::ObjectAs;
using platform::ui::TControl;
using platform::ui::TCustomForm;
using platform::ui::TWinControl;

TKSFontVMT::TKSFontVMT(const std::string& name) : TEvalObjVMT(name, platform::ui::TFont::StaticClass()) {}

std::unique_ptr<TEvalObjVMT> TKSFontVMT::NewSame(const std::string& name) const
{
    return std::make_unique<TKSFontVMT>(name);
}

TKSControlVMT::TKSControlVMT(const std::string& name, const TEvalNativeClass* nativeClass,
                             TEvalInstanceFactory instanceClass)
    : TKsComponentVMT(name, nativeClass ? nativeClass : TControl::StaticClass(), instanceClass)
{
}

std::unique_ptr<TEvalObjVMT> TKSControlVMT::NewSame(const std::string& name) const
{
    return std::make_unique<TKSControlVMT>(name, NativeClass, InstanceClass);
}

void TKSControlVMT::AddMembers()
{
    TKsComponentVMT::AddMembers();
    AddMethod("Show", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
        result = TEvalValue();
        // A form is shown through its own Show; any other control through TControl's; a
        // non-control instance is ignored.
        if (auto* form = ObjectAs<TCustomForm>(info.Instance))
            form->Show();
        else if (auto* c = ObjectAs<TControl>(info.Instance))
            c->Show();
    });
    AddMethod("Hide", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
        result = TEvalValue();
        if (auto* c = ObjectAs<TControl>(info.Instance))
            c->Hide();
    });
}

TWinControl* TKSControlVMT::FindParent(TSystemEval* eval, TEvalState* state, TCustomEvalObject* obj)
{
    // Gives null when there is no evaluator, no PARENT variable, or a value that is not a window
    // control.
    if (!eval)
        return nullptr;
    TEvalVariable* v = eval->FindVariable("PARENT", state, obj);
    if (!v)
        return nullptr;
    TEvalValue value;
    v->GetValue(obj, obj ? obj->Instance() : nullptr, value);
    EvalDeref(value);
    if (value.Type == evObject) {
        TEvalObject* o = value.Object();
        // A script object counts only when its class derives from the WinControl binding; its
        // native instance is then the parent.
        if (o && dynamic_cast<TKSWinControlVMT*>(o->Vmt))
            return ObjectAs<TWinControl>(o->GetInstance(eval, nullptr, state));
        return nullptr;
    }
    if (value.Type == evObjectRef)
        return ObjectAs<TWinControl>(value.Native);
    return nullptr;
}

TNativeObject* TKSControlVMT::CreateInstance(TSystemEval* eval, TEvalObject* obj, TEvalFuncArgs*, TEvalState* state)
{
    // A class whose native class cannot be created yields no instance.
    if (!NativeClass || !NativeClass->CanCreate())
        return nullptr;
    // Script objects of designed classes reach the native properties too.
    if (!PropertiesImported)
        ImportPublishedProperties();
    // True only for a script object of exactly this class, not of a class derived from it.
    if (obj && obj->Vmt == this) {
        // The script object frees its window itself: no owner and no parent
        // may free it first.
        auto* c = static_cast<TControl*>(NativeClass->CreateInstance(nullptr));
        try {
            ReadForm(c);
        } catch (...) {
            delete c;
            throw;
        }
        return c;
    }
    // The parent found is passed both as component owner and, below, as window parent.
    TWinControl* parent = FindParent(eval, state, obj);
    auto* c = static_cast<TControl*>(NativeClass->CreateInstance(parent));
    WatchScriptInstance(c);
    try {
        if (parent)
            c->SetParent(parent);
        ReadForm(c);
    } catch (...) {
        // The watch taken above is dropped before the control is deleted.
        ReleaseScriptInstance(c);
        delete c;
        throw;
    }
    return c;
}

TKSWinControlVMT::TKSWinControlVMT(const std::string& name, const TEvalNativeClass* nativeClass,
                                   TEvalInstanceFactory instanceClass)
    : TKSControlVMT(name, nativeClass ? nativeClass : TWinControl::StaticClass(), instanceClass)
{
}

std::unique_ptr<TEvalObjVMT> TKSWinControlVMT::NewSame(const std::string& name) const
{
    return std::make_unique<TKSWinControlVMT>(name, NativeClass, InstanceClass);
}

TKsScrollingWinControlVMT::TKsScrollingWinControlVMT(const std::string& name, const TEvalNativeClass* nativeClass,
                                                     TEvalInstanceFactory instanceClass)
    : TKSWinControlVMT(name, nativeClass ? nativeClass : TWinControl::StaticClass(), instanceClass)
{
}

std::unique_ptr<TEvalObjVMT> TKsScrollingWinControlVMT::NewSame(const std::string& name) const
{
    return std::make_unique<TKsScrollingWinControlVMT>(name, NativeClass, InstanceClass);
}

TKSFormVMT::TKSFormVMT(const std::string& name, const TEvalNativeClass* nativeClass,
                       TEvalInstanceFactory instanceClass)
    : TKsScrollingWinControlVMT(name, nativeClass ? nativeClass : platform::ui::TForm::StaticClass(), instanceClass)
{
}

std::unique_ptr<TEvalObjVMT> TKSFormVMT::NewSame(const std::string& name) const
{
    return std::make_unique<TKSFormVMT>(name, NativeClass, InstanceClass);
}

namespace {

TCustomForm& FormOf(TEvalCallInfo& info)
{
    auto* form = ObjectAs<TCustomForm>(info.Instance);
    if (!form)
        throw platform::base::Exception("Invalid class typecast");
    return *form;
}

} // namespace

void TKSFormVMT::AddMembers()
{
    TKsScrollingWinControlVMT::AddMembers();
    AddMethod("Close", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
        result = TEvalValue();
        FormOf(info).Close();
    });
    AddMethod("ShowModal", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
        result = TEvalValue::FromNumber(FormOf(info).ShowModal());
    });
    AddMethod("_LockForm", [](TEvalFuncArgs& args, TEvalCallInfo& info, TEvalValue& result) {
        const TEvalValue& arg = syslib::ArgValue(args, 0);
        TNativeObject* callerObj = nullptr;
        // The caller may be a script object, whose native instance is used, or a native reference;
        // any other type goes to CheckType.
        if (arg.Type == evObject)
            callerObj = arg.Object()->GetInstance(info.Evaluator, nullptr, info.State);
        else if (arg.Type == evObjectRef)
            callerObj = arg.Native;
        else
            args.CheckType(0, arg.Type, evObject);
        auto* caller = ObjectAs<TCustomForm>(callerObj);
        if (!caller)
            throw platform::base::Exception("Invalid class typecast");
        // Only a TfmT2Def instance takes the caller form; the result tells the script whether that
        // happened.
        auto* base = ObjectAs<core::TfmT2Def>(info.Instance);
        if (base)
            base->SetCallerForm(caller);
        result = TEvalValue::FromBool(base != nullptr);
    });
}

TKSFrameVMT::TKSFrameVMT(const std::string& name, const TEvalNativeClass* nativeClass,
                         TEvalInstanceFactory instanceClass)
    : TKsScrollingWinControlVMT(name, nativeClass ? nativeClass : platform::ui::TFrame::StaticClass(), instanceClass)
{
}

std::unique_ptr<TEvalObjVMT> TKSFrameVMT::NewSame(const std::string& name) const
{
    return std::make_unique<TKSFrameVMT>(name, NativeClass, InstanceClass);
}

void RegisterWindowBindings()
{
    TEvalObjVMT::Create<TKSFontVMT>("Font");
    TEvalObjVMT::Create<TKSControlVMT>("Control");
    TEvalObjVMT::Create<TKSWinControlVMT>("WinControl");
    TEvalObjVMT::Create<TKsScrollingWinControlVMT>("ScrollingWinControl");
    TEvalObjVMT::Create<TKSFormVMT>("Form");
    TEvalObjVMT::Create<TKSFrameVMT>("Frame");
}

} // namespace orv::script
