#include "platform/base/Exception.h"
#include "platform/component/PropAccess.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Edits.h"
#include "platform/os/Shell.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace orv::platform::ui {
// Points in failure messages as the coordinates they are.
void PrintTo(const TPoint& p, std::ostream* out) { *out << "(" << p.X << ", " << p.Y << ")"; }
} // namespace orv::platform::ui

using namespace orv::platform::ui;
using orv::platform::base::Exception;
using orv::platform::component::TObject;

class FormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TDialogService::Reset();
        TCustomForm::ResetModalAnswers();
    }
    void TearDown() override
    {
        EXPECT_EQ(0, TDialogService::PendingAnswers());
        EXPECT_EQ(0, TCustomForm::PendingModalAnswers());
        TDialogService::Reset();
    }
};

TEST_F(FormTest, ModalRunEndsWithTheButtonsModalResultAndReenablesOthers)
{
    auto other = std::make_unique<TForm>(nullptr);
    other->Show();
    auto form = std::make_unique<TForm>(nullptr);
    auto* ok = new TButton(form.get());
    ok->SetParent(form.get());
    ok->SetModalResult(mrOk);
    std::vector<std::string> log;
    form->OnShow.Set([&](TObject*) { log.push_back("show"); });
    form->OnClose.Set([&](TObject*, TCloseAction& a) { log.push_back("close " + std::to_string(a)); });
    form->OnHide.Set([&](TObject*) { log.push_back("hide"); });
    TCustomForm::AnswerModal([&](TCustomForm& f) {
        EXPECT_FALSE(other->Enabled());
        EXPECT_TRUE(f.Modal());
        EXPECT_EQ(&f, Screen().ActiveForm());
        static_cast<QPushButton*>(ok->Widget())->click(); // as the user would
    });
    EXPECT_EQ(mrOk, form->ShowModal());
    EXPECT_TRUE(other->Enabled());
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(other.get(), Screen().ActiveForm());
    std::vector<std::string> want = {"show", "close 1", "hide"};
    EXPECT_EQ(want, log);
}

// A tool window working beside a modal window takes input while it runs;
// a modal window opened from there blocks it again and gives it back; the
// first modal window's end leaves it enabled. A window not blocked stays
// as it is.
TEST_F(FormTest, AToolWindowWorksBesideTheModalWindow)
{
    auto tool = std::make_unique<TForm>(nullptr);
    tool->Show();
    auto form = std::make_unique<TForm>(nullptr);
    bool innerBlocked = false;
    TCustomForm::AnswerModal([&](TCustomForm& f) {
        EXPECT_FALSE(tool->Enabled());
        tool->WorkBesideModal();
        EXPECT_TRUE(tool->Enabled());
        EXPECT_FALSE(tool->BlockedByModal());
        TCustomForm::AnswerModal([&](TCustomForm& g) {
            innerBlocked = !tool->Enabled() && tool->BlockedByModal();
            g.SetModalResult(mrOk);
        });
        TForm inner(nullptr);
        inner.ShowModal();
        EXPECT_TRUE(tool->Enabled()) << "given back by the inner modal window";
        f.SetModalResult(mrOk);
    });
    EXPECT_EQ(mrOk, form->ShowModal());
    EXPECT_TRUE(innerBlocked);
    EXPECT_TRUE(tool->Enabled());
    EXPECT_FALSE(tool->BlockedByModal());

    tool->SetEnabled(false);
    tool->WorkBesideModal();
    EXPECT_FALSE(tool->Enabled()) << "disabled by its own program, not by a modal window";
}

TEST_F(FormTest, CloseQueryCanRefuseAndCloseActionDecides)
{
    auto form = std::make_unique<TForm>(nullptr);
    bool allow = false;
    form->OnCloseQuery.Set([&](TObject*, bool& can) { can = allow; });
    form->Show();
    form->Close();
    EXPECT_TRUE(form->Visible());
    allow = true;
    form->OnClose.Set([](TObject*, TCloseAction& a) { a = caNone; });
    form->Close();
    EXPECT_TRUE(form->Visible());
    form->OnClose.Set([](TObject*, TCloseAction& a) { a = caHide; });
    form->Close();
    EXPECT_FALSE(form->Visible());

    // caFree frees the form after the current event.
    auto* freed = new TForm(nullptr);
    bool destroyed = false;
    freed->DoCreate();
    freed->OnDestroy.Set([&](TObject*) { destroyed = true; });
    freed->OnClose.Set([](TObject*, TCloseAction& a) { a = caFree; });
    freed->Show();
    freed->Close();
    EXPECT_FALSE(destroyed);
    QCoreApplication::processEvents();
    EXPECT_TRUE(destroyed);
}

TEST_F(FormTest, APostedCloseClosesTheForm)
{
    auto form = std::make_unique<TForm>(nullptr);
    bool asked = false;
    form->OnCloseQuery.Set([&](TObject*, bool& can) { asked = can = true; });
    form->Show();
    PostMessage(form->Handle(), WM_CLOSE);
    EXPECT_TRUE(form->Visible()) << "posted, not sent";
    Application().ProcessMessages();
    EXPECT_TRUE(asked);
    EXPECT_FALSE(form->Visible());
}

TEST_F(FormTest, UnansweredModalFormRaisesInsteadOfWaiting)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetCaption("Lonely");
    EXPECT_THROW(form->ShowModal(), Exception);
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(form->Modal());
}

TEST_F(FormTest, EnterAndEscPressDefaultAndCancelButtons)
{
    auto form = std::make_unique<TForm>(nullptr);
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    auto* ok = new TButton(form.get());
    ok->SetParent(form.get());
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    auto* cancel = new TButton(form.get());
    cancel->SetParent(form.get());
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    for (auto [key, want] : {std::pair{Qt::Key_Return, mrOk}, {Qt::Key_Escape, mrCancel}}) {
        TCustomForm::AnswerModal([&, key = key](TCustomForm&) {
            // The field does not take these keys: they travel up to the form.
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(edit->Widget(), &press);
        });
        EXPECT_EQ(want, form->ShowModal());
    }
}

TEST_F(FormTest, EnterAndEscLeaveButtonsTheUserCannotSeeOrPressAlone)
{
    // A window whose OK and Cancel sit on a panel shown only in another
    // mode (a picker's): the keys pass them by.
    auto form = std::make_unique<TForm>(nullptr);
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    int clicks = 0;
    for (bool isDefault : {true, false}) {
        auto* b = new TButton(form.get());
        b->SetParent(panel);
        b->SetDefault(isDefault);
        b->SetCancel(!isDefault);
        b->OnClick.Set([&](TObject*) { ++clicks; });
    }
    form->Show();
    const auto press = [&](Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(edit->Widget(), &event);
    };
    const struct
    {
        const char* name;
        bool shown;
        bool enabled;
        int clicks;
    } cases[] = {
        {"panel hidden", false, true, 0},
        {"panel disabled", true, false, 0},
        {"panel shown", true, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clicks = 0;
        panel->SetVisible(c.shown);
        panel->SetEnabled(c.enabled);
        press(Qt::Key_Return);
        press(Qt::Key_Escape);
        EXPECT_EQ(c.clicks, clicks);
        EXPECT_TRUE(form->Visible());
    }
}

TEST_F(FormTest, AModalWindowIsTheChildOfTheWindowItWasOpenedFrom)
{
    auto parent = std::make_unique<TForm>(nullptr);
    auto dialog = std::make_unique<TForm>(nullptr);
    parent->Show();
    QWindow* seen = nullptr;
    TCustomForm::AnswerModal([&](TCustomForm& f) {
        seen = f.Widget()->windowHandle()->transientParent();
        f.SetModalResult(mrOk);
    });
    EXPECT_EQ(mrOk, dialog->ShowModal());
    EXPECT_EQ(parent->Widget()->windowHandle(), seen) << "the window manager keeps it above its parent";
}

TEST_F(FormTest, AWindowThatGoesHandsTheFocusToTheOneBelow)
{
    auto below = std::make_unique<TForm>(nullptr);
    auto hidden = std::make_unique<TForm>(nullptr);
    auto top = std::make_unique<TForm>(nullptr);
    below->Show();
    hidden->Show();
    hidden->Hide();
    top->Show();
    ASSERT_EQ(top.get(), Screen().ActiveForm());
    top->Close();
    EXPECT_FALSE(top->Visible());
    EXPECT_EQ(below.get(), Screen().ActiveForm()) << "the one below, not a hidden one";
    // A window that was not the active one changes nothing.
    top->Show();
    Screen().SetActiveForm(below.get());
    top->Hide();
    EXPECT_EQ(below.get(), Screen().ActiveForm());
}

TEST_F(FormTest, ErrorInAnEventHandlerShowsTheErrorBoxAbortShowsNothing)
{
    Application().SetTitle("Orvenda");
    auto form = std::make_unique<TForm>(nullptr);
    auto* b = new TButton(form.get());
    b->SetParent(form.get());
    form->Show();
    b->OnClick.Set([](TObject*) { throw Exception("Cannot post"); });
    static_cast<QPushButton*>(b->Widget())->click();
    ASSERT_EQ(1u, TDialogService::Shown().size());
    EXPECT_EQ("Cannot post", TDialogService::Shown()[0].text);
    EXPECT_EQ("Orvenda", TDialogService::Shown()[0].caption);
    b->OnClick.Set([](TObject*) { orv::platform::base::Abort(); });
    static_cast<QPushButton*>(b->Widget())->click();
    EXPECT_EQ(1u, TDialogService::Shown().size());
}

TEST_F(FormTest, TheProgramsTitleStaysOffTheWindowsTitleBars)
{
    Application().SetTitle("Orvenda");
    EXPECT_EQ("Orvenda", Application().Title());
    // Qt's platform plugins append a set display name to each window's title.
    EXPECT_NE(QStringLiteral("Orvenda"), QGuiApplication::applicationDisplayName());
}

TEST_F(FormTest, LifeEventsInOrderAndActivationMovesBetweenForms)
{
    std::vector<std::string> log;
    auto attach = [&](TForm* f, const std::string& n) {
        f->OnCreate.Set([&log, n](TObject*) { log.push_back("create " + n); });
        f->OnShow.Set([&log, n](TObject*) { log.push_back("show " + n); });
        f->OnActivate.Set([&log, n](TObject*) { log.push_back("activate " + n); });
        f->OnDeactivate.Set([&log, n](TObject*) { log.push_back("deactivate " + n); });
        f->OnDestroy.Set([&log, n](TObject*) { log.push_back("destroy " + n); });
    };
    auto a = std::make_unique<TForm>(nullptr);
    auto b = std::make_unique<TForm>(nullptr);
    attach(a.get(), "a");
    attach(b.get(), "b");
    a->DoCreate();
    a->Show();
    b->Show();
    EXPECT_EQ(b.get(), Screen().ActiveForm());
    EXPECT_EQ(b.get(), Screen().Forms(0)); // activation order: most recent first
    a->BringToFront();
    a.reset();
    std::vector<std::string> want = {"create a",     "show a",       "activate a", "show b",  "deactivate a",
                                     "activate b",   "deactivate b", "activate a", "destroy a"};
    EXPECT_EQ(want, log);
    EXPECT_EQ(nullptr, Screen().ActiveForm());
}

TEST_F(FormTest, EnterAndExitFollowTheFocusFromControlToControl)
{
    std::vector<std::string> log;
    auto form = std::make_unique<TForm>(nullptr);
    auto edit = [&](const std::string& name, int top) {
        auto* e = new TEdit(form.get());
        e->SetParent(form.get());
        e->SetBounds(8, top, 100, 21);
        e->OnEnter.Set([&log, name](TObject*) { log.push_back("enter " + name); });
        e->OnExit.Set([&log, name](TObject*) { log.push_back("exit " + name); });
        return e;
    };
    TEdit* a = edit("a", 8);
    TEdit* b = edit("b", 40);
    form->Show();
    QApplication::setActiveWindow(form->Widget());
    a->SetFocus();
    QApplication::processEvents();
    b->SetFocus();
    QApplication::processEvents();
    EXPECT_EQ((std::vector<std::string>{"enter a", "exit a", "enter b"}), log);

    // Another window taking the focus for a while is no exit, and getting
    // it back is no new enter.
    auto other = std::make_unique<TForm>(nullptr);
    auto* c = new TEdit(other.get());
    c->SetParent(other.get());
    other->Show();
    QApplication::setActiveWindow(other->Widget());
    c->SetFocus();
    QApplication::processEvents();
    QApplication::setActiveWindow(form->Widget());
    QApplication::processEvents();
    EXPECT_EQ(b->Widget(), QApplication::focusWidget());
    EXPECT_EQ(3u, log.size());
}

// The main form's menu answers its shortcuts while another window is the
// active one, as an application's main menu does; a key that window's own
// menu holds stays its own, and nothing answers while the main form waits
// for a modal window.
TEST_F(FormTest, MainMenuShortcutsReachEveryWindowUnlessItsOwnMenuHoldsTheKey)
{
    std::vector<std::string> log;
    auto addItem = [&log](TMenuItem* parent, const std::string& caption, const std::string& shortCut) {
        auto* item = new TMenuItem(parent->Owner());
        item->SetCaption(caption);
        item->SetShortCut(TextToShortCut(shortCut));
        item->OnClick.Set([&log, caption](TObject*) { log.push_back(caption); });
        parent->Add(item);
        return item;
    };
    // A menu bar on the form with one top-level item.
    auto menuOf = [](TForm* form, const std::string& caption) {
        auto* menu = new TMainMenu(form);
        form->SetMenu(menu);
        auto* top = new TMenuItem(form);
        top->SetCaption(caption);
        menu->Items()->Add(top);
        return top;
    };
    TCustomForm* previousMain = Application().MainForm();
    auto main = std::make_unique<TForm>(nullptr);
    Application().SetMainForm(main.get());
    TMenuItem* tools = menuOf(main.get(), "Tools");
    addItem(tools, "assistant", "F9");
    addItem(tools, "calendar", "Alt+1");
    addItem(tools, "main help", "F1");
    addItem(tools, "hidden", "F11")->SetVisible(false);
    main->Show();

    auto work = std::make_unique<TForm>(nullptr);
    auto* edit = new TEdit(work.get());
    edit->SetParent(work.get());
    addItem(menuOf(work.get(), "Help"), "own help", "F1");
    work->Show();
    QCoreApplication::processEvents();
    ASSERT_EQ(work->Widget(), QApplication::activeWindow());
    edit->SetFocus();

    struct Row
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<std::string> clicked;
    };
    const Row rows[] = {
        {"a function key of the main menu", Qt::Key_F9, Qt::NoModifier, {"assistant"}},
        {"an Alt key of the main menu, typed in a field", Qt::Key_1, Qt::AltModifier, {"calendar"}},
        {"a key the window's own menu holds", Qt::Key_F1, Qt::NoModifier, {"own help"}},
        {"a hidden item", Qt::Key_F11, Qt::NoModifier, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        log.clear();
        QTest::keyClick(edit->Widget(), row.key, row.modifiers);
        EXPECT_EQ(row.clicked, log);
    }
    EXPECT_EQ("", edit->Text()) << "the Alt key reached the menu, not the field";

    // The main form waits for a modal window: its menu is out of reach.
    main->SetEnabled(false);
    log.clear();
    QTest::keyClick(edit->Widget(), Qt::Key_F9);
    EXPECT_TRUE(log.empty());
    main->SetEnabled(true);

    // In the main form itself its own keys are all its own.
    main->BringToFront();
    QCoreApplication::processEvents();
    ASSERT_EQ(main->Widget(), QApplication::activeWindow());
    log.clear();
    QTest::keyClick(main->Widget(), Qt::Key_F1);
    EXPECT_EQ(std::vector<std::string>{"main help"}, log);

    work.reset();
    main.reset();
    Application().SetMainForm(previousMain);
}

// A key that a popup menu of the focused control or of a parent names as
// an item's shortcut runs that item, nearest menu first, after the menu's
// own update; other keys reach the control.
TEST_F(FormTest, PopupMenuShortcutsWorkFromTheFocusedControl)
{
    std::vector<std::string> log;
    auto form = std::make_unique<TForm>(nullptr);
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(0, 0, 200, 100);
    auto* edit = new TEdit(form.get());
    edit->SetParent(panel);
    edit->SetBounds(8, 8, 100, 21);
    edit->OnKeyDown.Set([&log](TObject*, int& key, TShiftState) { log.push_back("key " + std::to_string(key)); });
    auto menu = [&](TControl* control, const std::string& name) {
        auto* m = new TPopupMenu(form.get());
        m->OnPopup.Set([&log, name](TObject*) { log.push_back("update " + name); });
        control->SetPopupMenu(m);
        return m;
    };
    auto item = [&](TMenuItem* parent, const std::string& caption, const char* shortCut) {
        auto* i = new TMenuItem(parent->Owner());
        i->SetCaption(caption);
        i->SetShortCut(TextToShortCut(shortCut));
        i->OnClick.Set([&log, caption](TObject*) { log.push_back(caption); });
        parent->Add(i);
        return i;
    };
    TPopupMenu* own = menu(edit, "own");
    item(own->Items(), "refresh", "F5");
    TMenuItem* tools = item(own->Items(), "tools", "");
    item(tools, "find", "Ctrl+F");
    item(own->Items(), "gone", "F6")->SetEnabled(false);
    TPopupMenu* outer = menu(panel, "outer");
    item(outer->Items(), "outer refresh", "F5");
    item(outer->Items(), "properties", "Alt+Enter");
    form->Show();
    QApplication::setActiveWindow(form->Widget());
    edit->SetFocus();
    QApplication::processEvents();

    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        std::vector<std::string> want;
    } cases[] = {
        {Qt::Key_F5, Qt::NoModifier, {"update own", "refresh"}},
        {Qt::Key_F, Qt::ControlModifier, {"update own", "find"}},
        {Qt::Key_Return, Qt::AltModifier, {"update outer", "properties"}},
        {Qt::Key_F6, Qt::NoModifier, {"update own", "key " + std::to_string(VK_F1 + 5)}},
        {Qt::Key_F7, Qt::NoModifier, {"key " + std::to_string(VK_F1 + 6)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want.back());
        log.clear();
        QTest::keyClick(edit->Widget(), c.key, c.mods);
        EXPECT_EQ(c.want, log);
    }
}

TEST_F(FormTest, ScreenCursorHelpFileAndPlacement)
{
    Screen().SetCursor(crHourGlass);
    EXPECT_EQ(Qt::WaitCursor, QApplication::overrideCursor()->shape());
    Screen().SetCursor(crDefault);
    EXPECT_EQ(nullptr, QApplication::overrideCursor());

    Application().SetHelpFile("/nonexistent/help/ovm_rus.hlp");
    EXPECT_FALSE(Application().HelpContents());
    ASSERT_EQ(1u, TDialogService::Shown().size());
    EXPECT_NE(std::string::npos, TDialogService::Shown()[0].text.find("ovm_rus.hlp"));

    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 200, 100);
    form->SetPosition(poScreenCenter);
    form->Constraints()->SetMinHeight(150);
    EXPECT_EQ(150, form->Height());
    form->Show();
    EXPECT_EQ((Screen().Width() - 200) / 2, form->Left());
    EXPECT_EQ((Screen().Height() - 150) / 2, form->Top());
}

// Switching a shown window to stay on top and back leaves it on the screen
// where it was; a hidden one stays hidden.
TEST_F(FormTest, StayOnTopSwitchKeepsTheWindowShownInPlace)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 30, 200, 120);
    struct Step
    {
        const char* name;
        TFormStyle style;
        bool onTop;
    } steps[] = {{"on top", fsStayOnTop, true},
                 {"on top again", fsStayOnTop, true},
                 {"normal", fsNormal, false},
                 {"normal again", fsNormal, false}};
    for (bool shown : {true, false}) {
        if (shown)
            form->Show();
        const QRect where = form->Widget()->geometry();
        for (const Step& s : steps) {
            SCOPED_TRACE(std::string(s.name) + (shown ? ", shown" : ", hidden"));
            form->SetFormStyle(s.style);
            EXPECT_EQ(s.style, form->FormStyle());
            EXPECT_EQ(s.onTop, form->Widget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            EXPECT_EQ(shown, form->Widget()->isVisible());
            EXPECT_EQ(shown, form->Visible());
            if (shown) {
                EXPECT_EQ(where, form->Widget()->geometry());
            }
        }
        if (shown)
            form->Hide();
    }
}

// A window asks the window system for its client rectangle, before its
// first showing, while shown and while hidden after a showing: a window
// manager keeps a client area placed so where it was put and draws its
// frame around it, so the window appears where it stays. (Asked for the
// frame's corner, Qt converts with the frame it knows: none before the
// window is framed or once it is hidden.)
TEST_F(FormTest, TheWindowSystemIsAskedForTheClientRectangle)
{
    auto framed = std::make_unique<TForm>(nullptr);
    framed->SetBounds(600, 400, 200, 100);
    framed->Show();
    const TRect frame = WindowFrame(framed->Widget());
    ASSERT_NE(TRect{}, frame) << "the platform draws no frame to tell the corners apart";

    auto form = std::make_unique<TForm>(nullptr);
    const struct
    {
        const char* name;
        void (*before)(TForm&);
        QRect bounds;
    } steps[] = {
        {"before its first showing", [](TForm&) {}, QRect(120, 140, 300, 200)},
        {"shown", [](TForm& f) { f.Show(); }, QRect(160, 180, 300, 200)},
        {"hidden after a showing", [](TForm& f) { f.Hide(); }, QRect(200, 220, 320, 210)},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.before(*form);
        form->SetBounds(step.bounds.x(), step.bounds.y(), step.bounds.width(), step.bounds.height());
        EXPECT_EQ(step.bounds, form->Widget()->geometry());
    }
}

// What a showing places (a kept placement applied on show, the fit to the
// screen) is done before the window appears, so no window the user sees
// moves; the form counts as visible meanwhile. A showing that fails on the
// way still leaves the window on the screen, as the form says.
TEST_F(FormTest, AWindowAppearsOnlyOncePlaced)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 300, 200);
    bool mappedOnShow = true;
    bool visibleOnShow = false;
    form->OnShow.Set([&](TObject*) {
        mappedOnShow = form->Widget()->isVisible();
        visibleOnShow = form->Visible();
        form->SetBounds(-500, 140, 300, 200);
    });
    form->Show();
    EXPECT_FALSE(mappedOnShow) << "the window was on the screen before its showing placed it";
    EXPECT_TRUE(visibleOnShow);
    EXPECT_TRUE(form->Widget()->isVisible());
    EXPECT_EQ(140, form->Top());
    EXPECT_LE(0, form->Left()) << "the fit to the screen comes after the window appeared";

    auto failing = std::make_unique<TForm>(nullptr);
    failing->OnShow.Set([](TObject*) { throw Exception("no data"); });
    EXPECT_THROW(failing->Show(), Exception);
    EXPECT_TRUE(failing->Visible());
    EXPECT_TRUE(failing->Widget()->isVisible());
}

// A window that changes its kind (on top, a tool window) before it first
// shows still opens where it was put.
TEST_F(FormTest, AWindowChangingItsKindBeforeItShowsOpensWhereItWasPut)
{
    const struct
    {
        const char* name;
        void (*change)(TForm&);
    } changes[] = {
        {"stays on top", [](TForm& f) { f.SetFormStyle(fsStayOnTop); }},
        {"a tool window", [](TForm& f) { f.SetBorderStyle(bsSizeToolWin); }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        auto form = std::make_unique<TForm>(nullptr);
        form->SetBounds(140, 160, 300, 200);
        change.change(*form);
        form->Show();
        EXPECT_EQ(QRect(140, 160, 300, 200), form->Widget()->geometry());
    }
}

// Windows without a place of their own go down and right from the last one;
// one that would run off the work area's bottom or right starts the cascade
// again at the area's top-left corner instead of piling up against the edge.
TEST_F(FormTest, TheCascadeStartsAgainAtTheCornerWhenItReachesTheEdge)
{
    const TRect area = Bounds(100, 50, 600, 400);
    const TRect frame = Rect(2, 20, 3, 4);
    const TRect last = Bounds(200, 150, 300, 200);
    const struct
    {
        const char* name;
        TRect bounds;
        const TRect* last;
        TPoint at;
    } cases[] = {
        {"the first window", Bounds(0, 0, 300, 200), nullptr, {102, 70}},
        {"the next one", Bounds(0, 0, 300, 200), &last, {224, 174}},
        {"just fits at the bottom", Bounds(0, 0, 300, 272), &last, {224, 174}},
        {"past the bottom", Bounds(0, 0, 300, 273), &last, {102, 70}},
        {"just fits at the right", Bounds(0, 0, 473, 200), &last, {224, 174}},
        {"past the right", Bounds(0, 0, 474, 200), &last, {102, 70}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.at, CascadePoint(c.bounds, c.last, area, frame, 24));
    }

    // The same with shown windows, each as tall as fits three times down
    // the work area.
    TRect shownFrame;
    {
        TForm probe(nullptr);
        probe.SetBounds(300, 300, 200, 100);
        probe.Show();
        shownFrame = WindowFrame(probe.Widget());
    }
    const TRect work = WorkArea(Bounds(300, 300, 200, 100));
    const TPoint corner{work.Left + shownFrame.Left, work.Top + shownFrame.Top};
    ASSERT_FALSE(corner.X == 0 && corner.Y == 0) << "the first window would join the cascade itself";
    const int height = work.Height() - shownFrame.Top - shownFrame.Bottom - 2 * CascadeStep - CascadeStep / 2;
    ASSERT_GT(height, 100);
    std::vector<std::unique_ptr<TForm>> forms;
    for (int i = 0; i < 5; ++i) {
        auto form = std::make_unique<TForm>(nullptr);
        if (i == 0)
            form->SetBounds(corner.X, corner.Y, 200, height);
        else
            form->SetBounds(0, 0, 200, height);
        form->Show();
        forms.push_back(std::move(form));
    }
    const int steps[] = {0, 1, 2, 0, 1};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("window " + std::to_string(i));
        EXPECT_EQ(corner.X + steps[i] * CascadeStep, forms[size_t(i)]->Left());
        EXPECT_EQ(corner.Y + steps[i] * CascadeStep, forms[size_t(i)]->Top());
        EXPECT_EQ(height, forms[size_t(i)]->Height());
    }
}

TEST_F(FormTest, ScrollBoxGrowsWithItsChildren)
{
    auto form = std::make_unique<TForm>(nullptr);
    auto* box = new TScrollBox(form.get());
    box->SetParent(form.get());
    box->SetBounds(0, 0, 100, 100);
    auto* far = new TPanel(form.get());
    far->SetParent(box);
    far->SetBounds(300, 400, 50, 50);
    EXPECT_EQ(350, box->ClientWidget()->width());
    EXPECT_EQ(450, box->ClientWidget()->height());
}

// A window disabled while another one waits on top of it gets its keys back
// where they were, or on the nearest control that held them when that one
// went meanwhile (a cell editor a picker closed), not on its first control.
TEST_F(FormTest, AWindowEnabledAgainGetsItsKeysBackWhereTheyWere)
{
    auto form = std::make_unique<TForm>(nullptr);
    auto* first = new TEdit(form.get());
    first->SetParent(form.get());
    first->SetBounds(0, 0, 100, 21);
    auto* second = new TEdit(form.get());
    second->SetParent(form.get());
    second->SetBounds(0, 30, 100, 21);
    form->Show();
    QWidget* window = form->Widget()->window();

    second->SetFocus();
    ASSERT_EQ(second->Widget(), window->focusWidget());
    form->SetEnabled(false);
    form->SetEnabled(true);
    EXPECT_EQ(second->Widget(), window->focusWidget());

    auto* editor = new QLineEdit(second->Widget());
    editor->show();
    editor->setFocus();
    ASSERT_EQ(editor, window->focusWidget());
    form->SetEnabled(false);
    delete editor;
    form->SetEnabled(true);
    EXPECT_EQ(second->Widget(), window->focusWidget()) << "the keys went to the first control";
}
