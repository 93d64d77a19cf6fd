/*
 * Tests how stored classes meet their visual designers, on the fresh store, running engine and
 * class editor that DesignerTestBase sets up. Cases define classes through rps or Define and
 * commit. They then open the classes through the editor, change designers, procedures or
 * variables, and save. Finally they check the stored rows by SQL, the reloaded form text or the
 * exceptions' messages. Designer factories are looked up along both the repository's parent chain
 * and the program's native class chain. Every test relies on SetUp having registered the
 * SYSFRAMEGRID factory, and on TearDown clearing factories and the engine.
 */
#include "repository/designer/tests/DesignerTestSupport.h"

#include "platform/base/Exception.h"
#include "platform/component/ComponentStream.h"
#include "platform/component/PropertyTable.h"
#include "script/EvalObjVMT.h"

namespace orv::repository::designer::test {

using namespace orv::platform;
using component::WriteComponentText;

// Program classes whose descriptors stand in a native class hierarchy.
class TNativeBase : public component::TObject
{
    ORV_CLASS(TNativeBase, component::TObject)
};
// Derives natively from TNativeBase, so a script class over it reaches the NativeBase factory
// without any script parent link between them.
class TNativeDerived : public TNativeBase
{
    ORV_CLASS(TNativeDerived, TNativeBase)
};
// Has no ancestor with a factory, so both NativeLonely and LonelyChild must find none.
class TNativeLonely : public component::TObject
{
    ORV_CLASS(TNativeLonely, component::TObject)
};
ORV_IMPLEMENT_CLASS(TNativeBase, component::TObject)
ORV_IMPLEMENT_CLASS(TNativeDerived, TNativeBase)
ORV_IMPLEMENT_CLASS(TNativeLonely, component::TObject)
void TNativeBase::DeclareProperties(component::TPropertyTable<TNativeBase>&) {}
// No properties: these classes matter only for their place in the native hierarchy.
void TNativeDerived::DeclareProperties(component::TPropertyTable<TNativeDerived>&) {}
void TNativeLonely::DeclareProperties(component::TPropertyTable<TNativeLonely>&) {}

namespace {

class DesignerGateTest : public DesignerTestBase
{
};

TEST_F(DesignerGateTest, FactoryIsFoundThroughRepositoryAndNativeChains)
{
    // Script classes over the native descriptors. Only NativeBase gets a factory below;
    // NativeDerived must inherit it through the native chain.
    script::TEvalObjVMT::Create<script::TEvalObjVMT>("NativeBase", TNativeBase::StaticClass());
    script::TEvalObjVMT::Create<script::TEvalObjVMT>("NativeDerived", TNativeDerived::StaticClass());
    script::TEvalObjVMT::Create<script::TEvalObjVMT>("NativeLonely", TNativeLonely::StaticClass());
    // Found factories report an upper-case name, so this one is expected back as NATIVEBASE.
    RegisterDesignerFactory("NativeBase", 1, NewTestDesigner);
    // GridB reaches SYSFRAMEGRID through GridA. Plain, Lost (an unknown parent) and LonelyChild
    // must reach none.
    Define("GridA", "SysFrameGrid");
    Define("GridB", "GridA");
    Define("FromNative", "NativeDerived");
    Define("Plain", "Object");
    Define("Lost", "NoSuchClass");
    Define("LonelyChild", "NativeLonely");
    store->Commit();

    const struct
    {
        const char* name;
        const char* factory;  // "" for none
    } cases[] = {
        {"GridB", "SYSFRAMEGRID"},        {"grida", "SYSFRAMEGRID"},    {"sysframegrid", "SYSFRAMEGRID"},
        {"FromNative", "NATIVEBASE"},     {"NativeDerived", "NATIVEBASE"}, {"Plain", ""},
        {"Lost", ""},                     {"Nobody", ""},               {"Object", ""},
        {"LonelyChild", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lookup ignores case, as the "grida" and "sysframegrid" rows show; a null result is
        // compared as an empty string.
        TDesignerFactory* f = FindDesignerFactory(rps.get(), c.name);
        EXPECT_EQ(c.factory, f ? f->Name() : std::string());
    }
    // Registering a name again completes it without a second entry.
    RegisterDesignerFactory("SysFrameEdit", 1);
    // Registered without a creator, the factory exists but cannot make a designer.
    EXPECT_FALSE(FindRegisteredFactory("SYSFRAMEEDIT")->CanCreate());
    // The same name in other case completes the existing entry with a creator.
    RegisterDesignerFactory("sysframeedit", 1, NewTestDesigner);
    EXPECT_TRUE(FindRegisteredFactory("SysFrameEdit")->CanCreate());
    // Three entries: SYSFRAMEGRID from SetUp, NATIVEBASE and SYSFRAMEEDIT.
    EXPECT_EQ(3u, DesignerFactoryList().size());
}

TEST_F(DesignerGateTest, ThreeLevelChainIsStoredAsDifferencesAndReloadsEqual)
{
    rps->CreateClass("Level1", "SysFrameGrid");
    rps->CreateClass("Level2", "Level1");
    rps->CreateClass("Level3", "Level2");
    store->Commit();

    TMyObjText* l1 = editor->OpenClass(rps, "Level1", false);
    ASSERT_NE(nullptr, l1);
    ASSERT_NE(nullptr, l1->Designer());
    // Edit1 gets a caption and a width of 10 in place of the default 64, so both belong to
    // Level1's stored differences.
    TTestControl* edit = AddControl(l1->Designer(), "Edit1");
    edit->SetCaption("A");
    edit->SetWidth(10);
    l1->SetModified(true);
    editor->SaveClass(false, l1);

    TMyObjText* l2 = editor->OpenClass(rps, "Level2", false);
    ASSERT_NE(nullptr, l2);
    EXPECT_EQ(l1, l2->Parent.get()) << "an open parent is shared";
    Control(l2->Designer(), "Edit1")->SetWidth(20);
    AddControl(l2->Designer(), "Edit2")->SetCaption("B");
    editor->SaveClass(false, l2);

    TMyObjText* l3 = editor->OpenClass(rps, "Level3", false);
    ASSERT_NE(nullptr, l3);
    // Level3 sees Level2's override of 20, not Level1's 10, before it changes anything itself.
    EXPECT_EQ(20, Control(l3->Designer(), "Edit1")->Width());
    Control(l3->Designer(), "Edit2")->SetCaption("C");
    editor->SaveClass(false, l3);
    // The full inherited tree as text, kept to compare with the reload from published rows at the
    // end.
    const std::string loaded = WriteComponentText(l3->Designer()->GetRoot());

    // Each level keeps only what it changed.
    const std::string stored3 = StoredForm("Level3");
    // Level3's form must start with "inherited", making it a difference stream. Width and the
    // captions A and B come from its ancestors and must not be in it.
    EXPECT_EQ(0u, stored3.find("inherited")) << stored3;
    EXPECT_NE(std::string::npos, stored3.find("Edit2"));
    for (const char* kept : {"Width", "'A'", "'B'"})
        EXPECT_EQ(std::string::npos, stored3.find(kept)) << stored3;
    const std::string stored2 = StoredForm("Level2");
    EXPECT_EQ(std::string::npos, stored2.find("'A'")) << stored2;

    // The parent closed in the editor stays usable for its open child.
    editor->RemoveClass(l1);
    Control(l3->Designer(), "Edit2")->SetCaption("D");
    editor->SaveClass(false, l3);
    Control(l3->Designer(), "Edit2")->SetCaption("C");
    editor->SaveClass(false, l3);

    // Published (compressed) and read by a fresh editor: the same form.
    for (const char* name : {"Level1", "Level2", "Level3"})
        rps->CheckIn(name, "", 0);
    // A new editor core starts with no open class containers, so the reload comes from the store
    // alone.
    editor = std::make_unique<TClassEditorCore>(&view);
    EXPECT_TRUE(ClassContainerList().empty());
    // Opened by a lower-case name. The published, compressed rows must rebuild exactly the text
    // kept in loaded.
    TMyObjText* again = editor->OpenClass(rps, "level3", true);
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(loaded, WriteComponentText(again->Designer()->GetRoot()));
    EXPECT_EQ("level3", editor->Classes().front().Caption) << "listed as it was asked for";
}

TEST_F(DesignerGateTest, ObjectIdKeysAreWrittenAndRestored)
{
    rps->CreateClass("Keys", "SysFrameGrid");
    store->Commit();
    TMyObjText* obj = editor->OpenClass(rps, "Keys", false);
    ASSERT_NE(nullptr, obj);
    IKestrinClassInterface* d = obj->Designer();
    TTestControl* grid = AddControl(d, "Grid");
    // Two real OBJ ids, read by query rather than assumed, so the stored values name existing
    // objects.
    const std::vector<std::string> ids = Rows("select first 2 ID from OBJ where ID > 0 order by ID");
    ASSERT_EQ(2u, ids.size());
    const int id1 = std::stoi(ids[0]), id2 = std::stoi(ids[1]);
    // ObjectId and the column's LimitGroup are both declared as object ids, so the save writes
    // them as property rows.
    grid->SetObjectId(id2);
    auto* col = static_cast<TTestColumn*>(grid->Columns()->Add());
    col->SetLimitGroup(id1);
    grid->Columns()->Add();  // 0: no key
    AddControl(d, "Edit1");
    editor->SaveClass(false, obj);
    store->Commit();
    // Each row is VarName|Name|ObjValue. The second column and Edit1 keep 0 and write no row.
    EXPECT_EQ((std::vector<std::string>{"Grid|Columns.0:LimitGroup|" + ids[0], "Grid|ObjectId|" + ids[1]}),
              Rows("select VarName, Name, ObjValue from KSN$RPS_FUNC where IsProp=1 order by Name"));

    // Keys are component and property path, matched without case. Edit9 names no component and is
    // skipped.
    TCustomSysDesigner::SetObjectIDProps(
        d, {{"grid:objectid", 1}, {"GRID:ObjectId", 2}, {"Grid:Columns.0:LimitGroup", 9}, {"Edit9:ObjectId", 3}});
    EXPECT_EQ(2, grid->ObjectId()) << "the last matching entry wins";
    EXPECT_EQ(9, col->LimitGroup());
    EXPECT_EQ(0, Control(d, "Edit1")->ObjectId());
    // Only Grid's ObjectId and its first column's LimitGroup are nonzero, which gives two entries.
    EXPECT_EQ(2u, TCustomSysDesigner::GetObjectIDProps(d).size());
}

TEST_F(DesignerGateTest, NamesAreMadeUniqueAndComponentsFoundIgnoringCase)
{
    // Made without an owner, so it is released through its own Free when the pointer goes.
    std::unique_ptr<IKestrinClassInterface, void (*)(IKestrinClassInterface*)> d(
        NewTestDesigner(nullptr), [](IKestrinClassInterface* p) { p->Free(); });
    // UniqueName appends the first number no existing name takes, in any case: Label1 at first,
    // Label3 once Label1 and label2 exist.
    EXPECT_EQ("Label1", TCustomSysDesigner::UniqueName(d.get(), "Label"));
    AddControl(d.get(), "Label1");
    AddControl(d.get(), "label2");
    EXPECT_EQ("Label3", TCustomSysDesigner::UniqueName(d.get(), "Label"));
    EXPECT_EQ(Control(d.get(), "label2"), TCustomSysDesigner::FindComponent(d.get(), "LABEL2"));
    // A null designer gives a null component, not an error.
    EXPECT_EQ(nullptr, TCustomSysDesigner::FindComponent(nullptr, "Label1"));
    // A control without a script class is named after "Obj".
    EXPECT_EQ("Obj1", TCustomSysDesigner::UniqueComponentName(d.get(), Control(d.get(), "Label1")));
}

TEST_F(DesignerGateTest, SavedClassIsReloadedByTheEngineWithItsTextKept)
{
    TClassItems items;
    items.Functions.push_back({"", "Value", "RETURN 1", ""});
    // Published and checked out again, so the editor can open a writable copy; the engine already
    // runs Value from the published row.
    Define("Calc", "Object", items, true);
    store->Commit();
    EXPECT_EQ("1", Run("o := NEW('Calc')\nRETURN o.Value()"));

    TMyObjText* obj = editor->OpenClass(rps, "Calc", false);
    ASSERT_NE(nullptr, obj);
    // An Object-derived class finds no designer factory, so no designer is made.
    EXPECT_EQ(nullptr, obj->Designer());
    // A tab, trailing blanks and a bare line feed check that the stored text is not trimmed.
    obj->Functions.Items(0)->Text = "x := '\t' \nRETURN 2  ";
    obj->SetModified(true);
    // Yes means the class was written. Modified is cleared, and the engine's next NEW sees the new
    // text.
    EXPECT_EQ(TSaveAnswer::Yes, editor->SaveClass(false, obj));
    EXPECT_FALSE(obj->Modified);
    EXPECT_EQ("2", Run("o := NEW('Calc')\nRETURN o.Value()"));
    store->Commit();
    // Only the line end changes, to CRLF; the tab and trailing blanks stay.
    EXPECT_EQ("x := '\t' \r\nRETURN 2  ", Value("select xText from KSN$RPS_FUNC where IsLock=1 and Name='Value'"));
}

TEST_F(DesignerGateTest, ClassWithoutDesignerKeepsItsStoredDesign)
{
    Define("Plain", "Object", {}, true);
    const std::string design = "object AbstractFrame: TTestFrame\r\n  Color = 5\r\nend\r\n";
    base::TMemoryStream form(design);
    // Form data written straight to the store with its notes, as a designer would have left it.
    rps->SaveFormData("Plain", &form, "notes");
    // Object-id values a designer once stored: they stay with the form.
    rps->SaveProperties("Plain", {{"Grid:ObjectId", 7}});
    store->Commit();
    const std::string props = "select VarName, Name, ObjValue from KSN$RPS_FUNC where IsProp=1 and IsLock=1";

    TMyObjText* obj = editor->OpenClass(rps, "Plain", false);
    ASSERT_NE(nullptr, obj);
    EXPECT_EQ("notes", obj->Notes);
    // A change outside the design. Saving must carry over the stored form and object-id rows,
    // which no designer is there to rebuild.
    editor->NewProc(obj, "Added", "", "", "RETURN 3");
    editor->SaveClass(false, obj);
    EXPECT_EQ(design, StoredForm("Plain"));
    EXPECT_EQ((std::vector<std::string>{"Grid|ObjectId|7"}), Rows(props));
    EXPECT_EQ("notes", Value("select ObjNotes from KSN$RPS_OBJ where Name='Plain' and IsLock=1"));
}

TEST_F(DesignerGateTest, NewProceduresAndVariablesRefuseEmptyAndTakenNames)
{
    Define("Named", "Object", {}, true);
    store->Commit();
    TMyObjText* obj = editor->OpenClass(rps, "Named", false);
    editor->NewProc(obj, "First", "", "", "");
    // Pushed directly, so the name check sees it without a save.
    obj->Variables.push_back({"Counter", 0});
    const struct
    {
        const char* what;
        std::function<void()> act;
        const char* message;
    } cases[] = {
        {"empty procedure", [&] { editor->NewProc(obj, "  ", "", "", ""); }, "The procedure needs a name"},
        {"taken procedure", [&] { editor->NewProc(obj, "FIRST", "", "", ""); }, "Procedure FIRST already exists"},
        {"empty variable", [&] { TClassEditorCore::CheckVariableName(obj, ""); }, "The variable needs a name"},
        {"taken variable", [&] { TClassEditorCore::CheckVariableName(obj, "counter"); },
         "Variable counter already exists"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.act();
            ADD_FAILURE() << "no error";
        } catch (const base::Exception& e) {
            EXPECT_EQ(c.message, e.Message());
        }
    }
    // Index 0 is Counter itself, so a variable may keep its own name.
    EXPECT_NO_THROW(TClassEditorCore::CheckVariableName(obj, "Counter", 0)) << "its own name";
    // Only First was added; the refused calls left no procedure behind.
    EXPECT_EQ(1, obj->Functions.Count());
}

} // namespace
} // namespace orv::repository::designer::test

namespace orv::repository::designer::test {
namespace {

TEST_F(DesignerGateTest, DesignEditsMarkTheClassAndInheritedComponentsStayPut)
{
    rps->CreateClass("Parent", "SysFrameGrid");
    rps->CreateClass("Kid", "Parent");
    store->Commit();
    TMyObjText* parent = editor->OpenClass(rps, "Parent", false);
    AddControl(parent->Designer(), "Edit1");
    editor->SaveClass(false, parent);
    TMyObjText* kid = editor->OpenClass(rps, "Kid", false);
    // The concrete designer type is needed for DesignChanged and CheckOwnComponent.
    auto* designer = dynamic_cast<TComponentDesigner*>(kid->Designer());
    ASSERT_NE(nullptr, designer);
    TTestControl* own = AddControl(designer, "Edit2");

    // Any edit on the canvas or in the inspector marks the class.
    EXPECT_FALSE(kid->Modified);
    designer->DesignChanged();
    EXPECT_TRUE(kid->Modified);

    // A difference stream cannot say that an inherited component went.
    EXPECT_NO_THROW(designer->CheckOwnComponent(own));
    try {
        // Edit1 comes from Parent's saved form, so Kid may neither delete nor rename it.
        designer->CheckOwnComponent(Control(designer, "Edit1"));
        ADD_FAILURE() << "no error";
    } catch (const platform::base::Exception& e) {
        EXPECT_EQ("Component Edit1 is inherited from the parent class: delete or rename it there", e.Message());
    }
}

TEST_F(DesignerGateTest, WhatTheTolerantReaderSkipsIsLogged)
{
    std::vector<std::string> log;
    // The log is cleared right after loading, so later work logs nothing into this local vector.
    SetDesignLog([&](const std::string& line) { log.push_back(line); });
    Define("Skips", "SysFrameGrid", {}, true);
    // Vanished is no property of TTestFrame. The reader must skip it and still read Edit1's width
    // of 7.
    const std::string design = "object AbstractFrame: TTestFrame\r\n  Color = 5\r\n  Vanished = 1\r\n"
                               "  object Edit1: TTestControl\r\n    Width = 7\r\n  end\r\nend\r\n";
    platform::base::TMemoryStream form(design);
    rps->SaveFormData("Skips", &form, "");
    store->Commit();
    TMyObjText* obj = editor->OpenClass(rps, "Skips", false);
    SetDesignLog(nullptr);
    ASSERT_NE(nullptr, obj);
    EXPECT_EQ(7, Control(obj->Designer(), "Edit1")->Width());
    ASSERT_EQ(1u, log.size());
    EXPECT_NE(std::string::npos, log[0].find("Vanished")) << log[0];
    // The line starts with the class name in upper case.
    EXPECT_EQ(0u, log[0].find("Design of SKIPS: ")) << log[0];
}

} // namespace
} // namespace orv::repository::designer::test
