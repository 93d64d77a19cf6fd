// Evaluation and object creation of the SYSTEM library: EVAL and CREATE.
#include "script/SysLib.h"

#include "script/EvalClassLoader.h"

namespace orv::script::syslib {

namespace {

void Create(Args& a, Info& info, Value& r)
{
    TEvalObjVMT* vmt = FindEvalClass(StrArg(a, 0));
    std::unique_ptr<TNativeObject> inst(
        vmt->CreateInstance(info.Evaluator, dynamic_cast<TEvalObject*>(info.Obj), &a, info.State));
    if (inst) {
        if (!vmt->PropertiesImported)
            vmt->ImportPublishedProperties();
        // From here the script owns the instance and ends it with its Free.
        AdoptScriptInstance(inst.get());
        r = Value::FromObjectRef(inst.release(), vmt);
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
