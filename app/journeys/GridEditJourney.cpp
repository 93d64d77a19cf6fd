// A title changed in a folder's grid and confirmed with Enter stays when
// the user goes to another folder and back; F4 on a view without a filter
// says how a filter is made; notes are written on the properties' page.
#include "app/journeys/JourneyTest.h"
#include "app/journeys/LedgerSteps.h"
#include "app/journeys/WindowFrame.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QWidget>

#include <string>

namespace orv::app::journeys {

TEST_F(JourneyTest, AGridEditConfirmedWithEnterIsKeptAcrossFolders)
{
    TDriver& d = Driver();
    QWidget* explorer = OpenExplorerOnInstalledDatabase();
    ASSERT_NE(nullptr, explorer);
    TLedgerSteps steps(d, explorer);
    ASSERT_NE(nullptr, steps.Tree());

    ASSERT_TRUE(steps.Open("Currency"));
    ASSERT_TRUE(steps.AddObject({{"Title", "Widget"}, {"Code", "WID"}}));
    const std::string widget = Value("select ID from obj where TITLE='Widget'");
    ASSERT_NE("", widget);
    QTableView* grid = TDriver::Grid(explorer);
    ASSERT_TRUE(d.WaitUntil([&] { return grid && TDriver::RowShowing(grid, "Widget") >= 0; }, "Widget in the list"));

    // F2 on the title, the new title over the old one, Enter.
    ASSERT_TRUE(d.Click(grid->viewport(), TDriver::CellOf(grid, "Widget")));
    ASSERT_TRUE(d.Key(grid, Qt::Key_F2));
    ASSERT_TRUE(d.WaitUntil([&] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; },
                            "the cell editor"));
    ASSERT_TRUE(d.Key(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier));
    ASSERT_TRUE(d.TypeHere("Gadget"));
    d.Shot(explorer, "typed");
    ASSERT_TRUE(d.Key(QApplication::focusWidget(), Qt::Key_Return));
    ASSERT_TRUE(d.WaitUntil([&] { return Value("select TITLE from obj where ID=" + widget) == "Gadget"; },
                            "Enter to save the title"));
    d.Shot(explorer, "saved_by_enter");

    // Another folder and back: the title is the one typed.
    ASSERT_TRUE(steps.Open("Documents"));
    ASSERT_TRUE(steps.Open("Currency"));
    grid = TDriver::Grid(explorer);
    ASSERT_TRUE(d.WaitUntil([&] { return grid && TDriver::RowShowing(grid, "Gadget") >= 0; }, "Gadget in the list"));
    EXPECT_EQ(-1, TDriver::RowShowing(grid, "Widget"));
    d.Shot(explorer, "kept_after_folders");

    // The filter road: the view has no filter, and F4 says how one is made.
    ASSERT_TRUE(d.Click(grid->viewport(), TDriver::CellOf(grid, "Gadget")));
    std::string said;
    d.WhenShown("Information", [&](QWidget& box) {
        said = TDriver::Text(&box).toStdString();
        d.Shot(&box, "no_filter");
        d.ClickButton(&box, "OK");
    });
    ASSERT_TRUE(d.Key(grid, Qt::Key_F4));
    ASSERT_TRUE(d.WaitUntil([&] { return !said.empty(); }, "F4 to say how a filter is made"));
    EXPECT_EQ(0u, said.find("This view has no filter that asks for values.")) << said;
    EXPECT_NE(std::string::npos, said.find("\"Add Filter\"")) << said;

    // A note typed straight into the empty note text, and a second one
    // after the page's own button.
    ASSERT_TRUE(d.ChooseContextMenu(grid->viewport(), TDriver::CellOf(grid, "Gadget"), "Properties"));
    QWidget* props = d.WaitForWindow("Gadget - Object properties");
    ASSERT_NE(nullptr, props);
    ASSERT_TRUE(d.ClickTab(props, "Notes"));
    auto* memo = props->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(memo && memo->isVisible());
    ASSERT_TRUE(d.Type(memo, "Oil it"));
    EXPECT_EQ("Oil it", TDriver::Text(memo).toStdString()) << "the typing had no effect";
    ASSERT_TRUE(d.ClickButton(props, "New note"));
    ASSERT_TRUE(d.WaitUntil([&] { return QApplication::focusWidget() == memo; }, "the keys in the note text"));
    ASSERT_TRUE(d.TypeHere("Keep dry"));
    d.Shot(props, "notes");
    ASSERT_TRUE(d.ClickButton(props, "OK"));
    ASSERT_TRUE(d.WaitUntilClosed(props, "the properties"));
    EXPECT_EQ("2", Value("select count(*) from KSN$OBJNOTE where OBJID=" + widget));
    EXPECT_EQ("1", Value("select count(*) from KSN$OBJNOTE where NOTETEXT='Oil it' and OBJID=" + widget));
    EXPECT_EQ("1", Value("select count(*) from KSN$OBJNOTE where NOTETEXT='Keep dry' and OBJID=" + widget));
    EXPECT_EQ(0, d.PendingAnswers());
    ASSERT_TRUE(CloseBy(d, explorer, "", "the explorer"));
}

} // namespace orv::app::journeys
