// The program's windows as a person handles them on a desktop: working
// windows placed below the main strip and cascaded, a window minimized with
// its frame's button and brought back by its tab, the debugger taking the
// input after a script error, and the frame designer's inspector and save key.
#include "app/journeys/JourneyTest.h"
#include "app/journeys/WindowFrame.h"

#include "repository/designer/inspector/InspectorModel.h"
#include "repository/designer/inspector/PropertyInspector.h"
#include "repository/designer/inspector/TInspectorView.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Edits.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Lists.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

namespace orv::app::journeys {

namespace {

// The main window's tab of the window: the tabs follow the working windows
// in the order they opened.
int TabOf(QTabBar* bar, int opened)
{
    return bar && opened < bar->count() ? opened : -1;
}

} // namespace

// Two explorers opened one after another stand below the main strip, the
// second down and right of the first, both on the screen. The first,
// minimized with its frame's button, comes back from its tab on the main
// window: shown, not minimized, and the active window.
TEST_F(JourneyTest, WindowsOpenCascadedAndComeBackFromTheirTabs)
{
    TDriver& d = Driver();
    QWidget* main = StartOnInstalledDatabase();
    ASSERT_NE(nullptr, main);

    ASSERT_TRUE(d.ChooseMenu(main, {"Info", "Explorer"}));
    QWidget* first = d.WaitForWindow("Explorer");
    ASSERT_NE(nullptr, first);
    ASSERT_TRUE(d.ChooseMenu(main, {"Info", "Explorer"}));
    QWidget* second = nullptr;
    ASSERT_TRUE(d.WaitUntil([&] { return (second = TDriver::OtherWindow("Explorer", first)) != nullptr; },
                            "the second explorer"));
    d.Shot(nullptr, "two_explorers");

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const int strip = main->frameGeometry().bottom();
    for (QWidget* w : {first, second}) {
        SCOPED_TRACE(w == first ? "the first" : "the second");
        const QRect frame = w->frameGeometry();
        EXPECT_GT(frame.top(), strip) << "it covers the main strip";
        EXPECT_TRUE(screen.contains(frame)) << "it runs off the screen";
    }
    EXPECT_GT(second->x(), first->x()) << "the second is not right of the first";
    EXPECT_GT(second->y(), first->y()) << "the second is not below the first";

    // The first is minimized as a person does it: its frame's button.
    ASSERT_TRUE(d.Activate(first));
    ASSERT_TRUE(ClickFrameButton(d, first, TFrameButton::Iconify));
    ASSERT_TRUE(d.WaitUntil([&] { return first->isMinimized() || !first->isVisible(); }, "the explorer to minimize"));
    d.Shot(nullptr, "minimized");

    // Its tab on the main window brings it back to the front.
    auto* tabs = main->findChild<QTabBar*>();
    const int tab = TabOf(tabs, 0);
    ASSERT_GE(tab, 0) << "the main window shows no tab for the explorer";
    ASSERT_TRUE(d.Click(tabs, tabs->tabRect(tab).center()));
    ASSERT_TRUE(d.WaitUntil([&] { return first->isVisible() && !first->isMinimized() && first->isActiveWindow(); },
                            "the explorer restored and active"));
    EXPECT_EQ(first, QApplication::activeWindow());
    d.Shot(nullptr, "restored_from_tab");

    for (QWidget* w : {second, first}) {
        ASSERT_TRUE(CloseBy(d, w, "", "the explorer"));
    }
}

// A script error in the command window: the debugger comes to the front
// with the input (not greyed, not behind); closed, it leaves the command
// window working.
TEST_F(JourneyTest, AScriptErrorBringsTheDebuggerWithTheInput)
{
    TDriver& d = Driver();
    QWidget* main = StartOnInstalledDatabase();
    ASSERT_NE(nullptr, main);
    const auto [command, text, results] = OpenCommandWindow(main);
    ASSERT_NE(nullptr, command);

    bool stopped = false;
    d.WhenShown("Error", [&](QWidget& box) {
        d.Shot(nullptr, "error_box");
        d.ClickButton(&box, "OK");
        // Once the box is gone the stop waits in the debugger.
        QTimer::singleShot(0, [&] {
            QWidget* debugger = TDriver::Window("fmEvalDebugger");
            if (!debugger || !d.WaitUntil([&] { return debugger->isActiveWindow(); }, "the debugger to be active")) {
                ADD_FAILURE() << "the debugger is not the active window";
                return;
            }
            stopped = true;
            EXPECT_EQ(debugger, QApplication::activeWindow());
            EXPECT_TRUE(debugger->isEnabled()) << "the debugger is greyed";
            EXPECT_TRUE(TDriver::OnTop(debugger)) << "the debugger is behind another window";
            d.Shot(nullptr, "debugger_in_front");
            CloseBy(d, debugger, "", "the debugger");
        });
    });
    ASSERT_TRUE(d.Type(text, "A := 1, B := A +"));
    ASSERT_TRUE(d.ClickButton(command, "Eval"));
    EXPECT_TRUE(stopped);
    EXPECT_EQ(0, d.PendingAnswers());
    EXPECT_EQ(nullptr, TDriver::Window("fmEvalDebugger"));

    // The command window takes the keys and evaluates again.
    ASSERT_TRUE(command->isEnabled());
    ASSERT_TRUE(d.Type(text, "6 * 7"));
    ASSERT_TRUE(d.ClickButton(command, "Eval"));
    ASSERT_GE(results->count(), 1);
    EXPECT_EQ("42", results->item(results->count() - 1)->text().toStdString());
    d.Shot(nullptr, "command_works");
    ASSERT_TRUE(CloseBy(d, command, "", "the command window"));
}

// The frame designer: a label placed shows its name; one click on a row
// of the Object Inspector and the keys typed go into its value; Ctrl+S in
// the designer's own window saves the class.
TEST_F(JourneyTest, TheFrameDesignersInspectorAndSaveKey)
{
    TDriver& d = Driver();
    QWidget* main = StartOnInstalledDatabase();
    ASSERT_NE(nullptr, main);
    QTreeView* classes = OpenClassTree(main, FrameClasses());
    ASSERT_NE(nullptr, classes);
    ASSERT_TRUE(WaitPlaced(d, classes->window(), "the System Designer"));
    ASSERT_TRUE(InsertAndOpenClass(classes, FrameClasses(), "NoteFrame", "", "new_class_menu").isValid());
    QWidget* window = d.WaitForWindow("Frame Designer");
    ASSERT_NE(nullptr, window);
    // The designed frame fills the top left of the window's scroll box.
    auto* area = window->findChild<QScrollArea*>();
    ASSERT_TRUE(area && area->widget());
    QWidget* frame = area->widget();
    ASSERT_TRUE(WaitPlaced(d, window, "the frame designer"));
    d.Shot(nullptr, "frame_designer");

    // A new label is seen at once: it shows its name. A click selects it.
    ASSERT_TRUE(d.Click(d.HintedButton(window, "Label")));
    auto* label = frame->findChild<QLabel*>();
    ASSERT_NE(nullptr, label) << "no label on the form";
    EXPECT_EQ("TKsLabel1", label->text().toStdString());
    ASSERT_TRUE(d.Click(label, QPoint(3, 3)));
    d.Shot(nullptr, "label_placed");

    // One click on the Caption row: the typed keys go to its editor.
    ASSERT_TRUE(d.ChooseMenu(main, {"Tools", "Object Inspector"}));
    QWidget* inspector = d.WaitForWindow("Object Inspector");
    ASSERT_TRUE(WaitPlaced(d, inspector, "the inspector"));
    repository::designer::TRAPropertyInspector* pi = repository::designer::PropertyInspector();
    ASSERT_NE(nullptr, pi);
    repository::designer::TInspectorView& view = pi->View();
    const int row = pi->Model().IndexOfRow("Caption");
    ASSERT_GE(row, 0) << "the inspector shows no Caption row";
    const int height = view.RowHeight();
    ASSERT_TRUE(d.Click(view.PropList->Widget(), QPoint(view.Split() + 12, row * height + height / 2)));
    EXPECT_EQ(view.EditControl->Widget(), QApplication::focusWidget()) << "the click left the keys elsewhere";
    ASSERT_TRUE(d.Key(view.EditControl->Widget(), Qt::Key_A, Qt::ControlModifier));
    ASSERT_TRUE(d.TypeHere("Note:"));
    ASSERT_TRUE(d.Key(view.EditControl->Widget(), Qt::Key_Return));
    EXPECT_EQ("Note:", label->text().toStdString());
    d.Shot(nullptr, "caption_typed");

    // The Alignment row's list drops down over the window, and a click on
    // an entry takes it.
    const int alignRow = pi->Model().IndexOfRow("Alignment");
    ASSERT_GE(alignRow, 0);
    ASSERT_TRUE(d.Click(view.PropList->Widget(), QPoint(view.Split() + 12, alignRow * height + height / 2)));
    ASSERT_TRUE(d.Click(view.ListButton->Widget(), QPoint(5, 5)));
    auto* values = qobject_cast<QListWidget*>(view.ValueList->Widget());
    ASSERT_TRUE(values && d.WaitUntil([&] { return values->isVisible(); }, "the value list open"));
    d.Shot(nullptr, "value_list");
    const QList<QListWidgetItem*> right = values->findItems("taRightJustify", Qt::MatchExactly);
    ASSERT_EQ(1, right.size());
    ASSERT_TRUE(d.Click(values->viewport(), values->visualItemRect(right.front()).center()));
    EXPECT_TRUE(d.WaitUntil([&] { return !values->isVisible(); }, "the value list closed"));
    EXPECT_EQ("taRightJustify", view.EditControl->Text());
    EXPECT_TRUE(label->alignment() & Qt::AlignRight);

    // Ctrl+S in the designer's window writes the design to the working copy.
    const std::string sql = "select FORMDATA from KSN$RPS_OBJ where NAME='NoteFrame' and ISLOCK=1 and HISTORY=0";
    EXPECT_EQ(std::string::npos, Value(sql).find("Note:")) << "saved before the key";
    ASSERT_TRUE(d.Activate(window));
    ASSERT_TRUE(d.Key(window->focusWidget() ? window->focusWidget() : window, Qt::Key_S, Qt::ControlModifier));
    EXPECT_TRUE(d.WaitUntil([&] { return Value(sql).find("Note:") != std::string::npos; },
                            "the class saved with the new caption"));
    d.Shot(nullptr, "saved");
}

} // namespace orv::app::journeys
