// The driver itself: a wait that is not met fails within its bound, naming
// its step and keeping a picture of the screen, and a window that holds a
// step in its own loop (one nothing answers, or one whose answer cannot go
// on) is closed when the bound is out, so a journey never hangs. A click
// lands where the window is once the window manager has placed it, and
// comes back once the program has had all of it, on a machine that lags.
#include "app/journeys/JourneyDriver.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/types.h>

// Last: Xlib's macros clash with Qt's names.
#include <X11/Xlib.h>

namespace orv::app::journeys {

namespace {

// Short, so that the failures these tests make come soon.
constexpr std::chrono::milliseconds ShortBound{1500};

// The failures a step reports, kept from failing the test that makes them.
class TFailures
{
public:
    std::string Text() const
    {
        std::string all;
        for (int i = 0; i < m_results.size(); ++i)
            all += std::string(m_results.GetTestPartResult(i).message()) + "\n";
        return all;
    }
    int Count() const { return m_results.size(); }
    ::testing::TestPartResultArray* Results() { return &m_results; }

private:
    ::testing::TestPartResultArray m_results;
};

// A window with a button that opens a modal dialog with an OK button.
class DriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_driver = std::make_unique<TDriver>(std::string("Driver") + info->name());
        ASSERT_EQ("", m_driver->DesktopProblem());
        m_driver->SetBound(ShortBound);
        m_window.setWindowTitle("Driver test");
        auto* layout = new QHBoxLayout(&m_window);
        m_open = new QPushButton("Open", &m_window);
        layout->addWidget(m_open);
        m_dialog = new QDialog(&m_window);
        m_dialog->setWindowTitle("Question");
        m_ok = new QPushButton("OK", m_dialog);
        (new QHBoxLayout(m_dialog))->addWidget(m_ok);
        QObject::connect(m_ok, &QPushButton::clicked, m_dialog, &QDialog::accept);
        QObject::connect(m_open, &QPushButton::clicked, [this] { m_result = m_dialog->exec(); });
        m_window.resize(300, 120);
        m_window.show();
        ASSERT_NE(nullptr, m_driver->WaitForWindow("Driver test"));
    }

    // Clicks Open with the driver's failures caught; whether the click
    // came back as done.
    bool ClickOpen(TFailures& failures)
    {
        ::testing::ScopedFakeTestPartResultReporter catcher(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, failures.Results());
        return m_driver->Click(m_open);
    }

    std::unique_ptr<TDriver> m_driver;
    QWidget m_window;
    QPushButton* m_open = nullptr;
    QDialog* m_dialog = nullptr;
    QPushButton* m_ok = nullptr;
    int m_result = -1;
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The window manager held up, as on a machine too loaded to run it: it
// takes nothing the program or the server asks until released.
class THeldUp
{
public:
    explicit THeldUp(pid_t windowManager) : m_pid(windowManager) { kill(m_pid, SIGSTOP); }
    ~THeldUp() { Release(); }
    THeldUp(const THeldUp&) = delete;
    THeldUp& operator=(const THeldUp&) = delete;
    void Release()
    {
        if (m_pid > 0)
            kill(m_pid, SIGCONT);
        m_pid = 0;
    }

private:
    pid_t m_pid;
};

pid_t WindowManagerProcess()
{
    const char* pid = std::getenv("ORV_WINDOW_MANAGER_PID");
    return pid ? static_cast<pid_t>(std::atol(pid)) : 0;
}

// What a window manager tells a window it placed: that it stands at
// global (its client area's corner), at its size.
void TellPlaced(QWidget* window, QPoint global)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(nullptr, display);
    XEvent placed{};
    placed.xconfigure.type = ConfigureNotify;
    placed.xconfigure.event = window->winId();
    placed.xconfigure.window = window->winId();
    placed.xconfigure.x = global.x();
    placed.xconfigure.y = global.y();
    placed.xconfigure.width = window->width();
    placed.xconfigure.height = window->height();
    placed.xconfigure.above = None;
    XSendEvent(display, window->winId(), False, StructureNotifyMask, &placed);
    XSync(display, False);
    XCloseDisplay(display);
}

// A surface that counts the double clicks it gets.
class TDoubleClicks : public QWidget
{
public:
    int Count() const { return m_count; }

protected:
    void mouseDoubleClickEvent(QMouseEvent*) override { ++m_count; }

private:
    int m_count = 0;
};

} // namespace

TEST_F(DriverTest, AWindowThatNeverComesFailsWithinTheBoundWithAPicture)
{
    TFailures failures;
    QWidget* found = nullptr;
    {
        ::testing::ScopedFakeTestPartResultReporter catcher(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, failures.Results());
        found = m_driver->WaitForWindow("A window that never comes");
    }
    EXPECT_EQ(nullptr, found);
    ASSERT_EQ(1, failures.Count()) << failures.Text();
    EXPECT_TRUE(Contains(failures.Text(), "in vain for the window \"A window that never comes\"")) << failures.Text();
    ASSERT_EQ(1u, m_driver->Shots().size());
    EXPECT_TRUE(std::filesystem::exists(m_driver->Shots().front()));
}

TEST_F(DriverTest, ADialogAnsweredByTheDriverCloses)
{
    m_driver->WhenShown("Question", [this](QWidget& dialog) { m_driver->ClickButton(&dialog, "OK"); });
    TFailures failures;
    EXPECT_TRUE(ClickOpen(failures)) << failures.Text();
    EXPECT_EQ(0, failures.Count()) << failures.Text();
    EXPECT_EQ(QDialog::Accepted, m_result);
    EXPECT_EQ(0, m_driver->PendingAnswers());
}

TEST_F(DriverTest, AnAnswerWhoseButtonNeverEnablesFailsAndClosesTheDialog)
{
    m_ok->setEnabled(false);
    m_driver->WhenShown("Question", [this](QWidget& dialog) { m_driver->ClickButton(&dialog, "OK"); });
    TFailures failures;
    ClickOpen(failures);
    EXPECT_TRUE(Contains(failures.Text(), "in vain for \"OK\" in \"Question\" on screen and enabled")) << failures.Text();
    EXPECT_EQ(QDialog::Rejected, m_result);
    EXPECT_FALSE(m_dialog->isVisible());
}

TEST_F(DriverTest, ADialogNothingAnswersIsClosedWhenTheStepsBoundIsOut)
{
    TFailures failures;
    EXPECT_FALSE(ClickOpen(failures));
    EXPECT_TRUE(Contains(failures.Text(), "the window \"Question\" holds it, and nothing answers it")) << failures.Text();
    EXPECT_EQ(QDialog::Rejected, m_result);
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_FALSE(m_driver->Shots().empty()) << "no picture of the screen";
}

TEST_F(DriverTest, AnAnswerThatLeavesItsDialogOpenFailsAndClosesIt)
{
    // The answer's click misses on purpose: the dialog stays open.
    m_driver->WhenShown("Question", [](QWidget&) {});
    TFailures failures;
    ClickOpen(failures);
    EXPECT_TRUE(Contains(failures.Text(), "\"Question\" to close after its answer")) << failures.Text();
    EXPECT_EQ(QDialog::Rejected, m_result);
    EXPECT_FALSE(m_dialog->isVisible());
}

TEST_F(DriverTest, AltF4ClosesTheWindowAlsoWhenAPopupOfItHoldsTheKeyboard)
{
    // A menu left open holds the keyboard: Alt+F4 would go to it, and the
    // window would stay.
    QMenu menu(&m_window);
    menu.addAction("An item");
    menu.popup(m_window.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(m_driver->WaitUntil([&] { return menu.isVisible(); }, "the menu"));
    TFailures failures;
    {
        ::testing::ScopedFakeTestPartResultReporter catcher(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, failures.Results());
        EXPECT_TRUE(m_driver->CloseWindow(&m_window));
        EXPECT_TRUE(m_driver->WaitUntilClosed(&m_window, "the window"));
    }
    EXPECT_EQ(0, failures.Count()) << failures.Text();
    EXPECT_FALSE(m_window.isVisible());
    EXPECT_FALSE(menu.isVisible());
}

TEST_F(DriverTest, AClickLandsOnAWindowTheProgramMovedWhileTheWindowManagerLagged)
{
    const pid_t windowManager = WindowManagerProcess();
    ASSERT_GT(windowManager, 0) << "run under desktop/under-window-manager.sh";
    ASSERT_TRUE(m_driver->WaitForWindowManager("the test"));
    int clicks = 0;
    QObject::disconnect(m_open, &QPushButton::clicked, nullptr, nullptr);
    QObject::connect(m_open, &QPushButton::clicked, [&] { ++clicks; });
    const QRect was = m_window.geometry();
    const QPoint far(was.left() < 640 ? 900 : 20, was.top() < 512 ? 800 : 100);
    THeldUp held(windowManager);
    // The program moves the window; the move waits at the window manager.
    m_window.move(far);
    TXInput::SyncProgram();
    // Its answers to the window's first placing come late (the window on
    // its way into the frame, then where it was put): the program takes
    // the window to stand where the screen still shows it.
    TellPlaced(&m_window, was.topLeft() + QPoint(1, 1));
    // One at a time: the window system takes only the last of a pile.
    ASSERT_TRUE(m_driver->WaitUntil([&] { return m_window.geometry().topLeft() == was.topLeft() + QPoint(1, 1); },
                                    "the first answer"));
    TellPlaced(&m_window, was.topLeft());
    ASSERT_TRUE(m_driver->WaitUntil([&] { return m_window.geometry() == was; }, "the late answer"));
    // The window manager goes on a moment after the click is asked for.
    QTimer goOn;
    goOn.setSingleShot(true);
    QObject::connect(&goOn, &QTimer::timeout, [&] { held.Release(); });
    goOn.start(300);
    TFailures failures;
    EXPECT_TRUE(ClickOpen(failures)) << failures.Text();
    EXPECT_EQ(0, failures.Count()) << failures.Text();
    EXPECT_EQ(1, clicks);
    EXPECT_NE(was.topLeft(), m_window.geometry().topLeft()) << "the window did not move";
}

TEST_F(DriverTest, ADoubleClickComesBackOnceTheProgramHasHadItsSecondClick)
{
    auto* surface = new TDoubleClicks;
    surface->setMinimumSize(80, 60);
    m_window.layout()->addWidget(surface);
    ASSERT_TRUE(m_driver->WaitUntil([&] { return surface->isVisible(); }, "the surface"));
    // The second click reaches the program well after the first.
    m_driver->SetInputDelay(std::chrono::milliseconds(100));
    TFailures failures;
    bool done = false;
    {
        ::testing::ScopedFakeTestPartResultReporter catcher(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, failures.Results());
        done = m_driver->DoubleClick(surface, surface->rect().center());
    }
    m_driver->SetInputDelay(std::chrono::milliseconds(0));
    EXPECT_TRUE(done) << failures.Text();
    EXPECT_EQ(0, failures.Count()) << failures.Text();
    EXPECT_EQ(1, surface->Count());
}

TEST_F(DriverTest, AKeyThatClosesItsWindowComesBackThoughNoWindowHasItsRelease)
{
    const pid_t windowManager = WindowManagerProcess();
    ASSERT_GT(windowManager, 0) << "run under desktop/under-window-manager.sh";
    m_ok->setDefault(true);
    m_dialog->show();
    ASSERT_NE(nullptr, m_driver->WaitForWindow("Question"));
    ASSERT_TRUE(m_driver->Activate(m_dialog));
    ASSERT_TRUE(m_driver->WaitForWindowManager("the test"));
    // The pointer over no window: the focus the closed dialog leaves goes
    // to no window of the program, and the window manager, held up, gives
    // it none, so the key's release reaches the server after the dialog is
    // gone and goes to no window of the program.
    TXInput pointer;
    ASSERT_TRUE(pointer.Ready()) << pointer.Problem();
    const QRect screen = m_window.screen()->geometry();
    pointer.MoveTo(screen.bottomRight() - QPoint(2, 2));
    ASSERT_FALSE(m_window.frameGeometry().contains(screen.bottomRight() - QPoint(2, 2)));
    ASSERT_FALSE(m_dialog->frameGeometry().contains(screen.bottomRight() - QPoint(2, 2)));
    THeldUp held(windowManager);
    m_driver->SetInputDelay(std::chrono::milliseconds(300));
    TFailures failures;
    bool done = false;
    {
        ::testing::ScopedFakeTestPartResultReporter catcher(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, failures.Results());
        done = m_driver->Key(m_dialog, Qt::Key_Return);
    }
    m_driver->SetInputDelay(std::chrono::milliseconds(0));
    held.Release();
    EXPECT_TRUE(done) << failures.Text();
    EXPECT_EQ(0, failures.Count()) << failures.Text();
    EXPECT_FALSE(m_dialog->isVisible());
}

} // namespace orv::app::journeys
