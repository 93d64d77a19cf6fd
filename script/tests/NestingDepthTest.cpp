// Every kind of call nests to the same bound of runs on every path, on
// whatever stack the thread has: one level below the bound works, the bound
// is the error.
#include "script/tests/SysLibTest.h"
#include "script/tests/ThreadWithStack.h"

#include "script/EvalState.h"

#include <functional>

namespace orv::script::test {
namespace {

// Each text starts a chain of calls whose run at depth n (the text itself
// is depth 0) goes one deeper while n < LIMIT and calls F at the bottom.
struct TDive
{
    const char* kind;
    const char* text;
};

const TDive dives[] = {
    {"procedure", "RETURN DIVE(1)"},
    {"method", "o := NEW('Diver')\nRETURN o.Down(1)"},
    {"code block", "b := {|n| IF(n < LIMIT, EVAL(b, n + 1), F(n))}\nRETURN EVAL(b, 1)"},
    {"EVAL of a text",
     "PUBLIC K := 0\nPUBLIC T := 'K := K + 1' + CHR(13) + CHR(10) + 'RETURN IF(K < LIMIT, EVAL(T), F(K))'\n"
     "RETURN EVAL(T)"},
    {"AEVAL block", "b := {|n| IF(n < LIMIT, AEVAL({n + 1}, b), F(n))}\nRETURN AEVAL({1}, b)"},
    {"ASORT block", "b := {|n, m| IF(n < LIMIT, ASORT({n + 1, n + 1}, NIL, NIL, b), F(n))}\n"
                    "RETURN ASORT({1, 1}, NIL, NIL, b)"},
};

class NestingDepthTest : public SysLibTest
{
protected:
    void SetUp() override
    {
        SysLibTest::SetUp();
        auto loader = InstallLoader(true);
        loader->AddProcedure("SysLib", "DIVE", "n", "IF n < LIMIT\n  RETURN DIVE(n + 1)\nENDIF\nRETURN F(n)");
        loader->AddClass("Diver", "Object");
        loader->AddProcedure("Diver", "Down", "n", "IF n < LIMIT\n  RETURN SELF.Down(n + 1)\nENDIF\nRETURN F(n)");
        eval = std::make_unique<TSystemEval>(FindEvalClass("SysLib"));
        EvalPollKeys = nullptr;
    }
    void TearDown() override
    {
        EvalNoCompile = false;
        SysLibTest::TearDown();
    }

    // Every kind of call on every path, twice each (the second run finds
    // what the first learnt): one level short of the bound reaches its
    // bottom, the bound stops with the error before it.
    void DiveEverywhere()
    {
        for (bool noCompile : {false, true})
            for (const TDive& d : dives)
                for (int limit : {MaxRunLevels - 1, MaxRunLevels, MaxRunLevels - 1}) {
                    SCOPED_TRACE(std::string(d.kind) + (noCompile ? ", read by the reader" : ", compiled") +
                                 ", depth " + std::to_string(limit));
                    EvalNoCompile = noCompile;
                    Run("PUBLIC LIMIT := " + std::to_string(limit));
                    fCalls = 0;
                    std::string message = Error(d.text);
                    if (limit < MaxRunLevels) {
                        EXPECT_EQ(message, "") << message.substr(0, 300);
                        EXPECT_EQ(fCalls, 1);
                    } else {
                        EXPECT_NE(message.find("Nesting too deep"), std::string::npos) << message.substr(0, 300);
                        EXPECT_EQ(fCalls, 0);
                    }
                    EvalNoCompile = false;
                }
    }
};

TEST_F(NestingDepthTest, EveryKindOfCallReachesTheBoundOnEveryPath)
{
    DiveEverywhere();
}

TEST_F(NestingDepthTest, TheBoundHoldsWhateverStackTheThreadHas)
{
    OnThreadWithStack(size_t(1) << 20, [&] { DiveEverywhere(); });
    // the thread's own stack is as deep as before
    EXPECT_EQ(Display("PUBLIC LIMIT := 5\nRETURN DIVE(1)"), "5");
}

} // namespace
} // namespace orv::script::test
