#include "core/TfmImageWait.h"
#include "core/TfmMainWait.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

using namespace orv::core;
using namespace orv::platform::ui;

class WaitWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TfmMainWait::SetTickSource([this] { return now; });
        wait = std::make_unique<TfmMainWait>(nullptr);
    }
    void TearDown() override { TfmMainWait::SetTickSource(nullptr); }
    void PressEsc()
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::postEvent(wait->Widget(), press.clone());
    }
    uint32_t now = 100000;
    std::unique_ptr<TfmMainWait> wait;
};

TEST_F(WaitWindowTest, QuickProgressNeverShowsTheWindow)
{
    wait->BeginProgress("Loading", 100);
    now += 200;
    wait->Progress(10);
    now += 300; // exactly 500 ms after the begin: still throttled
    wait->Progress(20);
    EXPECT_FALSE(wait->Visible());
    EXPECT_EQ(0, wait->Bar->Position());
    wait->EndWait();
    EXPECT_FALSE(wait->Visible());
    EXPECT_FALSE(wait->Active());
}

TEST_F(WaitWindowTest, SlowProgressShowsBarAndCountAndDisablesOtherWindows)
{
    auto other = std::make_unique<TForm>(nullptr);
    other->Show();
    wait->BeginProgress("Importing", 50);
    wait->SetShowCount(true);
    now += 501;
    wait->Progress(7);
    EXPECT_TRUE(wait->Visible());
    EXPECT_TRUE(wait->Bar->Visible());
    EXPECT_EQ(7, wait->Bar->Position());
    EXPECT_TRUE(wait->lbCount->Visible());
    EXPECT_EQ("7", wait->lbCount->Caption());
    EXPECT_FALSE(other->Enabled());
    now += 100;
    wait->Progress(9); // within 500 ms of the last update
    EXPECT_EQ(7, wait->Bar->Position());
    wait->EndWait();
    EXPECT_FALSE(wait->Visible());
    EXPECT_TRUE(other->Enabled());
    EXPECT_EQ(other.get(), Screen().ActiveForm());
}

TEST_F(WaitWindowTest, NestedWaitsRestoreTheOuterLevel)
{
    wait->BeginWait("Outer", 10, true);
    now += 600;
    wait->Progress(4);
    wait->BeginText("Inner");
    EXPECT_EQ("Inner", wait->lbWait->Caption());
    EXPECT_FALSE(wait->Bar->Visible());
    int innerWidth = wait->Width();
    EXPECT_GE(innerWidth, wait->DesignWidth());
    wait->EndWait();
    EXPECT_TRUE(wait->Visible());
    EXPECT_EQ("Outer", wait->lbWait->Caption());
    EXPECT_TRUE(wait->Bar->Visible());
    EXPECT_EQ(10, wait->Bar->Max());
    EXPECT_EQ(4, wait->Bar->Position());
    wait->EndWait();
    EXPECT_FALSE(wait->Visible());
    EXPECT_FALSE(wait->Active());
    wait->EndWait(); // unmatched: harmless
    EXPECT_FALSE(wait->Active());
}

TEST_F(WaitWindowTest, TextOfAHiddenWindowStaysAsItWas)
{
    wait->BeginProgress("First", 5);
    wait->SetWaitText("Second");
    std::string text;
    wait->GetWaitText(text);
    EXPECT_EQ("First", text);
    wait->EndWait();
    wait->BeginText("Shown");
    wait->SetWaitText("A much longer text than the window was designed to hold at all");
    wait->GetWaitText(text);
    EXPECT_EQ("A much longer text than the window was designed to hold at all", text);
    EXPECT_GT(wait->Width(), wait->DesignWidth());
    EXPECT_EQ((Screen().Width() - wait->Width()) / 2, wait->Left());
    wait->EndWait();
}

TEST_F(WaitWindowTest, EscCancelsOnlyAfterAnUpdateAndOnlyTheCurrentLevel)
{
    wait->BeginText("Working");
    PressEsc();
    EXPECT_FALSE(wait->Cancelled()); // no update yet: the key waits
    now += 600;
    wait->Progress(1);
    EXPECT_TRUE(wait->Cancelled());
    wait->BeginText("Inner");
    EXPECT_FALSE(wait->Cancelled());
    wait->EndWait();
    EXPECT_TRUE(wait->Cancelled()); // the outer level keeps its Esc
    wait->EndWait();
}

TEST_F(WaitWindowTest, DuringStartUpTextsGoToTheSplash)
{
    TfmImageWait splash(nullptr);
    EXPECT_EQ("Orvenda\rVersion 1.0.0.0", splash.lbVersion->Caption());
    splash.Show();
    wait->SetRelayWindow(splash.Handle());
    wait->BeginText("Connecting...");
    EXPECT_FALSE(wait->Visible());
    EXPECT_FALSE(wait->Active());
    EXPECT_EQ("Connecting...", splash.lbWait->Caption());
    wait->SetWaitText("Loading classes...");
    EXPECT_EQ("Loading classes...", splash.lbWait->Caption());
    wait->BeginProgress("Importing", 3);
    now += 501;
    wait->Progress(2);
    EXPECT_TRUE(wait->Visible()); // a slow progress shows it after all
    wait->EndWait();
    EXPECT_FALSE(wait->Visible());
    // Levels begun while relaying push nothing: the last text stays.
    EXPECT_EQ("Importing", static_cast<QLabel*>(splash.lbWait->Widget())->text().toStdString());
}

namespace {

// Sends the window system's close (its X, Alt+F4) to a window.
void CloseByItsButton(TCustomForm& form)
{
    QCloseEvent close;
    QCoreApplication::sendEvent(form.Widget(), &close);
}

// Makes form the application's main form for the scope.
struct TScopedMain
{
    explicit TScopedMain(TCustomForm* form) : previous(Application().MainForm()) { Application().SetMainForm(form); }
    ~TScopedMain() { Application().SetMainForm(previous); }
    TScopedMain(const TScopedMain&) = delete;
    TScopedMain& operator=(const TScopedMain&) = delete;
    TCustomForm* previous;
};

} // namespace

// The wait window's X and Alt+F4 ask the job to stop, as Esc does: the
// window stays until the job ends, and then gives the windows back. Hidden
// any other way, it gives them back at once, and the next wait takes them
// again.
TEST_F(WaitWindowTest, TheCloseButtonAsksTheJobToStopAndAHiddenWindowGivesTheWindowsBack)
{
    const struct
    {
        const char* what;
        bool byCloseButton;
    } cases[] = {{"its close button", true}, {"hidden by another way", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto other = std::make_unique<TForm>(nullptr);
        other->Show();
        wait->BeginProgress("Calculation...", 100);
        now += 501;
        wait->Progress(1);
        ASSERT_TRUE(wait->Visible());
        ASSERT_FALSE(other->Enabled());
        if (c.byCloseButton) {
            CloseByItsButton(*wait);
            EXPECT_TRUE(wait->Visible()) << "the job goes on: its window stays";
            EXPECT_FALSE(other->Enabled());
            EXPECT_TRUE(wait->Cancelled()) << "the job is asked to stop";
        } else {
            wait->Hide();
            EXPECT_TRUE(other->Enabled());
        }
        wait->EndWait();
        EXPECT_FALSE(wait->Visible());
        EXPECT_FALSE(wait->Active());
        EXPECT_TRUE(other->Enabled());
        // The next wait takes the windows and gives them back again.
        wait->BeginText("Deleting...");
        EXPECT_FALSE(other->Enabled());
        wait->EndWait();
        EXPECT_TRUE(other->Enabled());
    }
}

// A window the wait window disabled waits for it as for a modal run: its X
// brings the wait window forward and closes nothing, the main window's X
// asks nothing, and an end request is held until the job ends and then
// goes on with the main window's close.
TEST_F(WaitWindowTest, WindowsTheWaitDisabledWaitForItAndAnEndRequestWaitsForTheJob)
{
    auto mainForm = std::make_unique<TForm>(nullptr);
    int asked = 0;
    mainForm->OnCloseQuery.Set([&](orv::platform::component::TObject*, bool&) { ++asked; });
    TScopedMain scopedMain(mainForm.get());
    mainForm->Show();
    auto explorer = std::make_unique<TForm>(nullptr);
    int explorerClosed = 0;
    explorer->OnClose.Set([&](orv::platform::component::TObject*, TCloseAction&) { ++explorerClosed; });
    explorer->Show();
    wait->BeginProgress("Exporting...", 100);
    now += 501;
    wait->Progress(1);
    ASSERT_TRUE(wait->Visible());

    Screen().SetActiveForm(nullptr);
    CloseByItsButton(*explorer);
    EXPECT_TRUE(explorer->Visible());
    EXPECT_EQ(0, explorerClosed);
    EXPECT_EQ(wait.get(), Screen().ActiveForm()) << "the wait window comes forward";
    CloseByItsButton(*mainForm);
    EXPECT_TRUE(mainForm->Visible());
    EXPECT_EQ(0, asked) << "no close question over a running job";

    Application().SetEndOnSystemRequests(true);
    ASSERT_EQ(0, raise(SIGTERM));
    for (int turn = 0; turn < 100 && !Application().EndHeld(); ++turn) {
        now += 501;
        wait->Progress(2 + turn);
        wait->Cancelled();
    }
    Application().SetEndOnSystemRequests(false);
    EXPECT_TRUE(Application().EndHeld()) << "the request waits for the job";
    EXPECT_EQ(0, asked);
    EXPECT_FALSE(Application().Terminated());
    EXPECT_TRUE(explorer->Visible());
    EXPECT_FALSE(wait->CancelPressed()) << "the request does not stop the job";

    wait->EndWait();
    EXPECT_TRUE(explorer->Enabled());
    for (int turn = 0; turn < 10 && asked == 0; ++turn)
        Application().ProcessMessages();
    EXPECT_EQ(1, asked) << "the held request goes on with the main window's close";
    EXPECT_TRUE(Application().Terminated());
    Application().ClearTerminated();
    CloseByItsButton(*explorer);
    EXPECT_EQ(1, explorerClosed) << "the job done, the X closes again";
}
