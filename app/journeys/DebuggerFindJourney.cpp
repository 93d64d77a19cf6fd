// Find in the script debugger at a stop: the find window the program keeps
// between searches opens over the stop, with its last text selected, and
// finds the line.
#include "app/journeys/JourneyTest.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QWidget>

namespace orv::app::journeys {

namespace {

// The debugger's list of source lines: the one that fills its window.
QListWidget* SourceLines(QWidget& debugger)
{
    QListWidget* widest = nullptr;
    for (QListWidget* list : debugger.findChildren<QListWidget*>())
        if (list->isVisible() && (!widest || list->width() > widest->width()))
            widest = list;
    return widest;
}

QWidget* Focused(QWidget& window)
{
    return window.focusWidget() ? window.focusWidget() : &window;
}

// Run goes on, once the find window has given the debugger back.
void RunOn(TDriver& d, QWidget& debugger)
{
    if (d.WaitUntil([&] { return debugger.isActiveWindow(); }, "the debugger to take the keys back"))
        d.ClickButton(&debugger, "Run");
}

} // namespace

TEST_F(JourneyTest, FindAtADebuggerStop)
{
    TDriver& d = Driver();
    QWidget* main = StartOnInstalledDatabase();
    ASSERT_NE(nullptr, main);
    const auto [command, text, results] = OpenCommandWindow(main);
    ASSERT_NE(nullptr, command);
    ASSERT_TRUE(d.Type(text, "x := 1\ny := 2\nz := x + y"));

    // The first stop: Ctrl+F opens the find window, which is cancelled and
    // stays hidden for the next search; Run goes on.
    int stops = 0;
    int finds = 0;
    d.WhenShown("fmEvalDebugger", [&](QWidget& debugger) {
        ++stops;
        d.Shot(&debugger, "first_stop");
        d.WhenShown("Find", [&](QWidget& find) {
            ++finds;
            d.Shot(&find, "find_cancelled");
            d.ClickButton(&find, "Cancel");
        });
        d.Key(Focused(debugger), Qt::Key_F, Qt::ControlModifier);
        RunOn(d, debugger);
    });
    ASSERT_TRUE(d.Key(text, Qt::Key_F8));
    EXPECT_EQ(1, stops);
    EXPECT_EQ(1, finds);
    EXPECT_EQ(nullptr, TDriver::Window("fmEvalDebugger"));
    // The window the text ran in has the keys again, not the find window
    // that came up during the stop.
    EXPECT_TRUE(d.WaitUntil([&] { return command->isActiveWindow(); }, "the command window to take the keys back"));
    d.Shot(command, "back_in_the_command_window");

    // The second stop: Ctrl+F asks again and the line is found.
    int foundRow = -1;
    d.WhenShown("fmEvalDebugger", [&](QWidget& debugger) {
        ++stops;
        d.WhenShown("Find", [&](QWidget& find) {
            ++finds;
            QLineEdit* field = find.findChild<QLineEdit*>();
            if (!field) {
                ADD_FAILURE() << "the find window has no text field";
                d.ClickButton(&find, "Cancel");
                return;
            }
            d.Type(field, "y :=");
            d.Shot(&find, "find_typed");
            d.ClickButton(&find, "Ok");
        });
        d.Key(Focused(debugger), Qt::Key_F, Qt::ControlModifier);
        if (QListWidget* lines = SourceLines(debugger))
            foundRow = lines->currentRow();
        d.Shot(&debugger, "line_found");
        RunOn(d, debugger);
    });
    ASSERT_TRUE(d.Click(text));
    ASSERT_TRUE(d.Key(text, Qt::Key_F8));
    EXPECT_EQ(2, stops);
    EXPECT_EQ(2, finds) << "the find window opened at the second stop";
    EXPECT_EQ(1, foundRow) << "the line \"y := 2\" is selected";
    EXPECT_EQ(0, d.PendingAnswers());

    // The third stop: the find window comes up with the last text selected,
    // so what is typed replaces it and the other line is found.
    std::string selected = "<not shown>";
    d.WhenShown("fmEvalDebugger", [&](QWidget& debugger) {
        ++stops;
        d.WhenShown("Find", [&](QWidget& find) {
            ++finds;
            QLineEdit* field = find.findChild<QLineEdit*>();
            selected = field ? field->selectedText().toStdString() : "<no text field>";
            d.Shot(&find, "find_again");
            d.TypeHere("z :=");
            d.Shot(&find, "find_retyped");
            d.ClickButton(&find, "Ok");
        });
        d.Key(Focused(debugger), Qt::Key_F, Qt::ControlModifier);
        if (QListWidget* lines = SourceLines(debugger))
            foundRow = lines->currentRow();
        d.Shot(&debugger, "other_line_found");
        RunOn(d, debugger);
    });
    ASSERT_TRUE(d.Click(text));
    ASSERT_TRUE(d.Key(text, Qt::Key_F8));
    EXPECT_EQ(3, finds) << "the find window opened at the third stop";
    EXPECT_EQ("y :=", selected) << "the last text is not selected";
    EXPECT_EQ(2, foundRow) << "the line \"z := x + y\" is selected";
    EXPECT_EQ(0, d.PendingAnswers());
    EXPECT_EQ(nullptr, TDriver::Window("fmEvalDebugger"));
    ASSERT_TRUE(d.CloseWindow(command));
    ASSERT_TRUE(d.WaitUntilClosed(command, "the command window"));
}

} // namespace orv::app::journeys
