// libFuzzer target: the tokenizer over arbitrary text, then two runs of the
// text as a script, the second over what the first left in the source's
// caches; the text may call a few procedures with parameters. Every input
// must end normally or with an engine error.
#include "script/EvalClassLoader.h"
#include "script/SystemEval.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using namespace orv::script;

namespace {

// Ends runs that go on for more than half a second (endless loops).
bool BreakAtPoll(TEvalState&)
{
    return true;
}

TSystemEval& Evaluator()
{
    static std::unique_ptr<TSystemEval> eval = [] {
        EvalEngineStart();
        RegisterSystemFunctions([](TEvalObjVMT& d) {
            d.AddMethod("EVAL", [](TEvalFuncArgs& args, TEvalCallInfo& info, TEvalValue& result) {
                info.Evaluator->EvalBlockArgs(args, info.Obj, info.State, result);
            });
        });
        EvalPollKeys = BreakAtPoll;
        // Procedures for the input to call: parameters of both kinds or
        // none, a block run from inside a call, recursion over one source.
        auto loader = std::make_shared<TMemoryClassLoader>();
        loader->AddClass("Fuzz", "SystemEval");
        loader->AddProcedure("Fuzz", "ID", "a", "RETURN a");
        loader->AddProcedure("Fuzz", "TWO", "a, b", "LOCAL c := a\r\nRETURN {c, b, a}");
        loader->AddProcedure("Fuzz", "PUB", "PUBLIC a, b", "RETURN IF(b = NIL, a, PUB(b))");
        loader->AddProcedure("Fuzz", "RUN", "a, b, c", "RETURN EVAL(a, b, c)");
        loader->AddProcedure("Fuzz", "NONE", "", "LOCAL k := 1\r\nPRIVATE p := k\r\nRETURN @k");
        loader->AddProcedure("Fuzz", "DOWN", "n, b",
                             "IF n > 0\r\nRETURN DOWN(n - 1, b)\r\nENDIF\r\nRETURN EVAL(b, n)");
        EvalClassLoader() = loader;
        return std::make_unique<TSystemEval>(FindEvalClass("Fuzz"));
    }();
    return *eval;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str();  // script text ends at its first NUL

    TEvalState s;
    s.Text = text.c_str();
    for (int guard = 0; s.Text[s.Cur] && guard < 100000; ++guard) {
        NextToken(s, guard % 2 == 0, guard % 3 == 0);
        if (s.Tok.Kind == tkNone && s.Text[s.Cur])
            ++s.Cur;
    }

    TSystemEval& eval = Evaluator();
    TEvalSource source;
    source.Text = text;
    for (int run = 0; run < 2; ++run) {
        TEvalValue result;
        try {
            eval.Execute(source, nullptr, result);
            (void)EvalToDisplay(result);
        } catch (const orv::platform::base::Exception&) {
        }
    }
    // PUBLIC declarations would pile up across inputs.
    eval.Variables.Clear();
    return 0;
}
