// The main strip's tabs while windows wait: a new object's form up over its
// explorer, a debugger stop over every window. The tabs keep their windows
// and their order throughout and after; a click on a waiting window gives
// the keys back to the window it waits for, which stays in front. On the
// way, a script's MSGBOX.
#include "app/journeys/JourneyTest.h"
#include "app/journeys/LedgerSteps.h"
#include "app/journeys/WindowFrame.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWindow>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTimer>
#include <QWidget>

#include <string>
#include <vector>

namespace orv::app::journeys {

namespace {

std::vector<std::string> TabTexts(QWidget* main)
{
    std::vector<std::string> texts;
    if (auto* bar = main->findChild<QTabBar*>())
        for (int i = 0; i < bar->count(); ++i)
            texts.push_back(bar->tabText(i).toStdString());
    return texts;
}

// A point of the window that no window in front of it covers.
QPoint UncoveredPoint(QWidget* behind, QWidget* front)
{
    const QRect over = front->frameGeometry();
    const QRect area = behind->geometry();
    for (const QPoint global : {area.topLeft() + QPoint(20, 20), area.bottomRight() - QPoint(20, 20),
                                QPoint(area.left() + 20, area.bottom() - 20), QPoint(area.right() - 20, area.top() + 20)})
        if (!over.contains(global))
            return behind->mapFromGlobal(global);
    return QPoint(-1, -1);
}

// A click on a waiting window, and the window manager's answer to it: the
// window clicked takes the focus for a moment (the program then hands it
// back). Waits for that moment a short, bounded while: it may not come.
bool ClickAndSettle(TDriver& d, QWidget* waiting, QPoint at)
{
    bool focused = false;
    const QMetaObject::Connection seen =
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, [&](QWindow* w) {
            if (w && w == waiting->windowHandle())
                focused = true;
        });
    const bool clicked = d.ClickWaitingWindow(waiting, at);
    QElapsedTimer since;
    since.start();
    while (clicked && !focused && since.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QObject::disconnect(seen);
    return clicked;
}

} // namespace

TEST_F(JourneyTest, TabsStayInOrderWhileAWindowWaitsAndAfter)
{
    TDriver& d = Driver();
    QWidget* main = StartOnInstalledDatabase();
    ASSERT_NE(nullptr, main);

    ASSERT_TRUE(d.ChooseMenu(main, {"Info", "Explorer"}));
    QWidget* explorer = d.WaitForWindow("Explorer");
    ASSERT_NE(nullptr, explorer);
    ASSERT_TRUE(WaitPlaced(d, explorer, "the explorer"));
    const TCommandWindow command = OpenCommandWindow(main);
    ASSERT_NE(nullptr, command.Window);
    ASSERT_TRUE(d.Activate(explorer));
    TLedgerSteps steps(d, explorer);
    ASSERT_TRUE(steps.Open("Goods"));
    const std::vector<std::string> tabs = TabTexts(main);
    ASSERT_GE(tabs.size(), 1u);
    d.Shot(nullptr, "tabs_before");

    // A new object's form: its explorer waits, and keeps its tab and place.
    ASSERT_TRUE(d.Click(d.HintedButton(explorer, "Insert object")));
    QWidget* form = nullptr;
    ASSERT_TRUE(d.WaitUntil(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w != explorer && w != command.Window && w != main && w->isActiveWindow())
                    form = w;
            return form != nullptr;
        },
        "the new object's form"));
    ASSERT_TRUE(WaitPlaced(d, form, "the new object's form"));
    const std::vector<std::string> withForm = TabTexts(main);
    ASSERT_GE(withForm.size(), tabs.size());
    EXPECT_EQ(tabs, std::vector<std::string>(withForm.begin(), withForm.begin() + static_cast<long>(tabs.size())))
        << "a tab left or moved while the form is up";
    d.Shot(nullptr, "tabs_with_the_form");

    // A click on the waiting explorer: the form keeps the keys and the front.
    const QPoint spot = UncoveredPoint(explorer, form);
    ASSERT_NE(QPoint(-1, -1), spot) << "the form covers the whole explorer";
    ASSERT_TRUE(ClickAndSettle(d, explorer, spot));
    ASSERT_TRUE(d.WaitUntil([&] { return form->isActiveWindow() && TDriver::OnTop(form); },
                            "the form to have the keys back, in front"));
    d.Shot(nullptr, "click_on_the_waiting_explorer");
    // What is typed next reaches the form, and Enter saves it.
    ASSERT_TRUE(d.WaitUntil([&] { return QApplication::focusWidget() != nullptr; }, "a field of the form"));
    ASSERT_TRUE(d.TypeHere("Tabbed"));
    QWidget* title = d.Field(form, "Title");
    ASSERT_NE(nullptr, title);
    EXPECT_EQ("Tabbed", TDriver::Text(title).toStdString()) << "the keys went to the waiting explorer";
    ASSERT_TRUE(d.Key(title, Qt::Key_Return));
    ASSERT_TRUE(d.WaitUntilClosed(form, "the new object's form"));
    EXPECT_EQ(tabs, TabTexts(main)) << "the tabs came back in another order";
    d.Shot(nullptr, "tabs_after_the_form");

    // MSGBOX shows the script's text in a box titled with the program's
    // name, not an error box.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    bool boxed = false;
    d.WhenShown(program, [&](QWidget& box) {
        boxed = true;
        EXPECT_NE(std::string::npos, TDriver::Text(&box).toStdString().find("hello")) << TDriver::Text(&box).toStdString();
        d.Shot(&box, "msgbox");
        d.ClickButton(&box, "OK");
    });
    ASSERT_TRUE(d.Type(command.Text, "MSGBOX(\"hello\")"));
    ASSERT_TRUE(d.ClickButton(command.Window, "Eval"));
    EXPECT_TRUE(boxed) << "no box titled " << program.toStdString();

    // A debugger stop: every window waits, each keeps its tab.
    bool stopped = false;
    d.WhenShown("Error", [&](QWidget& box) {
        d.ClickButton(&box, "OK");
        QTimer::singleShot(0, [&] {
            QWidget* debugger = TDriver::Window("fmEvalDebugger");
            if (!debugger || !d.WaitUntil([&] { return debugger->isActiveWindow(); }, "the debugger to be active")) {
                ADD_FAILURE() << "the debugger is not the active window";
                return;
            }
            stopped = true;
            EXPECT_EQ(tabs, TabTexts(main)) << "the tabs left while the debugger is up";
            const QPoint at = UncoveredPoint(explorer, debugger);
            if (at != QPoint(-1, -1) && ClickAndSettle(d, explorer, at)) {
                EXPECT_TRUE(d.WaitUntil([&] { return debugger->isActiveWindow() && TDriver::OnTop(debugger); },
                                        "the debugger to have the keys back, in front"));
            }
            d.Shot(nullptr, "tabs_at_the_stop");
            CloseBy(d, debugger, "", "the debugger");
        });
    });
    ASSERT_TRUE(d.Type(command.Text, "A := 1, B := A +"));
    ASSERT_TRUE(d.ClickButton(command.Window, "Eval"));
    EXPECT_TRUE(stopped);
    // The window the text ran in has the keys again, in front of the
    // explorer that the click raised during the stop.
    EXPECT_TRUE(d.WaitUntil([&] { return command.Window->isActiveWindow() && TDriver::OnTop(command.Window); },
                            "the command window to have the keys back, in front"));
    EXPECT_EQ(tabs, TabTexts(main)) << "the tabs came back in another order after the stop";
    d.Shot(nullptr, "tabs_after_the_stop");

    // The Window menu goes from the window used least lately to the active
    // one, whatever the order of the tabs; an entry brings its window up.
    ASSERT_TRUE(d.Activate(explorer));
    QMenu* windows = d.OpenMenu(main, {"Window"});
    ASSERT_NE(nullptr, windows);
    std::vector<std::string> entries;
    bool listed = false;
    for (QAction* a : windows->actions()) {
        if (a->isSeparator())
            listed = true;
        else if (listed && a->isVisible())
            entries.push_back(a->text().toStdString());
    }
    d.Shot(nullptr, "window_menu");
    EXPECT_EQ((std::vector<std::string>{command.Window->windowTitle().toStdString(),
                                        explorer->windowTitle().toStdString()}),
              entries);
    ASSERT_TRUE(d.ChooseItem(windows, command.Window->windowTitle()));
    EXPECT_TRUE(d.WaitUntil([&] { return command.Window->isActiveWindow(); }, "the command window from its entry"));

    for (QWidget* w : {command.Window, explorer})
        ASSERT_TRUE(CloseBy(d, w, "", "a window"));
}

} // namespace orv::app::journeys
