#include "core/ShellServices.h"
#include "core/Tdm.h"
#include "core/TfmMain.h"
#include "core/TfmT2Def.h"
#include "platform/print/PreviewWindow.h"
#include "platform/ui/Application.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "testsupport/Artifacts.h"
#include "testsupport/WidgetShot.h"

using namespace orv::core;
using namespace orv::platform::ui;
using orv::platform::component::TObject;
using orv::platform::base::TDateTime;

namespace {

// A calendar whose modal run answers OK with a fixed ledger and date.
class TAnsweringCalendar : public ICalendar
{
public:
    void AddLedger(const std::string&, int) override {}
    bool SelectLedger(int) override { return true; }
    TDateTime Date() override { return 45000; }
    void SetDate(TDateTime) override {}
    bool Execute() override { return true; }
    int SelectedLedger() override { return 7; }
};

// A working window that keeps the ledger and date it is given.
class TDatedWindow : public TfmT2Def
{
public:
    using TfmT2Def::TfmT2Def;
    bool SetActiveDate(int ledgerId, TDateTime date) override
    {
        ledger = ledgerId;
        this->date = date;
        return true;
    }
    int ledger = 0;
    TDateTime date = 0;
};

// Blank pages, all the preview needs to be shown.
class TBlankPages : public orv::platform::print::TPreviewSource
{
public:
    int PageCount() override { return 1; }
    void PageSize(int, int& width, int& height) override
    {
        width = 200;
        height = 300;
    }
    void DrawPage(int, orv::platform::print::TPrintCanvas&, int, int, double) override {}
    std::vector<orv::platform::print::TPreviewRect> Find(int, const std::string&, bool) override { return {}; }
    void SaveToFile(const std::string&) override {}
    void LoadFromFile(const std::string&) override {}
    void Print(int) override {}
};

// The top-level window of a title, none when there is no such window shown.
QWidget* ShownWindow(const std::string& title)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle().toStdString() == title)
            return w;
    return nullptr;
}

// A help page titled "Guide" in dir; empty when it cannot be written.
QString HelpPage(const QTemporaryDir& dir)
{
    const QString page = dir.filePath("guide.html");
    QFile file(page);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly))
        return {};
    file.write("<html><head><title>Guide</title></head><body><p id=\"top\">Text</p></body></html>");
    return page;
}

// The main window (the strip across the top of the screen, with its tab bar
// and Window menu) over plain working windows.
class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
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
    }
    TfmT2Def* Open(const std::string& caption)
    {
        auto* form = new TfmT2Def(nullptr);
        form->SetCaption(caption);
        form->Show();
        return form;
    }
    int Tabs() const { return main->tcWin->Tabs()->Count(); }
    // The screen as the shown windows cover it, for a person to look at.
    static void SaveDesktop(const std::string& name)
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QPixmap desk(screen.size());
        desk.fill(Qt::darkCyan);
        QPainter p(&desk);
        const std::vector<TCustomForm*> forms = Screen().FormList();
        for (auto it = forms.rbegin(); it != forms.rend(); ++it)
            if ((*it)->Visible()) {
                p.drawPixmap((*it)->Left(), (*it)->Top(), (*it)->Widget()->grab());
                p.setPen(Qt::black);
                p.drawRect((*it)->Left(), (*it)->Top(), (*it)->Width() - 1, (*it)->Height() - 1);
            }
        p.end();
        EXPECT_TRUE(desk.save(QString::fromStdString(orv::testing::ArtifactPath(name))));
    }
    QTabBar* Bar() const { return main->tcWin->Widget()->findChild<QTabBar*>(); }
    // A click on a tab as the user makes it.
    void ClickTab(int index) const
    {
        QTabBar* bar = Bar();
        ASSERT_NE(nullptr, bar);
        ASSERT_LT(index, bar->count());
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }
    // The Window menu's entry of a window, as it is built when the menu opens.
    TMenuItem* WindowEntry(const std::string& caption) const
    {
        main->imWindow->Click();
        for (int i = 0; i < main->imWindow->Count(); ++i)
            if (main->imWindow->Items(i)->Caption() == caption)
                return main->imWindow->Items(i);
        return nullptr;
    }

    std::unique_ptr<TfmMain> main;
};

TEST_F(MainWindowTest, AWindowsTabGoesHoweverTheWindowGoes)
{
    const struct
    {
        const char* name;
        std::function<void(TfmT2Def*)> end;
    } ways[] = {
        {"freed while shown by its owner", [](TfmT2Def* f) { delete f; }},
        {"closed to be freed", [](TfmT2Def* f) {
             f->OnClose.Set([](TObject*, TCloseAction& a) { a = caFree; });
             f->Close();
             QCoreApplication::processEvents();
         }},
        {"closed with the title-bar button", [](TfmT2Def* f) { f->Widget()->close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        TfmT2Def* kept = Open("Kept");
        TfmT2Def* going = Open("Going");
        TMenuItem* entry = WindowEntry("Going");
        ASSERT_NE(nullptr, entry);
        ASSERT_EQ(2, Tabs());
        way.end(going);
        EXPECT_EQ(1, Tabs());
        EXPECT_EQ(kept, main->Forms()->TabForm(0));
        EXPECT_EQ(nullptr, main->Forms()->TabForm(1));
        // Neither the tabs nor the menu reach the window that went.
        ClickTab(0);
        entry->Click();
        EXPECT_EQ(kept, Screen().ActiveForm());
        delete kept;
        EXPECT_EQ(0, Tabs());
    }
}

TEST_F(MainWindowTest, AChosenWindowIsRestoredAndRaised)
{
    const struct
    {
        const char* name;
        std::function<void()> choose;
    } ways[] = {
        {"its tab, already selected", [this] { ClickTab(1); }},
        {"its tab, from another", [this] {
             main->tcWin->SetTabIndex(0);
             ClickTab(1);
         }},
        {"its Window menu entry", [this] { WindowEntry("Chosen")->Click(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        TfmT2Def* other = Open("Other");
        TfmT2Def* chosen = Open("Chosen");
        chosen->SetBounds(40, 60, 300, 200);
        // Minimized by the window system's button, not by the program.
        chosen->Widget()->showMinimized();
        ASSERT_TRUE(chosen->Widget()->isMinimized());
        Screen().SetActiveForm(other);
        way.choose();
        EXPECT_FALSE(chosen->Widget()->isMinimized());
        EXPECT_EQ(wsNormal, chosen->WindowState());
        EXPECT_EQ(Bounds(40, 60, 300, 200), chosen->BoundsRect());
        EXPECT_EQ(chosen, Screen().ActiveForm());
        delete chosen;
        delete other;
    }
}

TEST_F(MainWindowTest, WorkingWindowsOpenBelowTheStripCascadedAndOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The window system's frame goes around each window, inside the screen.
    const TRect frame = WindowFrame(main->Widget());
    const int strip = main->Widget()->frameGeometry().bottom() + 1;
    const int left = screen.left() + frame.Left;
    const int top = strip + frame.Top;
    const int right = screen.right() + 1 - frame.Right;
    const int bottom = screen.bottom() + 1 - frame.Bottom;
    auto inside = [&](TfmT2Def* f) {
        return f->Left() >= left && f->Top() >= top && f->Left() + f->Width() <= right &&
               f->Top() + f->Height() <= bottom;
    };
    // Made at the corner: under the strip, then each one down and right.
    TfmT2Def* first = Open("First");
    EXPECT_EQ(Bounds(left, top, 320, 240), first->BoundsRect());
    TfmT2Def* second = Open("Second");
    EXPECT_EQ(Bounds(first->Left() + TfmT2Def::CascadeStep, first->Top() + TfmT2Def::CascadeStep, 320, 240),
              second->BoundsRect());
    Open("Third");
    SaveDesktop("working_windows_cascade.png");

    // A window's own place stays; one that would run off the screen, or is
    // larger than it, is brought onto it.
    const struct
    {
        const char* name;
        TRect before;
        TRect after;
    } places[] = {
        {"its own place", Bounds(30, top + 100, 300, 200), Bounds(30, top + 100, 300, 200)},
        {"off the bottom right", Bounds(right - 100, bottom - 50, 300, 200),
         Bounds(right - 300, bottom - 200, 300, 200)},
        {"over the strip", Bounds(40, 0, 300, 200), Bounds(40, top, 300, 200)},
        {"larger than the screen", Bounds(10, 10, 5000, 5000), Bounds(left, top, right - left, bottom - top)},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.name);
        auto* form = new TfmT2Def(nullptr);
        form->SetBounds(place.before.Left, place.before.Top, place.before.Width(), place.before.Height());
        form->Show();
        EXPECT_EQ(place.after, form->BoundsRect());
        EXPECT_TRUE(inside(form));
        EXPECT_FALSE(form->PlacementChanged()) << "the user did not move it";
        delete form;
    }

    // Once the cascade would leave the screen it starts again at the top.
    std::vector<TfmT2Def*> more;
    for (int i = 0; i < 40; ++i) {
        more.push_back(Open("More"));
        EXPECT_TRUE(inside(more.back())) << i;
    }
    for (TfmT2Def* f : more)
        delete f;
}

// The strip's menu, clicked with the mouse, makes the strip the active
// window; its commands still reach the window the user worked in last.
TEST_F(MainWindowTest, StripCommandsReachTheWindowWorkedInLast)
{
    Tdm session;
    ShellServices().Calendar = std::make_unique<TAnsweringCalendar>();
    auto* other = new TDatedWindow(nullptr);
    other->Show();
    auto* worked = new TDatedWindow(nullptr);
    worked->Show();
    Screen().SetActiveForm(main.get());
    main->miCalendar->Click();
    EXPECT_EQ(7, worked->ledger) << "the calendar's ledger did not reach the window";
    EXPECT_EQ(45000, worked->date);
    EXPECT_EQ(0, other->ledger);

    // A window put away is not reached any more.
    worked->ledger = 0;
    worked->Hide();
    Screen().SetActiveForm(main.get());
    main->miCalendar->Click();
    EXPECT_EQ(0, worked->ledger);
    EXPECT_EQ(0, other->ledger);
    ShellServices().Calendar.reset();
    delete worked;
    delete other;
}

// A tab reads its window's caption as it stands, also where two windows
// have one caption (two explorers opened one after the other).
TEST_F(MainWindowTest, ATabReadsItsWindowsCaption)
{
    auto texts = [this] {
        std::vector<std::string> t;
        for (int i = 0; i < Tabs(); ++i)
            t.push_back(main->tcWin->Tabs()->List()[i]);
        return t;
    };
    TfmT2Def* first = Open("Explorer");
    TfmT2Def* second = Open("Explorer");
    EXPECT_EQ((std::vector<std::string>{"Explorer", "Explorer"}), texts());
    ASSERT_NE(nullptr, Bar());
    EXPECT_EQ("Explorer", Bar()->tabText(1).toStdString());

    const struct
    {
        const char* name;
        std::function<void()> change;
        std::vector<std::string> tabs;
    } steps[] = {
        {"the first opens a folder", [&] { first->SetCaption("Explorer - Currency"); },
         {"Explorer - Currency", "Explorer"}},
        {"the second opens the same folder", [&] { second->SetCaption("Explorer - Currency"); },
         {"Explorer - Currency", "Explorer - Currency"}},
        {"the first closes", [&] { first->Hide(); }, {"Explorer - Currency"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        EXPECT_EQ(step.tabs, texts());
    }
}

// "Minimize all" minimizes the working windows that have a minimize button,
// the preview and the help among them, and passes over the others.
TEST_F(MainWindowTest, MinimizeAllPassesOverWindowsWithoutAMinimizeButton)
{
    QTemporaryDir dir;
    const QString page = HelpPage(dir);
    ASSERT_FALSE(page.isEmpty());
    TfmT2Def* plain = Open("Plain");
    TfmT2Def* tool = Open("Tool");
    tool->SetBorderStyle(bsSizeToolWin);
    TfmT2Def* fixed = Open("No minimize button");
    fixed->SetBorderIcons(biSystemMenu | biMaximize);
    TfmT2Def* dialog = Open("Dialog");
    dialog->SetBorderStyle(bsDialog);
    auto preview = std::make_unique<orv::platform::print::TPreviewWindow>(std::make_shared<TBlankPages>());
    preview->SetCaption("Invoices");
    preview->Show();
    ShowHelpWindow(FromQStr(page)); // the program's name of the file
    QCoreApplication::processEvents();
    EXPECT_FALSE(fixed->HasMinimizeButton());
    EXPECT_TRUE(plain->HasMinimizeButton());

    main->miMinimizeAll->Click();
    EXPECT_EQ(wsMinimized, plain->WindowState());
    const TfmT2Def* const kept[] = {tool, fixed, dialog};
    for (const TfmT2Def* f : kept) {
        EXPECT_EQ(wsNormal, f->WindowState()) << f->Caption();
        EXPECT_FALSE(f->Widget()->isMinimized()) << f->Caption();
    }
    ASSERT_NE(nullptr, ShownWindow("Invoices"));
    EXPECT_TRUE(ShownWindow("Invoices")->isMinimized());
    ASSERT_NE(nullptr, ShownWindow("Help - Guide"));
    EXPECT_TRUE(ShownWindow("Help - Guide")->isMinimized());
    ShownWindow("Help - Guide")->close();
    QCoreApplication::processEvents();
}

// "Next window" brings up the window used least lately, the preview and
// the help among them, so that it steps through every window in turn.
TEST_F(MainWindowTest, NextWindowStepsThroughThePreviewToo)
{
    auto preview = std::make_unique<orv::platform::print::TPreviewWindow>(std::make_shared<TBlankPages>());
    preview->SetCaption("Invoices");
    preview->Show();
    QWidget* shown = ShownWindow("Invoices");
    ASSERT_NE(nullptr, shown);
    shown->activateWindow();
    QCoreApplication::processEvents();
    TfmT2Def* first = Open("First");
    TfmT2Def* second = Open("Second");
    Screen().SetActiveForm(second);
    shown->showMinimized();

    main->miNextWindow->Click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown->isMinimized()) << "the preview, used least lately, comes first";
    main->miNextWindow->Click();
    EXPECT_EQ(first, Screen().ActiveForm());
}

// Every window opened without a place of its own joins the cascade,
// whatever its kind (a designer's plain window, the inspector's tool
// window), and none lies over the strip; a box centred on the screen keeps
// its place and is no step of the cascade.
TEST_F(MainWindowTest, EveryWindowWithoutAPlaceOfItsOwnJoinsTheCascade)
{
    auto open = [](TFormBorderStyle border, TPosition position, int width, int height) {
        auto form = std::make_unique<TForm>(nullptr);
        form->SetBorderStyle(border);
        form->SetPosition(position);
        form->SetBounds(0, 0, width, height);
        form->Show();
        return form;
    };
    TfmT2Def* working = Open("Working");
    const auto editor = open(bsSizeable, poDesigned, 400, 300);
    const auto inspector = open(bsSizeToolWin, poDesigned, 200, 328);
    const auto box = open(bsDialog, poScreenCenter, 300, 100);
    const auto explorer = open(bsSizeable, poDefault, 500, 400);
    // A window of the platform's own (a report's preview) takes its turn.
    QWidget preview(nullptr, Qt::Window);
    preview.resize(360, 280);
    FitWindowToScreen(&preview);
    preview.show();
    const auto next = open(bsSizeable, poDesigned, 300, 200);
    SaveDesktop("every_window_cascade.png");

    const int step = TCustomForm::CascadeStep;
    EXPECT_EQ(Bounds(working->Left() + step, working->Top() + step, 400, 300), editor->BoundsRect());
    EXPECT_EQ(Bounds(editor->Left() + step, editor->Top() + step, 200, 328), inspector->BoundsRect());
    EXPECT_EQ(Bounds((Screen().Width() - 300) / 2, (Screen().Height() - 100) / 2, 300, 100), box->BoundsRect());
    EXPECT_EQ(Bounds(inspector->Left() + step, inspector->Top() + step, 500, 400), explorer->BoundsRect());
    EXPECT_EQ(QRect(explorer->Left() + step, explorer->Top() + step, 360, 280), preview.geometry());
    EXPECT_EQ(Bounds(preview.geometry().x() + step, preview.geometry().y() + step, 300, 200), next->BoundsRect());
    const int strip = main->Widget()->frameGeometry().bottom();
    const TCustomForm* const cascaded[] = {working, editor.get(), inspector.get(), explorer.get(), next.get()};
    for (const TCustomForm* f : cascaded)
        EXPECT_GT(f->Top() - WindowFrame(f->Widget()).Top, strip) << f->Caption();
}

} // namespace

// The preview and the help are no forms, yet they are working windows too:
// each has its tab and its Window menu entry, which bring it back from
// minimized, and both go when the window closes.
TEST_F(MainWindowTest, ThePreviewAndTheHelpHaveTabsAndComeBackThroughThem)
{
    QTemporaryDir dir;
    const QString page = HelpPage(dir);
    ASSERT_FALSE(page.isEmpty());
    auto preview = std::make_unique<orv::platform::print::TPreviewWindow>(std::make_shared<TBlankPages>());
    preview->SetCaption("Invoices");
    preview->Show();
    ShowHelpWindow(FromQStr(page)); // the program's name of the file
    ASSERT_EQ(2, Tabs());
    EXPECT_EQ("Invoices", main->tcWin->Tabs()->List()[0]);
    EXPECT_EQ("Help - Guide", main->tcWin->Tabs()->List()[1]);
    preview->SetCaption("Invoices of March");
    EXPECT_EQ("Invoices of March", main->tcWin->Tabs()->List()[0]);

    const struct
    {
        const char* name;
        std::string title;
        std::function<void()> choose;
    } ways[] = {
        {"the preview's tab", "Invoices of March", [this] { ClickTab(0); }},
        {"the help's tab", "Help - Guide", [this] {
             main->tcWin->SetTabIndex(0);
             ClickTab(1);
         }},
        {"the preview's menu entry", "Invoices of March", [this] { WindowEntry("Invoices of March")->Click(); }},
        {"the help's menu entry", "Help - Guide", [this] { WindowEntry("Help - Guide")->Click(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        QWidget* window = ShownWindow(way.title);
        ASSERT_NE(nullptr, window);
        window->showMinimized();
        ASSERT_TRUE(window->isMinimized());
        way.choose();
        EXPECT_FALSE(window->isMinimized());
        EXPECT_TRUE(window->isVisible());
    }

    preview->Close();
    ASSERT_EQ(1, Tabs());
    EXPECT_EQ("Help - Guide", main->tcWin->Tabs()->List()[0]);
    EXPECT_EQ(nullptr, WindowEntry("Invoices of March"));
    ShownWindow("Help - Guide")->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(0, Tabs()) << (Tabs() ? main->tcWin->Tabs()->List()[0] : "");
    EXPECT_EQ(nullptr, WindowEntry("Help - Guide"));
    // A preview freed while shown leaves no tab behind either.
    preview->Show();
    EXPECT_EQ(1, Tabs());
    preview.reset();
    EXPECT_EQ(0, Tabs());
}
