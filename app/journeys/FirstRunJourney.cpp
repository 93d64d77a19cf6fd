// First run: the installer creates a database in a fresh data folder, ovm's
// login offers it, and the main window keeps a tab per open window.
#include "app/journeys/JourneyTest.h"

#include "installer/InstallerProgram.h"
#include "installer/NewDatabase.h"
#include "installer/TfmInstall.h"
#include "platform/base/Stream.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/ExceptionGuard.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTreeView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabBar>
#include <QWidget>

namespace orv::app::journeys {

namespace {

namespace fs = std::filesystem;

// The window tabs the main window shows, in order.
std::vector<std::string> TabTexts(QWidget* main)
{
    std::vector<std::string> texts;
    auto* bar = main->findChild<QTabBar*>();
    for (int i = 0; bar && i < bar->count(); ++i)
        texts.push_back(bar->tabText(i).toStdString());
    return texts;
}

} // namespace

TEST_F(JourneyTest, FirstRun)
{
    TDriver& d = Driver();
    // The user's most recent database is one made in another data folder.
    platform::db::test::TTempFolder elsewhere;
    platform::base::WriteStringToFile(elsewhere.File("orvenda.fdb"), "a database of another data folder");
    {
        platform::os::TRegistry reg;
        reg.OpenKey("\\SOFTWARE\\Orvenda", true);
        reg.WriteString("DataBases", elsewhere.File("orvenda.fdb"));
    }

    // The installer proposes the database of the data folder the run names.
    ASSERT_TRUE(platform::ui::Guarded([] { installer::OpenInstaller(&platform::ui::Application()); }));
    QWidget* installer = d.WaitForWindow("Orvenda Installer");
    ASSERT_NE(nullptr, installer);
    d.Shot(installer, "installer");
    QWidget* path = d.Field(installer, "Database");
    ASSERT_NE(nullptr, path);
    EXPECT_EQ(DatabasePath(), TDriver::Text(path).toStdString());

    // Create shows its progress while it works and ends with a clear finish.
    auto* progress = installer->findChild<QProgressBar*>();
    ASSERT_NE(nullptr, progress) << "the installer shows no progress";
    bool progressShown = false;
    QObject::connect(progress, &QProgressBar::valueChanged, installer, [&](int value) {
        if (progressShown || value < 20 || value > 80)
            return;
        progressShown = progress->isVisible();
        d.Shot(installer, "creating");
    });
    d.WhenShown("Information", [&](QWidget& box) {
        d.Shot(&box, "created");
        EXPECT_NE(std::string::npos, TDriver::Text(&box).toStdString().find("successfully created"));
        d.ClickButton(&box, "OK");
    });
    ASSERT_TRUE(d.ClickButton(installer, "Create"));
    EXPECT_TRUE(progressShown) << "Create worked without showing its progress";
    EXPECT_EQ(0, d.PendingAnswers()) << "Create ended without telling that the database is there";
    d.Shot(installer, "installed");
    // The log page is in front with the log of the run.
    auto* log = installer->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(log && log->isVisible()) << "the installer does not show its log";
    const std::string shownLog = TDriver::Text(log).toStdString();
    EXPECT_NE(std::string::npos, shownLog.find("Database is successfully created."));
    // Both roles are new in a new database.
    EXPECT_EQ(std::string::npos, shownLog.find("used existing role")) << shownLog;
    EXPECT_TRUE(installer::IsInstalledDatabase(platform::os::FromNativePath(DatabasePath()), "SYSDBA", ""));

    // The finished installer closes through its own button.
    ASSERT_TRUE(d.ClickButton(installer, "Close"));
    ASSERT_TRUE(d.WaitUntilClosed(installer, "the installer"));

    // ovm's login offers the new database (checked by StartOvm).
    QWidget* main = StartOvm();
    ASSERT_NE(nullptr, main);
    d.Shot(nullptr, "main_window");
    auto* menu = main->findChild<QMenuBar*>();
    auto* tabs = main->findChild<QTabBar*>();
    ASSERT_NE(nullptr, menu);
    ASSERT_NE(nullptr, tabs);
    // The strip holds the menu and, under it, the row of window tabs.
    EXPECT_GE(main->height(), menu->height() + tabs->sizeHint().height() / 2 + 10)
        << "the main window is a strip of " << main->height() << " pixels";

    // The menus: separators are plain lines.
    QMenu* tools = d.OpenMenu(main, {"Tools"});
    ASSERT_NE(nullptr, tools);
    d.Shot(nullptr, "tools_menu");
    for (QAction* a : tools->actions()) {
        if (a->isSeparator()) {
            EXPECT_TRUE(a->text().isEmpty()) << "a separator shows \"" << a->text().toStdString() << "\"";
        }
    }
    d.Key(tools, Qt::Key_Escape);
    ASSERT_TRUE(d.WaitUntilClosed(tools, "the Tools menu"));

    // The calendar names the month in full.
    d.WhenShown("System Calendar", [&](QWidget& calendar) {
        d.Shot(&calendar, "calendar");
        QAbstractButton* ok = d.Button(&calendar, "OK");
        for (QLabel* label : calendar.findChildren<QLabel*>()) {
            if (!label->isVisible() || !label->text().contains(" - "))
                continue;
            EXPECT_GE(label->width(), label->sizeHint().width()) << "cut: " << label->text().toStdString();
            if (ok) {
                EXPECT_LE(label->mapTo(&calendar, QPoint(label->width(), 0)).x(), ok->mapTo(&calendar, QPoint(0, 0)).x())
                    << "the buttons cover \"" << label->text().toStdString() << "\"";
            }
        }
        d.ClickButton(&calendar, "Cancel");
    });
    ASSERT_TRUE(d.ChooseMenu(main, {"Info", "Calendar"}));
    EXPECT_EQ(0, d.PendingAnswers());

    // A tab per open window, in the order they opened; closing one drops its tab.
    ASSERT_TRUE(d.ChooseMenu(main, {"Info", "Explorer"}));
    QWidget* explorer = d.WaitForWindow("Explorer");
    ASSERT_NE(nullptr, explorer);
    d.Shot(explorer, "explorer");

    // The properties of the first folder: each language's title has its
    // caption whole.
    auto* tree = explorer->findChild<QTreeView*>();
    ASSERT_TRUE(tree && tree->model() && tree->model()->rowCount() > 0);
    d.WhenShown("Object properties", [&](QWidget& properties) {
        d.ClickTab(&properties, "Translate");
        d.Shot(&properties, "translations");
        int captions = 0;
        for (QLabel* label : properties.findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            ++captions;
            EXPECT_GE(label->width(), label->sizeHint().width()) << "cut: " << label->text().toStdString();
        }
        EXPECT_GT(captions, 0);
        // Every page's tab shows side by side: none hides behind scroll arrows.
        for (QTabBar* bar : properties.findChildren<QTabBar*>())
            if (bar->isVisible() && bar->count() > 0) {
                EXPECT_LE(bar->tabRect(0).left(), 0);
                EXPECT_LE(bar->tabRect(bar->count() - 1).right(), bar->width()) << "tabs scrolled out of sight";
            }
        d.ClickButton(&properties, "Cancel");
    });
    QModelIndex currency;
    const QModelIndex root = tree->model()->index(0, 0);
    for (int row = 0; row < tree->model()->rowCount(root); ++row)
        if (tree->model()->index(row, 0, root).data().toString() == "Currency")
            currency = tree->model()->index(row, 0, root);
    ASSERT_TRUE(currency.isValid()) << "the tree shows no folder \"Currency\"";
    // The folder opens first (a click selects it, and the explorer opens
    // what is selected a moment later), so its right click changes nothing.
    ASSERT_TRUE(d.Click(tree->viewport(), tree->visualRect(currency).center()));
    ASSERT_TRUE(d.WaitUntil([&] { return explorer->windowTitle() == "Explorer - Currency"; },
                            "the folder \"Currency\" to open"));
    ASSERT_TRUE(d.ChooseContextMenu(tree->viewport(), tree->visualRect(currency).center(), "Properties"));
    ASSERT_TRUE(d.WaitUntil([&] { return d.PendingAnswers() == 0 && !TDriver::Window("Object properties"); },
                            "the object properties to close"));
    QWidget* command = OpenCommandWindow(main).Window;
    ASSERT_NE(nullptr, command);
    const std::vector<std::string> both{"Explorer - Currency", "Eval window"};
    EXPECT_TRUE(d.WaitUntil([&] { return TabTexts(main) == both; }, "a tab for each window"))
        << ::testing::PrintToString(TabTexts(main));
    EXPECT_TRUE(tabs->isVisible() && tabs->geometry().bottom() < main->height())
        << "the window tabs are not on screen";
    d.Shot(main, "two_tabs");
    d.Shot(nullptr, "two_windows");

    ASSERT_TRUE(d.CloseWindow(command));
    ASSERT_TRUE(d.WaitUntilClosed(command, "the command window"));
    const std::vector<std::string> one{"Explorer - Currency"};
    EXPECT_TRUE(d.WaitUntil([&] { return TabTexts(main) == one; }, "the command window's tab to go"))
        << ::testing::PrintToString(TabTexts(main));
    d.Shot(main, "one_tab");
    ASSERT_TRUE(d.CloseWindow(explorer));
    ASSERT_TRUE(d.WaitUntilClosed(explorer, "the explorer"));
    EXPECT_TRUE(d.WaitUntil([&] { return TabTexts(main).empty(); }, "the explorer's tab to go"));
}

} // namespace orv::app::journeys
