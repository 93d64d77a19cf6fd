// Bad input: truncated, random and deeply nested scripts end in an error of
// the engine, never in a crash or a hang.
#include "script/tests/ScriptTestSupport.h"

#include "platform/base/Text.h"

#include <random>

namespace orv::script::test {

namespace {

const char* const samples[] = {
    "LOCAL i := 0, s := ''\nWHILE i < 3\ni := i + 1\nIF i = 2\ns := s + 'b'\nELSE\ns := s + 'a'\nENDIF\nENDDO\n"
    "RETURN s",
    "a := {1, {2, 3}, 'x'}\nb := {|x, y| x + y}\nRETURN EVAL(b, a[2, 1], a[1]) + ALEN(a)",
    "FOR i := 1 STEP i := i + 1 WHILE i <= 3\nIF i > 2\nEXIT\nENDIF\nENDFOR\nRETURN IF(i = 3, 'ok', 'no')",
    "PRIVATE p := 'abc' $ 'xabcx' .AND. !(1 > 2)\nPUBLIC q := [text]\nRETURN SYSTEM->Q + IF(p, 'T', 'F')",
    "x := 1 ;\n + 2 // comment\nDO WHILE x < 10\nx := x * 2\nEND\nRETURN x",
};

// Breaks any run that goes on for more than half a second.
bool AlwaysBreak(TEvalState&)
{
    return true;
}

} // namespace

class RobustnessTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        EvalPollKeys = AlwaysBreak;
    }
    void TearDown() override
    {
        EvalPollKeys = nullptr;
        ScriptTest::TearDown();
    }
    // Runs text; true when it ended normally, false on an engine error.
    bool RunsOrFails(const std::string& text)
    {
        TEvalSource source;
        source.Text = text;
        TEvalValue result;
        try {
            eval->Execute(source, nullptr, result);
            return true;
        } catch (const platform::base::Exception&) {
            return false;
        }
    }
};

TEST_F(RobustnessTest, SamplesRunWhole)
{
    for (const char* s : samples) {
        SCOPED_TRACE(s);
        EXPECT_TRUE(RunsOrFails(platform::base::ToCrLf(s)));
    }
}

TEST_F(RobustnessTest, TruncatedScripts)
{
    for (const char* s : samples) {
        std::string text = platform::base::ToCrLf(s);
        for (size_t n = 0; n < text.size(); ++n)
            RunsOrFails(text.substr(0, n));
    }
}

TEST_F(RobustnessTest, RandomAndMutatedScripts)
{
    std::mt19937 rng(12345);
    const std::string alphabet = "abcxyzIFWHILEENDFORSTEPRETURN()[]{}|@.,;:=<>!#$*+-/'\"\r\n 0123456789";
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        int len = int(rng() % 60);
        for (int i = 0; i < len; ++i)
            text += rng() % 10 == 0 ? char(rng() % 256) : alphabet[rng() % alphabet.size()];
        RunsOrFails(text);
    }
    for (const char* s : samples) {
        std::string base = platform::base::ToCrLf(s);
        for (int round = 0; round < 400; ++round) {
            std::string text = base;
            for (int k = 0; k < 3; ++k) {
                size_t pos = rng() % text.size();
                switch (rng() % 3) {
                case 0: text[pos] = alphabet[rng() % alphabet.size()]; break;
                case 1: text.erase(pos, 1); break;
                default: text.insert(pos, 1, alphabet[rng() % alphabet.size()]); break;
                }
            }
            RunsOrFails(text);
        }
    }
}

TEST_F(RobustnessTest, DeeplyNestedScripts)
{
    // nothing here loops: no time limit, so a slow machine cannot break a run
    EvalPollKeys = nullptr;
    const int depth = 100000;
    struct
    {
        std::string open;
        std::string middle;
        std::string close;
    } shapes[] = {
        {"(", "1", ")"},
        {"{", "1", "}"},
        {"-(", "1", ")"},
        {"{|| ", "1", "}"},
        {"IF(.T., ", "1", ", 2)"},
        {"F(", "1", ")"},
        {"x[", "1", "]"},
        {"V->(", "1", ")"},
    };
    Run("PUBLIC x := {1}");
    TPrivateVariables set;
    eval->DeclareObject("V", &set);
    for (auto& sh : shapes) {
        SCOPED_TRACE(sh.open);
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += sh.open;
        text += sh.middle;
        for (int i = 0; i < depth; ++i)
            text += sh.close;
        std::string err = Error("y := " + text);
        EXPECT_NE(err.find("Nesting too deep"), std::string::npos) << err.substr(0, 100);
        // unclosed as well
        EXPECT_FALSE(RunsOrFails("y := " + text.substr(0, text.size() / 2)));
    }
    // many nested statements are structure records, not native recursion
    std::string ifs;
    for (int i = 0; i < 20000; ++i)
        ifs += "IF .T.\r\n";
    ifs += "r := 1\r\n";
    for (int i = 0; i < 20000; ++i)
        ifs += "ENDIF\r\n";
    EXPECT_TRUE(RunsOrFails(ifs));
    // and as many structures one after another
    std::string seq;
    for (int i = 0; i < 20000; ++i)
        seq += "IF .F.\r\nENDIF\r\n";
    EXPECT_TRUE(RunsOrFails(seq));
}

TEST_F(RobustnessTest, EndlessLoopsAreBrokenByThePoll)
{
    std::string err = Error("WHILE .T.\nENDDO");
    EXPECT_EQ(err.substr(0, 20), "Evalution terminated");
}

} // namespace orv::script::test

namespace orv::script::test {

// Scripts written to break the engine rather than to compute: each ends in
// a result or an engine error, and the process goes on.
TEST_F(RobustnessTest, HostileScriptsEndInAnEngineError)
{
    EvalPollKeys = nullptr;
    // freeing a chain of 200,000 nested arrays, first by replacing the
    // variable, then with the run's own variables
    EXPECT_EQ(Display("a := {}\nFOR i := 1 STEP i := i + 1 WHILE i <= 200000\na := {a}\nENDFOR\n"
                      "a := 0\nb := {}\nFOR i := 1 STEP i := i + 1 WHILE i <= 200000\nb := {b}\nENDFOR\nRETURN i"),
              "200001");

    // an infinity and a NaN as array and object index
    const std::string inf = "x := 10\nFOR i := 1 STEP i := i + 1 WHILE i <= 12\nx := x * x\nENDFOR\n";
    TPrivateVariables set;
    set.AddVariable("A");
    eval->DeclareObject("V", &set);
    for (const char* index : {"x", "x - x", "-x"}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(Error(inf + "a := {1, 2}\nRETURN a[" + index + "]").substr(0, 20), "Exit of array range ");
        EXPECT_EQ(Error(inf + "a := {1, 2}\na[" + index + "] := 5").substr(0, 20), "Exit of array range ");
        EXPECT_EQ(Error(inf + "RETURN V[" + index + "]").substr(0, 15), "Field not found");
    }

    // string concatenation past the engine's string limit
    std::string err = Error("s := 'x'\nFOR i := 1 STEP i := i + 1 WHILE i <= 40\ns := s + s\nENDFOR");
    EXPECT_EQ(err, "Out of memory" + PositionText(3, 11));
}

TEST_F(RobustnessTest, ManyNamesStayFoundInAnyOrder)
{
    // the name index is kept sorted as names come and go
    TObjectVariables set;
    std::mt19937 rng(7);
    std::vector<std::string> names;
    for (int i = 0; i < 3000; ++i)
        names.push_back((rng() % 2 ? "n" : "N") + std::to_string(rng() % 100000) + "_" + std::to_string(i));
    for (const std::string& n : names)
        set.AddVariable(n);
    for (size_t i = 0; i < names.size(); i += 3)
        set.Delete(set.IndexOf(set.Find(names[i])));
    for (size_t i = 0; i < names.size(); ++i) {
        std::string upper = platform::base::UpperCase(names[i]);
        TEvalVariable* v = set.Find(upper);
        if (i % 3 == 0) {
            EXPECT_EQ(v, nullptr) << names[i];
        } else {
            ASSERT_NE(v, nullptr) << names[i];
            EXPECT_EQ(v->Name(), names[i]);
        }
    }
}

} // namespace orv::script::test
