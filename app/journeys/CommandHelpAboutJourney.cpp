// The command window runs script text and reports a mistake once; the help
// and the About box show what they are for.
#include "app/journeys/JourneyTest.h"

#include "platform/base/Text.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTextBrowser>
#include <QWidget>

namespace orv::app::journeys {

TEST_F(JourneyTest, CommandWindowHelpAndAbout)
{
    TDriver& d = Driver();
    QWidget* main = StartOnInstalledDatabase();
    ASSERT_NE(nullptr, main);

    // The command window evaluates what is typed and lists the result.
    const auto [command, text, results] = OpenCommandWindow(main);
    ASSERT_NE(nullptr, command);
    ASSERT_TRUE(d.Type(text, "6 * 7"));
    ASSERT_TRUE(d.ClickButton(command, "Eval"));
    ASSERT_EQ(1, results->count());
    EXPECT_EQ("42", results->item(0)->text().toStdString());
    d.Shot(command, "evaluated");

    // A mistake in the text stops in the script debugger at the failing
    // line, where one error box says what is wrong; leaving the stop (Esc:
    // Run) ends the run without showing the error a second time.
    int errorBoxes = 0;
    int stops = 0;
    std::string message;
    d.WhenShown("fmEvalDebugger", [&](QWidget& debugger) {
        ++stops;
        d.Shot(&debugger, "debugger_stop");
    });
    d.WhenShown("Error", [&](QWidget& box) {
        ++errorBoxes;
        message = TDriver::Text(&box).toStdString();
        d.Shot(&box, "syntax_error");
        d.ClickButton(&box, "OK");
        // Then Esc in the stopped debugger, once its wait has begun.
        QTimer::singleShot(0, [&d] {
            if (QWidget* debugger = TDriver::Window("fmEvalDebugger"))
                d.Key(debugger->focusWidget() ? debugger->focusWidget() : debugger, Qt::Key_Escape);
        });
    });
    ASSERT_TRUE(d.Type(text, "6 * (7 +"));
    ASSERT_TRUE(d.ClickButton(command, "Eval"));
    EXPECT_EQ(1, errorBoxes);
    EXPECT_EQ(1, stops);
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(nullptr, TDriver::Window("fmEvalDebugger"));
    EXPECT_EQ(1, results->count()) << "a failed run lists no result";
    d.Shot(nullptr, "after_error");
    ASSERT_TRUE(d.CloseWindow(command));
    ASSERT_TRUE(d.WaitUntilClosed(command, "the command window"));

    // Help > Help shows the program's help page.
    ASSERT_TRUE(d.ChooseMenu(main, {"Help", "Help"}));
    QWidget* help = d.WaitForWindow("Help");
    ASSERT_NE(nullptr, help);
    auto* page = help->findChild<QTextBrowser*>();
    ASSERT_NE(nullptr, page);
    EXPECT_NE(std::string::npos, page->toPlainText().toStdString().find("administration program"));
    d.Shot(help, "help");
    ASSERT_TRUE(d.CloseWindow(help));
    ASSERT_TRUE(d.WaitUntilClosed(help, "the help"));

    // Help > About names the database and its version.
    const std::string version = platform::base::Trim(Value("select VERSION from KSN$DATABASE"));
    d.WhenShown("About", [&](QWidget& about) {
        d.Shot(&about, "about");
        const QString file = TDriver::Text(d.Field(&about, "File"));
        EXPECT_TRUE(std::filesystem::equivalent(file.toStdString(), DatabasePath())) << file.toStdString();
        EXPECT_EQ(version, TDriver::Text(d.Field(&about, "Version")).toStdString());
        d.ClickButton(&about, "Close");
    });
    ASSERT_TRUE(d.ChooseMenu(main, {"Help", "About"}));
    EXPECT_EQ(0, d.PendingAnswers());
}

} // namespace orv::app::journeys
