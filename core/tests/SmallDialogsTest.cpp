/*
 * Tests two small dialogs. The SQL error dialog picks the failing statement from a data set's
 * statements and names its kind in the caption. The About box opens mail and web addresses through
 * the shell-open handler and reads the installation record from the database.
 */
#include "core/TfmAbout.h"
#include "core/TfmExceptionSQL.h"
#include "core/tests/SessionFixture.h"
#include "platform/base/Exception.h"
#include "platform/os/Paths.h"
#include "platform/os/Shell.h"
#include "platform/base/Text.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Edits.h"

#include <gtest/gtest.h>

using namespace orv::core;
using namespace orv::platform::ui;
using orv::platform::base::Exception;

TEST(SmallDialogsTest, SqlErrorShowsTheFailingStatement)
{
    // Each case gives the data set's statements as text and flag pairs, and the caption and
    // statement the dialog is expected to pick.
    struct Case
    {
        const char* name;
        TDataSetStatements ds;
        std::string caption;
        std::string sql;
    } cases[] = {
        {"insert failed to prepare",
         {{"select * from T", true}, {"select * from T where ID=:ID", true}, {"insert into T values (:A)", false},
          {"update T set A=:A", false}, {"", false}},
         "SQL Error (Insert)", "insert into T values (:A)"},
        {"delete comes first",
         {{"s", true}, {"", false}, {"i", false}, {"u", false}, {"delete from T", false}},
         "SQL Error (Delete)", "delete from T"},
        {"select not prepared",
         {{"select bad", false}, {"", false}, {"i", false}, {"", false}, {"", false}},
         "SQL Error (Select)", "select bad"},
        {"nothing qualifies",
         {{"s", true}, {"r", true}, {"i", true}, {"", false}, {"d", true}},
         "SQL Error", ""},
    };
    // Across the cases, a statement is picked only if its text is non-empty and its flag is false.
    // The select beats the insert, the delete beats the insert, and the insert beats the update.
    // With none qualifying, the caption is plain and the statement empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfmExceptionSQL dialog(nullptr);
        dialog.Prepare(Exception("Dynamic SQL Error\nColumn unknown"), c.ds);
        EXPECT_EQ(c.caption, dialog.Caption());
        // Trimmed because the memo's text ends with a line break.
        EXPECT_EQ(c.sql, orv::platform::base::Trim(dialog.meSQL->Lines()->Text()));
        // The error memo ends every line with CRLF, the last included.
        EXPECT_EQ("Dynamic SQL Error\r\nColumn unknown\r\n", dialog.meError->Lines()->Text());
    }
    // Queued before ShowError so the handler runs when the modal dialog comes up; it checks the
    // caption and closes the dialog with OK.
    TCustomForm::AnswerModal([](TCustomForm& f) {
        EXPECT_EQ("SQL Error (Select)", f.Caption());
        static_cast<TfmExceptionSQL&>(f).btOK->Click();
    });
    // Only the select has non-empty text, so the caption names the select.
    TfmExceptionSQL::ShowError(Exception("boom"), TDataSetStatements{{"select 1", false}, {}, {}, {}, {}});
    // Zero means the dialog was really shown modally and used up the queued answer.
    EXPECT_EQ(0, TCustomForm::PendingModalAnswers());
}

TEST(SmallDialogsTest, AboutBoxOpensMailAndWebThroughTheShell)
{
    std::vector<std::string> opened;
    // Records each target and reports success, so nothing real is launched; it is cleared before
    // the checks so later tests get the default handler.
    orv::platform::os::SetShellOpenHandler([&](const std::string& t) {
        opened.push_back(t);
        return true;
    });
    TfmAbout box(nullptr);
    TAboutInfo info;
    info.contact = "Ivanov";
    info.email = "support@example.org";
    info.web = "https://example.org";
    box.Fill(info);
    EXPECT_EQ("Ivanov", box.edContact->Text());
    // The e-mail field opens with a mailto: prefix, while the web address goes through unchanged.
    box.edEmail->OnDblClick(box.edEmail);
    box.edDevEmail->OnDblClick(box.edDevEmail); // empty: nothing opens
    box.edWeb->OnDblClick(box.edWeb);
    orv::platform::os::SetShellOpenHandler(nullptr);
    std::vector<std::string> want = {"mailto:support@example.org", "https://example.org"};
    EXPECT_EQ(want, opened);
}

class AboutDbTest : public orv::core::test::SessionTest
{
};

TEST_F(AboutDbTest, AboutReadsTheInstallationRecord)
{
    // Written before connecting, so the session's read finds these values.
    Exec("update KSN$DATABASE set INSTALLER = 'Ivanov', INSTPHONE = '+7 495', INSTEMAIL = 'iv@example.org'");
    session->Connect();
    TAboutInfo info = ReadAboutInfo(*session);
    EXPECT_EQ("Ivanov", info.contact);
    EXPECT_EQ("+7 495", info.phone);
    EXPECT_EQ("iv@example.org", info.email);
    EXPECT_EQ("0.95", info.databaseVersion);
    // Shown as the program's own (single-byte) text.
    EXPECT_EQ(orv::platform::os::FromNativePath(DatabasePath()), info.databaseFile);
    // Reading the record leaves the shared read query closed.
    EXPECT_FALSE(session->qeRead->Open());
}
