/*
 * Tests TDBGrid against a real database table of 3000 GOODS rows, driving it as a user would: keys
 * and clicks go through QTest to the open cell editor or to the view. Results are checked in three
 * places: the data set's state and cursor, the text the model shows, and what a fresh query reads
 * back from the table. The fixture builds the table, a TIBDataSet with all its statements, a data
 * source and a shown grid, and tears them down in reverse order, resetting the dialog service on
 * both sides. Many tests run a table of cases in one loop, so each case must leave the row browsed
 * and its editor closed before the next.
 */
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/base/Exception.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/ComponentStream.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/db/testing/DatabaseFixture.h"
#include "platform/ui/QtBridge.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Registration.h"
#include "testsupport/DisplaySeparator.h"
#include "testsupport/TypeChars.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace orv::platform;
using namespace orv::platform::grid;

namespace {

class DBGridTest : public db::test::DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ExecSQL("create table GOODS (ID integer not null primary key, NAME varchar(40), "
                "PRICE numeric(18,2), GID integer, FLAG smallint)");
        // Row i holds ID i, NAME 'ITEM i', PRICE i × 1.5, GID mod(i, 2) + 1 and FLAG mod(i, 2);
        // row 1 therefore has price 1.50, GID 2 and FLAG 1, which later tests expect.
        ExecSQL("execute block as declare i integer = 1; begin "
                "while (i <= 3000) do begin "
                "insert into GOODS values (:i, 'ITEM ' || :i, :i * 1.5, mod(:i, 2) + 1, mod(:i, 2)); i = i + 1; "
                "end end");
        // Queued answers and shown dialogs from an earlier test would otherwise be counted here.
        ui::TDialogService::Reset();
        ds = std::make_unique<data::TIBDataSet>();
        ds->SetDatabase(&Db());
        ds->SetTransaction(&Tr());
        ds->SelectSQL().SetText("select ID, NAME, PRICE, GID, FLAG from GOODS order by ID");
        ds->RefreshSQL().SetText("select ID, NAME, PRICE, GID, FLAG from GOODS where ID = :ID");
        ds->InsertSQL().SetText(
            "insert into GOODS (ID, NAME, PRICE, GID, FLAG) values (:ID, :NAME, :PRICE, :GID, :FLAG)");
        ds->ModifySQL().SetText(
            "update GOODS set NAME = :NAME, PRICE = :PRICE, GID = :GID, FLAG = :FLAG where ID = :OLD_ID");
        ds->DeleteSQL().SetText("delete from GOODS where ID = :OLD_ID");
        source = std::make_unique<data::TDataSource>();
        source->SetDataSet(ds.get());
        grid = std::make_unique<TDBGrid>(nullptr);
        grid->SetBounds(0, 0, 500, 300);
        grid->SetDataSource(source.get());
        ds->Open();
        grid->Widget()->show();
        QApplication::processEvents();
        // Keys sent to the view must reach the grid's filter, so the view starts with the focus.
        View()->setFocus();
    }

    void TearDown() override
    {
        // The grid goes before the data source and the data set it shows.
        grid.reset();
        source.reset();
        ds.reset();
        ui::TDialogService::Reset();
        DatabaseTest::TearDown();
    }

    QTableView* View() { return grid->View(); }
    QAbstractItemModel* Model() { return View()->model(); }
    TColumn* Column(const char* field)
    {
        // Returns null when the field has no visible column; callers that dereference it rely on
        // the field being shown.
        for (int i = 0; i < grid->VisibleColumnCount(); ++i)
            if (grid->VisibleColumn(i)->FieldName() == field)
                return grid->VisibleColumn(i);
        return nullptr;
    }
    void Select(const char* field)
    {
        for (int i = 0; i < grid->VisibleColumnCount(); ++i)
            if (grid->VisibleColumn(i)->FieldName() == field)
                grid->SetSelectedIndex(i);
        QApplication::processEvents();
    }
    // Keys go where the user's would: into the open cell editor, else the view.
    QWidget* KeyTarget()
    {
        // An open editor is a visible line edit or combo box under the viewport; with none, keys
        // go to the view itself.
        for (auto* w : View()->viewport()->findChildren<QWidget*>())
            if (w->isVisible() && (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)))
                return w;
        return View();
    }
    // The editor commits through a queued call, as the event loop would run it.
    void Type(const std::string& text)
    {
        for (char c : text) {
            QTest::keyClick(KeyTarget(), c);
            // Events are processed after each character so queued commits run before the next key.
            QApplication::processEvents();
        }
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(KeyTarget(), key, mods);
        QApplication::processEvents();
    }
    std::string Stored(const std::string& column, int id)
    {
        db::TIBSQL q(&Db(), &Tr());
        q.SetSQL("select " + column + " from GOODS where ID = " + std::to_string(id));
        q.ExecQuery();
        return q.Eof() ? "<none>" : q.Fields(0).AsString();
    }
    std::string Cell(int row, const char* field)
    {
        for (int i = 0; i < grid->VisibleColumnCount(); ++i)
            if (grid->VisibleColumn(i)->FieldName() == field)
                return Model()->index(row, i).data().toString().toStdString();
        return "<no column>";
    }

    std::unique_ptr<data::TIBDataSet> ds;
    std::unique_ptr<data::TDataSource> source;
    std::unique_ptr<TDBGrid> grid;
};

} // namespace

TEST_F(DBGridTest, RowsAreFetchedAsTheViewScrollsAndTheCursorFollowsBothWays)
{
    // Without explicit columns the grid makes one per field, titled with the field's name.
    EXPECT_EQ(5, grid->VisibleColumnCount()) << "one column per visible field";
    EXPECT_EQ("NAME", grid->VisibleColumn(1)->Caption());
    const int first = Model()->rowCount();
    EXPECT_GT(first, 0);
    // The first fill reads only enough rows for the view, not the whole table.
    EXPECT_LT(first, 3000) << "rows read before they are needed";
    EXPECT_FALSE(ds->AllFetched());

    int steps = 0;
    // The loop is capped at 100 rounds so a fetch that stops growing fails the test instead of
    // hanging.
    while (Model()->canFetchMore(QModelIndex()) && steps++ < 100) {
        View()->scrollToBottom();
        QApplication::processEvents();
    }
    EXPECT_EQ(3000, Model()->rowCount());
    EXPECT_EQ("ITEM 3000", Cell(2999, "NAME"));

    ds->SetRecNo(1500);
    // RecNo counts from 1 and view rows from 0: record 1500 is row 1499, and row 20 is record 21.
    EXPECT_EQ(1499, View()->currentIndex().row());
    View()->setCurrentIndex(Model()->index(20, 1));
    EXPECT_EQ(21, ds->RecNo());
    EXPECT_EQ("ITEM 21", ds->FieldByName("NAME").AsString());
}

TEST_F(DBGridTest, TypingEditsAndLeavingTheRowPostsToTheDatabase)
{
    Select("NAME");
    Type("Bolt");
    EXPECT_NE(View(), KeyTarget()) << "typing opens the cell editor";
    // Tab moves to the next cell of the same row, so the row stays in edit and nothing is written
    // yet.
    Key(Qt::Key_Tab);
    EXPECT_EQ(data::TDataSetState::dsEdit, ds->State()) << "the next cell of the same row";
    EXPECT_EQ("ITEM 1", Stored("NAME", 1)) << "nothing written before the row is left";
    // With the editor of the next cell closed by Esc, the row is still edited; Down leaves it,
    // which posts it.
    Key(Qt::Key_Escape);
    Key(Qt::Key_Down);
    EXPECT_EQ(data::TDataSetState::dsBrowse, ds->State());
    EXPECT_EQ(2, ds->RecNo());
    EXPECT_EQ("Bolt", Stored("NAME", 1));
}

// Enter saves the row, in the cell editor or after it closed; a row added
// with Insert the same. Enter on a row nobody changed writes nothing.
TEST_F(DBGridTest, EnterPostsTheRowBeingEdited)
{
    Select("NAME");
    Type("Gadget");
    Key(Qt::Key_Return);
    EXPECT_EQ(data::TDataSetState::dsBrowse, ds->State()) << "Enter in the cell editor";
    EXPECT_EQ("Gadget", Stored("NAME", 1));

    Type("Widget");
    Key(Qt::Key_Tab);
    Key(Qt::Key_Escape);
    ASSERT_EQ(data::TDataSetState::dsEdit, ds->State());
    Key(Qt::Key_Return);
    EXPECT_EQ(data::TDataSetState::dsBrowse, ds->State()) << "Enter on the row after its editor closed";
    EXPECT_EQ("Widget", Stored("NAME", 1));

    Key(Qt::Key_Insert);
    ASSERT_EQ(data::TDataSetState::dsInsert, ds->State());
    // Enter on a new row nobody typed into neither posts nor drops it.
    Key(Qt::Key_Return);
    EXPECT_EQ(data::TDataSetState::dsInsert, ds->State()) << "an untouched new row stays open for typing";
    Select("ID");
    Type("5001");
    Key(Qt::Key_Tab);
    Type("Sprocket");
    Key(Qt::Key_Return);
    EXPECT_EQ(data::TDataSetState::dsBrowse, ds->State()) << "Enter in the new row";
    EXPECT_EQ("Sprocket", Stored("NAME", 5001));
    // None of the Enter presses asked a question.
    EXPECT_EQ(0u, ui::TDialogService::Shown().size());
}

// Leaving the grid for another control of its window saves the row when
// the program asks for it; untouched new rows go.
TEST_F(DBGridTest, LeavingTheGridPostsTheRowWhenAsked)
{
    // The grid needs a second control in its window so the focus has an ordinary place to go.
    ui::TForm form(nullptr);
    form.SetBounds(0, 0, 600, 400);
    auto* other = new ui::TEdit(&form);
    other->SetParent(&form);
    grid->SetParent(&form);
    grid->SetBounds(0, 40, 500, 300);
    form.Show();
    // With the window active, the focus move below carries an ordinary reason rather than a window
    // switch, which the filter treats as not leaving.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.Widget()));
    const struct
    {
        const char* what;
        bool postOnExit;
        bool insert;
        data::TDataSetState after;
        const char* stored;
    } cases[] = {
        {"not asked: the row stays edited", false, false, data::TDataSetState::dsEdit, "ITEM 1"},
        {"asked: the row is saved", true, false, data::TDataSetState::dsBrowse, "Nut"},
        {"asked: an untouched new row goes", true, true, data::TDataSetState::dsBrowse, "Nut"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        grid->SetPostOnExit(c.postOnExit);
        View()->setFocus();
        ds->First();
        Select("NAME");
        if (c.insert) {
            Key(Qt::Key_Insert);
        } else {
            Type("Nut");
            Key(Qt::Key_Tab);
        }
        // Focus leaving for the edit box is the grid's exit; whether the row posts depends on
        // PostOnExit.
        other->SetFocus();
        QApplication::processEvents();
        EXPECT_EQ(c.after, ds->State());
        EXPECT_EQ(c.stored, Stored("NAME", 1));
        // A row still edited is cancelled so the next case starts from a browsed first row.
        if (ds->State() != data::TDataSetState::dsBrowse) {
            ds->Cancel();
            EXPECT_EQ(c.stored, Cell(0, "NAME")) << "the cancelled row shows its stored text";
        }
    }
    grid->SetParent(nullptr);
}

// Leaving the row (the window closing, another folder) takes what is typed
// into the open cell editor as Enter would, and posts it; a text the field
// refuses raises and stays in its editor.
TEST_F(DBGridTest, LeavingTakesTheTextOfTheOpenCellEditor)
{
    Select("NAME");
    Type("Bolt");
    ASSERT_NE(View(), KeyTarget()) << "typing opens the cell editor";
    // PostRow(true) takes the editor's text first, then posts and closes the editor.
    grid->PostRow(true);
    QApplication::processEvents();
    EXPECT_EQ("Bolt", Stored("NAME", 1));
    EXPECT_EQ(data::TDataSetState::dsBrowse, ds->State());
    EXPECT_EQ(View(), KeyTarget()) << "the editor is closed";

    Select("PRICE");
    // The doubled separator is not a number, so the post throws, the text stays in its editor and
    // the stored price stays row 1's 1.50.
    Type("9..9");
    auto* editor = qobject_cast<QLineEdit*>(KeyTarget());
    ASSERT_NE(nullptr, editor);
    const std::string typed = editor->text().toStdString();
    EXPECT_THROW(grid->PostRow(true), base::Exception);
    QApplication::processEvents();
    editor = qobject_cast<QLineEdit*>(KeyTarget());
    ASSERT_NE(nullptr, editor) << "the refused text left its editor";
    EXPECT_EQ(typed, editor->text().toStdString());
    EXPECT_EQ("1.50", Stored("PRICE", 1));
    // The first Esc closes the editor, the second cancels the row.
    Key(Qt::Key_Escape);
    Key(Qt::Key_Escape);
}

// Whoever writes the row being edited takes what its open cell editor
// shows, as a button pressed by its accelerator key writes it with the focus
// still in the cell: a Post, a save that walks the rows with the controls
// disabled, cached rows applied. A text the field refuses stops the write.
TEST_F(DBGridTest, WritingTheRowTakesWhatItsOpenCellEditorShows)
{
    const struct
    {
        const char* what;
        bool cached;
        std::function<void()> write;
    } cases[] = {
        {"Post", false, [&] { ds->Post(); }},
        {"a walk with the controls disabled", false,
         [&] {
             // Moving the cursor with controls disabled leaves the inserted row, and that write
             // must still take the editor's text.
             ds->DisableControls();
             ds->First();
             ds->EnableControls();
         }},
        {"cached rows applied", true, [&] { ds->ApplyUpdates(); }},
    };
    // IDs start past the 3000 filled rows: the cases insert 5002, 5003 and 5004, and the refused
    // row uses 5005.
    int id = 5001;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cached updates are switched only while closed, so the data set is reopened when a case
        // needs the other mode.
        if (ds->CachedUpdates() != c.cached) {
            ds->Close();
            ds->SetCachedUpdates(c.cached);
            ds->Open();
        }
        View()->setFocus();
        Key(Qt::Key_Insert);
        ASSERT_EQ(data::TDataSetState::dsInsert, ds->State());
        Select("ID");
        Type(std::to_string(++id));
        Key(Qt::Key_Tab);
        Type("Sprocket");
        ASSERT_NE(View(), KeyTarget()) << "the name is still in its editor";
        c.write();
        QApplication::processEvents();
        EXPECT_EQ(data::TDataSetState::dsBrowse, ds->State());
        EXPECT_EQ("Sprocket", Stored("NAME", id));
        // The write may leave an editor open, which would take the next case's keys.
        if (KeyTarget() != View())
            Key(Qt::Key_Escape);
    }

    Key(Qt::Key_Insert);
    Select("ID");
    Type(std::to_string(++id));
    Select("PRICE");
    Type("9..9");
    auto* editor = qobject_cast<QLineEdit*>(KeyTarget());
    ASSERT_NE(nullptr, editor);
    const std::string typed = editor->text().toStdString();
    // With cached updates still on from the last case, applying throws on the refused price and
    // the new row never reaches the table.
    EXPECT_THROW(ds->ApplyUpdates(), base::Exception);
    EXPECT_EQ("<none>", Stored("ID", id));
    editor = qobject_cast<QLineEdit*>(KeyTarget());
    ASSERT_NE(nullptr, editor) << "the refused text left its editor";
    EXPECT_EQ(typed, editor->text().toStdString());
    Key(Qt::Key_Escape);
    Key(Qt::Key_Escape);
}

// Typing over a cell of a stored row puts the row into edit mode at the
// first key, so a write that does not go through the grid (OK pressed by
// its accelerator key) takes what the editor shows.
TEST_F(DBGridTest, TypingOverARowsCellEditsTheRowSoAnyWriteTakesIt)
{
    const struct
    {
        const char* what;
        bool cached;
        std::function<void()> write;
    } cases[] = {
        {"Post", false, [&] { ds->Post(); }},
        {"the browse mode checked", false, [&] { ds->CheckBrowseMode(); }},
        {"cached rows applied", true, [&] { ds->ApplyUpdates(); }},
    };
    // Each case edits a different stored row: records 1, 2 and 3.
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (ds->CachedUpdates() != c.cached) {
            ds->Close();
            ds->SetCachedUpdates(c.cached);
            ds->Open();
        }
        View()->setFocus();
        ds->SetRecNo(++id);
        Select("NAME");
        Type("Sprocket");
        ASSERT_NE(View(), KeyTarget()) << "the name is still in its editor";
        // The row is in edit before any write, so a write that bypasses the grid still takes the
        // editor's text.
        EXPECT_EQ(data::TDataSetState::dsEdit, ds->State()) << "the first key edits the row";
        c.write();
        QApplication::processEvents();
        EXPECT_EQ(data::TDataSetState::dsBrowse, ds->State());
        EXPECT_EQ("Sprocket", Stored("NAME", id));
        if (KeyTarget() != View())
            Key(Qt::Key_Escape);
    }
}

// A cell opened and left unchanged, or given its own item again, leaves the
// row unedited; Esc after
// typing gives the cell its text back and the row stops being edited; a
// data source that does not edit by itself lets the editor take no text.
TEST_F(DBGridTest, ACellLeftUnchangedOrEscapedLeavesTheRowUnedited)
{
    const struct
    {
        const char* what;
        bool autoEdit;
        std::function<void()> act;
        bool editorOpen;
    } cases[] = {
        {"opened and left", true, [&] { Key(Qt::Key_F2); Key(Qt::Key_Tab); }, true},
        {"typed, then Esc", true, [&] { Type("Nut"); Key(Qt::Key_Escape); }, false},
        {"typed, erased, then Esc", true,
         [&] {
             Type("N");
             Key(Qt::Key_Backspace);
             Key(Qt::Key_Escape);
         },
         false},
        {"not editing by itself", false, [&] { Type("Nut"); }, true},
        {"the shown item picked again", true,
         [&] {
             Column("FLAG")->SetYesNo(true);
             Select("FLAG");
             Key(Qt::Key_F2);
             auto* combo = qobject_cast<QComboBox*>(KeyTarget());
             ASSERT_NE(nullptr, combo);
             // Emitting activated with the current index is picking the item already shown.
             emit combo->activated(combo->currentIndex());
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With auto-edit off, typing does not edit the row and the editor keeps the stored text.
        source->SetAutoEdit(c.autoEdit);
        View()->setFocus();
        ds->First();
        Select("NAME");
        c.act();
        EXPECT_EQ(data::TDataSetState::dsBrowse, ds->State());
        EXPECT_EQ("ITEM 1", Cell(0, "NAME"));
        EXPECT_EQ(c.editorOpen, KeyTarget() != View());
        if (!c.autoEdit) {
            auto* editor = qobject_cast<QLineEdit*>(KeyTarget());
            ASSERT_NE(nullptr, editor);
            EXPECT_EQ("ITEM 1", editor->text().toStdString()) << "the editor took no text";
        }
        // Open editors are closed so the next case's Select and keys start from the view.
        if (KeyTarget() != View())
            Key(Qt::Key_Escape);
    }
    // Auto-edit is switched back on for the tests that follow in this fixture.
    source->SetAutoEdit(true);
    EXPECT_EQ("ITEM 1", Stored("NAME", 1));
}

TEST_F(DBGridTest, EscCancelsTheRecord)
{
    Select("NAME");
    Type("Nut");
    Key(Qt::Key_Tab);
    Key(Qt::Key_Escape);
    ASSERT_EQ(data::TDataSetState::dsEdit, ds->State());
    Key(Qt::Key_Escape);
    EXPECT_EQ(data::TDataSetState::dsBrowse, ds->State());
    EXPECT_EQ("ITEM 1", Cell(0, "NAME"));
    Key(Qt::Key_Down);
    EXPECT_EQ("ITEM 1", Stored("NAME", 1));
}

TEST_F(DBGridTest, CtrlDelDeletesOnlyWhenAllowedAndConfirmed)
{
    const struct
    {
        const char* what;
        TAllowedOperations allowed;
        ui::TModalResult answer;
        bool asked;
        const char* stored;
    } cases[] = {
        // Confirmed in advance: the row stays all the same, and nobody is asked.
        {"deleting not allowed", AllOperations & ~(1u << alopDelete), ui::mrOk, false, "ITEM 1"},
        {"declined", AllOperations, ui::mrCancel, true, "ITEM 1"},
        {"confirmed", AllOperations, ui::mrOk, true, "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        grid->SetAllowedOperations(c.allowed);
        ui::TDialogService::Reset();
        ui::TDialogService::AnswerMessage(c.answer);
        Key(Qt::Key_Delete, Qt::ControlModifier);
        // A question shown takes the queued answer, leaving none pending; no question leaves it
        // queued.
        EXPECT_EQ(c.asked ? 0 : 1, ui::TDialogService::PendingAnswers());
        EXPECT_EQ(c.asked ? 1u : 0u, ui::TDialogService::Shown().size());
        EXPECT_EQ(c.stored, Stored("NAME", 1));
    }
    // After the confirmed case deleted ID 1, the first row is ID 2.
    EXPECT_EQ("ITEM 2", Cell(0, "NAME"));
}

TEST_F(DBGridTest, DownOnTheLastRowAppendsAndEscDropsTheNewRow)
{
    // The last row read so far is not the last row: Down reads on.
    ASSERT_FALSE(ds->AllFetched());
    // The last buffered row is not the table's last, so Down reads more rows instead of appending.
    View()->setCurrentIndex(Model()->index(Model()->rowCount() - 1, 0));
    const int buffered = ds->RecNo();
    Key(Qt::Key_Down);
    EXPECT_EQ(data::TDataSetState::dsBrowse, ds->State());
    EXPECT_EQ(buffered + 1, ds->RecNo());

    // Last reads every row, so Down now stands past the true end and appends.
    ds->Last();
    const int rows = Model()->rowCount();
    Key(Qt::Key_Down);
    EXPECT_EQ(data::TDataSetState::dsInsert, ds->State());
    EXPECT_EQ(rows + 1, Model()->rowCount());
    Key(Qt::Key_Down);
    // A second Down on an untouched new row does not append another.
    EXPECT_EQ(rows + 1, Model()->rowCount()) << "no second row after an untouched new one";
    Key(Qt::Key_Escape);
    EXPECT_EQ(data::TDataSetState::dsBrowse, ds->State());
    EXPECT_EQ(rows, Model()->rowCount());

    // Without the append bit, Down past the last row stays in browse.
    grid->SetAllowedOperations(AllOperations & ~(1u << alopAppend));
    Key(Qt::Key_Down);
    EXPECT_EQ(data::TDataSetState::dsBrowse, ds->State());
}

// The grid tells the new row it opened itself (Ins, Down past the last row)
// from one a program inserted, until the row is posted or dropped.
TEST_F(DBGridTest, TheGridKnowsTheNewRowItOpenedItself)
{
    const struct
    {
        const char* what;
        std::function<void()> open;
        bool byGrid;
    } ways[] = {
        {"Ins", [&] { Key(Qt::Key_Insert); }, true},
        {"Down past the last row", [&] { ds->Last(); Key(Qt::Key_Down); }, true},
        {"a program's Insert", [&] { ds->Insert(); }, false},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.what);
        // Each way starts from no grid-opened row, so the previous way's Cancel must have cleared
        // it.
        EXPECT_FALSE(grid->OpenedNewRow());
        w.open();
        ASSERT_EQ(data::TDataSetState::dsInsert, ds->State());
        EXPECT_EQ(w.byGrid, grid->OpenedNewRow());
        ds->Cancel();
        EXPECT_FALSE(grid->OpenedNewRow()) << "still told after the row went";
    }
}

TEST_F(DBGridTest, PickListShowsTheTextAndWritesTheObjectId)
{
    TColumn* gid = Column("GID");
    gid->AddPick("Tools", 1);
    gid->AddPick("Parts", 2);
    // Row 1 has GID mod(1, 2) + 1 = 2, shown as Parts; row 2 has GID 1, shown as Tools.
    EXPECT_EQ("Parts", Cell(0, "GID")) << "row 1 holds GID 2";
    EXPECT_EQ("Tools", Cell(1, "GID"));

    Select("GID");
    Key(Qt::Key_F2);
    auto* combo = qobject_cast<QComboBox*>(KeyTarget());
    ASSERT_NE(nullptr, combo);
    EXPECT_EQ(2, combo->count());
    EXPECT_EQ("Parts", combo->currentText().toStdString());
    // Choosing the first item and pressing Enter stores its object id, 1, not its text.
    combo->setCurrentIndex(0);
    Key(Qt::Key_Return);
    EXPECT_EQ("1", Stored("GID", 1));
    EXPECT_EQ("Tools", Cell(0, "GID"));
}

TEST_F(DBGridTest, YesNoColumnRoundTrips)
{
    TColumn* flag = Column("FLAG");
    flag->SetYesNo(true);
    // FLAG is mod(i, 2): row 1 stores 1 and shows Yes, row 2 stores 0 and shows No.
    EXPECT_EQ("Yes", Cell(0, "FLAG"));
    EXPECT_EQ("No", Cell(1, "FLAG"));
    const struct
    {
        const char* typed;
        const char* stored;
        const char* shown;
    } cases[] = {
        {"No", "0", "No"}, {"yes", "1", "Yes"}, {"N", "0", "No"}, {"y", "1", "Yes"}, {"maybe", "0", "No"},
        {" Y ", "1", "Yes"}, {"", "0", "No"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // SetCellText writes without an editor; Post then stores each case before the next.
        grid->SetCellText(flag, c.typed);
        ds->Post();
        EXPECT_EQ(c.stored, Stored("FLAG", 1));
        EXPECT_EQ(c.shown, Cell(0, "FLAG"));
    }
}

TEST_F(DBGridTest, ReadOnlyRulesKeepCellsFromEditing)
{
    TColumn* name = Column("NAME");
    EXPECT_TRUE(grid->CanEditCell(name));
    // The handler marks only NAME read-only, so PRICE stays editable.
    grid->OnCellReadOnly.Set([](component::TObject*, TColumn* c, bool& ro) { ro = c->FieldName() == "NAME"; });
    EXPECT_FALSE(grid->CanEditCell(name));
    EXPECT_TRUE(grid->CanEditCell(Column("PRICE")));
    grid->OnCellReadOnly.Clear();
    // Removing the update bit, like the read-only grid below, blocks editing with no handler set.
    grid->SetAllowedOperations(AllOperations & ~(1u << alopUpdate));
    EXPECT_FALSE(grid->CanEditCell(name));
    grid->SetAllowedOperations(AllOperations);
    grid->SetReadOnly(true);
    EXPECT_FALSE(grid->CanEditCell(name));
    Select("NAME");
    // Typing into a read-only cell leaves the row browsed.
    Type("x");
    EXPECT_EQ(data::TDataSetState::dsBrowse, ds->State());
}

// Either key typed into a numeric cell shows as the separator the windows
// show (a comma on a Russian machine), and the amount posts exactly.
TEST_F(DBGridTest, DecimalKeysBecomeTheSeparatorInNumericCells)
{
    int id = 1;
    for (char separator : orv::testing::DisplaySeparators) {
        // The guard sets the separator the windows show for this loop pass.
        const orv::testing::TDisplaySeparator shown(separator);
        for (const char* typed : {"2,5", "2.5"}) {
            SCOPED_TRACE(std::string(typed) + " with " + separator);
            // Each typed form edits a fresh row, so the two forms for each separator post to
            // different IDs.
            ds->Locate("ID", base::TVariant(id));
            Select("PRICE");
            Type(typed);
            auto* editor = qobject_cast<QLineEdit*>(KeyTarget());
            ASSERT_NE(nullptr, editor);
            EXPECT_EQ(orv::testing::Shown("2.5", separator), editor->text().toStdString());
            Key(Qt::Key_Return);
            // Either key, under either separator, stores the same exact amount.
            EXPECT_EQ("2.50", Stored("PRICE", id));
            EXPECT_EQ(orv::testing::Shown("2.5", separator), Cell(ds->CurrentIndex(), "PRICE"));
            ++id;
        }
    }
}

TEST_F(DBGridTest, FooterShowsWhatTheProgramSets)
{
    grid->SetFooterRowCount(1);
    Column("PRICE")->SetFooterText("4500.00");
    QApplication::processEvents();
    EXPECT_EQ("4500.00", Column("PRICE")->FooterText());
    // The footer is taken to be the last child widget of the grid.
    auto* footer = grid->Widget()->findChildren<QWidget*>().last();
    EXPECT_TRUE(footer->isVisible());
    grid->SetFooterRowCount(0);
    EXPECT_FALSE(footer->isVisible());
}

TEST_F(DBGridTest, MultiSelectGivesBookmarksUntilTheCursorMoves)
{
    grid->SetOptions(grid->Options() | GridOpt(dgMultiSelect));
    ds->SetRecNo(2);
    const data::TBookmark second = ds->GetBookmark();
    ds->SetRecNo(4);
    const data::TBookmark fourth = ds->GetBookmark();

    // View rows 1 and 3 are records 2 and 4; each Ctrl+click toggles a row and makes it current.
    for (int row : {1, 3}) {
        const QRect cell = View()->visualRect(Model()->index(row, 0));
        QTest::mouseClick(View()->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
    }
    EXPECT_EQ((std::vector<data::TBookmark>{second, fourth}), grid->SelectedRows());
    EXPECT_EQ(4, ds->RecNo());
    // Moving the cursor clears the picked rows.
    ds->Prior();
    EXPECT_TRUE(grid->SelectedRows().empty());
}

TEST_F(DBGridTest, TitleClicksMarkSingleAndMultiColumnSorts)
{
    grid->SetSortMarking(true);
    int changes = 0;
    grid->OnSortMarkingChanged.Set([&](component::TObject*) { ++changes; });
    TColumn* name = Column("NAME");
    TColumn* price = Column("PRICE");
    // Each click fires the sort-marking event once, so the four clicks below count 4.
    grid->TitleClick(name, false);
    EXPECT_EQ(smUp, name->SortMarker());
    grid->TitleClick(name, false);
    EXPECT_EQ(smDown, name->SortMarker());
    grid->TitleClick(price, true);
    EXPECT_EQ(smDown, name->SortMarker());
    EXPECT_EQ(smUp, price->SortMarker());
    EXPECT_EQ(2, price->SortIndex());
    // Section 2 is PRICE; with two columns marked its title carries its sort index.
    EXPECT_NE(std::string::npos, Model()->headerData(2, Qt::Horizontal).toString().toStdString().find("2"));
    grid->TitleClick(price, false);
    // A plain click on another column clears every other marker.
    EXPECT_EQ(smNone, name->SortMarker());
    EXPECT_EQ(smDown, price->SortMarker());
    EXPECT_EQ(4, changes);
    // The clicks mark only; the cursor stays on the first row.
    EXPECT_EQ(1, ds->FieldByName("ID").AsInteger()) << "the current row stays current";
}

TEST_F(DBGridTest, TitleClicksReorderTheRowsBothWaysAndAReopenKeepsTheOrder)
{
    grid->SetSortMarking(true);
    auto clickTitle = [&](const char* field, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        int section = -1;
        for (int i = 0; i < grid->VisibleColumnCount(); ++i)
            if (grid->VisibleColumn(i)->FieldName() == field)
                section = i;
        QHeaderView* header = View()->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, mods, at);
        QApplication::processEvents();
    };
    auto firstRows = [&](const char* field) {
        std::vector<std::string> v;
        for (int row = 0; row < 3; ++row)
            v.push_back(Cell(row, field));
        return v;
    };
    // Record 5 is current throughout, so every sort must keep ITEM 5 current and the view on it.
    ds->SetRecNo(5);
    struct Step
    {
        const char* name;
        const char* field;
        Qt::KeyboardModifiers mods;
        const char* shown;
        std::vector<std::string> rows;
    };
    const Step steps[] = {
        {"first click: rising", "NAME", Qt::NoModifier, "NAME", {"ITEM 1", "ITEM 10", "ITEM 100"}},
        {"second click: falling", "NAME", Qt::NoModifier, "NAME", {"ITEM 999", "ITEM 998", "ITEM 997"}},
        // Rows of one GID keep the order they were in.
        {"another column replaces the first", "GID", Qt::NoModifier, "ID", {"998", "996", "994"}},
        {"Ctrl adds a second key", "NAME", Qt::ControlModifier, "NAME", {"ITEM 10", "ITEM 100", "ITEM 1000"}},
        {"Ctrl turns the second key", "NAME", Qt::ControlModifier, "ID", {"998", "996", "994"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        clickTitle(s.field, s.mods);
        EXPECT_EQ(s.rows, firstRows(s.shown));
        EXPECT_EQ(3000, Model()->rowCount());
        EXPECT_EQ("ITEM 5", ds->FieldByName("NAME").AsString()) << "the current row stays current";
        EXPECT_EQ(ds->CurrentIndex(), View()->currentIndex().row()) << "the view follows the cursor";
    }

    // Opened again, the rows come in the marked order, under the same markers.
    ds->Close();
    ds->Open();
    EXPECT_EQ((std::vector<std::string>{"998", "996", "994"}), firstRows("ID"));
    EXPECT_EQ(smUp, Column("GID")->SortMarker());
    EXPECT_EQ(smDown, Column("NAME")->SortMarker());
    EXPECT_EQ(2, Column("NAME")->SortIndex());
    EXPECT_EQ(smNone, Column("ID")->SortMarker());

    // Columns the program makes anew while the rows are open (as a frame
    // sets up its columns when its data set opens) show the order too.
    grid->Columns()->Clear();
    for (const char* field : {"ID", "NAME", "GID"})
        grid->Columns()->Add()->SetFieldName(field);
    EXPECT_EQ(smUp, Column("GID")->SortMarker());
    EXPECT_EQ(smDown, Column("NAME")->SortMarker());
    EXPECT_EQ(smNone, Column("ID")->SortMarker());
    grid->Columns()->Clear();
}

TEST_F(DBGridTest, ExplicitColumnsReplaceTheFieldColumnsAndTravelInStreams)
{
    // Both registrations let the stream reader make the form, grid and columns from their class
    // names.
    ui::RegisterUiClasses();
    RegisterGridClasses();
    TColumn* name = grid->Columns()->Add();
    name->SetFieldName("NAME");
    name->SetCaption("Goods");
    name->SetWidth(20);
    TColumn* flag = grid->Columns()->Add();
    flag->SetFieldName("FLAG");
    flag->SetYesNo(true);
    flag->SetButtonStyle(ebsDropDown);
    ASSERT_EQ(2, grid->VisibleColumnCount());
    EXPECT_EQ("Goods", Model()->headerData(0, Qt::Horizontal).toString().toStdString());
    // The FLAG column has no caption, so its title is the field's label.
    EXPECT_EQ("FLAG", Model()->headerData(1, Qt::Horizontal).toString().toStdString()) << "the field's label";
    EXPECT_EQ("Yes", Cell(0, "FLAG"));

    auto owner = std::make_unique<ui::TForm>(nullptr);
    owner->SetName("fmGoods");
    auto* stored = new TDBGrid(owner.get());
    stored->SetName("grGoods");
    stored->SetParent(owner.get());
    stored->SetColumns(grid->Columns());
    stored->SetOptions(grid->Options() | GridOpt(dgMultiSelect));
    // The form is written to text and read into a fresh form; the grid is found again by its name.
    const std::string text = component::WriteComponentText(owner.get());
    auto copy = std::make_unique<ui::TForm>(nullptr);
    component::ReadComponent(text, copy.get());
    auto* read = dynamic_cast<TDBGrid*>(copy->FindComponent("grGoods"));
    ASSERT_NE(nullptr, read);
    ASSERT_EQ(2, read->Columns()->Count());
    EXPECT_EQ("Goods", read->Columns()->Items(0)->Caption());
    EXPECT_EQ(20, read->Columns()->Items(0)->Width());
    EXPECT_TRUE(read->Columns()->Items(1)->YesNo());
    EXPECT_EQ(ebsDropDown, read->Columns()->Items(1)->ButtonStyle());
    EXPECT_TRUE(read->HasOption(dgMultiSelect));
}

TEST_F(DBGridTest, BlobTextIsEditedInTheTextEditorUnlessAHandlerTakesIt)
{
    ExecSQL("create table NOTES (ID integer not null primary key, BODY blob sub_type text)");
    ExecSQL("insert into NOTES values (1, 'first line')");
    db::TIBTransaction notesTr(&Db()); // the fixture's snapshot predates the table
    data::TIBDataSet notes;
    notes.SetDatabase(&Db());
    notes.SetTransaction(&notesTr);
    notes.SelectSQL().SetText("select ID, BODY from NOTES");
    notes.ModifySQL().SetText("update NOTES set BODY = :BODY where ID = :OLD_ID");
    data::TDataSource notesSource;
    notesSource.SetDataSet(&notes);
    TDBGrid g(nullptr);
    TColumn* body = g.Columns()->Add();
    body->SetFieldName("BODY");
    body->SetButtonStyle(ebsEllipsis);
    g.SetDataSource(&notesSource);
    notes.Open();

    bool takeOver = true;
    int presses = 0;
    // A handler that sets handled takes the press, and the grid does nothing more.
    body->OnEditButtonDown.Set([&](component::TObject*, bool& handled) {
        ++presses;
        handled = takeOver;
    });
    g.EditButtonDown(body);
    EXPECT_EQ(1, presses);
    EXPECT_TRUE(ui::TDialogService::Shown().empty()) << "the handler took the press";

    // The cell's own editor cannot change the text: a line holds no breaks.
    QAbstractItemModel* model = g.View()->model();
    // The editor is made directly, outside any edit, with a default style option.
    QWidget* cell = g.View()->itemDelegate()->createEditor(g.View()->viewport(), QStyleOptionViewItem(),
                                                           model->index(0, 0));
    auto* line = qobject_cast<QLineEdit*>(cell);
    ASSERT_NE(nullptr, line);
    // The text line is read-only, and handing it to the model leaves the row browsed.
    EXPECT_TRUE(line->isReadOnly());
    line->setText("typed");
    g.View()->itemDelegate()->setModelData(line, model, model->index(0, 0));
    EXPECT_EQ(data::TDataSetState::dsBrowse, notes.State());
    delete cell;

    // Without a text editor the button does nothing.
    takeOver = false;
    g.EditButtonDown(body);
    EXPECT_EQ(data::TDataSetState::dsBrowse, notes.State());
    std::vector<std::string> edited;
    // The text editor is a global hook; it is reset to null after the press so later tests do not
    // see it.
    SetBlobFieldEditor([&](data::TDataSet& ds, data::TField& f) {
        edited.push_back(f.AsString());
        ds.Edit();
        f.SetAsString("first line\r\nsecond line");
        return true;
    });
    g.EditButtonDown(body);
    SetBlobFieldEditor(nullptr);
    EXPECT_EQ(std::vector<std::string>{"first line"}, edited);
    EXPECT_TRUE(ui::TDialogService::Shown().empty()) << "no one-line box";
    // The editor's callback put the row into edit; posting writes the line break with it.
    EXPECT_EQ(data::TDataSetState::dsEdit, notes.State());
    notes.Post();
    db::TIBSQL q(&Db(), &notesTr);
    q.SetSQL("select BODY from NOTES where ID = 1");
    q.ExecQuery();
    EXPECT_EQ("first line\r\nsecond line", q.Fields(0).AsString());
}

TEST_F(DBGridTest, DoubleClickAndFocusReachTheProgram)
{
    int doubles = 0, enters = 0;
    grid->OnDblClick.Set([&](component::TObject*) { ++doubles; });
    grid->OnEnter.Set([&](component::TObject*) { ++enters; });
    // Focus leaves the view and comes back so OnEnter fires.
    View()->clearFocus();
    QApplication::processEvents();
    View()->setFocus();
    QApplication::processEvents();
    const QRect cell = View()->visualRect(Model()->index(2, 1));
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QApplication::processEvents();
    // A click and a double click on view row 2, which is record 3.
    QTest::mouseDClick(View()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(1, doubles);
    EXPECT_EQ(3, ds->RecNo()) << "the clicked row is current";
    // At least once, since OnEnter runs once for each visit the grid gets.
    EXPECT_GE(enters, 1);
}

namespace {

// The grid's popup menu takes its shortcuts before the grid's own keys: a
// list whose menu deletes with Ctrl+Del asks its own question instead of
// the grid's, and Enter runs the menu's default command.
TEST_F(DBGridTest, PopupMenuShortcutsComeBeforeTheGridsKeys)
{
    std::vector<std::string> log;
    ui::TPopupMenu menu(nullptr);
    // One item shares Ctrl+Del with the grid's delete, the other shares Enter.
    for (const auto& [caption, key] : {std::pair{"Delete", "Ctrl+Del"}, {"Detail", "Enter"}}) {
        auto* item = new ui::TMenuItem(&menu);
        item->SetCaption(caption);
        item->SetShortCut(ui::TextToShortCut(key));
        item->OnClick.Set([&log, caption = std::string(caption)](component::TObject*) { log.push_back(caption); });
        menu.Items()->Add(item);
    }
    grid->SetPopupMenu(&menu);
    Key(Qt::Key_Delete, Qt::ControlModifier);
    Key(Qt::Key_Return);
    EXPECT_EQ((std::vector<std::string>{"Delete", "Detail"}), log);
    // The menu's Delete ran instead: no question was shown and the row is still stored.
    EXPECT_EQ(0u, ui::TDialogService::Shown().size()) << "the grid asked its own question";
    EXPECT_EQ("ITEM 1", Stored("NAME", 1));
    grid->SetPopupMenu(nullptr);
}

// The program may free a grid as the focus moves (the explorer switches its
// view when its folder tree loses the focus). A second click on the current
// cell opens its editor a moment later; that editor taking the focus from
// the tree is such a moment, and Qt is still inside the grid's widgets then:
// they go once the event loop is back, not under Qt.
TEST_F(DBGridTest, AGridFreedAsItsCellEditorTakesTheFocusLeavesQtNothingFreed)
{
    ui::TForm form(nullptr);
    form.SetBounds(0, 0, 600, 400);
    auto* tree = new ui::TEdit(&form);
    tree->SetParent(&form);
    auto* rebuilt = new TDBGrid(&form);
    rebuilt->SetParent(&form);
    rebuilt->SetBounds(0, 40, 500, 300);
    rebuilt->SetDataSource(source.get());
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.Widget()));
    // The pointer becomes null when the view is deleted, which the end of the test checks.
    QPointer<QTableView> view = rebuilt->View();
    // The second click on the current cell starts the delayed edit; the
    // focus is in the tree before the editor opens.
    const QRect cell = view->visualRect(view->model()->index(0, 1));
    // Two clicks on the current cell start the delayed edit.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    tree->SetFocus();
    bool editing = false;
    bool freed = false;
    bool widgetsLeft = false;
    // The tree's exit runs as the cell editor takes the focus, and frees the grid right there.
    tree->OnExit.Set([&](component::TObject*) {
        if (freed)
            return;
        QPointer<QWidget> editor = QApplication::focusWidget();
        editing = qobject_cast<QLineEdit*>(editor.data()) != nullptr;
        delete rebuilt;
        freed = true;
        // Right after the delete, the view and its editor must both still exist, their deletion
        // left for the event loop.
        widgetsLeft = view && editor;
    });
    // The wait is capped at 5000 ms.
    const bool opened = QTest::qWaitFor([&] { return freed; }, 5000);
    ASSERT_TRUE(opened) << "the cell editor did not open";
    EXPECT_TRUE(editing) << "the focus went elsewhere than into the cell editor";
    EXPECT_TRUE(widgetsLeft) << "the grid's widgets were freed while Qt was inside them";
    // Running the deferred deletions now frees the grid's widgets.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view.isNull()) << "the grid's widgets outlive the event loop";
}

} // namespace

namespace {

// Ctrl+Del on a row, the question answered, and Down pressed as it closes
// (the key reaches the grid before the answer comes back): the row deleted
// is the row asked about, and the grid shows it current as it goes; after
// a No, the grid and the data set stand on the row moved to, together.
TEST_F(DBGridTest, TheRowDeletedIsTheRowAskedAboutThoughAKeyMovesTheGridAsTheQuestionCloses)
{
    const struct
    {
        const char* what;
        ui::TModalResult answer;
        int asked; // the ID of the row current at Ctrl+Del
        int gone;  // 0: none
    } steps[] = {
        {"No, Down as it closes", ui::mrCancel, 1, 0},
        {"Yes, Down as it closes", ui::mrOk, 2, 2},
    };
    // The cursor starts on view row 0, which is ID 1.
    View()->setCurrentIndex(Model()->index(0, 1));
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        ui::TDialogService::Reset();
        ASSERT_EQ(s.asked, ds->FieldByName("ID").AsInteger());
        int shownAsItWent = 0;
        // At delete time, the ID the grid shows current is recorded.
        ds->BeforeDelete = [&](data::TDataSet*) {
            shownAsItWent = std::stoi(Cell(View()->currentIndex().row(), "ID"));
        };
        // The answer comes with Down pressed as the question closes: after No the cursor moves
        // from ID 1 to ID 2, which the second step asks about and deletes.
        ui::TDialogService::AnswerMessage(s.answer, [&] { Key(Qt::Key_Down); });
        Key(Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(0, ui::TDialogService::PendingAnswers());
        EXPECT_EQ(1u, ui::TDialogService::Shown().size());
        for (int id = 1; id <= 3; ++id)
            EXPECT_EQ(id == s.gone ? "<none>" : "ITEM " + std::to_string(id), Stored("NAME", id)) << id;
        EXPECT_EQ(s.gone, shownAsItWent) << "the row deleted was not the one shown current";
        // After either answer the view's current row and the data set's cursor agree.
        EXPECT_EQ(ds->CurrentIndex(), View()->currentIndex().row()) << "the grid and the data set stand apart";
        ds->BeforeDelete = nullptr;
    }
}

} // namespace

using orv::testing::TypeChars;

// A text column takes no more characters than it holds, counted as
// characters whatever the code page, so the server never refuses the row
// for its length; other columns are not cut.
TEST_F(DBGridTest, ACellEditorTakesNoMoreThanItsTextColumnHolds)
{
    struct Case
    {
        const char* what;
        QString typed;
        QString kept;
    };
    // 45 characters typed into varchar(40) keep 40.
    const QString latin = QString(45, QLatin1Char('x'));
    // Each Cyrillic letter takes more than one byte in UTF-8, yet 40 letters are kept, the same as
    // Latin ones.
    const QString cyrillic = QString::fromUtf8("Ж").repeated(45);
    for (const Case& c : {Case{"latin", latin, latin.left(40)}, Case{"cyrillic", cyrillic, cyrillic.left(40)}}) {
        SCOPED_TRACE(c.what);
        Select("NAME");
        // A typed "a" opens the editor; selecting all lets the long text replace it.
        Type("a");
        auto* editor = qobject_cast<QLineEdit*>(KeyTarget());
        ASSERT_NE(nullptr, editor);
        editor->selectAll();
        TypeChars(editor, c.typed);
        EXPECT_EQ(c.kept, editor->text());
        grid->PostRow(true);
        QApplication::processEvents();
        EXPECT_EQ(c.kept, ui::QStr(Stored("NAME", 1))) << "the server took the row";
    }
    Select("PRICE");
    Type("1");
    auto* editor = qobject_cast<QLineEdit*>(KeyTarget());
    ASSERT_NE(nullptr, editor);
    // 32767 is QLineEdit's default limit, so a numeric column is left uncut.
    EXPECT_EQ(32767, editor->maxLength()) << "a number column is not cut to its scale";
    Key(Qt::Key_Escape);
    Key(Qt::Key_Escape);
}
