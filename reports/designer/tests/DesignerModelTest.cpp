#include "reports/designer/TfrDesignerForm.h"
#include "reports/designer/TfrDesignerPage.h"
#include "reports/designer/TfrDesignerPaint.h"

#include "reports/FrEngine.h"
#include "platform/base/Exception.h"
#include "reports/tests/ReportTestSupport.h"
#include "testsupport/Artifacts.h"

#include <QImage>
#include <QString>

#include <functional>

namespace orv::reports::designer::test {

using reports::test::ReportTest;

// Answers the window's questions as a test tells it to, and remembers them.
class TestHost : public TfrDesignerHost
{
public:
    std::optional<int> BandKind;
    std::vector<bool> LastEnabled;
    bool AcceptPageOptions = true;
    bool PageOptionsThrow = false;
    int Editors = 0, TextEditors = 0, PageDialogs = 0, Saves = 0;
    TfrAnswer Answer = anCancel;
    std::vector<std::string> Questions;

    // What happens on the page while the dialog is up.
    std::function<void()> WhileChoosing;

    std::optional<int> ChooseBandKind(const std::vector<bool>& enabled) override
    {
        LastEnabled = enabled;
        if (WhileChoosing)
            WhileChoosing();
        return BandKind;
    }
    // What is looked at while the page options dialog is up.
    std::function<void(TfrPage*)> WhilePageOptions;
    bool PageOptions(TfrPage* page, const std::function<void()>&) override
    {
        ++PageDialogs;
        if (WhilePageOptions)
            WhilePageOptions(page);
        if (PageOptionsThrow)
            throw platform::base::Exception("'abc' is not a valid integer value");
        return AcceptPageOptions;
    }
    // What is looked at while an editor is open.
    std::function<void()> WhileEditing;
    bool ShowEditor(TfrView*) override
    {
        ++Editors;
        if (WhileEditing)
            WhileEditing();
        return false;
    }
    bool EditViewText(TfrView*) override { return ++TextEditors, false; }
    TfrAnswer Ask(const std::string& text) override
    {
        Questions.push_back(text);
        return Answer;
    }
    void Save() override { ++Saves; }
    // Reading the stored design back; none by default, as a host without a store.
    std::function<bool(TfrReport*)> ReadStored;
    bool ReadStoredDesign(TfrReport* report) override { return ReadStored ? ReadStored(report) : false; }
    std::vector<std::string> Told;
    void Tell(const std::string& text) override { Told.push_back(text); }
};

class DesignerModelTest : public ReportTest
{
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        // The clipboard and the last-used formatting are the program's:
        // what another test left is not here.
        ClearViewClipboard();
        LastUsedAttributes() = {};
        report = NewReport();
        page = AddPage(*report);
    }
    void TearDown() override
    {
        form.reset();
        report.reset();
        ReportTest::TearDown();
    }
    TfrDesignerForm& Open(TfrDesignerOptions options = NoGrid())
    {
        form = std::make_unique<TfrDesignerForm>(report.get(), &host, true, options);
        form->Show();
        return *form;
    }
    static TfrDesignerOptions NoGrid()
    {
        TfrDesignerOptions o;
        o.GridAlign = false;
        return o;
    }
    TfrDesignerPage& S() { return form->Surface(); }
    TfrView* Memo(const std::string& name, int x, int y, int w, int h)
    {
        return AddMemo(page, name, x, y, w, h, "");
    }
    // A press, moves through the points, and a release at the last one.
    void Drag(int x0, int y0, std::vector<std::pair<int, int>> path, unsigned shift = 0)
    {
        S().PageMouseDown(mbLeft, shift, x0, y0);
        for (auto [x, y] : path)
            S().PageMouseMove(shift | ssLeft, x, y);
        auto [x, y] = path.empty() ? std::pair{x0, y0} : path.back();
        S().PageMouseUp(mbLeft, shift, x, y);
    }
    void Click(int x, int y, unsigned shift = 0) { Drag(x, y, {}, shift); }
    // Hovering with no button down, as the mouse arrives there.
    void Hover(int x, int y) { S().PageMouseMove(0, x, y); }
    std::vector<std::string> Order() const
    {
        std::vector<std::string> names;
        for (TfrView* v : page->Objects)
            names.push_back(v->Name());
        return names;
    }

    TestHost host;
    std::unique_ptr<TfrReport> report;
    TfrPage* page = nullptr;
    std::unique_ptr<TfrDesignerForm> form;
};

TEST_F(DesignerModelTest, MovesAddUpToWholeGridStepsAndAltInvertsTheGrid)
{
    struct Case
    {
        const char* name;
        unsigned shift;
        std::vector<int> steps; // x positions of the mouse after the press at 50
        std::vector<int> wantLeft;
    } cases[] = {
        {"grid: 3 nothing, 5 moves 4", 0, {53, 55}, {40, 44}},
        {"alt: 3 then 2 more", ssAlt, {53, 55}, {43, 45}},
    };
    TfrDesignerOptions o;
    o.GridSize = 4;
    o.GridAlign = true;
    TfrView* m = Memo("M", 40, 40, 40, 20);
    Open(o);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m->x = 40;
        form->Unselect();
        S().PageMouseDown(mbLeft, c.shift, 50, 50);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            S().PageMouseMove(c.shift | ssLeft, c.steps[i], 50);
            EXPECT_EQ(m->x, c.wantLeft[i]);
        }
        S().PageMouseUp(mbLeft, c.shift, c.steps.back(), 50);
    }
}

TEST_F(DesignerModelTest, ClicksAndRubberBandSelect)
{
    TfrBandView* band = AddBand(page, btMasterData, "Band1", 100, 100);
    TfrView* a = Memo("A", 20, 110, 50, 20);
    TfrView* b = Memo("B", 200, 110, 50, 20);
    Open();
    Click(30, 115);
    EXPECT_TRUE(a->IsSelected());
    EXPECT_EQ(form->SelectedCount, 1);
    Click(400, 50); // empty page
    EXPECT_EQ(form->SelectedCount, 0);
    Drag(10, 70, {{100, 125}}); // touches A and the band: only A
    EXPECT_TRUE(a->IsSelected());
    EXPECT_FALSE(band->IsSelected());
    EXPECT_FALSE(b->IsSelected());
    Drag(300, 70, {{350, 105}}); // touches only the band
    EXPECT_TRUE(band->IsSelected());
    EXPECT_EQ(form->SelectedCount, 1);
    // A click inside the band but off the memos picks the band; on a memo
    // the memo, which lies above it.
    Click(120, 180);
    EXPECT_TRUE(band->IsSelected());
    Click(210, 115);
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FALSE(band->IsSelected());
}

TEST_F(DesignerModelTest, ShiftClicksKeepTheFirstPickedViewUntilItLeaves)
{
    TfrView* a = Memo("A", 10, 10, 40, 20);
    TfrView* b = Memo("B", 100, 10, 40, 20);
    TfrView* c = Memo("C", 200, 10, 40, 20);
    Open();
    Click(20, 15, ssShift);
    Click(110, 15, ssShift);
    Click(210, 15, ssShift);
    EXPECT_EQ(form->SelectedCount, 3);
    EXPECT_EQ(form->FirstPicked, a);
    Click(20, 15, ssShift);
    EXPECT_EQ(form->FirstPicked, nullptr);
    EXPECT_TRUE(b->IsSelected());
    EXPECT_TRUE(c->IsSelected());

    // A click on a member keeps the selection, and a drag moves all of it.
    Click(20, 15, ssShift);
    Drag(115, 15, {{125, 25}});
    EXPECT_EQ(form->SelectedCount, 3);
    EXPECT_EQ(a->x, 20);
    EXPECT_EQ(b->x, 110);
    EXPECT_EQ(c->y, 20);
}

TEST_F(DesignerModelTest, ABandDraggedAloneTakesItsContents)
{
    TfrBandView* band = AddBand(page, btMasterData, "Band1", 100, 60);
    TfrView* in = Memo("In", 20, 110, 50, 20);
    TfrView* out = Memo("Out", 20, 150, 50, 20); // crosses the band's bottom edge
    Open();
    Drag(300, 105, {{300, 115}});
    EXPECT_EQ(band->y, 110);
    EXPECT_EQ(in->y, 120);
    EXPECT_EQ(out->y, 150);
    EXPECT_EQ(form->SelectedCount, 2);
    // Alone again, with Alt: only the band moves, and on the grid Alt
    // turns on (8 of the 10 pixels).
    Click(500, 500);
    Click(300, 115);
    Drag(300, 115, {{300, 125}}, ssAlt);
    EXPECT_EQ(band->y, 118);
    EXPECT_EQ(in->y, 120);
    // Undo takes back each drag whole: the band alone, then the band with
    // the contents it took along.
    form->Undo();
    EXPECT_EQ(band->y, 110);
    EXPECT_EQ(in->y, 120);
    form->Undo();
    EXPECT_EQ(band->y, 100);
    EXPECT_EQ(in->y, 110) << "the contents the band took along stay moved";
    EXPECT_EQ(out->y, 150);
}

TEST_F(DesignerModelTest, ResizingPastTheOppositeEdgeTurnsTheViewAround)
{
    TfrView* m = Memo("M", 200, 50, 100, 20);
    Open();
    Click(250, 60);
    Hover(300, 60);
    EXPECT_EQ(S().Cursor, crSizeWE);
    S().PageMouseDown(mbLeft, 0, 300, 60);
    S().PageMouseMove(ssLeft, 150, 60);
    EXPECT_EQ(m->x, 150);
    EXPECT_EQ(m->dx, 50);
    EXPECT_EQ(S().ResizeSide, 5);
    S().PageMouseMove(ssLeft, 140, 60); // the drag goes on at the left edge
    EXPECT_EQ(m->x, 140);
    EXPECT_EQ(m->dx, 60);
    S().PageMouseUp(mbLeft, 0, 140, 60);
    EXPECT_EQ(S().ResizeSide, 0);

    struct Case
    {
        const char* name;
        int hx, hy, tx, ty;
        TfrCursor cursor;
        int x, y, w, h;
    } cases[] = {
        {"bottom right", 200, 70, 210, 80, crSizeNWSE, 140, 50, 70, 30},
        {"top left", 140, 50, 130, 45, crSizeNWSE, 130, 45, 80, 35},
        {"bottom edge", 170, 80, 170, 85, crSizeNS, 130, 45, 80, 40},
        {"top right", 210, 45, 215, 40, crSizeNESW, 130, 40, 85, 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Hover(c.hx, c.hy);
        EXPECT_EQ(S().Cursor, c.cursor);
        Drag(c.hx, c.hy, {{c.tx, c.ty}});
        EXPECT_EQ((std::vector{m->x, m->y, m->dx, m->dy}), (std::vector{c.x, c.y, c.w, c.h}));
    }
}

// Ctrl starts a rubber band from anywhere but a handle or a shared edge:
// there the press resizes or splits the selection as without Ctrl.
TEST_F(DesignerModelTest, ACtrlPressOnAHandleOrSharedEdgeStillResizesOrSplits)
{
    TfrView* l = Memo("L", 0, 0, 100, 50);
    TfrView* r = Memo("R", 100, 0, 60, 50);
    Open();
    Click(50, 20);
    Hover(100, 50);
    ASSERT_EQ(S().Cursor, crSizeNWSE);
    S().PageMouseDown(mbLeft, ssCtrl, 100, 50);
    EXPECT_FALSE(S().RubberBandActive);
    EXPECT_EQ(form->SelectedCount, 1);
    S().PageMouseMove(ssLeft | ssCtrl, 90, 40);
    S().PageMouseUp(mbLeft, ssCtrl, 90, 40);
    EXPECT_EQ((std::vector{l->x, l->y, l->dx, l->dy}), (std::vector{0, 0, 90, 40}));
    EXPECT_TRUE(l->IsSelected());

    l->dx = 100;
    l->dy = 50;
    form->SelectAll();
    form->CollectMultiSelection();
    Hover(100, 20);
    ASSERT_EQ(S().Cursor, crHSplit);
    S().PageMouseDown(mbLeft, ssCtrl, 100, 20);
    EXPECT_FALSE(S().RubberBandActive);
    S().PageMouseMove(ssLeft | ssCtrl, 120, 20);
    S().PageMouseUp(mbLeft, ssCtrl, 120, 20);
    EXPECT_EQ(form->SelectedCount, 2);
    EXPECT_EQ((std::vector{l->dx, r->x, r->dx}), (std::vector{120, 120, 40}));

    // Away from them Ctrl still starts a rubber band.
    Hover(50, 20);
    ASSERT_EQ(S().Cursor, crDefault);
    S().PageMouseDown(mbLeft, ssCtrl, 50, 20);
    EXPECT_TRUE(S().RubberBandActive);
    EXPECT_EQ(form->SelectedCount, 0);
    S().PageMouseUp(mbLeft, ssCtrl, 50, 20);
}

TEST_F(DesignerModelTest, TheAnchorHandleScalesTheSelection)
{
    TfrView* a = Memo("A", 0, 0, 100, 50);
    TfrView* b = Memo("B", 100, 50, 100, 50);
    Open();
    Drag(150, 150, {{-5, -5}}); // rubber band around both... from the right
    ASSERT_EQ(form->SelectedCount, 2);
    EXPECT_EQ(form->RightBottomIndex, 1);
    Hover(200, 100);
    EXPECT_EQ(S().Cursor, crSizeNWSE);
    Drag(200, 100, {{300, 150}, {400, 200}});
    EXPECT_EQ((std::vector{a->x, a->y, a->dx, a->dy}), (std::vector{0, 0, 200, 100}));
    EXPECT_EQ((std::vector{b->x, b->y, b->dx, b->dy}), (std::vector{200, 100, 200, 100}));
}

// Scaled edges land where the program rounds everywhere else: a half goes
// to the even neighbour, and each view keeps its right edge on the rounded
// scaled edge, so neighbours stay touching.
TEST_F(DesignerModelTest, TheAnchorHandleRoundsScaledHalvesToEven)
{
    TfrView* a = Memo("A", 0, 0, 3, 10);
    TfrView* b = Memo("B", 3, 0, 7, 10);
    Open();
    form->SelectAll();
    form->CollectMultiSelection();
    ASSERT_EQ(form->RightBottomIndex, 1);
    Hover(10, 10);
    ASSERT_EQ(S().Cursor, crSizeNWSE);
    Drag(10, 10, {{15, 10}}); // x 1.5: 4.5 and 15 for A's and B's edges
    EXPECT_EQ((std::vector{a->x, a->dx, b->x, b->dx}), (std::vector{0, 4, 4, 11}));
    EXPECT_EQ(a->x + a->dx, b->x);
    // The scale still counts from the rectangles recorded with the
    // selection (0..10): x 2.5, 7.5 for the shared edge.
    Drag(15, 10, {{25, 10}});
    EXPECT_EQ((std::vector{a->x, a->dx, b->x, b->dx}), (std::vector{0, 8, 8, 17}));
    // Heights scale the same way: 10 → 15 is exact.
    Drag(25, 10, {{25, 15}});
    EXPECT_EQ((std::vector{a->y, a->dy, b->y, b->dy}), (std::vector{0, 15, 0, 15}));
}

TEST_F(DesignerModelTest, TheSharedEdgeSplitsTwoViews)
{
    TfrView* l = Memo("L", 0, 0, 100, 50);
    TfrView* r = Memo("R", 100, 0, 60, 50);
    Open();
    Drag(300, 100, {{50, 20}});
    ASSERT_EQ(form->SelectedCount, 2);
    for (int x : {97, 98, 100, 102, 103}) {
        SCOPED_TRACE(x);
        Hover(x, 20);
        EXPECT_EQ(S().Cursor == crHSplit, x >= 98 && x <= 102);
    }
    struct Case
    {
        int to, lw, rx, rw;
    } cases[] = {{120, 120, 120, 40}, {160, 120, 120, 40}, {200, 120, 120, 40}, {110, 110, 110, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        int edge = r->x;
        Hover(edge, 20);
        ASSERT_EQ(S().Cursor, crHSplit);
        Drag(edge, 20, {{c.to, 20}});
        EXPECT_EQ((std::vector{l->dx, r->x, r->dx}), (std::vector{c.lw, c.rx, c.rw}));
    }
}

// A second drag of a shared edge, with no hover in between, starts where
// the first one left the edge, taken or refused.
TEST_F(DesignerModelTest, TwoSplitsInARowAddUpAsOne)
{
    struct Case
    {
        const char* what;
        int first, second, lw, rx, rw;
    } cases[] = {
        {"two steps right", 110, 120, 120, 120, 40},
        {"right then back left", 130, 90, 90, 90, 70},
        {"a refused step first", 200, 120, 120, 120, 40},
    };
    TfrView* l = Memo("L", 0, 0, 100, 50);
    TfrView* r = Memo("R", 100, 0, 60, 50);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        l->dx = 100;
        r->x = 100;
        r->dx = 60;
        Open();
        Drag(300, 100, {{50, 20}});
        ASSERT_EQ(form->SelectedCount, 2);
        Hover(100, 20);
        ASSERT_EQ(S().Cursor, crHSplit);
        Drag(100, 20, {{c.first, 20}});
        ASSERT_EQ(S().Cursor, crHSplit);
        Drag(r->x, 20, {{c.second, 20}});
        EXPECT_EQ((std::vector{l->dx, r->x, r->dx}), (std::vector{c.lw, c.rx, c.rw}));
        form.reset();
    }
}

// A right press cancels the rubber band, whether it was already drawn or
// not: nothing of it stays on the page, and a later rubber band is drawn
// and erased once.
TEST_F(DesignerModelTest, ARightPressEndsTheRubberBandOffTheScreen)
{
    Memo("A", 20, 20, 40, 20);
    Memo("B", 80, 20, 40, 20);
    Open();
    for (bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "drawn" : "pressed only");
        S().PageMouseDown(mbLeft, 0, 300, 300);
        if (moved)
            S().PageMouseMove(ssLeft, 250, 250);
        S().PageMouseDown(mbRight, 0, 300, 300);
        EXPECT_FALSE(S().FeedbackOn);
        S().PageMouseUp(mbRight, 0, 300, 300);
        EXPECT_FALSE(S().FeedbackOn);
        Drag(300, 100, {{200, 60}, {10, 10}});
        EXPECT_EQ(form->SelectedCount, 2);
        EXPECT_FALSE(S().FeedbackOn);
    }
}

TEST_F(DesignerModelTest, InsertedObjectsTakeTheirDefaultSizes)
{
    struct Case
    {
        const char* name;
        TfrTool tool;
        int grid;
        int x0, y0, x1, y1;
        std::optional<int> band;
        int x, y, w, h;
    } cases[] = {
        {"text click", toolText, 8, 35, 21, 35, 21, {}, 32, 16, 96, 18},
        {"text click, 18 grid", toolText, 18, 40, 40, 40, 40, {}, 36, 36, 108, 18},
        {"picture of no height", toolPicture, 8, 40, 40, 120, 40, {}, 40, 40, 36, 36},
        {"text of no height", toolText, 8, 40, 40, 120, 40, {}, 40, 40, 96, 18},
        {"dragged text", toolText, 8, 16, 16, 100, 60, {}, 16, 16, 80, 40},
        {"band click", toolBand, 8, 10, 300, 10, 300, btMasterData, 8, 296, -1, 18},
        {"cross band", toolBand, 8, 0, 300, 0, 300, btCrossData, 0, 296, 40, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page->Clear();
        TfrDesignerOptions o;
        o.GridSize = c.grid;
        Open(o);
        host.BandKind = c.band;
        form->Tool = c.tool;
        Hover(c.x0, c.y0);
        EXPECT_EQ(S().Cursor, crCross);
        Drag(c.x0, c.y0, {{c.x1, c.y1}});
        ASSERT_EQ(page->Objects.size(), 1u);
        TfrView* v = page->Objects[0];
        int w = c.w < 0 ? page->PrnInfo.Pgw : c.w;
        EXPECT_EQ((std::vector{v->x, v->y, v->dx, v->dy}), (std::vector{c.x, c.y, w, c.h}));
        EXPECT_TRUE(v->IsSelected());
        EXPECT_FALSE(v->Name().empty());
        EXPECT_EQ(form->Tool, toolSelect);
        EXPECT_EQ(form->UndoCount(), 1u);
        // A text object prints what is typed into it.
        if (auto* m = ObjectAs<TfrMemoView>(v)) {
            EXPECT_TRUE(m->ExpressionsInBrackets);
        }
    }
}

// The band dialog covers the page and the pointer leaves it; the band
// still goes where the click was.
TEST_F(DesignerModelTest, ABandGoesWhereClickedThoughItsDialogTookThePointer)
{
    Open(TfrDesignerOptions());
    host.BandKind = btMasterData;
    host.WhileChoosing = [&] { S().MouseLeave(); };
    form->Tool = toolBand;
    Hover(100, 60);
    Click(100, 60);
    ASSERT_EQ(page->Objects.size(), 1u);
    EXPECT_EQ((std::vector{page->Objects[0]->x, page->Objects[0]->y}), (std::vector{96, 56}));
}

TEST_F(DesignerModelTest, RepeatInsertKeepsTheToolAndEditAfterInsertOpensTheEditor)
{
    TfrDesignerOptions o;
    o.EditAfterInsert = true;
    Open(o);
    form->Tool = toolText;
    form->RepeatInsert = true;
    for (int i = 0; i < 3; ++i) {
        Hover(40, 40 + 40 * i);
        Click(40, 40 + 40 * i);
    }
    EXPECT_EQ(page->Objects.size(), 3u);
    EXPECT_EQ(form->Tool, toolText);
    EXPECT_EQ(host.Editors, 3);
    // A dropped list-box item makes a text object without an editor.
    bool accept = false;
    S().PageDragOver(false, 100, 300, accept);
    EXPECT_FALSE(accept);
    S().PageDragOver(true, 100, 300, accept);
    EXPECT_TRUE(accept);
    S().PageDragDrop(100, 300);
    EXPECT_EQ(page->Objects.size(), 4u);
    EXPECT_EQ(host.Editors, 3);
    EXPECT_EQ(page->Objects.back()->y, 292); // snapped to 296, less 4
}

// New text objects start with Arial where the system can draw it (the font
// itself or the family that stands in for it), else with the first font of
// the system's list.
TEST_F(DesignerModelTest, TheStartFontIsArialWhereTheSystemHasIt)
{
    const struct
    {
        const char* name;
        std::vector<std::string> fonts;
        const char* want;
    } cases[] = {
        {"Arial installed", {"C059", "Arial", "DejaVu Sans"}, "Arial"},
        {"spelt otherwise", {"C059", "arial"}, "Arial"},
        {"its stand-in installed", {"C059", "Liberation Sans"}, "Arial"},
        {"neither", {"C059", "DejaVu Sans"}, "C059"},
        {"no fonts at all", {}, "Arial"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DefaultFontName(c.fonts), c.want);
    }
}

// A new object is shown in the tool bars at once: with "edit after insert"
// before its editor opens over them, its undo point already recorded.
TEST_F(DesignerModelTest, ANewObjectIsShownInTheToolBarsBeforeItsEditorOpens)
{
    TfrDesignerOptions o = NoGrid();
    o.EditAfterInsert = true;
    Open(o);
    form->Current.FontName = "Verdana";
    form->Current.FontSize = 14;
    std::string barFont, barSize;
    size_t undo = 0;
    host.WhileEditing = [&] {
        barFont = form->Bar.FontName;
        barSize = form->Bar.FontSize;
        undo = form->UndoCount();
    };
    form->Tool = toolText;
    Hover(40, 40);
    Click(40, 40);
    ASSERT_EQ(host.Editors, 1);
    EXPECT_EQ(barFont, "Verdana");
    EXPECT_EQ(barSize, "14");
    EXPECT_EQ(undo, 1u);

    // A line opens no editor; the frame width box shows its width.
    form->Current.LineWidth = 3;
    form->Tool = toolLine;
    Hover(40, 200);
    Drag(40, 200, {{120, 200}});
    ASSERT_EQ(page->Objects.size(), 2u);
    EXPECT_EQ(form->Bar.FrameWidth, "3");
    EXPECT_EQ(form->UndoCount(), 2u);
    EXPECT_EQ(host.Editors, 1);
}

// A dropped list-box item leaves the drag in progress until the mouse
// moves; the cross goes at once when the select tool is back, and stays
// while the text tool is kept for the next insertion.
TEST_F(DesignerModelTest, ADropLeavesTheDragUntilTheNextMove)
{
    TfrView* m = Memo("M", 300, 300, 60, 20);
    Open();
    for (bool repeat : {false, true}) {
        SCOPED_TRACE(repeat ? "repeat insert" : "one insertion");
        form->RepeatInsert = repeat;
        bool accept = false;
        S().PageDragOver(true, 100, 100, accept);
        S().PageDragDrop(100, 100);
        EXPECT_TRUE(S().DragInProgress);
        EXPECT_EQ(S().Cursor, repeat ? crCross : crDefault);
        EXPECT_EQ(form->Tool, repeat ? toolText : toolSelect);
        Hover(100, 100);
        EXPECT_FALSE(S().DragInProgress);
        form->Tool = toolSelect;
        Hover(305, 305);
    }
    // A press right after a drop picks the object under it.
    form->RepeatInsert = false;
    bool accept = false;
    S().PageDragOver(true, 200, 200, accept);
    S().PageDragDrop(200, 200);
    Click(305, 305);
    EXPECT_TRUE(m->IsSelected());
    EXPECT_EQ(form->SelectedCount, 1);
}

// A new object is not the reference of the alignment commands: after a
// Shift-click adds another object, the one highest in the page is.
TEST_F(DesignerModelTest, AnInsertedObjectIsNotTheFirstPicked)
{
    TfrView* t = Memo("T", 200, 300, 40, 20);
    Open();
    host.BandKind = btMasterData;
    form->Tool = toolBand;
    Hover(10, 100);
    Click(10, 100);
    ASSERT_EQ(page->Objects.size(), 2u);
    TfrView* band = page->Objects.front(); // bands lie below the rest
    EXPECT_EQ(form->FirstPicked, nullptr);
    Hover(210, 305);
    Click(210, 305, ssShift);
    ASSERT_EQ(form->SelectedCount, 2);
    form->Align(6);
    EXPECT_EQ(t->y, 300);
    EXPECT_EQ(band->y, 300);

    form->Tool = toolLine;
    Hover(400, 50);
    Drag(400, 50, {{480, 50}});
    EXPECT_EQ(page->Objects.back()->Typ, gtLine);
    EXPECT_EQ(form->FirstPicked, nullptr);
}

TEST_F(DesignerModelTest, LinesStartAtANearCornerOrTheGrid)
{
    Memo("Box", 101, 101, 50, 30);
    struct Case
    {
        const char* name;
        bool align;
        int x0, y0, x1, y1;
        int x, y, w, h;
    } cases[] = {
        {"leftward, grid off", false, 100, 50, 20, 53, 20, 50, 80, 3},
        {"corner 5 away", true, 104, 105, 104, 185, 101, 101, 0, 80},
        {"corner 8 away: grid point", true, 109, 101 + 30 + 8, 109, 300, 112, 136, 0, 160},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrDesignerOptions o;
        o.GridAlign = c.align;
        Open(o);
        form->Tool = toolLine;
        Hover(c.x0, c.y0);
        EXPECT_EQ(S().Cursor, crPencil);
        Drag(c.x0, c.y0, {{c.x1, c.y1}});
        TfrView* v = page->Objects.back();
        ASSERT_EQ(v->Typ, gtLine);
        EXPECT_EQ((std::vector{v->x, v->y, v->dx, v->dy}), (std::vector{c.x, c.y, c.w, c.h}));
        EXPECT_EQ(form->Tool, toolLine);
        delete v;
    }
}

// The designer makes its report the engine's current one, and gives a report
// without pages a page named through the host; a report with pages keeps them.
TEST_F(DesignerModelTest, ADesignedReportIsTheCurrentOneAndAnEmptyOneGetsANamedPage)
{
    struct NamingHost : TestHost
    {
        std::string UniqueComponentName(TfrReport* r, TComponent* c) override
        {
            return "Hub" + TestHost::UniqueComponentName(r, c);
        }
    } naming;
    const struct
    {
        const char* name;
        std::function<void(TfrReport*)> open;
    } cases[] = {
        {"prepared for design", [&](TfrReport* r) { PrepareReportForDesign(r, &naming); }},
        {"shown in the designer",
         [&](TfrReport* r) {
             TfrDesignerForm f(r, &naming, true, NoGrid());
             f.Show();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TfrReport> empty = NewReport();
        frEngine().CurReport = report.get();
        c.open(empty.get());
        EXPECT_EQ(frEngine().CurReport, empty.get());
        ASSERT_EQ(empty->Pages.Count(), 1);
        EXPECT_EQ(empty->Pages[0]->Name(), "HubfrPage1");
        c.open(report.get());
        EXPECT_EQ(frEngine().CurReport, report.get());
        ASSERT_EQ(report->Pages.Count(), 1);
        EXPECT_EQ(report->Pages[0], page);
        frEngine().CurReport = empty.get();
        empty.reset();
        EXPECT_EQ(frEngine().CurReport, nullptr) << "a freed report is nobody's current one";
    }
}

// The line being drawn shows as thick as the line it inserts, halves of a
// pixel included.
TEST_F(DesignerModelTest, TheLineFeedbackIsAsThickAsTheInsertedLine)
{
    // Rows of the page's column x that are not white.
    const auto thickness = [](platform::print::TPrintImage& image, int x) {
        int rows = 0;
        for (int y = 0; y < image.Height(); ++y)
            rows += image.Pixel(x, y) != 0xFFFFFF;
        return rows;
    };
    for (double width : {0.5, 1.5, 2.5, 3.5, 4.5}) {
        SCOPED_TRACE(width);
        TfrDesignerOptions o = NoGrid();
        o.GridShow = false;
        Open(o);
        form->Tool = toolLine;
        form->Current.LineWidth = float(width);
        Hover(100, 200);
        S().PageMouseDown(mbLeft, 0, 100, 200);
        S().PageMouseMove(ssLeft, 300, 200);
        ASSERT_TRUE(S().LineOn);
        const int feedback = thickness(TfrSurfaceImage(*form).Compose(), 200);
        S().PageMouseUp(mbLeft, 0, 300, 200);
        ASSERT_EQ(page->Objects.back()->Typ, gtLine);
        EXPECT_EQ(feedback, thickness(TfrSurfaceImage(*form).Compose(), 200));
        delete page->Objects.back();
    }
}

// The page's columns are outlined with a dotted pen: along a column's edge
// every other run of three pixels is drawn.
TEST_F(DesignerModelTest, ColumnOutlinesAreDotted)
{
    page->Columns = 2;
    page->ColumnGap = 40;
    TfrDesignerOptions o = NoGrid();
    o.GridShow = false;
    Open(o);
    TfrSurfaceImage surface(*form);
    auto& image = surface.Compose();
    image.Image().save(QString::fromStdString(orv::testing::ArtifactPath("designer_columns.png")));
    const int second = page->LeftMargin() + page->ColWidth + page->ColumnGap;
    std::string edge, plain;
    for (int y = page->TopMargin() + 100; y < page->TopMargin() + 124; ++y) {
        edge += image.Pixel(second, y) != 0xFFFFFF ? '#' : '.';
        plain += image.Pixel(second + 5, y) != 0xFFFFFF ? '#' : '.';
    }
    EXPECT_NE(edge.find("###...###...###"), std::string::npos) << edge;
    EXPECT_EQ(plain, std::string(24, '.'));
    // The margins stay a solid line.
    std::string margin;
    for (int y = page->TopMargin() + 100; y < page->TopMargin() + 124; ++y)
        margin += image.Pixel(page->RightMargin() - 1, y) != 0xFFFFFF ? '#' : '.';
    EXPECT_EQ(margin, std::string(24, '#'));
}

// A line drag that comes back to its start places nothing, and an unchanged
// design is not reported as modified, whatever the click before it left.
TEST_F(DesignerModelTest, ALineDragBackToItsStartChangesNothing)
{
    TfrView* box = Memo("Box", 100, 100, 50, 30);
    struct Case
    {
        const char* name;
        bool clickFirst;
        std::pair<int, int> end;
        size_t objects;
        bool modified;
    } cases[] = {
        {"after a click on a view", true, {20, 20}, 1, false},
        {"on a fresh page", false, {20, 20}, 1, false},
        {"a real line after a click", true, {60, 20}, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        ASSERT_FALSE(form->GetModified());
        if (c.clickFirst) {
            Click(120, 110);
            ASSERT_TRUE(box->IsSelected());
        }
        form->Tool = toolLine;
        Hover(20, 20);
        Drag(20, 20, {{40, 60}, c.end});
        EXPECT_EQ(page->Objects.size(), c.objects);
        EXPECT_EQ(form->GetModified(), c.modified);
        if (page->Objects.size() > 1)
            delete page->Objects.back();
    }
}

// A page that is switched to has its views laid out before anything paints
// it: a band spans the page, a cross band its height.
TEST_F(DesignerModelTest, ShowingAPageLaysItsViewsOut)
{
    TfrPage* second = AddPage(*report);
    TfrBandView* data = AddBand(second, btMasterData, "Data", 100, 20);
    TfrBandView* cross = AddBand(second, btCrossData, "Cross", 0, 20);
    data->x = 30;
    data->dx = 50;
    cross->x = 200;
    cross->dx = 40;
    cross->dy = 10;
    Open();
    ASSERT_FALSE(form->OnRepaint) << "nothing paints the page here";
    ASSERT_GT(second->PrnInfo.Pgw, 0);
    ASSERT_GT(second->PrnInfo.Pgh, 0);
    for (int index : {1, 0, 1}) {
        SCOPED_TRACE(index);
        form->SetCurrentPage(index);
        EXPECT_EQ(form->Page, report->Pages[index]);
    }
    EXPECT_EQ((std::vector{data->x, data->dx}), (std::vector{0, second->PrnInfo.Pgw}));
    EXPECT_EQ((std::vector{cross->y, cross->dy}), (std::vector{0, second->PrnInfo.Pgh}));
    EXPECT_EQ((std::vector{data->y, data->dy, cross->x, cross->dx}), (std::vector{100, 20, 200, 40}));
    EXPECT_EQ(frEngine().CurPage, second);
}

TEST_F(DesignerModelTest, BandsLieBeneathOtherObjects)
{
    Memo("M1", 10, 10, 20, 20);
    AddBand(page, btMasterData, "Data", 100, 20);
    AddBand(page, btCrossData, "Cross", 0, 20);
    AddBand(page, btPageHeader, "Header", 0, 20);
    AddBand(page, btOverlay, "Overlay", 0, 20);
    Memo("M2", 10, 10, 20, 20);
    Open();
    EXPECT_EQ(Order(), (std::vector<std::string>{"Overlay", "Data", "Header", "Cross", "M1", "M2"}));

    // The band-kind dialog: once-per-page kinds already there are refused.
    host.BandKind = std::nullopt;
    EXPECT_EQ(form->InsertBandView(), nullptr);
    EXPECT_FALSE(host.LastEnabled[btPageHeader]);
    EXPECT_FALSE(host.LastEnabled[btOverlay]);
    EXPECT_TRUE(host.LastEnabled[btPageFooter]);
    EXPECT_TRUE(host.LastEnabled[btGroupHeader]);
}

TEST_F(DesignerModelTest, PagesTabsAndSubReports)
{
    TfrPage* p2 = AddPage(*report);
    AddPage(*report);
    Open();
    form->Tool = toolSubReport;
    Hover(50, 50);
    Click(50, 50);
    ASSERT_EQ(report->Pages.Count(), 4);
    auto* sub = static_cast<TfrSubReportView*>(page->Objects.back());
    EXPECT_EQ(sub->SubPage, 3);
    EXPECT_EQ(form->PageTabs, (std::vector<std::string>{"Page1", "Page2", "Page3", sub->Name()}));
    EXPECT_EQ(form->Page, page);

    // A sub-report's page offers no title, summary, page or column bands,
    // no groups.
    form->SetCurrentPage(3);
    form->InsertBandView();
    for (int k : {0, 1, 2, 3, 14, 15, 16, 17})
        EXPECT_FALSE(host.LastEnabled[size_t(k)]) << k;
    EXPECT_TRUE(host.LastEnabled[btMasterData]);

    // Removing the second page: the sub-report follows its page down.
    auto* onP2 = static_cast<TfrSubReportView*>(CreateViewByKind(gtSubReport, "", report.get()));
    onP2->SetName("ToPage2");
    onP2->SubPage = 1;
    onP2->SetParentComponent(page);
    form->AddUndoAction(acEdit);
    form->RemovePage(1);
    EXPECT_EQ(report->Pages.Count(), 3);
    EXPECT_EQ(sub->SubPage, 2);
    EXPECT_EQ(page->FindObject("ToPage2"), nullptr);
    EXPECT_FALSE(form->CanUndo());
    EXPECT_EQ(form->CurPageIndex, 0);
    (void)p2;

    form->SelectByName("Page3");
    EXPECT_EQ(form->CurPageIndex, 2);
    form->SelectByName("Page9");
    EXPECT_EQ(form->CurPageIndex, 2);
    EXPECT_THROW(form->SelectByName("PageX"), platform::base::Exception);
    EXPECT_EQ(form->CurPageIndex, 2);
    form->SelectByName("Page1");
    EXPECT_EQ(form->CurPageIndex, 0);
    form->SelectByName(sub->Name());
    EXPECT_TRUE(sub->IsSelected());
    EXPECT_EQ(form->SelectedCount, 1);

    // An added page stays only when its dialog is confirmed. While the
    // dialog is up the new page is the current one, though not yet shown;
    // a cancel shows the page from before again.
    TfrPage* before = form->Page;
    int dialogs = 0;
    host.WhilePageOptions = [&](TfrPage* page) {
        ++dialogs;
        EXPECT_EQ(page, report->Pages[report->Pages.Count() - 1]);
        EXPECT_EQ(form->Page, page);
        EXPECT_EQ(form->CurPageIndex, 0);
    };
    host.AcceptPageOptions = false;
    EXPECT_FALSE(form->AddPage());
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(report->Pages.Count(), 3);
    EXPECT_EQ(form->Page, before);
    EXPECT_EQ(form->CurPageIndex, 0);
    host.AcceptPageOptions = true;
    EXPECT_TRUE(form->AddPage());
    EXPECT_EQ(report->Pages.Count(), 4);
    EXPECT_EQ(form->CurPageIndex, 3);
    EXPECT_EQ(form->Page, report->Pages[3]);
    host.WhilePageOptions = nullptr;
    // A dialog that fails on a bad entry leaves no page behind either,
    // and the page that was shown stays current.
    form->SetCurrentPage(1);
    host.PageOptionsThrow = true;
    EXPECT_THROW(form->AddPage(), platform::base::Exception);
    host.PageOptionsThrow = false;
    EXPECT_EQ(report->Pages.Count(), 4);
    EXPECT_EQ(form->CurPageIndex, 1);
    EXPECT_EQ(form->Page, report->Pages[1]);

    // The only page is emptied rather than removed.
    while (report->Pages.Count() > 1)
        form->RemovePage(report->Pages.Count() - 1);
    form->RemovePage(0);
    EXPECT_EQ(report->Pages.Count(), 1);
    EXPECT_TRUE(report->Pages[0]->Objects.empty());
}

TEST_F(DesignerModelTest, UndoKeepsAHundredEntriesOnTheirOwnPage)
{
    TfrView* m = Memo("M", 0, 10, 40, 20);
    TfrPage* p2 = AddPage(*report);
    Open();
    Click(5, 15);
    for (int i = 1; i <= 101; ++i) {
        form->AddUndoAction(acEdit);
        m->x = i;
    }
    EXPECT_EQ(form->UndoCount(), 100u);
    while (form->CanUndo())
        form->Undo();
    EXPECT_EQ(m->x, 1); // the first change can no longer be undone
    form->Redo();
    EXPECT_EQ(m->x, 2);

    // Not on another page.
    form->SetCurrentPage(1);
    EXPECT_EQ(form->Page, p2);
    size_t before = form->UndoCount();
    form->Undo();
    EXPECT_EQ(form->UndoCount(), before);
    form->SetCurrentPage(0);
    form->Undo();
    EXPECT_EQ(m->x, 1);

    // A new entry clears redo.
    EXPECT_TRUE(form->CanRedo());
    form->Select(m, true);
    form->AddUndoAction(acEdit);
    EXPECT_FALSE(form->CanRedo());
}

TEST_F(DesignerModelTest, UndoRestoresEveryAttributeAndTheStackingOrder)
{
    auto* m = static_cast<TfrMemoView*>(Memo("M", 10, 10, 40, 20));
    Memo("N", 100, 10, 40, 20);
    Open();
    form->Select(m, true);
    form->AddUndoAction(acEdit);
    m->Format = "N2";
    m->Visible = false;
    m->Font.Size = 14;
    m->Highlight.FontColor = 0xFF;
    m->FieldText = "AMOUNT";
    m->SetFlag(TfrMemoView::flWordWrap, false);
    m->Memo.List().Add("[X]");
    m->x = 77;
    form->Undo();
    EXPECT_EQ(m->Format, "");
    EXPECT_TRUE(m->Visible);
    EXPECT_EQ(m->Font.Size, 10);
    EXPECT_EQ(m->Highlight.FontColor, clBlack);
    EXPECT_EQ(m->FieldText, "");
    EXPECT_TRUE(m->GetFlag(TfrMemoView::flWordWrap));
    EXPECT_EQ(m->Memo.List().Count(), 1);
    EXPECT_EQ(m->x, 10);
    form->Redo();
    EXPECT_EQ(m->Format, "N2");
    EXPECT_FALSE(m->Visible);
    EXPECT_EQ(m->x, 77);

    // Stacking order.
    form->AddUndoAction(acZOrder);
    std::swap(page->Objects[0], page->Objects[1]);
    form->Undo();
    EXPECT_EQ(Order(), (std::vector<std::string>{"M", "N"}));
    form->Redo();
    EXPECT_EQ(Order(), (std::vector<std::string>{"N", "M"}));

    // A deletion comes back at its place; redo deletes it again.
    form->Unselect();
    form->Select(m, true);
    form->AddUndoAction(acDelete);
    delete m;
    EXPECT_EQ(Order(), (std::vector<std::string>{"N"}));
    form->Undo();
    EXPECT_EQ(Order(), (std::vector<std::string>{"N", "M"}));
    auto* back = static_cast<TfrMemoView*>(page->Objects[1]);
    EXPECT_EQ(back->Format, "N2");
    EXPECT_EQ(back->Owner(), report.get());
    form->Redo();
    EXPECT_EQ(Order(), (std::vector<std::string>{"N"}));
}

TEST_F(DesignerModelTest, UndoOfAnInsertionRemovesIt)
{
    Open();
    form->Tool = toolText;
    Hover(40, 40);
    Click(40, 40);
    ASSERT_EQ(page->Objects.size(), 1u);
    EXPECT_TRUE(host.GetModified());
    form->Undo();
    EXPECT_TRUE(page->Objects.empty());
    form->Redo();
    EXPECT_EQ(page->Objects.size(), 1u);
}

TEST_F(DesignerModelTest, TheAnchorIsTheRightmostThenLowestViewCountedFromZero)
{
    struct Box
    {
        int x, y, w, h;
    };
    struct Case
    {
        const char* name;
        std::vector<Box> boxes;
        int anchor;
        TfrRectI bounds;
    };
    const Case cases[] = {
        // Nothing reaches the page's left edge: the edge itself anchors.
        {"all left of the page", {{-50, 10, 40, 20}, {-80, 40, 30, 20}}, -1, {-80, 10, 0, 60}},
        {"right edge exactly 0", {{-30, 0, 30, 20}, {-60, 30, 20, 10}}, 0, {-60, 0, 0, 20}},
        {"right edge 0, later", {{-60, 30, 20, 10}, {-30, 0, 30, 20}}, 1, {-60, 0, 0, 20}},
        {"equal right edges, lower wins", {{0, 0, 50, 10}, {20, 30, 30, 10}}, 1, {0, 0, 50, 40}},
        {"equal right edges and bottoms, first wins", {{0, 30, 50, 10}, {20, 30, 30, 10}}, 0, {0, 30, 50, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.reset();
        report = NewReport();
        page = AddPage(*report);
        int n = 0;
        for (const Box& b : c.boxes)
            Memo("M" + std::to_string(n++), b.x, b.y, b.w, b.h);
        Open();
        form->SelectAll();
        form->CollectMultiSelection();
        EXPECT_EQ(form->RightBottomIndex, c.anchor);
        EXPECT_TRUE(form->MultiRectValid);
        EXPECT_EQ(form->FeedbackRect, c.bounds);
    }
}

TEST_F(DesignerModelTest, ClipboardEntriesStartWithTheKindInPageOrder)
{
    Memo("A", 10, 200, 40, 20);
    Memo("B", 10, 300, 40, 20);
    AddBand(page, btMasterData, "Data", 100, 20);
    Open();
    form->SelectAll();
    form->CopyToClipboard();
    ASSERT_EQ(form->DesignerClipboard.size(), 3u);
    EXPECT_EQ(form->DesignerClipboard[0][0], 2);
    EXPECT_EQ(form->DesignerClipboard[1][0], 0);
    EXPECT_EQ(form->DesignerClipboard[1].substr(1, 2), std::string("\x0b\x00", 2));
    EXPECT_EQ(form->DesignerClipboard[1].substr(3, 12), std::string("TfrMemoView\0", 12));
}

TEST_F(DesignerModelTest, WindowSetUp)
{
    TfrDesignerOptions o;
    o.GridSize = 4;
    Open(o);
    form->SetGridSize(18);
    form->Show(); // options are not read again
    EXPECT_EQ(form->Options.GridSize, 18);
    int v = form->PageVersion();
    form->SetGridSize(18);
    EXPECT_EQ(form->PageVersion(), v);
    form->SetGridSize(8);
    EXPECT_NE(form->PageVersion(), v);

    form->SetUnits(1);
    EXPECT_DOUBLE_EQ(form->PixelsToUnits(36), 10);
    form->SetUnits(2);
    EXPECT_NEAR(form->PixelsToUnits(36), 0.3937, 1e-4);

    int w = page->PrnInfo.Pgw;
    struct Case
    {
        int position, clientWidth, left;
    } cases[] = {{3, w + 100, 10}, {5, w + 100, 50}, {4, w + 100, 89}, {5, w + 5, 10}};
    for (const auto& c : cases) {
        form->Options.PagePosition = c.position;
        EXPECT_EQ(S().PlacePage(c.clientWidth).Left, c.left) << c.position << " " << c.clientWidth;
    }
}

TEST_F(DesignerModelTest, ClosingAModifiedDesignAsksToSave)
{
    Open();
    EXPECT_TRUE(form->CloseQuery());
    EXPECT_TRUE(host.Questions.empty());
    // Shown again after No, a design this host cannot read back from a
    // store is still the changed one, and still marked so.
    struct Case
    {
        TfrAnswer answer;
        bool closes;
        int saves;
        bool modifiedWhenShownAgain;
    } cases[] = {{anCancel, false, 0, true}, {anNo, true, 0, true}, {anYes, true, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.answer));
        host.Saves = 0;
        host.SetModified(true);
        host.Answer = c.answer;
        EXPECT_EQ(form->CloseQuery(), c.closes);
        EXPECT_EQ(host.Saves, c.saves);
        EXPECT_EQ(host.Questions.back(), "Save changes?");
        if (c.closes)
            form->Show();
        EXPECT_EQ(form->GetModified(), c.modifiedWhenShownAgain);
    }
}

// Dropping the changes when the stored design cannot be read: the window
// keeps a page of the report and saves nothing over the store afterwards.
TEST_F(DesignerModelTest, StoredDesignThatFailsToReadLeavesAPageAndNothingToSave)
{
    const struct
    {
        const char* name;
        bool clearsPages;
    } cases[] = {{"pages cleared, then the error", true}, {"the error before any change", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form.reset();
        // The case before may have left the report a page the window made.
        page = report->Pages.Count() == 0 ? AddPage(*report) : report->Pages[0];
        Memo("M", 10, 10, 40, 20);
        Open();
        host.SetModified(true);
        host.Answer = anNo;
        host.Saves = 0;
        host.Questions.clear();
        host.ReadStored = [&](TfrReport* r) -> bool {
            if (c.clearsPages)
                r->Pages.Clear();
            throw platform::base::Exception("The stored design is damaged");
        };
        // The error goes on to whoever shows it.
        EXPECT_THROW(form->CloseQuery(), platform::base::Exception);
        host.ReadStored = nullptr;
        ASSERT_GE(report->Pages.Count(), 1);
        EXPECT_EQ(form->Page, report->Pages[form->CurPageIndex]);
        EXPECT_FALSE(form->GetModified());
        // The page can be worked on, and closing asks nothing and saves nothing.
        Hover(40, 40);
        EXPECT_TRUE(form->CloseQuery());
        EXPECT_EQ(host.Questions, std::vector<std::string>{"Save changes?"});
        EXPECT_EQ(host.Saves, 0);
    }
}

TEST_F(DesignerModelTest, LeavingTheSurfaceHidesTheInsertionRectangle)
{
    Open();
    form->Tool = toolText;
    Hover(40, 40);
    EXPECT_TRUE(S().FeedbackOn);
    S().MouseLeave();
    EXPECT_FALSE(S().FeedbackOn);
    Hover(80, 80);
    EXPECT_TRUE(S().FeedbackOn);
    EXPECT_EQ(form->FeedbackRect, (TfrRectI{80, 80, 176, 98}));
}

TEST_F(DesignerModelTest, DoubleClicksOpenEditorsOrThePageOptions)
{
    Memo("M", 10, 10, 40, 20);
    Open();
    S().PageDblClick();
    EXPECT_EQ(host.PageDialogs, 1);
    Click(400, 400); // swallowed: it came with the double click
    Click(20, 15);
    S().PageDblClick();
    EXPECT_EQ(host.Editors, 1);
    S().PageMouseDown(mbLeft, ssCtrl, 20, 15); // swallowed, but Ctrl noted
    S().PageMouseUp(mbLeft, ssCtrl, 20, 15);
    S().PageDblClick();
    EXPECT_EQ(host.TextEditors, 1);
}

} // namespace orv::reports::designer::test

namespace orv::reports::designer::test {

// Only the left button drags: a middle press leaves no drag behind it, on a
// view, on an empty spot or with a tool; the right one still selects.
TEST_F(DesignerModelTest, OnlyTheLeftButtonStartsADrag)
{
    TfrView* m = Memo("M", 40, 40, 40, 20);
    TfrView* n = Memo("N", 140, 40, 40, 20);
    Open();
    const struct
    {
        const char* name;
        int x, y;
        bool picked; // M selected before the press
    } cases[] = {{"on a view", 50, 50, false}, {"on the selected view", 50, 50, true}, {"on the page", 300, 300, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form->Unselect();
        if (c.picked)
            Click(50, 50);
        const size_t undo = form->UndoCount();
        S().PageMouseDown(mbMiddle, ssMiddle, c.x, c.y);
        EXPECT_FALSE(S().ButtonDown);
        EXPECT_FALSE(S().RubberBandActive);
        for (int step : {10, 30, 60})
            S().PageMouseMove(0, c.x + step, c.y + step);
        S().PageMouseUp(mbMiddle, 0, c.x + 60, c.y + 60);
        EXPECT_EQ(m->x, 40);
        EXPECT_EQ(m->y, 40);
        EXPECT_EQ(form->UndoCount(), undo) << "a move that did not happen was recorded";
        EXPECT_EQ(m->IsSelected(), c.picked) << "the middle button picks nothing";
        EXPECT_FALSE(form->GetModified());
    }
    // The right button selects what it is pressed on, and the left one
    // drags as before.
    S().PageMouseDown(mbRight, ssRight, 150, 50);
    EXPECT_TRUE(n->IsSelected());
    EXPECT_FALSE(S().ButtonDown);
    S().PageMouseMove(0, 170, 70);
    EXPECT_EQ(n->x, 140);
    Drag(50, 50, {{60, 55}});
    EXPECT_EQ(m->x, 50);
}

} // namespace orv::reports::designer::test

namespace orv::reports::designer::test {

// A picture that cannot be read does not keep the design shut: the window
// opens, names the picture, and the picture keeps its bytes.
TEST_F(DesignerModelTest, AnUnreadablePictureIsNamedWhenTheDesignOpens)
{
    auto* pic = static_cast<TfrPictureView*>(CreateViewByKind(gtPicture, "", report.get()));
    pic->SetName("Logo");
    pic->SetParentComponent(page);
    pic->SetBounds(20, 20, 60, 40);
    pic->Picture.ImageKind = TfrPicture::pkMetafile;
    pic->Picture.Data = std::string("\x01\x00\x00\x00\x6C\x00\x00\x00", 8) + "cut short";
    const std::string stored = pic->Picture.Data;
    Memo("M", 100, 20, 40, 20);
    Open();
    ASSERT_EQ(host.Told.size(), 1u);
    EXPECT_NE(host.Told[0].find("\nLogo: "), std::string::npos) << host.Told[0];
    EXPECT_EQ(pic->Picture.Data, stored);
    // It can be picked, moved and undone like any other object.
    Drag(30, 30, {{40, 40}});
    EXPECT_EQ(pic->x, 30);
    form->Undo();
    EXPECT_EQ(pic->x, 20);
    EXPECT_EQ(pic->Picture.Data, stored);
    // A design whose pictures all read says nothing.
    host.Told.clear();
    pic->Picture.Clear();
    form.reset();
    Open();
    EXPECT_TRUE(host.Told.empty());
}

} // namespace orv::reports::designer::test
