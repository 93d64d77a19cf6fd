// Number functions of the SYSTEM library.
#include "script/SysLib.h"

#include <cmath>

namespace orv::script::syslib {

namespace {

using Args = TEvalFuncArgs;
using Info = TEvalCallInfo;
using Value = TEvalValue;

constexpr const char* InvalidFloat = "Invalid floating point operation";
constexpr const char* DivisionByZero = "Division by zero";

// Halves away from zero; the small excess makes decimal fractions stored
// slightly below their value round as written (1.005 to 1.01).
double RoundTo(double x, int n)
{
    long double p = std::pow(10.0L, std::abs(n));
    if (n < 0)
        p = 1.0L / p;
    if (p == 0)
        return 0;  // rounding to an enormous power of ten
    if (std::isinf(p))
        return x;  // more decimals than any double has
    long double v = static_cast<long double>(x) * p;
    v = x >= 0 ? std::trunc(v + 0.5000000000001L) : std::trunc(v - 0.5000000000001L);
    return double(v / p);
}

// MAX and MIN keep the first of equal arguments.
void Extreme(Args& a, char op, Value& r)
{
    if (a.Count() == 0)
        return;
    r = a.GetItem(0);
    for (int i = 1; i < a.Count(); ++i)
        if (EvalCompare(a.GetItem(i), op, r))
            r = a.GetItem(i);
}

} // namespace

void AddNumberFunctions(TEvalObjVMT& d)
{
    AddFunction(d, "ROUND", [](Args& a, Info&, Value& r) {
        double x = FloatArg(a, 0);
        r = Value::FromNumber(RoundTo(x, OptIntArg(a, 1, 0)));
    });
    AddFunction(d, "INT", [](Args& a, Info&, Value& r) { r = Value::FromNumber(std::trunc(FloatArg(a, 0))); });
    AddFunction(d, "ABS", [](Args& a, Info&, Value& r) { r = Value::FromNumber(std::fabs(FloatArg(a, 0))); });
    AddFunction(d, "MOD", [](Args& a, Info&, Value& r) {
        int x = IntArg(a, 0);
        int y = IntArg(a, 1);
        if (y == 0)
            throw platform::base::Exception(DivisionByZero);
        // INT_MIN % -1 traps on the processor; the remainder is 0 anyway.
        r = Value::FromNumber(y == -1 ? 0 : x % y);
    });
    AddFunction(d, "LOG", [](Args& a, Info&, Value& r) {
        double x = FloatArg(a, 0);
        if (!(x > 0))
            throw platform::base::Exception(InvalidFloat);
        r = Value::FromNumber(std::log(x));
    });
    AddFunction(d, "SQRT", [](Args& a, Info&, Value& r) {
        double x = FloatArg(a, 0);
        if (!(x >= 0))
            throw platform::base::Exception(InvalidFloat);
        r = Value::FromNumber(std::sqrt(x));
    });
    AddFunction(d, "MAX", [](Args& a, Info&, Value& r) { Extreme(a, '>', r); });
    AddFunction(d, "MIN", [](Args& a, Info&, Value& r) { Extreme(a, '<', r); });
}

} // namespace orv::script::syslib
