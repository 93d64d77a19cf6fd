// The table repository window: a title typed into a field's cell and not
// confirmed with Enter is kept when the window is closed with its X, and
// when the program is closed.
#include "app/journeys/JourneyTest.h"

#include "platform/ui/Application.h"

#include <QComboBox>
#include <QListWidget>
#include <QTableView>
#include <QWidget>

#include <string>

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

    // Typed, then the program closed: stored too, without a question.
    ASSERT_TRUE(d.TypeOverCell(grid, "USER_LANG", "Title", "Language of the menus"));
    d.Shot(repository, "second_title_typed");
    ASSERT_TRUE(d.CloseWindow(main));
    ASSERT_TRUE(d.WaitUntilClosed(main, "the main window"));
    EXPECT_EQ(0, d.PendingAnswers());
    EXPECT_TRUE(platform::ui::Application().Terminated());
    EXPECT_EQ("Language of the menus", title("USER_LANG")) << "the typed title was lost";
}

} // namespace orv::app::journeys
