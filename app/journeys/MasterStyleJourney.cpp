// A master's styles in the System Designer: a style typed into the Style
// page's grid and confirmed by OK's accelerator key, the cell editor still
// open, is kept, as a click on OK keeps it; on an English and on a Russian
// machine.
#include "app/journeys/JourneyTest.h"
#include "app/journeys/RussianMachine.h"

#include <QApplication>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

namespace orv::app::journeys {

namespace {

class MasterStyleJourney : public JourneyTest
{
protected:
    void TypeAStyleAndConfirmByAltO()
    {
        TDriver& d = Driver();
        QWidget* main = StartOnInstalledDatabase();
        ASSERT_NE(nullptr, main);
        QTreeView* classes = OpenClassTree(main);
        ASSERT_NE(nullptr, classes);
        QWidget* designer = classes->window();
        ASSERT_TRUE(d.ClickTab(designer, "Table Tree"));
        QTreeView* tables = TDriver::TreeWithRoot(designer, "Shared Filters");
        ASSERT_NE(nullptr, tables);
        const QModelIndex master = d.OpenPath(tables, {"USER"});
        ASSERT_TRUE(master.isValid());
        const std::string kept = "select count(*) from KSN$TABLESTYLE where MASTERNAME='USER' and STYLENAME='Bold'";
        ASSERT_EQ("0", Value(kept));

        // Ins, the name typed into the new row's cell, Alt+O: the focus
        // never leaves the cell editor.
        bool typed = false;
        d.WhenShown("Master properties", [&](QWidget& box) {
            QTableView* styles = nullptr;
            if (!d.ClickTab(&box, "Style") || !(styles = TDriver::Grid(&box)) ||
                !d.Click(styles->viewport(), QPoint(30, 10)) || !d.Key(styles, Qt::Key_Insert) ||
                !d.TypeHere("Bold"))
                return;
            typed = QApplication::focusWidget() != styles;
            d.Shot(&box, "style_typed");
            d.Key(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
        });
        ASSERT_TRUE(d.ChooseContextMenu(tables->viewport(), tables->visualRect(master).center(), "Properties"));
        ASSERT_TRUE(d.WaitUntil([] { return !TDriver::Window("Master properties"); }, "the properties closed"));
        EXPECT_TRUE(typed) << "the name was in the cell editor when Alt+O was pressed";
        EXPECT_EQ("1", Value(kept));

        // Opened again, the page lists the style.
        bool listed = false;
        d.WhenShown("Master properties", [&](QWidget& box) {
            QTableView* styles = nullptr;
            if (!d.ClickTab(&box, "Style") || !(styles = TDriver::Grid(&box)))
                return;
            listed = d.WaitUntil([&] { return TDriver::RowShowing(styles, "Bold") >= 0; }, "the style listed");
            d.Shot(&box, "style_kept");
            d.ClickButton(&box, "Cancel");
        });
        ASSERT_TRUE(d.ChooseContextMenu(tables->viewport(), tables->visualRect(master).center(), "Properties"));
        EXPECT_TRUE(listed);
        EXPECT_EQ(0, d.PendingAnswers());
        EXPECT_EQ("1", Value(kept));
    }
};

using RussianMasterStyleJourney = TOnARussianMachine<MasterStyleJourney>;

} // namespace

TEST_F(MasterStyleJourney, AStyleTypedAndConfirmedByAltOIsKept) { TypeAStyleAndConfirmByAltO(); }

TEST_F(RussianMasterStyleJourney, AStyleTypedAndConfirmedByAltOIsKept) { TypeAStyleAndConfirmByAltO(); }

} // namespace orv::app::journeys
