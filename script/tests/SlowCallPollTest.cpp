// A break asked while a run's statements spend long in calls out (native
// functions, native properties, a script's procedures) comes at the end of
// the first statement after half a second, on every path a statement runs:
// the token reader, the lines run from the cache, a plan, loop turns. So
// does every poll after the first: the next half second runs from the
// poll.
//
// No test waits on the clock: a slow call moves back the poll clocks of the
// runs under way by its length, which is what its time does to them.
#include "script/tests/ScriptTestSupport.h"

#include "script/EvalCache.h"
#include "platform/base/Text.h"

#include <chrono>
#include <vector>

namespace orv::script::test {

namespace {

constexpr auto CallLength = std::chrono::milliseconds(100);

// Calls made while their time counts, and whether it does.
int slowCalls = 0;
bool spending = false;
// The calls made when each poll came; the host asks to break at the third.
std::vector<int> pollsAt;
// The top run of the text, for what reaches no state itself (a property).
TEvalState* topRun = nullptr;

void Spend(TEvalState* s)
{
    if (!spending)
        return;
    ++slowCalls;
    // a clock not started yet has no time to lose
    for (; s; s = s->Parent)
        if (s->PollClock != std::chrono::steady_clock::time_point{})
            s->PollClock -= CallLength;
}

bool BreakAtTheThirdPoll(TEvalState&)
{
    pollsAt.push_back(slowCalls);
    return pollsAt.size() == 3;
}

} // namespace

class Pump : public TNativeObject
{
    ORV_CLASS(Pump, TNativeObject)
};

ORV_IMPLEMENT_CLASS(Pump, TNativeObject)
void Pump::DeclareProperties(platform::component::TPropertyTable<Pump>&) {}

class SlowCallPollTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        auto loader = InstallLoader(true);
        // a procedure whose only line calls out
        loader->AddProcedure("SysLib", "SLOWPROC", "", "RETURN SLOW()");
        RegisterSystemFunctions([](TEvalObjVMT& d) {
            d.AddMethod("SLOW", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
                Spend(info.State);
                result = TEvalValue::FromNumber(1);
            });
            d.AddMethod("TOP", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
                topRun = info.State;
                result = TEvalValue();
            });
        });
        TEvalObjVMT* d = TEvalObjVMT::Create<TEvalObjVMT>("Pump", Pump::StaticClass());
        d->AddCommonProperty(
            "Level",
            [](TCustomEvalObject*, TNativeObject*, TEvalValue& r) {
                Spend(topRun);
                r = TEvalValue::FromNumber(1);
            },
            [](TCustomEvalObject*, TNativeObject*, const TEvalValue&) { Spend(topRun); });
        eval = std::make_unique<TSystemEval>(FindEvalClass("SysLib"));
        eval->DeclareObject("P", &pump);
    }
    void TearDown() override
    {
        EvalNoCompile = false;
        EvalPollKeys = nullptr;
        spending = false;
        topRun = nullptr;
        ScriptTest::TearDown();
    }

    Pump pump;
};

TEST_F(SlowCallPollTest, ABreakComesAtTheFirstStatementEndAfterHalfASecond)
{
    auto lines = [](const char* line, int n) {
        std::string text = "TOP()\nn := 0\n";
        for (int i = 0; i < n; ++i)
            text += line;
        return text + "RETURN n";
    };
    std::string declarations = "n := 0\n";
    for (int i = 0; i < 100; ++i)
        declarations += "LOCAL x" + std::to_string(i) + " := SLOW()\nn := n + 1\n";
    declarations += "RETURN n";
    const struct
    {
        const char* path;
        std::string text;
        const char* result;
        bool planned;
    } cases[] = {
        {"lines of a plan", lines("n := n + SLOW()\n", 100), "100", true},
        {"IF lines of a plan", lines("IF SLOW() > 0\nn := n + 1\nENDIF\n", 100), "100", true},
        {"declarations", declarations, "100", false},
        {"loop turns", "n := 0\nDO WHILE n < 100\nn := n + SLOW()\nENDDO\nRETURN n", "100", false},
        {"two lines a turn", "n := 0\nDO WHILE n < 100\nn := n + SLOW()\n\nENDDO\nRETURN n", "100", false},
        {"two calls a turn", "n := 0\nDO WHILE n < 100\nn := n + SLOW()\nn := n + SLOW()\nENDDO\nRETURN n", "100",
         false},
        {"a loop's head", "n := 0\nDO WHILE n + SLOW() < 101\nn := n + 1\nENDDO\nRETURN n", "100", false},
        {"a FOR's step", "FOR n := 1 STEP n := n + SLOW() WHILE n <= 100\nENDFOR\nRETURN n", "101", false},
        {"lines from the cache", "n := 0\nDO WHILE n < 100\nIF .T.\nn := n + SLOW()\nn := n + SLOW()\nENDIF\nENDDO\nRETURN n",
         "100", false},
        {"a script procedure", "n := 0\nDO WHILE n < 100\nn := n + SLOWPROC()\nENDDO\nRETURN n", "100", false},
        {"a property read", "TOP()\nn := 0\nDO WHILE n < 100\nn := n + P.Level\nENDDO\nRETURN n", "100", false},
        {"a property written", "TOP()\nn := 0\nDO WHILE n < 100\nP.Level := n\nn := n + 1\nENDDO\nRETURN n", "100",
         false},
    };
    for (const auto& c : cases) {
        for (bool read : {false, true}) {
            SCOPED_TRACE(std::string(c.path) + (read ? ", read" : ", compiled"));
            TEvalSource source;
            source.Text = platform::base::ToCrLf(c.text);
            TEvalValue result;
            EvalNoCompile = read;
            // learnt, and planned, while no time passes and nothing breaks
            for (int i = 0; i < 16; ++i)
                eval->Execute(source, nullptr, result);
            ASSERT_EQ(EvalToDisplay(result), c.result);
            // a plan with the IF's other branch never taken stays partial
            if (c.planned && !read) {
                ASSERT_NE(source.Cache, nullptr);
                ASSERT_NE(source.Cache->Plan, nullptr);
            }
            slowCalls = 0;
            pollsAt.clear();
            spending = true;
            EvalPollKeys = BreakAtTheThirdPoll;
            std::string error;
            try {
                eval->Execute(source, nullptr, result);
            } catch (const platform::base::Exception& e) {
                error = e.Message();
            }
            EvalPollKeys = nullptr;
            spending = false;
            EvalNoCompile = false;
            EXPECT_NE(error.find("Evalution terminated"), std::string::npos) << error;
            // half a second is five calls, which the statement's end that
            // follows the fifth sees, counted from the run's start and then
            // from each poll (a machine that stalls for a call's length
            // makes it four)
            ASSERT_EQ(pollsAt.size(), 3u);
            for (size_t k = 0; k < pollsAt.size(); ++k) {
                SCOPED_TRACE("poll " + std::to_string(k + 1));
                const int calls = pollsAt[k] - (k ? pollsAt[k - 1] : 0);
                EXPECT_GE(calls, 4);
                EXPECT_LE(calls, 5);
            }
            EXPECT_EQ(slowCalls, pollsAt.back());
        }
    }
}

} // namespace orv::script::test
