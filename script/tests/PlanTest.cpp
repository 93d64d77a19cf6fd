// A procedure called often runs from a plan of steps, and a call whose
// arguments call nothing binds them straight into its parameters. Each case
// calls procedures many times (so the plan is made, partial at first, then
// complete) and compares every call's outcome with the token reader's.
#include "script/tests/ScriptTestSupport.h"

#include "script/EvalCache.h"
#include "platform/base/Text.h"

#include <cctype>
#include <vector>

namespace orv::script::test {

namespace {

struct TProc
{
    const char* name;
    const char* args;
    const char* text;
};

// Records each statement the debugger is offered: the line and how deep
// the run is.
struct TStepRecorder : TEvalDebugger
{
    std::vector<std::string> stops;
    bool step = false;
    bool IsActive() override { return false; }
    bool GetStepMode() override { return step; }
    void SetStepMode(bool s) override { step = s; }
    bool DebugStatement(TSystemEval*, TEvalState* state, const std::string& message) override
    {
        if (!message.empty())
            return false;
        int depth = 0;
        for (TEvalState* p = state->Parent; p; p = p->Parent)
            ++depth;
        stops.push_back(std::to_string(depth) + ":" + std::to_string(state->Line + 1));
        return false;
    }
    void HideDebugger() override {}
};

} // namespace

class PlanTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        loader = InstallLoader(true);
        RegisterSystemFunctions([this](TEvalObjVMT& d) {
            d.AddMethod("RELOAD", [this](TEvalFuncArgs&, TEvalCallInfo&, TEvalValue&) { Load(reloadTo); });
            d.AddMethod("SEPARATOR", [](TEvalFuncArgs& args, TEvalCallInfo&, TEvalValue& result) {
                EvalSettings().DecimalSeparator = args.AsString(0)[0];
                result = TEvalValue::FromNumber(0);
            });
            // The debugger steps from the caller's next statement on.
            d.AddMethod("STEPNOW", [](TEvalFuncArgs& args, TEvalCallInfo& info, TEvalValue&) {
                if (info.State && args.GetItem(0).Logical)
                    info.State->Step = true;
            });
        });
        eval = std::make_unique<TSystemEval>(FindEvalClass("SysLib"));
    }
    void TearDown() override
    {
        EvalNoCompile = false;
        ScriptTest::TearDown();
    }

    void Load(const std::vector<TProc>& procs)
    {
        loader->ClearMembers("SysLib");
        for (const TProc& p : procs)
            loader->AddProcedure("SysLib", p.name, p.args, p.text);
        ReloadEvalClass("SysLib");
    }

    // The outcome of every call text for i = 1..times ('#' stands for i),
    // each run on its own, with fresh procedures.
    std::vector<std::string> Outcomes(const std::vector<TProc>& procs, const std::vector<const char*>& calls,
                                      int times, bool read)
    {
        Load(procs);
        EvalNoCompile = read;
        std::vector<std::string> out;
        for (int i = 1; i <= times; ++i)
            for (const char* call : calls) {
                std::string text = call;
                for (size_t at; (at = text.find('#')) != std::string::npos;)
                    text.replace(at, 1, std::to_string(i));
                out.push_back(std::to_string(i) + " " + call + " -> " + Outcome(text));
                // a case may have changed it
                EvalSettings().DecimalSeparator = '.';
            }
        EvalNoCompile = false;
        return out;
    }

    // Every outcome as the reader gives it; the first difference is shown.
    std::vector<std::string> ExpectAsRead(const std::vector<TProc>& procs, const std::vector<const char*>& calls,
                                          int times = 40)
    {
        std::vector<std::string> read = Outcomes(procs, calls, times, true);
        std::vector<std::string> planned = Outcomes(procs, calls, times, false);
        EXPECT_EQ(planned.size(), read.size());
        for (size_t i = 0; i < read.size() && i < planned.size(); ++i)
            if (planned[i] != read[i]) {
                ADD_FAILURE() << "planned: " << planned[i] << "\nread:    " << read[i];
                break;
            }
        return planned;
    }

    // The procedure's text runs from a complete plan.
    bool Planned(const char* name)
    {
        std::shared_ptr<TEvalMember> m = FindEvalClass("SysLib")->FindMember(name);
        return m && m->Source && m->Source->Cache && m->Source->Cache->Plan &&
               m->Source->Cache->PlanState == TEvalSourceCache::plReady;
    }

    // Every line of the procedure's text runs from its plan: none is
    // handed to the reader.
    bool PlannedWhole(const char* name)
    {
        if (!Planned(name))
            return false;
        std::shared_ptr<TEvalMember> m = FindEvalClass("SysLib")->FindMember(name);
        for (const TPlanStep& st : m->Source->Cache->Plan->Steps)
            if (st.Kind == TPlanStep::psRead)
                return false;
        return true;
    }

    std::shared_ptr<TMemoryClassLoader> loader;
    std::vector<TProc> reloadTo;
};

TEST_F(PlanTest, BranchesRunAsTheReaderRunsThem)
{
    // planned: the text ends up running from a complete plan (a line is
    // learnt the second time it is met, and a partial plan is made again
    // on the runs numbered by powers of two, so late branches need 70 calls)
    struct
    {
        const char* text;
        bool planned;
        int times = 40;
    } cases[] = {
        {"r := 'a'\nIF n > 20\nr := r + 'big'\nELSE\nr := r + 'small'\nENDIF\nRETURN r", true},
        // nested, END closing an IF, comments after ENDIF and ELSE, blank
        // and indented lines
        {"r := ''\n  IF n > 5\n\n    IF n > 10 // big\n      r := 'big'\n    ELSE // mid\n      r := 'mid'\n    END\n"
         "  ELSE\n  r := 'small'\n  ENDIF // done\n\n  \nRETURN r + '.'",
         true},
        {"r := 0\nIF n > 5\nIF n > 30\nr := 1\nEND\nELSE\nr := 2\nEND\nRETURN r", true},
        {"IF n > 5\nIF n > 30\nr := 1\nELSE\nr := 3\nENDIF\nELSE\nr := 2\nENDIF\nRETURN r", true},
        // a branch first taken after many calls, again once the plan is made
        // anew, and after it is complete
        {"IF n = 23 .OR. n > 34\nx := 'late'\ny := x + '!'\nRETURN y\nENDIF\nRETURN n", true, 70},
        {"IF n < 3\nRETURN 'first'\nELSE\nIF n = 19 .OR. n = 37 .OR. n > 60\nRETURN 'rare'\nENDIF\nENDIF\nRETURN n", true,
         70},
        {"r := n\nIF n > 33\nr := r * 2\nENDIF\nIF n > 45\nr := r + 1\nELSE\nr := r - 1\nENDIF\nRETURN r", true, 70},
        // RETURN inside nested IFs
        {"IF n > 3\n  IF n > 6\n    IF n > 9\n      RETURN 'c'\n    ENDIF\n    RETURN 'b'\n  ENDIF\n"
         "  x := 'a'\nELSE\n  RETURN n * 10\nENDIF\nRETURN x",
         true},
        {"x := n\nIF n > 5\nRETURN\nENDIF\nRETURN x", false},
        // the text's last line gives the result: ENDIF, ELSE's branch, an empty line
        {"x := n\nIF n > 4\nx := n * 2\nENDIF", true},
        {"x := n\nIF n > 4\nx := n * 2\nENDIF\n", true},
        {"IF n > 4\nx := 1\nELSE\nx := n * 3", false},
        {"IF n > 4\nx := 1\nELSE\nx := n * 3\nENDIF // end", true},
        {"x := n\nIF n > 4\nx := 'big'\nELSE\nENDIF", true},
        {"y := n\nIF n > 4\nENDIF", true},
        {"IF n > 4\ny := 5\nEND", true},
        {"IF n > 4\nIF n > 8\ny := 5\nENDIF\nENDIF", true},
        // conditions over numbers only, and one whose name turns into a string
        {"x := n / 10\ny := 0.3 - x\nIF x + y = 0.3\n  RETURN 'eq'\nENDIF\nRETURN 'ne'", true},
        {"r := ''\nIF n # 5\nr := r + '#'\nENDIF\nIF n == 5\nr := r + '='\nENDIF\nIF n <= 5 .OR. n >= 30\nr := r + 'o'\n"
         "ENDIF\nIF -n < -20\nr := r + '-'\nENDIF\nRETURN r",
         true},
        {"x := IF(n > 25, 'a', n)\nIF x > 10\n  RETURN 1\nENDIF\nRETURN 0", true},
        // an IF whose condition assigns, and an inline IF at the line's start
        {"IF (y := n * 2) > 10\ny := y + 1\nENDIF\nIF(y > 20, y := 0, 1)\nRETURN y", true},
        // lines continued with ';', comments, text on the ELSE or ENDIF
        // line, line ends of CR alone
        {"IF n > 5 .AND. ;\n   n < 30\n  r := 'in'\nELSE\n  r := 'out'\nENDIF\nRETURN r", true},
        {"r := n + ;\n  1\nIF r > 10\n  RETURN r * ;\n    2\nENDIF\nRETURN r", true},
        {"x := n ;\n  + IF(n < 25, 1, 'a')\nIF x > 3 ;\n  .AND. x < 30\nx := 0\nENDIF\nRETURN x", false},
        {"// head\n\n  // more\nIF n > 3 // cond\n  r := 1 // one\nELSE\n  r := 2\nENDIF\nRETURN r // end", true},
        {"IF n > 5\nr := 1\nELSE r := 2\nENDIF\nRETURN r", false},
        {"r := 0\nIF n > 5\nr := 1\nENDIF r := r + 1\nRETURN r", false},
        {"r := 0\rIF n > 5\r  r := 1\rELSE\r  IF n > 20\r  r := 3\r  ENDIF\rENDIF\rRETURN r", false},
        {"r := 0\rIF n > 5\r  r := 1\rENDIF", true},
        {"IF .T.\nr := n\nENDIF\nRETURN r\nRETURN 0", false},
        {"r := n\nIF n > 5", false},
        {"IF n > 5\nENDIF\nENDIF\nRETURN n", false},
        // lines the plan hands to the executor: declarations, loops, two
        // expressions on a line
        {"LOCAL t := n\nIF t > 3\nFOR i := 1 STEP i := i + 1 WHILE i <= 2\nt := t + i\nENDFOR\nENDIF\nu := 1, v := 2\n"
         "IF t > 10\nt := t + u + v\nENDIF\nRETURN t",
         false},
        {"r := 0\nWHILE r < n\nIF r > 4\nEXIT\nENDIF\nr := r + 1\nENDDO\nIF r > 3\nr := -r\nENDIF\nRETURN r", false},
        {"IF n > 10\nPRIVATE q := n\nELSE\nq := 0\nENDIF\nRETURN Q()", false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectAsRead({{"P", "n", c.text}, {"Q", "", "RETURN q"}}, {"RETURN P(#)"}, c.times);
        if (c.planned) {
            EXPECT_TRUE(Planned("P"));
        }
    }
    // the reader's own results, for one case
    std::vector<std::string> r = ExpectAsRead({{"P", "n", "x := n\nIF n > 4\nx := 'big'\nELSE\nENDIF"}}, {"RETURN P(#)"});
    // the IF line's NIL, which the empty ELSE branch leaves
    EXPECT_EQ(r[3], "4 RETURN P(#) -> NULL");
    EXPECT_EQ(r[39], "40 RETURN P(#) -> big");
}

TEST_F(PlanTest, DeclarationsOfOneNameRunFromThePlanAsRead)
{
    // whole: the text runs from its plan without handing a line over
    struct
    {
        const char* text;
        bool whole;
    } cases[] = {
        {"PRIVATE r := n\nIF n > 1\nr := r + P(n - 1)\nENDIF\nRETURN r", true},
        {"LOCAL a := n * 2\nPUBLIC G1 := a + 0.5\nPRIVATE b\nb := a + G1\nRETURN b", true},
        {"  PRIVATE q := n // seen by the callee\n\nRETURN Q()", true},
        {"PUBLIC q := n\nRETURN Q()", true},
        // the value is taken after the name is declared
        {"LOCAL s := n\nPRIVATE s := s + 1\nRETURN s", true},
        {"PRIVATE q := 7\nRETURN Q() + R()", true},
        // a declaration that ends the text leaves the result as it was
        {"r := n\nPRIVATE z := r * 2", true},
        {"r := n\nPRIVATE z", true},
        // errors first met late: the name declared twice, the value
        {"IF n > 20\n  PRIVATE a := 1\nENDIF\n  PRIVATE a := 2\nRETURN a", false},
        {"x := 1\n  LOCAL a := IF(n < 25, n, zz)\nRETURN a", true},
        // read every time: more names, a declaration left unfinished
        {"PRIVATE a := n, b := 2\nRETURN a + b", false},
        {"PRIVATE a := n +\nRETURN a", false},
        {"FOR i := 1 STEP i := i + 1 WHILE i <= 2\nPRIVATE k := i\nENDFOR\nRETURN n", false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectAsRead({{"P", "n", c.text}, {"Q", "", "RETURN q"}, {"R", "", "PRIVATE q := 1\nRETURN q"}},
                     {"RETURN P(#)"});
        EXPECT_EQ(c.whole, PlannedWhole("P"));
    }
    std::vector<std::string> r = ExpectAsRead(
        {{"P", "n", "IF n > 20\n  PRIVATE a := 1\nENDIF\n  PRIVATE a := 2\nRETURN a + n"}}, {"RETURN P(#)"});
    EXPECT_EQ(r[19], "20 RETURN P(#) -> 22");
    EXPECT_EQ(r[20], "21 RETURN P(#) -> P(1)\nVariable \"A\" is already declared" + PositionText(4, 11));
}

TEST_F(PlanTest, EveryComparisonOfNumbersHoldsAsTheReaderSays)
{
    // Each operator alone, as an IF's condition and as a value, against a
    // number smaller than n, equal to it and greater, so every branch is
    // met at once and the later calls run from the plan.
    const struct
    {
        const char* op;
        const char* holds; // for the smaller, the equal and the greater
    } ops[] = {{"<", "nny"}, {"<=", "nyy"}, {">", "ynn"}, {">=", "yyn"},
               {"=", "nyn"}, {"==", "nyn"}, {"#", "yny"}, {"<>", "yny"}};
    std::string text = "r := ''\n";
    for (const auto& o : ops) {
        const std::string test = std::string("n ") + o.op + " k";
        text += "IF " + test + "\nr := r + 'y'\nELSE\nr := r + 'n'\nENDIF\nv := " + test +
                "\nr := r + IF(v, 'Y', 'N')\n";
    }
    text += "RETURN r";
    const std::vector<const char*> calls = {"RETURN P(#, # - 1)", "RETURN P(#, #)", "RETURN P(#, # + 1)"};
    const std::vector<std::string> r = ExpectAsRead({{"P", "n, k", text.c_str()}}, calls);
    EXPECT_TRUE(Planned("P"));
    ASSERT_EQ(120u, r.size());
    for (size_t k = 0; k < calls.size(); ++k) {
        SCOPED_TRACE(calls[k]);
        std::string expected;
        for (const auto& o : ops)
            expected += std::string(1, o.holds[k]) + char(std::toupper(static_cast<unsigned char>(o.holds[k])));
        EXPECT_EQ(std::string("40 ") + calls[k] + " -> " + expected, r[117 + k]);
    }
}

TEST_F(PlanTest, AnAssignmentWhoseValueTheNextLineReplacesStoresItAll)
{
    // such an assignment keeps no copy of the value for the line: what it
    // stores, and the results of lines that are the run's last, must not
    // change
    const char* texts[] = {
        "s := 'ab' + IF(n > 20, 'u', 'v')\nt := s\nu := t\nt := t + '!'\nRETURN s + t + u",
        "s := 'x' + IF(n > 20, 'u', 'v')\nt := s",
        "s := 'x' + IF(n > 20, 'u', 'v')\nt := s\nIF .T.\nENDIF",
        "s := 'x' + IF(n > 20, 'u', 'v')\nt := s\n\nu := 1\nRETURN t",
        "a := 'q'\nr := @a\nr := 'w' + IF(n > 20, 'u', 'v')\nx := 1\nRETURN a + r",
        "a := {1}\nb := a\nc := 2\nb[1] := n\nRETURN a[1] + c",
        "t := ''\nFOR i := 1 STEP i := i + 1 WHILE i <= 5\nt := 'a' + IF(i + n > 22, 'p', 'q')\nu := t\nENDFOR\nRETURN t + u",
        "t := ''\nFOR i := 1 STEP i := i + 1 WHILE i <= 5\nu := t\nt := 'a' + IF(i > 2, 'p', 'q')\nENDFOR",
        "s := 'x'\nt := s\nt := zz\nRETURN t",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        std::vector<std::string> r = ExpectAsRead({{"P", "n", text}}, {"RETURN P(#)", "P(#)"});
        EXPECT_EQ(r.size(), 80u);
    }
    std::vector<std::string> r =
        ExpectAsRead({{"P", "n", "s := 'ab' + IF(n > 20, 'u', 'v')\nt := s\nu := t\nt := t + '!'\nRETURN s + t + u"}},
                     {"RETURN P(#)"});
    EXPECT_EQ(r[1], "2 RETURN P(#) -> abvabv!abv");
}

TEST_F(PlanTest, ATextRunAgainAndAgainAtTheTop)
{
    // one source run by the host many times, with a PUBLIC set between runs
    TEvalSource source;
    source.Text = platform::base::ToCrLf("r := 'x'\nIF n > 20\n  IF n = 33\n    r := zz\n  ENDIF\n  r := r + 'big'\n"
                                         "ELSE\n  r := r + 'small'\nENDIF\nr := r + '!'");
    auto outcomes = [&](bool read) {
        EvalNoCompile = read;
        std::string all;
        for (int i = 1; i <= 40; ++i) {
            Run("PUBLIC n := " + std::to_string(i));
            try {
                TEvalValue result;
                eval->Execute(source, nullptr, result);
                all += EvalToDisplay(result) + ";";
            } catch (const platform::base::Exception& e) {
                all += e.Message() + ";";
            }
        }
        EvalNoCompile = false;
        return all;
    };
    std::string read = outcomes(true);
    EXPECT_EQ(outcomes(false), read);
    EXPECT_NE(read.find("xbig!;Unknown variable \"ZZ\"" + PositionText(4, 10) + ";xbig!;"), std::string::npos) << read;
}

TEST_F(PlanTest, ErrorsOnALaterPassHaveTheirLineAndColumn)
{
    const char* texts[] = {
        // a condition that stops being logical
        "x := 0\n  IF IF(n < 25, n > 3, n)\n    x := 1\n  ENDIF\nRETURN x",
        "IF n > 2\nIF n + IF(n < 25, 0, 'a') > 3\nx := 1\nENDIF\nENDIF\nRETURN n",
        // an unknown variable in a branch learnt before, and in one first
        // taken late
        "IF n > 3\n  r := IF(n < 25, n, zz)\nELSE\n  r := 0\nENDIF\nRETURN r",
        "IF n > 24\nr := zz + 1\nENDIF\nRETURN n",
        "r := {1, 2, 3}\nIF n > 1\nRETURN r[IF(n < 25, 1, 4)]\nENDIF\nRETURN 0",
        // in the last line, which ends the text
        "IF n > 2\nx := 1\nELSE\nx := 2\nENDIF\nx := x + IF(n < 25, 1, 'a')",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        std::vector<std::string> r = ExpectAsRead({{"P", "n", text}}, {"RETURN P(#)"});
        EXPECT_NE(r[30].find("P("), std::string::npos) << r[30];
    }
    // an error in a callee, labelled with the callee's name and line
    std::vector<std::string> r =
        ExpectAsRead({{"P", "n", "IF n > 0\n  r := Q(n)\nENDIF\nRETURN r"},
                      {"Q", "x", "y := x\n\nIF y > 2\nz := y + IF(y < 25, 1, 'a')\nENDIF\nRETURN z"}},
                     {"RETURN P(#)", "RETURN Q(#)"});
    // each label names the procedure called and the line of the call
    EXPECT_EQ(r[48], "25 RETURN P(#) -> P(1)\nQ(2)\nUnsupported types \"Double\" and \"String\"" + PositionText(4, 28));
    EXPECT_EQ(r[49], "25 RETURN Q(#) -> Q(1)\nUnsupported types \"Double\" and \"String\"" + PositionText(4, 28));
}

TEST_F(PlanTest, DirectCallsBindTheirArgumentsAsACallWould)
{
    // Each call text is the body of a procedure of i, so its calls are met
    // again and again (the first meeting finds the procedure, the later
    // ones call it directly).
    struct
    {
        std::vector<TProc> procs;
        std::vector<const char*> calls;
    } cases[] = {
        // fewer arguments than parameters, more, and a missing one
        {{{"P", "a, b, c", "RETURN IF(b = NIL, 'nil', b) + IF(c = NIL, '-', c)"}},
         {"RETURN P(i)", "RETURN P(i, 'x')", "RETURN P(i, , 'y')", "RETURN P(, , )", "RETURN P(1, 'b', 'c', 'd', 5)",
          "RETURN P()"}},
        // an extra argument is still evaluated, and its error reported
        {{{"P", "a", "RETURN a"}},
         {"RETURN P(i, IF(i < 25, 1, 'a' + 1))", "RETURN P(i, IF(i < 25, 1, zz))", "RETURN P(i, {1}[IF(i < 25, 1, i)])"}},
        // an argument that fails: the next call sees empty parameters
        {{{"P", "a, b", "RETURN IF(a = NIL, 'a nil', 'a set') + IF(b = NIL, ', b nil', ', b set')"}},
         {"RETURN P(i, IF(i > 20, zz, i))", "RETURN P()", "RETURN P(i, {1, 2}[IF(i > 30, 5, 1)])", "RETURN P()",
          "RETURN P(i, i + IF(i > 10, 'a', 1))", "RETURN P(, 1)"}},
        // a reference to a parameter kept after the call, a block that
        // reads one, and a reference passed in
        {{{"KEEP", "a", "RETURN @a"}, {"BLK", "a", "RETURN {|| a}"}, {"SET", "a", "a := a + 1\nRETURN a"},
          {"BLK2", "a", "b := {|x| a + x}\nRETURN EVAL(b, 1)"},
          {"KR", "n", "IF n > 0\n  r := KR(n - 1)\n  RETURN r + n\nENDIF\nRETURN @n"}},
         {"r1 := KEEP(i)\nr2 := KEEP(i + 1)\nRETURN r1 * 1000 + r2",
          "b1 := BLK(i)\nb2 := BLK(i * 2)\nRETURN EVAL(b1) + EVAL(b2)", "x := i\ny := SET(@x)\nRETURN x * 100 + y",
          "x := i\ny := SET(x)\nRETURN x * 100 + y", "y := SET(@i)\nRETURN i * 100 + y",
          "RETURN BLK2(i) + BLK2(i + 1)", "RETURN KR(i) + KR(3)", "r := KEEP(@i)\ni := i + 100\nRETURN r"}},
        // parameters are LOCAL: a callee sees the caller's PRIVATE, not them;
        // a PRIVATE the procedure declares goes with its run
        {{{"P", "a", "RETURN READA()"}, {"READA", "", "RETURN a"}, {"PV", "a", "PRIVATE pv := a * 2\nRETURN READPV()"},
          {"READPV", "", "RETURN pv"}},
         {"PRIVATE a := 'caller'\nRETURN P(i)", "RETURN P(i)", "RETURN PV(i)", "x := PV(i)\nRETURN pv"}},
        // parameter lines that do not take the direct way: PUBLIC, mixed,
        // repeated names, a keyword
        {{{"PUB", "PUBLIC a", "RETURN READA() + a"},
          {"MIX", "PUBLIC a, LOCAL b", "RETURN READA() + IF(b = NIL, 0, b)"},
          {"REP", "a, a", "RETURN a"},
          {"KW", "a, PRIVATE b", "RETURN a"},
          {"READA", "", "RETURN a"}},
         {"RETURN PUB(i)", "RETURN MIX(i, 2)", "RETURN MIX(i)", "RETURN REP(i, i + 1)", "RETURN KW(i)",
          "a := 5\nRETURN PUB(i) + a"}},
        // procedures without parameters (an empty line, or blanks only):
        // extra arguments are evaluated and their errors reported, LOCALs
        // and PRIVATEs they declare go with their run, a reference to one
        // is kept, a callee reads the caller's PRIVATE, and a recursion
        // counts down a PRIVATE; a line of a keyword alone fails as read
        {{{"Z", "", "RETURN 'z'"},
          {"ZL", "  ", "LOCAL a := IF(x = NIL, 0, x)\nPRIVATE x := a + 1\nRETURN ZR() + a"},
          {"ZR", "", "RETURN x"},
          {"ZK", "", "LOCAL k := 7\nRETURN @k"},
          {"ZD", "", "IF d > 0\n  d := d - 1\n  RETURN ZD() + 1\nENDIF\nRETURN 0"},
          {"ZW", "PRIVATE", "RETURN 'w'"}},
         {"RETURN Z() + Z(i) + Z(, i)", "RETURN Z(IF(i < 25, 1, 'a' + 1))", "a := {1}\nRETURN Z(a[IF(i < 30, 1, i)]) + Z()",
          "PRIVATE x := i\nRETURN ZL() + ZL(i)", "PRIVATE x\nRETURN ZL()", "r := ZK()\ns := ZK()\nr := r + 1\nRETURN r * 10 + s",
          "PRIVATE d := i\nRETURN ZD()", "RETURN ZW()"}},
        // a call from a block, whose callee reads the caller's PRIVATE
        {{{"P", "a", "RETURN a + pq"}},
         {"PRIVATE pq := i\nb := {|x| P(x)}\nRETURN EVAL(b, i) + EVAL(b, i + 1)", "b := {|x| P(x)}\nRETURN EVAL(b, i)"}},
        // an error in the callee of a call whose arguments go on to the
        // next line: its label has the line where the call ends
        {{{"Q", "a, b", "x := a\nRETURN x + IF(b < 25, 1, 'a')"}}, {"r := Q(i, ;\n  i)\nRETURN r", "RETURN Q(i, i) + Q(i, ;\n 1)"}},
        // operators over numbers that calls gave
        {{{"N", "x", "RETURN x"}},
         {"RETURN N(0.1) + N(0.2) = 0.3", "RETURN N(i) / N(0)", "RETURN N(1) / 3 * 3 = N(1) .AND. N(1) / 3 * 3 == N(1)",
          "RETURN N(2) - N(i) < 0 .OR. N(i) >= 30", "RETURN N(i) # N(2) .AND. N(i) <= N(i) .AND. !(N(i) > N(i))",
          "RETURN N(i) * N(1e300) * N(1e300) > N(1e308)", "RETURN N(i) $ N(2)",
          "RETURN N(IF(i > 20, 'a', i)) + N(i) - N(IF(i > 30, .T., 1))"}},
        // a block evaluated many times in one run, its body failing late
        {{{"P", "a", "RETURN a * 2"}},
         {"b := {|x| IF(x > 25, x + 'a', P(x))}\nr := 0\nFOR k := 1 STEP k := k + 1 WHILE k <= i\nr := r + EVAL(b, k)\n"
          "ENDFOR\nRETURN r",
          "b := {|x, y| x := x + 1, y := IF(y = NIL, 0, y), x * 10 + y}\nr := 0\nFOR k := 1 STEP k := k + 1 WHILE k <= i\n"
          "r := r + EVAL(b, k, IF(k > 30, 1, NIL))\nENDFOR\nRETURN r"}},
        // parameters redeclared or assigned in the procedure
        {{{"P", "a, b", "LOCAL c := a\nIF b = NIL\nb := 0\nENDIF\na := a + b\nRETURN a * 10 + c"},
          {"PA", "a", "PRIVATE a := 5\nRETURN a * 10 + READA()"}, {"READA", "", "RETURN a"},
          {"LA", "a, b", "IF a > 20\n  LOCAL b := 7\nENDIF\nRETURN IF(b = NIL, 0, b)"}},
         {"RETURN P(i)", "RETURN P(i, 1)", "RETURN P(i) + P(i, 2)", "RETURN PA(i)", "RETURN LA(i) + LA(i, 1)"}},
        // recursion with branches, deep enough that plans are made anew
        // while the outer calls still run
        {{{"DOWN", "n, acc",
           "IF n <= 0\n  RETURN acc\nENDIF\nIF n > 100 .AND. n < 120\n  RETURN DOWN(n - 1, acc + 1)\nELSE\n  IF n = 77 .OR. n = 33\n"
           "    RETURN DOWN(n - 1, acc * 2)\n  ENDIF\nENDIF\nRETURN DOWN(n - 1, acc)"}},
         {"RETURN DOWN(i * 5, 0)", "RETURN DOWN(150, 1)"}},
        {{{"FIB", "n", "IF n < 2\nRETURN n\nELSE\nRETURN FIB(n - 1) + FIB(n - 2)\nENDIF"}}, {"RETURN FIB(IF(i > 20, i - 20, i))"}},
    };
    auto withDrivers = [](const auto& c, std::vector<TProc>& procs, std::vector<const char*>& calls) {
        static const char* names[] = {"C0", "C1", "C2", "C3", "C4", "C5", "C6", "C7"};
        static const char* runs[] = {"RETURN C0(#)", "RETURN C1(#)", "RETURN C2(#)", "RETURN C3(#)",
                                     "RETURN C4(#)", "RETURN C5(#)", "RETURN C6(#)", "RETURN C7(#)"};
        procs = c.procs;
        calls.clear();
        for (size_t k = 0; k < c.calls.size(); ++k) {
            procs.push_back({names[k], "i", c.calls[k]});
            calls.push_back(runs[k]);
        }
    };
    std::vector<TProc> procs;
    std::vector<const char*> calls;
    for (auto& c : cases) {
        SCOPED_TRACE(c.procs[0].text);
        withDrivers(c, procs, calls);
        ExpectAsRead(procs, calls);
    }
    // a few of the reader's results
    withDrivers(cases[0], procs, calls);
    std::vector<std::string> r = ExpectAsRead(procs, calls);
    EXPECT_EQ(r[0], "1 RETURN C0(#) -> nil-");
    EXPECT_EQ(r[2], "1 RETURN C2(#) -> nily");
    EXPECT_EQ(r[5], "1 RETURN C5(#) -> nil-");
    withDrivers(cases[2], procs, calls);
    r = ExpectAsRead(procs, calls);
    EXPECT_EQ(r[6 * 30 + 1], "31 RETURN C1(#) -> a nil, b nil");
    EXPECT_EQ(r[6 * 30 + 5], "31 RETURN C5(#) -> a nil, b set");
}

TEST_F(PlanTest, RecursionTooDeepFailsCleanlyAndCallsGoOn)
{
    // where the guard of the native stack stops it depends on the path
    // taken, so only the message is the reader's; the calls after it must
    // find their plans and parameter sets as they were
    Load({{"DEEP", "n", "IF n > 0\nRETURN DEEP(n - 1) + 1\nENDIF\nRETURN 0"}});
    for (int i = 1; i <= 40; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Display("RETURN DEEP(" + std::to_string(i * 4) + ")"), std::to_string(i * 4));
        if (i % 10 == 0) {
            std::string message = Error("RETURN DEEP(1000000)");
            EXPECT_NE(message.find("Nesting too deep"), std::string::npos) << message.substr(0, 200);
        }
    }
}

TEST_F(PlanTest, AProcedureThatIsOneReturnRunsAsItsLine)
{
    // once planned, such a procedure runs its line alone: names through the
    // caller, errors first met late, labels and recursion as a full run
    std::vector<TProc> procs = {
        {"G", "", "RETURN X"},
        {"H", "n", "RETURN IF(n # 25, n * 2, zz)"},
        {"K", "n", "  RETURN n / IF(n = 30, 'a', 2) + G()"},
        {"R", "n", "RETURN IF(n > 0, R(n - 1) + 1, G())"},
        {"P", "n", "IF n > 0\n  RETURN H(n) + K(n)\nENDIF\nRETURN 0"},
        {"F", "n", "RETURN n + IF(n = 30, 1.2.3, 1.5)"},
    };
    std::vector<std::string> r =
        ExpectAsRead(procs, {"PRIVATE X := #\nRETURN G() + R(3)", "RETURN H(#)", "PRIVATE X := 1\nRETURN P(#)",
                             "IF # = 30\n  SEPARATOR(',')\nENDIF\nRETURN F(#)"});
    EXPECT_TRUE(Planned("G") && Planned("H") && Planned("K") && Planned("R") && Planned("F"));
    EXPECT_EQ(r[92], "24 PRIVATE X := #\nRETURN G() + R(3) -> 51");
    EXPECT_EQ(r[97], "25 RETURN H(#) -> H(1)\nUnknown variable \"ZZ\"" + PositionText(1, 26));
    EXPECT_EQ(r[118], "30 PRIVATE X := 1\nRETURN P(#) -> P(2)\nK(2)\nUnsupported types \"Double\" and \"String\"" +
                          PositionText(1, 33));
    EXPECT_EQ(r[122], "31 PRIVATE X := 1\nRETURN P(#) -> 78.5");
    // the separator changed before the call: the line is read anew
    EXPECT_NE(r[119].find("'1,2,3' is not"), std::string::npos) << r[119];
    std::string message = Error("RETURN R(1000000)");
    EXPECT_NE(message.find("Nesting too deep"), std::string::npos) << message.substr(0, 200);
    EXPECT_EQ(Display("PRIVATE X := 5\nRETURN R(40)"), "45");
}

TEST_F(PlanTest, AClassReloadedWhileItsProcedureRunsFromAPlan)
{
    // the running procedure goes on with its own text; the calls after the
    // reload, also those remembered by a caller, reach the new members
    std::vector<TProc> procs = {
        {"P", "n",
         "r := VER()\nIF n = 30\n  RELOAD()\n  r := r + VER() + P(0)\nELSE\n  r := r + VER()\nENDIF\nIF n > 2\n"
         "  r := r + '+'\nENDIF\nRETURN r"},
        {"D", "n", "IF n > 0\nRETURN P(n)\nENDIF\nRETURN ''"},
        {"VER", "", "RETURN 'o'"},
    };
    reloadTo = {{"P", "n", "RETURN 'new' + VER()"}, {"D", "n", "RETURN P(n) + '.'"}, {"VER", "", "RETURN 'n'"}};
    std::vector<std::string> r = ExpectAsRead(procs, {"RETURN D(#)"});
    EXPECT_EQ(r[28], "29 RETURN D(#) -> oo+");
    EXPECT_EQ(r[29], "30 RETURN D(#) -> onnewn+");
    EXPECT_EQ(r[30], "31 RETURN D(#) -> newn.");
    // reloaded from a learnt line, from inside a callee, while the plan
    // runs on; the outer runs of a recursion go on with the old text, and
    // their later calls reach the new procedure
    procs = {
        {"P", "n", "r := VER()\nIF n > 20\n  r := r + RL(n = 30)\nENDIF\nr := r + VER()\nRETURN r"},
        {"R", "n, k", "IF n > 0\n  r := R(n - 1, k)\n  RETURN r + R(0, 0)\nENDIF\nRETURN RL(k = 30) + VER()"},
        {"D", "n", "IF n > 0\nRETURN P(n)\nENDIF\nRETURN ''"},
        {"RL", "f", "IF f\n  RELOAD()\nENDIF\nRETURN '|'"},
        {"VER", "", "RETURN 'o'"},
    };
    reloadTo = {{"P", "n", "RETURN 'new' + VER()"}, {"R", "n, k", "RETURN 'R' + VER()"},
                {"D", "n", "RETURN P(n) + '.'"}, {"VER", "", "RETURN 'n'"}};
    r = ExpectAsRead(procs, {"RETURN D(#)", "RETURN D(#)"});
    EXPECT_EQ(r[57], "29 RETURN D(#) -> o|o");
    EXPECT_EQ(r[58], "30 RETURN D(#) -> o|n");
    EXPECT_EQ(r[59], "30 RETURN D(#) -> newn.");
    procs[2].text = "IF n > 0\nRETURN R(3, n)\nENDIF\nRETURN ''";
    r = ExpectAsRead(procs, {"RETURN D(#)", "RETURN D(#)"});
    EXPECT_EQ(r[57], "29 RETURN D(#) -> |o|o|o|o");
    EXPECT_EQ(r[58], "30 RETURN D(#) -> |nRnRnRn");
    EXPECT_EQ(r[59], "30 RETURN D(#) -> newn.");
}

TEST_F(PlanTest, DecimalSeparatorChangedByACalleeDuringAPlannedRun)
{
    // the rest of the run, and its caller, read number literals with the
    // new separator (a bad one names it in its error)
    std::vector<std::string> r = ExpectAsRead(
        {{"P", "n",
          "x := 1.5\nIF n = 30 .OR. n = 31\n  SEP()\nENDIF\ny := x + IF(n = 30, 1.2.3, 2.5)\nIF y > 3\n  y := y + 0.25\n"
          "ENDIF\nRETURN y"},
         {"SEP", "", "SEPARATOR(',')\nRETURN 0"}},
        {"RETURN P(#)", "r := P(#)\nRETURN r + IF(# = 31, 4.5.6, 0)"});
    EXPECT_NE(r[58].find("'1,2,3' is not"), std::string::npos) << r[58];
    EXPECT_NE(r[61].find("'4,5,6' is not"), std::string::npos) << r[61];
    EXPECT_EQ(r[62], "32 RETURN P(#) -> 4.25");
}

TEST_F(PlanTest, DecimalSeparatorChangedDeepInARecursion)
{
    // every run under way hands over to the executor, which reads on with
    // the new separator
    std::vector<std::string> r = ExpectAsRead(
        {{"R", "n",
          "IF n > 100\n  r := R(n - 100)\nELSE\n  IF n = 30\n    SEPARATOR(',')\n  ENDIF\n  r := 0\nENDIF\n"
          "RETURN r + IF(n = 230, 7.7.7, 1.5)"}},
        {"RETURN R(# + 300)", "RETURN R(# + 100)"});
    EXPECT_NE(r[58].find("'7,7,7' is not"), std::string::npos) << r[58];
    EXPECT_EQ(r[59], "30 RETURN R(# + 100) -> 3");
    EXPECT_EQ(r[60], "31 RETURN R(# + 300) -> 6");
}

TEST_F(PlanTest, AStepRequestDuringAPlannedRunReachesTheDebugger)
{
    // STEPNOW's line is learnt long before it asks for steps on call 38,
    // when the plan is complete: the statements after it go to the debugger
    const char* text = "x := n\nIF n > 20\n  STEPNOW(n = 38)\nENDIF\ny := x + 1\nIF y > 30\n  z := y\nENDIF\nRETURN y";
    TStepRecorder debugger;
    EvalDebuggerHook = &debugger;
    TSystemEval debugged(FindEvalClass("SysLib"));
    EvalDebuggerHook = nullptr;
    auto stops = [&](bool read) {
        Load({{"P", "n", text}});
        EvalNoCompile = read;
        std::string all;
        for (int i = 1; i <= 40; ++i) {
            debugger.stops.clear();
            TEvalSource source;
            source.Text = platform::base::ToCrLf("r := P(" + std::to_string(i) + ")\nRETURN r");
            TEvalValue result;
            debugged.Execute(source, nullptr, result);
            all += std::to_string(i) + "=" + EvalToDisplay(result);
            for (const std::string& stop : debugger.stops)
                all += " " + stop;
            all += ";";
        }
        EvalNoCompile = false;
        return all;
    };
    std::string read = stops(true);
    EXPECT_EQ(stops(false), read);
    EXPECT_TRUE(Planned("P"));
    // after STEPNOW on line 3 of P: lines 4 to 9, then the caller's RETURN
    EXPECT_NE(read.find(";38=39 1:4 1:5 1:6 1:7 1:8 1:9 0:2;39=40;"), std::string::npos) << read;
}

// Fault left to the engine's owner: an object index past the members, or a
// number below the int range, reads no member but raises nothing either;
// the reader then gives the object itself and the compiled form NIL (and
// the index minus one overflows an int below the range).
TEST_F(PlanTest, AnObjectIndexOutsideTheMembersIsNotFound)
{
    TPrivateVariables set;
    set.AddVariable("A");
    eval->DeclareObject("V", &set);
    const char* texts[] = {"RETURN V[2]", "x := V[2]\nRETURN x", "RETURN V[1.6]", "RETURN V[-2147483648]",
                           "RETURN V[-3000000000]", "RETURN SYSTEM[1000]"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EvalNoCompile = true;
        std::string read = Outcome(text);
        EvalNoCompile = false;
        EXPECT_EQ(Outcome(text), read);
        EXPECT_NE(read.find("Field not found"), std::string::npos) << read;
    }
}

} // namespace orv::script::test
