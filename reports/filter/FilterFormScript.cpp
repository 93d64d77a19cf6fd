/*
 * Defines the "FilterForm" script class, whose instances are TfmEditScreen windows owned by their
 * script object. Each new window shows the Next button and makes it the default instead of OK. The
 * class exposes no members of its own: lookups return -1, reads give an empty variant and writes
 * throw a read-only error.
 */
#include "reports/filter/FilterFormScript.h"

#include "reports/filter/TfmEditScreen.h"

#include "platform/ui/Buttons.h"
#include "script/EvalValue.h"

namespace orv::reports::filter {

using namespace orv::script;

TKSFilerFormVMT::TKSFilerFormVMT(const std::string& name, const TEvalNativeClass* nativeClass,
                                 TEvalInstanceFactory instanceClass)
    : TKSFormVMT(name, nativeClass ? nativeClass : TfmEditScreen::StaticClass(), instanceClass)
{
    EngineValueMembers = false;
}

std::unique_ptr<TEvalObjVMT> TKSFilerFormVMT::NewSame(const std::string& name) const
{
    // NewSame keeps the native class and the factory, so the new class builds the same window.
    return std::make_unique<TKSFilerFormVMT>(name, NativeClass, InstanceClass);
}

TNativeObject* TKSFilerFormVMT::CreateInstance(TSystemEval*, TEvalObject*, TEvalFuncArgs*, TEvalState*)
{
    // The script object owns the window: closing hides it, and it goes with
    // the object.
    auto* screen = new TfmEditScreen(nullptr);
    screen->Kept = false;
    screen->ScriptOwned = true;
    screen->btNext->SetVisible(true);
    screen->btOK->SetDefault(false);
    screen->btNext->SetDefault(true);
    return screen;
}

int TKSFilerFormVMT::IndexOfMember(TNativeObject*, const std::string&) { return -1; }

void TKSFilerFormVMT::GetMemberVariant(TNativeObject*, int, TVariant& result) { result = TVariant(); }

void TKSFilerFormVMT::SetMemberVariant(TNativeObject*, int, const TVariant&)
{
    throw E_Eval(Fmt(msg::ReadOnly, ""));
}

void RegisterFilterFormScriptClass()
{
    // Registration is skipped when the name already exists, so repeated calls are harmless.
    if (!FindRegisteredClass("FilterForm"))
        TEvalObjVMT::Create<TKSFilerFormVMT>("FilterForm");
}

} // namespace orv::reports::filter
