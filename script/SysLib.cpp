/*
 * Installs the SYSTEM function groups into the evaluator's system class, and supplies the
 * wrappers, argument readers and size checks those groups use.
 */
#include "script/SysLib.h"

#include <climits>
#include <new>
#include <stdexcept>

namespace orv::script {

void RegisterSysLib()
{
    RegisterSystemFunctions([](TEvalObjVMT& d) {
        syslib::AddStringFunctions(d);
        syslib::AddNumberFunctions(d);
        syslib::AddDateFunctions(d);
        syslib::AddArrayFunctions(d);
        syslib::AddTypeFunctions(d);
        syslib::AddFileFunctions(d);
        syslib::AddObjectFunctions(d);
        syslib::AddMessageFunctions(d);
    });
}

namespace syslib {

// Each registered procedure is wrapped so that bad_alloc and length_error become the script error
// OutOfMemory; any other exception passes through unchanged.
void AddFunction(TEvalObjVMT& d, const std::string& name, TEvalNativeProc proc)
{
    d.AddMethod(name, [proc = std::move(proc)](TEvalFuncArgs& a, TEvalCallInfo& info, TEvalValue& r) {
        try {
            proc(a, info, r);
        } catch (const std::bad_alloc&) {
            throw E_Eval(OutOfMemory);
        } catch (const std::length_error&) {
            throw E_Eval(OutOfMemory);
        }
    });
}

// The number is rounded and then range-checked, and the error message shows the unrounded value:
// 2147483647.4 gives 2147483647, while 3e9 raises IntegerRange.
int IntArg(TEvalFuncArgs& args, int n)
{
    args.CheckArg(n, evNumber);
    double r = EvalRound(args.GetItem(n).Number);
    // NaN fails both tests.
    if (!(r >= double(INT_MIN) && r <= double(INT_MAX)))
        throw E_Eval(Fmt(IntegerRange, EvalNumberToText(args.GetItem(n).Number)));
    return int(r);
}

int OptIntArg(TEvalFuncArgs& args, int n, int def)
{
    return args.ArgType(n) == evNull ? def : IntArg(args, n);
}

double FloatArg(TEvalFuncArgs& args, int n)
{
    args.CheckArg(n, evNumber);
    return args.GetItem(n).Number;
}

double DateArg(TEvalFuncArgs& args, int n)
{
    args.CheckArg(n, evDate);
    return args.GetItem(n).Number;
}

const std::string& StrArg(TEvalFuncArgs& args, int n)
{
    args.CheckArg(n, evString);
    return args.GetItem(n).Text;
}

std::shared_ptr<TEvalArray> ArrayArg(TEvalFuncArgs& args, int n)
{
    args.CheckArg(n, evArray);
    return args.GetItem(n).ArrayPtr();
}

// Past the last argument, this returns a static null value that lives for the whole program, so
// callers need no count check.
const TEvalValue& ArgValue(TEvalFuncArgs& args, int n)
{
    static const TEvalValue null;
    return n < args.Count() ? args.GetItem(n) : null;
}

void ArgumentsError(const std::string& name)
{
    throw E_Eval(Fmt(msg::ErrorInFunctionArgs, name));
}

// The limit is inclusive: a length equal to MaxStringLength passes.
void CheckStringLength(int64_t length)
{
    if (length > MaxStringLength)
        throw E_Eval(OutOfMemory);
}

void CheckArrayLength(int64_t count)
{
    if (count > MaxArrayElements)
        throw E_Eval(OutOfMemory);
}

} // namespace syslib

} // namespace orv::script
