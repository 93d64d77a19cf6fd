/*
 * Defines the script classes "SysFrame" and "SysShortcut" and registers them along with
 * "SysFramePlug". A SysFrame instance is created by TKSFrameVMT and, when it is a TfrGroupFrame,
 * set up by its design: when any class in its parent chain carries form data, automatic field
 * creation is turned off and the designed captions get the session's language. SysShortcut gives
 * each script object a RUN method that does nothing. Run calls that method by name, so a derived
 * script class that redefines RUN replaces it.
 */
#include "objects/KsFrameScript.h"

#include "objects/CaptionCollection.h"
#include "objects/TfrGroupFrame.h"
#include "core/Tdm.h"
#include "objects/TGridTreeLoader.h"
#include "objects/TfrGroupPlug.h"

#include "script/EvalCollections.h"
#include "script/EvalObjVMT.h"
#include "script/SystemEval.h"

namespace orv::objects {

using namespace orv::script;

TKsAbstObjectVMT::TKsAbstObjectVMT(const std::string& name, const TEvalNativeClass* nativeClass,
                                   TEvalInstanceFactory instanceClass)
    : TKSFrameVMT(name, nativeClass ? nativeClass : TfrGroupFrame::StaticClass(), instanceClass)
{
}

std::unique_ptr<TEvalObjVMT> TKsAbstObjectVMT::NewSame(const std::string& name) const
{
    // Makes a copy under a new name with the same native class and instance factory.
    return std::make_unique<TKsAbstObjectVMT>(name, NativeClass, InstanceClass);
}

TNativeObject* TKsAbstObjectVMT::CreateInstance(TSystemEval* eval, TEvalObject* obj, TEvalFuncArgs* args,
                                                TEvalState* state)
{
    TNativeObject* inst = TKSFrameVMT::CreateInstance(eval, obj, args, state);
    if (auto* frame = dynamic_cast<TfrGroupFrame*>(inst)) {
        bool designed = false;
        // Walks up the Parent chain until some class has non-empty form data. A script class with
        // no design of its own whose parent has one still counts as designed.
        for (TEvalObjVMT* d = this; d && !designed; d = d->Parent)
            designed = d->GetFormData() && d->GetFormData()->Size() > 0;
        // A designed frame keeps the fields from its design; a frame without one creates its
        // fields itself.
        frame->FieldsAutoCreation = !designed;
        // Designed captions show in the session's language.
        if (designed && core::dm)
            for (int i = 0; i < frame->ComponentCount(); ++i)
                if (auto* t = dynamic_cast<ICaptionTranslate*>(frame->Components(i)))
                    t->SetLanguage(core::dm->Lang().CurLang());
    }
    return inst;
}

void TKsAbstObjectVMT::ShowBalance(platform::ui::TForm* callerForm, int ledgerID, platform::base::TDateTime date,
                                   int objectID)
{
    // The qualified call runs TTreeLoader's own ShowBalance directly, bypassing any override in
    // the grid tree loader.
    GridTreeLoader()->TTreeLoader::ShowBalance(callerForm, ledgerID, date, objectID);
}

void TKsShortcut::Run(const TEvalValue& arg)
{
    TEvalFuncArgs args;
    args.AddValue() = arg;
    TEvalValue result;
    // The single argument goes in as the call's only value. The result of RUN is not used.
    CallMethod(MainEvaluator(), "RUN", args, nullptr, result);
}

namespace {
std::shared_ptr<TEvalObject> NewShortcut(TEvalObjVMT* vmt) { return std::make_shared<TKsShortcut>(vmt); }
} // namespace

TKsShortcutVMT::TKsShortcutVMT(const std::string& name) : TEvalObjVMT(name, nullptr, &NewShortcut) {}

std::unique_ptr<TEvalObjVMT> TKsShortcutVMT::NewSame(const std::string& name) const
{
    return std::make_unique<TKsShortcutVMT>(name);
}

void TKsShortcutVMT::AddMembers()
{
    TEvalObjVMT::AddMembers();
    // The default RUN returns an empty value. The RUN of a derived script class takes its place.
    AddMethod("RUN", [](TEvalFuncArgs&, TEvalCallInfo&, TEvalValue& result) { result = TEvalValue(); });
}

void RegisterFrameScriptClasses()
{
    TEvalObjVMT::Create<TKsAbstObjectVMT>("SysFrame");
    TEvalObjVMT::Create<TKsGroupPlugVMT>("SysFramePlug");
    TEvalObjVMT::Create<TKsShortcutVMT>("SysShortcut");
}

} // namespace orv::objects
