#include "app/tests/OvmTestSupport.h"

#include "accounting/TfmCalendar.h"
#include "accounting/TfmDetail.h"
#include "accounting/TfrAccountFrame.h"
#include "script/EvalClassLoader.h"
#include "script/EvalObjVMT.h"
#include "config/TDataManager.h"
#include "config/rules/TableAssistant.h"
#include "config/datamanager/DataManagerScript.h"
#include "config/datamanager/TfmDataMan.h"
#include "core/ShellServices.h"
#include "objects/FrameServices.h"
#include "objects/TfmFindLine.h"
#include "objects/explorer/TfmExplorer.h"
#include "core/Tdm.h"
#include "core/TfmAbout.h"
#include "core/TfmLogin.h"
#include "core/TfmMain.h"
#include "core/TfmT2Def.h"
#include "reports/ReportScript.h"
#include "reports/TfrIBReport.h"
#include "reports/designer/TfrDesigner.h"
#include "repository/designer/TfmOvEditor.h"
#include "repository/designer/inspector/PropertyInspector.h"
#include "script/SystemEval.h"
#include "script/debugger/EvalBreakKeys.h"
#include "script/debugger/TfmEvalDebugger.h"
#include "script/debugger/TfmEvalText.h"
#include "reports/views/TEditorForm.h"

#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/db/IBTransaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DBGridColumns.h"
#include "platform/ui/Edits.h"
#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/component/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Screen.h"

#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include "testsupport/WidgetShot.h"

using namespace orv;
using namespace orv::app::test;
using namespace orv::core;
using namespace orv::platform::ui;

namespace {

// Working windows an earlier test of this program left on screen (the
// System Designer, the class editor) are put away, so that the window list
// holds this test's windows only.
void HideOtherWorkingWindows()
{
    for (TCustomForm* f : std::vector<TCustomForm*>(Screen().FormList()))
        if (dynamic_cast<orv::core::TfmT2Def*>(f) && f->Visible())
            f->Hide();
}

class OvmStartUpTest : public OvmTest
{
protected:
    // A folder under parent, titled title; returns its id.
    int AddFolder(int parent, const std::string& title)
    {
        const int id = std::stoi(Value("select gen_id(gen_obj, 1) from RDB$DATABASE"));
        const std::string sid = std::to_string(id);
        Exec("insert into KSN$OBJ (ID, FG, LinkTo, GID) values (" + sid + ", 1, 0, " + std::to_string(parent) + ")");
        Exec("execute procedure KSN$UPDATE_TRANSLATE " + sid + ", 0, '" + title + "'");
        return id;
    }
    static std::vector<std::string> Captions(TMenuItem* item)
    {
        std::vector<std::string> captions;
        for (int i = 0; i < item->Count(); ++i)
            captions.push_back(item->Items(i)->Caption());
        return captions;
    }
};

class TWorkWindow : public TfmT2Def
{
    ORV_CLASS(TWorkWindow, TfmT2Def)

public:
    explicit TWorkWindow(platform::component::TComponent* owner) : TfmT2Def(owner) { SetCaption("Work window"); }
};
ORV_IMPLEMENT_CLASS_NO_PROPS(TWorkWindow, TfmT2Def)

// A shown window of that class, if any.
template <class W> W* Shown()
{
    for (TCustomForm* form : Screen().FormList())
        if (auto* w = dynamic_cast<W*>(form); w && w->Visible())
            return w;
    return nullptr;
}

} // namespace

TEST_F(OvmStartUpTest, StartsOnAnInstalledDatabaseAndBuildsTheUserMenu)
{
    const int menu = AddFolder(0, "User menu");
    const int b = AddFolder(menu, "B");
    AddFolder(menu, "A");
    AddFolder(menu, "C");
    AddFolder(b, "B1");
    Exec("update KSN$USER set USER_MENU = " + std::to_string(menu) + " where Name = 'SYSDBA'");

    StartAndShow();
    ASSERT_NE(fmMain, nullptr);
    EXPECT_TRUE(fmMain->Started());
    EXPECT_EQ(fmMain->Splash(), nullptr);
    EXPECT_EQ(fmMain->Caption(), "Orvenda \\ Orvenda");
    EXPECT_EQ(TDialogService::Shown().size(), 0u) << TDialogService::Shown()[0].text;
    EXPECT_NE(dm->DBGUID(), ""); // made at the first login
    EXPECT_NE(dm->WorkDate(), 0);

    // The user's folders stand in front of "&Info", by title, one level ahead.
    const std::vector<std::string> top = Captions(fmMain->MainMenu->Items());
    ASSERT_GE(top.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(top.begin(), top.begin() + 4),
              (std::vector<std::string>{"A", "B", "C", "&Info"}));
    TMenuItem* itemB = fmMain->MainMenu->Items()->Items(1);
    EXPECT_EQ(Captions(itemB), std::vector<std::string>{"B1"});
    // Opening a folder reads it afresh, without duplicates.
    AddFolder(b, "B0");
    fmMain->UserMenuClick(itemB);
    EXPECT_EQ(Captions(itemB), (std::vector<std::string>{"B0", "B1"}));
    fmMain->UserMenuClick(itemB);
    EXPECT_EQ(Captions(itemB), (std::vector<std::string>{"B0", "B1"}));

    EXPECT_TRUE(fmMain->miExplorer->Enabled());
    EXPECT_EQ(fmMain->miHome->Enabled(), dm->UserHomeId() != 0);
    EXPECT_TRUE(fmMain->miTableAssistant->Enabled());
    EXPECT_TRUE(fmMain->miRegistry->Enabled()); // SYSDBA administers
    EXPECT_FALSE(fmMain->miToggle->Visible());

    // A second showing does nothing.
    fmMain->Hide();
    fmMain->Show();
    Application().ProcessMessages();
    EXPECT_EQ(Captions(fmMain->MainMenu->Items()).size(), top.size());

    EXPECT_TRUE(orv::testing::SaveShot(fmMain->Widget(), "ovm-main-window.png"));
}

TEST_F(OvmStartUpTest, StartUpRegistersTheAccountViews)
{
    StartAndShow();
    ASSERT_NE(fmMain, nullptr);
    script::TEvalObjVMT* page = script::FindEvalClass("SysFrameAccount");
    script::TEvalObjVMT* detail = script::FindEvalClass("SysFrameAccountDetail");
    ASSERT_NE(page, nullptr);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(page->NativeClass, accounting::TfrAccountFrame::StaticClass());
    EXPECT_EQ(detail->NativeClass, accounting::TfrAccountDetail::StaticClass());
    script::TEvalObjVMT* window = script::FindEvalClass("Detail");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->NativeClass, accounting::TfmDetail::StaticClass());
}

// The report engine is plugged in: stored "Report" designs are database
// reports on the session's database, and the script class exists.
TEST_F(OvmStartUpTest, StartUpPlugsInTheReportEngine)
{
    StartAndShow();
    ASSERT_NE(fmMain, nullptr);
    EXPECT_NE(ShellServices().Reports, nullptr);
    EXPECT_EQ(fmMain->frDesigner, reports::designer::DesignerComponent());
    EXPECT_NE(fmMain->frDesigner, nullptr);
    EXPECT_EQ(reports::ReportDatabase(), dm->DB.get());
    EXPECT_EQ(reports::ReportTableSet(), &dm->TableSet());
    // "%" fields of generated band SQL take the object's title in the
    // session's language.
    ASSERT_TRUE(reports::ReportTitleSelect());
    EXPECT_EQ(reports::ReportTitleSelect()("D.CLIENT"), dm->ObjTitleSelect("D.CLIENT", std::string()));
    EXPECT_NE(script::FindEvalClass("Report"), nullptr);
    std::unique_ptr<reports::TfrReport> report(reports::ReportClass()());
    EXPECT_NE(dynamic_cast<reports::TfrIBReport*>(report.get()), nullptr);
}

TEST_F(OvmStartUpTest, MemoCellsOfGridsAreEditedInTheTextEditorWithoutPosting)
{
    Exec("create table NOTES (ID integer not null primary key, BODY blob sub_type text)");
    Exec("insert into NOTES values (1, 'first')");
    StartAndShow();
    platform::db::TIBTransaction tr(dm->DB.get());
    platform::data::TIBDataSet notes;
    notes.SetDatabase(dm->DB.get());
    notes.SetTransaction(&tr);
    notes.SelectSQL().SetText("select ID, BODY from NOTES");
    notes.ModifySQL().SetText("update NOTES set BODY = :BODY where ID = :OLD_ID");
    platform::data::TDataSource source;
    source.SetDataSet(&notes);
    platform::grid::TDBGrid grid(nullptr);
    platform::grid::TColumn* body = grid.Columns()->Add();
    body->SetFieldName("BODY");
    body->SetButtonStyle(platform::grid::ebsEllipsis);
    grid.SetDataSource(&source);
    notes.Open();

    std::string caption;
    TCustomForm::AnswerModal([&](TCustomForm& form) {
        caption = form.Caption();
        auto& editor = dynamic_cast<reports::TEditorForm&>(form);
        EXPECT_EQ("first\r\n", editor.M1->Lines()->List().Text());
        editor.M1->Lines()->SetText("first\r\nsecond");
        editor.Button1->Click();
    });
    grid.EditButtonDown(body);
    EXPECT_EQ(0, TCustomForm::PendingModalAnswers());
    EXPECT_EQ("Text Editor", caption);
    EXPECT_EQ(platform::data::TDataSetState::dsEdit, notes.State()) << "not posted";
    EXPECT_EQ("first\r\nsecond\r\n", notes.FieldByName("BODY").AsString());
    notes.Cancel();
    notes.Close();
    tr.Commit();
}

TEST_F(OvmStartUpTest, WindowMenuListsAndRaisesOpenBaseForms)
{
    StartAndShow();
    HideOtherWorkingWindows();
    auto* window = Application().CreateForm<TWorkWindow>();
    window->Show();
    TTabControl* tabs = fmMain->tcWin;
    ASSERT_EQ(tabs->Tabs()->Count(), 1);
    EXPECT_EQ(tabs->Tabs()->List()[0], "Work window");

    fmMain->imWindow->Click(); // the menu opens
    ASSERT_EQ(fmMain->imWindow->Count(), 4);
    EXPECT_EQ(fmMain->imWindow->Items(2)->Caption(), "-");
    EXPECT_EQ(fmMain->imWindow->Items(3)->Caption(), "Work window");
    EXPECT_TRUE(fmMain->miMinimizeAll->Enabled());
    window->SetWindowState(wsMinimized);
    fmMain->imWindow->Items(3)->Click();
    EXPECT_EQ(window->WindowState(), wsNormal);
    EXPECT_TRUE(window->Visible());

    window->SetCaption("Renamed");
    EXPECT_EQ(tabs->Tabs()->List()[0], "Renamed");
    window->Close();
    EXPECT_EQ(tabs->Tabs()->Count(), 0);
    fmMain->imWindow->Click();
    EXPECT_EQ(fmMain->imWindow->Count(), 2);
    EXPECT_FALSE(fmMain->miMinimizeAll->Enabled());
    delete window;
}

TEST_F(OvmStartUpTest, CancelledLoginEndsSilently)
{
    TCustomForm::AnswerModal([](TCustomForm& form) { static_cast<TfmLogin&>(form).btCancel->Click(); });
    app::TOvmOptions options;
    options.DataFolder = Folder();
    EXPECT_THROW(app::StartOvm(options), platform::base::EAbort);
    EXPECT_EQ(TDialogService::Shown().size(), 0u);
    app::StopOvm();
}

// Scripts run by the program read its keyboard for the step and break keys
// (until the main window turns that off), and no longer once it has ended.
TEST_F(OvmStartUpTest, TheProgramReadsTheBreakKeysOfItsScripts)
{
    TCustomForm::AnswerModal([](TCustomForm& form) { static_cast<TfmLogin&>(form).btCancel->Click(); });
    app::TOvmOptions options;
    options.DataFolder = Folder();
    EXPECT_THROW(app::StartOvm(options), platform::base::EAbort);
    EXPECT_EQ(script::EvalPollKeys, &script::PollBreakKeys);
    app::StopOvm();
    EXPECT_EQ(script::EvalPollKeys, nullptr);
}

TEST_F(OvmStartUpTest, ProgramCheckRunsHeadlessAndExitsCleanly)
{
    // The program itself: log in, run the start-up, close the main window.
    // The program keeps its registry under the configuration folder: the
    // test's own, not the user's.
    const std::string command = "XDG_CONFIG_HOME='" + Folder() + "/config' QT_QPA_PLATFORM=offscreen '" +
                                ORV_OVM_PROGRAM + "' --check '" + DatabasePath() + "' > check.log 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::FILE* log = std::fopen("check.log", "r");
    ASSERT_NE(log, nullptr);
    std::string text(4096, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), log));
    std::fclose(log);
    EXPECT_NE(text.find("start-up check passed"), std::string::npos) << text;
    // The installer's queue went in through the data manager.
    EXPECT_EQ(text.find("stay queued"), std::string::npos) << text;
    EXPECT_EQ(Value("select count(*) from KSN$VAR where VarName = 'Install_XML_Data'"), "0");
}

TEST(OvmArgumentsTest, OnlyTheCheckIsTheProgramsOwnTheRestIsLeftToScripts)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> args;
        bool check;
        const char* database;
    };
    const Case cases[] = {
        {"none", {}, false, ""},
        {"check alone", {"--check"}, true, ""},
        {"check with a database", {"--check", "db.fdb"}, true, "db.fdb"},
        {"arguments for scripts", {"report.xml", "--period=2024", "-x"}, false, ""},
        {"check among them", {"report.xml", "--check", "db.fdb", "--period=2024"}, true, "db.fdb"},
        {"check before a switch", {"--check", "--period=2024"}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<const char*> argv{"ovm"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const app::TOvmOptions options = app::ParseOvmArguments(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(c.check, options.Check);
        EXPECT_EQ(c.database, options.CheckDatabase);
    }
}

TEST_F(OvmStartUpTest, ArgumentsForScriptsDoNotStopTheProgram)
{
    const std::string command = "XDG_CONFIG_HOME='" + Folder() + "/config' QT_QPA_PLATFORM=offscreen '" +
                                ORV_OVM_PROGRAM + "' --check '" + DatabasePath() +
                                "' report.xml --period=2024 > arguments.log 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::FILE* log = std::fopen("arguments.log", "r");
    ASSERT_NE(log, nullptr);
    std::string text(4096, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), log));
    std::fclose(log);
    EXPECT_NE(text.find("start-up check passed"), std::string::npos) << text;
}

// ------------------------------------------------------------ install queue

namespace {

// A data manager that records what it is asked to do; a file whose name
// holds "broken" fails half-way through its import.
class TRecordingDataManager : public IDataManager
{
public:
    std::vector<std::string>* Log;
    explicit TRecordingDataManager(std::vector<std::string>* log) : Log(log) {}
    void RegisterSection(const std::string& name, int pass, TSectionHandler) override
    {
        Log->push_back("section " + name + " " + std::to_string(pass));
    }
    void OpenDataFile(const std::string& path) override
    {
        m_path = path;
        Log->push_back("open " + path.substr(path.rfind('\\') + 1));
    }
    bool ImportData(bool processMessages) override
    {
        if (m_path.find("broken") != std::string::npos)
            throw platform::base::Exception("The data file is damaged");
        Log->push_back(processMessages ? "import (script)" : "import");
        // "warns": the import noted something in the log.
        return m_path.find("warns") != std::string::npos;
    }
    bool ImportForScript() override
    {
        Log->push_back("import (script, trusted)");
        return false;
    }
    // "refuses": the database refused two objects' rows of the file.
    int RefusedObjects() override { return m_path.find("refuses") != std::string::npos ? 2 : 0; }
    void CloseDataFile() override { Log->push_back("close"); }
    std::string UnsavedFile() override { return {}; }
    bool WindowExists() override { return false; }
    void ShowWindow() override {}

private:
    std::string m_path;
};

} // namespace

class InstallQueueTest : public OvmStartUpTest
{
protected:
    void Queue(int number, const std::string& name)
    {
        std::string quoted;
        for (char c : name)
            quoted += c == '\'' ? std::string("''") : std::string(1, c);
        Exec("insert into KSN$VAR (OwnerID, KeyID, VarName, xType, Number, xData) values (0, 0, "
             "'Install_XML_Data', 'C', " + std::to_string(number) + ", '" + quoted + "')");
    }
    std::string Queued()
    {
        return Value("select list(xData, '|') from (select xData from KSN$VAR where VarName = "
                     "'Install_XML_Data' order by Number)");
    }
    void Start()
    {
        ShellServices().DataManager = std::make_unique<TRecordingDataManager>(&log);
        StartAndShow();
    }
    std::vector<std::string> Opened() const
    {
        std::vector<std::string> opened;
        for (const std::string& line : log)
            if (line.rfind("open ", 0) == 0)
                opened.push_back(line.substr(5));
        return opened;
    }
    // The queue holds just these names, in this order, as a new start
    // reads it.
    void Requeue(std::initializer_list<const char*> names)
    {
        Exec("delete from KSN$VAR where VarName = 'Install_XML_Data'");
        int number = 0;
        for (const char* name : names)
            Queue(number++, name);
        dm->trRead->Commit();
        dm->trRead->StartTransaction();
    }
    // Queued entries that stop the import ("broken.xml" must exist), and
    // what the error says.
    struct TFailingEntry
    {
        const char* name;
        const char* file;
        const char* error;
    };
    static constexpr TFailingEntry FailingEntries[] = {
        {"import fails half-way", "broken.xml", "The data file is damaged"},
        {"file missing", "absent.xml", "Unable to open file"},
        {"name leaves the folder", "../secret.xml", "leaves the DataBase folder"},
        {"absolute name", "/etc/secret.xml", "leaves the DataBase folder"},
    };
    void QueueAPartlyRefusedFile();
    std::vector<std::string> log;
};

TEST_F(InstallQueueTest, QueuedFilesAreImportedOnceAndTheirRowsDeleted)
{
    // The installer queued "Default.xml" as number 0.
    Queue(2, "O'Brien.xml");
    WriteFile("DataBase/Default.xml", "<x/>");
    WriteFile("DataBase/O'Brien.xml", "<x/>");
    Start();
    EXPECT_EQ(Opened(), (std::vector<std::string>{"Default.xml", "O'Brien.xml"}));
    EXPECT_EQ(Queued(), "");
    // The sections were registered before the import, in their pass order.
    ASSERT_GE(log.size(), 9u);
    EXPECT_EQ(log[0], "section Tables Config 17");
    EXPECT_EQ(log[8], "section PROJECT 65");

    // A later start finds nothing queued.
    fmMain->ImportInstallData();
    EXPECT_EQ(Opened().size(), 2u);
}

TEST_F(InstallQueueTest, FailedOrUnsafeEntriesStayQueued)
{
    WriteFile("DataBase/Default.xml", "<x/>");
    WriteFile("DataBase/broken.xml", "<x/>");
    WriteFile("secret.xml", "<x/>");
    Exec("delete from KSN$VAR where VarName = 'Install_XML_Data'");
    Start();
    for (const TFailingEntry& c : FailingEntries) {
        SCOPED_TRACE(c.name);
        Requeue({"Default.xml", c.file, "Default.xml.later"});
        log.clear();
        try {
            fmMain->ImportInstallData();
            ADD_FAILURE() << "no error";
        } catch (const platform::base::Exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
        // What came before the failure is done and gone; the rest waits.
        EXPECT_EQ(Queued(), std::string(c.file) + "|Default.xml.later");
        const bool opened = std::string(c.file) == "broken.xml";
        EXPECT_EQ(Opened().size(), opened ? 2u : 1u);
        if (opened) {
            EXPECT_EQ(log.back(), "close");
        }
    }
}

TEST_F(InstallQueueTest, WithoutADataManagerTheQueueWaits)
{
    WriteFile("DataBase/Default.xml", "<x/>");
    WithoutDataManager = true;
    StartAndShow();
    EXPECT_EQ(Queued(), "Default.xml");
    ASSERT_FALSE(fmMain->StartUpNotes().empty());
    EXPECT_NE(fmMain->StartUpNotes()[0].find("data manager is not available"), std::string::npos);
    // Scripts cannot import either, and say why.
    EXPECT_FALSE(fmMain->ScriptImport(FolderName() + "/no-such.xml"));
    EXPECT_THROW(fmMain->ScriptImport(FolderName() + "/DataBase/Default.xml"), platform::base::Exception);
}

// Files whose objects were partly refused leave the queue like the files
// around them, stay on disk, and one box names them all.
TEST_F(InstallQueueTest, PartlyRefusedFilesLeaveTheQueueAndAreNamedTogether)
{
    for (const char* name : {"Default.xml", "a-refuses.xml", "b-refuses.xml", "later.xml"})
        WriteFile(std::string("DataBase/") + name, "<x/>");
    Queue(1, "a-refuses.xml");
    Queue(2, "b-refuses.xml");
    Queue(3, "later.xml");
    Start();
    EXPECT_EQ(Opened(), (std::vector<std::string>{"Default.xml", "a-refuses.xml", "b-refuses.xml", "later.xml"}));
    EXPECT_EQ(Queued(), "");
    for (const char* name : {"a-refuses.xml", "b-refuses.xml"})
        EXPECT_TRUE(std::filesystem::exists(Folder() + "/DataBase/" + name)) << name;
    // (Nothing was really imported: the missing script class says so after.)
    ASSERT_GE(TDialogService::Shown().size(), 1u);
    const std::string told = TDialogService::Shown()[0].text;
    for (size_t i = 1; i < TDialogService::Shown().size(); ++i) {
        const std::string& other = TDialogService::Shown()[i].text;
        EXPECT_EQ(other.find("refused"), std::string::npos) << other;
    }
    for (const char* name : {"a-refuses.xml", "b-refuses.xml"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(told.find(std::string("DataBase/") + name + "\" was imported without 2 object(s)"),
                  std::string::npos)
            << told;
    }
    EXPECT_NE(told.find("These files stay in the DataBase folder and can be imported again from the data manager"),
              std::string::npos)
        << told;
    EXPECT_EQ(told.find("queued"), std::string::npos) << told;
    ASSERT_EQ(fmMain->StartUpNotes().size(), 1u);
    EXPECT_EQ(fmMain->StartUpNotes()[0], told);
}

// A file whose rows were refused is named even when a file after it
// cannot be imported: the refusal first, then the failure as ever.
TEST_F(InstallQueueTest, RefusedFilesAreNamedEvenWhenALaterFileFails)
{
    for (const char* name : {"Default.xml", "a-refuses.xml", "broken.xml"})
        WriteFile(std::string("DataBase/") + name, "<x/>");
    Exec("delete from KSN$VAR where VarName = 'Install_XML_Data'");
    Start();
    for (const TFailingEntry& c : FailingEntries) {
        SCOPED_TRACE(c.name);
        Requeue({"Default.xml", "a-refuses.xml", c.file});
        TDialogService::Reset();
        const size_t notesBefore = fmMain->StartUpNotes().size();
        try {
            fmMain->ImportInstallData();
            ADD_FAILURE() << "no error";
        } catch (const platform::base::Exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
        EXPECT_EQ(Queued(), c.file);
        ASSERT_EQ(TDialogService::Shown().size(), 1u);
        const std::string told = TDialogService::Shown()[0].text;
        EXPECT_NE(told.find("DataBase/a-refuses.xml\" was imported without 2 object(s)"), std::string::npos) << told;
        EXPECT_NE(told.find("The file stays in the DataBase folder"), std::string::npos) << told;
        ASSERT_EQ(fmMain->StartUpNotes().size(), notesBefore + 1);
        EXPECT_EQ(fmMain->StartUpNotes().back(), told);
    }
}

// A script is told whether the file was there and imported; warnings of
// the import are for the data manager's log.
TEST_F(InstallQueueTest, ScriptImportIsTrueOnceTheFileWasImported)
{
    WriteFile("DataBase/Default.xml", "<x/>");
    WriteFile("warns.xml", "<x/>");
    Start();
    log.clear();
    EXPECT_FALSE(fmMain->ScriptImport(FolderName() + "/no-such.xml"));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(fmMain->ScriptImport(FolderName() + "/warns.xml"));
    EXPECT_EQ(log, (std::vector<std::string>{"open " + FolderName() + "/warns.xml", "import (script, trusted)", "close"}));
}

// A script's import uses the data manager's one file: a file the person
// is building there with unsaved changes is kept and nothing is imported;
// once saved, or with a clean file open, the script imports as ever.
TEST_F(InstallQueueTest, ScriptImportKeepsTheDataManagersUnsavedFile)
{
    WriteFile("DataBase/Default.xml", "<x/>");
    StartAndShow();
    const int folder = AddObject(0, true, "Goods");
    const std::string building = FolderName() + "/building.xml";
    config::TfmDataMan& window = config::DataManagerForm();
    window.OpenFile(FolderName() + "/other.xml");
    window.Manager().ExportData(folder);
    window.Save();
    window.CloseFile();
    window.OpenFile(building);
    // A new, empty file holds nothing to lose.
    EXPECT_TRUE(fmMain->ScriptImport(FolderName() + "/other.xml"));
    window.OpenFile(building);
    window.Manager().ExportData(folder);
    try {
        fmMain->ScriptImport(FolderName() + "/other.xml");
        ADD_FAILURE() << "no error";
    } catch (const platform::base::Exception& e) {
        EXPECT_EQ(std::string(e.what()), "The data manager holds unsaved changes to \"" + building +
                                             "\": save or close it before a script imports");
    }
    EXPECT_EQ(window.Manager().File().FileName(), building);
    EXPECT_TRUE(window.Manager().File().HasUnsavedChanges());
    window.Save();
    EXPECT_TRUE(fmMain->ScriptImport(FolderName() + "/other.xml"));
    // Read back and left as read, the file is clean too.
    window.OpenFile(building);
    EXPECT_TRUE(fmMain->ScriptImport(FolderName() + "/other.xml"));
}

// A text file queued by a package (its "XML File=" naming the ini file)
// is refused by the real data manager and waits for the next start.
TEST_F(InstallQueueTest, AQueuedTextFileIsRefusedAndStaysQueued)
{
    WriteFile("DataBase/Default.xml", "[DataBase]\r\nTitle=Orvenda\r\n");
    StartAndShow();
    ASSERT_EQ(TDialogService::Shown().size(), 1u);
    EXPECT_NE(TDialogService::Shown()[0].text.find("no root element"), std::string::npos)
        << TDialogService::Shown()[0].text;
    EXPECT_EQ(Queued(), "Default.xml");
}

// A started program exported its one item to "DataBase/whole.xml"; queued
// behind the installer's file: "refused.xml", whose item's name is too long
// for its column, then "later.xml", the item as it is.
void InstallQueueTest::QueueAPartlyRefusedFile()
{
    Exec("create table QITEMS (ID integer not null, GID integer, NAME varchar(40))");
    Exec("insert into KSN$TABLE (TableName, FIELD_ID, FIELD_GID) values ('QITEMS', 'ID', 'GID')");
    Exec("insert into KSN$TableMaster (NAME, TableName) values ('QGOODS', 'QITEMS')");
    Exec("insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, TableName, ViewGUID) values "
         "(9910, 0, 'QGOODS', 'QITEMS', '{qgoods}')");
    const int folder = AddObject(0, true, "Goods");
    Exec("update KSN$GROUP set ViewID = 9910 where ID = " + std::to_string(folder));
    const int item = AddObject(folder, false, "Apple");
    Exec("insert into QITEMS (ID, GID, NAME) values (" + std::to_string(item) + ", " + std::to_string(folder) +
         ", 'a')");
    StartAndShow();
    ASSERT_EQ(Queued(), "");
    {
        config::TfmDataMan& window = config::DataManagerForm();
        window.OpenFile(FolderName() + "/DataBase/whole.xml");
        window.Manager().ExportData(folder);
        window.Save();
        window.CloseFile();
    }
    const std::string whole = platform::base::ReadFileToString(Folder() + "/DataBase/whole.xml");
    std::string refused = whole;
    const std::string name = "NAME=\"a\"";
    ASSERT_NE(refused.find(name), std::string::npos) << refused;
    refused.replace(refused.find(name), name.size(), "NAME=\"" + std::string(50, 'x') + "\"");
    WriteFile("DataBase/refused.xml", refused);
    WriteFile("DataBase/later.xml", whole);
    // The files' item is newer than this database's, so it is written.
    Exec("update KSN$OBJ set USDATE = '2020-01-01' where ID = " + std::to_string(item));
    Queue(1, "refused.xml");
    Queue(2, "later.xml");
}

// The real data manager imports a queued file whose object the database
// refuses: the rest is committed, the person is told which file and how
// many objects, and the file leaves the queue like a file imported whole,
// so a later start does not import it again over edits made since.
TEST_F(InstallQueueTest, AFileWithRefusedRowsLeavesTheQueueAndIsNotImportedAgain)
{
    ASSERT_NO_FATAL_FAILURE(QueueAPartlyRefusedFile());
    app::StopOvm();

    StartAndShow();
    EXPECT_EQ(Queued(), "");
    EXPECT_TRUE(std::filesystem::exists(Folder() + "/DataBase/refused.xml"));
    ASSERT_EQ(TDialogService::Shown().size(), 1u);
    const std::string told = TDialogService::Shown()[0].text;
    EXPECT_NE(told.find("refused.xml\" was imported without 1 object(s)"), std::string::npos) << told;
    EXPECT_NE(told.find("can be imported again from the data manager once mended"), std::string::npos) << told;
    EXPECT_EQ(told.find("later.xml"), std::string::npos) << told;
    EXPECT_EQ(Value("select NAME from QITEMS"), "a");
    // The data manager shows its log with the objects and why.
    ASSERT_NE(config::DataManagerWindow(), nullptr);
    EXPECT_TRUE(config::DataManagerWindow()->Visible());
    EXPECT_NE(config::DataManagerWindow()->Log()->Lines()->Text().find("table QITEMS, column NAME"),
              std::string::npos);
    // The start-up went on past the queue.
    EXPECT_NE(fmMain->MainEvaluator(), nullptr);
    EXPECT_TRUE(fmMain->miExplorer->Enabled());
    app::StopOvm();

    // The next start imports nothing again: an edit made since stays.
    Exec("update QITEMS set NAME = 'edited'");
    TDialogService::Reset();
    StartAndShow();
    EXPECT_EQ(Queued(), "");
    EXPECT_EQ(TDialogService::Shown().size(), 0u) << TDialogService::Shown()[0].text;
    EXPECT_EQ(Value("select NAME from QITEMS"), "edited");
}

// The program's start-up check fails on a queued file the database partly
// refused, naming the file and how many objects were left out; the files
// around it are no failure.
TEST_F(InstallQueueTest, ProgramCheckFailsNamingAPartlyRefusedFile)
{
    ASSERT_NO_FATAL_FAILURE(QueueAPartlyRefusedFile());
    app::StopOvm();
    const std::string logFile = Folder() + "/check.log";
    const std::string command = "XDG_CONFIG_HOME='" + Folder() + "/config' QT_QPA_PLATFORM=offscreen '" +
                                ORV_OVM_PROGRAM + "' --check '" + DatabasePath() + "' > '" + logFile + "' 2>&1";
    const int status = std::system(command.c_str());
    const std::string said = platform::base::ReadFileToString(logFile);
    ASSERT_TRUE(WIFEXITED(status)) << "the program did not end by itself: " << said;
    EXPECT_EQ(1, WEXITSTATUS(status)) << said;
    EXPECT_NE(said.find("ovm: the queued data file \""), std::string::npos) << said;
    EXPECT_NE(said.find("/DataBase/refused.xml\" was imported without 1 object(s)\n"), std::string::npos) << said;
    EXPECT_EQ(said.find("later.xml"), std::string::npos) << said;
    EXPECT_NE(said.find("start-up check failed"), std::string::npos) << said;
    EXPECT_EQ(Queued(), "");
}

TEST_F(InstallQueueTest, ProgramFindsItsDataFolderWhereverItIsStarted)
{
    // The program runs in an empty folder; its data folder is named, or is
    // the default one under the home folder, or lacks the queued file.
    namespace fs = std::filesystem;
    const std::string elsewhere = Folder() + "/elsewhere", emptyData = Folder() + "/empty-data";
    const std::string home = Folder() + "/home", bareHome = Folder() + "/bare-home";
    for (const std::string& folder : {elsewhere, emptyData + "/DataBase", home + "/.local/share", bareHome})
        fs::create_directories(folder);
    fs::create_directory_symlink(Folder(), home + "/.local/share/orvenda");
    struct Case
    {
        const char* name;
        std::string named; // ORV_DATA_DIR; empty: not set
        std::string home;
        int exitCode;
        const char* said;
        const char* queued;
    };
    const Case cases[] = {
        {"named by ORV_DATA_DIR", Folder(), bareHome, 0, "start-up check passed", ""},
        {"the default data folder", "", home, 0, "start-up check passed", ""},
        {"a data folder without the queued file", emptyData, bareHome, 1, "Unable to open file", "Default.xml"},
    };
    const std::string logFile = Folder() + "/check.log";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("delete from KSN$VAR where VarName = 'Install_XML_Data'");
        Queue(0, "Default.xml");
        const std::string command = "cd '" + elsewhere + "' && env -u ORV_DATA_DIR " +
                                    (c.named.empty() ? std::string() : "ORV_DATA_DIR='" + c.named + "' ") +
                                    "HOME='" + c.home + "' XDG_CONFIG_HOME='" + Folder() +
                                    "/config' QT_QPA_PLATFORM=offscreen '" + ORV_OVM_PROGRAM + "' --check '" +
                                    DatabasePath() + "' > '" + logFile + "' 2>&1";
        const int status = std::system(command.c_str());
        const std::string said = platform::base::ReadFileToString(logFile);
        ASSERT_TRUE(WIFEXITED(status)) << "the program did not end by itself: " << said;
        EXPECT_EQ(c.exitCode, WEXITSTATUS(status)) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(Queued(), c.queued);
    }
}

// ------------------------------------------------------------ service slots

namespace {

// Report hooks and a calendar that note their calls.
class TNotingReports : public IReportHooks
{
public:
    explicit TNotingReports(std::vector<std::string>* log) : m_log(log) {}
    platform::component::TComponent* CreateDesignerComponent(platform::component::TComponent* owner) override
    {
        m_log->push_back("designer component");
        auto* component = new platform::component::TComponent(owner);
        component->SetName("frDesigner");
        return component;
    }
    void InitBandTypeNames() override { m_log->push_back("band names"); }
    void InitReportDesigner() override { m_log->push_back("report designer"); }
    void SetReportTableSet(TTableSet* tableSet) override
    {
        m_log->push_back(tableSet == &dm->TableSet() ? "table set" : "other table set");
    }
    void SetReportDatabase(platform::db::TIBDatabase* database) override
    {
        m_log->push_back(database == dm->DB.get() ? "database" : "other database");
    }
    void DoneReportDesigner() override { m_log->push_back("done designer"); }
    void DoneReportEngine() override { m_log->push_back("done engine"); }

private:
    std::vector<std::string>* m_log;
};

class TNotingCalendar : public ICalendar
{
public:
    explicit TNotingCalendar(std::vector<std::string>* log) : m_log(log) {}
    void AddLedger(const std::string& title, int id) override
    {
        m_log->push_back("ledger " + title);
        m_ids.push_back(id);
    }
    bool SelectLedger(int id) override
    {
        m_log->push_back("select " + std::to_string(id));
        return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end();
    }
    platform::base::TDateTime Date() override { return 0; }
    void SetDate(platform::base::TDateTime) override {}
    bool Execute() override { return false; }
    int SelectedLedger() override { return 0; }

private:
    std::vector<std::string>* m_log;
    std::vector<int> m_ids;
};

} // namespace

TEST_F(OvmStartUpTest, FirstShowCallsTheRegisteredSubsystemsInOrder)
{
    std::vector<std::string> log;
    ShellServices().Reports = std::make_unique<TNotingReports>(&log);
    ShellServices().Calendar = std::make_unique<TNotingCalendar>(&log);
    StartAndShow();
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 5),
              (std::vector<std::string>{"designer component", "band names", "report designer", "table set",
                                        "database"}));
    ASSERT_NE(fmMain->frDesigner, nullptr);
    EXPECT_EQ(fmMain->frDesigner->Owner(), fmMain);
    EXPECT_EQ(DesignerMenuItems.ToggleFormUnit, fmMain->miToggle);

    // Every ledger of the session language reaches the calendar; the first
    // by title is current.
    const int ledgers = std::stoi(Value("select count(*) from VL_REFLECTION where LangID = " +
                                        std::to_string(dm->Lang().ID())));
    int added = 0;
    for (const std::string& line : log)
        added += line.rfind("ledger ", 0) == 0;
    EXPECT_EQ(added, ledgers);
    if (ledgers > 0)
        EXPECT_NE(dm->ReflectionId(), 0);
    else
        EXPECT_EQ(dm->ReflectionId(), 0);
}

// The program takes the end signals before its first connection, so the
// database engine, which sets its own handler on that connection, hands them
// on to the program.
class EndRequestTest : public OvmStartUpTest
{
protected:
    void SetUp() override
    {
        platform::db::LeaveEndSignalsToProgram();
        Application().SetEndOnSystemRequests(true);
        OvmStartUpTest::SetUp();
    }
    void TearDown() override
    {
        OvmStartUpTest::TearDown();
        Application().SetEndOnSystemRequests(false);
    }
};

TEST_F(EndRequestTest, PlainKillEndsTheProgramAsClosingTheMainWindowDoes)
{
    // The signal ends the process, so the program runs in one of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::vector<std::string> log;
            ShellServices().Reports = std::make_unique<TNotingReports>(&log);
            StartAndShow();
            log.clear();
            raise(SIGTERM);
            // The request waits for the message loop (a guard, not a clock).
            for (int turn = 0; turn < 100 && !Application().Terminated(); ++turn)
                Application().ProcessMessages();
            std::string said;
            if (!Application().Terminated() || fmMain->Visible())
                said += "the main window is still open; ";
            if (log != std::vector<std::string>{"done designer", "done engine"})
                said += "the main window's close did not run; ";
            // The engine is still there for the close, which closes the
            // connection.
            try {
                platform::db::TIBSQL q(dm->DB.get(), dm->trRead.get());
                q.SetSQL("select 1 from RDB$DATABASE");
                q.ExecQuery();
            } catch (const std::exception& e) {
                said += std::string("the database was gone: ") + e.what() + "; ";
            }
            TearDown();
            if (dm)
                said += "the session stayed; ";
            std::fprintf(stderr, "%s", said.empty() ? "ended cleanly" : said.c_str());
            std::exit(said.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "ended cleanly");
}

// An end signal while a dialog is up: one that holds nothing typed (the
// About box) gives way as by its Cancel, one with a title typed holds the
// request until its OK; either way the program then ends as its main
// window's close ends it, and nothing waits for a second signal.
TEST_F(EndRequestTest, AnEndSignalWithADialogOpenEndsTheProgramOnceTheDialogGoes)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "a dialog with a title typed" : "the About box");
        EXPECT_EXIT(
            {
                StartAndShow();
                std::string said;
                TForm dialog(nullptr);
                auto* title = new TEdit(&dialog);
                title->SetParent(&dialog);
                TCustomForm::AnswerModal([&](TCustomForm& f) {
                    if (typed)
                        QTest::keyClicks(title->Widget(), "Spare parts");
                    raise(SIGTERM);
                    // The request waits for the message loop (a guard, not a clock).
                    for (int turn = 0; turn < 100 && f.ModalResult() == mrNone && !Application().EndHeld(); ++turn)
                        Application().ProcessMessages();
                    if (typed && f.ModalResult() != mrNone)
                        said += "the dialog with typing gave way; ";
                    if (!typed && f.ModalResult() != mrCancel)
                        said += "the About box held the request; ";
                    if (Application().Terminated())
                        said += "the program ended under the dialog; ";
                    if (typed)
                        f.SetModalResult(mrOk);
                });
                if (typed)
                    dialog.ShowModal();
                else
                    TfmAbout::Execute(ReadAboutInfo(*dm));
                if (typed && title->Text() != "Spare parts")
                    said += "the typed title was lost; ";
                for (int turn = 0; turn < 100 && !Application().Terminated(); ++turn)
                    Application().ProcessMessages();
                if (!Application().Terminated() || fmMain->Visible())
                    said += "the main window is still open; ";
                TearDown();
                std::fprintf(stderr, "%s", said.empty() ? "ended cleanly" : said.c_str());
                std::exit(said.empty() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "ended cleanly");
    }
}

TEST_F(OvmStartUpTest, UntitledDatabaseKeepsThePlainCaption)
{
    Exec("update KSN$DATABASE set TITLE = null");
    StartAndShow();
    EXPECT_EQ(fmMain->Caption(), "Orvenda");
}

TEST_F(OvmStartUpTest, MinimizeAllHidesWindowsThatWaitForAChild)
{
    StartAndShow();
    HideOtherWorkingWindows();
    auto* waiting = Application().CreateForm<TWorkWindow>();
    auto* free = Application().CreateForm<TWorkWindow>();
    waiting->Show();
    free->Show();
    waiting->SetEnabled(false);
    fmMain->MinimizeAll();
    EXPECT_FALSE(waiting->Visible());
    EXPECT_EQ(free->WindowState(), wsMinimized);
    // The next window is the first enabled, visible one: restored and shown.
    fmMain->NextWindow();
    EXPECT_EQ(free->WindowState(), wsNormal);
    delete waiting;
    delete free;
}

namespace {

// A calendar whose modal run answers OK with a fixed ledger and date.
class TAnsweringCalendar : public ICalendar
{
public:
    void AddLedger(const std::string&, int) override {}
    bool SelectLedger(int) override { return true; }
    platform::base::TDateTime Date() override { return m_date; }
    void SetDate(platform::base::TDateTime date) override { m_date = date; }
    bool Execute() override
    {
        m_date = 45000;
        return Ok;
    }
    int SelectedLedger() override { return 77; }
    bool Ok = true;

private:
    platform::base::TDateTime m_date = 0;
};

} // namespace

TEST_F(OvmStartUpTest, CalendarSetsTheWorkDateAndLedgerOnOk)
{
    auto calendar = std::make_unique<TAnsweringCalendar>();
    TAnsweringCalendar* answer = calendar.get();
    ShellServices().Calendar = std::move(calendar);
    StartAndShow();
    answer->Ok = false;
    const platform::base::TDateTime today = dm->WorkDate();
    fmMain->CalendarClick();
    EXPECT_EQ(dm->WorkDate(), today);
    answer->Ok = true;
    fmMain->CalendarClick();
    EXPECT_EQ(dm->WorkDate(), 45000);
    EXPECT_EQ(dm->ReflectionId(), 77);
}

// Info > Calendar chosen with the mouse from the strip's menu (which makes
// the strip the active window) gives the chosen ledger to the explorer the
// user works in, as Alt+1 inside it does.
TEST_F(OvmStartUpTest, CalendarFromTheStripReachesTheExplorer)
{
    ShellServices().Calendar = std::make_unique<TAnsweringCalendar>();
    StartAndShow();
    objects::TfmExplorer* explorer = OpenExplorer();
    ASSERT_NE(nullptr, explorer);
    ASSERT_EQ(explorer, Screen().ActiveForm());
    Screen().SetActiveForm(fmMain);
    fmMain->miCalendar->Click();
    EXPECT_EQ(77, explorer->CurrentLedgerID);
    explorer->Close();
}

// The main menu's shortcuts are pressed in another working window, as a
// user does who never goes back to the main strip.
TEST_F(OvmStartUpTest, MainMenuShortcutsWorkFromAnotherWorkingWindow)
{
    ShellServices().Calendar = std::make_unique<TAnsweringCalendar>();
    StartAndShow();
    auto* window = Application().CreateForm<TWorkWindow>();
    auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        window->BringToFront();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), window->Widget());
        QTest::keyClick(window->Widget(), key, modifiers);
    };
    window->Show();

    press(Qt::Key_F9, Qt::NoModifier);
    auto* assistant = Shown<config::rules::TfmTableAssistant>();
    EXPECT_NE(nullptr, assistant) << "F9";
    press(Qt::Key_1, Qt::AltModifier);
    EXPECT_EQ(dm->WorkDate(), 45000) << "Alt+1 ran the calendar";
    press(Qt::Key_3, Qt::AltModifier);
    EXPECT_NE(nullptr, Shown<objects::TfmExplorer>()) << "Alt+3";

    // F11 and F12 belong to the class editor's time on screen.
    ShellServices().Designer->ShowDesigner();
    repository::designer::TfmOvEditor* editor = repository::designer::fmOvEditor();
    ASSERT_NE(nullptr, editor);
    editor->Show();
    ASSERT_TRUE(fmMain->miInspector->Visible());
    press(Qt::Key_F11, Qt::NoModifier);
    ASSERT_NE(nullptr, repository::designer::PropertyInspector());
    EXPECT_TRUE(repository::designer::PropertyInspector()->Visible()) << "F11";
    press(Qt::Key_F12, Qt::NoModifier);
    EXPECT_EQ(editor, Screen().FormList().front()) << "F12 brought the class editor forward";
    delete window;
    delete assistant; // it reads this test's session
}

// The debugger asks for its text in the find window the grids search with.
TEST_F(OvmStartUpTest, DebuggerFindsItsLinesThroughTheFindWindow)
{
    StartAndShow();
    script::TSystemEval* eval = script::MainEvaluator();
    ASSERT_NE(nullptr, eval);
    const TShiftState ctrl = 1u << ssCtrl;
    std::vector<std::string> asked;
    script::TfmEvalDebugger::AnswerStop([&](script::TfmEvalDebugger& d) {
        TCustomForm::AnswerModal([&](TCustomForm& form) {
            auto* find = dynamic_cast<objects::TfmFindLine*>(&form);
            ASSERT_NE(nullptr, find) << "the find window, not an input box";
            asked.push_back(find->Caption());
            find->cbFind->SetText(" B :=");
            find->btOk->Click();
        });
        d.ShortCutCommand('F', ctrl);
        EXPECT_EQ(1, d.liEvalText->ItemIndex());
        d.ShortCutCommand('L', ctrl);
        EXPECT_EQ(5, d.liEvalText->ItemIndex());
        d.ShortCutCommand('L', ctrl);
        ASSERT_FALSE(TDialogService::Shown().empty());
        EXPECT_EQ("String not found\rB :=", TDialogService::Shown().back().text);
        EXPECT_EQ(5, d.liEvalText->ItemIndex());
        d.ShortCutCommand(VK_ESCAPE, 0);
    });
    eval->StepRequest = true;
    std::string display;
    script::EvaluateText(*eval, "a := 1\r\nb := 2\r\nIF .T.\r\n   c := 3\r\nENDIF\r\nb := a + c", nullptr,
                         display);
    eval->StepRequest = false;
    EXPECT_EQ(std::vector<std::string>{"Find"}, asked);
    EXPECT_EQ(0, script::TfmEvalDebugger::PendingStopAnswers());
    // The text stays in the window's history for the next search.
    ASSERT_NE(nullptr, objects::FindLine());
    EXPECT_EQ("B :=", objects::FindLine()->History().at(0));
}

TEST_F(OvmStartUpTest, CommandWindowRunsOnTheMainEvaluator)
{
    StartAndShow();
    EXPECT_NE(script::fmEvalDebugger, nullptr);
    fmMain->miCommandWindow->Click();
    script::TfmEvalText* window = nullptr;
    for (TCustomForm* form : Screen().FormList())
        if (auto* text = dynamic_cast<script::TfmEvalText*>(form))
            window = text;
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Visible());
    delete window;
}

TEST_F(OvmStartUpTest, MsgBoxShowsAModalStopBoxThatTheScriptWaitsFor)
{
    StartAndShow();
    script::TSystemEval* eval = script::MainEvaluator();
    ASSERT_NE(nullptr, eval);
    const size_t before = TDialogService::Shown().size();
    TDialogService::AnswerMessage(mrOk);
    TDialogService::AnswerMessage(mrOk);
    std::string display;
    script::EvaluateText(*eval, "MSGBOX('Saved', 'Title')\r\nMSGBOX('Done')", nullptr, display);
    // Each box took its answer: the script stood still until it was closed.
    EXPECT_EQ(0, TDialogService::PendingAnswers());
    const std::vector<TDialogRecord>& shown = TDialogService::Shown();
    ASSERT_EQ(before + 2, shown.size());
    EXPECT_EQ(TDialogKind::Message, shown[before].kind);
    EXPECT_EQ("Title", shown[before].caption);
    EXPECT_EQ("Saved", shown[before].text);
    // Without a caption the box is titled with the program file's name.
    EXPECT_EQ("test_app", shown[before + 1].caption);
    EXPECT_EQ("Done", shown[before + 1].text);
}

// ------------------------------------------------------- shipped first start

TEST_F(OvmStartUpTest, FirstStartImportsTheShippedQueueOnce)
{
    // The installer queued the shipped Default.xml; the real data manager
    // imports it and the main evaluator's class arrives with it.
    EXPECT_EQ(Value("select list(xData) from KSN$VAR where VarName = 'Install_XML_Data'"), "Default.xml");
    StartAndShow();
    EXPECT_EQ(TDialogService::Shown().size(), 0u) << TDialogService::Shown()[0].text;
    EXPECT_TRUE(fmMain->Started());
    EXPECT_EQ(Value("select count(*) from KSN$VAR where VarName = 'Install_XML_Data'"), "0");
    EXPECT_EQ(Value("select count(distinct ID) from KSN$RPS_OBJ where UPPER(NAME) = 'SYSLIB'"), "1");
    EXPECT_TRUE(fmMain->StartUpNotes().empty());
    app::StopOvm();

    // A second start imports nothing again.
    const std::string stamp = Value("select count(*) from KSN$RPS_OBJ");
    StartAndShow();
    EXPECT_EQ(TDialogService::Shown().size(), 0u);
    EXPECT_EQ(Value("select count(*) from KSN$RPS_OBJ"), stamp);
    EXPECT_EQ(Value("select count(distinct ID) from KSN$RPS_OBJ where UPPER(NAME) = 'SYSLIB'"), "1");
}

// After the connect the debugger comes first and the calendar after it,
// both before the main window is first shown.
TEST_F(OvmStartUpTest, TheDebuggerIsCreatedBeforeTheCalendar)
{
    StartAndShow();
    ASSERT_NE(script::fmEvalDebugger, nullptr);
    ASSERT_NE(accounting::fmCalendar, nullptr);
    EXPECT_EQ(script::fmEvalDebugger->Owner(), &Application());
    EXPECT_EQ(accounting::fmCalendar->Owner(), &Application());
    EXPECT_LT(script::fmEvalDebugger->ComponentIndex(), accounting::fmCalendar->ComponentIndex());
}

TEST_F(OvmStartUpTest, StartUpCreatesTheCalendarAndListsTheLedgersInIt)
{
    auto object = [this](const std::string& title) {
        const std::string id = Value("select gen_id(gen_obj, 1) from RDB$DATABASE");
        Exec("insert into KSN$OBJ (ID, FG, LinkTo, GID) values (" + id + ", 0, 0, 0)");
        Exec("execute procedure KSN$UPDATE_TRANSLATE " + id + ", 0, '" + title + "'");
        return id;
    };
    const std::string currency = object("Currency");
    Exec("insert into KSN$CURRENCY (ID, GID) values (" + currency + ", 0)");
    for (const char* title : {"Main ledger", "Tax ledger"})
        Exec("insert into KSN$REFLECTION (ID, GID, Currency) values (" + object(title) + ", 0, " + currency + ")");
    const int ledgers = std::stoi(Value("select count(*) from VL_REFLECTION"));
    StartAndShow();
    ASSERT_NE(accounting::fmCalendar, nullptr);
    ASSERT_NE(ShellServices().Calendar, nullptr);
    const int listed = accounting::fmCalendar->liRef->Items()->Count();
    EXPECT_GT(listed, 0);
    EXPECT_LE(listed, ledgers);
    const int current = dm->ReflectionId();
    EXPECT_NE(current, 0);
    std::string title;
    accounting::fmCalendar->GetLedgerTitle(current, title);
    EXPECT_NE(title, "");

    // OK without a selected ledger applies the date and keeps the ledger.
    TCustomForm::AnswerModal([](TCustomForm& form) {
        auto& calendar = static_cast<accounting::TfmCalendar&>(form);
        calendar.liRef->SetItemIndex(-1);
        calendar.Calendar->SetDate(46000);
        calendar.btOK->Click();
    });
    fmMain->CalendarClick();
    EXPECT_EQ(dm->WorkDate(), 46000);
    EXPECT_EQ(dm->ReflectionId(), current);
    EXPECT_FALSE(accounting::fmCalendar->Visible());
}

TEST_F(OvmStartUpTest, GridExportsGoIntoTheDataManagersFileInOneBatch)
{
    StartAndShow();
    const std::string id = Value("select min(ID) from KSN$OBJ where FG=0 and GID<>0");
    ASSERT_NE("", id);
    config::TfmDataMan& window = config::DataManagerForm();
    window.OpenFile(Folder() + "/export.xml");
    objects::TFrameServices& sv = objects::FrameServices();
    ASSERT_TRUE(sv.HasDataFile && sv.HasDataFile());
    sv.BeginExport();
    sv.ExportObject(std::stoi(id));
    sv.EndExport();
    const std::string text = window.Manager().File().Document().SaveToString();
    EXPECT_NE(std::string::npos, text.find("<ID ID=\"" + id + "\"")) << text;
    // The batch is closed: another finish is unbalanced.
    EXPECT_THROW(window.FinishExportData(), platform::base::Exception);
    app::StopOvm();
    EXPECT_FALSE(sv.BeginExport);
}
