// An explorer in "Cached Updates" mode holds the rows changed in its grid
// until they are applied: another folder clicked or the program closed asks
// "Save data changes?" first. Cancel keeps the folder and its changes, Yes
// stores them.
#include "app/journeys/JourneyTest.h"
#include "app/journeys/LedgerSteps.h"

#include "platform/ui/Application.h"

#include <QApplication>
#include <QMenu>
#include <QTableView>
#include <QTreeWidget>
#include <QWidget>

#include <memory>
#include <string>

namespace orv::app::journeys {

namespace {

// Answers the question with the button, pictured as shot; what it asked.
std::shared_ptr<std::string> AnswerSaveQuestion(TDriver& d, const QString& button, const std::string& shot)
{
    auto asked = std::make_shared<std::string>();
    d.WhenShown("Confirm", [&d, asked, button, shot](QWidget& box) {
        *asked = TDriver::Text(&box).toStdString();
        d.Shot(&box, shot);
        d.ClickButton(&box, button);
    });
    return asked;
}

} // namespace

TEST_F(JourneyTest, CachedRowsAreAskedAboutBeforeAnotherFolderOrTheCloseDropsThem)
{
    TDriver& d = Driver();
    QWidget* main = nullptr;
    QWidget* explorer = OpenExplorerOnInstalledDatabase(&main);
    ASSERT_NE(nullptr, explorer);
    TLedgerSteps steps(d, explorer);
    ASSERT_TRUE(steps.Open("Currency"));
    ASSERT_TRUE(steps.AddObject({{"Title", "Euro"}, {"Code", "EUR"}}));
    const std::string title = "select TITLE from obj where ID=(select OBJID from KSN$OBJNAME where NAME='EUR')";
    ASSERT_EQ("Euro", Value(title));
    QTableView* grid = TDriver::Grid(explorer);
    ASSERT_TRUE(d.WaitUntil([&] { return grid && TDriver::RowShowing(grid, "EUR") >= 0; }, "the euro's row"));

    // Tools > Cached Updates from the grid's menu.
    QMenu* menu = d.OpenContextMenu(grid->viewport(), TDriver::CellOf(grid, "Euro"));
    ASSERT_NE(nullptr, menu);
    ASSERT_TRUE(d.ChooseItem(menu, "Tools"));
    QMenu* tools = nullptr;
    ASSERT_TRUE(d.WaitUntil(
        [&] {
            tools = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return tools && tools != menu && tools->isVisible();
        },
        "the Tools menu"));
    d.Shot(tools, "tools_menu");
    ASSERT_TRUE(d.ChooseItem(tools, "Cached Updates"));

    // A title typed and confirmed with Enter goes into the cache only.
    grid = TDriver::Grid(explorer);
    ASSERT_TRUE(d.TypeOverCell(grid, "Euro", "Title", "Euro zone"));
    ASSERT_TRUE(d.Key(QApplication::focusWidget(), Qt::Key_Return));
    ASSERT_TRUE(d.WaitUntil([&] { return TDriver::RowShowing(grid, "Euro zone") >= 0; }, "the title in the row"));
    EXPECT_EQ("Euro", Value(title)) << "a cached change went to the database";
    d.Shot(explorer, "title_cached");

    // Another folder: the question; Cancel keeps the folder, its row and
    // the tree on it.
    QTreeWidget* tree = steps.Tree();
    QTreeWidgetItem* other = tree->findItems("Documents", Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_NE(nullptr, other);
    tree->scrollToItem(other);
    auto asked = AnswerSaveQuestion(d, "Cancel", "asked_on_folder");
    ASSERT_TRUE(d.Click(tree->viewport(), tree->visualItemRect(other).center()));
    ASSERT_TRUE(d.WaitUntil([&] { return !asked->empty(); }, "the question about the cached rows"));
    EXPECT_EQ("Save data changes?", *asked);
    ASSERT_TRUE(d.WaitUntil([&] { return tree->currentItem() && tree->currentItem()->text(0) == "Currency"; },
                            "the tree back on the open folder"));
    EXPECT_TRUE(explorer->windowTitle().startsWith("Explorer - Currency"));
    grid = TDriver::Grid(explorer);
    EXPECT_LE(0, TDriver::RowShowing(grid, "Euro zone")) << "Cancel dropped the cached row";
    EXPECT_EQ("Euro", Value(title));
    d.Shot(explorer, "folder_kept");

    // The program's close asks the same; Yes stores the row and it ends.
    auto atClose = AnswerSaveQuestion(d, "Yes", "asked_on_close");
    ASSERT_TRUE(d.CloseWindow(main));
    ASSERT_TRUE(d.WaitUntilClosed(main, "the main window"));
    EXPECT_EQ(0, d.PendingAnswers());
    EXPECT_EQ("Save data changes?", *atClose);
    EXPECT_TRUE(platform::ui::Application().Terminated());
    EXPECT_EQ("Euro zone", Value(title)) << "the cached row was lost at the close";
}

} // namespace orv::app::journeys
