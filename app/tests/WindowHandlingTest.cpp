/*
 * Tests that a window's tab in the main window's tab strip lives only as long as the window
 * itself, and that a Tools command brings back its window after it is minimized. Each test calls
 * StartAndShow before anything else. The fixture reads the tab strip through the main window's
 * forms control. Open reaches a frame designer through the project explorer and the editor's
 * current object.
 */
#include "app/tests/OvmTestSupport.h"

#include "core/ShellServices.h"
#include "core/TFormsControl.h"
#include "core/TfmMain.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Screen.h"
#include "repository/designer/TfmOvEditor.h"
#include "repository/designer/TfmOvProjExpl.h"
#include "repository/designer/form/FrameDesigner.h"
#include "script/debugger/TfmEvalText.h"

#include <QTabBar>
#include <QTest>
#include <QWidget>

#include <functional>

using namespace orv;
using namespace orv::app::test;
using namespace orv::repository::designer;

namespace {

class WindowHandlingTest : public OvmTest
{
protected:
    static core::TOrvendaFormsControl* Tabs() { return core::fmMain->Forms(); }
    // The tabs that stand for a window already freed.
    static std::string DeadTabs()
    {
        // A tab counts as dead when neither TabForm nor TabWindow returns anything for its index.
        // The names are joined with ";" (for example "TabFrame;"), so an empty string means every
        // tab still has a live window.
        std::string dead;
        for (int i = 0; i < core::fmMain->tcWin->Tabs()->Count(); ++i)
            if (!Tabs()->TabForm(i) && !Tabs()->TabWindow(i))
                dead += core::fmMain->tcWin->Tabs()->List()[i] + ";";
        return dead;
    }
    // A click on each tab, as the user makes it.
    static void ClickEveryTab()
    {
        // If the tab control has no QTabBar child, bar is null and the loop clicks nothing.
        QTabBar* bar = core::fmMain->tcWin->Widget()->findChild<QTabBar*>();
        for (int i = 0; bar && i < bar->count(); ++i)
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
    }
    static form::TFrameDesigner* Open(const std::string& name, bool readOnly)
    {
        fmOvProjExpl()->OpenClass(name, readOnly);
        // Returns null when the editor has no current object, or when that object's designer is
        // not a TFrameDesigner.
        TMyObjText* obj = fmOvEditor()->Current();
        return obj ? dynamic_cast<form::TFrameDesigner*>(obj->Designer()) : nullptr;
    }
};

// A frame designer's tab goes with its window: after the class is saved and
// committed, and when a read-only designer is closed with its title-bar
// button; the tabs left are live windows and clicking them is safe.
TEST_F(WindowHandlingTest, ADesignersTabGoesWithItsWindow)
{
    StartAndShow();
    core::ShellServices().Designer->ShowDesigner();
    fmOvProjExpl()->RepositoryPtr()->CreateClass("TabFrame", "SysFrameEdit");
    form::TFrameDesigner* designer = Open("TabFrame", false);
    ASSERT_NE(nullptr, designer);
    core::TfmT2Def* window = designer->Window();
    ASSERT_GE(Tabs()->TabOf(window), 0);
    designer->Window()->AddControl("TKsLabel");
    designer->Window()->SaveClass();

    // Each modal form raised during the commit is answered here with mrOk, so CommitClass runs
    // without waiting on a dialog.
    platform::ui::TCustomForm::AnswerModal([](platform::ui::TCustomForm& f) { f.SetModalResult(platform::ui::mrOk); });
    fmOvProjExpl()->CommitClass("TabFrame");
    // Lets queued events run, such as the window closing and its tab being removed, before the tab
    // checks below.
    platform::ui::Application().ProcessMessages();
    EXPECT_LT(Tabs()->TabOf(window), 0) << "the committed class's designer left its tab";
    EXPECT_EQ("", DeadTabs());
    ClickEveryTab();

    form::TFrameDesigner* shown = Open("TabFrame", true);
    ASSERT_NE(nullptr, shown);
    window = shown->Window();
    ASSERT_GE(Tabs()->TabOf(window), 0);
    // Closes the Qt widget directly, as the title-bar button does, rather than going through the
    // form's own Close.
    window->Widget()->close();
    platform::ui::Application().ProcessMessages();
    EXPECT_LT(Tabs()->TabOf(window), 0) << "the closed read-only designer left its tab";
    EXPECT_EQ("", DeadTabs());
    ClickEveryTab();
    fmOvEditor()->Close();
    platform::ui::Application().ProcessMessages();
    EXPECT_EQ("", DeadTabs());
}

// A window minimized with the window system's button comes back from its
// Tools command.
TEST_F(WindowHandlingTest, AToolsCommandBringsItsMinimizedWindowBack)
{
    StartAndShow();
    const struct
    {
        const char* name;
        platform::ui::TMenuItem* command;
        std::function<platform::ui::TCustomForm*()> window;
    } commands[] = {
        {"Designer", core::fmMain->miDesigner, [] { return fmOvProjExpl(); }},
        {"Command window", core::fmMain->miCommandWindow, []() -> platform::ui::TCustomForm* {
             // Takes the first open command window, or null when none is open; the ASSERT below
             // then stops this case.
             const auto& open = script::TfmEvalText::OpenWindows();
             return open.empty() ? nullptr : open.front();
         }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        c.command->Click();
        platform::ui::TCustomForm* window = c.window();
        ASSERT_NE(nullptr, window);
        ASSERT_TRUE(window->Visible());
        // Minimizes through the widget, as the window system's button does. The second click must
        // then return the same window, restored and active, rather than open a new one.
        window->Widget()->showMinimized();
        c.command->Click();
        EXPECT_EQ(window, c.window());
        EXPECT_FALSE(window->Widget()->isMinimized());
        EXPECT_EQ(window, platform::ui::Screen().ActiveForm());
    }
}

} // namespace
