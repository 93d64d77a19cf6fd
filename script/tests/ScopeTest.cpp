// Name lookup, calls, parameter binding, PUBLIC and parent evaluators, and
// the error texts of calls.
#include "script/tests/ScriptTestSupport.h"

#include "platform/base/Text.h"

namespace orv::script::test {

// Fixture whose evaluator is of class SysLib, so every procedure added in SetUp can be called by
// name from test texts. X, L, b and Y are read by procedures that never declare them, which lets
// the tests check which caller's variable a lookup finds.
class ScopeTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // Made before the procedures because Proc adds them to the SysLib class this loader holds.
        loader = InstallLoader(true);
        Proc("SETX", "", "X := 5\nRETURN READX()");
        Proc("READX", "", "RETURN X");
        Proc("WRITEX", "", "X := X + 1");
        Proc("READL", "", "RETURN L");
        Proc("TWO", "a, b", "RETURN IF(b = NIL, 'nil', b)");
        Proc("PUB", "a, PUBLIC b, LOCAL c", "RETURN SEEB()");
        Proc("SEEB", "", "RETURN b");
        Proc("BADPARAMS", "a, PRIVATE b", "RETURN a");
        Proc("INC", "r", "r := r + 1");
        Proc("COPYREF", "r", "y := r\nr := 10\nRETURN y");
        Proc("P", "", "x := 1\ny := x + 'a'");
        Proc("Q", "", "\nRETURN P()");
        Proc("COUNT", "n",
             "LOCAL i, s := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 3\nIF n > 0\ns := s + COUNT(n - 1)\nENDIF\n"
             "s := s + 1\nENDFOR\nRETURN s");
        Proc("DEEP", "n", "RETURN IF(n > 0, DEEP(n - 1), X)");
        Proc("FOREVER", "n", "RETURN FOREVER(n + 1)");
        // each level's own X comes in as a PUBLIC parameter
        Proc("PASS", "n, PUBLIC X", "IF n > 0\nRETURN X + '/' + PASS(n - 1, X + 'a')\nENDIF\nRETURN X + '|' + READX()");
        // READTWICE reads the shared Y, then switches its object to set 2 through SHARE and reads
        // Y again, which shows whether a name is looked up afresh after the set changes.
        loader->AddClass("Sharer", "Object");
        loader->AddProcedure("Sharer", "READTWICE", "n",
                             "IF n > 0\nRETURN READTWICE(n - 1)\nENDIF\nLOCAL a := Y\nSHARE(2)\nRETURN a + Y");
        loader->AddProcedure("Sharer", "SETSHARE", "v", "SHARE(v)");
        loader->AddProcedure("Sharer", "READ", "n", "IF n > 0\nRETURN READ(n - 1)\nENDIF\nRETURN Y");
        // The evaluator must be built after the procedures are added; procedures added later in a
        // test need ReloadEvalClass.
        eval = std::make_unique<TSystemEval>(FindEvalClass("SysLib"));
    }
    void Proc(const char* name, const char* args, const char* text)
    {
        loader->AddProcedure("SysLib", name, args, text);
    }
    // Kept so that a test, or Proc, can add classes and procedures after SetUp.
    std::shared_ptr<TMemoryClassLoader> loader;
};

TEST_F(ScopeTest, UndeclaredAssignmentMakesAPrivateOfTheProcedure)
{
    EXPECT_EQ(Number("SETX()"), 5);
    EXPECT_EQ(Error("SETX()\nX"), "Unknown variable \"X\"\rLine 2\rCol  1");
    EXPECT_EQ(Number("PRIVATE X := 1\nWRITEX()\nX"), 2);
}

TEST_F(ScopeTest, LocalsStayWithTheirRunPrivatesAreSeenByCallees)
{
    // A LOCAL stays invisible to the callee, and the error names the callee and the calling line,
    // READL(2). A PRIVATE, or an undeclared assignment at the top level, is seen.
    EXPECT_EQ(Error("LOCAL L := 1\nREADL()"), "READL(2)\nUnknown variable \"L\"\rLine 1\rCol  8");
    EXPECT_EQ(Number("PRIVATE L := 1\nREADL()"), 1);
    EXPECT_EQ(Number("X := 3\nREADX()"), 3);
}

// A LOCAL (a parameter too) assigned a value that calls out: what the
// callee declares under the same name, and the same line run again by a
// recursion before the value comes back, leave the caller's LOCAL its own.
TEST_F(ScopeTest, ALocalAssignedAValueThatCallsOut)
{
    Proc("PUBS", "", "PUBLIC s := 100\nRETURN 10");
    Proc("PRIVS", "", "PRIVATE s := 200\nRETURN 20");
    Proc("ACC", "n", "LOCAL s := n\nIF n > 0\ns := s + ACC(n - 1)\nENDIF\nRETURN s");
    Proc("INCBY", "n", "n := n + PRIVS()\nRETURN n");
    // The evaluator was built in SetUp before these procedures existed, so its class is loaded
    // again.
    ReloadEvalClass("SysLib");
    const TextCase cases[] = {
        {"LOCAL s := 1\nFOR i := 1 STEP i := i + 1 WHILE i <= 3\ns := s + PRIVS()\nENDFOR\nRETURN s", "61"},
        {"LOCAL s := 1\nFOR i := 1 STEP i := i + 1 WHILE i <= 3\ns := s + PUBS()\nENDFOR\nRETURN s", "31"},
        {"RETURN ACC(4) + ACC(5) * 100", "1510"},
        {"RETURN INCBY(1) + INCBY(2) * 100", "2221"},
    };
    // The second pass runs the same texts again and must give the same results.
    for (int pass = 0; pass < 2; ++pass)
        CheckCases(cases);
    // The only s left after the runs is the PUBLIC that PUBS declared.
    EXPECT_EQ(Number("RETURN s"), 100);
}

TEST_F(ScopeTest, ParameterBinding)
{
    // A missing argument binds NIL, and extra arguments are dropped, so TWO(1, 2, 3) gives 2. In
    // PUB the PUBLIC parameter b is seen by SEEB, which declares nothing.
    EXPECT_EQ(Display("TWO(1)"), "nil");
    EXPECT_EQ(Number("TWO(1, 2, 3)"), 2);
    EXPECT_EQ(Number("PUB(1, 2, 3)"), 2);
    // A parameter list accepts PUBLIC and LOCAL but not PRIVATE.
    EXPECT_EQ(Error("BADPARAMS(1)"), "Error in function arguments \"BADPARAMS\"\nExpected \"variable name\"\rLine 1\rCol  13");
}

TEST_F(ScopeTest, ReferencesWriteThroughToTheirVariable)
{
    // Each INC(@a) writes through the reference to a: 1 + 1 + 1 = 3.
    EXPECT_EQ(Number("PRIVATE a := 1\nINC(@a)\nINC(@a)\na"), 3);
    // In COPYREF, y := r copies the value 1 before r := 10 writes through, so COPYREF returns 1
    // while a ends up as 10.
    EXPECT_EQ(Number("a := 1\nCOPYREF(@a)"), 1);
    EXPECT_EQ(Number("a := 1\nCOPYREF(@a)\na"), 10);
    // @ needs an existing variable name; an unknown name or a literal is an error.
    EXPECT_EQ(Error("INC(@nothing)"), "Unknown variable \"NOTHING\"\rLine 1\rCol  6");
    EXPECT_EQ(Error("INC(@1)"), "Expected \"Variable\"\rLine 1\rCol  6");
    // a reference keeps its variable alive after it is redeclared
    EXPECT_EQ(Number("PUBLIC g := 1\nr := @g\nPUBLIC g := 5\nr"), 1);
}

TEST_F(ScopeTest, ErrorsCarryTheCallingChain)
{
    std::string text = std::string(11, '\n') + "P()";
    EXPECT_EQ(Error(text), "P(12)\nUnsupported types \"Double\" and \"String\"\rLine 2\rCol  13");
    EXPECT_EQ(Error("\nQ()"), "Q(2)\nP(2)\nUnsupported types \"Double\" and \"String\"\rLine 2\rCol  13");
    // A native function's exception becomes an argument error that carries its message; an unknown
    // function or variable is reported at the caller's own line.
    EXPECT_EQ(Error("FAIL('boom')"), "Error in function arguments \"FAIL\"\nboom\rLine 1\rCol  13");
    EXPECT_EQ(Error("x := 1\nNOSUCH(x)"), "Unknown function \"NOSUCH\"\rLine 2\rCol  1");
    EXPECT_EQ(Error("y := z + 1"), "Unknown variable \"Z\"\rLine 1\rCol  6");
}

TEST_F(ScopeTest, RecursionInsideALoopKeepsTheCallersLoop)
{
    // Each of the three turns adds COUNT(n - 1) + 1: COUNT(0) = 3, COUNT(1) = 3 * (3 + 1) = 12,
    // COUNT(2) = 3 * (12 + 1) = 39. The recursion must leave each caller's loop variable and s
    // alone. The repeat must give the same 39.
    EXPECT_EQ(Number("COUNT(0)"), 3);
    EXPECT_EQ(Number("COUNT(1)"), 12);
    EXPECT_EQ(Number("COUNT(2)"), 39);
    EXPECT_EQ(Number("COUNT(2)"), 39);
}

TEST_F(ScopeTest, DeepPrivateLookupAndRunawayRecursion)
{
    // DEEP(50) runs through 51 levels, none of which declares X, before reading the caller's
    // PRIVATE X.
    EXPECT_EQ(Number("PRIVATE X := 42\nDEEP(50)"), 42);
    std::string err = Error("FOREVER(0)");
    // Only the start of the message is printed, to keep a failure readable.
    EXPECT_NE(err.find("Nesting too deep"), std::string::npos) << err.substr(0, 200);
}

TEST_F(ScopeTest, APrivateParameterHidesTheCallersOnEveryLevel)
{
    // Both ways of running a text, compiled and read by the reader, must agree.
    for (bool noCompile : {false, true}) {
        SCOPED_TRACE(noCompile ? "read by the reader" : "compiled");
        EvalNoCompile = noCompile;
        // Each level's PUBLIC X hides the ones above, so READX at the bottom sees 'aaaa'. After
        // PASS returns, the caller's own X is 'o' again, for both X and READX: "a/aa/aaa|aaa" +
        // "o" + "o".
        EXPECT_EQ(Display("PASS(3, 'a')"), "a/aa/aaa/aaaa|aaaa");
        EXPECT_EQ(Display("PRIVATE X := 'o'\nRETURN PASS(2, 'a') + X + READX()"), "a/aa/aaa|aaaoo");
        // ScriptTest::TearDown does not reset this flag, so it is put back before the test ends.
        EvalNoCompile = false;
    }
}

TEST_F(ScopeTest, SharedVariablesOfTheScriptObjectFollowTheirSet)
{
    // SHARE(v) gives the calling script object the set of shared variables
    // holding Y := v, made before any run
    std::shared_ptr<TPrivateVariables> sets[3];
    // Only sets[1] and sets[2] are filled; SHARE(v) picks sets[v].
    for (int v : {1, 2}) {
        sets[v] = std::make_shared<TPrivateVariables>();
        sets[v]->AddVariable("Y")->Cell() = TEvalValue::FromNumber(v);
    }
    RegisterSystemFunctions([&sets](TEvalObjVMT& d) {
        d.AddMethod("SHARE", [&sets](TEvalFuncArgs& args, TEvalCallInfo& info, TEvalValue&) {
            info.Obj->SharedData = sets[args.AsInteger(0)];
        });
    });
    // The PUBLIC Y that is found when neither a PRIVATE nor a shared set has Y.
    Run("PUBLIC Y := 100");
    for (bool noCompile : {false, true}) {
        SCOPED_TRACE(noCompile ? "read by the reader" : "compiled");
        EvalNoCompile = noCompile;
        // a caller's PRIVATE comes before the shared variable, which comes
        // before the PUBLIC
        EXPECT_EQ(Number("o := NEW('Sharer')\nRETURN o.READ(3)"), 100);
        EXPECT_EQ(Number("o := NEW('Sharer')\no.SETSHARE(1)\nRETURN o.READ(3)"), 1);
        EXPECT_EQ(Number("PRIVATE Y := 7\no := NEW('Sharer')\no.SETSHARE(1)\nRETURN o.READ(3)"), 7);
        // the set replaced while the run that read it goes on
        EXPECT_EQ(Number("o := NEW('Sharer')\no.SETSHARE(1)\nRETURN o.READTWICE(3)"), 3);
        EXPECT_EQ(Number("o := NEW('Sharer')\nRETURN o.READTWICE(3)"), 102);
        // Put back for the next turn and for later tests, as in the test above.
        EvalNoCompile = false;
    }
}

TEST_F(ScopeTest, PublicVariablesAndTheParentEvaluator)
{
    Run("PUBLIC P1 := 'parent'");
    TSystemEval* child = eval->AddChild();
    TEvalSource src;
    // The child's Execute does not go through Run, so the text is given CR LF itself. P1 is found
    // in the parent; C1 becomes the child's PUBLIC, which the parent's own lookup does not see.
    src.Text = "PUBLIC C1 := 'child'\r\nP1 + '/' + SYSTEM->P1 + '/' + SYSTEM['C1']";
    TEvalValue result;
    child->Execute(src, nullptr, result);
    EXPECT_EQ(EvalToDisplay(result), "parent/parent/child");
    EXPECT_EQ(Error("C1"), "Unknown variable \"C1\"\rLine 1\rCol  1");
    // a child assigning a parent's PUBLIC changes it
    TEvalSource src2;
    src2.Text = "P1 := 'changed'";
    child->Execute(src2, nullptr, result);
    // The child's assignment changed the parent's P1 rather than making a variable of its own.
    EXPECT_EQ(Display("P1"), "changed");
    EXPECT_EQ(Error("SYSTEM->NOPE"), "Field not found \"NOPE\"\rLine 1\rCol  9");
}

TEST_F(ScopeTest, ReadOnlyEvaluatorVariables)
{
    TPrivateVariables form;
    eval->DeclareObject("MAINFORM", &form);
    // Marked read only after DeclareObject, so both redeclaring it as PUBLIC and assigning it are
    // refused.
    eval->Variables.Find("MAINFORM")->ReadOnly = true;
    EXPECT_EQ(Error("PUBLIC MAINFORM"), "Variable \"MAINFORM\"\n for read only");
    EXPECT_EQ(Error("MAINFORM := 1"), "Variable \"MAINFORM\"\n for read only");
    // Redeclaring an ordinary PUBLIC is allowed and leaves it NULL, not 1.
    EXPECT_EQ(Display("PUBLIC OTHER := 1\nPUBLIC OTHER\nOTHER"), "NULL");
}

TEST_F(ScopeTest, EvaluateGivesAVariant)
{
    TVariant v;
    // Evaluate hands back a variant: 2 * 21 = 42 as a double.
    eval->Evaluate("PRIVATE a := 2\r\na * 21", nullptr, nullptr, false, v);
    EXPECT_EQ(v.AsDouble(), 42);
    // With the fourth argument true, the same call leaves v null although the text yields 1.
    eval->Evaluate("1", nullptr, nullptr, true, v);
    EXPECT_TRUE(v.IsNull());
    std::string display;
    // An array comes back as text in the form $ARRAY(count).
    EvaluateText(*eval, "{1, 2}", nullptr, display);
    EXPECT_EQ(display, "$ARRAY(2)");
}

TEST_F(ScopeTest, ExecuteTextSeesTheCallersPrivates)
{
    eval->Vmt->AddMethod("RUNTEXT", [](TEvalFuncArgs& args, TEvalCallInfo& info, TEvalValue& result) {
        // Passing the caller's State lets the text see the PRIVATE v of the caller: 20 + 1 = 21.
        info.Evaluator->ExecuteText(args.AsString(0), info.Obj, info.State, result);
    });
    EXPECT_EQ(Number("PRIVATE v := 20\nRUNTEXT('v + 1')"), 21);
}

TEST_F(ScopeTest, VariableSetsAreObjectsWithDynamicMembers)
{
    TPrivateVariables set;
    set.AddVariable("A")->Cell() = TEvalValue::FromNumber(1);
    eval->DeclareObject("V", &set);
    // A variable set is reached through ->, by name in [] and by position in [], where V[1] is A.
    // Inside ->( ... ) its names resolve, so A * 2 = 12.
    EXPECT_EQ(Number("V->A"), 1);
    EXPECT_EQ(Number("V->A := 5, V->A"), 5);
    EXPECT_EQ(Number("V['A'] := 6"), 6);
    EXPECT_EQ(Number("V[1]"), 6);
    EXPECT_EQ(Number("V->(A * 2)"), 12);
    EXPECT_EQ(Error("V->NOPE"), "Field not found \"NOPE\"\rLine 1\rCol  4");
    EXPECT_EQ(Error("V['NOPE']"), "Field not found \"NOPE\"\rLine 1\rCol  9");
    EXPECT_EQ(Error("V->5"), "Error operation with object\rLine 1\rCol  4");
    // -> on a number fails with an empty variable name in the message.
    EXPECT_EQ(Error("x := 1, x->A"), "Variable \"\" is not object\rLine 1\rCol  10");
    // A dot does not reach a set's variables; only methods such as ClassName.
    EXPECT_EQ(Error("V.NOPE"), "Unknown variable \"NOPE\"\rLine 1\rCol  2");
    EXPECT_EQ(Display("V.ClassName()"), "Variables");
}

namespace {

// A record whose fields are dynamic members exchanged as variants, as the
// fields of a data set are.
class TRecord : public TNativeObject
{
public:
    // Name and value pairs, looked up in order by IndexOfMember.
    std::vector<std::pair<std::string, TVariant>> fields;
};

class TRecordVMT : public TEvalObjVMT
{
public:
    TRecordVMT() : TEvalObjVMT("Record") {}
    // Case-insensitive match on the field name; -1 when the name is missing or the instance is not
    // a TRecord.
    int IndexOfMember(TNativeObject* instance, const std::string& name) override
    {
        auto* r = dynamic_cast<TRecord*>(instance);
        for (size_t i = 0; r && i < r->fields.size(); ++i)
            if (platform::base::SameText(r->fields[i].first, name))
                return int(i);
        return -1;
    }
    // The index comes from IndexOfMember, so it lies within fields.
    void GetMemberVariant(TNativeObject* instance, int index, TVariant& v) override
    {
        v = static_cast<TRecord*>(instance)->fields[size_t(index)].second;
    }
    void SetMemberVariant(TNativeObject* instance, int index, const TVariant& v) override
    {
        static_cast<TRecord*>(instance)->fields[size_t(index)].second = v;
    }
};

} // namespace

TEST_F(ScopeTest, DynamicMembersAsVariantsAndKeywordNames)
{
    TRecordVMT* vmt = TEvalObjVMT::Create<TRecordVMT>();
    TRecord rec;
    rec.fields = {{"DO", TVariant(3)}, {"NAME", TVariant("x")}};
    eval->Variables.AddVariable("R")->Cell() = TEvalValue::FromObjectRef(&rec, vmt);
    // DO, a keyword, still works as a member name after ->.
    EXPECT_EQ(Number("R->DO"), 3);
    EXPECT_EQ(Display("R->NAME := 'y', R->NAME"), "y");
    // The assignment reached the record's own field.
    EXPECT_EQ(rec.fields[1].second.AsString(), "y");
    // An array has no variant form, so it cannot be stored in a field.
    EXPECT_EQ(Error("R->DO := {}"), "Cannot transform the type \"Array\"");
    // inside '->(...)' names are the record's fields first
    EXPECT_EQ(Display("R->(NAME + '!')"), "y!");
}

TEST_F(ScopeTest, DotReachesDynamicMembersAfterProperties)
{
    TRecordVMT* vmt = TEvalObjVMT::Create<TRecordVMT>();
    vmt->AddStringProperty("TITLE", [](TNativeObject*) { return std::string("property"); });
    TRecord rec;
    rec.fields = {{"QTY", TVariant(3)}, {"TITLE", TVariant("field")}};
    eval->Variables.AddVariable("R")->Cell() = TEvalValue::FromObjectRef(&rec, vmt);
    EXPECT_EQ(Number("R.QTY"), 3);
    // Lookup after a dot ignores case: R.qty reads the field R.QTY wrote, 3 + 1 = 4.
    EXPECT_EQ(Number("R.QTY := R.QTY + 1, R.qty"), 4);
    EXPECT_EQ(rec.fields[0].second.AsInteger(), 4);
    // the same member read on every pass of a loop, where expressions are
    // kept compiled
    EXPECT_EQ(Number("s := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 5\ns := s + R.QTY\nENDFOR\ns"), 20);
    // a property keeps its name; the field stays reachable through '->'
    EXPECT_EQ(Display("R.TITLE"), "property");
    EXPECT_EQ(Display("R->TITLE"), "field");
    EXPECT_EQ(Error("R.NOPE"), "Unknown variable \"NOPE\"\rLine 1\rCol  2");
    // A field cannot be called like a method.
    EXPECT_EQ(Error("R.QTY()"), "Unknown function \"QTY\"\rLine 1\rCol  2");
}

} // namespace orv::script::test
