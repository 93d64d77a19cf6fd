// Type functions of the SYSTEM library: EMPTY, VALTYPE and TYPE.
#include "script/SysLib.h"

namespace orv::script::syslib {

namespace {

using Args = TEvalFuncArgs;
using Info = TEvalCallInfo;
using Value = TEvalValue;

std::string Letter(TEvalValue v)
{
    EvalDeref(v);
    return EvalTypeLetter(v);
}

// The letter of what text names: a variable the caller sees, else a
// property, variable or member of the calling object, followed through
// '.NAME' steps while the values are objects.
std::string TypeOf(const std::string& text, Info& info)
{
    TEvalState s;
    s.Eval = info.Evaluator;
    s.Text = text.c_str();
    SkipBlanks(s.Text, s.Cur);
    NextToken(s);
    if (s.Tok.Kind != tkName && s.Tok.Kind != tkCall && s.Tok.Kind != tkAssign)
        return "UE";
    std::string name = s.Tok.Text;
    TSystemEval* eval = info.Evaluator;
    if (TEvalVariable* v = eval->FindVariable(name, info.State, nullptr)) {
        TEvalValue value;
        v->GetValue(eval, eval, value);
        return Letter(std::move(value));
    }
    bool follow = s.Tok.Kind == tkName;
    TCustomEvalObject* obj = info.Obj;
    TNativeObject* inst = info.Instance;
    TEvalObjVMT* vmt = obj ? obj->Vmt : info.Vmt;
    TEvalValue holder;  // keeps the object of the next step alive
    for (;;) {
        if (!vmt)
            return "U";
        TEvalValue value;
        if (TEvalVariable* prop = vmt->FindProperty(name)) {
            prop->GetValue(obj, inst, value);
        } else {
            int index = vmt->IndexOfMember(inst, name);
            if (index < 0)
                return "U";
            vmt->GetMemberValue(inst, index, value);
        }
        EvalDeref(value);
        if (follow)
            NextToken(s);
        follow = follow && s.Tok.Kind == tkMember;
        if (!follow || (value.Type != evObject && value.Type != evObjectRef))
            return EvalTypeLetter(value);
        name = s.Tok.Text;
        holder = std::move(value);
        if (holder.Type == evObject) {
            obj = holder.Object();
            inst = obj->Instance();
            vmt = obj->Vmt;
        } else {
            obj = nullptr;
            inst = holder.Native;
            vmt = holder.Vmt;
        }
    }
}

} // namespace

void AddTypeFunctions(TEvalObjVMT& d)
{
    AddFunction(d, "EMPTY", [](Args& a, Info&, Value& r) { r = Value::FromBool(EvalIsEmpty(ArgValue(a, 0))); });
    AddFunction(d, "VALTYPE", [](Args& a, Info&, Value& r) { r = Value::FromString(Letter(ArgValue(a, 0))); });
    AddFunction(d, "TYPE", [](Args& a, Info& info, Value& r) { r = Value::FromString(TypeOf(StrArg(a, 0), info)); });
}

} // namespace orv::script::syslib
