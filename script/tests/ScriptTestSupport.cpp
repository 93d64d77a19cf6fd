#include "script/tests/ScriptTestSupport.h"

#include "platform/base/Text.h"

namespace orv::script::test {

void ScriptTest::SetUp()
{
    EvalEngineShutdown();
    EvalSettings() = TEvalSettings{};
    EvalEngineStart();
    eval = std::make_unique<TSystemEval>();
}

void ScriptTest::TearDown()
{
    eval.reset();
    EvalEngineShutdown();
}

TEvalValue ScriptTest::Run(const std::string& text)
{
    TEvalSource source;
    source.Text = platform::base::ToCrLf(text);
    TEvalValue result;
    eval->Execute(source, nullptr, result);
    return result;
}

double ScriptTest::Number(const std::string& text)
{
    TEvalValue v = Run(text);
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
    return {};
}

} // namespace orv::script::test
