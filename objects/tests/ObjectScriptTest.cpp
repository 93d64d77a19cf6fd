/*
 * Tests that script classes bound to explorer objects reach native data. They cover grid frames
 * whose procedures edit and post the record table, and actions classes whose event procedures fill
 * new records and answer item events. They also cover the view's shared variables as scripts see
 * them, and filter variables that fix fields or keep a control and a value in step. The fixture
 * tests write their database rows first (Prepare, AddClass), then call Start. Next they register
 * script classes with the loader, and only then Open the folder and reach the grid through Grid().
 */
#include "objects/FilterVariables.h"
#include "objects/KsContainers.h"
#include "objects/KsControls.h"
#include "objects/KsEdits.h"
#include "objects/TfrGridObject.h"
#include "objects/tests/ViewHostFixture.h"

#include "platform/component/ComponentStream.h"
#include "platform/component/Strings.h"
#include "platform/data/Field.h"
#include "script/EvalObjVMT.h"
#include "script/SystemEval.h"
#include "script/bindings/KsClassBindings.h"
#include "script/bindings/KsDbComponents.h"

using namespace orv;
using namespace orv::objects;

namespace {

class ObjectScriptTest : public test::ViewHostTest
{
protected:
    // Null when the current frame is not a grid object, which is why every test asserts on it
    // before use.
    TfrGridObject* Grid() { return dynamic_cast<TfrGridObject*>(main->CurrentFrame); }
    int view = 0, folder = 0;
    // Writes only database rows: a view, one 'G' class naming gridClass, and a folder "Parts"
    // bound to that view. The tests call it before Start.
    void Prepare(const std::string& gridClass)
    {
        view = NewView("");
        AddClass(view, 'G', "List", gridClass);
        folder = NewFolder("Parts", view);
    }
};

TEST_F(ObjectScriptTest, FrameScriptWritesAFieldThroughArrowAndReadsItBack)
{
    Prepare("MyGrid");
    const int bolt = NewObject(folder, false, "Bolt");
    Start();
    loader->AddClass("MyGrid", "SysFrameGrid");
    // Edit, arrow assignment and Post run in that order, so the new title reaches the database;
    // the RETURN then reads it back through the same arrow.
    loader->AddProcedure("MyGrid", "Rename", "T", "tb.Edit()\r\ntb->TITLE := T\r\ntb.Post()\r\nRETURN tb->TITLE");
    Open(folder);
    TfrGridObject* g = Grid();
    ASSERT_NE(nullptr, g);
    script::TEvalFuncArgs args;
    args.AddValue() = script::TEvalValue::FromString("Big bolt");
    script::TEvalValue result;
    // The procedure was registered as "Rename" and is called here by its upper-case name.
    g->ScriptObject->CallMethod(script::MainEvaluator(), "RENAME", args, nullptr, result);
    EXPECT_EQ("Big bolt", result.Text);
    // Queries OBJ directly, proving the Post in the script wrote the row for bolt and not just the
    // dataset buffer.
    EXPECT_EQ("Big bolt", Scalar("select TITLE from OBJ where ID = " + std::to_string(bolt)));
}

TEST_F(ObjectScriptTest, ActionsObjectFillsANewRecordThroughField)
{
    Prepare("SysFrameGrid");
    AddClass(view, 'A', "", "MyActions");
    Start();
    loader->AddClass("MyActions", "SysAction");
    // Registered with "~" as its last argument, where the item-event procedures further down pass
    // the field name they attach to.
    loader->AddProcedure("MyActions", "OnNewRecord", "", "FIELD->TITLE := 'From script'", "~");
    Open(folder);
    TfrGridObject* g = Grid();
    ASSERT_NE(nullptr, g);
    ASSERT_NE(nullptr, conf->ActionsObject);
    EXPECT_EQ(conf->Actions, conf->ActionsObject->Instance()) << "the object stands for the view's actions";
    // Insert alone must run OnNewRecord, so TITLE is already filled before any Post.
    g->tb->Insert();
    EXPECT_EQ("From script", g->tb->FieldByName("TITLE").AsString());
    g->tb->Post();
    EXPECT_EQ(1, ScalarInt("select count(*) from OBJ where TITLE = 'From script' and GID = " +
                           std::to_string(folder)));

    // Deactivated, the object's FIELD holds nothing; a reload drops the object.
    main->DeactivateFrames();
    script::TEvalValue field;
    conf->ActionsObject->FindProperty("FIELD")->GetValue(conf->ActionsObject.get(), conf->Actions, field);
    EXPECT_EQ(nullptr, field.Native);
    // Keeps the script object alive after the configuration lets go of it, so its Instance can
    // still be checked.
    std::shared_ptr<script::TEvalObject> held = conf->ActionsObject;
    // With no current view, PrepareActions drops the script object and unlinks it from the native
    // container, but keeps the Actions container itself.
    conf->CurrentView = nullptr;
    conf->PrepareActions();
    EXPECT_EQ(nullptr, conf->ActionsObject);
    EXPECT_EQ(nullptr, held->Instance());
    EXPECT_NE(nullptr, conf->Actions);
}

// The view's shared variables (where an explorer declares itself as "X")
// are seen by name from the scripts of its frames and of its actions class,
// also from what those scripts call; a released frame sees them no more.
TEST_F(ObjectScriptTest, FrameAndActionsScriptsSeeTheSharedVariables)
{
    Prepare("MyGrid");
    AddClass(view, 'A', "", "MyActions");
    Start();
    loader->AddClass("MyGrid", "SysFrameGrid");
    loader->AddProcedure("MyGrid", "WhoIsX", "", "RETURN X.Text");
    loader->AddProcedure("MyGrid", "Nested", "", "RETURN EVAL(ASK)");
    loader->AddClass("MyActions", "SysAction");
    loader->AddProcedure("MyActions", "WhoIsX", "", "RETURN X.Text");
    script::TKsStringList owner;
    owner.SetText("the explorer");
    // owner is a local list registered under the name X, so it must outlive every script call
    // below.
    conf->SharedVars->AddObjectRef("X", &owner);
    // ASK is a global code block that reads X; the frame's Nested method evaluates it, checking
    // that the shared variables stay visible in code called from a script.
    eval->Variables.AddVariable("ASK");
    Script("ASK := {|| X.Text }");
    Open(folder);
    TfrGridObject* g = Grid();
    ASSERT_NE(nullptr, g);
    ASSERT_NE(nullptr, conf->ActionsObject);
    struct Case
    {
        const char* name;
        script::TEvalObject* object;
        const char* method;
    };
    const Case cases[] = {
        {"frame", g->ScriptObject, "WHOISX"},
        {"frame, through a code block it calls", g->ScriptObject, "NESTED"},
        {"actions", conf->ActionsObject.get(), "WHOISX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script::TEvalFuncArgs args;
        script::TEvalValue result;
        c.object->CallMethod(script::MainEvaluator(), c.method, args, nullptr, result);
        // A position of 0 means the text starts with the entry, allowing anything the list appends
        // after it.
        EXPECT_EQ(0u, result.Text.find("the explorer")) << result.Text;
    }

    // Holding the frame's script object lets it outlive CloseFrames, so its SharedData can be
    // checked after the release.
    std::shared_ptr<script::TEvalObject> held = g->ScriptHolder;
    main->CloseFrames();
    EXPECT_EQ(nullptr, held->SharedData) << "a released frame's object no longer holds the explorer's variables";
}

TEST_F(ObjectScriptTest, ActionsClassThatIsNoActionsClassIsReported)
{
    Prepare("SysFrameGrid");
    // SysFramePlug is a frame class, not an actions class, so Open must throw.
    AddClass(view, 'A', "", "SysFramePlug");
    Start();
    try {
        Open(folder);
        FAIL() << "no error";
    } catch (const platform::base::Exception& e) {
        // Compares only the start of the message, so anything appended after the class line is
        // ignored.
        EXPECT_EQ(0u, std::string(e.what()).find("Load actions classes\r\ninvalid class \"SysFramePlug\"\r\n"))
            << e.what();
    }
}

TEST_F(ObjectScriptTest, FieldsAFilterFixesAreReadOnlyAndHidden)
{
    Exec("create table PARTS_DOC (ID integer not null primary key, GID integer, SUPPLIER integer, "
         "NOTE varchar(20))");
    // Registers the table's id and group fields so a view can be built on PARTS_DOC.
    Exec("insert into KSN$TABLE (TableName, FIELD_ID, FIELD_GID) values ('PARTS_DOC', 'ID', 'GID')");
    view = NewView("PARTS_DOC");
    folder = NewFolder("Docs", view);
    Start();
    // Set after Start and before Open, so the variables are in place when the frame's fields and
    // actions are built.
    conf->FilterVariables = std::make_shared<TFilterVariables>();
    const struct
    {
        const char* name;
        const char* op;
        int kind;
    } vars[] = {{"S", "=", 0, }, {"N", "=", 1}, {"G", ">", 0}};
    const char* fields[] = {"SUPPLIER", "NOTE", "GID"};
    // vars and fields are parallel arrays of three; entry i fixes fields[i].
    for (size_t i = 0; i < 3; ++i) {
        TFilterVariable* v = conf->FilterVariables->AddFilterVariable(vars[i].name);
        v->xOperator = vars[i].op;
        v->Kind = vars[i].kind;
        v->FieldName = fields[i];
    }
    Open(folder);
    TfrGridObject* g = Grid();
    ASSERT_NE(nullptr, g);
    EXPECT_TRUE(conf->Actions->ActionByName("SUPPLIER")->ReadOnly);
    EXPECT_FALSE(g->tb->FieldByName("SUPPLIER").Visible());
    // The fixed action points back at the variable that fixes it.
    EXPECT_EQ(conf->FilterVariables->FindFilterVariable("S"), conf->Actions->ActionByName("SUPPLIER")->FilterVariable);
    EXPECT_FALSE(conf->Actions->ActionByName("NOTE")->ReadOnly) << "kind 1 fixes nothing";
    EXPECT_TRUE(g->tb->FieldByName("NOTE").Visible());
}

TEST(FilterVariableTest, ValueAndControlFollowEachOtherOnce)
{
    platform::ui::TForm form(nullptr);
    TFilterVariables vars;
    TFilterVariable* text = vars.AddFilterVariable("T");
    text->VarType = "C";
    auto* edit = new TKsEdit(&form);
    text->Control = edit;
    int assignments = 0;
    // The handler forwards to EditChanged and counts runs; a count of 1 shows the value written
    // into the control triggers one change and nothing writes back again.
    edit->ChangeEvent.Set([&](platform::component::TObject* s) {
        text->EditChanged(s);
        ++assignments;
    });
    script::TEvalValue v = script::TEvalValue::FromString("abc");
    // SetValue puts the text into the control, marks the variable changed and stores the value in
    // its cell.
    text->SetValue(nullptr, nullptr, v, false);
    EXPECT_EQ("abc", edit->Text());
    EXPECT_TRUE(text->Changed);
    EXPECT_EQ(1, assignments) << "the control's change ran";
    EXPECT_EQ("abc", text->Cell().Text);
    // Cleared so the next check proves that typing into the control alone sets Changed again.
    text->Changed = false;
    edit->SetText("typed");
    EXPECT_EQ("typed", text->Cell().Text);
    EXPECT_TRUE(text->Changed);

    // An object variable picks the first list entry of its id, or asks the combo.
    TFilterVariable* obj = vars.AddFilterVariable("O");
    obj->VarType = "O";
    EXPECT_TRUE(obj->HasFlag(0) == false);
    obj->FLAGS = TFilterVariable::DropDown | TFilterVariable::Required;
    EXPECT_TRUE(obj->HasFlag(TFilterVariable::Required));
    EXPECT_FALSE(obj->HasFlag(TFilterVariable::Fixed));
    // An id of 0 leaves the cell null instead of storing a number.
    obj->ObjectPicked(nullptr, nullptr, 0, "X");
    EXPECT_EQ(script::evNull, obj->Cell().Type) << "id 0 is no object";
    obj->ObjectPicked(nullptr, nullptr, 9, "X");
    EXPECT_EQ(9, obj->Cell().Number);
}

} // namespace

namespace {

// The actions class is stored with a streamed design holding a TITLE action. Procedures registered
// with "TITLE" as their last argument become that action's event handlers.
TEST_F(ObjectScriptTest, ItemEventsSeeHandledAndTheLookupList)
{
    Prepare("SysFrameGrid");
    AddClass(view, 'A', "", "MyActions");
    Start();
    TActionsContainer design(nullptr);
    design.SetName("MyActions");
    design.AddAction("TITLE");
    loader->AddClass("MyActions", "SysAction", platform::component::WriteComponentBinary(&design));
    loader->AddProcedure("MyActions", "OnButtonDown", "", "Handled := .T.", "TITLE");
    loader->AddProcedure("MyActions", "OnLookupLoad", "", "List.Add('Acme')", "TITLE");
    Open(folder);
    TActionsCollectionItem* title = conf->Actions->ActionByName("TITLE");
    ASSERT_TRUE(title->OnButtonDown.Assigned());
    bool handled = false;
    // handled goes in by reference, and the script's assignment to Handled sets it.
    title->DoButtonDown(title, handled);
    EXPECT_TRUE(handled);
    platform::component::TStrings list;
    ASSERT_TRUE(title->OnLookupLoad.Assigned());
    // The script fills the list it is handed through List.Add.
    title->OnLookupLoad(title, &list);
    EXPECT_EQ(1, list.Count());
    EXPECT_EQ("Acme", list.List()[0]);
}

} // namespace

namespace {

TEST_F(ObjectScriptTest, ObjectVariablePicksItsListEntryOrAsksTheCombo)
{
    // A folder with two objects and one object outside it, so the combo's list holds only acme and
    // bolt.
    const int group = NewObject(0, true, "Suppliers");
    const int acme = NewObject(group, false, "Acme");
    const int bolt = NewObject(group, false, "Bolt Co");
    const int other = NewObject(0, false, "Elsewhere");
    Start();
    TFilterVariables vars;
    TFilterVariable* v = vars.AddFilterVariable("S");
    v->VarType = "O";
    auto* combo = new TKsComboEdit(form.get());
    combo->SetLimitGroup(group);
    combo->RefreshList();
    ASSERT_EQ(2u, combo->ItemIds().size());
    v->Control = combo;
    // A fractional id: if bolt is 12, the value 12.2 is expected to select the entry for 12.
    script::TEvalValue value = script::TEvalValue::FromNumber(bolt + 0.2);
    v->SetValue(nullptr, nullptr, value, false);
    EXPECT_EQ(bolt, combo->ItemIds()[static_cast<size_t>(combo->ItemIndex())]) << "the rounded id's entry";
    // other is not in the combo's group, so the combo looks it up and shows its title instead.
    value = script::TEvalValue::FromNumber(other);
    v->SetValue(nullptr, nullptr, value, false);
    EXPECT_EQ(other, combo->CurrentID()) << "not listed: the combo looks it up";
    EXPECT_EQ("Elsewhere", combo->Text());
    (void)acme;
}

} // namespace
