// The program's shell as a person meets it: closing the program with a
// frame not saved yet asks about it first, and keys go where one expects
// (typing into a window that just opened, Enter in a new object's form, Esc
// on a row of the explorer, the focus after a window closes).
#include "app/journeys/JourneyTest.h"
#include "app/journeys/JourneyWidgets.h"
#include "app/journeys/LedgerSteps.h"
#include "app/journeys/WindowFrame.h"

#include "core/TfmMain.h"
#include "platform/ui/Application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

namespace orv::app::journeys {

class ShellJourney : public JourneyTest
{
protected:
    // Answers the next question box with the button, after a picture.
    void AnswerQuestion(const QString& expected, const QString& button, const std::string& shot)
    {
        TDriver& d = Driver();
        d.WhenShown("Confirm", [&d, expected, button, shot](QWidget& box) {
            EXPECT_EQ(expected.toStdString(), TDriver::Text(&box).toStdString());
            d.Shot(&box, shot);
            d.ClickButton(&box, button);
        });
    }
    std::string FormData(const std::string& className)
    {
        return Value("select FORMDATA from KSN$RPS_OBJ where NAME='" + className + "' and ISLOCK=1 and HISTORY=0");
    }
};

TEST_F(ShellJourney, ClosingTheProgramAsksAboutAnUnsavedFrameAndKeepsTheWork)
{
    TDriver& d = Driver();
    QWidget* main = StartOnInstalledDatabase();
    ASSERT_NE(nullptr, main);
    QTreeView* classes = OpenClassTree(main, FrameClasses());
    ASSERT_NE(nullptr, classes);
    ASSERT_TRUE(InsertAndOpenClass(classes, FrameClasses(), "MyFrame", "", "new_frame_menu").isValid());
    QWidget* palette = d.WaitForWindow("Frame Designer");
    ASSERT_NE(nullptr, palette);
    QWidget* frame = widgets::DesignedFrame(palette);
    ASSERT_NE(nullptr, frame);

    // A button made on the frame by the palette, not saved.
    ASSERT_TRUE(d.Click(d.HintedButton(palette, "Button")));
    ASSERT_NE(nullptr, frame->findChild<QPushButton*>()) << "no button on the frame";
    d.Shot(nullptr, "button_placed");
    EXPECT_EQ(std::string::npos, FormData("MyFrame").find("TKsButton1"));

    // Closing the program asks; Cancel keeps it open with the work.
    AnswerQuestion("Save changes to MYFRAME?", "Cancel", "asked_cancel");
    ASSERT_TRUE(d.CloseWindow(main));
    EXPECT_EQ(0, d.PendingAnswers());
    EXPECT_TRUE(main->isVisible()) << "the program ended";
    EXPECT_FALSE(platform::ui::Application().Terminated());
    EXPECT_TRUE(palette->isVisible());
    EXPECT_NE(nullptr, frame->findChild<QPushButton*>());
    d.Shot(nullptr, "kept_open");

    // Yes saves the frame, and the program ends.
    AnswerQuestion("Save changes to MYFRAME?", "Yes", "asked_yes");
    ASSERT_TRUE(d.CloseWindow(main));
    ASSERT_TRUE(d.WaitUntilClosed(main, "the main window"));
    EXPECT_EQ(0, d.PendingAnswers());
    EXPECT_TRUE(platform::ui::Application().Terminated());
    EXPECT_NE(std::string::npos, FormData("MyFrame").find("TKsButton1")) << "the button was not saved";
}

TEST_F(ShellJourney, KeysGoWhereAPersonExpects)
{
    TDriver& d = Driver();
    QWidget* main = StartOnInstalledDatabase();
    ASSERT_NE(nullptr, main);

    // The command window takes typing at once.
    TCommandWindow command = OpenCommandWindow(main);
    ASSERT_NE(nullptr, command.Window);
    ASSERT_TRUE(d.WaitUntil([&] { return command.Window->isActiveWindow(); }, "the command window to be active"));
    ASSERT_TRUE(d.TypeHere("6*7"));
    EXPECT_EQ("6*7", TDriver::Text(command.Text).toStdString()) << "the typed text went elsewhere";
    ASSERT_TRUE(d.Key(command.Text, Qt::Key_Return, Qt::ControlModifier));
    ASSERT_TRUE(d.WaitUntil([&] { return command.Results->count() > 0; }, "the result"));
    EXPECT_EQ("42", command.Results->item(command.Results->count() - 1)->text().toStdString());
    d.Shot(command.Window, "command_typed");
    ASSERT_TRUE(d.CloseWindow(command.Window));
    ASSERT_TRUE(d.WaitUntilClosed(command.Window, "the command window"));

    // A new object's form takes typing at once, and Enter saves it.
    ASSERT_TRUE(d.ChooseMenu(main, {"Info", "Explorer"}));
    QWidget* explorer = d.WaitForWindow("Explorer");
    ASSERT_NE(nullptr, explorer);
    ASSERT_TRUE(WaitPlaced(d, explorer, "the explorer"));
    TLedgerSteps steps(d, explorer);
    ASSERT_TRUE(steps.Open("Goods"));
    ASSERT_TRUE(d.Click(d.HintedButton(explorer, "Insert object")));
    QWidget* form = nullptr;
    ASSERT_TRUE(d.WaitUntil([&] { return (form = TDriver::OtherWindow("Explorer", explorer)) != nullptr; },
                            "the new object's form"));
    ASSERT_TRUE(WaitPlaced(d, form, "the new object's form"));
    ASSERT_TRUE(d.WaitUntil([&] { return form->isActiveWindow() && QApplication::focusWidget(); },
                            "a field of the form to have the keys"));
    ASSERT_TRUE(d.TypeHere("Washer"));
    QWidget* title = d.Field(form, "Title");
    ASSERT_NE(nullptr, title);
    EXPECT_EQ("Washer", TDriver::Text(title).toStdString()) << "the typed title went elsewhere";
    d.Shot(form, "new_object_typed");
    ASSERT_TRUE(d.Key(title, Qt::Key_Return));
    ASSERT_TRUE(d.WaitUntilClosed(form, "the new object's form"));
    EXPECT_EQ("1", Value("select count(*) from obj where TITLE='Washer'"));

    // Esc on a row of the explorer: nothing is edited, the explorer stays.
    QTableView* grid = TDriver::Grid(explorer);
    ASSERT_NE(nullptr, grid);
    ASSERT_TRUE(d.WaitUntil([&] { return TDriver::RowShowing(grid, "Washer") >= 0; }, "the new row"));
    // A click on the row puts the keys in the grid.
    ASSERT_TRUE(d.Click(grid->viewport(), TDriver::CellOf(grid, "Washer")));
    ASSERT_TRUE(d.Key(grid, Qt::Key_Escape));
    EXPECT_TRUE(explorer->isVisible()) << "Esc closed the explorer";
    d.Shot(nullptr, "escape_on_row");

    // A window that closes hands the focus on: the strip's keys work.
    ASSERT_TRUE(d.CloseWindow(explorer));
    ASSERT_TRUE(d.WaitUntilClosed(explorer, "the explorer"));
    ASSERT_TRUE(d.WaitUntil([] { return QApplication::activeWindow() != nullptr; },
                            "a window of the program to have the focus"));
    d.Shot(nullptr, "focus_handed_on");
    ASSERT_TRUE(d.Key(QApplication::activeWindow(), Qt::Key_3, Qt::AltModifier));
    EXPECT_NE(nullptr, d.WaitForWindow("Explorer")) << "Alt+3 opened no explorer";
}

} // namespace orv::app::journeys
