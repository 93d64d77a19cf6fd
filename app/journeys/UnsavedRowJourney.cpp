// Closing the program while a grid cell is being typed into (the text not
// confirmed with Enter): the row is saved as leaving it saves it; a row that
// cannot be saved is said, and the close asks whether to go on without it.
#include "app/journeys/JourneyTest.h"
#include "app/journeys/LedgerSteps.h"
#include "app/journeys/RefusedRowSteps.h"

#include "platform/ui/Application.h"

#include <QTableView>
#include <QWidget>

#include <string>

namespace orv::app::journeys {

TEST_F(JourneyTest, ClosingTheProgramSavesTheCellBeingTypedOrAsks)
{
    TDriver& d = Driver();
    QWidget* main = nullptr;
    QWidget* explorer = OpenExplorerOnInstalledDatabase(&main);
    ASSERT_NE(nullptr, explorer);
    TLedgerSteps steps(d, explorer);
    ASSERT_TRUE(steps.Open("Currency"));
    ASSERT_TRUE(steps.AddObject({{"Title", "Euro"}, {"Code", "EUR"}}));
    ASSERT_TRUE(steps.AddObject({{"Title", "Dollar"}, {"Code", "USD"}}));
    const std::string dollar = Value("select ID from obj where TITLE='Dollar'");
    ASSERT_NE("", dollar);
    const std::string code = "select NAME from KSN$OBJNAME where OBJID=" + dollar;
    QTableView* grid = TDriver::Grid(explorer);
    ASSERT_TRUE(d.WaitUntil([&] { return grid && TDriver::RowShowing(grid, "USD") >= 0; }, "the dollar's code"));

    // The euro's code typed over the dollar's: no two currencies share a
    // code, so the row cannot be saved. The close says why and asks; No
    // keeps the program open.
    ASSERT_TRUE(d.TypeOverCell(grid, "USD", "Code", "EUR"));
    d.Shot(explorer, "taken_code_typed");
    auto seen = KeepTheRefusedRow(d, "SQL Error (Update)", "row_refused", "asked");
    ASSERT_TRUE(d.CloseWindow(main));
    EXPECT_EQ(0, d.PendingAnswers());
    EXPECT_TRUE(seen->Refused) << "the database's refusal was not shown";
    EXPECT_NE(std::string::npos, seen->Question.find("Close the program without it?")) << seen->Question;
    EXPECT_TRUE(main->isVisible()) << "the program ended";
    EXPECT_FALSE(platform::ui::Application().Terminated());
    EXPECT_EQ("USD", Value(code));
    d.Shot(nullptr, "kept_open");
    // Esc drops the refused row.
    grid = TDriver::Grid(explorer);
    ASSERT_TRUE(d.Key(grid, Qt::Key_Escape));
    ASSERT_TRUE(d.WaitUntil([&] { return TDriver::RowShowing(grid, "USD") >= 0; }, "the dollar's code back"));

    // A free code typed over it and the program closed: saved, no question.
    ASSERT_TRUE(d.TypeOverCell(grid, "USD", "Code", "GBP"));
    d.Shot(explorer, "free_code_typed");
    ASSERT_TRUE(d.CloseWindow(main));
    ASSERT_TRUE(d.WaitUntilClosed(main, "the main window"));
    EXPECT_EQ(0, d.PendingAnswers());
    EXPECT_TRUE(platform::ui::Application().Terminated());
    EXPECT_EQ("GBP", Value(code)) << "the typed code was lost";
}

} // namespace orv::app::journeys
