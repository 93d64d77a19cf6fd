#include "app/journeys/JourneyTest.h"

#include "app/OvmProgram.h"
#include "app/journeys/JourneyWidgets.h"
#include "app/journeys/WindowFrame.h"
#include "app/tests/OvmTestSupport.h"

#include "core/TfmMain.h"
#include "platform/base/Guid.h"
#include "platform/base/Text.h"
#include "platform/os/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/Form.h"

#include <QFileDialog>
#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTreeView>
#include <QPointer>
#include <QWidget>

#include <cstdlib>
#include <set>
#include <vector>

namespace orv::app::journeys {

namespace fs = std::filesystem;
using namespace orv::platform;

namespace {

// The files the run command copies from the repository into a data folder.
void LayOutDataFolder(const std::string& folder)
{
    const fs::path data = test::SourceFile("data");
    fs::create_directories(fs::path(folder) / "DataBase");
    fs::create_directories(fs::path(folder) / "help");
    for (const char* sub : {"DataBase", "help"})
        for (const fs::directory_entry& entry : fs::directory_iterator(data / sub))
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), fs::path(folder) / sub / entry.path().filename());
}

} // namespace

std::string TypedFileName(const QWidget& dialog, const std::string& path)
{
    const auto* picker = qobject_cast<const QFileDialog*>(&dialog);
    const std::string shown =
        (picker ? picker->directory().absolutePath().toStdString() : fs::current_path().string()) + "/";
    return path.starts_with(shown) ? path.substr(shown.size()) : path;
}

void JourneyTest::SetUp()
{
    // Windows, focus and shortcuts behave as on a desktop only on a real
    // X server with a window manager; ctest starts the journeys under Xvfb
    // with openbox.
    ASSERT_EQ("xcb", QGuiApplication::platformName().toStdString())
        << "the journeys run on an X server: ctest starts them under xvfb-run";
    m_data = std::make_unique<db::test::TTempFolder>();
    m_settings = std::make_unique<db::test::TTempFolder>();
    LayOutDataFolder(DataFolder());
    os::SetRegistryFileName(m_settings->File("registry"));
    // No desktop keyring of the person running the tests is touched.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("ORV_DATA_DIR", DataFolder().c_str(), 1);
    m_previousFolder = fs::current_path();
    fs::current_path(DataFolder());
    // The file dialogs open where a freshly started program's do, in the
    // current folder: Qt remembers for the process the folder of the last
    // one, the last journey's data folder, gone by now.
    QFileDialog().setDirectory(QString::fromStdString(DataFolder()));
    ui::TDialogService::Reset();
    ui::TCustomForm::ResetModalAnswers();
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_driver = std::make_unique<TDriver>(info ? info->name() : "journey");
    ASSERT_EQ("", m_driver->DesktopProblem())
        << "the journeys run under a window manager: ctest starts openbox for them";
}

void JourneyTest::TearDown()
{
    StopOvm();
    m_driver.reset();
    unsetenv("ORV_DATA_DIR");
    if (!m_previousFolder.empty())
        fs::current_path(m_previousFolder);
    os::SetRegistryFileName("");
    m_data.reset();
    m_settings.reset();
}

std::string JourneyTest::DatabasePath() const
{
    return DataFolder() + "/orvenda.fdb";
}

void JourneyTest::InstallDatabase()
{
    const std::string& made = test::InstalledTemplate();
    // The template's making used a registry of its own.
    os::SetRegistryFileName(m_settings->File("registry"));
    fs::copy_file(made, DatabasePath());
    OfferAtLogin(DatabasePath());
}

std::string JourneyTest::InstallSecondDatabase(const std::string& fileName)
{
    const std::string path = DataFolder() + "/" + fileName;
    fs::copy_file(test::InstalledTemplate(), path);
    // Each installation records an identity of its own, by which data
    // files tell the databases apart.
    test::DatabaseExec(path, "update KSN$DATABASE set DBGUID = '" + base::NewGuidString() + "'");
    OfferAtLogin(path);
    return path;
}

void JourneyTest::OfferAtLogin(const std::string& path)
{
    // As after the installer's connection: the login offers it first.
    os::TRegistry reg;
    reg.OpenKey("\\SOFTWARE\\Orvenda", true);
    // The registry holds the program's single-byte names.
    reg.WriteString("DataBases", base::FromUtf8(path));
    reg.WriteString("User Name", "SYSDBA");
    m_offered = path;
}

bool JourneyTest::OvmStarted()
{
    return core::fmMain && core::fmMain->Started() && !core::fmMain->Splash();
}

QWidget* JourneyTest::StartOvm()
{
    Driver().WhenShown("Database login", [this](QWidget& login) {
        Driver().Shot(&login, "login");
        const QString offered = TDriver::Text(Driver().Field(&login, "Database"));
        const std::string expected = m_offered.empty() ? DatabasePath() : m_offered;
        EXPECT_TRUE(fs::exists(offered.toStdString()) && fs::equivalent(offered.toStdString(), expected))
            << "the login offers \"" << offered.toStdString() << "\"";
        Driver().Click(Driver().Button(&login, "OK"));
    });
    TOvmOptions options;
    options.DataFolder = base::FromUtf8(DataFolder()) + "/";
    m_started = true;
    bool loggedIn = false;
    try {
        loggedIn = app::StartOvm(options);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "ovm did not start: " << e.what();
    }
    if (!loggedIn)
        return nullptr;
    // As the program's message loop would: an error goes to the handler.
    platform::ui::Guarded([] { core::fmMain->Show(); });
    if (!Driver().WaitUntil(OvmStarted, "the main window's start-up"))
        return nullptr;
    // Keys and clicks reach the strip only once it is on screen.
    QWidget* strip = core::fmMain->Widget();
    if (!Driver().WaitUntil([strip] { return widgets::Shown(strip); }, "the main window on screen"))
        return nullptr;
    return strip;
}

void JourneyTest::StopOvm()
{
    if (!m_started)
        return;
    m_started = false;
    // The program's windows end with it: in this process the next run must
    // not meet one (nor its timers). A closing window may take others along.
    // A window that waits for another closes nothing: it is closed once that
    // one has gone and given it back (each window is asked once).
    std::vector<QPointer<QWidget>> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !(core::fmMain && w == core::fmMain->Widget()))
            open.emplace_back(w);
    std::set<const QWidget*> asked;
    Driver().WaitUntil(
        [&] {
            std::vector<QPointer<QWidget>> shown;
            bool anyToAsk = false;
            for (const QPointer<QWidget>& w : open)
                if (w && w->isVisible()) {
                    shown.push_back(w);
                    anyToAsk = anyToAsk || (w->isEnabled() && !asked.count(w));
                }
            for (const QPointer<QWidget>& w : shown)
                if (w && w->isVisible() && (w->isEnabled() || !anyToAsk) && asked.insert(w).second)
                    w->close();
            return shown.empty();
        },
        "the program's windows to close");
    // What their closing released.
    QCoreApplication::processEvents();
    app::StopOvm();
    // A journey that closed the main window ended the program; the next
    // one starts it again in this process.
    platform::ui::Application().ClearTerminated();
}

std::string JourneyTest::Value(const std::string& sql)
{
    return test::DatabaseValue(DatabasePath(), sql);
}

QWidget* JourneyTest::StartOnInstalledDatabase()
{
    InstallDatabase();
    return StartOvm();
}

QWidget* JourneyTest::OpenExplorerOnInstalledDatabase(QWidget** mainWindow)
{
    TDriver& d = Driver();
    QWidget* main = StartOnInstalledDatabase();
    if (mainWindow)
        *mainWindow = main;
    if (!main || !d.ChooseMenu(main, {"Info", "Explorer"}))
        return nullptr;
    QWidget* explorer = d.WaitForWindow("Explorer");
    return explorer && WaitPlaced(d, explorer, "the explorer") ? explorer : nullptr;
}

QTreeView* JourneyTest::OpenClassTree(QWidget* main, const std::vector<QString>& path)
{
    TDriver& d = Driver();
    if (!d.ChooseMenu(main, {"Tools", "Designer"}))
        return nullptr;
    QWidget* designer = d.WaitForWindow("System Designer");
    QTreeView* classes = designer ? TDriver::TreeWithRoot(designer, "Object") : nullptr;
    if (designer && !classes)
        ADD_FAILURE() << "the System Designer shows no class tree";
    if (classes && !path.empty() && !d.OpenPath(classes, path).isValid())
        return nullptr;
    return classes;
}

const std::vector<QString>& JourneyTest::FrameClasses()
{
    static const std::vector<QString> path = {"Object", "Component", "Control", "ScrollingWinControl",
                                              "Frame",  "SysFrame",  "SysFrameEdit"};
    return path;
}

JourneyTest::TCommandWindow JourneyTest::OpenCommandWindow(QWidget* main)
{
    TDriver& d = Driver();
    if (!d.ChooseMenu(main, {"Tools", "Command window"}))
        return {};
    TCommandWindow command;
    command.Window = d.WaitForWindow("Eval window");
    if (!command.Window)
        return {};
    command.Text = command.Window->findChild<QPlainTextEdit*>();
    command.Results = command.Window->findChild<QListWidget*>();
    if (!command.Text || !command.Results) {
        ADD_FAILURE() << "the command window shows no text or no results";
        return {};
    }
    return command;
}

QModelIndex JourneyTest::InsertAndOpenClass(QTreeView* classes, const std::vector<QString>& path, const QString& name,
                                            const std::string& dialogShot, const std::string& menuShot)
{
    TDriver& d = Driver();
    const QModelIndex parent = classes->currentIndex();
    if (path.empty() || parent.data().toString() != path.back()) {
        ADD_FAILURE() << "the class tree is not at the node to insert under";
        return {};
    }
    d.WhenShown("Insert Class", [&](QWidget& dialog) {
        if (!d.Type(d.Field(&dialog, "Name"), name))
            return;
        if (!dialogShot.empty())
            d.Shot(&dialog, dialogShot);
        d.ClickButton(&dialog, "OK");
    });
    if (!d.ChooseContextMenu(classes->viewport(), classes->visualRect(parent).center(), "Add to"))
        return {};
    EXPECT_EQ(0, d.PendingAnswers());
    std::vector<QString> newClass = path;
    newClass.push_back(name);
    const QModelIndex made = d.OpenPath(classes, newClass);
    if (!made.isValid()) {
        ADD_FAILURE() << "no node for the new class";
        return {};
    }
    // The store writes it at its next idle moment.
    const std::string sql = "select USNAME from KSN$RPS_OBJ where NAME='" + name.toStdString() + "' and ISLOCK=1";
    EXPECT_TRUE(d.WaitUntil([&] { return Value(sql) == "SYSDBA"; },
                            "the new class to be the user's working copy in the database"));
    QMenu* menu = d.OpenContextMenu(classes->viewport(), classes->visualRect(made).center());
    if (!menu)
        return {};
    d.Shot(nullptr, menuShot);
    EXPECT_TRUE(TDriver::ItemEnabled(menu, "Commit"));
    EXPECT_FALSE(TDriver::ItemEnabled(menu, "Edit"));
    return d.ChooseItem(menu, "Open") ? made : QModelIndex();
}

QWidget* JourneyTest::OpenNewReport(QWidget* main, const QString& name, const std::string& menuShot)
{
    static const std::vector<QString> path = {"Object", "Component", "Report"};
    QTreeView* classes = OpenClassTree(main, path);
    // Checked out already, the new report opens in the report designer.
    if (!classes || !InsertAndOpenClass(classes, path, name, "", menuShot).isValid())
        return nullptr;
    return Driver().WaitForWindow(name);
}

} // namespace orv::app::journeys
