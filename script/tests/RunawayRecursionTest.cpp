// A script that calls itself without end stops at the bound of nested runs,
// whatever stack the thread has, with a message that fits a screen.
#include "script/tests/ScriptTestSupport.h"
#include "script/tests/ThreadWithStack.h"

#include "platform/base/Text.h"

#include <algorithm>
#include <functional>

namespace orv::script::test {
namespace {

struct TRunaway
{
    const char* name;
    const char* text;
    const char* outermost;  // the first label of the message
};

const TRunaway runaways[] = {
    {"a procedure calling itself", "\nFOREVER(0)", "FOREVER(2)"},
    {"a procedure calling itself through another", "LOCAL a := 1\n\nRETURN PING(a)", "PING(3)"},
    {"a code block evaluating itself", "b := {|n| EVAL(b, n + 1)}, EVAL(b, 1)", "EVAL(1)"},
};

class RunawayRecursionTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        auto loader = InstallLoader(true);
        loader->AddProcedure("SysLib", "FOREVER", "n", "RETURN FOREVER(n + 1)");
        loader->AddProcedure("SysLib", "PING", "n", "LOCAL m := n + 1\nRETURN PONG(m)");
        loader->AddProcedure("SysLib", "PONG", "n", "IF n > 0\n  RETURN PING(n)\nENDIF");
        loader->AddProcedure("SysLib", "DOWN", "n", "IF n < LIMIT\n  RETURN DOWN(n + 1)\nENDIF\nRETURN 1 + 'a'");
        eval = std::make_unique<TSystemEval>(FindEvalClass("SysLib"));
    }

    // The error's lines, split at line feeds.
    static std::vector<std::string> Lines(const std::string& message)
    {
        std::vector<std::string> lines;
        size_t from = 0;
        for (size_t at; (at = message.find('\n', from)) != std::string::npos; from = at + 1)
            lines.push_back(message.substr(from, at - from));
        lines.push_back(message.substr(from));
        return lines;
    }

    // The message of the runaway's error, checked for what every runaway
    // gives: the guard's error innermost, twenty labels on each side of the
    // levels counted between them; the count of levels left out.
    int Check(const TRunaway& r)
    {
        std::string message = Error(r.text);
        std::vector<std::string> lines = Lines(message);
        EXPECT_EQ(lines.size(), 42u) << message.substr(0, 400);
        if (lines.size() != 42u)
            return -1;
        EXPECT_EQ(lines.front(), r.outermost);
        EXPECT_EQ(lines.back().substr(0, 16), "Nesting too deep");
        const std::string& middle = lines[20];
        const std::string before = "... ", after = " more levels ...";
        EXPECT_EQ(middle.substr(0, before.size()), before) << middle;
        EXPECT_GE(middle.size(), before.size() + after.size());
        if (middle.size() < before.size() + after.size())
            return -1;
        EXPECT_EQ(middle.substr(middle.size() - after.size()), after) << middle;
        return std::stoi(middle.substr(before.size()));
    }
};

TEST_F(RunawayRecursionTest, StopsAtTheBoundWithTheInnerAndOuterLevels)
{
    EvalPollKeys = nullptr;
    for (bool noCompile : {false, true})
        for (const TRunaway& r : runaways) {
            SCOPED_TRACE(std::string(r.name) + (noCompile ? ", read by the reader" : ", compiled"));
            EvalNoCompile = noCompile;
            // every level but the forty shown, on the stack the test has
            int omitted = Check(r);
            EXPECT_GE(omitted + 40, MaxRunLevels - 2);
            EXPECT_LE(omitted + 40, MaxRunLevels);
            // a stack far larger than the runs' bound needs, as an unlimited
            // stack limit gives the main thread
            omitted = 0;
            OnThreadWithStack(size_t(1) << 30, [&] { omitted = Check(r); });
            // every level but the forty shown, none short of the bound
            EXPECT_GE(omitted + 40, MaxRunLevels - 2);
            EXPECT_LE(omitted + 40, MaxRunLevels);
            EvalNoCompile = false;
            // the engine goes on
            EXPECT_EQ(Display("RETURN 'after'"), "after");
        }
}

TEST_F(RunawayRecursionTest, ChainsUpToAScreenfulAreShownWhole)
{
    // an error nested up to a screenful of levels keeps a label for each,
    // outermost first
    for (bool noCompile : {false, true})
        for (int levels : {1, 5, 20, 21, 25, 40}) {
            SCOPED_TRACE(std::to_string(levels) + (noCompile ? ", read by the reader" : ", compiled"));
            EvalNoCompile = noCompile;
            Run("PUBLIC LIMIT := " + std::to_string(levels));
            std::string message = Error("DOWN(1)");
            std::vector<std::string> lines = Lines(message);
            ASSERT_EQ(lines.size(), size_t(levels) + 1) << message;
            for (int i = 0; i < levels; ++i)
                EXPECT_EQ(lines[size_t(i)], i == 0 ? "DOWN(1)" : "DOWN(2)");
            EXPECT_EQ(lines.back().substr(0, 17), "Unsupported types");
            EvalNoCompile = false;
        }
    // one level more than a screenful counts the one left out
    Run("PUBLIC LIMIT := 41");
    std::vector<std::string> lines = Lines(Error("DOWN(1)"));
    ASSERT_EQ(lines.size(), 42u);
    EXPECT_EQ(lines[0], "DOWN(1)");
    EXPECT_EQ(lines[19], "DOWN(2)");
    EXPECT_EQ(lines[20], "... 1 more levels ...");
    EXPECT_EQ(lines[21], "DOWN(2)");
    EXPECT_EQ(lines.back().substr(0, 17), "Unsupported types");
}

} // namespace
} // namespace orv::script::test
