/*
 * Tests the edit frame that lays out label-and-control rows for fields. The first test covers its
 * layout arithmetic, focus and clearing on a bare form. The view-host tests open a folder, so the
 * frame sits in the left pane beside the main pane's grid and writes into the grid's data source.
 * They cover how typed text reaches rows when frames are deactivated, how table field types pick a
 * control or none, and how designed frames load from stored binaries with their script handlers.
 * Each test registers views and folders, then calls Start, then Open.
 */
#include "objects/KsContainers.h"
#include "objects/KsControls.h"
#include "objects/KsEdits.h"
#include "objects/TSysFrameEdit.h"
#include "objects/TfrGridObject.h"
#include "objects/tests/ViewHostFixture.h"

#include "platform/base/FormatText.h"
#include "platform/component/ComponentStream.h"
#include "platform/data/Field.h"
#include "script/EvalClassLoader.h"
#include "script/SystemEval.h"
#include "script/bindings/KsDbComponents.h"

#include <QApplication>

using namespace orv;
using namespace orv::objects;
using platform::ui::TWinControl;

namespace {

// The controls of an edit frame, by kind and field name.
template <class T>
T* ControlOf(TSysFrameEdit& frame, const std::string& field)
{
    // A linear scan over the frame's own components returns the first one of kind T whose field
    // name matches, or nullptr. Passing the interface IKsFormControl therefore checks that no
    // control of any kind was made for a field.
    for (int i = 0; i < frame.ComponentCount(); ++i)
        if (auto* c = dynamic_cast<T*>(frame.Components(i)); c && c->GetFieldName() == field)
            return c;
    return nullptr;
}

TEST(EditFrameLayoutTest, RowsFollowTheLayoutNumbers)
{
    platform::ui::TForm form(nullptr);
    form.SetBounds(0, 0, 600, 400);
    auto* frame = new TSysFrameEdit(&form);
    frame->SetParent(&form);
    frame->SetBounds(0, 0, 400, 300);
    frame->FieldsAutoCreation = true;

    // A zero row height gives the default of 24. The label share of 0.4 is taken of 384, which is
    // 16 less than the frame's 400 width, the same 16 the width checks below subtract.
    frame->BeginLayout(0, 0.4);
    EXPECT_EQ(24, frame->RowHeight);
    EXPECT_EQ(154, frame->LabelWidth) << "0.4 x 384 = 153.6";
    // AdvanceRow moves down by a fraction of the row height and rounds the result.
    frame->AdvanceRow(0.7);
    EXPECT_EQ(17, frame->RowPos) << "24 x 0.7 = 16.8";

    // A new layout starts again at the top with 30-pixel rows: the number edit takes row 0, the
    // name edit goes at Top 30, and RowPos ends at 30 + 30 = 60.
    frame->BeginLayout(30, 0.4);
    auto* number = dynamic_cast<TKsCurrEdit*>(frame->AddCurrencyEdit("Amount", "AMOUNT", 12, 2));
    ASSERT_NE(nullptr, number);
    EXPECT_EQ(30, number->Height()) << "a number edit fills the row";
    // The display format is built from the 2 decimals passed to AddCurrencyEdit.
    EXPECT_EQ("0.00.;-0.00.", number->DisplayFormat());
    EXPECT_EQ(2, number->DecimalPlaces());
    TKsEdit* edit = frame->AddEdit("Name", "NAME", 10);
    // A plain edit keeps its own height of 23 inside the 30-pixel row, unlike the number edit.
    EXPECT_EQ(23, edit->Height());
    EXPECT_EQ(30, edit->Top());
    EXPECT_EQ(154, edit->Left());
    EXPECT_EQ(60, frame->RowPos);
    EXPECT_EQ(frame->LabelWidth, edit->Left());
    EXPECT_LE(edit->Width(), 400 - 154 - 16 - 4);
    // Labels are right-aligned to end 10 pixels before the control column: 3 + 154 - 10 = 147.
    EXPECT_EQ(edit->AutoLabel()->Left() + edit->AutoLabel()->Width(), 3 + 154 - 10) << "right edge kept";

    // A label wider than its column starts at 3 and pushes its control right.
    TKsEdit* wide = frame->AddEdit(std::string(80, 'W'), "WIDE", 5);
    EXPECT_EQ(3, wide->AutoLabel()->Left());
    // The pushed control is placed against the right limit, 400 - 16 - 4 minus its own width.
    EXPECT_EQ(400 - 16 - wide->Width() - 4, wide->Left());

    form.Show();
    // The first control in tab order is the number edit, which was added first.
    EXPECT_EQ(number, frame->FirstControl());
    // The frame's focus request: the first field takes the keys.
    frame->FocusContent();
    EXPECT_EQ(number, form.ActiveControl());

    // Clearing while a control has the focus leaves the form without one.
    form.SetActiveControl(edit);
    // ClearControls removes every label and control and sends the row position back to 0. The
    // form's active control is dropped with them.
    frame->ClearControls();
    EXPECT_EQ(nullptr, form.ActiveControl());
    EXPECT_EQ(nullptr, frame->FirstControl()) << "no tab stops left";
    EXPECT_EQ(0, frame->ComponentCount());
    EXPECT_EQ(0, frame->RowPos);

    // With autocreation off, AddEdit throws before it adds anything, not even the label.
    frame->FieldsAutoCreation = false;
    try {
        frame->AddEdit("Name", "NAME", 10);
        FAIL() << "no error";
    } catch (const platform::base::Exception& e) {
        EXPECT_STREQ("Fields list not autocreation mode.", e.what());
    }
    EXPECT_EQ(0, frame->ComponentCount());
}

// Edit reads the left pane's current frame and Grid the main pane's. Either returns nullptr when
// its pane holds another kind of frame, so tests assert before using them.
class EditFrameTest : public test::ViewHostTest
{
protected:
    TSysFrameEdit* Edit() { return dynamic_cast<TSysFrameEdit*>(left->CurrentFrame); }
    TfrGridObject* Grid() { return dynamic_cast<TfrGridObject*>(main->CurrentFrame); }
};

TEST_F(EditFrameTest, InsertAndEditThroughTheEditFrameBesideTheGrid)
{
    const int view = NewView("");
    const int folder = NewFolder("Parts", view);
    Start();
    Open(folder, true);
    TfrGridObject* g = Grid();
    TSysFrameEdit* e = Edit();
    ASSERT_NE(nullptr, g);
    ASSERT_NE(nullptr, e);
    EXPECT_TRUE(e->FieldsAutoCreation);
    // No date or number flag: one title row of 100 characters.
    ASSERT_EQ(2, e->ComponentCount()) << "a label and its edit";
    TKsEdit* title = ControlOf<TKsEdit>(*e, "TITLE");
    ASSERT_NE(nullptr, title);
    EXPECT_EQ(100, title->MaxLength());
    EXPECT_EQ("Title", title->AutoLabel()->Caption());
    // The pane's edit is bound to the grid's main data source, so what is typed goes into the
    // grid's current row.
    EXPECT_EQ(g->dsMain, title->DataLink().DataSource());

    // A row inserted through the grid and filled from the pane is posted into OBJ. Its KSN$OBJ row
    // is filed under the open folder.
    g->tb->Insert();
    title->SetText("Washer");
    g->tb->Post();
    const int id = g->GetCurrentID();
    ASSERT_NE(0, id);
    EXPECT_EQ("Washer", Scalar("select TITLE from OBJ where ID = " + std::to_string(id)));
    EXPECT_EQ(folder, ScalarInt("select GID from KSN$OBJ where ID = " + std::to_string(id)));

    // Typing into the edit alone moves the browsing data set into edit state.
    title->SetText("Spring washer");
    EXPECT_EQ(platform::data::TDataSetState::dsEdit, g->tb->State());
    g->tb->Post();
    EXPECT_EQ("Spring washer", Scalar("select TITLE from OBJ where ID = " + std::to_string(id)));

    // Deactivating removes the rows again.
    left->DeactivateFrames();
    EXPECT_EQ(0, e->ComponentCount());
}

// A title typed into the pane and not confirmed, then another folder (the
// grid's frame deactivated, as the explorer does before opening it): the
// pane's edit is written into the row before the grid asks whether the row
// changed, so the row is saved, not dropped. An untouched row is dropped.
TEST_F(EditFrameTest, WhatIsTypedIntoThePaneIsSavedWhenTheFolderIsLeft)
{
    const int view = NewView("");
    const int folder = NewFolder("Parts", view);
    Start();
    const struct
    {
        const char* what;
        bool insert;
        const char* typed;
        const char* stored;
    } cases[] = {
        {"a new row", true, "Washer", "Washer"},
        {"the row edited", false, "Spring washer", "Spring washer"},
        {"a new row nothing was typed into", true, nullptr, nullptr},
    };
    // The id carries across cases, so the second case edits the row the first case inserted. The
    // order of the cases matters.
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Open(folder, true);
        TfrGridObject* g = Grid();
        ASSERT_NE(nullptr, g);
        TKsEdit* title = ControlOf<TKsEdit>(*Edit(), "TITLE");
        ASSERT_NE(nullptr, title);
        // Rows are counted first so the third case can show that leaving the folder adds nothing.
        const int rows = ScalarInt("select count(*) from KSN$OBJ where GID = " + std::to_string(folder));
        if (c.insert) {
            g->tb->Insert();
        } else {
            ASSERT_TRUE(g->tb->Locate("ID", platform::base::TVariant(id)));
            g->tb->Edit();
        }
        if (c.typed)
            title->SetText(c.typed);
        // Only the grid's pane is deactivated here, while the edit pane is still bound.
        main->DeactivateFrames();
        if (c.insert && c.stored)
            id = ScalarInt("select max(ID) from KSN$OBJ where GID = " + std::to_string(folder));
        if (c.stored)
            EXPECT_EQ(c.stored, Scalar("select TITLE from OBJ where ID = " + std::to_string(id)));
        else
            EXPECT_EQ(rows, ScalarInt("select count(*) from KSN$OBJ where GID = " + std::to_string(folder)));
        // The pane is deactivated at the end of each case, so the next Open builds both frames
        // afresh.
        left->DeactivateFrames();
    }
}

// Another side tab unbinds the pane's edits while the row stays in edit:
// each edit writes what was typed into its field before it lets go, so a
// later post stores it instead of the blanked text.
TEST_F(EditFrameTest, AnotherSideTabKeepsWhatWasTypedInThePane)
{
    const int view = NewView("");
    // The date and number flags make the frame add a date row, which this test needs beside the
    // title.
    const int showDateAndNumber = 8 | 16;
    const int folder = NewFolder("Parts", view, showDateAndNumber);
    Start();
    Open(folder, true);
    TfrGridObject* g = Grid();
    ASSERT_NE(nullptr, g);
    TKsEdit* title = ControlOf<TKsEdit>(*Edit(), "TITLE");
    TKsDateEdit* date = ControlOf<TKsDateEdit>(*Edit(), "XDATE");
    ASSERT_NE(nullptr, title);
    ASSERT_NE(nullptr, date);
    g->tb->Insert();
    title->SetText("Washer");
    // The date goes in as a day count. The check at the end counts days from 1899-12-30 and
    // expects the same 46000, so the text passes through the date field unchanged.
    date->SetText(platform::base::DateToStr(46000));
    left->DeactivateFrames();
    // The row is still being inserted and already holds the title, so the post below stores what
    // was typed.
    EXPECT_EQ(platform::data::TDataSetState::dsInsert, g->tb->State());
    EXPECT_EQ("Washer", g->tb->FieldByName("TITLE").AsString());
    g->tb->Post();
    const std::string id = std::to_string(g->GetCurrentID());
    EXPECT_EQ("Washer", Scalar("select TITLE from OBJ where ID = " + id));
    EXPECT_EQ(46000, ScalarInt("select datediff(day, date '1899-12-30', XDATE) from OBJ where ID = " + id));
}

TEST_F(EditFrameTest, TableFieldsGetRowsByTheirType)
{
    const int suppliers = NewObject(0, true, "Suppliers");
    Exec("create table PARTS_CARD (ID integer not null primary key, GID integer, SUPPLIER integer, "
         "PRICE numeric(9,2), QTY integer, WEIGHT double precision, DUE date, NAME varchar(30), CODE char(10), "
         "ACTIVE KSN$DM_BOOL, HIDDEN_NOTE varchar(10))");
    // Registering the table gives its ID and GID columns their roles, and those roles get no row
    // in the frame.
    Exec("insert into KSN$TABLE (TableName, FIELD_ID, FIELD_GID) values ('PARTS_CARD', 'ID', 'GID')");
    // Each entry becomes a field description. A positive Number lists the field, a GID makes it a
    // reference into that folder, and FieldDEC gives its decimal places. HIDDEN_NOTE with Number
    // -1 gets no row.
    const struct
    {
        const char* field;
        int number, gid, dec;
    } dictionary[] = {{"SUPPLIER", 1, suppliers, 0}, {"PRICE", 2, 0, 2}, {"QTY", 3, 0, 0},
                      {"WEIGHT", 4, 0, 3},          {"DUE", 5, 0, 0},   {"NAME", 6, 0, 0},
                      {"CODE", 7, 0, 0},            {"ACTIVE", 8, 0, 0}, {"HIDDEN_NOTE", -1, 0, 0}};
    for (const auto& d : dictionary)
        Exec("insert into KSN$FIELDS (ID, TABLENAME, FIELDNAME, FieldMode, Number, GID, FieldDEC) values "
             "(gen_id(KSN$GEN_SYSTEM, 1), 'PARTS_CARD', '" +
             std::string(d.field) + "', 'F', " + std::to_string(d.number) + ", " + std::to_string(d.gid) + ", " +
             std::to_string(d.dec) + ")");
    const int view = NewView("PARTS_CARD");
    const int folder = NewFolder("Cards", view);
    Start();
    Open(folder, true);
    TSysFrameEdit* e = Edit();
    ASSERT_NE(nullptr, e);
    TKsComboEdit* supplier = ControlOf<TKsComboEdit>(*e, "SUPPLIER");
    ASSERT_NE(nullptr, supplier);
    // The reference becomes a combo limited to the suppliers folder. It is bound to its action's
    // title field and not to SUPPLIER itself.
    EXPECT_EQ(suppliers, supplier->LimitGroup());
    EXPECT_EQ(conf->Actions->FindAction("SUPPLIER"), supplier->ActionItem());
    EXPECT_EQ(conf->Actions->FindAction("SUPPLIER")->TitleField, supplier->DataLink().FieldName());
    // The decimal places come from FieldDEC in the field descriptions, not from the column types.
    const struct
    {
        const char* field;
        int decimals;
    } numbers[] = {{"PRICE", 2}, {"QTY", 0}, {"WEIGHT", 3}};
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.field);
        TKsCurrEdit* c = ControlOf<TKsCurrEdit>(*e, n.field);
        ASSERT_NE(nullptr, c);
        EXPECT_EQ(n.decimals, c->DecimalPlaces());
    }
    EXPECT_NE(nullptr, ControlOf<TKsDateEdit>(*e, "DUE"));
    ASSERT_NE(nullptr, ControlOf<TKsEdit>(*e, "NAME"));
    // The maximum length follows the varchar(30) of NAME.
    EXPECT_EQ(30, ControlOf<TKsEdit>(*e, "NAME")->MaxLength());
    // Text of fixed length and small integers, booleans among them, get no
    // row.
    for (const char* none : {"CODE", "ACTIVE", "HIDDEN_NOTE", "ID", "GID"}) {
        SCOPED_TRACE(none);
        EXPECT_EQ(nullptr, ControlOf<IKsFormControl>(*e, none));
    }
}

} // namespace

namespace {

TEST_F(EditFrameTest, DesignedFrameBindsItsControlsByFieldName)
{
    Exec("create table PARTS_NOTE (ID integer not null primary key, GID integer, NOTE varchar(30))");
    Exec("insert into KSN$TABLE (TableName, FIELD_ID, FIELD_GID) values ('PARTS_NOTE', 'ID', 'GID')");
    const int view = NewView("PARTS_NOTE");
    // The card class is registered for the view before Start. Its binary is added to the loader
    // afterwards, before the folder is opened.
    AddClass(view, 'E', "Card", "MyCard");
    const int folder = NewFolder("Notes", view);
    Start();
    {
        platform::ui::TForm host(nullptr);
        TSysFrameEdit design(nullptr);
        design.SetName("MyCard");
        auto* label = new TKsLabel(&design);
        label->SetName("lbNote");
        label->SetParent(&design);
        label->SetCaption("Note");
        // A caption entry for the session's current language overrides the designed caption
        // "Note".
        TCaptionCollectionItem* own = label->Captions()->Add();
        own->SetLanguage(session->Lang().CurLang());
        own->SetCaption("Remark");
        auto* edit = new TKsEdit(&design);
        edit->SetName("edNote");
        edit->SetParent(&design);
        edit->SetFieldName("NOTE");
        loader->AddClass("MyCard", "SysFrameEdit", platform::component::WriteComponentBinary(&design));
    }
    Open(folder, true);
    TSysFrameEdit* e = Edit();
    ASSERT_NE(nullptr, e);
    // A designed frame turns autocreation off, which is why AddEdit throws below.
    EXPECT_FALSE(e->FieldsAutoCreation);
    auto* label = dynamic_cast<TKsLabel*>(e->FindComponent("lbNote"));
    auto* note = dynamic_cast<TKsEdit*>(e->FindComponent("edNote"));
    ASSERT_NE(nullptr, label);
    ASSERT_NE(nullptr, note);
    EXPECT_EQ("Remark", label->Caption()) << "the session's language";
    EXPECT_EQ(Grid()->dsMain, note->DataLink().DataSource());
    EXPECT_EQ("NOTE", note->DataLink().FieldName());
    EXPECT_THROW(e->AddEdit("More", "MORE", 5), platform::base::Exception);

    Grid()->tb->Insert();
    note->SetText("designed");
    Grid()->tb->Post();
    // The designed edit wrote the note, and the row was filed under the open folder.
    EXPECT_EQ(1, ScalarInt("select count(*) from PARTS_NOTE where NOTE = 'designed' and GID = " +
                           std::to_string(folder)));
    left->DeactivateFrames();
    EXPECT_EQ(nullptr, note->DataLink().DataSource()) << "unbound, not freed";
}

} // namespace

namespace {

TEST_F(EditFrameTest, OwnControlsAreScriptClassesAndAButtonOnAFrameClicksForScripts)
{
    const int view = NewView("");
    AddClass(view, 'E', "Card", "ButtonCard");
    const int folder = NewFolder("Buttons", view);
    Start();
    {
        TSysFrameEdit design(nullptr);
        design.SetName("ButtonCard");
        auto* button = new TKsButton(&design);
        button->SetName("btGo");
        button->SetParent(&design);
        button->SetCaption("Go");
        loader->AddClass("ButtonCard", "SysFrameEdit", platform::component::WriteComponentBinary(&design));
    }
    // The last argument ties the OnClick procedure to the button btGo. Press clicks it twice and
    // returns the counter.
    loader->AddProcedure("ButtonCard", "OnClick", "", "CLICKS := CLICKS + 1", "btGo");
    loader->AddProcedure("ButtonCard", "Press", "", "btGo.Click()\r\nbtGo.Click()\r\nRETURN CLICKS");
    // CLICKS is declared and zeroed before the frame is opened, so the handlers find it.
    eval->Variables.AddVariable("CLICKS");
    Script("CLICKS := 0");
    Open(folder, true);
    TSysFrameEdit* e = Edit();
    ASSERT_NE(nullptr, e);
    script::TEvalFuncArgs args;
    script::TEvalValue result;
    // PRESS runs on the frame's script object. Each Click runs the handler once, so the result is
    // 2.
    e->ScriptObject->CallMethod(script::MainEvaluator(), "PRESS", args, nullptr, result);
    EXPECT_EQ("2", script::EvalToDisplay(result)) << "Click runs the button's script handler";

    // Each class makes its own control; the label stands on PARENT.
    struct Case
    {
        const char* scriptClass;
        const platform::component::TClassInfo* native;
    };
    // Each script class name is paired with the native class CREATE must build for it.
    const Case cases[] = {
        {"Label", TKsLabel::StaticClass()},      {"Button", TKsButton::StaticClass()},
        {"ComboEdit", TKsComboEdit::StaticClass()}, {"Memo", TKsMemo::StaticClass()},
        {"Edit", TKsEdit::StaticClass()},        {"CurrEdit", TKsCurrEdit::StaticClass()},
        {"DateEdit", TKsDateEdit::StaticClass()},
    };
    eval->Variables.AddVariable("C");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scriptClass);
        script::TEvalValue made = Script(std::string("C := CREATE('") + c.scriptClass + "')\r\nRETURN C");
        ASSERT_EQ(script::evObjectRef, made.Type);
        ASSERT_NE(nullptr, made.Native);
        EXPECT_EQ(c.native, made.Native->ClassType());
        // A newly created control starts at Left 0. It is freed each time round, so none of them
        // stays.
        EXPECT_EQ("0", Outcome("RETURN C.Left"));
        Script("C.Free()");
    }
    // PARENT holds the frame itself. The label created next is found among the frame's own
    // components, with the frame as its parent.
    script::TEvalValue parent = script::TEvalValue::FromObjectRef(e, script::FindObjVMT(e));
    eval->Variables.AddVariable("PARENT")->SetValue(nullptr, nullptr, parent, true);
    Script("C := CREATE('Label')\r\nC.Caption := 'Made here'");
    TKsLabel* made = nullptr;
    for (int i = 0; i < e->ComponentCount(); ++i)
        if (auto* l = dynamic_cast<TKsLabel*>(e->Components(i)); l && l->Caption() == "Made here")
            made = l;
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(e, made->Parent());
}

} // namespace
