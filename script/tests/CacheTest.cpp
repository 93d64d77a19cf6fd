// What the engine remembers between passes over a text: tokens, compiled
// expressions, name and member lookups. Each case changes what the text
// means between two passes and checks that the second pass sees it.
#include "script/tests/ScriptTestSupport.h"

#include "script/EvalCache.h"
#include "platform/base/Text.h"

namespace orv::script::test {

class CacheTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        loader = InstallLoader(true);
        Proc("VER", "", "RETURN 'o'");
        Proc("RUN", "",
             "a := ''\nFOR i := 1 STEP i := i + 1 WHILE i <= 4\nIF i = 3\nRELOAD()\nENDIF\na := a + VER()\nENDFOR\n"
             "RETURN a");
        Proc("READX", "", "RETURN X");
        Proc("FIBP", "n", "IF n < 2\nRETURN n\nENDIF\nRETURN FIBP(n - 1) + FIBP(n - 2)");
        Proc("SKIPAHEAD", "", "i := i + 2\nRETURN 1");
        Proc("SPOIL", "", "IF i = 20\ni := 'x'\nENDIF\nRETURN 1");
        Proc("BUMPS", "", "s := 100\nRETURN 1");
        Proc("DOUBLE", "r", "r := r * 2\nRETURN 1");
        Proc("SPOILS", "", "i := IF(i = 20, 'x', i)\nRETURN 1");
        Proc("EARLY", "n", "IF n > 0\nRETURN 'early' + IF(n > 1, 'er', '')\nENDIF\nx := 'late'\nRETURN x");
        Proc("TWICE", "x", "RETURN x * 2");
        RegisterSystemFunctions([this](TEvalObjVMT& d) {
            d.AddMethod("RELOAD", [this](TEvalFuncArgs&, TEvalCallInfo&, TEvalValue&) {
                loader->ClearMembers("SysLib");
                Proc("VER", "", "RETURN 'n'");
                Proc("RUN", "", "RETURN 'new run'");
                Proc("READX", "", "RETURN X");
                ReloadEvalClass("SysLib");
            });
            d.AddMethod("SEPARATOR", [](TEvalFuncArgs& args, TEvalCallInfo&, TEvalValue& result) {
                EvalSettings().DecimalSeparator = args.AsString(0)[0];
                result = TEvalValue::FromNumber(0);
            });
            // Runs text in the caller's context, as SYSTEM's EVAL does with a string.
            d.AddMethod("MACRO", [](TEvalFuncArgs& args, TEvalCallInfo& info, TEvalValue& result) {
                info.Evaluator->ExecuteText(args.AsString(0), info.Obj, info.State, result);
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
    std::shared_ptr<TMemoryClassLoader> loader;

    // What running text gives, run after run past the runs after which it
    // runs by its plan: each result or error message.
    std::string Outcomes(const std::string& text)
    {
        TEvalSource source;
        source.Text = platform::base::ToCrLf(text);
        std::string r;
        for (int run = 0; run < 5; ++run) {
            TEvalValue result;
            try {
                eval->Execute(source, nullptr, result);
                r += "=" + EvalToDisplay(result) + ";";
            } catch (const platform::base::Exception& e) {
                r += "!" + e.Message() + ";";
            }
        }
        eval->Variables.Clear();
        return r;
    }

    // The compiled forms give what the token reader gives, run after run.
    void ExpectCompiledAgreesWithReader(const std::string& text)
    {
        SCOPED_TRACE(text);
        EvalNoCompile = true;
        std::string read = Outcomes(text);
        EvalNoCompile = false;
        EXPECT_EQ(Outcomes(text), read);
    }
};

TEST_F(CacheTest, ClassReloadedWhileItsProcedureRuns)
{
    // the running procedure goes on with the text it started with; calls
    // after the reload reach the new members
    EXPECT_EQ(Display("RUN()"), "oonn");
    EXPECT_EQ(Display("RUN()"), "new run");
}

TEST_F(CacheTest, MacroChangesWhatANameMeansBetweenPasses)
{
    // each pass replaces the PUBLIC variable that the loop reads and writes
    EXPECT_EQ(Display("PUBLIC v := 'a'\nr := ''\nFOR i := 1 STEP i := i + 1 WHILE i <= 3\nr := r + v\n"
                      "v := v + '!'\nMACRO(IF(i = 1, 'PUBLIC v := [b]', 'PUBLIC v := [c]'))\nENDFOR\nRETURN r + v"),
              "abcc");
    // a name that was no variable in the first pass becomes one
    EXPECT_EQ(Display("r := ''\nFOR i := 1 STEP i := i + 1 WHILE i <= 2\nr := r + IF(i = 1, '-', w)\n"
                      "MACRO('PUBLIC w := [w]')\nENDFOR\nRETURN r"),
              "-w");
}

TEST_F(CacheTest, PrivateDeclaredByACallerAfterTheFirstLookup)
{
    EXPECT_EQ(Display("PUBLIC X := 'pub'\nr := ''\nFOR i := 1 STEP i := i + 1 WHILE i <= 2\nr := r + READX() + X\n"
                      "IF i = 1\nPRIVATE X := 'priv'\nENDIF\nENDFOR\nRETURN r"),
              "pubpubprivpriv");
    // a LOCAL shadows what the same line read before
    EXPECT_EQ(Display("X := 1\nr := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 2\nr := r * 10 + X\n"
                      "IF i = 1\nLOCAL X := 7\nENDIF\nENDFOR\nRETURN r"),
              "17");
}

TEST_F(CacheTest, DecimalSeparatorChangedBetweenTwoEvaluationsOfOneSource)
{
    TEvalSource source;
    source.Text = platform::base::ToCrLf("y := 2.5 * 2\nRETURN IF(y = 5, 1.2.3, 0)");
    auto message = [&] {
        TEvalValue result;
        try {
            eval->Execute(source, nullptr, result);
        } catch (const platform::base::Exception& e) {
            return e.Message();
        }
        return EvalToDisplay(result);
    };
    EXPECT_EQ(message(), "'1.2.3' is not a valid floating point value");
    EvalSettings().DecimalSeparator = ',';
    EXPECT_EQ(message(), "'1,2,3' is not a valid floating point value");
    EvalSettings().DecimalSeparator = '.';
    EXPECT_EQ(message(), "'1.2.3' is not a valid floating point value");
}

TEST_F(CacheTest, ErrorInTheSecondPassOfALoopHasItsLineAndColumn)
{
    // the same error on the first pass gives the text to expect
    const char* loop = "a := {%s}\nFOR i := 1 STEP i := i + 1 WHILE i <= 2\n  y := (a[i] + 1) * 2\nENDFOR";
    auto with = [&](const char* items) {
        std::string text = loop;
        text.replace(text.find("%s"), 2, items);
        return Error(text);
    };
    std::string first = with("'x', 'x'");
    EXPECT_EQ(first, "Unsupported types \"String\" and \"Double\"" + PositionText(3, 17));
    EXPECT_EQ(with("1, 'x'"), first);
    EXPECT_EQ(with("1, 2, 3"), "");

    struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"FOR i := 1 STEP i := i + 1 WHILE i <= 2\ny := IF(i = 1, 1, zz)\nENDFOR",
         "Unknown variable \"ZZ\"\rLine 2\rCol  19"},
        {"a := {1}\nFOR i := 1 STEP i := i + 1 WHILE i <= 2\ny := a[i]\nENDFOR", "Exit of array range \"2\"\rLine 3\rCol  9"},
        {"FOR i := 1 STEP i := i + 1 WHILE i <= 2\ny := F(i, IF(i = 2, FAIL('no'), 0))\nENDFOR",
         "Error in function arguments \"FAIL\"\nno\rLine 2\rCol  31"},
        {"FOR i := 1 STEP i := i + 1 WHILE i <= 2\nIF IF(i = 1, .T., 5)\nENDIF\nENDFOR", "Logic expression are expected\rLine 2\rCol  21"},
        {"FOR i := 1 STEP i := i + 1 WHILE i <= 2\ny := IF(i = 1, 0, NOSUCH(1))\nENDFOR",
         "Unknown function \"NOSUCH\"\rLine 2\rCol  19"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Error(c.text), c.expected);
        EvalNoCompile = true;
        EXPECT_EQ(Error(c.text), c.expected);
        EvalNoCompile = false;
    }
}

} // namespace orv::script::test

namespace orv::script::test {

// Compiled expressions against the token reader: every script gives the
// same result or the same error text either way, over two passes.
// A call runs its procedure's text without holding the source: a member
// its class lets go during the run, taken out by a reload or replaced,
// leaves the source in place until no text runs, then frees it.
TEST_F(CacheTest, ASourceLetGoWhileItRunsStaysUntilNoTextRuns)
{
    std::weak_ptr<TEvalSource> source;
    bool keptInside = false;
    bool replace = false;
    RegisterSystemFunctions([&](TEvalObjVMT& d) {
        d.AddMethod("LETGO", [&](TEvalFuncArgs& args, TEvalCallInfo&, TEvalValue&) {
            if (args.AsInteger(0) < 2)
                return;
            TEvalObjVMT* cls = FindEvalClass("SysLib");
            source = cls->FindMember("DROPS")->Source;
            if (replace) {
                cls->AddMethod("DROPS", [](TEvalFuncArgs&, TEvalCallInfo&, TEvalValue& r) {
                    r = TEvalValue::FromNumber(1000);
                });
            } else {
                loader->ClearMembers("SysLib");
                ReloadEvalClass("SysLib");
            }
            keptInside = !source.expired();
        });
    });
    for (bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "taken out by a reload");
        replace = replaced;
        keptInside = false;
        loader->ClearMembers("SysLib");
        Proc("DROPS", "a", "LETGO(a)\nx := a * 10\nRETURN x");
        ReloadEvalClass("SysLib");
        // the first call finds the member, the next ones take the direct way
        EXPECT_EQ(Display("r := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 2\nr := r + DROPS(i)\nENDFOR\nRETURN r"),
                  "30");
        EXPECT_TRUE(keptInside);
        EXPECT_TRUE(source.expired());
    }
}

TEST_F(CacheTest, CallsDoNotShareTheirParameters)
{
    // parameter sets are made once per parameter line and reused; nothing
    // a call leaves may reach the next one
    Proc("KEEP", "a", "RETURN @a");
    Proc("OPT", "a, b", "RETURN IF(b = NIL, 'nil', b)");
    Proc("REDECL", "a", "LOCAL a := 2\nRETURN a");
    Proc("DEPTH", "n", "LOCAL d := n * 10\nIF n > 0\nRETURN DEPTH(n - 1) + d\nENDIF\nRETURN d");
    Proc("PUB", "PUBLIC a", "RETURN READA()");
    Proc("READA", "", "RETURN a");
    Proc("SWAP", "b, a", "RETURN a + b");
    Proc("KEEPB", "a, b", "RETURN @b");
    Proc("BOTH", "a, b", "RETURN IF(a = NIL, 'n', a) + IF(b = NIL, 'n', b)");
    ReloadEvalClass("SysLib");
    const std::pair<const char*, const char*> cases[] = {
        {"r1 := KEEP('x')\nr2 := KEEP('y')\nRETURN r1 + r2", "xy"},
        {"RETURN OPT(1, 'x') + OPT(1) + OPT(1, 'z')", "xnilz"},
        {"RETURN DEPTH(3)", "60"},
        {"RETURN PUB(5) + PUB(6)", "11"},
        {"RETURN SWAP('1', '2') + OPT('a', 'b') + SWAP('3', '4')", "21b43"},
        {"b := {|x, y| IF(y = NIL, x, x + y)}\nRETURN EVAL(b, 1, 2) + EVAL(b, 3) + EVAL(b, 4, 5)", "15"},
        // a later parameter kept while an earlier one held text
        {"r1 := KEEPB('x', 'y')\nr2 := KEEPB('p', 'q')\nRETURN r1 + r2 + BOTH() + BOTH('s')", "yqnnsn"},
        {"k := {|x, y| @y}\nr1 := EVAL(k, 'x', 'y')\nr2 := EVAL(k, 'p', 'q')\n"
         "b := {|x, y| IF(x = NIL, 'n', x) + IF(y = NIL, 'n', y)}\nRETURN r1 + r2 + EVAL(b) + EVAL(k, 'a', 'z')",
         "yqnnz"},
        // a block run inside itself, and one whose variable lets it go while
        // it runs: the block held by its call keeps its line and body
        {"b := {|n| IF(n > 0, EVAL(b, n - 1) + n, 0)}\nRETURN EVAL(b, 4) + EVAL(b, 2)", "13"},
        {"b := {|n| b := NIL, n * 2}\nRETURN EVAL(b, 21)", "42"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Display(text), expected);
        EXPECT_EQ(Display(text), expected);
    }
    std::string first = Error("RETURN REDECL(1)");
    EXPECT_NE(first.find("A"), std::string::npos) << first;
    EXPECT_EQ(Error("RETURN REDECL(1)"), first);
}

TEST_F(CacheTest, ARecursiveProcedureIsFreedWhenItsClassIsReloaded)
{
    // the call inside the procedure remembers its member; that must not
    // keep the procedure, its source and its caches alive
    EXPECT_EQ(Display("RETURN FIBP(6)"), "8");
    std::weak_ptr<TEvalMember> old = FindEvalClass("SysLib")->FindMember("FIBP");
    ASSERT_FALSE(old.expired());
    loader->ClearMembers("SysLib");
    Proc("FIBP", "n", "RETURN n * 2");
    ReloadEvalClass("SysLib");
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(Display("RETURN FIBP(6)"), "12");
}

TEST_F(CacheTest, PublicDeclaredDuringALoopOverridesAPrivateInTheEvaluatorsContext)
{
    // in the evaluator's context its PUBLIC variables are members, found
    // before PRIVATE ones: a lookup made before the declaration is made again
    const char* text = "PRIVATE X := 1\nr := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 3\nr := r + SYSTEM->(X * 1)\n"
                       "IF i = 1\nPUBLIC X := 100\nENDIF\nENDFOR\nRETURN r";
    auto run = [&] {
        std::string r = Display(text);
        if (TEvalVariable* x = eval->Variables.Find("X"))
            eval->Variables.Delete(eval->Variables.IndexOf(x));
        return r;
    };
    EvalNoCompile = true;
    std::string read = run();
    EvalNoCompile = false;
    EXPECT_EQ(run(), read);
    EXPECT_EQ(read, "201");
}

TEST_F(CacheTest, CompiledAndReadFormsAgree)
{
    TPrivateVariables set;
    set.AddVariable("A");
    eval->DeclareObject("V", &set);
    const char* scripts[] = {
        "RETURN 1 + 2 * 3 - 4 / 2 = 5 .AND. !(2 < 1) .OR. 1 > 2",
        "RETURN 'ab' $ 'xaby' .AND. 'a' < 'b' .AND. 'abc' = 'ab' .AND. !('abc' == 'ab')",
        "RETURN -(2 + 3) * -1 + +4",
        "RETURN *5",
        "RETURN 5 .AND. .T.",
        "RETURN .F. .AND. F(1) .OR. .T. .OR. F(2)",
        "x := y := 3\nRETURN x + y",
        "a := {1, {2, 3}, , 'x'}\nRETURN a[2, 2] + a[2][1] + ALEN(a)",
        "a := {1, 2}\na[2] := 7\nRETURN a[2]",
        "a := {1, 2}\nRETURN a[3]",
        "a := {1, 2}\nRETURN a['x']",
        "a := 5\nRETURN a[1]",
        "RETURN V['A']",
        "RETURN V[1, 2]",
        "RETURN V->A",
        "V->A := 9\nRETURN V->A + V->(A * 2)",
        "RETURN V->B",
        "RETURN V.Nope",
        "RETURN V.ClassName()",
        "RETURN 5.Nope",
        "RETURN 5->B",
        "b := {|x, y| x * y}\nRETURN EVAL(b, 6, 7)",
        "RETURN EVAL({|x| IF(x > 1, 'big', 'small')}, 2)",
        "x := 1\nr := @x\nRETURN r",
        "RETURN @nosuch",
        "RETURN IF(.T., 1)",
        "RETURN IF(1, 2, 3)",
        "RETURN IF(.F., 1) = NIL",
        "RETURN F(, 2, )",
        "RETURN NARGS(1, , 3)",
        "RETURN NARGS()",
        "RETURN 1.2.3",
        "RETURN IF(.F., 1.2.3, 4)",
        "RETURN 1 +",
        "RETURN (1 + 2",
        "RETURN F(1",
        "RETURN {1, 2",
        "RETURN 1 N 2",
        "RETURN NIL",
        "RETURN ELSE",
        "s := ''\nFOR i := 1 STEP i := i + 1 WHILE i <= 3\ns := s + 'x'\nENDFOR\nRETURN s",
        "s := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 3\ns := s + i * 2 - 1 / 2\nENDFOR\nRETURN s",
        "RETURN NEW('Nope')",
        "RETURN FAIL('x') + 1",
        "RETURN 1 + FAIL('x')",
        // a name before a call that changes it is read first
        "PRIVATE s := 1\nRETURN s + BUMPS()",
        "PRIVATE s := 1\nRETURN s * BUMPS() - s",
        "s := 1\nRETURN s + VER()",
        "s := 1\nRETURN s < VER()",
        "s := 'a'\nRETURN s + VER()",
        "RETURN 'a' + 1",
        "RETURN 1 < 'a'",
        "RETURN {1} = {1}",
        "RETURN SYSTEM->CLASSNAME()",
        "PUBLIC q := 1\nRETURN SYSTEM->Q + SYSTEM->(q + 1)",
        "x := 'abc'\nRETURN x[1]",
        "o := SYSTEM\nRETURN o.SELF = o",
        "RETURN ++1",
        "s := 'ab'\ns := s + s\nRETURN s + '|' + (s := s + 'c')",
        "s := 'ab'\ns := s + 1",
        "s := 'ab'\ns := s + F('x')\nRETURN s",
        "n := 1\nn := n + 'x'",
        "PUBLIC p := 'a'\np := p + p\nRETURN p",
        // loops whose heads and ends are run from the caches after the first pass
        "r := ''\nFOR i := 1 STEP i := i + 1 WHILE i <= 3\nFOR j := 1 STEP j := j + 1 WHILE j <= 3\n"
        "IF j = 2\nEXIT\nENDIF\nr := r + 'x'\nEND\nr := r + '|'\nENDFOR\nRETURN r",
        "i := 0\nDO WHILE i < 5\ni := i + 1\nIF i = 2\nLOOP := 1\nELSE\nr := i\nENDIF\nENDDO\nRETURN r",
        "i := 0\nWHILE i < 4\ni := i + 1\nIF i = 3\nRETURN i * 10\nENDIF\nEND\nRETURN 0",
        "i := 0\nWHILE IF(i < 3, .T., 5)\ni := i + 1\nENDDO",
        "FOR i := 1 STEP i := i + 1 WHILE IF(i < 3, .T., 'no')\nENDFOR",
        "FOR i := 1 STEP i := i + 'a' WHILE i < 3\nENDFOR",
        "n := 0\nFOR k := 1 STEP k := k + 1 WHILE k <= 3\nFOR i := 1 STEP i := i + 1 WHILE i <= k\nn := n + i\n"
        "ENDFOR\nENDFOR\nRETURN n",
        "i := 0\nWHILE i < 3\ni := i + 1\nENDFOR",
        "FOR i := 1 STEP i := i + 1 WHILE i <= 2\nENDDO",
        "i := 0\nWHILE i < 2\ni := i + 1\nIF .F.\nWHILE .T.\nENDDO\nENDIF\nENDDO\nRETURN i",
        // IF statements met again
        "r := ''\nFOR i := 1 STEP i := i + 1 WHILE i <= 4\nIF i = 2 .OR. i = 4\nr := r + 'e'\nELSE\nr := r + 'o'\nENDIF\n"
        "IF i > 2\nIF i = 3\nr := r + '3'\nEND\nELSE\nr := r + '-'\nEND\nENDFOR\nRETURN r",
        "r := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 3\nIF i = 2\nr := r + 10\nENDIF\nr := r + 1\nENDFOR\nRETURN r",
        "FOR i := 1 STEP i := i + 1 WHILE i <= 3\nIF IF(i < 3, .T., 1)\nENDIF\nENDFOR",
        "FOR i := 1 STEP i := i + 1 WHILE i <= 3\nIF i > 1\nRETURN i\nENDIF\nENDFOR",
        "r := ''\nFOR i := 1 STEP i := i + 1 WHILE i <= 3\nIF i = 1\nr := r + 'a'\nELSE\nIF i = 2\nr := r + 'b'\n"
        "ELSE\nr := r + 'c'\nENDIF\nENDIF\nENDFOR\nRETURN r",
        "x := 1\nFOR i := 1 STEP i := i + 1 WHILE i <= 2\ny := IF x\nENDFOR",
        // RETURN lines met again, in complete and first-time structures
        "RETURN FIBP(10)",
        "RETURN EARLY(1) + EARLY(0) + EARLY(2) + EARLY(0) + EARLY(1)",
        "RETURN EARLY(0) + EARLY(1)",
        // loops long enough that whole turns run from the cache
        "s := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 8\n\ns := s + i\n\nENDFOR\nRETURN s",
        "i := 0\nDO WHILE i < 7\ni := i + 1\nENDDO\nRETURN i",
        "i := 0\nWHILE i < 7\ni := i + 1\nEND",
        "a := {1, 2, 3, 4}\nFOR i := 1 STEP i := i + 1 WHILE i <= 6\n  y := a[i] * 2\nENDFOR",
        "i := 0\nWHILE IF(i < 5, .T., 5)\ni := i + 1\nENDDO",
        "i := 0\nFOR j := 1 STEP j := j + IF(j < 5, 1, 'x') WHILE j <= 9\ni := j\nENDFOR",
        "  FOR i := 1 STEP i := i + 1 WHILE i <= 6\n    y := i\n  ENDFOR\nRETURN y",
        "FOR i := 1 STEP i := i + 1 WHILE i <= 6\ny := i, z := i * 2\nENDFOR\nRETURN z",
        "n := 0\nFOR k := 1 STEP k := k + 1 WHILE k <= 4\nFOR i := 1 STEP i := i + 1 WHILE i <= 5\nn := n + i * k\n"
        "ENDFOR\nENDFOR\nRETURN n",
        "s := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 6\ns := s + FIBP(i)\nENDFOR\nRETURN s",
        "x := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 6\nx := x + SEPARATOR(IF(i = 4, ',', '.')) + 1.5\nENDFOR\n"
        "SEPARATOR('.')\nRETURN x",
        "x := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 6\nx := x + SEPARATOR(IF(i = 4, ',', '.')) + 2\nENDFOR\n"
        "SEPARATOR('.')\nRETURN x",
        // turns that only compute numbers, past the point where they are
        // run in batches
        "s := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 200\ns := s + i / (i - i) - -i * 0.5\nENDFOR\nRETURN s",
        "i := 0\nx := 1\nWHILE i * 2 < 150\ni := i + 1\nx := x * 1.01\nENDDO\nRETURN x",
        "i := 0\nWHILE i < 'z'\ni := i + 1\nENDDO",
        "i := 0\nDO WHILE i # 100\n\ni := i + 1\nENDDO\nRETURN i",
        "x := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 70\nx := x + i\nENDFOR\nx := 'a'\n"
        "FOR i := 1 STEP i := i + 1 WHILE i <= 70\nx := x + i\nENDFOR",
    };
    // the last line run gives a text's result
    const char* lastLines[] = {
        "FOR i := 1 STEP i := i + 1 WHILE i <= 100\nx := i * 2\nENDFOR",
        "FOR i := 1 STEP i := i + 1 WHILE i <= 100\nx := i * 2\n\nENDFOR\n",
        "i := 0\nWHILE i < 100\ni := i + 1\nENDDO",
    };
    for (const char* text : lastLines) {
        SCOPED_TRACE(text);
        EvalNoCompile = true;
        std::string read = Display(text);
        EvalNoCompile = false;
        EXPECT_EQ(Display(text), read);
        EXPECT_EQ(Display(text), read);
    }
    auto outcome = [&](const char* text) {
        std::string r;
        for (int pass = 0; pass < 2; ++pass) {
            TEvalSource source;
            source.Text = platform::base::ToCrLf(std::string(text) + "\nRETURN 0");
            for (int run = 0; run < 2; ++run) {
                EvalSettings().DecimalSeparator = '.';
                TEvalValue result;
                try {
                    eval->Execute(source, nullptr, result);
                    r += "=" + EvalToDisplay(result) + ";";
                } catch (const platform::base::Exception& e) {
                    r += "!" + e.Message() + ";";
                }
            }
            eval->Variables.Clear();
            eval->DeclareObject("V", &set);
        }
        return r;
    };
    for (const char* text : scripts) {
        SCOPED_TRACE(text);
        EvalNoCompile = true;
        std::string read = outcome(text);
        EvalNoCompile = false;
        std::string compiled = outcome(text);
        EXPECT_EQ(compiled, read);
    }
}

// A loop whose body calls out: its counter goes by numbers between the
// calls, yet sees every change a call makes to it.
TEST_F(CacheTest, LoopCounterChangedByACallInTheBody)
{
    const TextCase cases[] = {
        {"r := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 40\nr := r + i\nSKIPAHEAD()\nENDFOR\nRETURN r * 100 + i",
         "28743"},
        {"i := 0\nDO WHILE i < 100\ni := i + 1\nSKIPAHEAD()\nENDDO\nRETURN i", "102"},
        {"r := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 40\nr := r + i\nSPOIL()\nENDFOR\nRETURN r",
         "Unsupported types \"String\" and \"Double\"\rLine 2\rCol  28"},
        // the same line of the callee changes it on a later call
        {"r := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 40\nr := r + SPOILS()\nENDFOR\nRETURN r",
         "Unsupported types \"String\" and \"Double\"\rLine 2\rCol  28"},
    };
    for (bool noCompile : {false, true}) {
        SCOPED_TRACE(noCompile ? "read by the reader" : "compiled");
        EvalNoCompile = noCompile;
        for (int pass = 0; pass < 2; ++pass)
            CheckCases(cases);
        EvalNoCompile = false;
    }
}

// Operators whose left operand is a name or a call, over every kind of
// right operand (a constant, a name, a pure expression, a call) and values
// of every kind, as a value, a condition, a number stored and a block's
// result: the compiled forms give what the reader gives, errors and their
// places included, on first and later runs.
TEST_F(CacheTest, OperatorsAgreeWithTheReader)
{
    const char* ops[] = {"+", "-", "*", "/", "=", "==", "#", "<", ">", "<=", ">="};
    const char* lefts[] = {"2", "3", "-2.5", "'a'", "NIL", ".T."};
    const char* rightValues[] = {"3", "0", "'b'"};
    const char* leftOperands[] = {"n", "F(n)"};
    const char* rights[] = {"2", "0", "m", "(m - 1)", "F(m)"};
    // each with "n" and "m" set first
    const char* forms[] = {
        "RETURN %s %s %s",
        "IF %s %s %s\nRETURN 'yes'\nENDIF\nRETURN 'no'",
        "x := 1\nx := %s %s %s\nRETURN x",
    };
    char line[200];
    for (const char* op : ops)
        for (const char* left : lefts)
            for (const char* rightValue : rightValues)
                for (const char* leftOperand : leftOperands)
                    for (const char* right : rights) {
                        std::vector<std::string> texts;
                        for (const char* set : {"n := %s\nm := %s\n", "LOCAL n := %s\nLOCAL m := %s\n"}) {
                            std::snprintf(line, sizeof line, set, left, rightValue);
                            std::string start = line;
                            for (const char* form : forms) {
                                std::snprintf(line, sizeof line, form, leftOperand, op, right);
                                texts.push_back(start + line);
                            }
                        }
                        std::snprintf(line, sizeof line, "RETURN EVAL({|n, m| %s %s %s}, %s, %s)", leftOperand, op,
                                      right, left, rightValue);
                        texts.push_back(line);
                        for (const std::string& text : texts)
                            ExpectCompiledAgreesWithReader(text);
                    }
}

// Assignments the compiled forms store in place: a number from a call into
// a LOCAL, text appended to a variable, also where the line's value goes
// unused or the variable changes kind or is changed by the call.
TEST_F(CacheTest, AssignmentsInPlaceAgreeWithTheReader)
{
    const char* scripts[] = {
        "LOCAL s := 1\ns := s + F(2)\nRETURN s",
        "LOCAL s := 1\ns := s + F('x')",
        "LOCAL s := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 30\ns := F(IF(i = 30, 'x', i))\nENDFOR\nRETURN s",
        "LOCAL s := 1\ns := s * F(NIL)",
        "LOCAL s := 'a'\ns := s + F('b')\nRETURN s",
        "LOCAL s := 1\ns := s + FAIL('x')",
        "LOCAL s := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 40\ns := s + F(i)\nENDFOR\nRETURN s",
        "LOCAL s := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 40\ns := s + F(IF(i = 30, 'x', i))\nENDFOR",
        "LOCAL s := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 40\ns := s - F(i)\ny := s\nENDFOR\nRETURN y",
        "LOCAL s := 1\nFOR i := 1 STEP i := i + 1 WHILE i <= 40\ns := s / F(IF(i = 20, 0, 2)) + 0\nENDFOR\nRETURN s",
        "LOCAL s := 1\nFOR i := 1 STEP i := i + 1 WHILE i <= 40\ns := s / F(IF(i = 20, 0, 2))\nENDFOR\nRETURN s",
        "LOCAL s := 1\nFOR i := 1 STEP i := i + 1 WHILE i <= 40\ns := s * F(IF(i = 30, 'x', 1))\nENDFOR",
        "LOCAL s := 1\nFOR i := 1 STEP i := i + 1 WHILE i <= 40\ns := s + F(IF(i = 30, NIL, 1))\nENDFOR",
        "LOCAL s := 1\nFOR i := 1 STEP i := i + 1 WHILE i <= 40\ns := s < F(i)\nENDFOR\nRETURN s",
        // the call changes the variable after its number was read
        "LOCAL s := 1\nFOR i := 1 STEP i := i + 1 WHILE i <= 40\ns := s + DOUBLE(@s)\nENDFOR\nRETURN s",
        "PRIVATE s := 1\ns := s + BUMPS()\nRETURN s",
        "s := 'a'\ns := s + 'b'",
        "s := 'a'\ns := s + 'b'\ny := 2\nRETURN s + y",
        "s := 'a'\ns := s + 1",
        "s := 'a'\nFOR i := 1 STEP i := i + 1 WHILE i <= 40\ns := s + 'b'\nx := 1\nENDFOR\nRETURN s + x",
        "s := 'a'\nFOR i := 1 STEP i := i + 1 WHILE i <= 40\ns := s + IF(i < 30, 'b', 2)\nENDFOR",
        "LOCAL s := 'a'\nFOR i := 1 STEP i := i + 1 WHILE i <= 40\ns := s + 'b'\nENDFOR",
        "s := 'a'\nFOR i := 1 STEP i := i + 1 WHILE i <= 40\ns := s + 'b'\nIF i = 30\ns := 5\nENDIF\nENDFOR",
    };
    for (const char* text : scripts)
        ExpectCompiledAgreesWithReader(text);
}

// A state set up to run another text than its source's (same length, so a
// cache taken by mistake would not even run off its tables) reads that text:
// the source's tokens, lines and plan belong to the source's own text only.
TEST_F(CacheTest, ARunOfAnotherTextDoesNotTakeItsSourcesCache)
{
    const struct
    {
        const char* name;
        const char* own;
        const char* other;
        const char* ownResult;
        const char* otherResult;
    } cases[] = {
        {"one line", "RETURN 2 + 3", "RETURN 2 * 4", "5", "8"},
        {"a loop", "s := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 3\ns := s + i\nENDFOR\nRETURN s",
         "s := 1\nFOR i := 1 STEP i := i + 1 WHILE i <= 4\ns := s * i\nENDFOR\nRETURN s", "6", "24"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TEvalSource source;
        source.Text = platform::base::ToCrLf(c.own);
        const std::string other = platform::base::ToCrLf(c.other);
        ASSERT_EQ(source.Text.size(), other.size());
        auto runSource = [&] {
            TEvalValue result;
            eval->Execute(source, nullptr, result);
            return EvalToDisplay(result);
        };
        // Enough runs for the source's lines to be learnt and its plan made.
        for (int run = 0; run < 4; ++run)
            EXPECT_EQ(c.ownResult, runSource());
        ASSERT_NE(nullptr, source.Cache);
        ASSERT_EQ(TEvalSourceCache::plReady, source.Cache->PlanState);
        const TEvalSourceCache* cache = source.Cache.get();

        TEvalState s;
        s.Eval = eval.get();
        s.Source = &source;
        s.Text = other.c_str();
        TEvalValue result;
        eval->Run(s, false, result);
        EXPECT_EQ(c.otherResult, EvalToDisplay(result));
        EXPECT_EQ(cache, source.Cache.get()) << "the other text's run left the source's cache alone";
        EXPECT_EQ(c.ownResult, runSource()) << "the source's own runs still take its cache";
    }
}

// Loops whose turns run from the cache over numbers: the counter head (a
// body that calls out) and the turns that only compute numbers give the
// reader's turns and values. Limits are computed or plain, counters step up
// and down, and the shapes "(a op b) op c" and "a op (b op c)" come with
// every pair of operators, in a body line and in a loop's condition; over
// evaluator, LOCAL and PRIVATE variables and a procedure's parameters, with
// either decimal separator.
TEST_F(CacheTest, LoopShapesAgreeWithTheReader)
{
    const char* starts[] = {
        "",
        "LOCAL i, s, t, n, k, m, d\n",
        "PRIVATE i, s, t, n, k, m, d\n",
    };

    // What the reader gives for the plainest of them: the turns a computed
    // limit allows, and a line whose two operators differ.
    const TextCase anchors[] = {
        {"n := 5\ns := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= n + 1\ns := s + F(1)\nENDFOR\nRETURN s", "6"},
        {"n := 5\ns := 0\ni := 1\nDO WHILE i <= n + 1\ni := i + 1\ns := s + TWICE(1)\nENDDO\nRETURN s", "12"},
        {"s := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 4\ns := (s + i) * 2\nENDFOR\nRETURN s", "52"},
        {"n := 20\ni := 0\nDO WHILE (i + 1) * 2 < n\ni := i + 1\nENDDO\nRETURN i", "9"},
    };

    // Heads over a limit %L, stepping up and down, under every comparison,
    // with the body %B: a text that sets n and d, and a procedure that has
    // them as parameters.
    const char* loops[] = {
        "FOR i := 1 STEP i := i + 1 WHILE i <= %L\n%BENDFOR",
        "FOR i := 10 STEP i := i - 1 WHILE i >= %L\n%BENDFOR",
        "FOR i := 1 STEP i := i + d WHILE %L > i\n%BENDFOR",
        "FOR i := 12 STEP i := i - d WHILE %L < i\n%BEND",
        "i := 1\nDO WHILE i <= %L\ni := i + 1\n%BENDDO",
        "i := 10\nWHILE i > %L\ni := i - 1\n%BENDDO",
        // every limit is a multiple of a half
        "FOR i := 0 STEP i := i + 0.5 WHILE i # %L\n%BENDFOR",
        "FOR i := %L STEP i := i + 1 WHILE i = %L\n%BENDFOR",
        "i := %L\nDO WHILE %L == i\ni := i + 1\n%BENDDO",
    };
    const char* limits[] = {"n + 1", "n - 1", "n * 2", "n / 2", "1 + n", "n", "6"};
    const char* bodies[] = {
        "s := s + i\n",
        "s := s - i\nt := s * 2\n",
        "s := s + TWICE(i)\n",
        "s := s + F(i)\n",
        "F(i)\n\ns := s + i\n",
    };

    // Two operators %1 and %2 in one line, parenthesised left and right,
    // after %B: nothing (the body only computes numbers) or a call.
    const char* shapes[] = {
        "s := (s %1 i) %2 k",
        "s := s %1 (i %2 k)",
        "s := (s %1 2) %2 i",
        "s := 3 %1 (s %2 i)",
    };
    // The conditions grow with i whatever the operators: the loops end.
    const char* conditions[] = {
        "i := 0\nDO WHILE (i %1 k) %2 m < n\ni := i + 1\n%BENDDO",
        "FOR i := 1 STEP i := i + 1 WHILE n > i %1 (k %2 m)\n%BENDFOR",
        "i := 0\nWHILE (i %1 2) %2 k <= n\ni := i + 1\n%BEND",
    };
    const char* ops[] = {"+", "-", "*", "/"};
    const char* calls[] = {"", "t := F(i)\n"};

    auto fill = [](std::string text, std::initializer_list<std::pair<const char*, std::string>> with) {
        for (const auto& [key, value] : with)
            for (size_t at; (at = text.find(key)) != std::string::npos;)
                text.replace(at, std::string(key).size(), value);
        return text;
    };
    // A fault that loops for ever is broken by the poll, not waited for: a
    // poll is asked for only after half a second of one run.
    static int polls;
    polls = 0;
    EvalPollKeys = [](TEvalState&) { return ++polls > 20; };
    for (char separator : {'.', ','}) {
        SCOPED_TRACE(std::string("separator ") + separator);
        EvalSettings().DecimalSeparator = separator;
        for (const char* start : starts)
            for (const TextCase& c : anchors) {
                std::string text = start + std::string(c.text);
                SCOPED_TRACE(text);
                EvalNoCompile = true;
                EXPECT_EQ(Outcome(text), c.expected);
                EvalNoCompile = false;
                ExpectCompiledAgreesWithReader(text);
            }
        for (const char* loop : loops)
            for (const char* limit : limits)
                for (const char* body : bodies) {
                    const std::string text = fill(std::string("s := 0\nt := 0\n") + loop + "\nRETURN s * 1000 + i",
                                                  {{"%L", limit}, {"%B", body}});
                    for (const char* start : starts)
                        ExpectCompiledAgreesWithReader(start + std::string("n := 5\nd := 1\n") + text);
                    loader->ClearMembers("SysLib");
                    Proc("TWICE", "x", "RETURN x * 2");
                    Proc("LOOPN", "n, d", text.c_str());
                    ReloadEvalClass("SysLib");
                    ExpectCompiledAgreesWithReader("RETURN LOOPN(5, 1) + LOOPN(4, 2) * 1000000");
                }
        for (const char* start : starts)
            for (const char* op1 : ops)
                for (const char* op2 : ops)
                    for (const char* call : calls) {
                        const std::string set = std::string(start) + "s := 1\nt := 0\nk := 3\nm := 2\nn := 20\n";
                        const std::initializer_list<std::pair<const char*, std::string>> with = {
                            {"%B", call}, {"%1", op1}, {"%2", op2}};
                        for (const char* shape : shapes)
                            ExpectCompiledAgreesWithReader(
                                fill(set + "FOR i := 1 STEP i := i + 1 WHILE i <= 4\n%B" + shape + "\nENDFOR\nRETURN s",
                                     with));
                        for (const char* condition : conditions)
                            ExpectCompiledAgreesWithReader(fill(set + condition + "\nRETURN i * 1000 + t", with));
                    }
    }
    EvalSettings().DecimalSeparator = '.';
    EXPECT_LE(polls, 20) << "a loop ran for ever";
}

// An IF statement line is an expression statement whose value is NIL: it
// becomes the result, which the branch that runs may replace. Lines read
// without being carried out (a branch not taken, a loop not entered)
// leave the result alone. The same run after run, compiled and read.
TEST_F(CacheTest, AnIfLineGivesTheResultNil)
{
    const TextCase cases[] = {
        {"x := 5\nIF x > 10\ny := 1\nENDIF", "NULL"},
        {"x := 5\nIF x > 10\ny := 1\nEND", "NULL"},
        {"x := 5\nIF x > 1\ny := 7\nENDIF", "7"},
        {"x := 5\nIF x > 1\nENDIF", "NULL"},
        {"x := 5\nIF x > 10\ny := 1\nELSE\ny := 2\nENDIF", "2"},
        {"x := 5\nIF x > 10\ny := 1\nELSE\nENDIF", "NULL"},
        {"x := 5\nIF x > 1\ny := 7\nELSE\ny := 8\nENDIF", "7"},
        {"x := 5\nIF x > 1\ny := 7\nIF x > 10\ny := 9\nENDIF\nENDIF", "NULL"},
        // an IF read inside a branch not taken, or a loop not entered
        {"x := 5\nIF x > 1\ny := 7\nELSE\nIF .T.\ny := 8\nENDIF\nENDIF", "7"},
        {"x := 5\nIF x > 10\nIF .T.\ny := 8\nENDIF\nENDIF\ny := 3", "3"},
        {"x := 5\nDO WHILE x > 10\nIF .T.\nENDIF\nENDDO", "5"},
        // met again on later turns, taken or not on the last
        {"FOR i := 1 STEP i := i + 1 WHILE i <= 3\nIF i < 3\ny := i\nENDIF\nENDFOR", "NULL"},
        {"FOR i := 1 STEP i := i + 1 WHILE i <= 3\nIF i > 2\ny := i\nENDIF\nENDFOR", "3"},
        {"i := 0\nDO WHILE i < 3\ni := i + 1\nIF i = 1\ny := 1\nELSE\ny := 2\nENDIF\nENDDO", "2"},
        // RETURN without a value returns the last expression statement's
        {"x := 4\nIF .T.\nRETURN\nENDIF\nx := 5", "NULL"},
        {"x := 4\nIF x > 1\nENDIF\nRETURN", "NULL"},
        // NIL and NULL lines, and other keyword lines, read without being
        // carried out: in a branch not taken, a loop not entered, past a
        // RETURN or an EXIT met on the first pass
        {"x := 5\nIF .T.\ny := 7\nELSE\nNIL\nENDIF", "7"},
        {"x := 5\nIF x > 1\ny := 7\nELSE\nNULL\nENDIF", "7"},
        {"x := 5\nDO WHILE .F.\nNIL\nENDDO", "5"},
        {"x := 5\nFOR i := 1 STEP i := i + 1 WHILE i < 1\nNULL\nENDFOR", "5"},
        {"x := 4\nIF .T.\nRETURN x\nENDIF\nNIL", "4"},
        {"x := 5\nDO WHILE .T.\nx := 6\nEXIT\nNIL\nENDDO", "6"},
        {"x := 5\nDO WHILE .F.\nLOCAL a := 1\nRETURN 3\nEXIT\nENDDO", "5"},
        // carried out, they set it
        {"x := 5\nIF .T.\nx := 6\nNIL\nENDIF", "NULL"},
        {"x := 5\nIF .F.\nELSE\nx := 6\nNULL\nENDIF", "NULL"},
        {"x := 5\nDO WHILE x < 6\nx := x + 1\nNIL\nENDDO", "NULL"},
        // the inline IF as a statement gives its value
        {"x := 5\nIF(x > 1, 'a', 'b')", "a"},
        {"x := 5\nIF(x > 10, 'a')", "NULL"},
        {"x := 5\nIF(x > 10, 'a', 'b'), x", "5"},
    };
    for (const TextCase& c : cases) {
        const std::string expected = "=" + std::string(c.expected) + ";";
        std::string all;
        for (int run = 0; run < 5; ++run)
            all += expected;
        SCOPED_TRACE(c.text);
        EvalNoCompile = true;
        EXPECT_EQ(Outcomes(c.text), all);
        EvalNoCompile = false;
        EXPECT_EQ(Outcomes(c.text), all);
    }
}

} // namespace orv::script::test
