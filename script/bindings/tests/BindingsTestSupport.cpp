/*
 * Starts and stops the script engine around each test, runs script text through the fixture's
 * evaluator, and turns results or errors into comparable text. Start resets the engine and its
 * settings, then builds an in-memory class loader and an application evaluator. The session
 * fixture connects before Start and declares its transaction object only after the evaluator
 * exists.
 */
#include "script/bindings/tests/BindingsTestSupport.h"

#include "script/bindings/KsDbComponents.h"
#include "platform/base/Text.h"
#include "platform/ui/Registration.h"

namespace orv::script::test {

void TScriptHost::Start()
{
    // The engine is shut down first, so state left by an earlier test is dropped before the
    // settings are reset.
    EvalEngineShutdown();
    EvalSettings() = TEvalSettings{};
    StartApplicationScript();
    platform::ui::RegisterUiClasses();
    loader = std::make_shared<TMemoryClassLoader>();
    // The loader is installed before the evaluator is built, and classes added to it later are
    // found through EvalClassLoader.
    EvalClassLoader() = loader;
    eval = std::make_unique<TKestrinEval>();
    MainEvaluator() = eval.get();
}

void TScriptHost::Stop()
{
    eval.reset();
    StopApplicationScript();
}

TEvalValue TScriptHost::Script(const std::string& text)
{
    TEvalValue result;
    // Text is converted to CR LF line ends before it runs; the cases are written with plain \n.
    eval->ExecuteText(platform::base::ToCrLf(text), nullptr, nullptr, result);
    return result;
}

std::string TScriptHost::Outcome(const std::string& text)
{
    try {
        return Display(text);
    } catch (const platform::base::Exception& e) {
        // Where in the text the error arose is the engine's business.
        std::string m = e.Message();
        // If "\rLine " is absent, find returns npos and the whole message is kept.
        return m.substr(0, m.find("\rLine "));
    }
}

void TScriptHost::CheckCases(const TextCase* cases, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(cases[i].text);
        EXPECT_EQ(Outcome(cases[i].text), cases[i].expected);
    }
}

void SessionBindingsTest::SetUp()
{
    SessionTest::SetUp();
    session->Connect();
    Start();
    userTransaction = std::make_unique<TKsTransaction>(nullptr, session->trUSER.get());
    eval->DeclareObject("_TRANSACTION", userTransaction.get());
}

void SessionBindingsTest::TearDown()
{
    // The evaluator is freed before the transaction wrapper that it holds as _TRANSACTION.
    Stop();
    userTransaction.reset();
    SessionTest::TearDown();
}

} // namespace orv::script::test
