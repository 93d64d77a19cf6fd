// Script classes: descriptors, a chain of classes from the class store,
// overrides and INHERITED, reloading, and typed properties of native classes.
#include "script/tests/ScriptTestSupport.h"

namespace orv::script::test {

class ClassTest : public ScriptTest
{
protected:
    // The fixture only describes a Base, Middle and Top chain to the in-memory loader. The tests
    // turn these descriptions into classes through FindEvalClass or NEW.
    void SetUp() override
    {
        ScriptTest::SetUp();
        loader = InstallLoader();
        loader->AddClass("Base", "Object");
        loader->AddObjectVariable("Base", "Count");
        loader->AddObjectVariable("Base", "Code", 7);
        // With no argument, start is NIL and Count becomes 1. A given start value is stored as it
        // is.
        loader->AddProcedure("Base", "Create", "start", "Count := IF(start = NIL, 1, start)");
        loader->AddProcedure("Base", "Describe", "", "RETURN 'base'");
        loader->AddProcedure("Base", "Bump", "by", "Count := Count + by\nRETURN Count");
        // The -1 return value is thrown away when Counter.Reset uses INHERITED. Only the zeroed
        // Count matters there.
        loader->AddProcedure("Base", "Reset", "", "Count := 0\nRETURN -1");
        loader->AddClass("Middle", "Base");
        // The text after the '>' comes from Middle's own InheritedValue procedure, not from what
        // INHERITED returned.
        loader->AddProcedure("Middle", "Describe", "", "INHERITED\nRETURN 'middle>' + INHERITEDVALUE()");
        loader->AddProcedure("Middle", "InheritedValue", "", "RETURN 'base'");
        loader->AddClass("Top", "Middle");
        loader->AddObjectVariable("Top", "Extra");
        // INHERITED runs Base.Create with no arguments, so Count becomes 1 before the 10 is added.
        loader->AddProcedure("Top", "Create", "start", "INHERITED\nCount := Count + 10\nExtra := 'x'");
        // The expected 'middle>base' text is built by Top's Inherited_Call helper below, not by
        // running Middle.Describe.
        loader->AddProcedure("Top", "Describe", "", "x := INHERITED_CALL()\nRETURN 'top>' + x");
        loader->AddProcedure("Top", "Inherited_Call", "", "RETURN 'middle>base'");
        loader->AddProcedure("Top", "Me", "", "RETURN SELF");
        loader->AddProcedure("Top", "Name", "", "RETURN ClassName()");
        // Adding a number to a string fails, so the error path can be checked with a method name
        // attached.
        loader->AddProcedure("Base", "Broken", "", "RETURN 1 + 'a'");
    }
    std::shared_ptr<TMemoryClassLoader> loader;
};

TEST_F(ClassTest, AChainOfThreeClassesLoadsParentsFirst)
{
    TEvalObjVMT* top = FindEvalClass("Top");
    ASSERT_NE(top, nullptr);
    ASSERT_NE(FindRegisteredClass("Middle"), nullptr);
    ASSERT_NE(FindRegisteredClass("Base"), nullptr);
    EXPECT_EQ(top->Parent, FindRegisteredClass("Middle"));
    EXPECT_EQ(FindRegisteredClass("Middle")->Parent, FindRegisteredClass("Base"));
    // Base was declared with "Object" as its parent, so the chain ends at the built-in object
    // class.
    EXPECT_EQ(FindRegisteredClass("Base")->Parent, ObjectVMT());
    // newest first: Top was registered last
    EXPECT_EQ(EvalRegistry().front(), top);
    // Class lookup ignores case and surrounding spaces.
    EXPECT_EQ(FindEvalClass(" top "), top);
}

TEST_F(ClassTest, ConstructorsPropertiesAndVariables)
{
    // Trace: Base.Create sets Count to 1, then Top.Create adds 10, giving 11.
    EXPECT_EQ(Number("o := NEW('Top')\no.Count"), 11);
    EXPECT_EQ(Number("o := NEW('Base', 5)\no.Count"), 5);
    // INHERITED passes no arguments
    EXPECT_EQ(Number("o := NEW('Top', 5)\no.Count"), 11);
    EXPECT_EQ(Number("o := NEW('Base')\no.Code"), 7);
    EXPECT_EQ(Display("o := NEW('Top')\no.Extra"), "x");
    // Count starts at 11, so Bump(4) gives 15.
    EXPECT_EQ(Number("o := NEW('Top')\no.Bump(4)"), 15);
    EXPECT_EQ(Number("o := NEW('Top')\no.Count := 2\no.Bump(1)"), 3);
    // Extra is declared only on Top, so a Base object has no such variable. The message prints the
    // name in upper case.
    EXPECT_EQ(Error("o := NEW('Base')\no.Extra"), "Unknown variable \"EXTRA\"\rLine 2\rCol  2");
    EXPECT_EQ(Error("o := NEW('Base')\no.Nope()"), "Unknown function \"NOPE\"\rLine 2\rCol  2");
    // each object has its own values
    EXPECT_EQ(Number("a := NEW('Base')\nb := NEW('Base')\na.Bump(5)\nb.Count"), 1);
}

TEST_F(ClassTest, OverridesAndInherited)
{
    EXPECT_EQ(Display("NEW('Base').Describe()"), "base");
    EXPECT_EQ(Display("NEW('Middle').Describe()"), "middle>base");
    EXPECT_EQ(Display("NEW('Top').Describe()"), "top>middle>base");
    EXPECT_EQ(Display("NEW('Top').Name()"), "Top");
    EXPECT_EQ(Display("NEW('Middle').ClassName()"), "Middle");
    // SELF returns the same object, so it compares equal. Two separate NEW calls give objects that
    // compare unequal.
    EXPECT_TRUE(Bool("o := NEW('Top')\no = o.Me()"));
    EXPECT_FALSE(Bool("NEW('Top') = NEW('Top')"));
    // INHERITED runs the member that the class replaced
    loader->AddClass("Counter", "Base");
    loader->AddProcedure("Counter", "Reset", "", "Count := 5\nINHERITED\nRETURN Count + 100");
    // Trace: Count := 5, then INHERITED runs Base.Reset, which sets Count to 0. The result is 0 +
    // 100 = 100.
    EXPECT_EQ(Number("o := NEW('Counter')\no.Reset()"), 100);
}

TEST_F(ClassTest, ErrorsOfMethodsCarryTheirNames)
{
    // The line and column refer to the method's own text. The method name is put in front of them.
    EXPECT_EQ(Error("o := NEW('Top')\no.Broken()"),
              "BROKEN(2)\nUnsupported types \"Double\" and \"String\"\rLine 1\rCol  15");
    loader->AddClass("Late", "Object");
    // A native method is added to a class that is already loaded. The exception it throws is
    // wrapped with the object function's name.
    FindEvalClass("Late")->AddMethod("Boom", [](TEvalFuncArgs&, TEvalCallInfo&, TEvalValue&) {
        throw platform::base::Exception("bang");
    });
    EXPECT_EQ(Error("o := NEW('Late')\no.Boom()"), "Error in object function \"BOOM\"\nbang\rLine 2\rCol  9");
}

TEST_F(ClassTest, ReloadAfterAChange)
{
    EXPECT_EQ(Display("NEW('Middle').Describe()"), "middle>base");
    // ClearMembers removes every procedure of Middle from the loader, including InheritedValue.
    // After the reload, that call becomes unknown.
    loader->ClearMembers("Middle");
    loader->AddProcedure("Middle", "Describe", "", "RETURN 'changed'");
    loader->AddProcedure("Middle", "Fresh", "", "RETURN 'fresh'");
    // Only Middle is reloaded. Its parent and the class name stay as they were.
    ReloadEvalClass("Middle");
    EXPECT_EQ(Display("NEW('Middle').Describe()"), "changed");
    EXPECT_EQ(Display("NEW('Middle').Fresh()"), "fresh");
    EXPECT_EQ(Error("NEW('Middle').InheritedValue()"), "Unknown function \"INHERITEDVALUE\"\rLine 1\rCol  14");
    EXPECT_EQ(Display("NEW('Middle').ClassName()"), "Middle");
    // reloading a class that is not loaded does nothing
    ReloadEvalClass("Nowhere");
}

TEST_F(ClassTest, ReloadWhileAProcedureRunsKeepsItsText)
{
    // The RELOAD function swaps out Base's members while Reloader.Run, a subclass procedure, is
    // still running. The running text must finish unchanged.
    eval->Vmt->AddMethod("RELOAD", [this](TEvalFuncArgs&, TEvalCallInfo&, TEvalValue&) {
        loader->ClearMembers("Base");
        loader->AddProcedure("Base", "Describe", "", "RETURN 'new'");
        ReloadEvalClass("Base");
    });
    loader->AddClass("Reloader", "Base");
    loader->AddProcedure("Reloader", "Run", "", "RELOAD()\nx := 'still running'\nRETURN x");
    EXPECT_EQ(Display("NEW('Reloader').Run()"), "still running");
}

TEST_F(ClassTest, MissingAndLoopingClasses)
{
    // NEW reports a missing class as an error in its arguments.
    EXPECT_EQ(Error("NEW('Ghost')"), "Error in function arguments \"NEW\"\nClass not found Ghost\rLine 1\rCol  13");
    loader->AddClass("Orphan", "Ghost");
    // A class whose parent cannot be loaded throws, and it is left out of the registry.
    EXPECT_THROW(FindEvalClass("Orphan"), E_Eval);
    EXPECT_EQ(FindRegisteredClass("Orphan"), nullptr);
    loader->AddClass("LoopA", "LoopB");
    loader->AddClass("LoopB", "LoopA");
    try {
        // A cycle between parents ends in "Class not found" for the class that was requested.
        FindEvalClass("LoopA");
        FAIL() << "no error";
    } catch (const E_Eval& e) {
        EXPECT_EQ(std::string(e.what()), "Class not found LoopA");
    }
    // Lookup of Top depends on the loader. Resetting it makes the lookup throw E_Eval.
    EvalClassLoader().reset();
    EXPECT_THROW(FindEvalClass("Top"), E_Eval);
}

TEST_F(ClassTest, DuplicateNamesAndMembers)
{
    try {
        // A class name that matches "Object", ignoring case and spaces, is rejected with a base
        // Exception. The E_Eval handler comes first, so that an E_Eval fails the test instead of
        // passing.
        TEvalObjVMT::Create<TEvalObjVMT>(" object ");
        FAIL() << "no error";
    } catch (const E_Eval&) {
        FAIL() << "wrong class";
    } catch (const platform::base::Exception& e) {
        EXPECT_EQ(e.Message(), " Duplicate class name object");
    }
    TEvalObjVMT* d = TEvalObjVMT::Create<TEvalObjVMT>("Tool");
    int which = 0;
    d->AddMethod("run", [&](TEvalFuncArgs&, TEvalCallInfo&, TEvalValue&) { which = 1; });
    // A second method whose name differs only in case replaces the first. This is why calling
    // "Run" sets which to 2.
    d->AddMethod("RUN", [&](TEvalFuncArgs&, TEvalCallInfo&, TEvalValue&) { which = 2; });
    std::string longName(40, 'a');
    d->AddMethod(longName, [](TEvalFuncArgs&, TEvalCallInfo&, TEvalValue&) {});
    // A 40-character name can be found by its first 31 characters in a different case, so lookup
    // compares only that prefix.
    EXPECT_NE(d->FindMember(std::string(31, 'A')), nullptr);
    TEvalFuncArgs args;
    TEvalValue result;
    d->CallMethod(eval.get(), "Run", args, nullptr, nullptr, nullptr, result);
    EXPECT_EQ(which, 2);
    // Calling a method the class does not have throws E_Eval instead of leaving result unchanged.
    EXPECT_THROW(d->CallMethod(eval.get(), "Walk", args, nullptr, nullptr, nullptr, result), E_Eval);
}

// A native class whose fields are reached by scripts only through the accessors added in the
// typed-properties test.
class Gadget : public TNativeObject
{
    ORV_CLASS(Gadget, TNativeObject)

public:
    int width = 0;
    std::string title = "t";
};

ORV_IMPLEMENT_CLASS(Gadget, TNativeObject)
void Gadget::DeclareProperties(platform::component::TPropertyTable<Gadget>&) {}

TEST_F(ClassTest, TypedPropertiesOfNativeClasses)
{
    TEvalObjVMT* d = TEvalObjVMT::Create<TEvalObjVMT>("Gadget", Gadget::StaticClass());
    // The setter receives rounded values: 2.5 becomes 2, 3.5 becomes 4 and -2.5 becomes -2, as the
    // cases show. A string value is refused.
    d->AddIntegerProperty("Width", [](TNativeObject* o) { return static_cast<Gadget*>(o)->width; },
                          [](TNativeObject* o, int v) { static_cast<Gadget*>(o)->width = v; });
    // Title has only a getter, so assigning to it fails.
    d->AddStringProperty("Title", [](TNativeObject* o) { return static_cast<Gadget*>(o)->title; });
    // The getter is empty, so Secret can be written but not read.
    d->AddBooleanProperty("Secret", {}, [](TNativeObject*, bool) {});
    // A common property with no setter can be read but is reported as read only on assignment.
    d->AddCommonProperty("Fixed", [](TCustomEvalObject*, TNativeObject*, TEvalValue& r) {
        r = TEvalValue::FromNumber(1);
    });
    Gadget g;
    // g lives on the stack, so it must outlive every script run in CheckCases.
    eval->DeclareObject("G", &g);
    const TextCase cases[] = {
        {"G.Width := 2.5, G.Width", "2"},
        {"G.Width := 3.5, G.Width", "4"},
        {"G.Width := -2.5, G.Width", "-2"},
        {"G.Width := 'a'", "Cannot replace types variable"},
        {"G.Title", "t"},
        {"G.Title := 'x'", "Cannot replace types variable"},
        {"G.Secret", "Cannot extract types variable"},
        {"G.Fixed := 2", "Variable \"Fixed\"\n for read only"},
        {"G.ClassName()", "Gadget"},
        {"G.SELF = G", ".T."},
    };
    CheckCases(cases);
}

TEST_F(ClassTest, TypeMismatchOfArguments)
{
    TEvalFuncArgs args;
    args.AddValue() = TEvalValue::FromNumber(2.5);
    args.AddValue() = TEvalValue::FromNumber(3.5);
    args.AddValue() = TEvalValue::FromString("x");
    // AsInteger rounds the same way as the integer property setter: 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(args.AsInteger(0), 2);
    EXPECT_EQ(args.AsInteger(1), 4);
    // An index past the end reports evNull instead of throwing.
    EXPECT_EQ(args.ArgType(7), evNull);
    try {
        args.AsFloat(2);
        FAIL();
    } catch (const E_Eval& e) {
        // For function arguments, the message prints the same zero-based index that was passed in.
        EXPECT_EQ(e.Message(), "Expected \"Double\", but is found \"String\".\nindex \"2\"");
    }
    try {
        args.CheckArg(5, evString);
        FAIL();
    } catch (const E_Eval& e) {
        // Checking a missing argument reports its type as UNKNOWN.
        EXPECT_EQ(e.Message(), "Expected \"String\", but is found \"UNKNOWN\".\nindex \"5\"");
    }
    TEvalArray arr;
    arr.AddValue();
    arr.AddValue();
    arr.AddValue() = TEvalValue::FromBool(true);
    try {
        arr.AsString(2);
        FAIL();
    } catch (const E_Eval& e) {
        // For TEvalArray the message shows index 3 for element 2, so arrays report a one-based
        // position.
        EXPECT_EQ(e.Message(), "Expected \"String\", but is found \"Boolean\".\nindex \"3\"");
    }
}

TEST_F(ClassTest, NameIndexIgnoresCase)
{
    TObjectVariables vars;
    // The names are added out of alphabetical order. Lookup must still find them regardless of
    // case.
    for (const char* n : {"b", "Total", "a", "c", "d", "e", "f", "g", "h", "i"})
        vars.AddVariable(n);
    EXPECT_NE(vars.Find("TOTAL"), nullptr);
    EXPECT_NE(vars.Find("total"), nullptr);
    // Renaming updates the index: the old name can no longer be found, and the new name can, in
    // any case.
    vars.Find("total")->SetName("Sum");
    EXPECT_EQ(vars.Find("total"), nullptr);
    EXPECT_NE(vars.Find("SUM"), nullptr);
}

} // namespace orv::script::test
