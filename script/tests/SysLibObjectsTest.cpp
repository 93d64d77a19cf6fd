// EVAL and CREATE called from script text.
#include "script/tests/SysLibTest.h"

#include "platform/component/Component.h"

namespace orv::script::test {

using platform::component::TComponent;

#define ARGS(f) "!Error in function arguments \"" f "\"\n"

namespace {

// Rises in each TGadget constructor and falls in its destructor, so it tells how many instances
// are still alive.
int g_liveGadgets = 0;

class TGadget : public TComponent
{
    ORV_CLASS(TGadget, TComponent)

public:
    explicit TGadget(TComponent* owner) : TComponent(owner) { ++g_liveGadgets; }
    ~TGadget() override { --g_liveGadgets; }
    int size = 4;
};

// A native class: CREATE makes its instance.
class TGadgetVMT : public TEvalObjVMT
{
public:
    explicit TGadgetVMT(const std::string& name = "Gadget") : TEvalObjVMT(name, TGadget::StaticClass()) {}
    std::unique_ptr<TEvalObjVMT> NewSame(const std::string& name) const override
    {
        return std::make_unique<TGadgetVMT>(name);
    }
    // Counts each creation and records how many arguments CREATE passed, or -1 when there is no
    // list. The owner is null, so only the script frees the new instance.
    TNativeObject* CreateInstance(TSystemEval*, TEvalObject*, TEvalFuncArgs* args, TEvalState*) override
    {
        ++created;
        lastArgs = args ? args->Count() : -1;
        return new TGadget(nullptr);
    }
    // Static so tests read them without a VMT instance; SetUp resets created.
    static inline int created = 0;
    static inline int lastArgs = 0;
};

} // namespace

ORV_IMPLEMENT_CLASS(TGadget, TComponent)

void TGadget::DeclareProperties(platform::component::TPropertyTable<TGadget>& p)
{
    // Exposes size to scripts as the integer property Size.
    p.Integer("Size", [](const TGadget& g) { return g.size; }, [](TGadget& g, int v) { g.size = v; });
}

class SysLibObjectTest : public SysLibTest
{
protected:
    void SetUp() override
    {
        SysLibTest::SetUp();
        // Base is a script class derived from Object, with the variables Count and Made and the
        // methods Create and Run.
        loader = InstallLoader();
        loader->AddClass("Base", "Object");
        loader->AddObjectVariable("Base", "Count");
        loader->AddObjectVariable("Base", "Made");
        // The constructor receives CREATE's whole argument list, the class
        // name first.
        loader->AddProcedure("Base", "Create", "cls, start", "Made := cls\nCount := start");
        loader->AddProcedure("Base", "Run", "text", "RETURN EVAL(text)");
        // Makes Gadget a class name that CREATE resolves to TGadgetVMT.
        TEvalObjVMT::Create<TGadgetVMT>();
        // The counters are static and outlive each test, so they restart here.
        TGadgetVMT::created = 0;
        g_liveGadgets = 0;
    }
    std::shared_ptr<TMemoryClassLoader> loader;
};

TEST_F(SysLibObjectTest, EvalRunsTextAndBlocks)
{
    // Text given to EVAL runs among the caller's variables, so it reads and changes p, but a
    // variable first assigned inside it is gone afterwards. Several CR LF lines give the value of
    // the last one. A block missing an argument sees NIL. An error inside the text is reported
    // under EVAL rather than as an argument error.
    Check({
        {"EVAL('1 + 2')", "3"},
        {"p := 2, EVAL('p * 3')", "6"},
        {"p := 1, EVAL('p := 9'), p", "9"},
        {"EVAL('q := 1'), TYPE('q')", "'U'"},
        {"nl := CHR(13) + CHR(10), EVAL('a := 1' + nl + 'b := a + 1' + nl + 'b * 10')", "20"},
        {"EVAL({|a, b| a + b}, 1, 2)", "3"},
        {"EVAL({|a, b| b}, 1)", "NULL"},
        {"EVAL({|| 7})", "7"},
        {"p := 5, EVAL({|| p})", "5"},
        {"EVAL(5)", ARGS("EVAL") "Expected \"CodeBlock\", but is found \"Double\""},
        {"EVAL()", ARGS("EVAL") "Expected \"CodeBlock\""},
        {"EVAL('NOSUCH()')", "!EVAL(1)\nUnknown function \"NOSUCH\""},
        {"o := CREATE('Base', 4), o.Run('Count + 1')", "5"},
    });
}

TEST_F(SysLibObjectTest, CreateScriptObjects)
{
    // Class names match in any case: 'base' finds Base, whose Count stays NULL because start is
    // not passed. Each CREATE makes a separate object.
    Check({
        {"o := CREATE('Base', 5), o.Count", "5"},
        {"o := CREATE('Base', 5), o.Made", "'Base'"},
        {"o := CREATE('base'), o.Count", "NULL"},
        {"VALTYPE(CREATE('Base'))", "'O'"},
        {"CREATE('Base') == CREATE('Base')", ".F."},
        {"CREATE('Object').ClassName()", "'Object'"},
        {"CREATE('NoSuch')", ARGS("CREATE") "Class not found NoSuch"},
        {"CREATE(5)", ARGS("CREATE") "Expected \"String\", but is found \"Double\".\nindex \"0\""},
        {"CREATE()", ARGS("CREATE") "Expected \"String\", but is found \"UNKNOWN\".\nindex \"0\""},
        // Neither a native instance nor a class of script objects.
        {"CREATE('SystemEval')", "NULL"},
    });
}

TEST_F(SysLibObjectTest, CreateNativeInstancesThatTheScriptFrees)
{
    // A native instance has VALTYPE 'V', and its properties read and write like variables.
    Check({
        {"g := CREATE('Gadget', 1, 2), VALTYPE(g)", "'V'"},
        {"g := CREATE('Gadget'), g.Size", "4"},
        {"g := CREATE('Gadget'), g.Size := 9, g.Size", "9"},
        {"CREATE('Gadget').ClassName()", "'Gadget'"},
    });
    // The last CREATE above passed only the class name, counted as one argument.
    EXPECT_EQ(TGadgetVMT::lastArgs, 1);
    // Nothing made in Check has been freed, since losing the last reference never ends a native
    // instance.
    EXPECT_EQ(g_liveGadgets, TGadgetVMT::created);
    int before = g_liveGadgets;
    Run("g := CREATE('Gadget', 1, 2)\ng.Free()\ng := NIL");
    // Three arguments: the class name and both numbers; Free then ends the instance.
    EXPECT_EQ(TGadgetVMT::lastArgs, 3);
    EXPECT_EQ(g_liveGadgets, before);
    // Dropping the reference does not end the instance: the script owns it.
    Run("PUBLIC kept := CREATE('Gadget')\ng := kept\ng := NIL");
    EXPECT_EQ(g_liveGadgets, before + 1);
    Run("kept.Free()");
    EXPECT_EQ(g_liveGadgets, before);
    // A second reference to a freed instance frees nothing again.
    Run("g := CREATE('Gadget')\nh := g\ng.Free()\nh.Free()");
    EXPECT_EQ(g_liveGadgets, before);
}

} // namespace orv::script::test
