/*
 * Exposes action and field containers to the script engine. TKsContainerVMT makes each container
 * item a read-only script member, found by its field name. TActionsContainerVMT adds the FIELD
 * variable and an ACTION(name) lookup, and TActionsCollectionItemVMT exposes LookupLoaded. The
 * event binders turn a script procedure into a native button-down or lookup-load handler, which
 * runs it with one private variable, HANDLED or LIST. RegisterContainerScriptClasses installs the
 * binders and then the three classes.
 */
#include "objects/KsContainerScript.h"

#include "objects/KsContainers.h"

#include "platform/base/Text.h"
#include "script/EvalClassLoader.h"
#include "script/EvalCollections.h"
#include "script/EvalState.h"
#include "platform/component/Strings.h"
#include "script/EvalVariables.h"
#include "script/SystemEval.h"

namespace orv::objects {

using namespace orv::script;
using platform::component::ObjectAs;

namespace {

TKsContainer* AsContainer(TNativeObject* instance) { return ObjectAs<TKsContainer>(instance); }

} // namespace

TKsContainerVMT::TKsContainerVMT(const std::string& name, const TEvalNativeClass* nativeClass,
                                 TEvalInstanceFactory instanceClass)
    : TKsComponentVMT(name, nativeClass ? nativeClass : TKsContainer::StaticClass(), instanceClass)
{
}

std::unique_ptr<TEvalObjVMT> TKsContainerVMT::NewSame(const std::string& name) const
{
    return std::make_unique<TKsContainerVMT>(name, NativeClass, InstanceClass);
}

// Field names compare without regard to case, and the first match gives the index; the result is
// -1 when the instance is no container or has no item collection.
int TKsContainerVMT::IndexOfMember(TNativeObject* instance, const std::string& name)
{
    TKsContainer* c = AsContainer(instance);
    if (!c || !c->Items())
        return -1;
    for (int i = 0; i < c->Items()->Count(); ++i)
        if (platform::base::SameText(static_cast<TContainerItem*>(c->Items()->Items(i))->FieldName(), name))
            return i;
    return -1;
}

void TKsContainerVMT::GetMemberValue(TNativeObject* instance, int index, TEvalValue& result)
{
    TKsContainer* c = AsContainer(instance);
    // An index outside the items gives an empty value instead of raising.
    if (!c || index < 0 || index >= c->Items()->Count()) {
        result = TEvalValue();
        return;
    }
    TContainerItem* item = static_cast<TContainerItem*>(c->Items()->Items(index));
    result = TEvalValue::FromObjectRef(item, FindObjVMT(item));
}

void TKsContainerVMT::SetMemberValue(TNativeObject* instance, int index, TEvalValue&)
{
    TKsContainer* c = AsContainer(instance);
    std::string name = c && index >= 0 && index < c->Items()->Count()
                           ? static_cast<TContainerItem*>(c->Items()->Items(index))->FieldName()
                           : std::string();
    // Writing any member always raises the read-only error. It names the field when the index is
    // valid and gives an empty name otherwise.
    throw E_Eval(Fmt(msg::ReadOnly, name));
}

TActionsContainerVMT::TActionsContainerVMT(const std::string& name, const TEvalNativeClass* nativeClass,
                                           TEvalInstanceFactory instanceClass)
    : TKsContainerVMT(name, nativeClass ? nativeClass : TActionsContainer::StaticClass(), instanceClass)
{
}

std::unique_ptr<TEvalObjVMT> TActionsContainerVMT::NewSame(const std::string& name) const
{
    return std::make_unique<TActionsContainerVMT>(name, NativeClass, InstanceClass);
}

void TActionsContainerVMT::AddMembers()
{
    TKsContainerVMT::AddMembers();
    AddObjectVariable("FIELD");
    AddMethod("ACTION", [](TEvalFuncArgs& args, TEvalCallInfo& info, TEvalValue& result) {
        const std::string name = args.AsString(0);
        auto* actions = ObjectAs<TActionsContainer>(info.Instance);
        // When the instance is no actions container, or the name matches no action, the item
        // passed on is null.
        TActionsCollectionItem* item = actions ? actions->FindAction(name) : nullptr;
        result = TEvalValue::FromObjectRef(item, FindRegisteredClass("ActionCollectionItem"));
    });
}

TActionsCollectionItemVMT::TActionsCollectionItemVMT(const std::string& name, const TEvalNativeClass* nativeClass,
                                                     TEvalInstanceFactory instanceClass)
    : TEvalObjVMT(name, nativeClass ? nativeClass : TActionsCollectionItem::StaticClass(), instanceClass)
{
}

std::unique_ptr<TEvalObjVMT> TActionsCollectionItemVMT::NewSame(const std::string& name) const
{
    return std::make_unique<TActionsCollectionItemVMT>(name, NativeClass, InstanceClass);
}

void TActionsCollectionItemVMT::AddMembers()
{
    TEvalObjVMT::AddMembers();
    AddBooleanProperty(
        "LookupLoaded",
        [](TNativeObject* inst) {
            auto* item = ObjectAs<TActionsCollectionItem>(inst);
            // Reads false for an instance that is no action item; the setter then does nothing.
            return item && item->LookupLoaded;
        },
        [](TNativeObject* inst, bool v) {
            if (auto* item = ObjectAs<TActionsCollectionItem>(inst))
                item->LookupLoaded = v;
        });
}

namespace {

// Runs an event procedure of a script object with one extra private
// variable that the procedure reads and may set; the value it ends with
// is returned.
TEvalValue RunWithVariable(const std::weak_ptr<TEvalObject>& obj, const std::shared_ptr<TEvalMember>& member,
                           const std::string& name, TEvalValue value)
{
    std::shared_ptr<TEvalObject> o = obj.lock();
    TSystemEval* eval = MainEvaluator();
    // When the object is gone or ended, or there is no evaluator, the procedure is skipped and the
    // incoming value comes back unchanged.
    if (!o || o->Ended || !eval)
        return value;
    // The variables must outlive CallScript, because the state only points to them.
    auto vars = std::make_unique<TPrivateVariables>();
    TVariable* v = vars->AddVariable(name);
    v->SetValue(nullptr, nullptr, value, true);
    TEvalState state;
    state.Obj = o.get();
    state.Instance = o->Instance();
    state.Vmt = o->Vmt;
    state.Privates = vars.get();
    state.Parent = o->EventState;
    TEvalValue result;
    // The procedure's own result is discarded; only the variable's value, read after the call,
    // counts.
    eval->CallScript(*member, nullptr, o.get(), &state, result);
    return v->Cell();
}

bool AsLogical(const TEvalValue& v)
{
    // Only a true logical value or a nonzero number counts as true, so a script that leaves
    // HANDLED as any other type yields false.
    switch (v.Type) {
    case evLogical: return v.Logical != 0;
    case evNumber: return v.Number != 0;
    default: return false;
    }
}

void RegisterEventBinders()
{
    RegisterEvalMethod(OnButtonDownType(), [](std::weak_ptr<TEvalObject> obj, std::shared_ptr<TEvalMember> member) {
        // The handler keeps only a weak reference to the script object, so it does not keep that
        // object alive and does nothing once it is gone.
        TKsOnButtonDown::Handler h = [obj, member](platform::component::TObject*, bool& handled) {
            handled = AsLogical(RunWithVariable(obj, member, "HANDLED", TEvalValue::FromBool(handled)));
        };
        return std::any(h);
    });
    RegisterEvalMethod(OnLookupLoadType(), [](std::weak_ptr<TEvalObject> obj, std::shared_ptr<TEvalMember> member) {
        TKsOnLookupLoad::Handler h = [obj, member](platform::component::TObject*, platform::component::TStrings* list) {
            // The list is handed to the procedure as LIST; the value left in that variable
            // afterwards is ignored.
            RunWithVariable(obj, member, "LIST", TEvalValue::FromObjectRef(list, FindObjVMT(list)));
        };
        return std::any(h);
    });
}

} // namespace

void RegisterContainerScriptClasses()
{
    RegisterEventBinders();
    TEvalObjVMT::Create<TKsContainerVMT>("SysContainer");
    TEvalObjVMT::Create<TActionsContainerVMT>("SysAction");
    TEvalObjVMT::Create<TActionsCollectionItemVMT>("ActionCollectionItem");
}

} // namespace orv::objects
