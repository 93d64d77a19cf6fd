// A procedure that calls itself from inside an IF, a loop or a FOR before
// its first run has walked that structure to its end: the inner run meets
// the same half-learnt structure and must neither break it nor disturb the
// outer run's branch and loop state.
#include "script/tests/ScriptTestSupport.h"

#include "script/EvalCache.h"
#include "platform/base/NumberText.h"

#include <algorithm>

namespace orv::script::test {
namespace {

struct TRecursiveCase
{
    const char* name;
    const char* text;  // procedure P(n)
    double (*expected)(int n);
};

const TRecursiveCase recursiveCases[] = {
    {"call in the ELSE branch", "IF n <= 0\nRETURN 0\nELSE\nRETURN n + P(n - 1)\nENDIF",
     [](int n) { return n * (n + 1) / 2.0; }},
    {"call in the THEN branch", "LOCAL r\nIF n > 0\nr := n + P(n - 1)\nELSE\nr := 0\nENDIF\nRETURN r",
     [](int n) { return n * (n + 1) / 2.0; }},
    {"call in an IF without ELSE", "LOCAL r := 1\nIF n > 0\nr := r + P(n - 1)\nENDIF\nr := r * 2\nRETURN r",
     [](int n) { return double((2LL << (n + 1)) - 2); }},
    {"call in nested IF branches",
     "IF n <= 0\nRETURN 0\nELSE\nIF n > 2\nRETURN 2 + P(n - 1)\nELSE\nRETURN 1 + P(n - 1)\nENDIF\nENDIF",
     [](int n) { return double(n + std::max(0, n - 2)); }},
    {"call in a DO WHILE body",
     "LOCAL r := 0, i := 1\nDO WHILE i <= 3\nIF i = 2\nIF n > 0\nr := r + P(n - 1)\nENDIF\nENDIF\n"
     "r := r + 1\ni := i + 1\nENDDO\nRETURN r",
     [](int n) { return 3.0 * (n + 1); }},
    {"call in a WHILE left by EXIT",
     "LOCAL r := 0\nWHILE .T.\nIF n > 0\nr := P(n - 1)\nENDIF\nr := r + 1\nEXIT\nENDDO\nRETURN r",
     [](int n) { return double(n + 1); }},
    {"call in a FOR body",
     "LOCAL r := 0, i\nFOR i := 1 STEP i := i + 1 WHILE i <= 3\nIF i = 1\nIF n > 0\nr := r + P(n - 1)\n"
     "ENDIF\nENDIF\nr := r + 10\nENDFOR\nRETURN r + i",
     [](int n) { return 34.0 * (n + 1); }},
    {"call in an IF in a FOR in a DO WHILE",
     "LOCAL r := 0, i, k := 0\nDO WHILE k < 2\nk := k + 1\nFOR i := 1 STEP i := i + 1 WHILE i <= 2\n"
     "IF n > 0 AND k = 1 AND i = 2\nr := r + P(n - 1)\nELSE\nr := r + 1\nENDIF\nENDFOR\nENDDO\nRETURN r",
     [](int n) { return 3.0 * n + 4; }},
};

class RecursionTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        loader = InstallLoader(true);
        eval = std::make_unique<TSystemEval>(FindEvalClass("SysLib"));
    }
    // A fresh procedure: no structure of its text learnt yet.
    void Define(const char* text)
    {
        loader->ClearMembers("SysLib");
        loader->AddProcedure("SysLib", "P", "n", text);
        ReloadEvalClass("SysLib");
    }
    std::shared_ptr<TMemoryClassLoader> loader;
};

TEST_F(RecursionTest, CallInsideAStructureItsFirstRunHasNotFinished)
{
    for (bool noCompile : {false, true})
        for (const TRecursiveCase& c : recursiveCases)
            for (int depth : {1, 3, 40}) {
                SCOPED_TRACE(std::string(c.name) + ", depth " + std::to_string(depth) +
                             (noCompile ? ", read by the reader" : ", compiled"));
                EvalNoCompile = noCompile;
                Define(c.text);
                std::string call = "P(" + std::to_string(depth) + ")";
                EXPECT_EQ(Outcome(call), Outcome(platform::base::NumberText(c.expected(depth))));
                // the second call runs on what the first one learnt
                EXPECT_EQ(Outcome(call), Outcome(platform::base::NumberText(c.expected(depth))));
                EvalNoCompile = false;
            }
}

} // namespace
} // namespace orv::script::test
