// The designer window as its state changes: the commands follow another
// page, cleared undo and the grid options at once; the handles, the cursors
// over the page and the drop-down lists of the text tools.

#include "reports/designer/tests/DesignerWindowFixture.h"
#include "reports/designer/dialogs/TfrDesOptionsForm.h"

#include "platform/ui/Screen.h"
#include "testsupport/WidgetShot.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>

namespace orv::reports::designer::test {

using platform::ui::TCustomForm;

namespace {

// A press and a release on a page tab, as a click of the mouse.
void ClickTab(TfrDesignerWindow* window, int index)
{
    auto* bar = window->Tab1->Widget()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    const QPoint at = bar->tabRect(index).center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), bar->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), bar->mapToGlobal(QPointF(at)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &release);
}

// An entry chosen from a box's open list: the list opened, the entry made
// current and Enter pressed in it.
void ChooseFromList(platform::ui::TComboBox* box, const std::string& text)
{
    auto* q = static_cast<QComboBox*>(box->Widget());
    const int index = q->findText(QString::fromStdString(text));
    ASSERT_GE(index, 0) << text;
    q->showPopup();
    q->view()->setCurrentIndex(q->model()->index(index, 0));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(q->view(), &enter);
}

Qt::CursorShape SurfaceCursor(TfrDesignerWindow* window) { return window->Surface->Widget()->cursor().shape(); }

} // namespace

// Another page shown, however it is chosen, leaves nothing selected for the
// commands and the inspector: Cut, Copy, Delete, stacking and formatting
// are off, and the inspector no longer shows the other page's object.
TEST_F(DesignerWindowTest, AnotherPageShownLeavesNoSelectionForTheCommandsOrTheInspector)
{
    TfrPage* first = report->Pages[0];
    AddMemo(first, "Memo1", 40, 40, 120, 24, "'A'");
    TfrPage* second = AddPage(*report);
    AddMemo(second, "Memo2", 40, 40, 120, 24, "'B'");
    auto* sub = static_cast<TfrSubReportView*>(CreateViewByKind(gtSubReport, "", report));
    sub->SetName("SubReport1");
    sub->SetBounds(40, 200, 120, 24);
    sub->SubPage = 1;
    sub->SetParentComponent(first);
    OpenWindow();
    TfrDesignerForm& d = window->Designer();
    const auto click = [this](int x, int y) {
        Down(x, y);
        Up(x, y);
    };
    const struct
    {
        const char* how;
        std::function<void()> show;
    } cases[] = {
        {"a page tab", [&] { ClickTab(window, 1); }},
        {"the page's name", [&] { d.SelectByName("Page2"); }},
        {"Edit... on the sub-report",
         [&] {
             click(60, 210);
             ASSERT_TRUE(sub->IsSelected());
             window->MenuItem("N_Edit1")->Click();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        d.SetCurrentPage(0);
        click(60, 50);
        ASSERT_EQ(d.SelectedCount, 1);
        ASSERT_TRUE(window->Button("CopyB")->Enabled());
        ASSERT_EQ(host.Inspected.size(), 1u);
        c.show();
        EXPECT_EQ(d.CurPageIndex, 1);
        EXPECT_EQ(d.SelectedCount, 0);
        for (const char* name : {"CutB", "CopyB", "ZB1", "ZB2", "GB3", "FrB1", "ClB1", "FnB1", "AlB1"})
            EXPECT_FALSE(window->Button(name)->Enabled()) << name;
        for (const char* name : {"N_Cut", "N_Copy", "N_Delete", "N_Front", "N_Edit1", "P_Copy", "P_Delete"})
            EXPECT_FALSE(window->MenuItem(name)->Enabled()) << name;
        EXPECT_FALSE(window->C3->Enabled());
        EXPECT_TRUE(host.Inspected.empty()) << "the inspector shows the report, not Memo1";
    }
}

// Every command that records a change turns Undo on at once, button and
// menu item: a disabled action would swallow the first Ctrl+Z.
TEST_F(DesignerWindowTest, EveryRecordedCommandEnablesUndoAtOnce)
{
    AddMemo(report->Pages[0], "Memo1", 41, 41, 120, 24, "'A'");
    AddMemo(report->Pages[0], "Memo2", 40, 100, 120, 24, "'B'");
    OpenWindow();
    TfrDesignerForm& d = window->Designer();
    const auto press = [&](const char* name) { window->Button(name)->OnClick(window->Button(name)); };
    const auto popupCommand = [&](const std::string& caption) {
        window->BuildObjectMenu();
        auto* root = window->Popup1->Items();
        for (int i = 0; i < root->Count(); ++i)
            if (root->Items(i)->Caption() == caption)
                return root->Items(i)->Click();
        FAIL() << "no item " << caption;
    };
    struct Case
    {
        const char* how;
        std::function<void()> run;
    };
    const std::vector<Case> cases = {
        {"bring to front button", [&] { press("ZB1"); }},
        {"send to back menu", [&] { window->MenuItem("N_Back")->Click(); }},
        {"fit to grid", [&] { press("GB3"); }},
        {"paste from the menu",
         [&] {
             d.Copy();
             window->MenuItem("N_Paste")->Click();
         }},
        {"Edit... from the menu",
         [&] {
             host.Edit = [](TfrView* v) { v->x += 8; };
             window->MenuItem("N_Edit1")->Click();
             host.Edit = nullptr;
         }},
        {"a command of the view's menu", [&] { popupCommand("Word wrap"); }},
        {"the highlight dialog",
         [&] {
             TCustomForm::AnswerModal([](TCustomForm& f) {
                 auto& h = static_cast<TfrHilightForm&>(f);
                 h.CB3->SetChecked(true);
                 h.bOk->Click();
             });
             press("HlB1");
         }},
        {"a property set in the inspector",
         [&] {
             const TfrDesignerHooks& hooks = frDesignerHooks(report);
             hooks.BeforeChange();
             report->Pages[0]->Objects[0]->x += 4;
             hooks.AfterChange();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        d.ClearUndoBuffer();
        d.ClearRedoBuffer();
        d.Unselect();
        d.Select(report->Pages[0]->Objects[0], true);
        d.SelectionChanged();
        ASSERT_FALSE(window->Button("UndoB")->Enabled());
        c.run();
        ASSERT_TRUE(d.CanUndo());
        EXPECT_TRUE(window->Button("UndoB")->Enabled());
        EXPECT_TRUE(window->MenuItem("N_Undo")->Enabled());
        // And the other way: undoing the one entry turns Undo off and Redo on.
        d.Undo();
        EXPECT_FALSE(window->Button("UndoB")->Enabled());
        EXPECT_TRUE(window->Button("RedoB")->Enabled());
        EXPECT_TRUE(window->MenuItem("N_Redo")->Enabled());
    }
}

// A multiple selection releases the "middle" button and leaves the other
// two of its group as the single selection before left them.
TEST_F(DesignerWindowTest, AMultipleSelectionReleasesOnlyTheMiddleButton)
{
    TfrMemoView* one = AddMemo(report->Pages[0], "Memo1", 40, 40, 120, 24, "'A'");
    TfrMemoView* two = AddMemo(report->Pages[0], "Memo2", 40, 100, 120, 24, "'B'");
    OpenWindow();
    TfrDesignerForm& d = window->Designer();
    const struct
    {
        const char* name;
        int alignment;
        bool top, middle, bottom; // AlB6, AlB5, AlB7 down
    } cases[] = {
        {"top", 0, true, false, false},
        {"middle", 8, false, false, false},
        {"bottom", 16, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        one->Alignment = c.alignment;
        d.Unselect();
        d.Select(one, true);
        d.SelectionChanged();
        ASSERT_EQ(window->Button("AlB5")->Down(), c.alignment == 8);
        d.Select(two, true);
        d.SelectionChanged();
        EXPECT_EQ(window->Button("AlB6")->Down(), c.top);
        EXPECT_EQ(window->Button("AlB5")->Down(), c.middle);
        EXPECT_EQ(window->Button("AlB7")->Down(), c.bottom);
        if (c.alignment == 8)
            orv::testing::SaveShot(window->Widget(), "designer-two-selected-after-middle.png");
    }
    // A button pressed then aligns both.
    window->Button("AlB7")->OnClick(window->Button("AlB7"));
    EXPECT_EQ(one->Alignment & 24, 16);
    EXPECT_EQ(two->Alignment & 24, 16);
}

// Undo and Redo go off the moment their history is cleared (a page deleted,
// a page tab dropped), and the grid buttons show what the options dialog set.
TEST_F(DesignerWindowTest, TheToolBarsFollowDeletePageTabDropAndOptionsAtOnce)
{
    AddMemo(report->Pages[0], "Memo1", 40, 40, 120, 24, "'A'");
    AddPage(*report);
    AddPage(*report);
    OpenWindow();
    TfrDesignerForm& d = window->Designer();
    const auto change = [&] {
        d.SetCurrentPage(0);
        d.SelectAll();
        int key = keyRight;
        window->KeyDown(key, ssCtrl);
        ASSERT_TRUE(window->Button("UndoB")->Enabled());
        ASSERT_TRUE(window->MenuItem("N_Undo")->Enabled());
    };
    const auto undoOff = [&] {
        EXPECT_FALSE(d.CanUndo());
        EXPECT_FALSE(window->Button("UndoB")->Enabled());
        EXPECT_FALSE(window->MenuItem("N_Undo")->Enabled());
        EXPECT_FALSE(window->Button("RedoB")->Enabled());
    };
    {
        SCOPED_TRACE("a page tab dropped");
        change();
        DragTab(0, 0);
        undoOff();
    }
    {
        SCOPED_TRACE("the page deleted");
        change();
        window->MenuItem("N_DeletePage")->Click();
        EXPECT_EQ(report->Pages.Count(), 2);
        undoOff();
    }
    {
        SCOPED_TRACE("the options dialog");
        ASSERT_TRUE(window->Button("GB1")->Down());
        ASSERT_TRUE(window->Button("GB2")->Down());
        platform::ui::TCustomForm::AnswerModal([](platform::ui::TCustomForm& f) {
            auto& o = static_cast<TfrDesOptionsForm&>(f);
            o.CB1->SetChecked(false);
            o.CB2->SetChecked(false);
            o.bOk->Click();
        });
        window->OptionsCommand();
        EXPECT_FALSE(window->Button("GB1")->Down());
        EXPECT_FALSE(window->Button("GB2")->Down());
    }
}

// The handles are drawn exclusive-or in white: black on the white page,
// white on a black fill; the anchor of several in teal.
TEST_F(DesignerWindowTest, SelectionHandlesShowOnADarkFill)
{
    TfrMemoView* dark = AddMemo(report->Pages[0], "Memo1", 40, 40, 120, 24, "");
    dark->FillColor = clBlack;
    TfrMemoView* other = AddMemo(report->Pages[0], "Memo2", 300, 300, 60, 20, "");
    OpenWindow();
    TfrDesignerForm& d = window->Designer();
    Down(100, 50);
    Up(100, 50);
    ASSERT_TRUE(dark->IsSelected());
    auto& one = window->Image().Compose();
    EXPECT_EQ(one.Pixel(41, 41), 0xFFFFFF) << "the top-left handle over the fill";
    EXPECT_EQ(one.Pixel(100, 41), 0xFFFFFF) << "the top edge's handle over the fill";
    EXPECT_EQ(one.Pixel(39, 39), 0) << "the handle beside the fill, on the page";
    EXPECT_EQ(one.Pixel(45, 45), 0) << "the fill beside the handle";
    one.SavePng(orv::testing::ArtifactPath("designer-dark-handles.png"));

    d.Select(other, true);
    d.CollectMultiSelection();
    d.RedrawPage();
    auto& two = window->Image().Compose();
    EXPECT_EQ(two.Pixel(361, 321), 0x7F7FFF) << "the anchor's teal over white";
    EXPECT_EQ(two.Pixel(299, 299), 0);
}

// Over the one selected object the corner handles show the diagonal sizing
// cursors and the edges' the straight ones; with several selected, the
// anchor's corner and a shared edge show theirs; the line tool the pencil.
TEST_F(DesignerWindowTest, TheCursorSaysWhatAPressWillDo)
{
    TfrMemoView* a = AddMemo(report->Pages[0], "Memo1", 40, 40, 120, 24, "");
    TfrMemoView* left = AddMemo(report->Pages[0], "Memo2", 40, 200, 100, 24, "");
    TfrMemoView* right = AddMemo(report->Pages[0], "Memo3", 140, 200, 60, 24, "");
    OpenWindow();
    TfrDesignerForm& d = window->Designer();
    Down(100, 50);
    Up(100, 50);
    ASSERT_TRUE(a->IsSelected());
    const struct
    {
        const char* where;
        int x, y;
        Qt::CursorShape shape;
    } one[] = {
        {"top left", 40, 40, Qt::SizeFDiagCursor},    {"bottom right", 160, 64, Qt::SizeFDiagCursor},
        {"top right", 160, 40, Qt::SizeBDiagCursor},  {"bottom left", 40, 64, Qt::SizeBDiagCursor},
        {"top edge", 100, 40, Qt::SizeVerCursor},     {"right edge", 160, 52, Qt::SizeHorCursor},
        {"inside", 100, 52, Qt::ArrowCursor},
    };
    for (const auto& c : one) {
        SCOPED_TRACE(c.where);
        Hover(c.x, c.y);
        EXPECT_EQ(SurfaceCursor(window), c.shape);
    }

    d.Unselect();
    d.Select(left, true);
    d.Select(right, true);
    d.CollectMultiSelection();
    Hover(141, 210);
    EXPECT_EQ(SurfaceCursor(window), Qt::SplitHCursor) << "the shared edge";
    Hover(200, 224);
    EXPECT_EQ(SurfaceCursor(window), Qt::SizeFDiagCursor) << "the anchor's corner";
    Hover(100, 210);
    EXPECT_EQ(SurfaceCursor(window), Qt::ArrowCursor);

    window->Button("OB6")->Click();
    Hover(300, 300);
    const QCursor pencil = window->Surface->Widget()->cursor();
    EXPECT_EQ(pencil.shape(), Qt::BitmapCursor) << "the pencil, not the cross";
    EXPECT_EQ(pencil.hotSpot(), QPoint(1, 30)) << "it draws with its point";
    window->Button("OB2")->Click();
    Hover(300, 300);
    EXPECT_EQ(SurfaceCursor(window), Qt::CrossCursor) << "an insertion tool";
}

// A font size or frame width chosen from its list applies as Enter does and
// stays shown; a font name makes one change (one undo step) when chosen,
// confirmed with Enter or left, however many keys were typed.
TEST_F(DesignerWindowTest, TheTextToolsListsApplyWhatIsChosenOnce)
{
    TfrMemoView* memo = AddMemo(report->Pages[0], "Memo1", 40, 40, 120, 24, "'A'");
    OpenWindow();
    TfrDesignerForm& d = window->Designer();
    Down(100, 50);
    Up(100, 50);
    ASSERT_TRUE(memo->IsSelected());
    const size_t start = d.UndoCount();

    ChooseFromList(window->C3, "14");
    EXPECT_EQ(memo->Font.Size, 14);
    ChooseFromList(window->C4, "3");
    EXPECT_EQ(memo->FrameWidth, 3.0f);
    EXPECT_EQ(d.UndoCount(), start + 2);
    d.SelectionChanged();
    EXPECT_EQ(window->C3->Text(), "14") << "the next update keeps the chosen size";
    EXPECT_EQ(window->C4->Text(), "3");

    auto* name = static_cast<QComboBox*>(window->C2->Widget());
    std::string typed;
    for (char ch : std::string("Times New Roman")) {
        typed += ch;
        name->setEditText(QString::fromStdString(typed));
    }
    EXPECT_EQ(memo->Font.Name, "Arial") << "typing alone changes nothing yet";
    EXPECT_EQ(d.UndoCount(), start + 2);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(name, &enter);
    EXPECT_EQ(memo->Font.Name, "Times New Roman");
    EXPECT_EQ(d.UndoCount(), start + 3);

    ChooseFromList(window->C2, "Verdana");
    EXPECT_EQ(memo->Font.Name, "Verdana");
    name->setEditText("Tahoma");
    window->C2->OnExit(window->C2);
    EXPECT_EQ(memo->Font.Name, "Tahoma");
    EXPECT_EQ(d.UndoCount(), start + 5);
    window->C2->OnExit(window->C2);
    EXPECT_EQ(d.UndoCount(), start + 5) << "leaving without a change changes nothing";

    d.Undo();
    EXPECT_EQ(memo->Font.Name, "Verdana");
    d.Undo();
    EXPECT_EQ(memo->Font.Name, "Times New Roman");
    d.Undo();
    EXPECT_EQ(memo->Font.Name, "Arial") << "the typed name was one step";
}

} // namespace orv::reports::designer::test
