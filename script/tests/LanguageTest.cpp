// Expressions and statements: precedence, code blocks, arrays, control
// structures on their first and later passes.
#include "script/tests/ScriptTestSupport.h"

namespace orv::script::test {

// Adds nothing to ScriptTest; each test relies on its helpers: CheckCases, Bool, Number, Display
// and Error, which run a text, and fCalls, which counts the calls reaching F.
class LanguageTest : public ScriptTest
{
};

TEST_F(LanguageTest, OperatorPrecedence)
{
    // Each pair holds a text and its expected display or error message. "10 - 4 - 3" giving 3 and
    // "8 / 4 / 2" giving 1 show that equal operators group from the left. ".T. OR F(1) AND .F."
    // giving .F. shows that AND and OR are also taken left to right: (.T. OR F(1)) AND .F.
    const TextCase cases[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"10 - 4 - 3", "3"},
        {"2 * 3 = 6", ".T."},
        {"1 < 2 AND 3 < 4", ".T."},
        {"8 / 4 / 2", "1"},
        {".F. AND F(1) OR .T.", ".T."},
        {".T. OR F(1) AND .F.", ".F."},
        {".F. AND 5", ".F."},
        {"1 + 2 = 3 AND 'a' $ 'abc'", ".T."},
        {"-2 * 3", "-6"},
        {"x := 5, -x + 1", "-4"},
        {"NOT .T. OR .T.", ".T."},
        {"1 + 1 ! 2", "Unknown operation \"N\"\rLine 1\rCol  7"},
    };
    // CheckCases runs every text and compares its result, or its error message, with the expected
    // string.
    CheckCases(cases);
}

TEST_F(LanguageTest, ShortCircuitCallsNothing)
{
    EXPECT_FALSE(Bool(".F. AND F(.T.)"));
    EXPECT_TRUE(Bool(".T. OR F(.F.)"));
    EXPECT_FALSE(Bool(".F. AND NOSUCH(1)"));
    // No call reached F, and NOSUCH was never looked up, since an unknown name would otherwise
    // have raised an error.
    EXPECT_EQ(fCalls, 0);
    EXPECT_TRUE(Bool(".T. AND F(.T.)"));
    EXPECT_EQ(fCalls, 1);
}

TEST_F(LanguageTest, AssignmentsChain)
{
    // ":=" yields the value it stores, so the chain sets b first and then a, both to 3.
    EXPECT_EQ(Number("a := b := 3\nb"), 3);
    EXPECT_EQ(Number("a := b := 3\na"), 3);
    // A comma list yields its last item, here 2.
    EXPECT_EQ(Number("x := 1, y := 2"), 2);
    EXPECT_EQ(Number("x := 1, y := 2\nx + y"), 3);
    // names assigned without a declaration belong to the run that made them
    EXPECT_EQ(Error("x"), "Unknown variable \"X\"\rLine 1\rCol  1");
}

TEST_F(LanguageTest, ArraysAndIndexing)
{
    // Declared PUBLIC, so x outlives this run and each case below reads it.
    Run("PUBLIC x := {10, 20, 30}");
    // Indexing starts at 1. Both 1.5 and 2.5 select the second element, and 0 or 4 fall outside
    // {10, 20, 30}. "x[2] := 99" changes the shared x, yet "F(x)[3]" still reads 30.
    const TextCase cases[] = {
        {"x[1]", "10"},
        {"x[1.5]", "20"},
        {"x[2.5]", "20"},
        {"-x[2]", "-20"},
        {"x[0]", "Exit of array range \"0\"\rLine 1\rCol  4"},
        {"x[4]", "Exit of array range \"4\"\rLine 1\rCol  4"},
        {"x['a']", "Expected \"Double\", but is found \"String\"\rLine 1\rCol  6"},
        {"x[1, 1]", "Expected \"Array or Object\", but is found \"Double\"\rLine 1\rCol  7"},
        {"m := {{1, 2}, {3, 4}}, m[2, 1]", "3"},
        {"m := {{1, 2}, {3, 4}}, m[2][2]", "4"},
        {"x[2] := 99, x[2]", "99"},
        {"{1, , 3}[2]", "Cannot interprete\rLine 1\rCol  9"},
        {"y := {1, , 3}, y[2]", "NULL"},
        {"F(x)[3]", "30"},
        {"(x)[1]", "Cannot interprete\rLine 1\rCol  4"},
        {"z := {}, ALEN(z)", "0"},
        {"x[]", "$ARRAY(3)"},
        {"x[1, , 2]", "Expected \"]\", but is found \",\"\rLine 1\rCol  6"},
    };
    CheckCases(cases);
}

TEST_F(LanguageTest, EmptyArgumentListClosesWithoutIndex)
{
    // after '()' a '[' opens a string literal, so this reads as a call
    // followed by a string: nothing can join them.
    EXPECT_EQ(Error("F()[1]"), "Cannot interprete\rLine 1\rCol  4");
    // Empty argument slots still count: "1, , 3" passes three arguments and "1, " passes two.
    EXPECT_EQ(Number("NARGS(1, , 3)"), 3);
    EXPECT_EQ(Number("NARGS()"), 0);
    EXPECT_EQ(Number("NARGS(1, )"), 2);
}

TEST_F(LanguageTest, ArraysAreSharedByReference)
{
    // "b := a" shares one array, so writing b[1] shows through a[1].
    EXPECT_EQ(Number("a := {1, 2}\nb := a\nb[1] := 9\na[1]"), 9);
    EXPECT_TRUE(Bool("a := {1, 2}\nb := a\na = b"));
    // "=" on arrays is true only for the same array; an equal copy compares false.
    EXPECT_FALSE(Bool("a := {9, 2}\na = {9, 2}"));
}

TEST_F(LanguageTest, CodeBlocks)
{
    // Parameters left without an argument are NIL, and a block yields its last expression. Nested
    // EVAL gives (3*2)*2 = 12.
    const TextCase cases[] = {
        {"EVAL({|a, b| a + b}, 2, 3)", "5"},
        {"EVAL({|| 1, 2, 3})", "3"},
        {"EVAL({|a| IF(a > 1, 'big', 'small')}, 5)", "big"},
        {"EVAL({|a, b| b}, 1)", "NULL"},
        {"EVAL(5)", "Error in function arguments \"EVAL\"\nExpected \"CodeBlock\", but is found \"Double\"\rLine 1\rCol  8"},
        {"EVAL({|1| 1})", "Expected \"Variable\"\rLine 1\rCol  8"},
        {"b := {|x| x * 2}, EVAL(b, EVAL(b, 3))", "12"},
    };
    CheckCases(cases);
}

TEST_F(LanguageTest, CodeBlocksDoNotSeeTheCreatorsLocals)
{
    // the inner position is that of the block's body text
    EXPECT_EQ(Error("LOCAL v := 5\nEVAL({|| v})"), "EVAL(2)\nUnknown variable \"V\"\rLine 1\rCol  2");
    // A PRIVATE, unlike the LOCAL above, is visible inside the block.
    EXPECT_EQ(Number("PRIVATE p := 7\nEVAL({|| p})"), 7);
}

TEST_F(LanguageTest, InlineIf)
{
    const TextCase cases[] = {
        {"IF(.T., 1, 2)", "1"},
        {"IF(.F., 1, 2)", "2"},
        {"IF(.F., 1)", "NULL"},
        {"IF(.T., F(1), F(2)) + IF(.F., F(10), F(20))", "21"},
        {"IF(1, 2, 3)", "Logic expression are expected\rLine 1\rCol  7"},
        {"IF(.T. 1)", "Expected \")\"\rLine 1\rCol  8"},
        {"x := IF(IF(.F., .F., .T.), 'y', 'n')", "y"},
    };
    CheckCases(cases);
    // Only the chosen branches ran, F(1) and F(20), which gives 1 + 20 = 21 and two calls.
    EXPECT_EQ(fCalls, 2);
}

TEST_F(LanguageTest, WhileLoopFirstAndLaterPasses)
{
    EXPECT_EQ(Number("i := 0\nn := 0\nWHILE i < 3\ni := i + 1\nn := n + 10\nENDDO\nn"), 30);
    EXPECT_EQ(Number("i := 0\nDO WHILE i < 5\ni := i + 1\nEND\ni"), 5);
    // The condition fails before the first turn, so the body never runs and i stays 10.
    EXPECT_EQ(Number("i := 10\nWHILE i < 3\ni := i + 1\nENDDO\ni"), 10);
    // a loop whose end is the last line of the text still turns
    EXPECT_EQ(Number("PUBLIC n := 0\nWHILE n < 4\nn := n + 1\nENDDO"), 4);
    // The PUBLIC n made by the previous run is still 4.
    EXPECT_EQ(Number("n"), 4);
    EXPECT_EQ(Number("PUBLIC m := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 3\nm := m + i\nENDFOR"), 6);
    EXPECT_EQ(Number("m"), 6);
}

TEST_F(LanguageTest, ForLoopRunsInitOnceAndStepLater)
{
    // Turns i = 1, 2, 3 build s as 1, 12, 123, which shows that the init ran once and the step ran
    // after each turn.
    EXPECT_EQ(Number("s := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 3\ns := s * 10 + i\nENDFOR\ns"), 123);
    // A false condition on entry gives zero turns, so s stays 0.
    EXPECT_EQ(Number("s := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 0\ns := 1\nENDFOR\ns"), 0);
    // a loop run twice by one text restarts from its init
    EXPECT_EQ(Number("t := 0\nFOR j := 1 STEP j := j + 1 WHILE j <= 2\nFOR i := 1 STEP i := i + 1 WHILE i <= 3\n"
                     "t := t + 1\nENDFOR\nENDFOR\nt"),
              6);
}

TEST_F(LanguageTest, IfElseEndif)
{
    const char* text = "r := ''\nFOR i := 1 STEP i := i + 1 WHILE i <= 4\nIF i % 2\nENDIF\nENDFOR";
    (void)text;
    // ".OR." is accepted as well as OR; odd i appends 'o' and even i appends 'e'.
    EXPECT_EQ(Display("r := ''\nFOR i := 1 STEP i := i + 1 WHILE i <= 4\nIF i = 2 .OR. i = 4\nr := r + 'e'\n"
                      "ELSE\nr := r + 'o'\nENDIF\nENDFOR\nr"),
              "oeoe");
    EXPECT_EQ(Display("r := 'a'\nIF .F.\nr := 'b'\nENDIF\nr"), "a");
    EXPECT_EQ(Display("r := 'a'\nIF .T.\nr := 'b'\nEND\nr"), "b");
    EXPECT_EQ(Display("r := ''\nFOR i := 1 STEP i := i + 1 WHILE i <= 3\nIF i > 1\nIF i > 2\nr := r + 'c'\nELSE\n"
                      "r := r + 'b'\nENDIF\nELSE\nr := r + 'a'\nENDIF\nENDFOR\nr"),
              "abc");
}

TEST_F(LanguageTest, ExitLeavesTheInnermostLoop)
{
    // first turn: by skipping; later turns: by jumping
    EXPECT_EQ(Number("n := 0\nFOR k := 1 STEP k := k + 1 WHILE k <= 2\ni := 0\nWHILE .T.\ni := i + 1\n"
                     "IF i = 3\nEXIT\nENDIF\nn := n + 1\nENDDO\nENDFOR\nn"),
              4);
    EXPECT_EQ(Number("i := 0\nWHILE .T.\ni := i + 1\nIF i >= 1\nEXIT\nENDIF\nENDDO\ni"), 1);
}

TEST_F(LanguageTest, ReturnEndsTheRun)
{
    // RETURN stops the loop at i = 3 with 30, so "i := 99" never runs.
    EXPECT_EQ(Number("i := 0\nWHILE .T.\ni := i + 1\nIF i = 3\nRETURN i * 10\nENDIF\nENDDO\ni := 99"), 30);
    // A bare RETURN yields the value of the last statement run, here 4.
    EXPECT_EQ(Number("x := 4\nRETURN\nx := 5"), 4);
    // the IF line is the last expression statement: its value is NIL
    EXPECT_EQ(Display("x := 4\nIF .T.\nRETURN\nENDIF\nx := 5"), "NULL");
    // Lines after RETURN are not evaluated.
    EXPECT_EQ(Number("RETURN 7\n8"), 7);
    EXPECT_EQ(Display("x := 4\nIF x > 1\nENDIF\nRETURN"), "NULL");
    EXPECT_EQ(Number("x := 4\nIF x > 1\nx := x + 1\nENDIF\nRETURN"), 5);
}

TEST_F(LanguageTest, Declarations)
{
    EXPECT_EQ(Display("LOCAL a := 1, b\nb"), "NULL");
    EXPECT_EQ(Number("LOCAL a := 1, b\na"), 1);
    // The error's column points at the repeated name, not at the keyword.
    EXPECT_EQ(Error("LOCAL a\nLOCAL a"), "Variable \"A\" is already declared\rLine 2\rCol  7");
    EXPECT_EQ(Error("PRIVATE a, a"), "Variable \"A\" is already declared\rLine 1\rCol  12");
    EXPECT_EQ(Error("LOCAL 5"), "Expected \"variable name\"\rLine 1\rCol  7");
    EXPECT_EQ(Number("PUBLIC g := 3\ng"), 3);
    EXPECT_EQ(Number("g"), 3);
    EXPECT_EQ(Display("PUBLIC g\ng"), "NULL");
    EXPECT_EQ(Display("NIL"), "NULL");
}

TEST_F(LanguageTest, StructureErrors)
{
    // Stray closers report "Macro empty". A closer that does not match its opener names the one
    // expected, and a second ELSE fails with the internal stack message.
    const TextCase cases[] = {
        {"ELSE", "Macro empty\rLine 1\rCol  1"},
        {"ENDIF", "Macro empty\rLine 1\rCol  1"},
        {"END", "Macro empty\rLine 1\rCol  1"},
        {"FOR i := 1 STEP i := i + 1 WHILE i < 2\nENDDO", "Expected \"WHILE LOOP\"\rLine 2\rCol  1"},
        {"WHILE .F.\nENDFOR", "Expected \"END OF FOR\"\rLine 2\rCol  1"},
        {"WHILE .F.\nELSE", "Expected \"IF\"\rLine 2\rCol  1"},
        {"IF .T.\nELSE\nELSE\nENDIF", "INTERNAL:Macro stack full"},
        {"IF 1\nENDIF", "Logic expression are expected\rLine 1\rCol  5"},
        {"WHILE 'a'\nENDDO", "Logic expression are expected\rLine 1\rCol  10"},
        {"FOR i := 1 WHILE .T.\nENDFOR", "Expected \"STEP\"\rLine 1\rCol  12"},
        {"FOR i := 1 STEP i := 2 UNTIL\nENDFOR", "Expected \"WHILE\"\rLine 1\rCol  24"},
        {"DO i := 1", "Expected \"WHILE\"\rLine 1\rCol  4"},
        {"EXIT", "A operator of cycle is not found\rLine 1\rCol  1"},
        {"IF .T. x", "Cannot interprete\rLine 1\rCol  8"},
        {"x := 1 2", "Cannot interprete\rLine 1\rCol  8"},
    };
    CheckCases(cases);
}

} // namespace orv::script::test
