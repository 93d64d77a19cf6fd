/*
 * Drives the explorer window against a test database seeded with a folder "Parts" tied to a table
 * view over PARTS, holding Bolt and Nut, and a folder "Bare" with no view, holding Loose. View
 * entries point at test grid and edit frames that count their activations and record what they
 * link to. The tests work through selection, tab cycling, in-place editing, Esc and OK handling,
 * filter screens, print forms and script access, then check both the window's state and the rows
 * in the database. Each test adds its view entries first and then calls Start, which registers the
 * test frames before any explorer is made.
 */
#include "objects/explorer/tests/ExplorerFixture.h"
#include "objects/explorer/tests/TestFrames.h"

#include "objects/FrameServices.h"
#include "objects/TExplTabContainer.h"
#include "objects/ViewConfiguration.h"

#include "core/ShellServices.h"
#include "script/bindings/KsClassBindings.h"
#include "core/Tdm.h"
#include "platform/base/Exception.h"
#include "platform/data/DataSetRow.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DBGridColumns.h"
#include "platform/os/Timer.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeView.h"
#include "testsupport/WidgetShot.h"

#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTableView>
#include <QTest>

using namespace orv;
using namespace orv::objects;
using objects::test::TfrTestEdit;
using objects::test::TfrTestGrid;
using platform::ui::TTreeNode;

namespace {

// Holds the ids that SetUp creates, so each test can find the nodes, rows and view it needs by id.
class ExplorerViewsTest : public test::ExplorerTest
{
protected:
    // SetUp makes both folders and their objects. Only "Parts" gets a view, so it is the only
    // folder whose selection opens grid and edit frames. "Bare" serves the no-view cases.
    void SetUp() override
    {
        ExplorerTest::SetUp();
        // The table master row has to exist before the view row, which names it through
        // MasterName.
        Exec("insert into KSN$TableMaster (NAME, TableName) values ('PARTS', '')");
        // The view id comes from the same system generator as every other id here, so it cannot
        // clash with the ids NewObject hands out.
        view = ScalarInt("select gen_id(KSN$GEN_SYSTEM, 1) from rdb$database");
        Exec("insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, ViewGUID) values (" + std::to_string(view) +
             ", 0, 'PARTS', '{' || uuid_to_char(gen_uuid()) || '}')");
        folder = NewObject(0, true, "Parts");
        // The folder only shows the PARTS view once its ViewID is set. "Bare" keeps no view, so
        // Loose has no edit view and "Bare" has no print forms.
        Exec("update KSN$GROUP set ViewID = " + std::to_string(view) + " where ID = " + std::to_string(folder));
        bolt = NewObject(folder, false, "Bolt");
        nut = NewObject(folder, false, "Nut");
        bare = NewObject(0, true, "Bare");
        loose = NewObject(bare, false, "Loose");
    }
    void Start()
    {
        // The base start runs first. The test frames are registered after it, so the class names
        // TestGrid and TestEdit resolve when a view opens.
        ExplorerTest::Start();
        test::RegisterTestFrames();
    }
    // Adds one entry to a view and returns its id. The mode letter is 'G' for a grid tab, 'E' for
    // an edit pane, 'P' for a print form and 'S' for a command, as the tests use them. A toView of
    // 0 means the fixture's view. ItemPos takes the generator id, so entries keep the order in
    // which they were added. The title and class name are pasted in as SQL literals, so they must
    // hold no single quote.
    int AddClass(char mode, const std::string& title, const std::string& className, int toView = 0)
    {
        // This local shadows the member, which is why the member is reached through this->view.
        const int view = toView ? toView : this->view;
        const int id = ScalarInt("select gen_id(KSN$GEN_SYSTEM, 1) from rdb$database");
        Exec("insert into KSN$TABLEVIEW_CLASS (ID, ViewID, ItemPos, ClassMode, ClassGUID) values (" +
             std::to_string(id) + ", " + std::to_string(view) + ", " + std::to_string(id) + ", '" +
             std::string(1, mode) + "', '{' || uuid_to_char(gen_uuid()) || '}')");
        // The title and class name live in the translation table: TITLE holds the caption and
        // EXTRA1 the frame class that the loader resolves.
        Exec("insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, TITLE, EXTRA1) values "
             "('KSN$TABLEVIEW_CLASS', " +
             std::to_string(id) + ", 0, '" + title + "', '" + className + "')");
        return id;
    }
    // Views over the test frames instead of the system's grid and edit frame.
    void UseTestFrames(int toView = 0)
    {
        AddClass('G', "Parts", "TestGrid", toView);
        AddClass('E', "Card", "TestEdit", toView);
    }
    // The explorer at the root with the folder selected and opened.
    TfmExplorer* Browse()
    {
        // Selects every tree node whose id is the folder's. If no node matches, nothing is
        // selected and the timer expectation fails.
        TfmExplorer* e = NewExplorer();
        e->ShowRoot(true);
        for (TTreeNode* n : e->tvMain->Items().AllNodes())
            if (TfmExplorer::NodeID(n) == folder)
                e->tvMain->SetSelected(n);
        EXPECT_TRUE(e->timer->Enabled()) << "a selection starts the timer";
        // Firing the timer at once opens the folder's view synchronously, so the returned explorer
        // already shows its frames.
        e->timer->Expire();
        return e;
    }
    // Returns null when the main container's current frame is not a test grid, for example when no
    // view opened. Callers assert on that.
    TfrTestGrid* Grid(TfmExplorer* e) { return dynamic_cast<TfrTestGrid*>(e->MainContainer->CurrentFrame); }

    // All ids are 0 until SetUp fills them.
    int view = 0, folder = 0, bolt = 0, nut = 0, bare = 0, loose = 0;
};

TEST_F(ExplorerViewsTest, SelectingAFolderOpensItsDefaultViewOnce)
{
    UseTestFrames();
    Start();
    TfmExplorer* e = Browse();
    // The timer fires once and stops itself after opening the view.
    EXPECT_FALSE(e->timer->Enabled());
    EXPECT_EQ("Explorer - Parts", e->Caption());
    TfrTestGrid* g = Grid(e);
    ASSERT_NE(nullptr, g);
    EXPECT_EQ(1, g->Activations);
    EXPECT_TRUE(g->Visible());
    // The grid works on the explorer's shared main data set, not a copy of its own.
    EXPECT_EQ(g->Data, e->SharedConf->MainDataSet);
    int rows = 0;
    // Counts the folder's rows by walking the data set. That gives 2, for Bolt and Nut; Loose
    // belongs to "Bare".
    for (g->Data->First(); !g->Data->Eof(); g->Data->Next())
        ++rows;
    EXPECT_EQ(2, rows);
    EXPECT_TRUE(e->btInsert->Visible());
    EXPECT_TRUE(e->btInsert->Enabled());
    EXPECT_FALSE(e->btFilter->Visible());
    // The insert button is laid out above the edit button.
    EXPECT_LT(e->btInsert->Top(), e->btEdit->Top());

    // The folder already open is not opened again.
    e->SelectionChanged();
    // Reselecting the folder and stepping the timer by hand must leave the same grid pointer with
    // its activation count still at 1.
    e->TimerStep();
    EXPECT_EQ(g, Grid(e));
    EXPECT_EQ(1, g->Activations);
}

TEST_F(ExplorerViewsTest, TabsSwitchWithCtrlTabAndWrapAround)
{
    // Two grid entries give two tabs. The second names a class that the loader only learns after
    // Start, as an alias of TestGrid.
    AddClass('G', "First", "TestGrid");
    AddClass('G', "Second", "OtherGrid");
    AddClass('E', "Card", "TestEdit");
    Start();
    loader->AddClass("OtherGrid", "TestGrid");
    TfmExplorer* e = Browse();
    ASSERT_TRUE(e->tbcView->Visible());
    ASSERT_EQ(2, e->tbcView->Tabs()->Count());
    TfrTestGrid* first = Grid(e);
    ASSERT_NE(nullptr, first);
    // LastClassName reports the entry's class name, not the frame type, which is why the alias
    // shows as "OtherGrid" further down.
    EXPECT_EQ("TestGrid", e->MainContainer->LastClassName);

    int key = platform::ui::VK_TAB;
    e->tvMain->SetFocus();
    // CycleTabs works with the focus in the tree. It moves from tab 0 to tab 1, deactivating and
    // hiding the first grid once and activating the second once.
    EXPECT_TRUE(e->CycleTabs(true));
    TfrTestGrid* second = Grid(e);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    EXPECT_EQ("OtherGrid", e->MainContainer->LastClassName);
    EXPECT_EQ(1, first->Deactivations);
    EXPECT_FALSE(first->Visible());
    EXPECT_EQ(1, second->Activations);
    EXPECT_TRUE(e->CycleTabs(true)) << "wraps to the first tab";
    // Cycling forward from the last tab (index 1) lands on index 0.
    EXPECT_EQ(0, e->tbcView->TabIndex());
    (void)key;
}

TEST_F(ExplorerViewsTest, OpeningFailsWithTheFixedTexts)
{
    Start();
    // Each case gives an id, a label for the trace and the exact exception text expected.
    const struct
    {
        const char* what;
        int id;
        std::string message;
    } cases[] = {
        {"missing object", 999999, "Cannot open. Object 999999 not found."},
        {"folder without an edit view", loose, "Access denied."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh explorer for each case keeps one case's failed state from reaching the next.
        TfmExplorer* e = NewExplorer();
        try {
            e->OpenObject(c.id);
            // Reached only when OpenObject returned without throwing.
            ADD_FAILURE() << "no error";
        } catch (const platform::base::Exception& ex) {
            // The message is compared in full, so any change to the wording fails here.
            EXPECT_EQ(c.message, ex.what());
        }
    }
}

TEST_F(ExplorerViewsTest, AnObjectOpensWithItsEditViewsBesideTheGrid)
{
    // The edit views of an object are the sub-views of its folder's view.
    const int card = ScalarInt("select gen_id(KSN$GEN_SYSTEM, 1) from rdb$database");
    // The card view is a child of the folder's view (ParentView = view) over the same master.
    Exec("insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, ViewGUID) values (" + std::to_string(card) +
         ", " + std::to_string(view) + ", 'PARTS', '{' || uuid_to_char(gen_uuid()) || '}')");
    // The card view gets its own grid and edit entries before the folder's view gets its own, so
    // the card entries carry the lower ItemPos.
    UseTestFrames(card);
    UseTestFrames();
    Start();
    TfmExplorer* e = OpenObjectInExplorer(bolt, nullptr);
    EXPECT_TRUE(e->Visible());
    // EditViewID is the folder's view, not the child card view.
    EXPECT_EQ(view, e->SharedConf->EditViewID);
    EXPECT_EQ(bolt, e->MainContainer->EditObjectID);
    // The layout key joins the folder and view ids. With folder 12 and view 10 it reads "OpenGroup
    // G12 V10".
    EXPECT_EQ("OpenGroup G" + std::to_string(folder) + " V" + std::to_string(view), e->LayoutKey);
    auto* edit = dynamic_cast<TfrTestEdit*>(e->LeftContainer()->CurrentFrame);
    ASSERT_NE(nullptr, edit);
    EXPECT_EQ(1, edit->Activations);
    ASSERT_NE(nullptr, Grid(e));
    EXPECT_EQ(Grid(e)->Source, edit->Linked) << "the edit view follows the grid's row";
}

TEST_F(ExplorerViewsTest, InsertEditAndDeleteThroughTheEditingExplorer)
{
    UseTestFrames();
    Start();
    TfmExplorer* e = OpenObjectInExplorer(folder, nullptr);
    ASSERT_NE(nullptr, Grid(e));
    // With the explorer visible and a side pane, the insert edits in this same window rather than
    // opening another.
    TfmExplorer* editor = e->OpenInsertRecord();
    ASSERT_EQ(e, editor) << "a visible explorer with a side pane edits in place";
    EXPECT_TRUE(e->EditMode());
    EXPECT_TRUE(e->InsertMode());
    // FindFieldIndex gives a negative index for a name it lacks, hence the check that it is 0 or
    // more.
    const int title = e->FindFieldIndex("TITLE");
    ASSERT_GE(title, 0);
    e->SetFieldValue(title, platform::base::TVariant(std::string("Washer")));
    e->PostEdit();
    EXPECT_FALSE(e->EditMode());
    // The new row is found by title and folder, which together pick out the insert just posted.
    const int washer =
        ScalarInt("select ID from obj where TITLE='Washer' and GID=" + std::to_string(folder));
    EXPECT_NE(0, washer);

    // Edit the current row and read it back through the field access.
    platform::data::TDataSet* ds = e->SharedConf->MainDataSet;
    // Locate moves the cursor to the washer, so EditRecord works on that row and not on whichever
    // row happened to be current.
    ASSERT_TRUE(ds->Locate("ID", platform::base::TVariant(washer)));
    e->EditRecord();
    e->SetFieldValue(title, platform::base::TVariant(std::string("Spring washer")));
    e->PostEdit();
    platform::base::TVariant v;
    e->GetFieldValue(title, v);
    EXPECT_EQ("Spring washer", v.AsString());
    EXPECT_EQ("Spring washer", Scalar("select TITLE from obj where ID=" + std::to_string(washer)));

    // Afterwards the row must be gone from KSN$OBJ itself.
    e->DeleteCurrent(false);
    EXPECT_EQ(0, ScalarInt("select count(*) from KSN$OBJ where ID=" + std::to_string(washer)));
}

// Editing in place, OK pressed by its accelerator key with the focus still
// in a grid cell typed over posts the row with that text, as a mouse click
// on OK does; a new row the same.
TEST_F(ExplorerViewsTest, InPlaceEditingOKTakesTheCellBeingTyped)
{
    UseTestFrames();
    Start();
    TfmExplorer* e = OpenObjectInExplorer(folder, nullptr);
    TfrTestGrid* frame = Grid(e);
    ASSERT_NE(nullptr, frame);
    // A real data grid is placed on the test frame and bound to its data source, so that keys go
    // through the grid's cell editor.
    auto* grid = new platform::grid::TDBGrid(frame);
    grid->SetParent(frame);
    grid->SetBounds(0, 0, 300, 200);
    grid->SetDataSource(frame->Source);
    int title = -1;
    // Finds TITLE's visible column index. If the name appears more than once, the last match wins.
    for (int i = 0; i < grid->VisibleColumnCount(); ++i)
        if (grid->VisibleColumn(i)->FieldName() == "TITLE")
            title = i;
    ASSERT_LE(0, title);
    const struct
    {
        const char* what;
        bool insert;
        const char* typed;
    } cases[] = {
        {"a row edited", false, "Spring"},
        {"a row inserted", true, "Washer"},
    };
    // Both cases start on Bolt. The edit case renames it "Spring"; the insert case adds a "Washer"
    // row in the folder.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(frame->Data->Locate("ID", platform::base::TVariant(bolt)));
        TfmExplorer* editor = c.insert ? e->OpenInsertRecord() : e->OpenEditRecord();
        ASSERT_EQ(e, editor) << "a visible explorer with a side pane edits in place";
        // The window must be active for the simulated keys to reach the focus widget.
        QApplication::setActiveWindow(e->Widget());
        QTableView* view = grid->View();
        view->setFocus();
        // The model row is the data set's current index, so the cell on Bolt's row, or on the new
        // row, is selected.
        view->setCurrentIndex(view->model()->index(frame->Data->CurrentIndex(), title));
        // Each key where a person's goes: the first opens the cell editor.
        for (const char* k = c.typed; *k; ++k)
            QTest::keyClick(QApplication::focusWidget(), *k);
        QWidget* cell = QApplication::focusWidget();
        ASSERT_TRUE(cell && view->isAncestorOf(cell)) << "the title is still in its cell editor";
        QTest::keyClick(cell, Qt::Key_O, Qt::AltModifier);
        // The button shows its press for a moment before it clicks.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !e->EditMode(); }, 5000));
        // A new row's id is taken as the folder's highest ID, because ids come from a rising
        // generator.
        const int id = c.insert ? ScalarInt("select coalesce(max(ID), 0) from obj where GID=" + std::to_string(folder))
                                : bolt;
        EXPECT_EQ(c.typed, Scalar("select TITLE from obj where ID=" + std::to_string(id)));
        // Posting through OK must leave the frame's data set out of edit and insert state.
        EXPECT_FALSE(platform::data::IsEditing(frame->Data->State()));
    }
}

// A card's own grid in the edit pane (here the object's notes) is the
// pane's: OK by its accelerator, with a note still in its cell editor,
// stores the note with the object, as the program's close does; Esc asks
// about it (Save as OK, Discard as Cancel) and the Cancel button drops it.
TEST_F(ExplorerViewsTest, TheEditPanesDetailGridIsPostedOrDroppedWithTheObject)
{
    UseTestFrames();
    Start();
    TfmExplorer* e = OpenObjectInExplorer(folder, nullptr);
    TfrTestGrid* frame = Grid(e);
    ASSERT_NE(nullptr, frame);
    auto* card = dynamic_cast<TfrTestEdit*>(e->LeftContainer()->CurrentFrame);
    ASSERT_NE(nullptr, card);
    const std::string id = std::to_string(bolt);
    // The notes data set is owned by the card, so it goes away with the card. It reads and inserts
    // Bolt's notes on the explorer's own transaction.
    auto* notes = new platform::data::TIBDataSet(card);
    notes->SetDatabase(core::dm->DB.get());
    notes->SetTransaction(e->SharedConf->Transaction.get());
    notes->SelectSQL().SetText("select NOTETITLE from KSN$OBJNOTE where ObjID=" + id);
    notes->InsertSQL().SetText("insert into KSN$OBJNOTE (ObjID, NoteID, NoteTitle) values (" + id +
                               ", gen_id(KSN$gen_ObjNOTE, 1), :NOTETITLE)");
    // After each post the shared transaction is committed and kept open, so a posted note is
    // stored before the checks read it.
    notes->AfterPost = [e](platform::data::TDataSet*) { e->SharedConf->Transaction->CommitRetaining(); };
    auto* source = new platform::data::TDataSource(card);
    source->SetDataSet(notes);
    auto* grid = new platform::grid::TDBGrid(card);
    grid->SetParent(card);
    grid->SetBounds(0, 40, 200, 120);
    grid->SetDataSource(source);
    notes->Open();
    // The side pane with the card, as the system's grid shows it.
    e->ShowLeftPane(true);
    using platform::ui::TDialogService;
    // Each way lists how the edit is left, the answer queued for a question (mrNone means none),
    // the note title expected in the table ("-" when no note row) and whether edit mode must end.
    const struct
    {
        const char* way;
        std::function<void(QWidget* cell)> leave;
        platform::ui::TModalResult answer;
        const char* stored;
        bool endsEdit;
    } ways[] = {
        {"Alt+O", [](QWidget* cell) { QTest::keyClick(cell, Qt::Key_O, Qt::AltModifier); }, platform::ui::mrNone,
         "Greased", true},
        {"Esc, Save", [e](QWidget*) { e->EscapeEdit(); }, platform::ui::mrYes, "Greased", true},
        {"Esc, Discard", [e](QWidget*) { e->EscapeEdit(); }, platform::ui::mrNo, "-", true},
        {"the Cancel button", [e](QWidget*) { e->btLCancel->Click(); }, platform::ui::mrNone, "-", true},
        // The object itself was not changed: it stays in edit.
        {"the program's close", [e](QWidget*) { EXPECT_TRUE(e->SaveOrDropUnsavedWork()); }, platform::ui::mrNone,
         "Greased", false},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        // The dialog queue is emptied and Bolt's notes deleted, so each way starts with no answers
        // and no notes.
        TDialogService::Reset();
        Exec("delete from KSN$OBJNOTE where ObjID=" + id);
        ASSERT_TRUE(frame->Data->Locate("ID", platform::base::TVariant(bolt)));
        ASSERT_EQ(e, e->OpenEditRecord());
        QApplication::setActiveWindow(e->Widget());
        QTableView* view = grid->View();
        view->setFocus();
        // Insert on the notes grid appends a note row. The next line puts the cursor in that row's
        // only column.
        ASSERT_TRUE(grid->GridKey(platform::ui::VK_INSERT, 0));
        view->setCurrentIndex(view->model()->index(notes->CurrentIndex(), 0));
        for (const char* k = "Greased"; *k; ++k)
            QTest::keyClick(QApplication::focusWidget(), *k);
        QWidget* cell = QApplication::focusWidget();
        ASSERT_TRUE(cell && view->isAncestorOf(cell)) << "the note is still in its cell editor";
        ASSERT_TRUE(view->isVisible()) << "the card is not shown";
        // The screenshot is taken for the first way only.
        if (&way == &ways[0]) {
            EXPECT_TRUE(orv::testing::SaveShot(e->Widget(), "explorer-edit-pane-detail-grid.png"));
        }
        // The answer is queued before leaving, so a question asked during the leave finds it
        // waiting.
        if (way.answer != platform::ui::mrNone)
            TDialogService::AnswerMessage(way.answer);
        way.leave(cell);
        // The button shows its press for a moment before it clicks.
        if (way.endsEdit) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !e->EditMode(); }, 5000));
        }
        // A queued answer left unconsumed means the expected question never came.
        EXPECT_EQ(0, TDialogService::PendingAnswers()) << "not asked about the note";
        // The coalesce returns the highest stored note title, or "-" when Bolt has no notes.
        EXPECT_EQ(way.stored, Scalar("select coalesce(max(NoteTitle), '-') from KSN$OBJNOTE where ObjID=" + id));
        EXPECT_FALSE(platform::data::IsEditing(notes->State())) << "the note is still typed";
        // The program's close leaves the object in edit, so it is cancelled here to let the next
        // way open its edit afresh.
        if (e->EditMode())
            e->CancelEdit();
    }
}

// A window of its own edits the caller's current record through the
// caller's data set. Closed, it is kept as a spare: it must not keep that
// data set, which goes with the caller's view (the program's close then
// asked the spare about a freed row).
TEST_F(ExplorerViewsTest, AnEditingWindowClosedKeepsNoDataSetOfItsCaller)
{
    UseTestFrames();
    Start();
    TfmExplorer* e = OpenObjectInExplorer(folder, nullptr);
    ASSERT_NE(nullptr, Grid(e));
    TfmExplorer* editor = NewExplorer();
    ASSERT_NE(e, editor);
    // The editor borrows the caller's main data set and link source, as a separate editing window
    // does.
    editor->SharedConf->SetMainDataSet(e->SharedConf->MainDataSet);
    editor->SharedConf->LinkSource = e->SharedConf->LinkSource;
    editor->Show();
    editor->Close();
    EXPECT_FALSE(editor->Visible());
    // Closing the window must clear both borrowed pointers.
    EXPECT_EQ(nullptr, editor->SharedConf->MainDataSet);
    EXPECT_EQ(nullptr, editor->SharedConf->LinkSource);
    // Closing the caller takes its view and data set with it, so the spare editor must not reach
    // them afterwards.
    e->Close();
    // The spare, holding no data set, reports that nothing blocks the close.
    EXPECT_TRUE(editor->SaveOrDropUnsavedWork());
}

TEST_F(ExplorerViewsTest, FieldAccessWithoutAnOpenContainerFails)
{
    Start();
    TfmExplorer* e = NewExplorer();
    // With both containers disabled and the main one made active, no container is open to search
    // for a field.
    e->MainContainer->SetEnabled(false);
    e->LeftContainer()->SetEnabled(false);
    e->ActiveContainer = e->MainContainer.get();
    EXPECT_THROW(e->FindFieldIndex("TITLE"), platform::base::Exception);
}

TEST_F(ExplorerViewsTest, ANewRecordIsInsertedOnceWithItsDefaults)
{
    UseTestFrames();
    Start();
    TfmExplorer* e = OpenObjectInExplorer(folder, nullptr);
    // A single InsertRecord call must produce exactly one new record, even though opening the edit
    // view switches views.
    e->InsertRecord();
    EXPECT_EQ(1, Grid(e)->NewRecords) << "the view switch does not insert again";
    platform::data::TDataSet* ds = e->SharedConf->MainDataSet;
    ASSERT_NE(nullptr, ds);
    // The new row's GID defaults to the open folder.
    EXPECT_EQ(folder, ds->FieldByName("GID").AsInteger());
    e->CancelEdit();
    EXPECT_FALSE(e->EditMode());
}

} // namespace

namespace {

TEST_F(ExplorerViewsTest, ScriptOpensAFolderEditsAFieldPostsAndReadsBack)
{
    UseTestFrames();
    Start();
    // Script variables must be declared before a script assigns them.
    eval->Variables.AddVariable("E");
    eval->Variables.AddVariable("X2");
    Script("E := CREATE('Explorer')");
    const struct
    {
        const char* text;
        const char* expected;
    } before[] = {
        {"E.EOF()", ".T."},
        {"E.BOF()", ".T."},
        {"E.IsEmpty()", ".T."},
    };
    // Before any object is opened the explorer has no main data set, and EOF, BOF and IsEmpty all
    // report true.
    for (const auto& c : before) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.expected, Display(c.text)) << "no main data set yet";
    }
    Script("E.OpenObj(" + std::to_string(folder) + ")");
    EXPECT_EQ(".F.", Display("E.Show()")) << "it was hidden";
    EXPECT_EQ(".F.", Display("E.IsEmpty()"));
    // The first row after opening the folder is Bolt, read through the field operator.
    EXPECT_EQ("Bolt", Display("E->TITLE"));
    // Edit returns an object whose field is assigned and posted within one script line. The checks
    // after it read the change both through the explorer and from the table.
    Script("X2 := E.Edit(), X2->TITLE := 'Hex bolt', X2.Post()");
    EXPECT_EQ("Hex bolt", Display("E->TITLE"));
    EXPECT_EQ("Hex bolt", Scalar("select TITLE from obj where ID=" + std::to_string(bolt)));
    // The default grid deletes without asking when no argument is given.
    Script("E.Delete()");
    EXPECT_EQ(0, ScalarInt("select count(*) from KSN$OBJ where ID=" + std::to_string(bolt)));
    // Print with a name that no form has yields NULL, not an error.
    EXPECT_EQ("NULL", Outcome("E.Print('NO SUCH REPORT')"));
}

} // namespace

namespace {

// The reports part's filter screen as the explorer sees it, scripted.
class TFakeFilterScreen : public IExplorerFilterScreen
{
public:
    // The test owns the Log and hands it in by reference, so the Log must outlive every screen the
    // maker creates.
    struct Log
    {
        bool needsInput = false;
        int loads = 0, shows = 0, applied = 0, params = 0;
        std::function<void()> ok;
        std::vector<std::pair<std::string, platform::base::TVariant>> equal;
    };
    explicit TFakeFilterScreen(Log& log) : m_log(log) {}
    void Clear() override {}
    bool LoadFilter(const TClassConfiguration&, int, TSharedConf&, platform::base::TDateTime) override
    {
        ++m_log.loads;
        // When needsInput is true, the explorer has to show the screen and wait for OK.
        return m_log.needsInput;
    }
    void ShowFor(TfmExplorer*, const std::string&, std::function<void()> onOk, std::function<void(bool)>) override
    {
        ++m_log.shows;
        // The OK callback is kept so a test can confirm the screen later by calling it. The cancel
        // callback is dropped.
        m_log.ok = std::move(onOk);
    }
    void ApplyToQuery(TSharedConf&) override { ++m_log.applied; }
    void SetParams(platform::data::TDataSet&) override { ++m_log.params; }
    script::TPrivateVariables* Variables() override { return nullptr; }
    // Hands back the pairs the test put into equal, for new records to copy.
    std::vector<std::pair<std::string, platform::base::TVariant>> EqualValues() override { return m_log.equal; }
    void RunReport(TfmExplorer*, const TClassConfiguration&) override {}

private:
    Log& m_log;
};

class ExplorerFilterTest : public ExplorerViewsTest
{
protected:
    void SetUp() override
    {
        ExplorerViewsTest::SetUp();
        // Registers filter 501 for the grid entry to point at.
        Exec("insert into KSN$FILTER (ID, FilterGUID) values (501, '{00000000-0000-0000-0000-000000000501}')");
        AddClass('G', "Filtered", "TestGrid");
        // Sets FilterID on every grid entry in the class table, which includes the one just added.
        Exec("update KSN$TABLEVIEW_CLASS set FilterID = 501 where ClassMode = 'G'");
        AddClass('E', "Card", "TestEdit");
        // Each screen the explorer asks for is a new fake writing to this fixture's log.
        SetFilterScreenMaker([this] { return std::make_unique<TFakeFilterScreen>(log); });
    }
    void TearDown() override
    {
        // The maker is cleared before base teardown, while the log it refers to still exists.
        SetFilterScreenMaker(nullptr);
        ExplorerViewsTest::TearDown();
    }
    TFakeFilterScreen::Log log;
};

// Records which print forms ran.
class TPrintLogScreen : public TFakeFilterScreen
{
public:
    TPrintLogScreen(Log& log, std::vector<std::string>& ran) : TFakeFilterScreen(log), m_ran(ran) {}
    // Records the class name of each report run, in the order they run.
    void RunReport(TfmExplorer*, const TClassConfiguration& entry) override { m_ran.push_back(entry.ClassName); }

private:
    std::vector<std::string>& m_ran;
};

TEST_F(ExplorerViewsTest, ScriptPrintRunsTheFormOfThatNameAndTheMenuShowsANameForNoTitle)
{
    UseTestFrames();
    const int prices = AddClass('P', "Price list", "PriceList");
    // The stock form has an empty title, so its menu caption falls back to its name.
    const int stock = AddClass('P', "", "StockCard");
    Exec("update KSN$TABLEVIEW_CLASS set Name = 'PRICES' where ID = " + std::to_string(prices));
    Exec("update KSN$TABLEVIEW_CLASS set Name = 'STOCK' where ID = " + std::to_string(stock));
    TFakeFilterScreen::Log log;
    std::vector<std::string> ran;
    // The maker captures local variables by reference, so it is cleared before the test returns.
    SetFilterScreenMaker([&] { return std::make_unique<TPrintLogScreen>(log, ran); });
    Start();
    eval->Variables.AddVariable("E");
    Script("E := CREATE('Explorer')");
    Script("E.OpenObj(" + std::to_string(folder) + ")");
    Script("E.Show()");
    // The name compares upper-cased; a name no form has runs nothing.
    for (const char* call : {"E.Print('prices')", "E.Print('NO SUCH REPORT')"})
        EXPECT_EQ("NULL", Outcome(call)) << call;
    // Only PRICES ran, once, even though the call spelled it "prices".
    EXPECT_EQ(std::vector<std::string>{"PriceList"}, ran);

    TfmExplorer* e = nullptr;
    // Takes the last visible explorer among the open forms, which is the one the script showed.
    for (core::TfmT2Def* f : forms->Forms())
        if (auto* x = dynamic_cast<TfmExplorer*>(f); x && x->Visible())
            e = x;
    ASSERT_NE(nullptr, e);
    // Fills the popup with the print entries. Each caption is the title, or the name when the
    // title is empty: "Price list" and "STOCK".
    e->FillClassMenu(cmPrint);
    std::vector<std::string> captions;
    for (int i = 0; i < e->ppTemp->Items()->Count(); ++i)
        captions.push_back(e->ppTemp->Items()->Items(i)->Caption());
    EXPECT_EQ((std::vector<std::string>{"Price list", "STOCK"}), captions);
    SetFilterScreenMaker(nullptr);
}

// A command of the view runs with its explorer's shared variables: the
// explorer is "X" there.
TEST_F(ExplorerViewsTest, RunCommandSeesItsExplorerAsX)
{
    UseTestFrames();
    AddClass('S', "Who am I", "WhoCommand");
    Start();
    // After Start, WhoCommand becomes a shortcut class whose RUN procedure copies X.Caption into
    // OUT.
    loader->AddClass("WhoCommand", "SysShortcut");
    loader->AddProcedure("WhoCommand", "RUN", "ARG", "OUT.Text := X.Caption");
    script::TKsStringList out;
    eval->DeclareObject("OUT", &out);
    TfmExplorer* e = Browse();
    const TClassConfiguration* command = nullptr;
    // Keeps the last command entry across all views. There is only one here.
    for (auto& v : e->SharedConf->Views)
        for (int i = 0; i < v->Count(); ++i)
            if (v->Items(i)->ClassMode == 'S')
                command = v->Items(i);
    ASSERT_NE(nullptr, command);
    e->RunCommandEntry(*command);
    // An offset of 0 means the text begins with the explorer's caption.
    EXPECT_EQ(0u, out.Text().find("Explorer - Parts")) << out.Text();
}

TEST_F(ExplorerFilterTest, AFilterWithoutInputIsAppliedWithoutItsScreen)
{
    Start();
    TfmExplorer* e = Browse();
    // The filter loads once when the view opens. As it needs no input, its screen is skipped and
    // the filter is applied and its parameters set, once each.
    EXPECT_EQ(1, log.loads);
    EXPECT_EQ(0, log.shows);
    EXPECT_EQ(1, log.applied);
    EXPECT_EQ(1, log.params) << "the main data set gets the filter's parameters";
    ASSERT_NE(nullptr, Grid(e));
    EXPECT_EQ(1, Grid(e)->Activations);
}

TEST_F(ExplorerFilterTest, AFilterAskingForInputWaitsForItsOK)
{
    log.needsInput = true;
    Start();
    TfmExplorer* e = Browse();
    EXPECT_EQ(1, log.shows);
    // The grid frame exists, but it is neither activated nor shown until OK.
    EXPECT_EQ(0, log.applied) << "the switch stops until the screen is confirmed";
    TfrTestGrid* g = Grid(e);
    ASSERT_NE(nullptr, g);
    EXPECT_EQ(0, g->Activations);
    EXPECT_FALSE(g->Visible());
    ASSERT_TRUE(log.ok);
    log.needsInput = false;
    // Calling the kept callback stands for the user confirming the screen. The switch then
    // completes, with one apply and one activation.
    log.ok();
    EXPECT_EQ(1, log.applied);
    EXPECT_EQ(1, g->Activations);
    EXPECT_TRUE(g->Visible());
}

} // namespace

namespace {

TEST_F(ExplorerFilterTest, ANewRecordTakesTheFiltersEqualValues)
{
    // The folder lists numbers, so the grid has the column.
    Exec("update KSN$GROUP set Flags = 16 where ID = " + std::to_string(folder));
    // The second pair names no field of the data set, and it must not stop the insert.
    log.equal = {{"NUMBER", platform::base::TVariant(7)}, {"NO_SUCH_FIELD", platform::base::TVariant(1)}};
    Start();
    TfmExplorer* e = OpenObjectInExplorer(folder, nullptr);
    e->InsertRecord();
    platform::data::TDataSet* ds = e->SharedConf->MainDataSet;
    ASSERT_NE(nullptr, ds);
    EXPECT_EQ(7, ds->FieldByName("NUMBER").AsInteger());
    e->CancelEdit();
}

} // namespace

namespace {

TEST_F(ExplorerViewsTest, TheGridsDetailOpensTheRowWithTheGivenEditView)
{
    const int card = ScalarInt("select gen_id(KSN$GEN_SYSTEM, 1) from rdb$database");
    Exec("insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, ViewGUID) values (" + std::to_string(card) +
         ", " + std::to_string(view) + ", 'PARTS', '{' || uuid_to_char(gen_uuid()) || '}')");
    UseTestFrames(card);
    UseTestFrames();
    Start();
    InstallExplorerServices();
    // InstallExplorerServices must have filled OpenDetail for the call that follows to reach an
    // explorer.
    ASSERT_TRUE(FrameServices().OpenDetail);
    // The view is passed in directly, and nut is the object to open.
    FrameServices().OpenDetail(nullptr, view, 0, nullptr, nut);
    TfmExplorer* e = nullptr;
    for (core::TfmT2Def* f : forms->Forms())
        if (auto* x = dynamic_cast<TfmExplorer*>(f); x && x->Visible())
            e = x;
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(view, e->SharedConf->EditViewID) << "the view given, not looked up";
    EXPECT_EQ(nut, e->MainContainer->EditObjectID);
    EXPECT_NE(nullptr, dynamic_cast<TfrTestEdit*>(e->LeftContainer()->CurrentFrame));
    // The services are restored to their defaults so later tests see no explorer handlers.
    FrameServices() = TFrameServices();
    core::ResetShellServices();
}

} // namespace

namespace {

TEST_F(ExplorerViewsTest, AMainTabChangeReactivatesTheSidePaneToo)
{
    AddClass('G', "First", "TestGrid");
    AddClass('G', "Second", "OtherGrid");
    AddClass('E', "Card", "TestEdit");
    Start();
    loader->AddClass("OtherGrid", "TestGrid");
    TfmExplorer* e = OpenObjectInExplorer(folder, nullptr);
    auto* edit = dynamic_cast<TfrTestEdit*>(e->LeftContainer()->CurrentFrame);
    ASSERT_NE(nullptr, edit);
    ASSERT_EQ(1, edit->Activations);
    TfrTestGrid* first = Grid(e);
    // The tab change follows the control's order: TabChanging before the index moves, then
    // TabChanged after.
    e->TabChanging(e->MainContainer.get());
    e->tbcView->SetTabIndex(1);
    e->TabChanged(e->MainContainer.get());
    EXPECT_NE(first, Grid(e));
    EXPECT_EQ(1, first->Deactivations);
    // The side pane goes out with the old main view and comes back with the new one, for 2
    // activations in all.
    EXPECT_EQ(2, edit->Activations) << "deactivated with the main view and activated again";
    EXPECT_EQ(Grid(e)->Source, edit->Linked) << "linked to the new main view's rows";
}

} // namespace

namespace {

TEST_F(ExplorerViewsTest, PrintSaysWhenNothingIsToPrintAndOffersTheFormsAtItsButton)
{
    UseTestFrames();
    AddClass('P', "Price list", "PriceList");
    AddClass('P', "Stock card", "StockCard");
    Start();
    TfmExplorer* e = NewExplorer();
    e->ShowRoot(true);
    // Like Browse, but callable again on another folder, and without the timer check.
    auto open = [&](int id) {
        for (TTreeNode* n : e->tvMain->Items().AllNodes())
            if (TfmExplorer::NodeID(n) == id)
                e->tvMain->SetSelected(n);
        e->timer->Expire();
    };
    // A folder without a view of its own has no print forms.
    open(bare);
    ASSERT_TRUE(e->btPrint->Visible());
    QTest::mouseClick(e->btPrint->Widget(), Qt::LeftButton);
    // Clicking Print on "Bare" shows exactly one message and no menu.
    ASSERT_EQ(1u, platform::ui::TDialogService::Shown().size());
    // It says where print forms are made.
    EXPECT_EQ("The view has no print forms.\r\nPrint forms are made in Tools > Designer, page \"Table Tree\": "
              "select the folder's view and add a report class on its \"Print\" tab.",
              platform::ui::TDialogService::Shown()[0].text);

    // The folder's view offers its two forms beside the button.
    open(folder);
    QTest::mouseClick(e->btPrint->Widget(), Qt::LeftButton);
    // On the folder the click opens the popup instead. Its actions list the forms in entry order.
    QWidget* menu = e->ppTemp->MenuWidget();
    ASSERT_TRUE(menu->isVisible());
    QStringList titles;
    for (QAction* a : menu->actions())
        titles << a->text();
    EXPECT_EQ((QStringList{"Price list", "Stock card"}), titles);
    // The button rectangle is in global coordinates, like the menu's geometry. A 2-pixel margin
    // lets a menu placed right at the button's edge still count as touching it.
    const QRect button(e->btPrint->Widget()->mapToGlobal(QPoint(0, 0)), e->btPrint->Widget()->size());
    EXPECT_TRUE(menu->geometry().adjusted(-2, -2, 2, 2).intersects(button))
        << "menu at " << menu->x() << "," << menu->y() << ", button at " << button.x() << "," << button.y();
    EXPECT_TRUE(orv::testing::SaveShot(menu, "explorer-print-menu.png"));
    menu->hide();
    // The count is still 1: the menu brought no new message.
    EXPECT_EQ(1u, platform::ui::TDialogService::Shown().size());
}

} // namespace

namespace {

TEST_F(ExplorerViewsTest, TheAccountWindowsObjectDetailOpensAnExplorerOnTheObject)
{
    UseTestFrames();
    Start();
    InstallExplorerServices();
    ASSERT_TRUE(FrameServices().ExploreObject);
    platform::ui::TForm caller(nullptr);
    caller.Show();
    // The explorer opens on the folder for the caller form.
    FrameServices().ExploreObject(&caller, folder);
    TfmExplorer* e = nullptr;
    for (core::TfmT2Def* f : forms->Forms())
        if (auto* x = dynamic_cast<TfmExplorer*>(f); x && x->Visible())
            e = x;
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(&caller, e->CallerForm());
    // The caller stays disabled while the explorer is open and is enabled again once the explorer
    // closes.
    EXPECT_FALSE(caller.Enabled()) << "the caller waits for the explorer";
    EXPECT_EQ("Explorer - Parts", e->Caption());
    e->Close();
    EXPECT_TRUE(caller.Enabled());
    FrameServices() = TFrameServices();
    // Shell services are reset along with the frame services, so later tests start without them.
    core::ResetShellServices();
}

} // namespace

namespace {

// Esc while an object is edited in the explorer's pane asks about what was
// typed (Yes saves as OK, No drops, Cancel goes on editing) and ends an
// edit with nothing typed at once; the pane's Cancel button, clicked,
// drops the typing unasked.
TEST_F(ExplorerViewsTest, EscInTheEditPaneAsksAboutWhatWasTypedAndItsCancelButtonDrops)
{
    UseTestFrames();
    Start();
    TfmExplorer* e = OpenObjectInExplorer(folder, nullptr);
    ASSERT_NE(nullptr, Grid(e));
    e->Show();
    // Escape is sent to the explorer's window itself, as a key press there would be.
    const auto esc = [&] {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(e->Widget(), &event);
    };
    const auto button = [&] { e->btLCancel->Click(); };
    // Each case lists the title typed (null for none), how the edit is left, the answers queued,
    // whether editing goes on, and the expected count of "Spring" rows.
    const struct
    {
        const char* name;
        const char* typed;
        std::function<void()> leave;
        std::vector<platform::ui::TModalResult> answers;
        bool editing;
        int stored;
    } cases[] = {
        {"nothing typed, Esc", nullptr, esc, {}, false, 0},
        {"typed, Esc, No", "Spring", esc, {platform::ui::mrNo}, false, 0},
        {"typed, Esc, Cancel", "Spring", esc, {platform::ui::mrCancel}, true, 0},
        {"typed, Cancel button", "Spring", button, {}, false, 0},
        {"typed, Esc, Yes", "Spring", esc, {platform::ui::mrYes}, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ui::TDialogService::Reset();
        for (platform::ui::TModalResult a : c.answers)
            platform::ui::TDialogService::AnswerMessage(a);
        ASSERT_EQ(e, e->OpenInsertRecord());
        if (c.typed)
            e->SetFieldValue(e->FindFieldIndex("TITLE"), platform::base::TVariant(std::string(c.typed)));
        c.leave();
        EXPECT_EQ(0, platform::ui::TDialogService::PendingAnswers());
        // As many questions as answers were asked, so Esc with nothing typed asks nothing.
        EXPECT_EQ(c.answers.size(), platform::ui::TDialogService::Shown().size());
        EXPECT_EQ(c.editing, e->EditMode());
        EXPECT_TRUE(e->Visible());
        EXPECT_EQ(c.stored, ScalarInt("select count(*) from obj where TITLE='Spring'"));
        // After the Cancel answer editing goes on, so the pane's Cancel button ends it before the
        // next case.
        if (e->EditMode())
            button();
        EXPECT_FALSE(e->EditMode());
    }
}

TEST_F(ExplorerViewsTest, EscOnARowKeepsTheExplorerAndEnterSavesTheObjectBeingEdited)
{
    UseTestFrames();
    Start();
    TfmExplorer* e = OpenObjectInExplorer(folder, nullptr);
    ASSERT_NE(nullptr, Grid(e));
    e->Show();
    const auto press = [&](Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        // Keys go to the grid frame's widget, as they would with the focus on a row.
        QCoreApplication::sendEvent(Grid(e)->Widget(), &event);
    };
    // Nothing is edited: Esc has nothing to cancel, the window stays.
    press(Qt::Key_Escape);
    EXPECT_TRUE(e->Visible());
    EXPECT_FALSE(e->EditMode());

    // A new object: Enter saves it, as the edit panel's OK does.
    ASSERT_EQ(e, e->OpenInsertRecord());
    e->SetFieldValue(e->FindFieldIndex("TITLE"), platform::base::TVariant(std::string("Washer")));
    // Return in the grid posts the insert, as the OK button does.
    press(Qt::Key_Return);
    EXPECT_FALSE(e->EditMode());
    EXPECT_EQ(1, ScalarInt("select count(*) from obj where TITLE='Washer' and GID=" + std::to_string(folder)));

    // Esc asks about an edit at hand; No drops it, and only the edit.
    ASSERT_EQ(e, e->OpenInsertRecord());
    e->SetFieldValue(e->FindFieldIndex("TITLE"), platform::base::TVariant(std::string("Spring")));
    // The No answer is queued before Esc, so the question Esc asks finds it.
    platform::ui::TDialogService::AnswerMessage(platform::ui::mrNo);
    press(Qt::Key_Escape);
    EXPECT_EQ(0, platform::ui::TDialogService::PendingAnswers());
    EXPECT_FALSE(e->EditMode());
    EXPECT_TRUE(e->Visible());
    // Only the typed "Spring" row is dropped. The explorer stays open, and the Washer saved
    // earlier is untouched.
    EXPECT_EQ(0, ScalarInt("select count(*) from obj where TITLE='Spring'"));
}

} // namespace
