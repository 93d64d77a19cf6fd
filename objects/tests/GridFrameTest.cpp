/*
 * Tests the grid frames a view host opens for a folder. These are the object grid over the object
 * tables or over a named table with role columns registered in KSN$TABLE, the default grid, and
 * the report list. The grid publishes its data set and source on conf while it is active. Posts,
 * deletes and reopens reach the database through that data set, and reference fields are edited
 * through their title fields. Picking, printing, exporting and detail windows go through
 * replaceable hooks: the object picker, FrameServices and the detail opener. Tests set these hooks
 * and put them back at the end, so later tests see none of them.
 */
#include "objects/ExplorerWindow.h"
#include "objects/FrameServices.h"
#include "objects/TfrGridDefault.h"
#include "objects/TfrGridObject.h"
#include "objects/tests/ViewHostFixture.h"

#include "objects/KsContainers.h"
#include "objects/KsControls.h"

#include "platform/base/Exception.h"
#include "platform/component/ComponentStream.h"
#include "platform/data/Field.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/Menus.h"
#include "platform/db/IBTransaction.h"
#include "script/bindings/KsDbComponents.h"

#include <functional>

using namespace orv;
using namespace orv::objects;

namespace {

class GridFrameTest : public test::ViewHostTest
{
protected:
    void SetUp() override
    {
        ViewHostTest::SetUp();
        // The document table has date, number and flags columns. The KSN$TABLE row below gives
        // them their roles, so the grid treats them as role fields.
        Exec("create table PARTS_DOC (ID integer not null primary key, GID integer, XDATE date, NUMBER integer, "
             "FLAGS integer, SUPPLIER integer, PRICE numeric(18,2), NOTE varchar(40))");
        Exec("insert into KSN$TABLE (TableName, FIELD_ID, FIELD_GID, FIELD_DATE, FIELD_NUMBER, FIELD_FLAGS) values "
             "('PARTS_DOC', 'ID', 'GID', 'XDATE', 'NUMBER', 'FLAGS')");
    }
    TfrGridObject* Grid() { return dynamic_cast<TfrGridObject*>(main->CurrentFrame); }
};

TEST_F(GridFrameTest, DefaultViewInsertsAnObjectIntoTheFolder)
{
    const int view = NewView("");
    // The view's grid class is registered before Start. The loader then gets it after Start as a
    // SysFrameGrid with no design, before the folder is opened.
    AddClass(view, 'G', "List", "MyGrid");
    const int folder = NewFolder("Parts", view, 0x10);
    const int existing = NewObject(folder, false, "Bolt");
    Start();
    loader->AddClass("MyGrid", "SysFrameGrid");
    Open(folder);
    TfrGridObject* g = Grid();
    ASSERT_NE(nullptr, g);
    EXPECT_TRUE(g->IsObjectTable);
    // The active grid publishes its data set and source on conf, and deactivating clears them
    // again.
    EXPECT_EQ(g->tb, conf->MainDataSet);
    EXPECT_EQ(g->dsMain, conf->LinkSource);
    ASSERT_TRUE(g->tb->Active());
    EXPECT_EQ(1, g->tb->RecordCount());
    EXPECT_EQ(existing, g->GetCurrentID());
    EXPECT_EQ("Title", g->tb->FieldByName("TITLE").DisplayLabel());
    EXPECT_EQ("Number", g->tb->FieldByName("NUMBER").DisplayLabel());
    EXPECT_FALSE(g->tb->FieldByName("ID").Visible());
    EXPECT_EQ(cmd::Default | cmd::FilterVisible, g->GetAllowedActions());

    g->tb->Insert();
    EXPECT_TRUE(conf->InsertMode);
    g->tb->FieldByName("TITLE").SetAsString("Nut");
    g->tb->FieldByName("NUMBER").SetAsInteger(7);
    g->tb->Post();
    // NewRowID is back to 0 once the new row is posted.
    EXPECT_EQ(0, g->NewRowID);
    const int id = g->GetCurrentID();
    ASSERT_NE(0, id);
    EXPECT_EQ(folder, ScalarInt("select GID from KSN$OBJ where ID = " + std::to_string(id)));
    EXPECT_EQ("Nut", Scalar("select TITLE from OBJ where ID = " + std::to_string(id)));

    g->tb->Edit();
    g->tb->FieldByName("TITLE").SetAsString("Hex nut");
    g->tb->Post();
    EXPECT_EQ("Hex nut", Scalar("select TITLE from OBJ where ID = " + std::to_string(id)));

    // Reopening keeps the row and commits the view's transaction.
    g->DoReopen(false, false);
    EXPECT_EQ(id, g->GetCurrentID());
    // Two rows are read again: the existing Bolt and the new Nut.
    EXPECT_EQ(2, g->tb->RecordCount());

    main->DeactivateFrames();
    EXPECT_FALSE(g->tb->Active());
    EXPECT_EQ(nullptr, conf->MainDataSet);
    EXPECT_FALSE(conf->Transaction->InTransaction()) << "no transaction outlives the grid";
}

TEST_F(GridFrameTest, SecondGridWhileAMainDataSetIsActiveIsRefused)
{
    const int view = NewView("");
    AddClass(view, 'G', "List", "MyGrid");
    const int folder = NewFolder("Parts", view);
    Start();
    loader->AddClass("MyGrid", "SysFrameGrid");
    Open(folder);
    TfrGridObject* g = Grid();
    // With the flags cleared, preparing the data again is refused, because conf still holds the
    // first grid's data set.
    g->FrameFlags = 0;
    try {
        g->PrepareData();
        FAIL() << "no error";
    } catch (const platform::base::Exception& e) {
        EXPECT_STREQ("Main Data Set is active.", e.what());
    }
}

TEST_F(GridFrameTest, NamedTableHidesRolesAndFormatsColumns)
{
    const int suppliers = NewObject(0, true, "Suppliers");
    const int acme = NewObject(suppliers, false, "Acme");
    const int shortcut = NewObject(suppliers, false, "Acme link", acme);
    // This field row sets FLAGS to 1, which the reference in the edit-button test below lacks.
    // Here the column drops a list, and there it shows an ellipsis.
    Exec("insert into KSN$FIELDS (ID, TABLENAME, FIELDNAME, FieldMode, Number, GID, FLAGS) values "
         "(gen_id(KSN$GEN_SYSTEM, 1), 'PARTS_DOC', 'SUPPLIER', 'F', 1, " +
         std::to_string(suppliers) + ", 1)");
    // FieldDec 3 gives the price the three-decimal format checked below.
    Exec("insert into KSN$FIELDS (ID, TABLENAME, FIELDNAME, FieldMode, Number, FieldDec) values "
         "(gen_id(KSN$GEN_SYSTEM, 1), 'PARTS_DOC', 'PRICE', 'F', 2, 3)");
    const int view = NewView("PARTS_DOC");
    AddClass(view, 'G', "Docs", "MyGrid");
    const int folder = NewFolder("Docs", view);
    Start();
    loader->AddClass("MyGrid", "SysFrameGrid");
    Open(folder);
    TfrGridObject* g = Grid();
    ASSERT_NE(nullptr, g);
    platform::data::TDataSet& tb = *g->tb;
    TActionsCollectionItem* supplier = conf->Actions->ActionByName("SUPPLIER");
    // The role columns and the reference's own id column are hidden, and its title column is shown
    // instead.
    for (const char* hidden : {"ID", "GID", "FLAGS", "SUPPLIER"}) {
        SCOPED_TRACE(hidden);
        EXPECT_FALSE(tb.FieldByName(hidden).Visible());
    }
    EXPECT_TRUE(tb.FieldByName(supplier->TitleField).Visible());
    EXPECT_EQ("0.000", tb.FieldByName("PRICE").DisplayFormat());

    // The drop-down lists the folder's objects; the shortcut stores its target.
    platform::grid::TColumn* column = nullptr;
    for (int i = 0; i < g->Grid->Columns()->Count(); ++i)
        if (g->Grid->Columns()->Items(i)->FieldName() == supplier->TitleField)
            column = g->Grid->Columns()->Items(i);
    ASSERT_NE(nullptr, column);
    EXPECT_EQ(platform::grid::ebsDropDown, column->ButtonStyle());
    // The list holds the folder's two objects, Acme and its shortcut.
    EXPECT_EQ(2, column->PickList().Count());
    int asked = 0;
    SetObjectPicker(
        [&](platform::ui::TCustomForm*, const std::string&, const TPickCallback&, int, int, TPickKind) { ++asked; });
    bool handled = false;
    g->EditButtonDown(column, handled);
    EXPECT_FALSE(handled) << "the column drops its list itself";
    EXPECT_EQ(0, asked);
    SetObjectPicker(nullptr);
    // The row is cancelled and a fresh one inserted, so the reference is set on a row in insert.
    tb.Cancel();
    tb.Insert();
    // Choosing the shortcut's title stores the target's id, and SetReferenceValue with the
    // shortcut's id does the same.
    tb.FieldByName(supplier->TitleField).SetText("Acme link");
    EXPECT_EQ(acme, tb.FieldByName("SUPPLIER").AsInteger());
    g->SetReferenceValue(supplier, shortcut);
    EXPECT_EQ(acme, tb.FieldByName("SUPPLIER").AsInteger());
    EXPECT_EQ("Acme link", tb.FieldByName(supplier->TitleField).AsString()) << "the title of the row picked";
    tb.FieldByName("NOTE").SetAsString("first");
    tb.Post();
    const int id = g->GetCurrentID();
    EXPECT_EQ(acme, ScalarInt("select SUPPLIER from PARTS_DOC where ID = " + std::to_string(id)));
    EXPECT_EQ(folder, ScalarInt("select GID from PARTS_DOC where ID = " + std::to_string(id)));
    tb.Edit();
    // Zero clears both the id and the title to null.
    g->SetReferenceValue(supplier, 0);
    EXPECT_TRUE(tb.FieldByName("SUPPLIER").IsNull());
    EXPECT_TRUE(tb.FieldByName(supplier->TitleField).IsNull());
    tb.Cancel();
}

} // namespace

namespace {

using orv::platform::ui::TDialogService;

class DefaultGridTest : public GridFrameTest
{
protected:
    // Creates a view with no classes over the documents, plus five rows whose NUMBER and FLAGS
    // both start at 0, 1, 2, 3 and 16. NUMBER stays as it is, so after FLAGS changes it still
    // tells which row started with which flags.
    void OpenDocs()
    {
        const int view = NewView("PARTS_DOC");
        folder = NewFolder("Docs", view);
        for (int flags : {0, 1, 2, 3, 16}) {
            const int id = NewObject(0, false, "doc");
            Exec("insert into PARTS_DOC (ID, GID, NUMBER, FLAGS) values (" + std::to_string(id) + ", " +
                 std::to_string(folder) + ", " + std::to_string(flags) + ", " + std::to_string(flags) + ")");
        }
        Start();
        Open(folder);
        g = dynamic_cast<TfrGridDefault*>(main->CurrentFrame);
        ASSERT_NE(nullptr, g) << "a view without classes gets the default grid";
    }
    int Rows() { return ScalarInt("select count(*) from PARTS_DOC where GID = " + std::to_string(folder)); }
    int folder = 0;
    TfrGridDefault* g = nullptr;
};

TEST_F(DefaultGridTest, RecalcKeepsTheUsersHoldBits)
{
    OpenDocs();
    // Every row selected: NUMBER carries the flags each row started with.
    for (int row = 0; row < 5; ++row)
        g->Grid->ToggleRowSelection(row, 0);
    ASSERT_EQ(5u, g->Grid->SelectedRows().size());
    g->Recalc();
    // For every row the two lowest bits are kept, 16 is cleared, and 4 and 8 are set: 1 becomes 1
    // | 12 = 13, and 16 becomes 12.
    const struct
    {
        int before, after;
    } cases[] = {{0, 12}, {1, 13}, {2, 14}, {3, 15}, {16, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        EXPECT_EQ(c.after, ScalarInt("select FLAGS from PARTS_DOC where NUMBER = " + std::to_string(c.before)));
    }
}

TEST_F(DefaultGridTest, DeleteFollowsTheViewAndAsks)
{
    OpenDocs();
    ASSERT_EQ(5, Rows());
    // Not allowed by the view, or a read-only picker: nothing asked, nothing gone.
    conf->Actions->AllowedOperations = 1 << alopInsert | 1 << alopUpdate;
    g->DeleteObject(true);
    conf->Actions->AllowedOperations = AllOperations;
    main->ReadOnly = true;
    g->DeleteObject(false);
    main->ReadOnly = false;
    EXPECT_TRUE(TDialogService::Shown().empty());
    EXPECT_EQ(5, Rows());

    // No keeps the row, and the one message shown is the delete question.
    TDialogService::AnswerMessage(platform::ui::mrNo);
    g->DeleteObject(true);
    EXPECT_EQ(5, Rows());
    ASSERT_EQ(1u, TDialogService::Shown().size());
    EXPECT_EQ("Delete current record", TDialogService::Shown()[0].text);

    TDialogService::AnswerMessage(platform::ui::mrYes);
    g->DeleteObject(true);
    EXPECT_EQ(4, Rows());
    // Deleting without confirmation shows no new message, so two are counted in all.
    g->DeleteObject(false);
    EXPECT_EQ(3, Rows()) << "without confirmation nothing is asked";
    EXPECT_EQ(2u, TDialogService::Shown().size());

    // A key pressed as the question closes moves the list on: the row
    // asked about is the one that goes.
    g->tb->First();
    const std::string asked = std::to_string(g->GetCurrentID());
    // The callback moves the cursor while the question is being answered. The row deleted is still
    // the one that was current when it was asked.
    TDialogService::AnswerMessage(platform::ui::mrYes, [&] { g->tb->Next(); });
    g->DeleteObject(true);
    EXPECT_EQ(2, Rows());
    EXPECT_EQ(0, ScalarInt("select count(*) from PARTS_DOC where ID = " + asked));
}

// Ctrl+Del in the grid itself deletes the row only where the view allows
// deleting, as the frame's own delete does; each activation takes the view's
// operations anew.
TEST_F(DefaultGridTest, CtrlDelInTheGridFollowsTheView)
{
    OpenDocs();
    const struct
    {
        const char* name;
        TActionAllowedOperations allowed;
        int rows;
    } cases[] = {
        {"not allowed by the view", 1 << alopInsert | 1 << alopUpdate, 5},
        {"allowed", AllOperations, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        conf->Actions->AllowedOperations = c.allowed;
        // Activating takes the view's operations again. The reset and the queued OK answer any
        // message the delete may show.
        g->Activate();
        TDialogService::Reset();
        TDialogService::AnswerMessage(platform::ui::mrOk);
        g->Grid->GridKey(platform::ui::VK_DELETE, 1u << platform::ui::ssCtrl);
        EXPECT_EQ(c.rows, Rows());
    }
}

TEST_F(DefaultGridTest, ReportListPrintsOnlyARowButAlwaysAnswersPrint)
{
    Exec("create table PARTS_REPORTS (ID integer not null primary key, GID integer, TITLE varchar(40), "
         "FILTERID integer, PRINTCLASS varchar(40))");
    Exec("insert into KSN$TABLE (TableName, FIELD_ID, FIELD_GID) values ('PARTS_REPORTS', 'ID', 'GID')");
    const int view = NewView("PARTS_REPORTS");
    // The view's grid class is the report frame's own name, so the frame is a report list.
    AddClass(view, 'G', "Reports", "SysFrameReport");
    folder = NewFolder("Reports", view);
    Start();
    Open(folder);
    auto* r = dynamic_cast<TfrGridReport*>(main->CurrentFrame);
    ASSERT_NE(nullptr, r);
    std::vector<std::string> printed;
    FrameServices().PrintReport = [&](TfrGroupFrame*, const std::string& caption, int filter,
                                      const std::string& printClass, platform::base::TDateTime) {
        printed.push_back(caption + ":" + std::to_string(filter) + ":" + printClass);
    };
    // An empty list prints nothing, yet Print still reports true.
    EXPECT_TRUE(r->Print());
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(0x4F, r->GetAllowedActions());
    EXPECT_TRUE(r->Grid->ReadOnly());

    const int id = NewObject(0, false, "rep");
    Exec("insert into PARTS_REPORTS values (" + std::to_string(id) + ", " + std::to_string(folder) +
         ", 'Stock', 9, 'Sheet')");
    // After a refresh the new row is read, and Print passes its TITLE, FILTERID and PRINTCLASS to
    // the hook.
    r->RefreshData();
    EXPECT_FALSE(r->tb->FieldByName("FILTERID").Visible());
    EXPECT_TRUE(r->Print());
    EXPECT_EQ(std::vector<std::string>{"Stock:9:Sheet"}, printed);
    FrameServices().PrintReport = nullptr;
}

} // namespace

namespace {

TEST_F(GridFrameTest, SymbolicNamesResolveInTheItemsNameSpace)
{
    const int suppliers = NewObject(0, true, "Suppliers");
    const int acme = NewObject(suppliers, false, "Acme");
    // An id reserved from the generator names the group of symbolic names. The field row below
    // then ties SUPPLIER to that group through NAME_SPACE.
    const int space = ScalarInt("select gen_id(KSN$GEN_SYSTEM, 1) from rdb$database");
    Exec("insert into KSN$ObjNameGroup (ID, Name, GID) values (" + std::to_string(space) + ", 'SUPP', 0)");
    Exec("insert into KSN$ObjName (ObjID, Name, GroupID) values (" + std::to_string(acme) + ", 'ACME', " +
         std::to_string(space) + ")");
    Exec("insert into KSN$FIELDS (ID, TABLENAME, FIELDNAME, FieldMode, Number, GID, NAME_SPACE) values "
         "(gen_id(KSN$GEN_SYSTEM, 1), 'PARTS_DOC', 'SUPPLIER', 'F', 1, " +
         std::to_string(suppliers) + ", 'SUPP')");
    const int view = NewView("PARTS_DOC");
    const int folder = NewFolder("Docs", view);
    Start();
    Open(folder);
    TfrGridObject* g = Grid();
    ASSERT_NE(nullptr, g);
    TActionsCollectionItem* supplier = conf->Actions->ActionByName("SUPPLIER");
    platform::data::TField& title = g->tb->FieldByName(supplier->TitleField);
    g->tb->Insert();
    try {
        // An unknown name throws with the text typed, "Not found in" and the group's name,
        // separated by line breaks. The reference stays null.
        title.SetText("nobody");
        FAIL() << "no error";
    } catch (const platform::base::Exception& e) {
        EXPECT_STREQ("nobody\r\nNot found in\r\nSUPP", e.what());
    }
    EXPECT_TRUE(g->tb->FieldByName("SUPPLIER").IsNull());
    // The lower-case name finds the object named ACME. The title then shows the object's title,
    // not the text typed.
    title.SetText("acme");
    EXPECT_EQ(acme, g->tb->FieldByName("SUPPLIER").AsInteger());
    EXPECT_EQ("Acme", title.AsString());
    title.SetText("");
    EXPECT_TRUE(g->tb->FieldByName("SUPPLIER").IsNull());
    g->tb->Cancel();
}

TEST_F(GridFrameTest, DetailRowsTakeTheirNumbersFromTheOwner)
{
    Exec("create table PARTS_LINE (DOC integer not null, POS integer not null, QTY integer, "
         "constraint PK_PARTS_LINE primary key (DOC, POS))");
    // The lines table registers only its item column, and the view names DOC as the column of the
    // owning object.
    Exec("insert into KSN$TABLE (TableName, FIELD_ITEMID) values ('PARTS_LINE', 'POS')");
    const int view = NewView("PARTS_LINE", 0, "DOC");
    const int folder = NewFolder("Lines", view);
    const int doc = NewObject(folder, false, "Order 1");
    Start();
    // The edited object is set before Open, so new rows take it as their DOC.
    main->EditObjectID = doc;
    Open(folder);
    TfrGridObject* g = Grid();
    ASSERT_NE(nullptr, g);
    EXPECT_FALSE(g->IsObjectTable);
    for (int qty : {5, 7}) {
        g->tb->Append();
        EXPECT_EQ(doc, g->tb->FieldByName("DOC").AsInteger()) << "the new row belongs to the object";
        g->tb->FieldByName("QTY").SetAsInteger(qty);
        g->tb->Post();
    }
    // The owner's DetailGen counter numbers the lines: two appends give positions 1 and 2 and
    // leave the counter at 2.
    EXPECT_EQ(2, ScalarInt("select DetailGen from KSN$OBJ where ID = " + std::to_string(doc)));
    EXPECT_EQ("1,2", Scalar("select list(POS, ',') from (select POS from PARTS_LINE where DOC = " +
                            std::to_string(doc) + " order by POS)"));
    EXPECT_EQ(doc, g->CurrentObjectID()) << "rows of a detail table stand for their owner";
}

TEST_F(GridFrameTest, ObjectDetailOfAViewWithADefaultGroupShowsAndFilesOnlyThatGroup)
{
    Exec("create table PARTS_NOTE (ID integer not null primary key, GID integer, DOC integer, NOTE varchar(30))");
    Exec("insert into KSN$TABLE (TableName, FIELD_ID, FIELD_GID) values ('PARTS_NOTE', 'ID', 'GID')");
    const int notes = NewObject(0, true, "Notes");
    const int other = NewObject(0, true, "Other notes");
    const int view = NewView("PARTS_NOTE", 0, "DOC");
    // The view's default group makes the grid show and file only rows of that group.
    Exec("update KSN$TABLEVIEW set DEFAULT_GROUP = " + std::to_string(notes) + " where ViewID = " +
         std::to_string(view));
    const int folder = NewFolder("Docs", view);
    const int doc = NewObject(folder, false, "Order 1");
    const int otherDoc = NewObject(folder, false, "Order 2");
    const struct
    {
        int gid, owner;
        const char* note;
    } rows[] = {{notes, doc, "filed"}, {other, doc, "elsewhere"}, {notes, otherDoc, "another order"}};
    for (const auto& r : rows)
        Exec("insert into PARTS_NOTE (ID, GID, DOC, NOTE) values (gen_id(gen_obj, 1), " + std::to_string(r.gid) +
             ", " + std::to_string(r.owner) + ", '" + r.note + "')");
    Start();
    main->EditObjectID = doc;
    Open(folder);
    TfrGridObject* g = Grid();
    ASSERT_NE(nullptr, g);
    ASSERT_TRUE(g->IsObjectTable);
    // The object's rows filed in the view's group, not its rows elsewhere.
    ASSERT_TRUE(g->tb->Active());
    EXPECT_EQ(1, g->tb->RecordCount());
    EXPECT_EQ("filed", g->tb->FieldByName("NOTE").AsString());

    // A new row goes into that group, for the edited object.
    g->tb->Append();
    g->tb->FieldByName("NOTE").SetAsString("added");
    g->tb->Post();
    // The new row takes the default group as its GID and the edited object as its DOC.
    EXPECT_EQ(std::to_string(notes) + "|" + std::to_string(doc),
              Scalar("select GID || '|' || DOC from PARTS_NOTE where NOTE = 'added'"));
    g->DoReopen(false, false);
    EXPECT_EQ(2, g->tb->RecordCount());
}

} // namespace

namespace {

// A table without a key is browsed; a change of one of its rows is refused
// when it is posted or deleted, with a plain message, and nothing changes.
TEST_F(GridFrameTest, RowsOfATableWithoutAKeyAreReadAndTheirChangesRefused)
{
    Exec("create table PARTS_LOG (GID integer, NOTE varchar(30))");
    // Only the folder column has a role, so the rows have no key.
    Exec("insert into KSN$TABLE (TableName, FIELD_GID) values ('PARTS_LOG', 'GID')");
    const int view = NewView("PARTS_LOG");
    const int folder = NewFolder("Logs", view);
    for (const char* note : {"first", "second"})
        Exec("insert into PARTS_LOG (GID, NOTE) values (" + std::to_string(folder) + ", '" + note + "')");
    Start();
    Open(folder);
    TfrGridObject* g = Grid();
    ASSERT_NE(nullptr, g);
    ASSERT_TRUE(g->tb->Active());
    EXPECT_EQ(2, g->tb->RecordCount());
    const std::string stored = "select list(NOTE, ',') from (select NOTE from PARTS_LOG order by NOTE)";
    const struct
    {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"edit",
         [&] {
             g->tb->Edit();
             g->tb->FieldByName("NOTE").SetAsString("changed");
             g->tb->Post();
         }},
        {"delete", [&] { g->tb->Delete(); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        try {
            c.change();
            ADD_FAILURE() << "the change went through";
        } catch (const platform::base::Exception& e) {
            EXPECT_EQ(NoKeyMessage("PARTS_LOG"), e.what());
        }
        // A refused edit can leave the data set in edit. Cancelling returns it to browse for the
        // next case.
        if (g->tb->State() != platform::data::TDataSetState::dsBrowse)
            g->tb->Cancel();
        EXPECT_EQ(2, g->tb->RecordCount());
        EXPECT_EQ("first,second", Scalar(stored));
    }
}

TEST_F(GridFrameTest, EditStateIsEnteredOnceForANewRecord)
{
    const int view = NewView("");
    const int folder = NewFolder("Parts", view);
    NewObject(folder, false, "Bolt");
    Start();
    Open(folder);
    TfrGridObject* g = Grid();
    ASSERT_NE(nullptr, g);
    int newRecords = 0;
    // The counter shows how many times a new record was started.
    conf->Actions->OnNewRecord.Set([&](platform::component::TObject*) { ++newRecords; });
    // The caller inserts, then the view switch asks again: one new record.
    conf->InsertMode = true;
    g->tb->Insert();
    conf->EnterEditState();
    EXPECT_EQ(1, newRecords);
    EXPECT_EQ(platform::data::TDataSetState::dsInsert, g->tb->State());
    g->tb->Cancel();
    conf->InsertMode = false;
    // Out of insert mode, EnterEditState edits the current row and starts no new record.
    conf->EnterEditState();
    EXPECT_EQ(platform::data::TDataSetState::dsEdit, g->tb->State());
    EXPECT_EQ(1, newRecords);
    g->tb->Cancel();
}

} // namespace

namespace {

TEST_F(GridFrameTest, DesignedGridShowsItsColumnsAndCalculatedItems)
{
    const int suppliers = NewObject(0, true, "Suppliers");
    Exec("insert into KSN$FIELDS (ID, TABLENAME, FIELDNAME, FieldMode, Number, GID) values "
         "(gen_id(KSN$GEN_SYSTEM, 1), 'PARTS_DOC', 'SUPPLIER', 'F', 1, " +
         std::to_string(suppliers) + ")");
    const int view = NewView("PARTS_DOC");
    AddClass(view, 'G', "Designed", "MyGrid");
    AddClass(view, 'A', "", "MyActions");
    const int folder = NewFolder("Docs", view);
    const int id = NewObject(0, false, "doc");
    Exec("insert into PARTS_DOC (ID, GID, NOTE, PRICE) values (" + std::to_string(id) + ", " +
         std::to_string(folder) + ", 'first', 2.5)");
    Start();
    // The designed columns keep their order, NOTE first with its own caption. Every field not
    // listed is hidden.
    TFieldsContainer columns(nullptr);
    columns.SetName("FieldsContainer");
    for (const char* name : {"NOTE", "TOTAL", "SUPPLIER"}) {
        auto* c = static_cast<TFieldsCollectionItem*>(columns.Fields()->Add());
        c->SetFieldName(name);
    }
    columns.FindField("NOTE")->SetCaption("Remark");
    TActionsContainer actions(nullptr);
    actions.SetName("MyActions");
    // TOTAL is a calculated item with two decimals. It is never read from the table, as the check
    // on the select text shows.
    TActionsCollectionItem* total = actions.AddAction("TOTAL");
    total->Calculated = true;
    total->DataType = 7;
    total->DecimalPlaces = 2;
    loader->AddClass("MyGrid", "SysFrameGrid", platform::component::WriteComponentBinary(&columns));
    loader->AddClass("MyActions", "SysAction", platform::component::WriteComponentBinary(&actions));
    // The calculation doubles PRICE, so the row's 2.5 gives 5.0.
    loader->AddProcedure("MyActions", "OnCalcFields", "", "FIELD->TOTAL := FIELD->PRICE * 2", "~");
    Open(folder);
    TfrGridObject* g = Grid();
    ASSERT_NE(nullptr, g);
    EXPECT_FALSE(g->FieldsAutoCreation);
    platform::data::TDataSet& tb = *g->tb;
    ASSERT_TRUE(tb.Active());
    EXPECT_EQ("Remark", tb.FieldByName("NOTE").DisplayLabel());
    EXPECT_EQ(0, tb.FieldByName("NOTE").Index()) << "designed order";
    platform::data::TField& calc = tb.FieldByName("TOTAL");
    EXPECT_TRUE(calc.Calculated());
    EXPECT_DOUBLE_EQ(5.0, calc.AsFloat());
    EXPECT_TRUE(tb.FieldByName(conf->Actions->ActionByName("SUPPLIER")->TitleField).Visible());
    for (const char* hidden : {"XDATE", "NUMBER", "PRICE", "ID"}) {
        SCOPED_TRACE(hidden);
        EXPECT_FALSE(tb.FieldByName(hidden).Visible());
    }
    EXPECT_EQ(std::string::npos, g->tb->SelectSQL().Text().find("TOTAL")) << "a calculated item is not read";

    // The calculated column is edited in the grid: its AfterEdit runs, and
    // the calculation after it.
    int afterEdit = 0;
    conf->Actions->ActionByName("TOTAL")->AfterEdit.Set([&](platform::component::TObject*) { ++afterEdit; });
    platform::grid::TColumn* column = nullptr;
    for (int i = 0; i < g->Grid->Columns()->Count(); ++i)
        if (g->Grid->Columns()->Items(i)->FieldName() == "TOTAL")
            column = g->Grid->Columns()->Items(i);
    ASSERT_NE(nullptr, column);
    EXPECT_TRUE(g->Grid->CanEditCell(column));
    // Typing 9 runs AfterEdit once. The calculation after it puts TOTAL back to 5.0, because PRICE
    // is unchanged.
    g->Grid->SetCellText(column, "9");
    EXPECT_EQ(1, afterEdit);
    EXPECT_DOUBLE_EQ(5.0, calc.AsFloat()) << "OnCalcFields ran after the edit";
    tb.Cancel();
}

TEST_F(GridFrameTest, ReopenAsksBeforeDroppingCachedChanges)
{
    const int view = NewView("");
    const int folder = NewFolder("Parts", view);
    const int bolt = NewObject(folder, false, "Bolt");
    Start();
    Open(folder);
    TfrGridObject* g = Grid();
    ASSERT_NE(nullptr, g);
    // Reopening with true turns on cached updates, so each rename stays in the cache until it is
    // applied.
    g->Reopen(true);
    ASSERT_TRUE(g->tb->CachedUpdates());
    auto rename = [&](const char* title) {
        g->tb->Edit();
        g->tb->FieldByName("TITLE").SetAsString(title);
        g->tb->Post();
    };
    const std::string stored = "select TITLE from OBJ where ID = " + std::to_string(bolt);
    rename("Cancelled");
    // Cancel aborts the reopen and keeps the cache and its change.
    platform::ui::TDialogService::AnswerMessage(platform::ui::mrCancel);
    EXPECT_THROW(g->Reopen(false), platform::base::EAbort);
    EXPECT_TRUE(g->tb->CachedUpdates()) << "nothing changed";
    // No drops the cached change: the table and the row both show Bolt again.
    platform::ui::TDialogService::AnswerMessage(platform::ui::mrNo);
    g->Reopen(true);
    EXPECT_EQ("Bolt", Scalar(stored));
    EXPECT_EQ("Bolt", g->tb->FieldByName("TITLE").AsString());
    rename("Kept");
    // Yes applies the change, ends caching and keeps the cursor on the same object.
    platform::ui::TDialogService::AnswerMessage(platform::ui::mrYes);
    g->Reopen(false);
    EXPECT_FALSE(g->tb->CachedUpdates());
    EXPECT_EQ("Kept", Scalar(stored));
    EXPECT_EQ(bolt, g->GetCurrentID());
}

TEST_F(GridFrameTest, EditButtonOfAReferencePicksThroughTheItem)
{
    const int suppliers = NewObject(0, true, "Suppliers");
    const int acme = NewObject(suppliers, false, "Acme");
    Exec("insert into KSN$FIELDS (ID, TABLENAME, FIELDNAME, FieldMode, Number, GID) values "
         "(gen_id(KSN$GEN_SYSTEM, 1), 'PARTS_DOC', 'SUPPLIER', 'F', 1, " +
         std::to_string(suppliers) + ")");
    const int view = NewView("PARTS_DOC");
    const int folder = NewFolder("Docs", view);
    Start();
    int asked = 0;
    // The picker checks the field, the kind and the suppliers folder as root, then picks Acme
    // through the callback.
    SetObjectPicker([&](platform::ui::TCustomForm*, const std::string& field, const TPickCallback& pick, int root,
                        int, TPickKind kind) {
        ++asked;
        EXPECT_EQ("SUPPLIER", field);
        EXPECT_EQ(TPickKind::Object, kind) << "a reference takes an object, never its folder";
        EXPECT_EQ(suppliers, root);
        pick(nullptr, acme, field);
    });
    Open(folder);
    TfrGridObject* g = Grid();
    ASSERT_NE(nullptr, g);
    TActionsCollectionItem* item = conf->Actions->ActionByName("SUPPLIER");
    int afterEdit = 0;
    item->AfterEdit.Set([&](platform::component::TObject*) { ++afterEdit; });
    platform::grid::TColumn* column = nullptr;
    for (int i = 0; i < g->Grid->Columns()->Count(); ++i)
        if (g->Grid->Columns()->Items(i)->FieldName() == item->TitleField)
            column = g->Grid->Columns()->Items(i);
    ASSERT_NE(nullptr, column);
    EXPECT_EQ(platform::grid::ebsEllipsis, column->ButtonStyle());
    // The grid is empty, so the button first inserts a row. The pick then fills the id and the
    // title and runs AfterEdit once.
    g->Grid->EditButtonDown(column);
    EXPECT_EQ(1, asked);
    EXPECT_EQ(platform::data::TDataSetState::dsInsert, g->tb->State()) << "an empty grid inserts";
    EXPECT_EQ(acme, g->tb->FieldByName("SUPPLIER").AsInteger());
    EXPECT_EQ("Acme", g->tb->FieldByName(item->TitleField).AsString());
    EXPECT_EQ(1, afterEdit);
    // LoadTitles fills the cleared title again from the stored id.
    g->tb->FieldByName(item->TitleField).Clear();
    g->LoadTitles();
    EXPECT_EQ("Acme", g->tb->FieldByName(item->TitleField).AsString()) << "titles read again";
    // A read-only item opens nothing.
    item->ReadOnly = true;
    g->Grid->EditButtonDown(column);
    EXPECT_EQ(1, asked);
    g->tb->Cancel();
    SetObjectPicker(nullptr);
}

} // namespace

namespace {

TEST_F(DefaultGridTest, MenuCommandsReachTheirWindowsWithTheCurrentObject)
{
    OpenDocs();
    std::vector<std::string> calls;
    auto log = [&](const std::string& what, int id) { calls.push_back(what + ":" + std::to_string(id)); };
    TFrameServices& sv = FrameServices();
    sv.ShowProperties = [&](platform::ui::TCustomForm*, int id) { log("properties", id); };
    sv.ShowTransactions = [&](platform::ui::TCustomForm*, int id) { log("entries", id); };
    // The data file is reported present, and the export goes ahead in this test.
    sv.HasDataFile = [] { return true; };
    sv.BeginExport = [&] { log("begin", 0); };
    sv.ExportObject = [&](int id) { log("export", id); };
    sv.EndExport = [&] { log("end", 0); };
    SetObjectDetailOpener([&](platform::ui::TForm*, int, platform::base::TDateTime, int id) { log("balance", id); });
    g->tb->First();
    const int first = g->GetCurrentID();
    g->miProperties->Click();
    g->ShowTransactions();
    g->ShowBalance();
    g->miExport->Click();
    EXPECT_EQ((std::vector<std::string>{"properties:" + std::to_string(first), "entries:" + std::to_string(first),
                                        "balance:" + std::to_string(first), "begin:0",
                                        "export:" + std::to_string(first), "end:0"}),
              calls);

    // Selected rows go out in one batch, and the cursor comes back.
    calls.clear();
    // With two rows selected, both are exported between one begin and one end: four calls.
    g->Grid->ToggleRowSelection(1, 0);
    g->Grid->ToggleRowSelection(3, 0);
    const int here = g->GetCurrentID();
    g->miExport->Click();
    EXPECT_EQ(4u, calls.size());
    EXPECT_EQ("begin:0", calls.front());
    EXPECT_EQ("end:0", calls.back());
    EXPECT_EQ(here, g->GetCurrentID());

    // A failing export still ends the batch.
    calls.clear();
    // The export throws on its first object, and the batch is still ended.
    sv.ExportObject = [&](int id) {
        log("export", id);
        throw platform::base::Exception("no file");
    };
    EXPECT_THROW(g->ExportObjects(), platform::base::Exception);
    EXPECT_EQ("begin:0", calls.front());
    EXPECT_EQ("end:0", calls.back());
    sv = TFrameServices{};
    SetObjectDetailOpener(nullptr);
}

} // namespace

namespace {

TEST_F(GridFrameTest, DateRangeFolderShowsTheExplorersMonth)
{
    const int view = NewView("");
    // Four objects are titled and dated with their own dates. Only two of them fall in the month
    // of the explorer's date set before Open.
    const int folder = NewFolder("Journal", view, 0x01 | 0x08);
    const char* dates[] = {"2026-03-01", "2026-03-31", "2026-04-01", "2026-02-28"};
    for (const char* d : dates) {
        const int id = NewObject(folder, false, d);
        Exec("update KSN$OBJ set XDATE = '" + std::string(d) + "' where ID = " + std::to_string(id));
    }
    Start();
    form->date = platform::base::EncodeDate(2026, 3, 15);
    Open(folder);
    TfrGridObject* g = Grid();
    ASSERT_NE(nullptr, g);
    EXPECT_EQ(2, g->tb->RecordCount()) << "March only";
    EXPECT_EQ("Date", g->tb->FieldByName("XDATE").DisplayLabel());
    // Moving the work date to the following month leaves only the object dated on its first day.
    g->SetWorkDate(1, platform::base::EncodeDate(2026, 4, 2));
    EXPECT_EQ(1, g->tb->RecordCount());
    EXPECT_EQ("2026-04-01", g->tb->FieldByName("TITLE").AsString());
}

} // namespace

namespace {

TEST_F(GridFrameTest, DoubleClickPicksOrOpensTheDetailAndFilterComesBackToTheRow)
{
    const int view = NewView("");
    // The child view gives the folder's objects details, so a double click opens one.
    NewView("", view); // a child view: objects have details
    const int folder = NewFolder("Parts", view);
    NewObject(folder, false, "Bolt");
    const int nut = NewObject(folder, false, "Nut");
    Start();
    std::vector<int> details;
    FrameServices().OpenDetail = [&](platform::ui::TCustomForm*, int realView, int, platform::data::TDataSet* master,
                                     int id) {
        EXPECT_EQ(view, realView);
        EXPECT_NE(nullptr, master);
        details.push_back(id);
    };
    Open(folder);
    TfrGridObject* g = Grid();
    ASSERT_NE(nullptr, g);
    ASSERT_TRUE(g->tb->Locate("ID", platform::base::TVariant(nut)));
    g->Grid->OnDblClick(g->Grid);
    EXPECT_EQ(std::vector<int>{nut}, details);
    // In picking mode the double click reports OK to the window, and no detail is opened.
    form->picking = true;
    g->Grid->OnDblClick(g->Grid);
    EXPECT_EQ("ok;", form->calls) << "a picker takes the row instead";
    EXPECT_EQ(1u, details.size());

    // "Filter..." asks the explorer again and remembers the row for the
    // next activation, which finds it.
    form->calls.clear();
    // Filter reloads and switches the explorer and keeps nut as the object to find. The next
    // activation finds it and clears the value.
    g->miFilter->Click();
    EXPECT_EQ("reload;switch;", form->calls);
    EXPECT_EQ(nut, conf->LocateObjectID);
    Switch();
    EXPECT_EQ(nut, Grid()->GetCurrentID());
    EXPECT_EQ(0, conf->LocateObjectID);
    FrameServices().OpenDetail = nullptr;
}

} // namespace

namespace {

// Leaving the folder closes the data set, which would throw the cache away:
// the person is asked first, as Refresh asks; Cancel keeps the frame and
// its cached rows as they are. A close by any other way asks the same.
TEST_F(GridFrameTest, CachedChangesAreAskedAboutBeforeTheFolderIsLeft)
{
    using platform::ui::TDialogService;
    const int view = NewView("");
    const int folder = NewFolder("Parts", view);
    const int bolt = NewObject(folder, false, "Bolt");
    Start();
    const std::string stored = "select TITLE from OBJ where ID = " + std::to_string(bolt);
    enum class TWay { Folder, Close };
    // The cases share the cache. A case with no typing uses the change the case before it left
    // pending: Cancel keeps it, No drops it, and Yes stores it.
    const struct
    {
        const char* what;
        const char* typed; // into the cache first, unless it holds a change already
        TWay way;
        platform::ui::TModalResult answer;
        bool left;
        const char* stored;
    } cases[] = {
        {"another folder, Cancel", "Bolt screw", TWay::Folder, platform::ui::mrCancel, false, "Bolt"},
        {"another folder, No", nullptr, TWay::Folder, platform::ui::mrNo, true, "Bolt"},
        {"another folder, Yes", "Bolt screw", TWay::Folder, platform::ui::mrYes, true, "Bolt screw"},
        {"the data set closed, Cancel", "Hex bolt", TWay::Close, platform::ui::mrCancel, false, "Bolt screw"},
        {"the data set closed, Yes", nullptr, TWay::Close, platform::ui::mrYes, true, "Hex bolt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TDialogService::Reset();
        // The folder is opened again only when the case before it left.
        if (!Grid() || !Grid()->tb->Active())
            Open(folder);
        TfrGridObject* g = Grid();
        ASSERT_NE(nullptr, g);
        // Caching is turned on again after an answer that ended it.
        if (!g->tb->CachedUpdates())
            g->Reopen(true);
        if (c.typed) {
            ASSERT_TRUE(g->tb->Locate("ID", platform::base::TVariant(bolt)));
            g->tb->Edit();
            g->tb->FieldByName("TITLE").SetAsString(c.typed);
            g->tb->Post();
        }
        ASSERT_TRUE(g->tb->UpdatesPending());
        TDialogService::AnswerMessage(c.answer);
        const std::function<void()> leave = [&] {
            if (c.way == TWay::Folder)
                main->DeactivateFrames();
            else
                g->tb->Close();
        };
        if (c.left)
            leave();
        else
            EXPECT_THROW(leave(), platform::base::EAbort);
        // Each case asks exactly once, and its queued answer is used up.
        EXPECT_EQ(0, TDialogService::PendingAnswers());
        EXPECT_EQ(1u, TDialogService::Shown().size());
        EXPECT_EQ(!c.left, g->tb->Active() && g->tb->UpdatesPending()) << "Cancel keeps the cache";
        EXPECT_EQ(c.stored, Scalar(stored));
    }
}

// A row typed into and not yet posted is saved, not dropped, when the list
// is refreshed or the folder is left; beside an edit frame the grid leaves
// that to the frame's OK.
TEST_F(GridFrameTest, AnUnpostedRowIsSavedOnRefreshAndWhenTheFolderIsLeft)
{
    const int view = NewView("");
    const int folder = NewFolder("Goods", view);
    const int widget = NewObject(folder, false, "Widget");
    Start();
    Open(folder);
    TfrGridObject* g = Grid();
    ASSERT_NE(nullptr, g);
    // The grid posts its row when the focus leaves it.
    EXPECT_TRUE(g->Grid->PostOnExit()) << "leaving the grid for the tree saves the row";
    const std::string stored = "select TITLE from OBJ where ID = " + std::to_string(widget);
    const struct
    {
        const char* what;
        const char* title;
        std::function<void()> leave;
    } cases[] = {
        {"refresh", "Gadget", [&] { g->RefreshData(); }},
        {"another folder", "Gizmo", [&] { main->DeactivateFrames(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(g->tb->Active());
        g->tb->Edit();
        g->tb->FieldByName("TITLE").SetAsString(c.title);
        // The title is changed without a post. Refreshing or leaving the folder posts it, and the
        // refreshed grid stays active for the next case.
        c.leave();
        EXPECT_EQ(c.title, Scalar(stored));
    }
}

} // namespace

namespace {

// The order a title click chose is the user's for the view: the next
// session shows the rows and the marker the same way.
TEST_F(GridFrameTest, ATitleClickOrderIsKeptForTheNextSession)
{
    const int view = NewView("");
    const int folder = NewFolder("Goods", view);
    NewObject(folder, false, "Anchor");
    NewObject(folder, false, "Bolt");
    Start();
    Open(folder);
    TfrGridObject* g = Grid();
    ASSERT_NE(nullptr, g);
    platform::grid::TColumn* title = nullptr;
    for (int i = 0; i < g->Grid->VisibleColumnCount(); ++i)
        if (g->Grid->VisibleColumn(i)->FieldName() == "TITLE")
            title = g->Grid->VisibleColumn(i);
    ASSERT_NE(nullptr, title);
    // Two clicks on the same title sort it descending, so Bolt comes before Anchor.
    g->Grid->TitleClick(title, false);
    g->Grid->TitleClick(title, false);
    EXPECT_EQ(platform::grid::smDown, title->SortMarker());

    // Refresh (F5) reads the rows again in that order, under the same arrow.
    g->miRefresh->Click();
    const auto titleMarker = [&] {
        for (int i = 0; i < g->Grid->VisibleColumnCount(); ++i)
            if (g->Grid->VisibleColumn(i)->FieldName() == "TITLE")
                return g->Grid->VisibleColumn(i)->SortMarker();
        return platform::grid::smNone;
    };
    EXPECT_EQ(platform::grid::smDown, titleMarker()) << "the arrow went with the refresh";
    g->tb->First();
    EXPECT_EQ("Bolt", g->tb->FieldByName("TITLE").AsString());

    // A new session: nothing of the data set's order is left but what was kept.
    main->DeactivateFrames();
    // The data set's own order is cleared. Only the order kept for the view can bring back the
    // descending order in the next session.
    g->tb->SetSortOrder({});
    Open(folder);
    g = Grid();
    ASSERT_TRUE(g->tb->Active());
    EXPECT_EQ("TITLE DESC", g->Grid->SortOrderText());
    g->tb->First();
    EXPECT_EQ("Bolt", g->tb->FieldByName("TITLE").AsString());
    for (int i = 0; i < g->Grid->VisibleColumnCount(); ++i) {
        if (g->Grid->VisibleColumn(i)->FieldName() == "TITLE") {
            EXPECT_EQ(platform::grid::smDown, g->Grid->VisibleColumn(i)->SortMarker());
        }
    }
}

} // namespace

namespace {

// An object other rows still name is not deleted, and the error says so
// in words instead of the server's constraint text.
TEST_F(GridFrameTest, DeletingAnObjectInUseSaysItIsUsed)
{
    // A row of USES refers to the object, so the server refuses to delete it.
    Exec("create table USES (ID integer not null primary key, OBJ integer references KSN$OBJ(ID))");
    const int view = NewView("");
    const int folder = NewFolder("Goods", view);
    const int widget = NewObject(folder, false, "Widget");
    Exec("insert into USES (ID, OBJ) values (1, " + std::to_string(widget) + ")");
    Start();
    Open(folder);
    TfrGridObject* g = Grid();
    ASSERT_NE(nullptr, g);
    try {
        g->tb->Delete();
        FAIL() << "deleted";
    } catch (const platform::base::Exception& e) {
        EXPECT_STREQ("The object is used by rows of the table USES and cannot be deleted.", e.what());
    }
    // The object is still in the table and its row is still in the grid.
    EXPECT_EQ(1, ScalarInt("select count(*) from KSN$OBJ where ID = " + std::to_string(widget)));
    EXPECT_EQ(1, g->tb->RecordCount());
}

} // namespace
