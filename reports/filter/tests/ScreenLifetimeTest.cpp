#include "reports/filter/tests/FilterScreenFixture.h"

#include "reports/views/FrReportViews.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace orv::reports::filter::test {

using namespace orv::platform;

namespace {

// The visible top-level window whose title holds text, or nullptr.
QWidget* ShownWindow(const std::string& text)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle().toStdString().find(text) != std::string::npos)
            return w;
    return nullptr;
}

void Settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

// A report whose preview is not modal is shown after the screen is done with
// it: its preview stays until the user closes it, and the report goes then.
TEST_F(FilterScreenTest, ANonModalPreviewStaysUntilTheUserClosesIt)
{
    AddReportClass("LooseList", "select NUMBER from RDOC order by ID", "NUMBER", false);
    SetReportUI(std::make_unique<TfrWindowsUI>());

    RunFilterReport("Documents", "", 0, "LooseList", nullptr, base::EncodeDate(2024, 1, 20), nullptr, nullptr,
                    *screen);
    Settle();
    QWidget* preview = ShownWindow("Preview - LooseList");
    ASSERT_TRUE(preview) << "the preview went with the report";
    QPointer<QWidget> watch(preview);
    preview->close();
    Settle();
    EXPECT_TRUE(watch.isNull()) << "the closed preview's report was kept";
    EXPECT_FALSE(ShownWindow("Preview - LooseList"));

}

// The screen's callbacks belong to its caller: once the caller has gone (and
// released its screen), nothing of it is called, however the screen goes.
TEST_F(FilterScreenTest, ACallerThatWentIsNotCalledByItsScreen)
{
    int closed = 0;
    platform::ui::HWND handle = 0;
    {
        TEditScreenHold hold;
        TfmEditScreen::PrepareScreen(hold);
        handle = hold.Handle;
        hold.Screen->LoadFilter("", 0, 0, base::EncodeDate(2024, 1, 20), nullptr);
        hold.Screen->ShowScreen(nullptr, nullptr, [&](TfmEditScreen*) { ++closed; });
        ASSERT_TRUE(hold.Screen->Visible());
    }
    Settle();
    EXPECT_FALSE(platform::ui::FindMessageTarget(handle)) << "the released screen stayed";
    EXPECT_EQ(closed, 0);
}

// A view-frame class whose frames are not edit frames is refused before the
// screen's frame goes: the filter's controls stay and its report still asks.
TEST_F(FilterScreenTest, AFrameClassOfAnotherKindLeavesTheScreenAsItWas)
{
    AddItem(1, "Num", 0, "C", "=", "NUMBER", "Number");
    AddReportClass("DocList");
    const base::TDateTime date = base::EncodeDate(2024, 1, 20);
    screen->LoadFilter("", 500, 0, date, nullptr);
    objects::TSysFrameEdit* frame = screen->Frame;
    ASSERT_TRUE(frame);
    ASSERT_TRUE(script::FindEvalClass("SysFrameGrid"));
    EXPECT_THROW(screen->LoadFilter("SysFrameGrid", 500, 0, date, nullptr), base::Exception);
    EXPECT_EQ(screen->Frame, frame);
    EXPECT_TRUE(ControlOf<objects::TKsEdit>("NUM"));

    RunFilterReport("Documents", "", 500, "DocList", nullptr, date, nullptr, nullptr, *screen);
    EXPECT_TRUE(screen->Visible()) << "the report ran without asking";
    EXPECT_TRUE(captured->Pages.empty());
    screen->btCancel->Click();
}

// A kept screen cancelled leaves its caller as it was, so a caller that is
// not shown yet (an explorer asking for its view's filter before it opens)
// can close instead of opening; OK brings the caller up.
TEST_F(FilterScreenTest, AKeptScreenBringsItsCallerUpOnlyOnOk)
{
    AddItem(1, "Num", 0, "C", "=", "NUMBER", "Number");
    TEditScreenHold hold;
    TfmEditScreen::PrepareScreen(hold);
    TfmEditScreen& s = *hold.Screen;
    platform::ui::TForm caller(nullptr);
    caller.SetCaption("Caller");
    struct Case
    {
        const char* name;
        bool ok;
        bool callerShown;
    };
    for (const Case& c : {Case{"cancel", false, false}, Case{"ok", true, true}, Case{"cancel again", false, false}}) {
        SCOPED_TRACE(c.name);
        caller.Hide();
        s.LoadFilter("", 500, 0, base::EncodeDate(2024, 1, 20), nullptr);
        bool shownAtClose = true;
        s.ShowScreen(
            &caller, [](TfmEditScreen*) {}, [&](TfmEditScreen*) { shownAtClose = caller.Visible(); });
        EXPECT_FALSE(caller.Enabled());
        (c.ok ? s.btOK : s.btCancel)->Click();
        EXPECT_FALSE(s.Visible());
        EXPECT_TRUE(caller.Enabled());
        EXPECT_EQ(shownAtClose, c.callerShown);
        EXPECT_EQ(caller.Visible(), c.callerShown);
    }
}

} // namespace orv::reports::filter::test
