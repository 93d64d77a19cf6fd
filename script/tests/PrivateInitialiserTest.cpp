// A PRIVATE is in its set before its initial value is worked out, so a
// name in the initialiser that is the declared one is the new, still empty
// variable, not the caller's: "PRIVATE k := k + 1" fails in the run that
// declares it, however deep, and the caller's k is read through another
// name. Both ways of reading a line, through EVAL of a text and through a
// procedure, each case run twice (the second run finds what the first
// learnt), at every depth: a remembered lookup must not answer with the
// caller's variable at one depth and the new one at another.
#include "script/tests/SysLibTest.h"

namespace orv::script::test {
namespace {

enum TWhere { EveryLevel, BottomOnly };

struct TInitCase
{
    const char* what;
    const char* body;  // the declaration lines
    TWhere where;
    // the result for a chain of the given depth, the caller's k being 10;
    // nullptr where the body raises "+" of a Null
    int (*result)(int depth);
};

const char* const nullPlus = "Unsupport type \"UNKNOWN\" and operations \"+\"";

const TInitCase initCases[] = {
    {"own name, every level: the first level fails", "PRIVATE k := k + 1", EveryLevel, nullptr},
    {"own name, deepest level only: that level fails", "PRIVATE k := k + 1", BottomOnly, nullptr},
    {"the caller's k through another name, every level", "PRIVATE j := k + 1\nPRIVATE k := j", EveryLevel,
     [](int depth) { return 10 + depth; }},
    {"the caller's k through another name, deepest level", "PRIVATE j := k + 1\nPRIVATE k := j", BottomOnly,
     [](int) { return 11; }},
    {"the initialiser sees an empty k", "PRIVATE k := IF(TYPE('k') = 'U', -1, k + 1)", EveryLevel,
     [](int) { return -1; }},
    {"a LOCAL's initialiser likewise", "LOCAL k := IF(TYPE('k') = 'U', -2, k + 1)", BottomOnly,
     [](int) { return -2; }},
};

// Script text of the lines, as a string expression (CR LF between them).
std::string Quoted(const std::string& lines)
{
    std::string out = "\"";
    for (char c : lines)
        out += c == '\n' ? std::string("\" + CHR(13) + CHR(10) + \"") : std::string(1, c);
    return out + "\"";
}

class PrivateInitialiserTest : public SysLibTest
{
protected:
    void SetUp() override
    {
        SysLibTest::SetUp();
        auto loader = InstallLoader(true);
        // a procedure of each case, getting its level as a parameter
        for (size_t i = 0; i < std::size(initCases); ++i)
            loader->AddProcedure("SysLib", Bump(i), "n", Level(initCases[i], Bump(i) + "(n + 1)"));
        eval = std::make_unique<TSystemEval>(FindEvalClass("SysLib"));
    }
    void TearDown() override
    {
        EvalNoCompile = false;
        SysLibTest::TearDown();
    }

    // The body's lines where the case puts them, then one level deeper
    // while n < DEPTH, and k at the bottom.
    static std::string Level(const TInitCase& c, const std::string& deeper)
    {
        std::string lines = c.where == EveryLevel ? std::string(c.body) + "\n" : "";
        lines += "IF n < DEPTH\nRETURN " + deeper + "\nENDIF\n";
        if (c.where == BottomOnly)
            lines += std::string(c.body) + "\n";
        return lines + "RETURN k";
    }

    static std::string Bump(size_t i) { return "BUMP" + std::to_string(i); }
};

TEST_F(PrivateInitialiserTest, TheInitialiserSeesTheNewVariableAtEveryDepth)
{
    for (size_t i = 0; i < std::size(initCases); ++i) {
        const TInitCase& c = initCases[i];
        // an EVAL'd text counts its level in a PUBLIC
        Run("PUBLIC T := " + Quoted("LOCAL n := LVL + 1\nPUBLIC LVL := n\n" + Level(c, "EVAL(T)")));
        struct TKind
        {
            const char* name;
            std::string text;
            std::string label;
        };
        const TKind kinds[] = {
            {"EVAL of a text", "PUBLIC LVL := 0\nPRIVATE k := 10\nRETURN EVAL(T)", "EVAL("},
            {"procedure", "PRIVATE k := 10\nRETURN " + Bump(i) + "(1)", Bump(i) + "("},
        };
        for (bool noCompile : {false, true})
            for (const TKind& kind : kinds)
                for (int depth = 1; depth <= 5; ++depth)
                    for (int pass = 0; pass < 2; ++pass) {
                        SCOPED_TRACE(std::string(c.what) + ", " + kind.name +
                                     (noCompile ? ", read by the reader" : ", compiled") + ", depth " +
                                     std::to_string(depth) + ", pass " + std::to_string(pass));
                        EvalNoCompile = noCompile;
                        Run("PUBLIC DEPTH := " + std::to_string(depth));
                        std::string outcome = Outcome(kind.text);
                        EvalNoCompile = false;
                        if (c.result) {
                            EXPECT_EQ(outcome, std::to_string(c.result(depth)));
                            continue;
                        }
                        // one call label per level entered before the error
                        size_t at = outcome.find(nullPlus);
                        if (at == std::string::npos) {
                            ADD_FAILURE() << outcome;
                            continue;
                        }
                        int labels = 0;
                        for (size_t p = 0; (p = outcome.find(kind.label, p)) < at; ++p)
                            ++labels;
                        EXPECT_EQ(labels, c.where == EveryLevel ? 1 : depth) << outcome;
                    }
    }
}

} // namespace
} // namespace orv::script::test
