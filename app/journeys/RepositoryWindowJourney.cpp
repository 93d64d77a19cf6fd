// The table repository window: a title typed into a field's cell and not
// confirmed with Enter is kept when the window is closed with its X, and
// when the program is closed; "Is Lookup" is typed like any cell. Its tabs
// stand at the bottom; the groups that show the table name their columns in
// words, a double click opens one, and "Explore" shows it in the whole
// tree. It opens wide enough for its columns, and comes back with its table
// after waiting put away for the explorer it opened.
#include "app/journeys/JourneyTest.h"

#include "platform/ui/Application.h"

#include <QApplication>
#include <QAbstractButton>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QHeaderView>
#include <QTabBar>
#include <QListWidget>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

#include <string>
#include <vector>

namespace orv::app::journeys {

namespace {

// Tools > Table Assistant, the user table chosen, its repository window
// opened with Shift+Enter on one of its fields.
QWidget* OpenUserRepository(TDriver& d, QWidget* main)
{
    if (!d.ChooseMenu(main, {"Tools", "Table Assistant"}))
        return nullptr;
    QWidget* assistant = d.WaitForWindow("Table Assistant");
    auto* tables = assistant ? assistant->findChild<QComboBox*>() : nullptr;
    auto* fields = assistant ? assistant->findChild<QListWidget*>() : nullptr;
    if (!tables || !fields)
        return nullptr;
    const int user = tables->findText("KSN$USER");
    if (user < 0 || !d.Click(tables) ||
        !d.WaitUntil([&] { return tables->view()->isVisible(); }, "the list of tables to drop down"))
        return nullptr;
    if (!d.Click(tables->view()->viewport(), tables->view()->visualRect(tables->model()->index(user, 0)).center()) ||
        !d.WaitUntil([&] { return fields->count() > 2; }, "the user table's fields"))
        return nullptr;
    if (!d.Click(fields->viewport(), fields->visualItemRect(fields->item(2)).center()) ||
        !d.Key(fields, Qt::Key_Return, Qt::ShiftModifier))
        return nullptr;
    return d.WaitForWindow("Table repository: KSN$USER");
}

// The "Used by groups" tab clicked, and its grid once it shows the folder
// of the user table; nullptr (and a failure) when it does not come.
QTableView* ShowGroupsTab(TDriver& d, QWidget* repository, QTableView* fields)
{
    if (!d.ClickTab(repository, "Used by groups")) {
        ADD_FAILURE() << "no \"Used by groups\" tab";
        return nullptr;
    }
    QTableView* groups = nullptr;
    const bool shown = d.WaitUntil(
        [&] {
            groups = TDriver::Grid(repository);
            return groups && groups != fields && TDriver::RowShowing(groups, "System Users") >= 0;
        },
        "the groups that show the user table");
    return shown ? groups : nullptr;
}

} // namespace

TEST_F(JourneyTest, RepositoryWindowKeepsATitleTypedBeforeItsXOrTheProgramsClose)
{
    TDriver& d = Driver();
    QWidget* main = StartOnInstalledDatabase();
    ASSERT_NE(nullptr, main);
    const auto title = [this](const std::string& field) {
        return Value("select max(TITLE) from KSN$VL_FIELDS where TableName = 'KSN$USER' and FieldName = '" + field +
                     "' and FieldMode = 'F'");
    };

    // Typed, then the title bar's X: the title is stored.
    QWidget* repository = OpenUserRepository(d, main);
    ASSERT_NE(nullptr, repository);
    QTableView* grid = TDriver::Grid(repository);
    ASSERT_NE(nullptr, grid);
    ASSERT_TRUE(d.TypeOverCell(grid, "NAME", "Title", "Login name"));
    d.Shot(repository, "title_typed");
    ASSERT_TRUE(d.CloseWindow(repository));
    ASSERT_TRUE(d.WaitUntilClosed(repository, "the repository window"));
    EXPECT_EQ(0, d.PendingAnswers());
    EXPECT_EQ("Login name", title("NAME")) << "the typed title was lost";

    // Opened again, the field shows it.
    QWidget* assistant = TDriver::Window("Table Assistant");
    ASSERT_NE(nullptr, assistant);
    auto* fields = assistant->findChild<QListWidget*>();
    ASSERT_TRUE(fields && d.Click(fields->viewport(), fields->visualItemRect(fields->item(2)).center()));
    ASSERT_TRUE(d.Key(fields, Qt::Key_Return, Qt::ShiftModifier));
    repository = d.WaitForWindow("Table repository: KSN$USER");
    ASSERT_NE(nullptr, repository);
    grid = TDriver::Grid(repository);
    ASSERT_NE(nullptr, grid);
    ASSERT_TRUE(d.WaitUntil([&] { return TDriver::RowShowing(grid, "Login name") >= 0; }, "the kept title"));
    d.Shot(repository, "title_kept");

    // "Is Lookup", reached with the arrow keys, typed as its first letter
    // and taken with Enter shows "Yes".
    ASSERT_TRUE(d.Click(grid->viewport(), TDriver::CellAt(grid, "USER_LANG", "Title")));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(d.Key(grid, Qt::Key_Right));
    // The cell's editor is a pick list that takes typing.
    ASSERT_TRUE(d.Key(grid, Qt::Key_F2));
    ASSERT_TRUE(d.WaitUntil(
        [] {
            QWidget* w = QApplication::focusWidget();
            return w && (qobject_cast<QComboBox*>(w) || qobject_cast<QComboBox*>(w->parentWidget()));
        },
        "the pick list of the cell"));
    ASSERT_TRUE(d.Key(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier));
    ASSERT_TRUE(d.TypeHere("y"));
    d.Shot(repository, "lookup_typed");
    ASSERT_TRUE(d.Key(QApplication::focusWidget(), Qt::Key_Return));
    const auto lookup = [&] {
        const QPoint cell = TDriver::CellAt(grid, "USER_LANG", "Is Lookup");
        return grid->indexAt(cell).data().toString();
    };
    ASSERT_TRUE(d.WaitUntil([&] { return lookup() == "Yes"; }, "the lookup shown as Yes"));
    d.Shot(repository, "lookup_taken");

    // Typed, then the program closed: stored too, without a question.
    ASSERT_TRUE(d.TypeOverCell(grid, "USER_LANG", "Title", "Language of the menus"));
    d.Shot(repository, "second_title_typed");
    ASSERT_TRUE(d.CloseWindow(main));
    ASSERT_TRUE(d.WaitUntilClosed(main, "the main window"));
    EXPECT_EQ(0, d.PendingAnswers());
    EXPECT_TRUE(platform::ui::Application().Terminated());
    EXPECT_EQ("Language of the menus", title("USER_LANG")) << "the typed title was lost";
    EXPECT_EQ("1", Value("select bin_and(FLAGS, 1) from KSN$FIELDS where TableName = 'KSN$USER' and "
                         "FieldName = 'USER_LANG' and FieldMode = 'F'"))
        << "the lookup was not stored";
}

TEST_F(JourneyTest, RepositoryWindowShowsTheGroupsOfItsTableAndOpensOneByDoubleClick)
{
    TDriver& d = Driver();
    QWidget* main = StartOnInstalledDatabase();
    ASSERT_NE(nullptr, main);
    QWidget* repository = OpenUserRepository(d, main);
    ASSERT_NE(nullptr, repository);
    QTabBar* tabs = repository->findChild<QTabBar*>();
    ASSERT_NE(nullptr, tabs);
    QTableView* fields = TDriver::Grid(repository);
    ASSERT_NE(nullptr, fields);
    const auto top = [](QWidget* w) { return w->mapToGlobal(QPoint(0, 0)).y(); };
    EXPECT_GE(top(tabs), top(fields) + fields->height()) << "the tabs stand above the grid";
    d.Shot(repository, "tabs_at_the_bottom");

    // "Used by groups": the labelled columns and the folder that shows users.
    QTableView* groups = ShowGroupsTab(d, repository, fields);
    ASSERT_NE(nullptr, groups);
    std::vector<std::string> labels;
    for (int i = 0; i < groups->model()->columnCount(); ++i)
        if (!groups->isColumnHidden(i))
            labels.push_back(groups->model()->headerData(i, Qt::Horizontal).toString().toStdString());
    EXPECT_EQ((std::vector<std::string>{"Master Table Name", "Group ID", "Title"}), labels);
    EXPECT_GE(top(tabs), top(groups) + groups->height()) << "the tabs stand above the grid";
    d.Shot(repository, "groups_labelled");

    // A double click on the row opens the folder in an explorer.
    const auto explorer = [&]() -> QWidget* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != repository && w != main && w->isVisible() && TDriver::TreeWithRoot(w, "System Users"))
                return w;
        return nullptr;
    };
    ASSERT_TRUE(d.DoubleClick(groups->viewport(), TDriver::CellOf(groups, "System Users")));
    ASSERT_TRUE(d.WaitUntil([&] { return explorer() != nullptr; }, "an explorer on the folder"));
    d.Shot(explorer(), "group_opened");
    ASSERT_TRUE(d.CloseWindow(explorer()));
    ASSERT_TRUE(d.WaitUntil([&] { return explorer() == nullptr; }, "the explorer to close"));

    // "Explore": the whole tree, the folder selected in it; the repository
    // window goes on taking input.
    const auto exploring = [&]() -> QWidget* {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w == repository || w == main || !w->isVisible())
                continue;
            for (QTreeView* tree : w->findChildren<QTreeView*>())
                if (tree->isVisible() && tree->currentIndex().data().toString() == "System Users" &&
                    tree->currentIndex().parent().isValid())
                    return w;
        }
        return nullptr;
    };
    ASSERT_TRUE(d.ClickButton(repository, "Explore"));
    ASSERT_TRUE(d.WaitUntil([&] { return exploring() != nullptr; }, "an explorer with the folder selected"));
    EXPECT_TRUE(repository->isEnabled()) << "the repository window waits for the explorer";
    ASSERT_TRUE(d.WaitUntil(
        [&] {
            QTableView* users = exploring() ? TDriver::Grid(exploring()) : nullptr;
            return users && users->isVisible() && users->model()->rowCount() > 0;
        },
        "the folder's users beside the tree"));
    d.Shot(exploring(), "group_explored");
    ASSERT_TRUE(d.CloseWindow(exploring()));
    EXPECT_EQ(0, d.PendingAnswers());
}

// Opened, the window shows its eight field columns whole and a screenful of
// rows. Window, "Minimize all" while it waits for the explorer its double
// click opened puts it away; the explorer brought back by its tab and
// closed, the window comes back with its table, and the table opened again
// brings that one window forward.
TEST_F(JourneyTest, RepositoryWindowOpensWideAndComesBackWithItsTable)
{
    TDriver& d = Driver();
    QWidget* main = StartOnInstalledDatabase();
    ASSERT_NE(nullptr, main);
    QWidget* repository = OpenUserRepository(d, main);
    ASSERT_NE(nullptr, repository);
    QTableView* fields = TDriver::Grid(repository);
    ASSERT_NE(nullptr, fields);
    int columns = 0;
    int shown = 0;
    for (int i = 0; i < fields->model()->columnCount(); ++i)
        if (!fields->isColumnHidden(i)) {
            columns += fields->columnWidth(i);
            ++shown;
        }
    EXPECT_EQ(8, shown);
    EXPECT_LE(columns, fields->viewport()->width()) << "a column is cut";
    EXPECT_GE(fields->viewport()->height() / fields->verticalHeader()->defaultSectionSize(), 20)
        << "less than a screenful of rows";
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(repository->frameGeometry()));
    d.Shot(nullptr, "opened_wide");

    QTableView* groups = ShowGroupsTab(d, repository, fields);
    ASSERT_NE(nullptr, groups);
    const auto explorer = [&]() -> QWidget* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != repository && w != main && w->isVisible() && TDriver::TreeWithRoot(w, "System Users"))
                return w;
        return nullptr;
    };
    ASSERT_TRUE(d.DoubleClick(groups->viewport(), TDriver::CellOf(groups, "System Users")));
    QWidget* opened = nullptr;
    ASSERT_TRUE(d.WaitUntil([&] { return (opened = explorer()) != nullptr; }, "an explorer on the folder"));
    ASSERT_TRUE(d.WaitUntil([&] { return !repository->isEnabled(); }, "the repository window to wait"));
    d.Shot(nullptr, "explorer_opened");

    ASSERT_TRUE(d.ChooseMenu(main, {"Window", "Minimize all"}));
    ASSERT_TRUE(d.WaitUntil([&] { return opened->isMinimized() && !repository->isVisible(); },
                            "the explorer minimized and the repository window put away"));
    d.Shot(nullptr, "all_minimized");

    // The explorer's tab on the main window brings it back; its X closes it.
    auto* tabs = main->findChild<QTabBar*>();
    ASSERT_NE(nullptr, tabs);
    int tab = -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i).contains(opened->windowTitle()))
            tab = i;
    ASSERT_GE(tab, 0) << "the main window shows no tab for the explorer";
    ASSERT_TRUE(d.Click(tabs, tabs->tabRect(tab).center()));
    ASSERT_TRUE(d.WaitUntil([&] { return opened->isVisible() && !opened->isMinimized(); }, "the explorer back"));
    ASSERT_TRUE(d.CloseWindow(opened));
    ASSERT_TRUE(d.WaitUntil([&] { return explorer() == nullptr; }, "the explorer to close"));
    ASSERT_TRUE(d.WaitUntil([&] { return repository->isVisible() && repository->isEnabled(); },
                            "the repository window back"));
    ASSERT_TRUE(d.WaitUntil(
        [&] {
            groups = TDriver::Grid(repository);
            return groups && groups->isVisible() && TDriver::RowShowing(groups, "System Users") >= 0;
        },
        "the repository window showing its table's groups"));
    for (const char* button : {"Explore", "Open Group", "Rules", "Properties"}) {
        QAbstractButton* b = d.Button(repository, button);
        ASSERT_NE(nullptr, b) << button;
        EXPECT_TRUE(b->isEnabled()) << button;
    }
    d.Shot(nullptr, "back_with_its_table");

    // The same table again: the window there is, not a second one.
    QWidget* assistant = TDriver::Window("Table Assistant");
    ASSERT_NE(nullptr, assistant);
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i).contains(assistant->windowTitle()))
            tab = i;
    ASSERT_TRUE(d.Click(tabs, tabs->tabRect(tab).center()));
    ASSERT_TRUE(d.WaitUntil([&] { return assistant->isVisible() && !assistant->isMinimized(); },
                            "the table assistant back"));
    auto* list = assistant->findChild<QListWidget*>();
    ASSERT_TRUE(list && d.Click(list->viewport(), list->visualItemRect(list->item(2)).center()));
    ASSERT_TRUE(d.Key(list, Qt::Key_Return, Qt::ShiftModifier));
    ASSERT_TRUE(d.WaitUntil([&] { return repository->isActiveWindow(); }, "the repository window forward"));
    int windows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows += w->isVisible() && w->windowTitle() == "Table repository: KSN$USER";
    EXPECT_EQ(1, windows);
    d.Shot(nullptr, "opened_again");
    EXPECT_EQ(0, d.PendingAnswers());
}

} // namespace orv::app::journeys
