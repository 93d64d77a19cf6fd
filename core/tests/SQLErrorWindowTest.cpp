// A data set's failing statement, as a person meets it: the error leaves an
// event handler and the application shows it in the SQL error window with
// the statement that failed.

#include "core/TfmExceptionSQL.h"
#include "core/tests/SessionFixture.h"

#include "platform/base/Text.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/db/IBDatabase.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"
#include "platform/ui/ExceptionGuard.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orv::core;
using namespace orv::platform;

namespace {

// Connects a session and installs the SQL error window before each test, then removes it and
// clears queued modal and message answers afterwards, so no test leaves its dialogs or replies to
// the next one.
class SQLErrorWindowTest : public orv::core::test::SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        session->Connect();
        // Reset clears message answers and the shown list left by earlier tests, so Shown() below
        // starts empty.
        ui::TDialogService::Reset();
        RegisterSQLErrorWindow();
    }
    void TearDown() override
    {
        // Clearing the application's error window keeps the one SetUp registered from outliving
        // this fixture.
        ui::Application().SetErrorWindow(nullptr);
        ui::TCustomForm::ResetModalAnswers();
        ui::TDialogService::Reset();
        SessionTest::TearDown();
    }
};

// All five statements are filled, as a grid's data set has them: the window
// names the one that ran and failed, not the first one still unprepared.
TEST_F(SQLErrorWindowTest, AFailingStatementOfADataSetIsShownWithItsText)
{
    // One failing action per case, with the caption, statement and part of the error text the
    // window must show.
    struct Case
    {
        const char* name;
        const char* select;
        std::function<void(data::TIBDataSet&)> action;
        const char* caption;
        const char* statement;
        const char* message;
    };
    // The select that works; the other statements name tables that do not exist, so only the
    // statement an action runs can fail.
    const char* goodSelect = "select 1 as A from RDB$DATABASE";
    const char* insert = "insert into NO_INSERT_TABLE (A) values (:A)";
    const char* modify = "update NO_MODIFY_TABLE set A=:A where A=:OLD_A";
    const char* remove = "delete from NO_DELETE_TABLE where A=:OLD_A";
    const char* refresh = "select A from NO_REFRESH_TABLE where A=:A";
    const Case cases[] = {
        {"the select", "select NO_SUCH_COLUMN from RDB$DATABASE", [](data::TIBDataSet& ds) { ds.Open(); },
         "SQL Error (Select)", "select NO_SUCH_COLUMN from RDB$DATABASE", "NO_SUCH_COLUMN"},
        {"the insert at post", goodSelect,
         [](data::TIBDataSet& ds) {
             ds.Open();
             ds.Insert();
             ds.FieldByName("A").SetAsInteger(2);
             ds.Post();
         },
         "SQL Error (Insert)", insert, "NO_INSERT_TABLE"},
        {"the modify at post", goodSelect,
         [](data::TIBDataSet& ds) {
             ds.Open();
             ds.Edit();
             ds.FieldByName("A").SetAsInteger(3);
             ds.Post();
         },
         "SQL Error (Update)", modify, "NO_MODIFY_TABLE"},
        {"the delete", goodSelect,
         [](data::TIBDataSet& ds) {
             ds.Open();
             ds.Delete();
         },
         "SQL Error (Delete)", remove, "NO_DELETE_TABLE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data::TIBDataSet ds;
        ds.SetDatabase(session->DB.get());
        ds.SelectSQL().SetText(c.select);
        ds.InsertSQL().SetText(insert);
        ds.ModifySQL().SetText(modify);
        ds.DeleteSQL().SetText(remove);
        ds.RefreshSQL().SetText(refresh);
        std::string caption, statement, message;
        // The queued answer runs when the window opens modally: it copies the caption, the
        // statement trimmed of surrounding space and the error text, then presses OK to close it.
        ui::TCustomForm::AnswerModal([&](ui::TCustomForm& form) {
            auto* dialog = dynamic_cast<TfmExceptionSQL*>(&form);
            ASSERT_NE(dialog, nullptr);
            caption = dialog->Caption();
            statement = base::Trim(dialog->meSQL->Lines()->Text());
            message = dialog->meError->Lines()->Text();
            dialog->btOK->Click();
        });
        // Guarded returns false when the action threw; the error is handled inside it, which is
        // where the window is shown.
        EXPECT_FALSE(ui::Guarded([&] { c.action(ds); }));
        EXPECT_EQ(ui::TCustomForm::PendingModalAnswers(), 0) << "the SQL error window was shown";
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(statement, c.statement);
        // Only part of the message is checked: the name of the missing table or column.
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_TRUE(ui::TDialogService::Shown().empty()) << "and no error box besides";
        // Drops an answer left unused when no window appeared, so the next case starts with none
        // queued.
        ui::TCustomForm::ResetModalAnswers();
        // After a failed Post or Delete the set can still be open; Cancel drops any pending insert
        // or edit before Close.
        if (ds.Active()) {
            ds.Cancel();
            ds.Close();
        }
    }
}

// Errors that are no data set's keep the plain error box.
TEST_F(SQLErrorWindowTest, OtherErrorsKeepTheErrorBox)
{
    // The reply is queued for the plain message box; exactly one box must be recorded as shown.
    ui::TDialogService::AnswerMessage(ui::mrOk);
    EXPECT_FALSE(ui::Guarded([] { throw base::Exception("Plain failure"); }));
    ASSERT_EQ(ui::TDialogService::Shown().size(), 1u);
}

} // namespace
