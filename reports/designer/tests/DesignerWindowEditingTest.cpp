// The designer window with the rest of the program: every editor path marks
// the design, designers open at once keep apart, and the window's menus,
// drags and resizing.

#include "reports/designer/tests/DesignerWindowFixture.h"
#include "reports/designer/dialogs/TfrPgoptForm.h"
#include "platform/base/Exception.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollArea>
#include <QWheelEvent>

namespace orv::reports::designer::test {

namespace {

// The design container's flag and the close question, and nothing else: the
// editors are the window's own.
class PlainHost : public TfrDesignerHost
{
public:
    TfrAnswer Ask(const std::string& text) override
    {
        Questions.push_back(text);
        return anCancel;
    }
    std::vector<std::string> Questions;
};

// The report library's text editor, answered as a person would: the new
// text, then OK (or Cancel).
void AnswerTextEditor(const std::string& text, bool ok = true)
{
    platform::ui::TCustomForm::AnswerModal([text, ok](platform::ui::TCustomForm& form) {
        auto& editor = dynamic_cast<TEditorForm&>(form);
        editor.M1->Lines()->SetText(text);
        (ok ? editor.Button1 : editor.Button2)->Click();
    });
}

} // namespace

// Whichever way the text editor is reached, what it took is a change of the
// design: Save is offered, closing asks, and Undo brings the old text back.
TEST_F(DesignerWindowTest, EveryWayOfEditingATextMarksTheDesignAndCanBeUndone)
{
    TfrPage* page = report->Pages[0];
    TfrMemoView* memo = AddMemo(page, "Memo1", 40, 40, 120, 20, "'Old'");
    PlainHost plain;
    TfrDesignerOptions o;
    o.GridSize = 8;
    window = new TfrDesignerWindow(nullptr, report, &plain, o);
    window->Show();
    TfrDesignerForm& d = window->Designer();
    const auto pick = [&](TShiftState shift) {
        // The press after a double click is taken by it: one to spare.
        for (int press = 0; press < 2; ++press) {
            Down(60, 50, shift);
            Up(60, 50);
        }
        ASSERT_TRUE(memo->IsSelected());
    };
    const struct
    {
        const char* how;
        std::function<void()> open;
    } ways[] = {
        {"double click", [&] { pick(0); window->Surface->OnDblClick(window->Surface); }},
        {"Ctrl and double click",
         [&] { pick(1u << platform::ui::ssCtrl); window->Surface->OnDblClick(window->Surface); }},
        {"Enter", [&] { pick(0); int key = keyEnter; window->KeyDown(key, 0); }},
        {"Ctrl+Enter", [&] { pick(0); int key = keyEnter; window->KeyDown(key, ssCtrl); }},
        {"Edit... in the Edit menu", [&] { pick(0); window->MenuItem("N_Edit1")->Click(); }},
        {"Edit... in the context menu", [&] { pick(0); window->MenuItem("P_Edit")->Click(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        plain.SetModified(false);
        window->UpdateControls();
        const size_t undo = d.UndoCount();

        AnswerTextEditor("'Dropped'", false);
        way.open();
        EXPECT_EQ(platform::ui::TCustomForm::PendingModalAnswers(), 0);
        EXPECT_EQ(memo->Memo.Text(), "'Old'\r\n");
        EXPECT_FALSE(plain.GetModified()) << "Cancel changed nothing";
        EXPECT_EQ(d.UndoCount(), undo);

        AnswerTextEditor("'New'");
        way.open();
        EXPECT_EQ(platform::ui::TCustomForm::PendingModalAnswers(), 0);
        EXPECT_EQ(memo->Memo.Text(), "'New'\r\n");
        EXPECT_TRUE(plain.GetModified());
        EXPECT_TRUE(window->Button("FileBtn3")->Enabled()) << "Save is offered";
        plain.Questions.clear();
        EXPECT_FALSE(window->CloseQuery()) << "closing asks, and Cancel keeps the window";
        EXPECT_EQ(plain.Questions, std::vector<std::string>{"Save changes?"});

        ASSERT_EQ(d.UndoCount(), undo + 1);
        d.Undo();
        EXPECT_EQ(memo->Memo.Text(), "'Old'\r\n");
        d.Redo();
        EXPECT_EQ(memo->Memo.Text(), "'New'\r\n");
        d.Undo();
    }
    platform::ui::TCustomForm::ResetModalAnswers();
    delete window;
    window = nullptr;
}

} // namespace orv::reports::designer::test

namespace orv::reports::designer::test {

// Two reports designed at once: each window's commands, undo, selection and
// layout belong to its own report, whichever window was opened last and
// whether the other is still open.
TEST_F(DesignerWindowTest, TwoDesignersOpenAtOnceEachWorkOnTheirOwnReport)
{
    TfrPage* pageA = report->Pages[0];
    AddBand(pageA, btMasterData, "MasterData1", 100, 60);
    TfrMemoView* memoA = AddMemo(pageA, "Memo1", 200, 110, 120, 20, "'A'");
    TfrMemoView* footA = AddMemo(pageA, "Foot", 40, 105, 100, 20, "'bottom'");
    footA->BandAlign = baBottom;
    OpenWindow();
    TfrDesignerWindow* a = window;

    auto other = NewReport();
    other->SetName("OtherReport");
    TfrPage* pageB = AddPage(*other);
    // A band whose bottom edge lies elsewhere, under the same spot.
    AddBand(pageB, btMasterData, "MasterData1", 90, 110);
    TfrMemoView* memoB = AddMemo(pageB, "Memo1", 200, 300, 120, 20, "'B'");
    PlainHost hostB;
    TfrDesignerOptions o;
    o.GridSize = 8;
    auto b = std::make_unique<TfrDesignerWindow>(nullptr, other.get(), &hostB, o);
    b->Show();

    // A's page is laid out against A's band.
    a->Designer().RedrawPage();
    a->Image().Compose();
    EXPECT_EQ(footA->y, 140) << "the view follows the bottom of its own page's band";

    // Selecting in A, then clicking an empty spot in B, leaves A's selection.
    Down(250, 120);
    Up(250, 120);
    ASSERT_TRUE(memoA->IsSelected());
    b->Surface->OnMouseDown(b->Surface, platform::ui::mbLeft, 1u << platform::ui::ssLeft, 500, 600);
    b->Surface->OnMouseUp(b->Surface, platform::ui::mbLeft, 0, 500, 600);
    EXPECT_TRUE(memoA->IsSelected());
    EXPECT_FALSE(memoB->IsSelected());

    const auto toggleWordWrap = [](TfrDesignerWindow* w) {
        w->BuildObjectMenu();
        platform::ui::TMenuItem* root = w->Popup1->Items();
        for (int i = 0; i < root->Count(); ++i)
            if (root->Items(i)->Caption() == "Word wrap") {
                root->Items(i)->Click();
                return true;
            }
        return false;
    };
    const struct
    {
        const char* step;
        bool closeB;
    } steps[] = {{"both open", false}, {"B closed", true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        if (step.closeB)
            b.reset();
        host.SetModified(false);
        hostB.SetModified(false);
        const size_t undo = a->Designer().UndoCount();
        const bool wrap = memoA->GetFlag(TfrMemoView::flWordWrap);
        ASSERT_TRUE(toggleWordWrap(a));
        EXPECT_NE(memoA->GetFlag(TfrMemoView::flWordWrap), wrap);
        EXPECT_TRUE(host.GetModified());
        EXPECT_FALSE(hostB.GetModified());
        EXPECT_EQ(a->Designer().UndoCount(), undo + 1);
        if (b) {
            EXPECT_EQ(b->Designer().UndoCount(), 0u);
        }

        // "Font..." in A's context menu opens the font dialog for A.
        platform::ui::TFont chosen;
        chosen.SetName("Courier New");
        chosen.SetSize(step.closeB ? 14 : 12);
        platform::ui::TDialogService::AnswerFont(true, &chosen);
        a->Designer().Unselect();
        a->Designer().Select(memoA, true);
        a->BuildObjectMenu();
        platform::ui::TMenuItem* root = a->Popup1->Items();
        for (int i = 0; i < root->Count(); ++i)
            if (root->Items(i)->Caption() == "Font...")
                root->Items(i)->Click();
        EXPECT_EQ(platform::ui::TDialogService::PendingAnswers(), 0);
        EXPECT_EQ(memoA->Font.Size, chosen.Size());
        EXPECT_EQ(memoB->Font.Size, 10);
        EXPECT_EQ(a->Designer().UndoCount(), undo + 2);
        if (b) {
            EXPECT_FALSE(hostB.GetModified());
        }

        a->Designer().Undo();
        a->Designer().Undo();
        EXPECT_EQ(memoA->GetFlag(TfrMemoView::flWordWrap), wrap);
        a->Designer().Select(memoA, true);
    }
    platform::ui::TDialogService::Reset();
}

} // namespace orv::reports::designer::test

namespace orv::reports::designer::test {

// The right button opens the context menu where it was pressed on the
// screen, over an object or over an empty spot of the page, where Paste
// puts back what was copied.
TEST_F(DesignerWindowTest, TheContextMenuOpensWhereTheRightButtonIsPressed)
{
    TfrPage* page = report->Pages[0];
    TfrMemoView* memo = AddMemo(page, "Memo1", 40, 40, 120, 20, "'A'");
    OpenWindow();
    QWidget* menu = window->Popup1->MenuWidget();
    const auto rightPress = [this](int x, int y) {
        window->Surface->OnMouseDown(window->Surface, platform::ui::mbRight, 1u << platform::ui::ssRight, x, y);
        window->Surface->OnMouseUp(window->Surface, platform::ui::mbRight, 0, x, y);
    };
    const struct
    {
        const char* where;
        int x, y;
        bool onObject;
    } spots[] = {{"on a text object", 60, 50, true}, {"on an empty spot", 300, 200, false}};
    for (const auto& spot : spots) {
        SCOPED_TRACE(spot.where);
        rightPress(spot.x, spot.y);
        ASSERT_TRUE(menu->isVisible());
        const platform::ui::TPoint screen = window->Surface->ClientToScreen({spot.x, spot.y});
        EXPECT_EQ(menu->pos(), QPoint(screen.X, screen.Y));
        EXPECT_EQ(window->MenuItem("P_Cut")->Enabled(), spot.onObject);
        EXPECT_EQ(window->MenuItem("P_Edit")->Enabled(), spot.onObject);
        if (spot.onObject) {
            EXPECT_TRUE(memo->IsSelected());
            EXPECT_GT(window->Popup1->Items()->Count(), 7) << "the object's own items follow";
            window->MenuItem("P_Copy")->Click();
        } else {
            EXPECT_FALSE(memo->IsSelected());
            EXPECT_EQ(window->Popup1->Items()->Count(), 7);
            ASSERT_TRUE(window->MenuItem("P_Paste")->Enabled());
            window->MenuItem("P_Paste")->Click();
        }
        menu->hide();
    }
    EXPECT_EQ(page->Objects.size(), 2u) << "pasted from the menu opened on the empty spot";
}

// The press after a double click is the person's next click: a right click
// on an object not selected opens that object's menu.
TEST_F(DesignerWindowTest, ARightClickAfterADoubleClickOpensTheObjectsMenu)
{
    TfrPage* page = report->Pages[0];
    TfrMemoView* memo = AddMemo(page, "Memo1", 40, 40, 120, 20, "'A'");
    OpenWindow();
    QWidget* menu = window->Popup1->MenuWidget();
    // A double click on an empty spot, as the window system delivers it:
    // press, release, double click, release.
    using platform::ui::mbLeft;
    using platform::ui::mbRight;
    window->Surface->OnMouseDown(window->Surface, mbLeft, 1u << platform::ui::ssLeft, 300, 200);
    window->Surface->OnMouseUp(window->Surface, mbLeft, 0, 300, 200);
    platform::ui::TCustomForm::AnswerModal(
        [](platform::ui::TCustomForm& f) { static_cast<TfrPgoptForm&>(f).bCancel->Click(); });
    window->Surface->OnDblClick(window->Surface);
    window->Surface->OnMouseUp(window->Surface, mbLeft, 0, 300, 200);
    window->Surface->OnMouseDown(window->Surface, mbRight, 1u << platform::ui::ssRight, 60, 50);
    window->Surface->OnMouseUp(window->Surface, mbRight, 0, 60, 50);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_TRUE(memo->IsSelected());
    EXPECT_TRUE(window->MenuItem("P_Cut")->Enabled());
    menu->hide();
}

} // namespace orv::reports::designer::test

namespace orv::reports::designer::test {

// In outline mode a drag shows the moved object's outline over the page as
// it was; the page is drawn again once, at the release.
TEST_F(DesignerWindowTest, OutlineModeDrawsOutlinesWhileDragging)
{
    TfrPage* page = report->Pages[0];
    TfrMemoView* memo = AddMemo(page, "Memo1", 200, 120, 120, 24, "'A'");
    memo->FrameType = 15;
    TfrDesignerOptions o;
    o.GridSize = 8;
    o.Selection = 0;
    window = new TfrDesignerWindow(nullptr, report, &host, o);
    window->Show();
    Down(250, 130);
    Up(250, 130);
    window->Image().Compose();
    const int made = window->Image().PageImagesMade();
    Down(250, 130);
    for (int step = 1; step <= 5; ++step)
        Move(250 + 8 * step, 130 + 8 * step);
    EXPECT_EQ(memo->x, 240);
    EXPECT_TRUE(window->Designer().Surface().OutlinesOn);
    auto& dragging = window->Image().Compose();
    EXPECT_EQ(window->Image().PageImagesMade(), made) << "the page is not drawn again while dragging";
    EXPECT_EQ(dragging.Pixel(200, 130), 0) << "the object's frame where it was";
    EXPECT_NE(dragging.Pixel(240, 170), 0xFFFFFF) << "its outline where it goes";
    dragging.SavePng(orv::testing::ArtifactPath("designer-outline-drag.png"));
    Up(290, 170);
    auto& released = window->Image().Compose();
    EXPECT_EQ(window->Image().PageImagesMade(), made) << "the release draws only where the object was and is";
    EXPECT_FALSE(window->Designer().Surface().OutlinesOn);
    // Beside the left edge's handle, which turns the frame under it white.
    EXPECT_EQ(released.Pixel(240, 166), 0) << "the object's frame where it went";
}

// With contents shown, a drag step draws the page again only around the
// views' old and new places; what shows is the page as a whole redraw
// would draw it.
TEST_F(DesignerWindowTest, ContentsModeRedrawsOnlyWhereTheViewsMoved)
{
    TfrPage* page = report->Pages[0];
    TfrBandView* band = AddBand(page, btMasterData, "MasterData1", 300, 80);
    TfrMemoView* inBand = AddMemo(page, "InBand", 40, 320, 100, 24, "'In the band'");
    TfrMemoView* memo = AddMemo(page, "Memo1", 200, 120, 120, 24, "'A'");
    memo->FrameType = 15;
    AddMemo(page, "Beside", 360, 120, 80, 24, "'B'");
    TfrDesignerOptions o;
    o.GridSize = 8;
    o.GridAlign = false;
    ASSERT_EQ(o.Selection, 1) << "contents shown by default";
    window = new TfrDesignerWindow(nullptr, report, &host, o);
    window->Show();
    const auto samePixels = [this](const char* step) {
        TfrSurfaceImage whole(window->Designer());
        const auto& a = window->Image().Compose();
        const auto& b = whole.Compose();
        ASSERT_EQ(a.Width(), b.Width());
        int differ = 0;
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < a.Width(); ++x)
                differ += a.Pixel(x, y) != b.Pixel(x, y);
        EXPECT_EQ(differ, 0) << step;
    };
    const struct
    {
        const char* name;
        int pickX, pickY; // a click that selects
        int fromX, fromY; // the press of the drag
        int dx, dy;       // per step
        std::function<void()> check;
    } cases[] = {
        {"moving a view", 250, 130, 250, 130, 7, 5, [&] { EXPECT_EQ(memo->x, 221); }},
        {"resizing it by its corner", 250, 140, 0, 0, 6, 4, [&] { EXPECT_EQ(memo->dx, 138); }},
        {"a band with its contents", 300, 310, 300, 310, 0, 9, [&] { EXPECT_EQ(inBand->y, 347); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Down(c.pickX, c.pickY);
        Up(c.pickX, c.pickY);
        ASSERT_EQ(window->Designer().SelectedCount, 1);
        int x = c.fromX ? c.fromX : memo->x + memo->dx, y = c.fromY ? c.fromY : memo->y + memo->dy;
        Hover(x, y);
        window->Image().Compose();
        const int made = window->Image().PageImagesMade(), regions = window->Image().RegionsRedrawn();
        Down(x, y);
        for (int step = 1; step <= 3; ++step) {
            x += c.dx;
            y += c.dy;
            Move(x, y);
            samePixels("a step");
        }
        EXPECT_EQ(window->Image().PageImagesMade(), made) << "the page is not drawn whole while dragging";
        EXPECT_EQ(window->Image().RegionsRedrawn(), regions + 3);
        c.check();
        Up(x, y);
        samePixels("the release");
        EXPECT_EQ(window->Image().PageImagesMade(), made) << "the release draws only where the views were";
    }
    EXPECT_EQ(band->y, 327);
}

// The release of a move or resize draws the page again only where the
// selection was when the change began and where it is now: a view elsewhere
// is not drawn, nor is one above the last selected view (it still covers
// what lies beneath it), and the page shows what a whole redraw shows.
TEST_F(DesignerWindowTest, TheReleaseRedrawsOnlyWhereTheSelectionWas)
{
    for (int selection : {0, 1}) {
        SCOPED_TRACE(selection == 0 ? "outlines while dragging" : "contents while dragging");
        delete window;
        window = nullptr;
        TfrPage* page = report->Pages[0];
        page->Clear();
        TfrMemoView* moved = AddMemo(page, "Moved", 200, 120, 120, 24, "'A'");
        moved->FrameType = 15;
        AddMemo(page, "Far", 40, 400, 100, 24, "'Far'");
        // Above the moved view and over its old place.
        TfrMemoView* above = AddMemo(page, "Above", 300, 110, 60, 40, "'Over'");
        TfrDesignerOptions o;
        o.GridSize = 8;
        o.GridAlign = false;
        o.Selection = selection;
        window = new TfrDesignerWindow(nullptr, report, &host, o);
        window->Show();
        Down(230, 130);
        Up(230, 130);
        ASSERT_EQ(window->Designer().SelectedCount, 1);
        Down(230, 130);
        for (int step = 1; step <= 4; ++step)
            Move(230 + 6 * step, 130 + 20 * step);
        // What the steps drew (in contents mode) is on the page now.
        window->Image().Compose();
        const int made = window->Image().PageImagesMade();
        // Marks no drawing of the page would make: one on the background far
        // from the change, one inside the view far away, one inside the view
        // above (over the moved view's old place).
        const int32_t mark = 0x0000FF;
        const struct
        {
            const char* what;
            int x, y;
        } marks[] = {{"the background far away", 500, 600}, {"the far view", 60, 410}, {"the view above", 330, 125}};
        for (const auto& m : marks)
            window->Image().PageImage()->Image().setPixel(m.x, m.y, 0xFFFF0000);
        Up(254, 210);
        ASSERT_EQ(moved->y, 200);
        const auto& shown = window->Image().Compose();
        EXPECT_EQ(window->Image().PageImagesMade(), made) << "the page is not drawn whole";
        EXPECT_EQ(window->Image().ViewsDrawn(), 1) << "only the moved view is drawn";
        for (const auto& m : marks)
            EXPECT_EQ(window->Image().PageImage()->Pixel(m.x, m.y), mark) << m.what << " is not drawn again";
        TfrSurfaceImage whole(window->Designer());
        const auto& expected = whole.Compose();
        int differ = 0;
        for (int y = 0; y < shown.Height(); ++y)
            for (int x = 0; x < shown.Width(); ++x)
                differ += shown.Pixel(x, y) != expected.Pixel(x, y);
        EXPECT_EQ(differ, int(std::size(marks))) << "elsewhere the page is as a whole redraw draws it";
        EXPECT_EQ(expected.Pixel(200, 130), shown.Pixel(200, 130)) << "the old place is drawn again";
        EXPECT_EQ(above->x, 300);
    }
}

// Dragging past the visible edge scrolls the page along; resizing the window
// places the page again (a centred page stays centred).
TEST_F(DesignerWindowTest, ThePageScrollsWhileDraggingAndStaysPlacedOnResize)
{
    TfrPage* page = report->Pages[0];
    TfrMemoView* memo = AddMemo(page, "Memo1", 40, 40, 120, 24, "'A'");
    TfrDesignerOptions o;
    o.GridSize = 8;
    o.GridAlign = false;
    o.PagePosition = 5;
    window = new TfrDesignerWindow(nullptr, report, &host, o);
    window->SetBounds(0, 0, 1400, 700);
    window->Show();
    const int w = page->PrnInfo.Pgw;
    const auto centred = [&] { return (window->ScrollBox1->ClientWidth() - w) / 2; };
    EXPECT_EQ(window->Surface->Left(), centred());
    window->SetBounds(0, 0, 1600, 700);
    EXPECT_EQ(window->Surface->Left(), centred()) << "placed again for the wider window";

    window->SetBounds(0, 0, 500, 400);
    EXPECT_EQ(window->Surface->Left(), 10) << "a narrow window shows the page from its left edge";
    ASSERT_EQ(window->ScrollBox1->HorzPosition(), 0);
    Down(60, 50);
    const int beyond = window->ScrollBox1->ClientWidth() + 40;
    Move(beyond, 50);
    EXPECT_EQ(memo->x, 40 + beyond - 60);
    EXPECT_GT(window->ScrollBox1->HorzPosition(), 0) << "the page scrolled with the drag";
    Up(beyond, 50);
}

} // namespace orv::reports::designer::test

namespace orv::reports::designer::test {

// An item dragged from a list box over the page shows where a text object
// would go and drops one there; leaving the page hides an insertion tool's
// rectangle. The events come as the platform delivers them.
TEST_F(DesignerWindowTest, ListBoxItemsDropAsTextObjectsAndLeavingHidesTheRectangle)
{
    TfrPage* page = report->Pages[0];
    OpenWindow();
    TfrDesignerForm& d = window->Designer();
    auto* list = new platform::ui::TListBox(window);
    list->SetParent(window);
    list->Items()->List().Add("NAME");
    list->Items()->Changed();
    list->SetDragItems(true);
    QWidget* surface = window->Surface->Widget();
    const auto send = [surface](QEvent& e) {
        QCoreApplication::sendEvent(surface, &e);
        return e.isAccepted();
    };

    QMimeData foreign;
    foreign.setText("from elsewhere");
    QDragEnterEvent strange(QPoint(100, 300), Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(send(strange)) << "a drag from outside the program is refused";

    QMimeData data;
    platform::ui::MarkDragData(data, list);
    QDragEnterEvent enter(QPoint(100, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(send(enter));
    QDragMoveEvent over(QPoint(103, 301), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(send(over));
    EXPECT_TRUE(d.Surface().FeedbackOn);
    QDropEvent drop(QPointF(103, 301), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(send(drop));
    ASSERT_EQ(page->Objects.size(), 1u);
    TfrView* dropped = page->Objects[0];
    EXPECT_NE(platform::component::ObjectAs<TfrMemoView>(dropped), nullptr);
    EXPECT_EQ((std::vector{dropped->x, dropped->y}), (std::vector{92, 292})) << "snapped to 8, less 4";
    EXPECT_TRUE(dropped->IsSelected());
    EXPECT_TRUE(host.GetModified());

    window->Button("OB2")->Click();
    Hover(200, 400);
    EXPECT_TRUE(d.Surface().FeedbackOn);
    QEvent leave(QEvent::Leave);
    send(leave);
    EXPECT_FALSE(d.Surface().FeedbackOn) << "the rectangle is gone while the mouse is away";
    Hover(220, 400);
    EXPECT_TRUE(d.Surface().FeedbackOn);
}

} // namespace orv::reports::designer::test

namespace orv::reports::designer::test {

// The Toolbars menu shows from the start which bars are shown, so the first
// click on a shown bar's entry hides it; the grey-buttons option draws the
// tool buttons' glyphs grey until the pointer rests on them.
TEST_F(DesignerWindowTest, ToolbarsMenuAndGreyButtonsFollowTheOptions)
{
    TfrDesignerOptions o;
    o.GridSize = 8;
    o.GrayButtons = true;
    window = new TfrDesignerWindow(nullptr, report, &host, o);
    window->Show();
    for (int tag : {0, 1, 2, 3, 4, 6}) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(window->MenuItem("N_Bar" + std::to_string(tag))->Checked(), window->ToolbarShown(tag));
    }
    EXPECT_TRUE(window->MenuItem("N_Bar1")->Checked());
    window->MenuItem("N_Bar1")->Click();
    EXPECT_FALSE(window->ToolbarShown(1)) << "the first click hides the shown bar";
    window->MenuItem("N_Bar1")->Click();
    EXPECT_TRUE(window->ToolbarShown(1));

    const auto grey = [this](const char* name) {
        auto* b = qobject_cast<QToolButton*>(window->Button(name)->Widget());
        const QImage image = b->icon().pixmap(16, 16, QIcon::Normal).toImage();
        bool allGrey = !image.isNull();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                allGrey = allGrey && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p);
            }
        return allGrey;
    };
    for (const char* name : {"CutB", "FnB1", "Align4"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(window->Button(name)->GrayedInactive());
        EXPECT_TRUE(grey(name));
    }
    window->SetGrayedButtons(false);
    EXPECT_FALSE(window->Button("CutB")->GrayedInactive());
    EXPECT_FALSE(window->Designer().Options.GrayButtons);
}

} // namespace orv::reports::designer::test

namespace orv::reports::designer::test {

// The mouse wheel over the page moves it 8 pixels a notch: down further on,
// up back.
TEST_F(DesignerWindowTest, TheWheelMovesThePageEightPixelsANotch)
{
    OpenWindow();
    // A wheel over the page reaches the work area's view, as the window
    // system delivers it (the page itself takes no wheel).
    QWidget* view = static_cast<QScrollArea*>(window->ScrollBox1->Widget())->viewport();
    const auto wheel = [view](int angle) {
        const QPointF at(100, 100);
        QWheelEvent e(at, view->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view, &e);
    };
    ASSERT_EQ(window->ScrollBox1->VertPosition(), 0);
    wheel(-120);
    EXPECT_EQ(window->ScrollBox1->VertPosition(), 8);
    wheel(-120);
    EXPECT_EQ(window->ScrollBox1->VertPosition(), 16);
    wheel(120);
    EXPECT_EQ(window->ScrollBox1->VertPosition(), 8);
}

} // namespace orv::reports::designer::test

namespace orv::reports::designer::test {

// A page tab dropped onto itself keeps the page order, yet clears Undo and
// Redo and marks the report modified, as every tab drop does.
TEST_F(DesignerWindowTest, APageTabDroppedOntoItselfClearsUndoAndMarksModified)
{
    TfrPage* first = report->Pages[0];
    AddMemo(first, "Memo1", 40, 40, 120, 24, "'A'");
    TfrPage* second = AddPage(*report);
    OpenWindow();
    TfrDesignerForm& d = window->Designer();
    ASSERT_EQ(window->Tab1->Tabs()->List().Count(), 2);
    d.SelectAll();
    d.MoveObjects(8, 0, false);
    ASSERT_TRUE(d.CanUndo());
    d.SetModified(false);

    DragTab(0, 0);
    EXPECT_EQ(report->Pages[0], first);
    EXPECT_EQ(report->Pages[1], second);
    EXPECT_EQ(d.CurPageIndex, 0);
    EXPECT_FALSE(d.CanUndo());
    EXPECT_TRUE(d.GetModified());
    EXPECT_TRUE(host.GetModified());
}

} // namespace orv::reports::designer::test

namespace orv::reports::designer::test {

// A sub-report inserted with the mouse gets its tab at once; a double
// click on it shows its page, its tab chosen and the page at the top left.
TEST_F(DesignerWindowTest, ASubReportInsertedWithTheMouseHasItsTabAndOpensItsPage)
{
    OpenWindow();
    TfrDesignerForm& d = window->Designer();
    window->Button("OB5")->Click();
    Hover(40, 100);
    Drag(40, 100, 200, 160);
    ASSERT_EQ(report->Pages.Count(), 2);
    ASSERT_EQ(window->Tab1->Tabs()->List().Count(), 2);
    EXPECT_EQ(window->Tab1->Tabs()->List()[1], d.PageTabs[1]);
    EXPECT_EQ(window->Tab1->TabIndex(), 0) << "the first page stays shown";
    window->ScrollBox1->SetVertPosition(40);
    window->Surface->OnDblClick(window->Surface);
    EXPECT_EQ(d.CurPageIndex, 1);
    EXPECT_EQ(window->Tab1->TabIndex(), 1);
    EXPECT_EQ(window->ScrollBox1->VertPosition(), 0);
}

} // namespace orv::reports::designer::test

namespace orv::reports::designer::test {

// An alignment button pressed stays down while the object has that
// alignment; the others come up.
TEST_F(DesignerWindowTest, TheAlignmentButtonPressedStaysDown)
{
    TfrMemoView* memo = AddMemo(report->Pages[0], "Memo1", 40, 40, 120, 20, "A");
    OpenWindow();
    window->Designer().Select(memo, true);
    window->Designer().SelectionChanged();
    const struct
    {
        const char* button;
        int alignment;
    } cases[] = {{"AlB3", 2}, {"AlB2", 1}, {"AlB8", 3}, {"AlB1", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        window->Button(c.button)->Click();
        EXPECT_EQ(memo->Alignment & 3, c.alignment);
        for (const char* b : {"AlB1", "AlB2", "AlB3", "AlB8"})
            EXPECT_EQ(window->Button(b)->Down(), std::string(b) == c.button) << b;
    }
    // The line styles opened for this selection go when it changes.
    window->Button("StB1")->Click();
    ASSERT_TRUE(window->LineStylePanel->Visible());
    window->Designer().Unselect();
    window->Designer().SelectionChanged();
    EXPECT_FALSE(window->LineStylePanel->Visible());
}

} // namespace orv::reports::designer::test

namespace orv::reports::designer::test {

// A double click on an empty spot runs the window's page options: OK marks
// the design changed.
TEST_F(DesignerWindowTest, ADoubleClickOnAnEmptySpotRunsThePageOptionsCommand)
{
    OpenWindow();
    window->Designer().SetModified(false);
    platform::ui::TCustomForm::AnswerModal(
        [](platform::ui::TCustomForm& f) { static_cast<TfrPgoptForm&>(f).bOk->Click(); });
    window->Surface->OnDblClick(window->Surface);
    EXPECT_TRUE(window->Designer().PageOptionsAccepted);
    EXPECT_TRUE(window->Designer().GetModified());
}

} // namespace orv::reports::designer::test

namespace orv::reports::designer::test {

// Cancel in the page options leaves the page and its selection alone. OK
// marks the design and takes the options before a bad column count fails.
TEST_F(DesignerWindowTest, PageOptionsCancelKeepsTheSelectionAndOkMarksFirst)
{
    TfrMemoView* memo = AddMemo(report->Pages[0], "Memo1", 40, 40, 120, 20, "'A'");
    OpenWindow();
    TfrDesignerForm& d = window->Designer();
    d.SelectByName("Memo1");
    ASSERT_TRUE(memo->IsSelected());
    d.SetModified(false);
    platform::ui::TCustomForm::AnswerModal(
        [](platform::ui::TCustomForm& f) { static_cast<TfrPgoptForm&>(f).bCancel->Click(); });
    window->PageOptionsCommand();
    EXPECT_TRUE(memo->IsSelected());
    EXPECT_EQ(d.SelectedCount, 1);
    EXPECT_FALSE(d.GetModified());

    platform::ui::TCustomForm::AnswerModal([](platform::ui::TCustomForm& f) {
        auto& p = static_cast<TfrPgoptForm&>(f);
        p.E3->SetText("10");
        p.E7->SetText("two");
        p.bOk->Click();
    });
    EXPECT_THROW(window->PageOptionsCommand(), platform::base::Exception);
    EXPECT_TRUE(d.PageOptionsAccepted);
    EXPECT_TRUE(d.GetModified());
    EXPECT_EQ(report->Pages[0]->pgMargins.Left, 36);
}

} // namespace orv::reports::designer::test
