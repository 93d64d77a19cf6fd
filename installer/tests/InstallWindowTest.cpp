/*
 * Drives the installer window TfmInstall through its controls, inside the temporary folder that
 * InstallFolderTest sets up. Each test writes the ini, help or script files it needs before Open
 * builds the form. It then sets fields, clicks buttons and checks pages, focus, log text and the
 * messages that TDialogService records. Several tests wrap Flow().OnProgress to act while an
 * installation runs, and they restore the hook afterwards. The dialog record is reset around each
 * test, so Shown only sees that test's messages.
 */
#include "installer/tests/InstallTestSupport.h"

#include "installer/InstallerProgram.h"
#include "installer/TfmInstall.h"
#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/component/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Label.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/Lists.h"
#include "platform/ui/PageControl.h"
#include "testsupport/WidgetShot.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QWidget>

namespace orv::installer::test {
namespace {

using namespace orv::platform::base;
using namespace orv::platform::ui;

class InstallWindowTest : public InstallFolderTest
{
protected:
    void SetUp() override
    {
        InstallFolderTest::SetUp();
        TDialogService::Reset();
    }
    void TearDown() override
    {
        // The form goes first because it was built on the folder's program path, which TearDown
        // then removes.
        m_form.reset();
        TDialogService::Reset();
        InstallFolderTest::TearDown();
    }
    TfmInstall& Open(const std::string& locale = "ENU")
    {
        // Replacing m_form destroys any form an earlier Open made, so a reference to that earlier
        // form must not be used after this call.
        m_form = std::make_unique<TfmInstall>(nullptr, Folder().ProgramPath(), locale);
        m_form->Show();
        return *m_form;
    }
    // As the user picks an item: the control's change event follows.
    static void Pick(TComboBox* box, int index) { static_cast<QComboBox*>(box->Widget())->setCurrentIndex(index); }
    // Matches a whole message text exactly, not a part of it.
    static bool Shown(const std::string& text)
    {
        for (const TDialogRecord& r : TDialogService::Shown())
            if (r.text == text)
                return true;
        return false;
    }

    std::unique_ptr<TfmInstall> m_form;
};

TEST_F(InstallWindowTest, StartLaysOutFieldsPagesAndDefaults)
{
    // ENG comes first and RUS second; the Pick of index 1 below selects RUS.
    WriteFile("DataBase/Languages.ini", "[ENG]\r\nIB_CP_NAME=WIN1252\r\nCOLLATION=PXW_INTL\r\n"
                                        "[RUS]\r\nIB_CP_NAME=WIN1251\r\nCOLLATION=PXW_CYRL\r\n");
    // Shop requires Base and starts unticked.
    WriteFile("DataBase/Packages.ini", "[Base]\r\n[Shop]\r\nRequired=Base\r\nChecked=false\r\n");
    TfmInstall& f = Open();
    EXPECT_EQ("Orvenda Installer v 1.0.0.0", f.Caption());
    EXPECT_EQ(101, f.HelpContext());
    const char* captions[] = {"DB", "Dialect", "Packages", "Security", "Language", "Location", "SQL Out"};
    // Listed in page order; the Location page has help context 0.
    const int contexts[] = {104, 105, 107, 109, 106, 0, 108};
    ASSERT_EQ(7, f.pcMain->PageCount());
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(captions[i]);
        EXPECT_EQ(captions[i], f.pcMain->Pages(i)->Caption());
        EXPECT_EQ(contexts[i], TfmInstall::PageHelpContext(f.pcMain->Pages(i)));
    }
    // Hidden here; in the test that writes the ib_sql scripts the same tab is visible.
    EXPECT_FALSE(f.tsLocation->TabVisible());
    EXPECT_EQ(f.tsDB, f.pcMain->ActivePage());
    EXPECT_TRUE(f.btCreate->Default());
    EXPECT_TRUE(f.btCreate->Enabled());
    EXPECT_TRUE(f.btConnect->Enabled());
    EXPECT_FALSE(f.btInstall->Enabled());
    EXPECT_EQ('*', f.edPassword->PasswordChar());
    EXPECT_EQ(40, f.edTitle->MaxLength());
    EXPECT_EQ("SYSDBA", f.edUser->Text());
    // The user is known and the password is not: the password is asked first.
    EXPECT_EQ(f.edPassword, f.ActiveControl());
    EXPECT_EQ("OVM_PUBLIC, OVM_ADMIN", f.edAppRoles->Text());
    EXPECT_EQ("OVM_ADMIN", f.edAdminRoles->Text());
    EXPECT_EQ("help/install_eng.html", f.Flow().HelpFile());

    // Dialect rule.
    EXPECT_EQ("3", f.cbDialect->Text());
    EXPECT_EQ("numeric(18,2)", f.cbAmount->Text());
    EXPECT_TRUE(f.cbAmount->Enabled());
    // Dialect index 0 gives "double precision" to both money fields and locks the quantity field;
    // index 1 gives quantity "numeric(18,3)".
    Pick(f.cbDialect, 0);
    EXPECT_EQ("double precision", f.cbAmount->Text());
    EXPECT_EQ("double precision", f.cbQuantity->Text());
    EXPECT_FALSE(f.cbQuantity->Enabled());
    Pick(f.cbDialect, 1);
    EXPECT_EQ("numeric(18,3)", f.cbQuantity->Text());

    // Language rule.
    EXPECT_EQ("ENG", f.cbConnect->Text());
    EXPECT_EQ("WIN1252", f.edCharSet->Text());
    // Picking RUS fills both the character set and the collation from its section of
    // Languages.ini.
    Pick(f.cbConnect, 1);
    EXPECT_EQ("WIN1251", f.edCharSet->Text());
    EXPECT_EQ("PXW_CYRL", f.edCollation->Text());

    // Package rule through the check list.
    ASSERT_EQ(2, f.clPackages->Count());
    // Unticking Base and then ticking Shop, which requires Base, ticks Base again.
    f.clPackages->Item(0)->SetChecked(false);
    EXPECT_FALSE(f.clPackages->Checked(0));
    f.clPackages->Item(1)->SetChecked(true);
    EXPECT_TRUE(f.clPackages->Checked(0));
}

TEST_F(InstallWindowTest, ATitleCutToTheFieldIsToldOnce)
{
    // 41 characters against a 40-character field: the text is cut to 40, and exactly one message
    // gives the original length.
    WriteFile("DataBase/Reg.ini", "[DataBase]\r\nTitle=" + std::string(41, 'T') + "\r\n");
    TfmInstall& f = Open();
    EXPECT_EQ(std::string(40, 'T'), f.edTitle->Text());
    ASSERT_EQ(1u, TDialogService::Shown().size());
    EXPECT_NE(std::string::npos, TDialogService::Shown()[0].text.find("is 41 characters long"))
        << TDialogService::Shown()[0].text;
}

// F1 opens the page of the locale's language, the English one where that
// is missing (a Russian machine before its translation is installed), and
// says so when there is no page at all.
TEST_F(InstallWindowTest, F1OpensTheLocalesHelpElseTheEnglishOne)
{
    const struct
    {
        const char* name;
        const char* locale;
        bool russian, english;
        // Each case names which help files exist for the locale, and the page tail expected to
        // open.
        const char* opened; // "" when a message comes instead
    } cases[] = {
        {"Russian page", "RUS", true, true, "/help/install_rus.html#104"},
        {"Russian page missing", "RUS", false, true, "/help/install_eng.html#104"},
        {"English machine", "ENU", true, true, "/help/install_eng.html#104"},
        {"no page", "RUS", false, false, ""},
    };
    const std::string page = "<html><body><h2 id=\"104\">DB</h2></body></html>";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The help folder is emptied for each case, so one case's files do not reach the next.
        std::filesystem::remove_all(std::filesystem::u8path(Folder().File("help")));
        if (c.russian)
            WriteFile("help/install_rus.html", page);
        if (c.english)
            WriteFile("help/install_eng.html", page);
        WriteFile("DataBase/Languages.ini", "[RUS]\r\nIB_CP_NAME=WIN1251\r\n");
        TDialogService::Reset();
        // Help windows left open by an earlier case are closed, so the page that ShownHelpPage
        // reports comes from this case.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowTitle().startsWith("Help"))
                w->close();
        TfmInstall& f = Open(c.locale);
        // Passed by reference, as a key handler's key code is.
        int key = VK_F1;
        f.OnKeyDown(&f, key, {});
        const std::string shown = ShownHelpPage();
        if (!*c.opened) {
            EXPECT_EQ("", shown);
            ASSERT_FALSE(TDialogService::Shown().empty());
            const std::string text = TDialogService::Shown().back().text;
            EXPECT_EQ(0u, text.find("The help file")) << text;
            EXPECT_NE(std::string::npos, text.find("help/install_eng.html")) << text;
            continue;
        }
        EXPECT_TRUE(TDialogService::Shown().empty());
        // Compares from the last "/help/"; if that marker is missing, rfind gives npos, min turns
        // it into the size, and the tail is empty.
        EXPECT_EQ(c.opened, shown.substr(std::min(shown.size(), shown.rfind("/help/")))) << shown;
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle().startsWith("Help"))
            w->close();
}

TEST_F(InstallWindowTest, RequiredFieldsAndFailedCreateSwitchPages)
{
    TfmInstall& f = Open();
    const std::string path = Folder().ProgramFile("new.fdb");
    f.cbDatabase->SetText(path);
    // A roles field holding only a space counts as empty: Create switches to Security and focuses
    // that field.
    f.edAppRoles->SetText(" ");
    f.btCreate->Click();
    EXPECT_EQ(f.tsSecurity, f.pcMain->ActivePage());
    EXPECT_EQ(f.edAppRoles, f.ActiveControl());
    f.edAppRoles->SetText("OVM_PUBLIC");
    // With roles filled and no title, Connect goes to the DB page, focuses the title, and leaves
    // no file behind.
    f.btConnect->Click();
    EXPECT_EQ(f.tsDB, f.pcMain->ActivePage());
    EXPECT_EQ(f.edTitle, f.ActiveControl());
    EXPECT_FALSE(FileExists(platform::os::NativePath(path)));

    // No character set: the creation is refused and the language page,
    // where the character set is chosen, shows.
    f.edTitle->SetText("Books");
    // Another page is made active first, so the switch to Language is seen.
    f.pcMain->SetActivePage(f.tsSecurity);
    EXPECT_THROW(f.btCreate->Click(), Exception);
    EXPECT_EQ(f.tsLanguage, f.pcMain->ActivePage());
    EXPECT_FALSE(FileExists(platform::os::NativePath(path)));
    EXPECT_TRUE(f.btCreate->Enabled());

    // A file at the path: a plain message, the path's page, the file kept.
    WriteFile("new.fdb", "not a database");
    // The character set is now given, so the file already at the path is what stops Create.
    f.edCharSet->SetText("WIN1251");
    f.pcMain->SetActivePage(f.tsSecurity);
    try {
        f.btCreate->Click();
        ADD_FAILURE() << "created over a file";
    } catch (const Exception& e) {
        // The message starts with the sentence that names the path.
        EXPECT_EQ(0u, std::string(e.what()).find("A file already exists at " + path)) << e.what();
    }
    EXPECT_EQ(f.tsDB, f.pcMain->ActivePage());
    // The existing file keeps its bytes.
    EXPECT_EQ("not a database", ReadFileToString(platform::os::NativePath(path)));
}

TEST_F(InstallWindowTest, CreateInstallsAndShowsTheLog)
{
    TfmInstall& f = Open();
    const std::string path = Folder().ProgramFile("books.fdb");
    f.cbDatabase->SetText(path);
    f.edTitle->SetText("Books");
    f.edContact->SetText("Ann");
    f.edCharSet->SetText("WIN1251");
    f.btCreate->Click();
    EXPECT_EQ(f.tsSQLOut, f.pcMain->ActivePage());
    EXPECT_NE(std::string::npos, f.meLog->Text().find("Database is successfully created.")) << f.meLog->Text();
    EXPECT_FALSE(f.btCreate->Enabled());
    EXPECT_FALSE(f.btConnect->Enabled());
    EXPECT_FALSE(f.btInstall->Enabled());
    // The new path comes first in the list of recent databases.
    EXPECT_EQ(path, f.cbDatabase->Items()->List()[0]);
    // The window's connection is closed before Query opens its own.
    f.Flow().Database().Close();
    EXPECT_EQ("Books:Ann", Query(path, "select TITLE || ':' || INSTALLER from KSN$DATABASE"));

    // Connecting to it again says that it is installed.
    TfmInstall& again = Open();
    again.cbDatabase->SetText(path);
    again.edTitle->SetText("Books");
    again.btConnect->Click();
    EXPECT_FALSE(again.btInstall->Enabled());
    EXPECT_TRUE(Shown("The database " + path + " is already installed: there is nothing to install into it."));
}

// A signal that asks the program to end while an installation runs is
// refused as the window's X is then: the database is installed whole.
TEST_F(InstallWindowTest, AnEndSignalDuringAnInstallationLetsItFinish)
{
    // The signal would end the test program itself: it runs in one of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            LeaveEndRequestsToWindow();
            TfmInstall& f = Open();
            Application().SetMainForm(&f);
            const std::string path = Folder().ProgramFile("signalled.fdb");
            f.cbDatabase->SetText(path);
            f.edTitle->SetText("Signalled");
            f.edCharSet->SetText("WIN1251");
            bool raised = false;
            const auto progress = f.Flow().OnProgress;
            f.Flow().OnProgress = [&](const std::string& step, int percent) {
                // The signal is raised only once, at the first progress step.
                if (!raised) {
                    raised = true;
                    raise(SIGTERM);
                }
                // The window's progress lets the request reach the window.
                progress(step, percent);
            };
            f.btCreate->Click();
            f.Flow().OnProgress = progress;
            f.Flow().Database().Close();
            std::string said;
            if (f.meLog->Text().find("Database is successfully created.") == std::string::npos)
                said += "the installation was cut short; ";
            if (Query(path, "select TITLE from KSN$DATABASE") != "Signalled")
                said += "the database was not installed; ";
            std::fprintf(stderr, "%s", said.empty() ? "installed whole" : said.c_str());
            std::exit(said.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "installed whole");
}

// Progress lets the user's clicks through while Create runs: the ticks and
// fields the installation reads cannot change under it, and they are back
// as they were when it ends.
TEST_F(InstallWindowTest, WhatTheInstallationReadsCannotChangeWhileItRuns)
{
    WriteFile("DataBase/Languages.ini", "[ENG]\r\nIB_CP_NAME=WIN1252\r\n[RUS]\r\nIB_CP_NAME=WIN1251\r\n");
    WriteFile("DataBase/Packages.ini", "[Shop]\r\nSQL File=shop.sql\r\nChecked=false\r\n");
    TfmInstall& f = Open("RUS");
    const std::string path = Folder().ProgramFile("books.fdb");
    f.cbDatabase->SetText(path);
    f.edTitle->SetText("Books");
    // The RUS translation flag as loaded, to compare with after the run.
    const bool translated = f.Flow().Settings().Languages.at(0).Translate;
    // Every control the installation reads; each must be disabled for the whole run.
    const std::pair<const char*, TControl*> fields[] = {
        {"path", f.cbDatabase},       {"user", f.edUser},         {"title", f.edTitle},
        {"dialect", f.cbDialect},     {"package", f.clPackages->Item(0)},
        {"roles", f.edAdminRoles},    {"translation", f.clTranslation->Item(0)},
        {"connect", f.cbConnect},
    };
    std::set<std::string> editable;
    bool clicked = false;
    const auto progress = f.Flow().OnProgress;
    f.Flow().OnProgress = [&](const std::string& step, int percent) {
        // At every progress step, any control that is still enabled is recorded by name.
        for (const auto& [name, control] : fields)
            if (control->Widget()->isEnabled())
                editable.insert(name);
        // The user clicks both lists as the run starts.
        if (!clicked) {
            EXPECT_TRUE(orv::testing::SaveShot(f.Widget(), "installer-while-creating.png"));
            // Clicks go straight to the Qt buttons, as a user's would, and must change neither the
            // ticks nor the settings.
            for (TCheckBox* box : {f.clPackages->Item(0), f.clTranslation->Item(0)})
                static_cast<QAbstractButton*>(box->Widget())->click();
        }
        clicked = true;
        progress(step, percent);
    };
    // The Packages page is shown, so its list is on screen when it is clicked.
    f.pcMain->SetActivePage(f.tsPackages);
    f.btCreate->Click();
    f.Flow().OnProgress = progress;
    EXPECT_TRUE(editable.empty()) << "editable while it ran: " << *editable.begin();
    // Shop stays unticked, the translation flag is unchanged, and no SHOP step reaches the log.
    EXPECT_FALSE(f.Flow().Settings().Packages.at(0).Checked);
    EXPECT_EQ(translated, f.Flow().Settings().Languages.at(0).Translate);
    EXPECT_EQ(std::string::npos, f.meLog->Text().find("SHOP")) << f.meLog->Text();
    EXPECT_NE(std::string::npos, f.meLog->Text().find("Database is successfully created.")) << f.meLog->Text();
    // After the run, every one of these controls is enabled again.
    for (const auto& [name, control] : fields) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(control->Widget()->isEnabled());
    }
    f.Flow().Database().Close();
}

// A ticked package whose file is missing: the database is made, and both
// the log and the closing message name the package and its file.
TEST_F(InstallWindowTest, PackageWithAMissingFileIsNamedInTheLogAndTheFinishMessage)
{
    // Shop is ticked by default here, and its shop.sql is never written; only SHOP.xml exists.
    WriteFile("DataBase/Packages.ini", "[Shop]\r\nSQL File=shop.sql\r\n");
    WriteFile("DataBase/SHOP.xml", "<x/>");
    TfmInstall& f = Open();
    const std::string path = Folder().ProgramFile("books.fdb");
    f.cbDatabase->SetText(path);
    f.edTitle->SetText("Books");
    f.edCharSet->SetText("WIN1251");
    f.btCreate->Click();
    // The file is named with a backslash, as the log writes it.
    const std::string line = "The package SHOP was not installed: its file DataBase\\shop.sql is missing.";
    EXPECT_NE(std::string::npos, f.meLog->Text().find(line)) << f.meLog->Text();
    EXPECT_EQ(std::string::npos, f.meLog->Text().find("successfully")) << f.meLog->Text();
    bool told = false;
    // At least one message must hold the package line and the database path, and must not claim
    // success.
    for (const TDialogRecord& r : TDialogService::Shown())
        told = told || (r.text.find(line) != std::string::npos && r.text.find(path) != std::string::npos &&
                        r.text.find("successfully") == std::string::npos);
    EXPECT_TRUE(told) << "the finish message names the package and its file";
    f.Flow().Database().Close();
}

// The line under the pages holds the longest thing a run tells there.
TEST_F(InstallWindowTest, TheProgressLineShowsItsWholeText)
{
    TfmInstall& f = Open();
    struct TCase
    {
        const char* what;
        const char* text;
        int percent;
    };
    // Below 100 percent the bar shows and the label has to end before it; at 100 the bar hides and
    // the label has to end before the Close button.
    const TCase cases[] = {
        {"a running step beside the bar", "Installing the packages", 90},
        {"a finish that names what was left out",
         "Database is created, but 2 packages were not installed (above).", 100},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        f.ShowProgress(c.text, c.percent);
        const QWidget* label = f.laProgress->Widget();
        // The label is at least as wide as its text drawn in the label's own font.
        EXPECT_GE(f.laProgress->Width(), label->fontMetrics().horizontalAdvance(QString::fromUtf8(c.text)));
        const int end = c.percent < 100 ? f.pbProgress->Left() : f.btClose->Left();
        EXPECT_LE(f.laProgress->Left() + f.laProgress->Width(), end) << "nothing covers it";
        EXPECT_EQ(c.percent < 100, f.pbProgress->Visible());
    }
}

TEST_F(InstallWindowTest, ConnectMonopolAccessAndFailedInstall)
{
    // The fixture script's first statement is valid and its second misspelled, so an installation
    // fails on the second one.
    WriteScriptFiles("create table FIRST_OK (ID integer);\r\ncreate tabel BROKEN (ID integer);\r\n");
    const std::string path = Folder().ProgramFile("empty.fdb");
    // An empty database already exists, so Connect finds it and offers Install instead of Create.
    CreateEmptyDatabase(platform::os::NativePath(path));
    TfmInstall& f = Open();
    // With ib_sql scripts present, the Location tab shows, with the first source chosen.
    EXPECT_TRUE(f.tsLocation->TabVisible());
    EXPECT_EQ(0, f.rgSource->ItemIndex());
    f.cbDatabase->SetText(path);
    f.edTitle->SetText("Books");
    f.btConnect->Click();
    EXPECT_TRUE(f.btInstall->Enabled());
    EXPECT_FALSE(f.btConnect->Enabled());
    EXPECT_FALSE(f.btCreate->Enabled());
    EXPECT_FALSE(f.cbDialect->Enabled());
    // The dialect comes from the connected database and can no longer be changed.
    EXPECT_EQ("3", f.cbDialect->Text());

    {
        // A second connection held for this block makes Install refuse with a message, stay
        // enabled, and not switch to the log.
        platform::db::TIBDatabase other;
        other.SetDatabaseName(platform::os::NativePath(path));
        other.SetUserName("SYSDBA");
        other.Open();
        f.btInstall->Click();
        EXPECT_TRUE(Shown("Need monopol access"));
        EXPECT_TRUE(f.btInstall->Enabled());
        EXPECT_NE(f.tsSQLOut, f.pcMain->ActivePage());
    }

    // Once the other connection is closed, Install runs, stops at the broken statement and throws.
    EXPECT_THROW(f.btInstall->Click(), Exception);
    EXPECT_EQ(f.tsSQLOut, f.pcMain->ActivePage());
    // The log begins with the statement that failed.
    EXPECT_EQ(0u, f.meLog->Text().find("create tabel BROKEN")) << f.meLog->Text();
    EXPECT_EQ(std::string::npos, f.meLog->Text().find("successfully"));
    EXPECT_FALSE(f.btInstall->Enabled());
}

// The database a failed Create made is removed, and its path leaves the
// list the window offers; the field keeps it, to be mended and tried again.
TEST_F(InstallWindowTest, AFailedCreateTakesItsPathOffTheRecentList)
{
    WriteScriptFiles("create table FIRST_OK (ID integer);\r\ncreate tabel BROKEN (ID integer);\r\n");
    // Open("RUS") takes its character set from this file, so edCharSet is not set by hand.
    WriteFile("DataBase/Languages.ini", "[RUS]\r\nIB_CP_NAME=WIN1251\r\n");
    const std::string path = Folder().ProgramFile("made.fdb");
    TfmInstall& f = Open("RUS");
    f.cbDatabase->SetText(path);
    f.edTitle->SetText("Books");
    EXPECT_THROW(f.btCreate->Click(), Exception);
    EXPECT_EQ(f.tsSQLOut, f.pcMain->ActivePage());
    EXPECT_NE(std::string::npos, f.meLog->Text().find("The new database was removed.")) << f.meLog->Text();
    // The path is gone from the recent list but stays in the field.
    EXPECT_EQ(-1, f.cbDatabase->Items()->List().IndexOf(path, true));
    EXPECT_EQ(path, f.cbDatabase->Text());
}

} // namespace
} // namespace orv::installer::test
