// The SQL text editor: insertion at the caret, the lists filled on the
// worker from a real database, and closing while they load.
#include "platform/base/Exception.h"
#include "platform/editor/SourceEdit.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Label.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/HelpWindow.h"
#include "platform/db/testing/DatabaseFixture.h"
#include "platform/ui/Lists.h"
#include "repository/sqledit/SQLEditCatalog.h"
#include "repository/sqledit/TSQLEditForm.h"
#include "schema/testing/SchemaFixture.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <condition_variable>
#include <mutex>
#include <thread>
#include "testsupport/WidgetShot.h"

namespace orv::repository::test {
namespace {

using namespace orv::platform;
using namespace orv::platform::ui;

// Table names without a database; the system-table flag is ignored.
TableNamesCallback MemoryTables()
{
    return [](base::TStringList& list, bool) {
        list.Add("CUSTOMER");
        list.Add("ORDERS");
    };
}

// CUSTOMER has NAME and CITY; every other table has only ID.
FieldNamesCallback MemoryFields()
{
    return [](const std::string& table, base::TStringList& list) {
        if (table == "CUSTOMER") {
            list.Add("NAME");
            list.Add("CITY");
        } else {
            list.Add("ID");
        }
    };
}

TEST(SQLEditFormTest, InsertionAtTheCaret)
{
    // After the load the first table is selected, and the field list is "*" plus CUSTOMER's two
    // fields: 3 rows.
    TSQLEditForm form(nullptr, MemoryTables(), MemoryFields());
    form.StartPopulate();
    form.WaitForPopulate();
    ASSERT_EQ(2, form.TableList->Items()->Count());
    ASSERT_EQ(0, form.TableList->ItemIndex());
    ASSERT_EQ(3, form.FieldList->Items()->Count());
    EXPECT_EQ("*", form.FieldList->Items()->List()[0]);

    // Clears the selection, selects the given rows and makes the first one current. The rows are
    // selected once more after the index is set, so they stay selected after that call.
    auto selectFields = [&](std::initializer_list<int> rows) {
        for (int i = 0; i < form.FieldList->Items()->Count(); ++i)
            form.FieldList->SetSelected(i, false);
        for (int r : rows)
            form.FieldList->SetSelected(r, true);
        form.FieldList->SetItemIndex(*rows.begin());
        for (int r : rows)
            form.FieldList->SetSelected(r, true);
    };
    struct Case
    {
        const char* name;
        const char* text;
        int start; // caret before the action, -1 for the end
        std::function<void()> action;
        const char* expected;
        int caret;
    };
    // All cases share one form with CUSTOMER selected by the load. In "fields after select" the
    // caret is 7: NAME follows a blank, CITY gets ", ", and the caret ends at 7 + 4 + 6 = 17.
    const Case cases[] = {
        {"table into an empty memo", "", -1, [&] { form.AddTable(); }, "select  from CUSTOMER", 7},
        {"fields after select", "select  from CUSTOMER", 7, [&] { selectFields({1, 2}); form.AddFields(); },
         "select NAME, CITY from CUSTOMER", 17},
        {"star into an empty memo", "", -1, [&] { selectFields({0}); form.AddFields(); }, "select *", 8},
        {"upper-case SELECT takes the name only", "SELECT a", -1, [&] { form.AddTable(); }, "SELECT a CUSTOMER", 17},
        {"other text takes the name only", "update", -1, [&] { form.AddTable(); }, "update CUSTOMER", 15},
        {"after ( no separator", "count(", -1, [&] { form.InsertSQLText("X", true); }, "count(X", 7},
        {"after a blank no separator", "a ", -1, [&] { form.InsertSQLText("b", true); }, "a b", 3},
        {"after a comma a blank", "a,", -1, [&] { form.InsertSQLText("b", true); }, "a, b", 4},
        {"otherwise a comma", "a", -1, [&] { form.InsertSQLText("b", true); }, "a, b", 4},
        {"or a blank without comma", "a", -1, [&] { form.InsertSQLText("b", false); }, "a b", 3},
        {"text with its own blank", "a", -1, [&] { form.InsertSQLText(" b", true); }, "a b", 3},
    };
    // Each case sets its text and caret afresh; -1 puts the caret at the end of the text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.SetSQLText(c.text);
        form.SQLMemo->SetSelStart(c.start < 0 ? static_cast<int>(std::string(c.text).size()) : c.start);
        c.action();
        EXPECT_EQ(c.expected, form.SQLText());
        EXPECT_EQ(c.caret, form.SQLMemo->SelStart());
    }

    // Nothing selected: nothing happens.
    form.SetSQLText("x");
    // With no current row, AddTable and AddFields both return at once.
    form.TableList->SetItemIndex(-1);
    form.AddTable();
    form.FieldList->SetItemIndex(-1);
    form.AddFields();
    EXPECT_EQ("x", form.SQLText());
}

TEST(SQLEditFormTest, SplittersKeepRoomForListsAndMemo)
{
    // With no callbacks, the form is shown only to lay it out. Drags far past either end land on
    // the clamp bounds: 101 from each side for the left panel, and 45 or pnLeft's height minus 66
    // for the tables panel.
    TSQLEditForm form(nullptr, nullptr, nullptr);
    form.Show();
    form.spLeft->MoveBy(-500);
    EXPECT_EQ(101, form.pnLeft->Width());
    EXPECT_EQ(form.SQLMemo->Left(), form.lbSQL->Left());
    form.spLeft->MoveBy(2000);
    EXPECT_EQ(form.ClientWidth() - 101, form.pnLeft->Width());
    form.spFields->MoveBy(-500);
    EXPECT_EQ(45, form.pnTables->Height());
    form.spFields->MoveBy(2000);
    EXPECT_EQ(form.pnLeft->Height() - 66, form.pnTables->Height());
    form.Hide();
}

// Help opens the editor's own topic, not the top of the help.
TEST(SQLEditFormTest, HelpOpensTheEditorsOwnTopic)
{
    // The help page, with a "sql-editor" anchor, lives in a temporary folder. The help file is
    // cleared at the end so later tests open no help.
    platform::db::test::TTempFolder folder;
    const std::string help = folder.File("help.html");
    {
        std::ofstream page(help);
        page << "<html><body><h1>Contents</h1><h2 id=\"sql-editor\">SQL editor</h2></body></html>";
    }
    Application().SetHelpFile(folder.ProgramFile("help.html"));
    TSQLEditForm form(nullptr, nullptr, nullptr);
    form.btHelp->Click();
    EXPECT_NE(std::string::npos, ShownHelpPage().find("#sql-editor")) << ShownHelpPage();
    Application().SetHelpFile("");
}

// X and Esc ask "Save data changes?" about a changed text: Yes takes it as
// OK does, No drops it, Cancel keeps the window with the text; an unchanged
// text closes without a question, and the Cancel button drops without one.
TEST(SQLEditFormTest, XAndEscAskAboutAChangedText)
{
    // X is Close on the form; Esc is a key press sent to the memo's widget.
    const auto x = [](TSQLEditForm& f) { f.Close(); };
    const auto esc = [](TSQLEditForm& f) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(f.SQLMemo->Widget(), &press);
    };
    // Waits for the load so that CUSTOMER is current. Caret 8 is the end of "select 1", so the
    // text becomes "select 1 from CUSTOMER".
    const auto addTable = [](TSQLEditForm& f) {
        f.WaitForPopulate();
        f.SQLMemo->SetSelStart(8);
        f.AddTable();
    };
    const struct
    {
        const char* name;
        std::function<void(TSQLEditForm&)> type; // nullptr: the text as shown
        std::function<void(TSQLEditForm&)> leave;
        std::vector<TModalResult> answers;
        TModalResult result;
        const char* sql; // what the caller holds afterwards
        bool asked;
    } cases[] = {
        {"nothing typed, X", nullptr, x, {}, mrCancel, "select 1", false},
        {"nothing typed, Esc", nullptr, esc, {}, mrCancel, "select 1", false},
        {"a table added, Esc, Yes", addTable, esc, {mrYes}, mrOk, "select 1 from CUSTOMER", true},
        {"typed, X, Yes", [](TSQLEditForm& f) { f.SetSQLText("kept"); }, x, {mrYes}, mrOk, "kept", true},
        {"typed, Esc, No", [](TSQLEditForm& f) { f.SetSQLText("dropped"); }, esc, {mrNo}, mrCancel, "select 1",
         true},
        {"typed, X, No", [](TSQLEditForm& f) { f.SetSQLText("dropped"); }, x, {mrNo}, mrCancel, "select 1", true},
        {"typed, Cancel button", [](TSQLEditForm& f) { f.SetSQLText("dropped"); },
         [](TSQLEditForm& f) { f.btCancel->Click(); }, {}, mrCancel, "select 1", false},
        {"typed and typed back, X", [](TSQLEditForm& f) { f.SetSQLText("select 1"); }, x, {}, mrCancel, "select 1",
         false},
        {"typed, X, Cancel keeps the window; then OK", [](TSQLEditForm& f) { f.SetSQLText("stays"); },
         [](TSQLEditForm& f) {
             EXPECT_FALSE(f.CloseQuery());
             EXPECT_EQ("stays", f.SQLText());
             f.btOK->Click();
         },
         {mrCancel}, mrOk, "stays", true},
    };
    // The queued answers are used up by the close question. AnswerModal runs its code on the form
    // inside ShowModal. Each case checks that no answer is left over and whether a question was
    // shown.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDialogService::Reset();
        for (TModalResult a : c.answers)
            TDialogService::AnswerMessage(a);
        std::string sql = "select 1";
        TCustomForm::AnswerModal([&](TCustomForm& f) {
            auto& form = static_cast<TSQLEditForm&>(f);
            if (c.type)
                c.type(form);
            c.leave(form);
        });
        EXPECT_EQ(c.result == mrOk, EditSQL(sql, MemoryTables(), MemoryFields()));
        EXPECT_EQ(c.sql, sql);
        EXPECT_EQ(0, TDialogService::PendingAnswers());
        EXPECT_EQ(c.asked, !TDialogService::Shown().empty());
        if (c.asked && !TDialogService::Shown().empty()) {
            EXPECT_EQ("Save data changes?", TDialogService::Shown().front().text);
        }
    }
    TDialogService::Reset();
}

class SQLEditDatabaseTest : public schema::test::SchemaTest
{
};

TEST_F(SQLEditDatabaseTest, ListsComeFromTheDatabaseOnAStatementOfTheirOwn)
{
    // The catalog outlives EditSQL, and its callbacks read the real database. The table list comes
    // from the worker; FillFieldList then reads KSN$REGTREE's fields on the window thread.
    TSQLEditCatalog catalog(&Db());
    std::string sql = "";
    std::vector<std::string> tables;
    TCustomForm::AnswerModal([&](TCustomForm& f) {
        auto& form = static_cast<TSQLEditForm&>(f);
        form.WaitForPopulate();
        for (int i = 0; i < form.TableList->Items()->Count(); ++i)
            tables.push_back(form.TableList->Items()->List()[i]);
        int reg = form.TableList->Items()->List().IndexOf("KSN$REGTREE");
        ASSERT_GE(reg, 0);
        form.TableList->SetItemIndex(reg);
        form.FillFieldList();
        EXPECT_EQ("*", form.FieldList->Items()->List()[0]);
        EXPECT_GE(form.FieldList->Items()->List().IndexOf("ID"), 0);
        // Into the empty memo this gives "select  from KSN$REGTREE" with the caret at 7, where ID
        // then goes.
        form.AddTable();
        form.FieldList->SetItemIndex(form.FieldList->Items()->List().IndexOf("ID"));
        form.FieldList->SetSelected(form.FieldList->ItemIndex(), true);
        form.AddFields();
        form.SetBounds(0, 0, 640, 400);
        QCoreApplication::processEvents();
        EXPECT_TRUE(orv::testing::SaveShot(form.Widget(), "sql_editor.png"));
        form.SetModalResult(mrOk);
    });
    ASSERT_TRUE(EditSQL(sql, [&](base::TStringList& l, bool s) { catalog.GetTableNames(l, s); },
                        [&](const std::string& t, base::TStringList& l) { catalog.GetTableFieldNames(t, l); }));
    EXPECT_EQ("select ID from KSN$REGTREE", sql);
    ASSERT_FALSE(tables.empty());
    // No system tables, no views.
    EXPECT_EQ(tables.end(), std::find(tables.begin(), tables.end(), "RDB$RELATIONS"));

    // Cancel leaves the text alone; the string-list entry writes back on OK.
    TCustomForm::AnswerModal([](TCustomForm& f) {
        static_cast<TSQLEditForm&>(f).SetSQLText("changed");
        static_cast<TSQLEditForm&>(f).btCancel->Click();
    });
    // With null callbacks there are no lists, and Cancel leaves sql unchanged.
    EXPECT_FALSE(EditSQL(sql, nullptr, nullptr));
    EXPECT_EQ("select ID from KSN$REGTREE", sql);
    base::TStringList lines;
    lines.Add("select 1");
    lines.Add("from RDB$DATABASE");
    TCustomForm::AnswerModal([](TCustomForm& f) {
        auto& form = static_cast<TSQLEditForm&>(f);
        EXPECT_EQ("select 1\r\nfrom RDB$DATABASE", form.SQLText());
        // The LF-separated text comes back as two lines.
        form.SetSQLText("select 2\nfrom RDB$DATABASE");
        f.SetModalResult(mrOk);
    });
    EXPECT_TRUE(EditSQLStrings(lines, nullptr, nullptr));
    ASSERT_EQ(2, lines.Count());
    EXPECT_EQ("select 2", lines[0]);
}

TEST(SQLEditFormTest, ClosingWhileTheTablesLoadWaitsForTheLoadAndSkipsTheFields)
{
    // The tables callback blocks until released, and the releaser waits for Terminated. So
    // destroying the form must stop and join a worker still inside the callback, and the fields
    // callback must not run.
    std::mutex m;
    std::condition_variable cv;
    bool started = false;
    bool release = false;
    std::atomic<bool> fieldsRead{false};
    auto tables = [&](base::TStringList& list, bool) {
        std::unique_lock lock(m);
        started = true;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
        list.Add("T1");
    };
    auto fields = [&](const std::string&, base::TStringList&) { fieldsRead = true; };
    auto form = std::make_unique<TSQLEditForm>(nullptr, tables, fields);
    form->StartPopulate();
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return started; });
    }
    // The pointer is read before the reset. The releaser uses it only until Terminated turns true,
    // which the destructor sets before joining, while the worker still exists.
    TPopulateThread* worker = form->PopulateThread();
    // Lets the table read finish only once the window has asked the worker
    // to stop, so closing must wait for it.
    std::thread releaser([&] {
        while (!worker->Terminated())
            std::this_thread::yield();
        std::lock_guard lock(m);
        release = true;
        cv.notify_all();
    });
    // Destroying the form runs Terminate and WaitFor; the join returns only after the release.
    form.reset();
    releaser.join();
    EXPECT_TRUE(release);
    EXPECT_FALSE(fieldsRead);
}

TEST(SQLEditFormTest, ACallbackErrorEndsTheLoadWithWhatWasRead)
{
    // Adds one name, then throws.
    auto tables = [](base::TStringList& list, bool) {
        list.Add("A");
        throw base::Exception("no more");
    };
    TSQLEditForm form(nullptr, tables, MemoryFields());
    form.StartPopulate();
    form.WaitForPopulate();
    // The name read before the error is shown. The field list stays empty because the error
    // skipped the field read.
    ASSERT_EQ(1, form.TableList->Items()->Count());
    EXPECT_EQ("A", form.TableList->Items()->List()[0]);
    EXPECT_EQ(0, form.FieldList->Items()->Count());
}

} // namespace
} // namespace orv::repository::test
