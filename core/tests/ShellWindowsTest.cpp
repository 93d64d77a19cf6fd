// The main window with the working windows around it: what its close asks,
// what its tab bar keeps while a dialog is up, where the focus goes.
#include "core/TfmMain.h"
#include "core/TfmT2Def.h"
#include "core/UnsavedWork.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/Menus.h"
#include "platform/db/testing/DatabaseFixture.h"
#include "platform/ui/Containers.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Screen.h"

#include <QCoreApplication>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace orv::core;
using namespace orv::platform::ui;

namespace {

// A working window holding work not saved yet: it answers the main
// window's question as its user would, and notes that it was asked.
class THoldingWindow : public TfmT2Def, public IUnsavedWork
{
public:
    THoldingWindow(std::vector<std::string>& asked, bool answer) : TfmT2Def(nullptr), m_asked(asked), m_answer(answer) {}
    bool SaveOrDropUnsavedWork() override
    {
        m_asked.push_back(Caption());
        return m_answer;
    }

private:
    std::vector<std::string>& m_asked;
    bool m_answer;
};

// A part of a window (a pane, a frame) holding work of its own.
class THoldingPane : public orv::platform::component::TComponent, public IUnsavedWork
{
public:
    THoldingPane(TComponent* owner, std::vector<std::string>& asked, std::string name, bool answer)
        : TComponent(owner), m_asked(asked), m_name(std::move(name)), m_answer(answer)
    {
    }
    bool SaveOrDropUnsavedWork() override
    {
        m_asked.push_back(m_name);
        return m_answer;
    }

private:
    std::vector<std::string>& m_asked;
    std::string m_name;
    bool m_answer;
};

class ShellWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TDialogService::Reset();
        main = std::make_unique<TfmMain>(nullptr);
        Application().SetMainForm(main.get());
        main->Show();
    }
    void TearDown() override
    {
        for (TfmT2Def* f : std::vector<TfmT2Def*>(main->Forms()->Forms()))
            delete f;
        QCoreApplication::processEvents();
        main.reset();
        TDialogService::Reset();
    }
    template <class T, class... A> T* Open(const std::string& caption, A&&... args)
    {
        auto* form = new T(std::forward<A>(args)...);
        form->SetCaption(caption);
        form->Show();
        return form;
    }

    std::unique_ptr<TfmMain> main;
};

TEST_F(ShellWindowsTest, ClosingTheProgramAsksEachWindowWithUnsavedWorkAndACancelKeepsItOpen)
{
    std::vector<std::string> asked;
    Open<TfmT2Def>("Plain", nullptr);
    Open<THoldingWindow>("Saved or dropped", asked, true);
    Open<THoldingWindow>("Cancelled", asked, false);
    Open<THoldingWindow>("Not reached", asked, true);

    // The query alone: the last window shown is asked first, the cancel
    // stops the asking.
    EXPECT_FALSE(main->CloseQuery());
    EXPECT_EQ((std::vector<std::string>{"Not reached", "Cancelled"}), asked);

    // The close itself: nothing ends, no window goes.
    asked.clear();
    main->Close();
    EXPECT_FALSE(Application().Terminated());
    EXPECT_TRUE(main->Visible());
    EXPECT_EQ(4, main->tcWin->Tabs()->Count());
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ("Cancelled", asked.back());
}

TEST_F(ShellWindowsTest, ClosingTheProgramGoesOnWhenEveryWindowAnswered)
{
    std::vector<std::string> asked;
    Open<THoldingWindow>("First", asked, true);
    Open<THoldingWindow>("Second", asked, true);
    EXPECT_TRUE(main->CloseQuery());
    EXPECT_EQ((std::vector<std::string>{"Second", "First"}), asked);
}

// A window takes part through its panes as well: each pane that holds work
// is asked, however deep it sits; a window that answers itself answers for
// its panes.
TEST_F(ShellWindowsTest, ClosingTheProgramAsksThePanesOfAWindowThatDoesNotAnswerItself)
{
    std::vector<std::string> asked;
    auto* withPanes = Open<TfmT2Def>("With panes", nullptr);
    auto* panel = new TPanel(withPanes);
    panel->SetParent(withPanes);
    new THoldingPane(panel, asked, "deep pane", true);
    new THoldingPane(withPanes, asked, "pane", true);
    auto* holding = Open<THoldingWindow>("Holding", asked, true);
    new THoldingPane(holding, asked, "pane of a window that answers", true);

    EXPECT_TRUE(main->CloseQuery());
    EXPECT_EQ((std::vector<std::string>{"Holding", "deep pane", "pane"}), asked);
    ASSERT_EQ(2u, UnsavedWorkOf(*withPanes).size());

    // A pane that cancels keeps the program open. (The windows asked were
    // brought up, which changed their order.)
    asked.clear();
    new THoldingPane(withPanes, asked, "cancelling pane", false);
    EXPECT_FALSE(main->CloseQuery());
    ASSERT_GE(asked.size(), 3u);
    EXPECT_EQ((std::vector<std::string>{"deep pane", "pane", "cancelling pane"}),
              std::vector<std::string>(asked.end() - 3, asked.end()));
}

std::vector<std::string> TabTexts(TfmMain& main)
{
    std::vector<std::string> texts;
    for (int i = 0; i < main.tcWin->Tabs()->Count(); ++i)
        texts.push_back(main.tcWin->Tabs()->List()[i]);
    return texts;
}

TEST_F(ShellWindowsTest, TheTabBarKeepsItsTabsAndOrderWhileADialogIsUp)
{
    Open<TfmT2Def>("One", nullptr);
    TfmT2Def* two = Open<TfmT2Def>("Two", nullptr);
    Open<TfmT2Def>("Three", nullptr);
    const std::vector<std::string> before{"One", "Two", "Three"};
    ASSERT_EQ(before, TabTexts(*main));

    std::vector<std::string> during;
    TCustomForm::AnswerModal([&](TCustomForm& dialog) {
        during = TabTexts(*main);
        dialog.SetModalResult(mrOk);
    });
    TForm dialog(nullptr);
    dialog.SetCaption("A dialog");
    Screen().SetActiveForm(two);
    EXPECT_EQ(mrOk, dialog.ShowModal());
    EXPECT_EQ(before, during) << "no tab leaves while the dialog is up";
    EXPECT_EQ(before, TabTexts(*main)) << "nor moves afterwards";

}

// The Window menu's entries, as the menu builds them when it opens.
std::vector<std::string> WindowMenu(TfmMain& main)
{
    main.imWindow->Click();
    std::vector<std::string> entries;
    for (int i = 3; i < main.imWindow->Count(); ++i)
        entries.push_back(main.imWindow->Items(i)->Caption());
    return entries;
}

// A window waiting for a window it opened keeps its tab and its place; the
// tab brings up the window it waits for, not itself over that one. The
// Window menu offers the one it waits for alone.
TEST_F(ShellWindowsTest, AWindowThatWaitsKeepsItsTabAndPlaceAndPassesToTheOneItWaitsFor)
{
    TfmT2Def* one = Open<TfmT2Def>("One", nullptr);
    TfmT2Def* two = Open<TfmT2Def>("Two", nullptr);
    TfmT2Def* three = Open<TfmT2Def>("Three", nullptr);
    TfmT2Def* child = Open<TfmT2Def>("Child", nullptr);
    for (TfmT2Def* f : {one, two, three, child})
        Screen().SetActiveForm(f);
    child->SetCallerForm(two);
    const std::vector<std::string> all{"One", "Two", "Three", "Child"};
    EXPECT_EQ(all, TabTexts(*main));
    EXPECT_EQ((std::vector<std::string>{"One", "Three", "Child"}), WindowMenu(*main));

    main->tcWin->SetTabIndex(0);
    Screen().SetActiveForm(main.get());
    QTabBar* bar = main->tcWin->Widget()->findChild<QTabBar*>();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(child, Screen().ActiveForm());
    EXPECT_FALSE(two->Enabled());
    child->Close();
    EXPECT_EQ((std::vector<std::string>{"One", "Two", "Three"}), TabTexts(*main));
    EXPECT_TRUE(two->Enabled());
}

// A debugger stop disables every window and lets them go in its own order:
// the tabs stay where they were all along.
TEST_F(ShellWindowsTest, TabsStayInOrderWhileEveryWindowWaitsAndAfter)
{
    for (const char* caption : {"One", "Two", "Three"})
        Screen().SetActiveForm(Open<TfmT2Def>(caption, nullptr));
    const std::vector<std::string> before{"One", "Two", "Three"};
    std::vector<TCustomForm*> stopped;
    for (TCustomForm* f : Screen().FormList())
        if (f->Enabled()) {
            f->SetEnabled(false);
            stopped.push_back(f);
        }
    EXPECT_EQ(before, TabTexts(*main));
    for (auto it = stopped.rbegin(); it != stopped.rend(); ++it)
        (*it)->SetEnabled(true);
    EXPECT_EQ(before, TabTexts(*main));
    EXPECT_EQ(before, WindowMenu(*main));
}

// The Window menu goes from the window used least lately to the active one,
// the order in which "Next window" takes them, whatever the tabs' order; a
// hidden window or one that waits for another is not offered.
TEST_F(ShellWindowsTest, TheWindowMenuGoesFromTheWindowUsedLeastLatelyToTheActiveOne)
{
    TfmT2Def* a = Open<TfmT2Def>("A", nullptr);
    TfmT2Def* b = Open<TfmT2Def>("B", nullptr);
    TfmT2Def* c = Open<TfmT2Def>("C", nullptr);
    for (TfmT2Def* f : {c, a, b})
        Screen().SetActiveForm(f);
    EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), TabTexts(*main));
    EXPECT_EQ((std::vector<std::string>{"C", "A", "B"}), WindowMenu(*main));
    main->imWindow->Items(3)->Click();
    EXPECT_EQ(c, Screen().ActiveForm());
    EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), WindowMenu(*main));
    main->miNextWindow->Click();
    EXPECT_EQ(a, Screen().ActiveForm()) << "the first entry of the menu";
    EXPECT_EQ((std::vector<std::string>{"B", "C", "A"}), WindowMenu(*main));

    b->SetEnabled(false);
    c->Hide();
    EXPECT_EQ((std::vector<std::string>{"A"}), WindowMenu(*main));
    EXPECT_TRUE(main->miMinimizeAll->Enabled());
    a->Hide();
    EXPECT_EQ((std::vector<std::string>{}), WindowMenu(*main));
    EXPECT_FALSE(main->miMinimizeAll->Enabled());
    EXPECT_EQ(2, main->imWindow->Count()) << "no separator without a window";
    b->SetEnabled(true);
}

TEST_F(ShellWindowsTest, F1OpensTheActiveWindowsOwnSectionOfTheHelp)
{
    orv::platform::db::test::TTempFolder folder;
    const std::string help = folder.File("help.html");
    {
        std::ofstream page(help);
        page << "<html><body><h1>Contents</h1><h2 id=\"data-manager\">Data manager</h2></body></html>";
    }
    Application().SetHelpFile(folder.ProgramFile("help.html"));
    TfmT2Def* window = Open<TfmT2Def>("Data Manager", nullptr);
    window->SetHelpKeyword("data-manager");
    Screen().SetActiveForm(window);
    main->miHelpContents->Click();
    EXPECT_NE(std::string::npos, ShownHelpPage().find("#data-manager")) << ShownHelpPage();

    // From the strip itself: the contents.
    Screen().SetActiveForm(main.get());
    main->miHelpContents->Click();
    EXPECT_EQ(std::string::npos, ShownHelpPage().find('#')) << ShownHelpPage();
    Application().SetHelpFile("");
}

} // namespace
