#include "core/TfmImageWait.h"
#include "core/TfmMainWait.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <gtest/gtest.h>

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
