// Whole loop turns run from the cache while the body's lines call out: the
// calls may declare, hide or change the counter and the condition's
// variables, replace the cache, fail or start the debugger's steps, and
// the turns must do what the token reader does, line for line.
#include "script/tests/ScriptTestSupport.h"

#include "script/EvalCache.h"
#include "script/EvalExecutorHelpers.h"
#include "platform/base/Text.h"

#include <chrono>
#include <vector>

namespace orv::script::test {

namespace {

// Records the line of each statement the debugger is offered at the top
// level of the run.
struct TLineRecorder : TEvalDebugger
{
    std::vector<int> lines;
    bool step = false;
    bool IsActive() override { return false; }
    bool GetStepMode() override { return step; }
    void SetStepMode(bool s) override { step = s; }
    bool DebugStatement(TSystemEval*, TEvalState* state, const std::string& message) override
    {
        if (message.empty() && !state->Parent)
            lines.push_back(state->Line + 1);
        return false;
    }
    void HideDebugger() override {}
};

bool AlwaysBreak(TEvalState&)
{
    return true;
}

} // namespace

class LoopTurnTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        loader = InstallLoader(true);
        // a nested PRIVATE of the counter's or the limit's name, released
        // on return
        Proc("HIDE", "", "PRIVATE i := 'hidden'\nRETURN 1");
        Proc("HIDELIM", "", "PRIVATE lim := 0\nRETURN 1");
        // the caller's counter and limit, changed
        Proc("BUMP", "", "i := i + 0.5\nRETURN 1");
        Proc("LIM", "", "lim := lim - 1\nRETURN 1");
        Proc("TEXTI", "", "IF i >= 3\n  i := 'x'\nENDIF\nRETURN 1");
        Proc("SETI", "", "i := 50\nRETURN 0");
        // a PUBLIC of the counter's or the limit's name, declared anew each call
        Proc("PUBI", "", "PUBLIC i := 100\nRETURN 1");
        Proc("PUBLIM", "", "PUBLIC lim := 0\nRETURN 1");
        // a PRIVATE counter and limit of a procedure's own
        Proc("LOOPP", "", "PRIVATE i, lim := 6, r := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= lim\n"
                          "r := r + PUBI() + PUBLIM() + LIM()\nENDFOR\nRETURN r * 100 + i");
        // a LOCAL counter, which the callees do not see
        Proc("LOOPL", "", "LOCAL i, r := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 4\nr := r + HIDE() + SETI()\nENDFOR\n"
                          "RETURN r * 100 + i");
        RegisterSystemFunctions([](TEvalObjVMT& d) {
            // the line the calling run stands on
            d.AddMethod("LINE", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
                result = TEvalValue::FromNumber(info.State ? info.State->Line + 1 : 0);
            });
            // how often the calling run has read its break poll's counter
            d.AddMethod("POLLS", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
                result = TEvalValue::FromNumber(info.State ? double(info.State->PollCount) : -1);
            });
            // the debugger steps from the caller's next statement on
            d.AddMethod("STEPNOW", [](TEvalFuncArgs& args, TEvalCallInfo& info, TEvalValue& result) {
                if (info.State && args.GetItem(0).Logical)
                    info.State->Step = true;
                result = TEvalValue::FromNumber(0);
            });
            // the calling run's break poll due at its next reading of the
            // clock, which the loop's back-edge makes: the thread's count of
            // statements is kept from reading it
            d.AddMethod("OVERDUE", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
                if (info.State)
                    info.State->PollClock = std::chrono::steady_clock::now() - std::chrono::seconds(1);
                statementsRun = 1;
                result = TEvalValue::FromNumber(0);
            });
            // a native call, which polls nothing; bounds a loop the poll
            // should have broken
            d.AddMethod("TICK", [](TEvalFuncArgs&, TEvalCallInfo&, TEvalValue& result) {
                static auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                if (std::chrono::steady_clock::now() > deadline)
                    throw platform::base::Exception("the loop was never broken");
                result = TEvalValue::FromNumber(1);
            });
        });
        eval = std::make_unique<TSystemEval>(FindEvalClass("SysLib"));
    }
    void TearDown() override
    {
        EvalNoCompile = false;
        EvalPollKeys = nullptr;
        ScriptTest::TearDown();
    }
    void Proc(const char* name, const char* args, const char* text)
    {
        loader->AddProcedure("SysLib", name, args, text);
    }
    // The outcome compiled, which runs the turns from the cache, and as
    // the token reader gives it.
    std::string Compiled(const std::string& text, bool read = false)
    {
        EvalNoCompile = read;
        std::string out = Outcome(text);
        EvalNoCompile = false;
        return out;
    }
    std::string Read(const std::string& text) { return Compiled(text, true); }
    std::shared_ptr<TMemoryClassLoader> loader;
};

TEST_F(LoopTurnTest, CallsInTheBodyDoWhatTheReaderDoes)
{
    const TextCase cases[] = {
        // a nested PRIVATE of the counter's name hides it in the callee only
        {"r := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 5\nr := r + HIDE()\nENDFOR\nRETURN r * 100 + i", "506"},
        {"lim := 3\nr := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= lim\nr := r + HIDELIM()\nENDFOR\nRETURN r * 100 + i",
         "304"},
        // the counter and the limit changed by the callee
        {"r := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 5\nr := r + BUMP()\nENDFOR\nRETURN r * 100 + i", "305.5"},
        {"lim := 10\nr := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= lim\nr := r + LIM()\nENDFOR\nRETURN r * 100 + i",
         "506"},
        // WHILE, empty lines, two calling lines
        {"i := 0\nDO WHILE i < 6\n\ni := i + 1\nr := HIDE() + BUMP()\n\nENDDO\nRETURN i", "6"},
        // a LOCAL counter the callees do not see
        {"RETURN LOOPL()", "405"},
        // a PUBLIC of the counter's and the limit's name declared by the
        // callee, hidden by the procedure's PRIVATE ones
        {"RETURN LOOPP()", "904"},
        // a head that calls out itself
        {"r := 0\nFOR i := 1 STEP i := F(i + 1) WHILE i <= 5\nr := r + HIDE()\nENDFOR\nRETURN r * 100 + i", "506"},
        // the counter made a string by the callee on the third turn
        {"r := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 5\nr := r + TEXTI()\nENDFOR\nRETURN r",
         "Unsupported types \"String\" and \"Double\"\rLine 2\rCol  28"},
        // an error on a later line of the third turn, after a call
        {"r := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 5\nr := r + HIDE()\n  y := IF(i = 3, FAIL('three'), 0)\nENDFOR",
         "Error in function arguments \"FAIL\"\nthree\rLine 4\rCol  31"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::string read = Read(c.text);
        EXPECT_EQ(read, c.expected);
        EXPECT_EQ(Compiled(c.text), read);
    }
}

// A callee looking at its caller (as the debugger's stack does) finds the
// line the turn runs, on every turn.
TEST_F(LoopTurnTest, ACalleeSeesTheLineOfEveryTurn)
{
    const char* text = "s := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 4\ns := s * 10 + LINE()\n\n  s := s * 10 + LINE()\n"
                       "ENDFOR\nRETURN s";
    EXPECT_EQ(Read(text), "35353535");
    EXPECT_EQ(Compiled(text), "35353535");
}

// A step request from a call in the body: from the next line on, the
// debugger is offered every line the turns go through.
TEST_F(LoopTurnTest, TheDebuggerIsOfferedEveryLineOnceAStepStarts)
{
    TLineRecorder debugger;
    EvalDebuggerHook = &debugger;
    TSystemEval debugged(FindEvalClass("SysLib"));
    EvalDebuggerHook = nullptr;
    auto lines = [&](bool read) {
        EvalNoCompile = read;
        debugger.lines.clear();
        TEvalSource source;
        source.Text = platform::base::ToCrLf(
            "r := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 4\nr := r + STEPNOW(i = 3)\nr := r + 1\nENDFOR\nRETURN r");
        TEvalValue result;
        debugged.Execute(source, nullptr, result);
        EvalNoCompile = false;
        std::string all = EvalToDisplay(result) + ":";
        for (int l : debugger.lines)
            all += " " + std::to_string(l);
        return all;
    };
    std::string read = lines(true);
    EXPECT_EQ(read, "4: 4 5 2 3 4 5 2 6");
    EXPECT_EQ(lines(false), read);
}

// The user asks for steps at a poll between turns: the debugger is offered
// the next statement, the body's first line, and every line after it.
TEST_F(LoopTurnTest, AStepAskedAtTheBackEdgeStopsAtTheNextStatement)
{
    TLineRecorder debugger;
    EvalDebuggerHook = &debugger;
    TSystemEval debugged(FindEvalClass("SysLib"));
    EvalDebuggerHook = nullptr;
    // steps asked at the first poll on the loop's head line, the back-edge;
    // a poll after a body line that called out leaves the poll due again
    static bool asked;
    EvalPollKeys = [](TEvalState& s) {
        if (!asked && s.Line + 1 == 2) {
            s.Step = true;
            asked = true;
        } else if (!asked) {
            s.PollClock = std::chrono::steady_clock::now() - std::chrono::seconds(1);
        }
        return false;
    };
    const struct
    {
        const char* text;
        const char* lines;  // the first lines offered
        const char* result;
    } cases[] = {
        {"r := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 60\nr := r + OVERDUE()\nr := r + 1\nENDFOR\nRETURN r",
         "3 4 5 2 3 4", "60"},
        {"r := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 60\nr := r + OVERDUE()\nENDFOR\nRETURN r", "3 4 2 3 4", "0"},
        {"r := 0\nFOR i := 1 STEP i := i + OVERDUE() + 1 WHILE i <= 60\nENDFOR\nRETURN i", "3 2 3 2", "61"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        asked = false;
        debugger.lines.clear();
        TEvalSource source;
        source.Text = platform::base::ToCrLf(c.text);
        TEvalValue result;
        debugged.Execute(source, nullptr, result);
        EXPECT_TRUE(asked);
        EXPECT_EQ(EvalToDisplay(result), c.result);
        std::string first;
        for (size_t k = 0; k < debugger.lines.size() && k < 6; ++k)
            first += (k ? " " : "") + std::to_string(debugger.lines[k]);
        EXPECT_EQ(first.substr(0, std::string(c.lines).size()), c.lines);
    }
}

// A turn counts once towards its run's own poll, at the loop's back-edge;
// its body lines poll as the thread's statements (PlanPollTest).
TEST_F(LoopTurnTest, ATurnCountsOnceTowardsItsRunsPoll)
{
    EXPECT_EQ(Compiled("q := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 8\nd := POLLS() - q\nq := POLLS()\nENDFOR\n"
                       "RETURN d"),
              "1");
    EXPECT_EQ(Compiled("q := 0\ni := 0\nDO WHILE i < 8\ni := i + 1\nd := POLLS() - q\n\nq := POLLS()\nENDDO\n"
                       "RETURN d"),
              "1");
}

// A loop whose body only calls native functions, which poll nothing, is
// still broken by the poll.
TEST_F(LoopTurnTest, EndlessLoopsCallingOutAreBrokenByThePoll)
{
    EvalPollKeys = AlwaysBreak;
    const char* texts[] = {
        "WHILE .T.\nx := TICK()\nENDDO",
        "FOR i := 1 STEP i := i + 1 WHILE i > 0\nx := TICK()\n\nENDFOR",
        "FOR i := 1 STEP i := i + TICK() WHILE i > 0\nx := TICK()\nENDFOR",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Compiled(text).substr(0, 20), "Evalution terminated");
    }
}

} // namespace orv::script::test
