// Evaluation and object creation of the SYSTEM library: EVAL and CREATE.
#include "script/SysLib.h"

#include "script/EvalClassLoader.h"
#include "platform/component/Component.h"

#include <algorithm>
#include <map>
#include <set>

namespace orv::script::syslib {

namespace {

using Args = TEvalFuncArgs;
using Info = TEvalCallInfo;
using Value = TEvalValue;
using platform::component::TComponent;
using platform::component::TOperation;

// Native instances that CREATE made belong to the script until it calls
// their Free. A component may still be freed by an owner it was given; the
// keeper then only forgets it.
class TScriptInstances : public TComponent
{
public:
    TScriptInstances() : TComponent(nullptr) {}
    ~TScriptInstances() override
    {
        while (!m_owned.empty())
            Release(m_owned.begin()->first, true);
    }

    void Keep(std::unique_ptr<TNativeObject> obj)
    {
        TNativeObject* raw = obj.get();
        if (auto* c = dynamic_cast<TComponent*>(raw))
            c->FreeNotification(this);
        m_owned[raw] = std::move(obj);
    }

    // True when the keeper held the object (and freed it when asked to).
    bool Release(TNativeObject* obj, bool free)
    {
        auto it = m_owned.find(obj);
        if (it == m_owned.end())
            return false;
        std::unique_ptr<TNativeObject> owned = std::move(it->second);
        m_owned.erase(it);
        if (auto* c = dynamic_cast<TComponent*>(obj))
            RemoveFreeNotification(c);
        if (!free)
            owned.release();
        return true;
    }

    void Notification(TComponent* component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        if (operation == platform::component::opRemove)
            Release(component, false);
    }

private:
    std::map<TNativeObject*, std::unique_ptr<TNativeObject>> m_owned;
};

TScriptInstances& Instances()
{
    static TScriptInstances keeper;
    return keeper;
}

// The members "Free" that already release script-owned instances.
std::set<std::weak_ptr<TEvalMember>, std::owner_less<std::weak_ptr<TEvalMember>>>& WrappedFrees()
{
    static std::set<std::weak_ptr<TEvalMember>, std::owner_less<std::weak_ptr<TEvalMember>>> wrapped;
    return wrapped;
}

// The class's Free frees an instance CREATE made, and otherwise does what it
// did before.
void WrapFree(TEvalObjVMT& vmt)
{
    std::shared_ptr<TEvalMember> free = vmt.FindMember("FREE");
    if (!free || free->Kind != mkNative || WrappedFrees().count(free))
        return;
    TEvalNativeProc inner = free->Proc;
    free->Proc = [inner](Args& a, Info& info, Value& r) {
        if (!info.Obj && info.Instance && Instances().Release(info.Instance, true))
            return;
        inner(a, info, r);
    };
    WrappedFrees().insert(free);
}

void Create(Args& a, Info& info, Value& r)
{
    TEvalObjVMT* vmt = FindEvalClass(StrArg(a, 0));
    std::unique_ptr<TNativeObject> inst(
        vmt->CreateInstance(info.Evaluator, dynamic_cast<TEvalObject*>(info.Obj), &a, info.State));
    if (inst) {
        if (!vmt->PropertiesImported)
            vmt->ImportPublishedProperties();
        WrapFree(*vmt);
        r = Value::FromObjectRef(inst.get(), vmt);
        Instances().Keep(std::move(inst));
        return;
    }
    if (!vmt->InstanceClass)
        return;
    std::shared_ptr<TEvalObject> obj = vmt->InstanceClass(vmt);
    obj->HookEvents();
    obj->CallConstructor(info.Evaluator, &a, info.State);
    r = Value::FromObject(std::move(obj));
}

} // namespace

void AddObjectFunctions(TEvalObjVMT& d)
{
    AddFunction(d, "EVAL", [](Args& a, Info& info, Value& r) {
        if (a.ArgType(0) == evString)
            info.Evaluator->ExecuteText(a.GetItem(0).Text, info.Obj, info.State, r);
        else
            info.Evaluator->EvalBlockArgs(a, info.Obj, info.State, r);
    });
    AddFunction(d, "CREATE", Create);
}

} // namespace orv::script::syslib
