// A run from a plan asks the host whether to break after its statements, as
// the executor does; the clock is read after every few statements of the
// thread, whatever run they belong to, so that the short runs of a long
// recursion are broken too.
#include "script/tests/ScriptTestSupport.h"

#include "script/EvalCache.h"
#include "script/SystemEval.h"
#include "platform/base/Text.h"

#include <chrono>

namespace orv::script::test {

namespace {

int polls = 0;

bool CountedBreak(TEvalState&)
{
    ++polls;
    return true;
}

} // namespace

class PlanPollTest : public ScriptTest
{
protected:
    void TearDown() override
    {
        EvalPollKeys = nullptr;
        ScriptTest::TearDown();
    }
    // Runs the source with a host that breaks at every poll, up to runs
    // times until one breaks (before each, before()): the error's message,
    // "" when none broke.
    template <class Before>
    std::string RunBroken(TEvalSource& source, TEvalFrame* frame, int runs, Before before)
    {
        polls = 0;
        EvalPollKeys = CountedBreak;
        std::string error;
        for (int i = 0; i < runs && error.empty(); ++i) {
            before();
            TEvalValue result;
            try {
                eval->Execute(source, frame, result);
            } catch (const platform::base::Exception& e) {
                error = e.Message();
            }
        }
        EvalPollKeys = nullptr;
        return error;
    }
    std::string RunBroken(TEvalSource& source, TEvalFrame* frame)
    {
        return RunBroken(source, frame, 1, [] {});
    }
};

TEST_F(PlanPollTest, APlannedRunIsBrokenAfterAStatement)
{
    const char* texts[] = {
        "ran := 1\nRETURN ran",
        "ran := 1\nran := ran + 1\nRETURN ran",
        "ran := 1",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        TEvalSource source;
        source.Text = platform::base::ToCrLf(text);
        TEvalValue result;
        // learnt and planned while no break is due
        Run("PUBLIC ran := 0");
        TEvalVariable* ran = eval->FindVariable("RAN", nullptr, nullptr);
        ASSERT_NE(ran, nullptr);
        // set from here: a run of another text would count among the runs
        auto reset = [&] {
            TEvalValue zero = TEvalValue::FromNumber(0);
            ran->SetValue(nullptr, nullptr, zero, true);
        };
        for (int i = 0; i < 16; ++i) {
            reset();
            eval->Execute(source, nullptr, result);
        }
        ASSERT_NE(source.Cache, nullptr);
        ASSERT_EQ(source.Cache->PlanState, TEvalSourceCache::plReady);
        // a caller whose clock says the poll is due: within a few runs one
        // polls, once
        TEvalState caller;
        caller.PollClock = std::chrono::steady_clock::now() - std::chrono::seconds(2);
        TEvalFrame frame;
        frame.ParentState = &caller;
        std::string error = RunBroken(source, &frame, 64, reset);
        EXPECT_NE(error.find("Evalution terminated"), std::string::npos) << error;
        EXPECT_EQ(polls, 1);
    }
}

// A planned run whose lines spend long in native calls is broken a few
// statements after the poll fell due, inside the run, not at its end.
TEST_F(PlanPollTest, APlannedRunIsBrokenWithinItsLines)
{
    RegisterSystemFunctions([](TEvalObjVMT& d) {
        // as if the native call took a second
        d.AddMethod("SLOW", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
            if (info.State)
                info.State->PollClock = std::chrono::steady_clock::now() - std::chrono::seconds(1);
            result = TEvalValue::FromNumber(1);
        });
    });
    eval = std::make_unique<TSystemEval>(FindEvalClass("SYSTEMEVAL"));
    Run("PUBLIC ran := 0");
    std::string text = "ran := 0\n";
    for (int i = 0; i < 100; ++i)
        text += "ran := ran + SLOW()\n";
    text += "RETURN ran";
    TEvalSource source;
    source.Text = platform::base::ToCrLf(text);
    TEvalValue result;
    // learnt and planned while nothing breaks
    for (int i = 0; i < 8; ++i)
        eval->Execute(source, nullptr, result);
    ASSERT_NE(source.Cache, nullptr);
    ASSERT_EQ(source.Cache->PlanState, TEvalSourceCache::plReady);
    ASSERT_EQ(EvalToDisplay(result), "100");
    std::string error = RunBroken(source, nullptr);
    EXPECT_NE(error.find("Evalution terminated"), std::string::npos) << error;
    EXPECT_EQ(polls, 1);
    double ran = Number("RETURN ran");
    EXPECT_GT(ran, 0);
    EXPECT_LT(ran, 100);
}

TEST_F(PlanPollTest, ARecursionOfShortRunsIsBroken)
{
    auto loader = InstallLoader(true);
    loader->AddProcedure("SysLib", "DOWN", "n", "IF n < 1\nRETURN 0\nENDIF\nRETURN DOWN(n - 1) + 1");
    ReloadEvalClass("SysLib");
    eval = std::make_unique<TSystemEval>(FindEvalClass("SysLib"));
    TEvalSource source;
    source.Text = "RETURN DOWN(500)";
    TEvalState caller;
    caller.PollClock = std::chrono::steady_clock::now() - std::chrono::seconds(2);
    TEvalFrame frame;
    frame.ParentState = &caller;
    std::string error = RunBroken(source, &frame);
    EXPECT_NE(error.find("Evalution terminated"), std::string::npos) << error;
    EXPECT_EQ(polls, 1);
}

} // namespace orv::script::test
