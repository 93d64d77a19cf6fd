/*
 * Gives each test a freshly started script engine with default settings, one evaluator and a set
 * of native test functions. Run is the only path into the evaluator: Number, Bool, Display, Error
 * and Outcome each run the text through it and read the value or the exception's message.
 * CheckCases feeds a table of texts through Outcome, so a case can expect either a result or an
 * error message. InstallLoader swaps in a loader of the test's own; a fixture that derives from
 * this one uses it to add classes and procedures.
 */
#include "script/tests/ScriptTestSupport.h"

#include "platform/base/Text.h"

namespace orv::script::test {

// Shutting down first and resetting the settings before the start means a test never begins with
// the engine or the settings a previous test left.
void ScriptTest::SetUp()
{
    EvalEngineShutdown();
    EvalSettings() = TEvalSettings{};
    EvalEngineStart();
    RegisterTestFunctions();
    // A plain evaluator; fixtures that need a class of their own replace it after calling this.
    eval = std::make_unique<TSystemEval>();
}

// Only platform exceptions become the outcome; anything else still fails the test.
std::string ScriptTest::Outcome(const std::string& text)
{
    try {
        return Display(text);
    } catch (const platform::base::Exception& e) {
        return e.Message();
    }
}

void ScriptTest::CheckCases(const TextCase* cases, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        // The trace names the failing case's text, because every case goes through the same line.
        SCOPED_TRACE(cases[i].text);
        EXPECT_EQ(Outcome(cases[i].text), cases[i].expected);
    }
}

void ScriptTest::RegisterTestFunctions()
{
    RegisterSystemFunctions([this](TEvalObjVMT& d) {
        // F is the test's way to count evaluations: each call raises fCalls, with or without an
        // argument, and hands back its first argument when there is one.
        d.AddMethod("F", [this](TEvalFuncArgs& args, TEvalCallInfo&, TEvalValue& result) {
            ++fCalls;
            if (args.Count() > 0)
                result = args.GetItem(0);
        });
        d.AddMethod("NARGS", [](TEvalFuncArgs& args, TEvalCallInfo&, TEvalValue& result) {
            result = TEvalValue::FromNumber(args.Count());
        });
        d.AddMethod("EVAL", [](TEvalFuncArgs& args, TEvalCallInfo& info, TEvalValue& result) {
            info.Evaluator->EvalBlockArgs(args, info.Obj, info.State, result);
        });
        d.AddMethod("ALEN", [](TEvalFuncArgs& args, TEvalCallInfo&, TEvalValue& result) {
            result = TEvalValue::FromNumber(args.AsArray(0)->Count());
        });
        d.AddMethod("FAIL", [](TEvalFuncArgs& args, TEvalCallInfo&, TEvalValue&) {
            throw platform::base::Exception(args.AsString(0));
        });
        // Argument 0 names the class; the arguments after it are copied into a new argument list
        // and passed to the constructor.
        d.AddMethod("NEW", [](TEvalFuncArgs& args, TEvalCallInfo& info, TEvalValue& result) {
            std::shared_ptr<TEvalObject> obj = CreateEvalObject(args.AsString(0));
            TEvalFuncArgs rest;
            for (int i = 1; i < args.Count(); ++i)
                rest.AddValue() = args.GetItem(i);
            obj->CallConstructor(info.Evaluator, &rest, info.State);
            result = TEvalValue::FromObject(obj);
        });
    });
}

void ScriptTest::TearDown()
{
    // The evaluator is released while the engine is still running, before the shutdown.
    eval.reset();
    EvalEngineShutdown();
}

TEvalValue ScriptTest::Run(const std::string& text)
{
    TEvalSource source;
    // Test texts are written with LF; the evaluator gets CR LF line ends.
    source.Text = platform::base::ToCrLf(text);
    TEvalValue result;
    eval->Execute(source, nullptr, result);
    return result;
}

double ScriptTest::Number(const std::string& text)
{
    TEvalValue v = Run(text);
    // EXPECT rather than ASSERT, so a result of the wrong type is reported together with its text
    // and the test goes on.
    EXPECT_EQ(v.Type, evNumber) << text;
    return v.Number;
}

bool ScriptTest::Bool(const std::string& text)
{
    TEvalValue v = Run(text);
    EXPECT_EQ(v.Type, evLogical) << text;
    return v.Logical != 0;
}

std::string ScriptTest::Error(const std::string& text)
{
    try {
        Run(text);
    } catch (const platform::base::Exception& e) {
        return e.Message();
    }
    // No exception gives an empty string, so an expected message never matches a run that
    // succeeded.
    return {};
}

std::shared_ptr<TMemoryClassLoader> ScriptTest::InstallLoader(bool sysLib)
{
    auto loader = std::make_shared<TMemoryClassLoader>();
    // From here on the engine looks up classes through this loader.
    EvalClassLoader() = loader;
    if (sysLib)
        loader->AddClass("SysLib", "SystemEval");
    return loader;
}

} // namespace orv::script::test
