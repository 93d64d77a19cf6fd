/*
 * Tests the form editor in two layers. The first layer covers its free geometry helpers: grid
 * snapping, handle points, rectangles and cursors, and the squares drawn for a multiple selection.
 * The second is a fixture that builds a frame of panels and drives the editor with synthetic
 * presses, moves, releases, keys and commands. Each time the editor hands a selection to the
 * inspector, the fixture records it in `handed` as comma-joined names, and it counts popup
 * requests in `popups`. SetUp resets the shared grid and inspector link before each test. TearDown
 * destroys the editor before the container and then clears the link, so no later code calls a
 * lambda bound to a destroyed fixture.
 */
#include "repository/designer/form/FormEditor.h"

#include "platform/ui/Containers.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Menus.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orv::repository::designer::form::test {
namespace {

using namespace orv::platform::ui;

// Shift-state masks made by shifting 1 by the ssShift, ssCtrl and ssAlt indices, so they combine
// with `|`, as in kCtrl | kShift for the arrow-key cases.
constexpr TShiftState kShift = 1u << ssShift, kCtrl = 1u << ssCtrl, kAlt = 1u << ssAlt;

// A frame of plain panels designed by the editor; what the inspector is
// handed is recorded by name.
class FormEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The grid settings object is shared. Resetting it here keeps a grid change made in one
        // test from reaching the next, such as the step of 2 set in the move test.
        GridSettings() = TGridSettings{};
        // The link joins the selection's component names with commas. A null designer is recorded
        // as "<released>". A designer with a null or empty list is recorded as "".
        InspectorLink() = [this](IKestrinClassInterface* d, TKestrinSelectionList* s) {
            std::string names;
            for (int i = 0; s && i < s->Count(); ++i)
                names += (i ? "," : "") + static_cast<platform::component::TComponent*>(s->Items(i))->Name();
            handed.push_back(d ? names : "<released>");
        };
        container = std::make_shared<TClassContainer>();
        root = new TFrame(nullptr);
        root->SetName("Root");
        root->SetBounds(0, 0, 400, 300);
        // The editor gets the same root and the same designer the container holds, so a canvas
        // edit can raise the container's Modified flag, as the move and arrow-key tests check.
        designer = new TComponentDesigner(nullptr, root);
        container->SetDesigner(designer);
        editor = std::make_unique<TFormEditor>(root, designer);
        // Only the number of popup requests is checked, so the point is ignored.
        editor->OnPopup = [this](TPoint) { ++popups; };
    }
    void TearDown() override
    {
        editor.reset();
        container.reset();
        InspectorLink() = {};
    }

    // Panels are owned by the root, which is what lets root->FindComponent find them by name. They
    // are parented to the root or to the given container, and their bounds are in that parent's
    // coordinates.
    TPanel* Add(const std::string& name, int l, int t, int w, int h, TWinControl* parent = nullptr)
    {
        auto* p = new TPanel(root);
        p->SetName(name);
        p->SetParent(parent ? parent : root);
        p->SetBounds(l, t, w, h);
        return p;
    }
    // Press passes the shift state given. Move always reports the left button held. Release always
    // sends an empty shift state.
    void Press(int x, int y, TShiftState s = 0) { editor->DesignMouseDown(mbLeft, s, {x, y}); }
    void Move(int x, int y) { editor->DesignMouseMove(1u << ssLeft, {x, y}); }
    void Release(int x, int y) { editor->DesignMouseUp(mbLeft, 0, {x, y}); }
    void Click(int x, int y, TShiftState s = 0)
    {
        Press(x, y, s);
        Release(x, y);
    }
    // Names in the editor's selection order; "" when nothing is selected.
    std::string Selected() const
    {
        std::string out;
        for (TControl* c : editor->Selection())
            out += (out.empty() ? "" : ",") + c->Name();
        return out;
    }

    std::shared_ptr<TClassContainer> container;
    TFrame* root = nullptr;
    TComponentDesigner* designer = nullptr;
    std::unique_ptr<TFormEditor> editor;
    std::vector<std::string> handed;
    int popups = 0;
};

TEST(FormEditorGeometry, SnapsHalvesToEvenAndPlacesHandles)
{
    // Each row is value, step, expected. SnapToGrid rounds to the nearest multiple and sends an
    // exact half to the even multiple. For example, 12/8 = 1.5 gives 2 and so 16, while 20/8 = 2.5
    // also gives 2 and so 16. -4/8 = -0.5 gives 0, and 5/2 = 2.5 gives 4. Steps of 1 and 0 return
    // the value unchanged.
    const struct
    {
        int value, step, expected;
    } snaps[] = {{12, 8, 16}, {4, 8, 0}, {20, 8, 16}, {28, 8, 32}, {-4, 8, 0}, {13, 8, 16}, {11, 8, 8},
                 {3, 2, 4},   {5, 2, 4}, {7, 1, 7},   {7, 0, 7}};
    for (const auto& c : snaps) {
        SCOPED_TRACE(std::to_string(c.value) + "/" + std::to_string(c.step));
        EXPECT_EQ(c.expected, SnapToGrid(c.value, c.step));
    }
    // w = 41, h = 31: the middles round toward zero.
    const TRect r = Rect(10, 20, 51, 51);
    // Handles are numbered 1 to 8 row by row: 1 to 3 across the top, 4 and 5 at the middle of the
    // left and right sides, and 6 to 8 along the bottom. The middles are 10 + 41/2 = 30 and 20 +
    // 31/2 = 35.
    const TPoint points[] = {{10, 20}, {30, 20}, {51, 20}, {10, 35}, {51, 35}, {10, 51}, {30, 51}, {51, 51}};
    for (int pos = 1; pos <= 8; ++pos) {
        SCOPED_TRACE(pos);
        EXPECT_EQ(points[pos - 1], HandlePoint(r, pos));
        // Each handle rectangle is 5 by 5, centred on its point with a 2-pixel margin on each
        // side.
        EXPECT_EQ(Bounds(points[pos - 1].X - 2, points[pos - 1].Y - 2, 5, 5), HandleRect(r, pos));
    }
    // Opposite corners share a diagonal cursor: 1 with 8 and 3 with 6. The side handles 5 and 7
    // use the west-east and north-south cursors.
    EXPECT_EQ(HandleCursor(1), HandleCursor(8));
    EXPECT_EQ(HandleCursor(3), HandleCursor(6));
    EXPECT_EQ(crSizeWE, HandleCursor(5));
    EXPECT_EQ(crSizeNS, HandleCursor(7));
    // Squares of a multiple selection stay inside the control.
    std::vector<TRect> squares = SelectionSquares(40, 20);
    ASSERT_EQ(8u, squares.size());
    // For a 40 by 20 control, the last square starts at (40-5, 20-5) = (35, 15). The top-middle
    // square starts at x = (40-5)/2 = 17, so every square lies inside the control's own area.
    EXPECT_EQ(Bounds(35, 15, 5, 5), squares.back());
    EXPECT_EQ(Bounds(17, 0, 5, 5), squares[1]);
}

TEST_F(FormEditorTest, ClicksSelectExtendAndClear)
{
    // Inner sits at (10, 10) inside Box, which is (210..250, 110..130) in frame coordinates. The
    // point (220, 120) therefore hits Inner, and (300, 200) hits Box's own area.
    TPanel* box = Add("Box", 200, 100, 150, 150);
    Add("A", 10, 10, 40, 20);
    Add("B", 10, 50, 40, 20);
    Add("Inner", 10, 10, 40, 20, box);

    const struct
    {
        const char* step;
        int x, y;
        TShiftState shift;
        const char* selected;
        const char* handed;  // "" when the inspector is not told
    } cases[] = {
        {"click selects", 20, 20, 0, "A", "A"},
        {"shift extends in the same parent", 20, 60, kShift, "A,B", "A,B"},
        {"shift on a selected control removes it", 20, 20, kShift, "B", ""},
        {"shift on another parent replaces", 220, 120, kShift, "Inner", "Inner"},
        {"click on a container's own area selects it", 300, 200, 0, "Box", "Box"},
        {"click on empty frame clears", 150, 250, 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        handed.clear();
        Click(c.x, c.y, c.shift);
        EXPECT_EQ(c.selected, Selected());
        // A case with "" skips the check on the inspector: the shift-removal step is not checked
        // there, and the clearing step is checked after the loop through handed.back().
        if (*c.handed) {
            EXPECT_EQ(std::vector<std::string>{c.handed}, handed);
        }
    }
    // The empty selection went to the inspector (which then shows the frame).
    ASSERT_FALSE(handed.empty());
    EXPECT_EQ("", handed.back());
    // Handles appear only while a selection exists.
    EXPECT_FALSE(editor->HandlesVisible());
    Click(20, 20);
    EXPECT_TRUE(editor->HandlesVisible());
}

TEST_F(FormEditorTest, MovesSnapToTheGridAndMarkTheClass)
{
    TPanel* a = Add("A", 16, 16, 40, 24);
    TPanel* b = Add("B", 100, 16, 40, 24);
    container->SetModified(false);

    // Raw 20 snaps to 16 (2.5 → 2), raw 36 to 32 and raw 29 to 32.
    Press(20, 20);
    EXPECT_TRUE(editor->Moving());
    Move(36, 29);
    // The snapped press (16, 16) and the snapped point (32, 32) give a delta of (16, 16), so A's
    // outline moves from (16, 16) to (32, 32).
    EXPECT_EQ(std::vector<TRect>{Bounds(32, 32, 40, 24)}, editor->Feedback());
    Release(36, 29);
    EXPECT_EQ(Bounds(32, 32, 40, 24), a->BoundsRect());
    EXPECT_TRUE(container->Modified) << "a canvas edit marks the class";

    // Several controls move together; each gets its own outline meanwhile.
    Click(110, 20, kShift);
    EXPECT_EQ("A,B", Selected());
    Press(40, 40);
    Move(48, 56);
    EXPECT_EQ(2u, editor->Feedback().size());
    Release(48, 56);
    EXPECT_EQ(Bounds(40, 48, 40, 24), a->BoundsRect());
    EXPECT_EQ(Bounds(108, 32, 40, 24), b->BoundsRect());

    // A click without moving changes nothing and leaves the class alone.
    container->SetModified(false);
    Click(50, 50);
    EXPECT_FALSE(container->Modified);

    // With increments of 2 the grid is not drawn, but moves still snap.
    GridSettings().StepX = GridSettings().StepY = 2;
    Click(50, 50);
    Press(50, 50);
    Move(53, 55);
    Release(53, 55);
    EXPECT_EQ(Bounds(42, 54, 40, 24), a->BoundsRect());
}

TEST_F(FormEditorTest, HandlesResizeAndStopAtTheOppositeEdge)
{
    TPanel* a = Add("A", 16, 16, 40, 24);
    Click(20, 20);
    ASSERT_TRUE(editor->HandlesVisible());
    // Handle 5: the right middle at (56, 28).
    EXPECT_EQ(5, editor->HandleAt({56, 28}));
    EXPECT_EQ(0, editor->HandleAt({40, 28}));
    // The press at (57, 29) is one pixel off the handle point but still inside its 5 by 5 square
    // (54..58, 26..30). The point x = 81 snaps to 80, so the right edge moves from 56 to 80,
    // giving a width of 64.
    Press(57, 29);
    ASSERT_TRUE(editor->Resizing());
    Move(81, 30);
    Release(81, 30);
    EXPECT_EQ(Bounds(16, 16, 64, 24), a->BoundsRect());

    // Dragged far left, the right edge stops at the left edge.
    Click(20, 20);
    Press(80, 28);
    ASSERT_TRUE(editor->Resizing());
    // While the right handle is dragged, the confining rectangle starts at the control's left
    // edge, so x = -50 is held at 16 and the width becomes 0.
    EXPECT_EQ(16, editor->ConfineRect().Left);
    Move(-50, 28);
    Release(-50, 28);
    EXPECT_EQ(16, a->Left());
    EXPECT_EQ(0, a->Width());

    // Handle 1 moves the top-left corner; the bottom-right stays.
    a->SetBounds(16, 16, 40, 24);
    // The bounds were set directly, so the handles are recomputed before handle 1 is looked up at
    // (16, 16).
    editor->RefreshHandles();
    Press(16, 16);
    ASSERT_TRUE(editor->Resizing());
    Move(8, 8);
    Release(8, 8);
    EXPECT_EQ(Rect(8, 8, 56, 40), a->BoundsRect());
}

TEST_F(FormEditorTest, ResizeInsideAContainerWorksInItsCoordinates)
{
    TPanel* box = Add("Box", 100, 100, 200, 150);
    TPanel* inner = Add("Inner", 16, 16, 40, 24, box);
    Click(120, 120);
    ASSERT_EQ("Inner", Selected());
    // Handle 8 of the inner panel: (56, 40) in the box, (156, 140) in the frame.
    EXPECT_EQ(8, editor->HandleAt({156, 140}));
    Press(156, 140);
    Move(172, 148);
    Release(172, 148);
    // In Box coordinates the drag goes from (56, 40) to (72, 48). Both values are already
    // multiples of 8, so the new size is 56 by 32.
    EXPECT_EQ(Bounds(16, 16, 56, 32), inner->BoundsRect());
    // The drag point stays in the box's client area (one pixel over) and
    // then snaps: 150 goes to 152.
    Click(120, 120);
    Press(172, 148);
    ASSERT_TRUE(editor->Resizing());
    Move(900, 900);
    Release(900, 900);
    EXPECT_EQ(Rect(16, 16, 200, 152), inner->BoundsRect());
}

TEST_F(FormEditorTest, RubberBandSelectsChildrenOfOneContainer)
{
    // A band only picks children of a single container. From (5, 5) to (210, 110) it touches Box,
    // A and B among the root's children but not Inner, though Inner's corner is (210, 110) in the
    // frame.
    TPanel* box = Add("Box", 200, 100, 150, 150);
    Add("A", 10, 10, 40, 20);
    Add("B", 10, 50, 40, 20);
    Add("Inner", 10, 10, 40, 20, box);
    const struct
    {
        const char* name;
        TPoint from, to;
        const char* selected;
    } cases[] = {
        {"over two labels", {5, 5}, {60, 60}, "A,B"},
        {"backwards", {60, 60}, {5, 5}, "A,B"},
        {"touching the container too", {5, 5}, {210, 110}, "Box,A,B"},
        {"empty area", {100, 200}, {150, 250}, ""},
        {"a plain click", {100, 200}, {100, 200}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        handed.clear();
        Press(c.from.X, c.from.Y);
        EXPECT_TRUE(editor->RubberBand());
        Move(c.to.X, c.to.Y);
        Release(c.to.X, c.to.Y);
        std::string sel = Selected();
        // Selection follows child order, whatever the band's direction.
        EXPECT_EQ(c.selected, sel);
        // Every band release hands its result to the inspector, and an empty band hands "".
        EXPECT_EQ(c.selected, handed.back());
    }
}

TEST_F(FormEditorTest, ArrowKeysNudgeAndSize)
{
    TPanel* a = Add("A", 16, 16, 40, 24);
    TPanel* b = Add("B", 100, 16, 40, 24);
    Click(20, 20);
    Click(110, 20, kShift);
    const struct
    {
        const char* name;
        int key;
        TShiftState shift;
        bool handled;
        TRect a;
    } cases[] = {
        {"Ctrl+Right moves", VK_RIGHT, kCtrl, true, Bounds(17, 16, 40, 24)},
        {"Ctrl+Shift+Up moves", VK_UP, kCtrl | kShift, true, Bounds(17, 15, 40, 24)},
        {"Shift+Down grows", VK_DOWN, kShift, true, Bounds(17, 15, 40, 25)},
        {"Shift+Left shrinks", VK_LEFT, kShift, true, Bounds(17, 15, 39, 25)},
        {"Alt+Right passes", VK_RIGHT, kAlt, false, Bounds(17, 15, 39, 25)},
        {"plain Right passes", VK_RIGHT, 0, false, Bounds(17, 15, 39, 25)},
        {"Ctrl+Delete passes", VK_DELETE, kCtrl, false, Bounds(17, 15, 39, 25)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        handed.clear();
        container->SetModified(false);
        // Ctrl, with or without Shift, moves by one pixel. Shift alone resizes by one pixel. Each
        // handled key hands the selection to the inspector once and marks the container modified.
        // An unhandled key returns false and touches nothing.
        EXPECT_EQ(c.handled, editor->DesignKeyDown(c.key, c.shift));
        EXPECT_EQ(c.a, a->BoundsRect());
        EXPECT_EQ("A,B", Selected());
        EXPECT_EQ(c.handled ? 1u : 0u, handed.size());
        // A nudge is an edit of the class: Save is offered, closing asks.
        EXPECT_EQ(c.handled, container->Modified);
    }
    // B follows the same four steps as A: from (100, 16, 40, 24) to (101, 15, 39, 25).
    EXPECT_EQ(Bounds(101, 15, 39, 25), b->BoundsRect());
}

TEST_F(FormEditorTest, AlignAndSizeCommands)
{
    TPanel* a = Add("A", 0, 0, 20, 10);
    TPanel* b = Add("B", 50, 30, 20, 30);
    TPanel* c = Add("C", 140, 60, 20, 20);
    auto select = [&](std::vector<TControl*> list) {
        editor->ClearSelection();
        for (TControl* x : list)
            editor->AddToSelection(x);
    };
    auto lefts = [&] {
        return std::to_string(a->Left()) + " " + std::to_string(b->Left()) + " " + std::to_string(c->Left());
    };
    auto reset = [&] {
        a->SetBounds(0, 0, 20, 10);
        b->SetBounds(50, 30, 20, 30);
        c->SetBounds(140, 60, 20, 20);
    };
    // Every alignment takes the first selected control, A at (0, 0, 20, 10), as its reference.
    // Centres put B's 30-high middle at A's middle 5, so B's top is -10. Bottoms put B's bottom at
    // 10, so B's top is 10 - 30 = -20. Spacing keeps the outer controls at 0 and 140 and moves B
    // to 70.
    const struct
    {
        const char* name;
        int h, v;
        const char* lefts;
        int bTop;
    } aligns[] = {
        {"space equally", acSpaceEqually, acNoChange, "0 70 140", 30},
        {"left sides and tops", acFirst, acFirst, "0 0 0", 0},
        {"centres", acCenters, acCenters, "0 0 0", -10},
        {"right sides and bottoms", acLast, acLast, "0 0 0", -20},
        {"no change", acNoChange, acNoChange, "0 50 140", 30},
    };
    for (const auto& al : aligns) {
        SCOPED_TRACE(al.name);
        reset();
        select({a, b, c});
        editor->AlignControls(al.h, al.v);
        EXPECT_EQ(al.lefts, lefts());
        EXPECT_EQ(al.bTop, b->Top());
    }
    // Wider than the band: nothing moves.
    reset();
    // The widths 20 + 150 + 20 = 190 exceed the 160 from A's left to C's right, so spacing leaves
    // every control where it was.
    b->SetBounds(10, 30, 150, 30);
    select({a, b, c});
    editor->AlignControls(acSpaceEqually, acNoChange);
    EXPECT_EQ("0 10 140", lefts());

    // One control: centred in the window; spacing alone does nothing.
    reset();
    root->SetBounds(0, 0, 200, 300);
    a->SetWidth(50);
    select({a});
    // The horizontal centring puts A's left at 74. The top stays 0.
    editor->AlignControls(acCenterInWindow, acSpaceEqually);
    EXPECT_EQ(74, a->Left());
    EXPECT_EQ(0, a->Top());
    editor->AlignControls(acFirst, acNoChange);
    EXPECT_EQ(74, a->Left()) << "one control has nothing to align to";

    // Shrink takes the smallest height, 10, and grow takes the largest, 30. All widths are already
    // 20. The value case sets the width to 33 and keeps each control's own height.
    const struct
    {
        const char* name;
        int h, v, w, hh;
        TRect a, c;
    } sizes[] = {
        {"shrink to smallest", scShrink, scShrink, 0, 0, Bounds(0, 0, 20, 10), Bounds(140, 60, 20, 10)},
        {"grow to largest", scGrow, scGrow, 0, 0, Bounds(0, 0, 20, 30), Bounds(140, 60, 20, 30)},
        {"given values", scValue, scNoChange, 33, 0, Bounds(0, 0, 33, 10), Bounds(140, 60, 33, 20)},
    };
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.name);
        reset();
        select({a, b, c});
        editor->SizeControls(s.h, s.v, s.w, s.hh);
        EXPECT_EQ(s.a, a->BoundsRect());
        EXPECT_EQ(s.c, c->BoundsRect());
    }
    reset();
    select({a});
    editor->SizeControls(scGrow, scValue, 0, 44);
    EXPECT_EQ(Bounds(0, 0, 20, 44), a->BoundsRect()) << "one control only takes given values";

    // Align to grid keeps the size.
    GridSettings().StepX = GridSettings().StepY = 8;
    // Position snaps with step 8: 13 goes to 16, and 4 (0.5 steps) goes to the even 0.
    a->SetBounds(13, 4, 20, 10);
    editor->AlignToGrid();
    EXPECT_EQ(Bounds(16, 0, 20, 10), a->BoundsRect());
}

TEST_F(FormEditorTest, RightClicksOrderingAndDelete)
{
    TPanel* a = Add("A", 10, 10, 40, 20);
    TPanel* b = Add("B", 30, 15, 40, 20);
    // A right click on an unselected control opens nothing and selects nothing.
    Click(60, 25);
    // (15, 15) lies on A but outside B, and B is the only selected control.
    editor->DesignMouseDown(mbRight, 0, {15, 15});
    EXPECT_EQ(0, popups) << "A is not selected";
    EXPECT_EQ("B", Selected());
    editor->DesignMouseDown(mbRight, 0, {60, 25});
    EXPECT_EQ(1, popups);
    // A right click on empty frame area opens the menu and clears the selection.
    editor->DesignMouseDown(mbRight, 0, {300, 200});
    EXPECT_EQ(2, popups);
    EXPECT_EQ("", Selected());
    // With nothing selected the menu opens over any control.
    editor->DesignMouseDown(mbRight, 0, {15, 15});
    EXPECT_EQ(3, popups);
    EXPECT_EQ("", Selected());

    // The menu's items, and their enablement when it pops up with nothing
    // selected.
    TPopupMenu* menu = editor->PopupMenu();
    // OnPopup is called by hand to run the enablement update the menu performs when it opens.
    menu->OnPopup(menu);
    std::string items;
    for (int i = 0; i < menu->Items()->Count(); ++i) {
        TMenuItem* mi = menu->Items()->Items(i);
        items += mi->Caption() + (mi->IsLine() || mi->Enabled() ? "" : " (off)") + "|";
    }
    EXPECT_EQ("Align To &Grid (off)|Bring To &Front (off)|Send To &Back (off)|-|&Align Controls... (off)|"
              "&Size Controls... (off)|Grid &Options...|-|Delete Object|",
              items);

    // B lies over A; sent to the back, A is hit where they overlap.
    EXPECT_EQ(b, editor->ControlAt(root, {35, 20}));
    Click(60, 25);
    editor->DoCommand(fcSendToBack);
    EXPECT_EQ(a, editor->ControlAt(root, {35, 20}));
    // Send to back moves B to index 0 of the root's child list.
    EXPECT_EQ(b, root->Controls(0));
    editor->DoCommand(fcBringToFront);
    EXPECT_EQ(b, editor->ControlAt(root, {35, 20}));

    // Delete with nothing selected frees nothing; then both go and the
    // inspector is told before they are freed.
    editor->ClearSelection();
    editor->DoCommand(fcDeleteObject);
    EXPECT_EQ(2, root->ControlCount());
    Click(15, 15);
    Click(60, 25, kShift);
    handed.clear();
    editor->DoCommand(fcDeleteObject);
    EXPECT_EQ(0, root->ControlCount());
    EXPECT_EQ(nullptr, root->FindComponent("A"));
    EXPECT_EQ(std::vector<std::string>{""}, handed);
    EXPECT_TRUE(editor->Selection().empty());
}

TEST_F(FormEditorTest, AControlFreedElsewhereLeavesTheSelection)
{
    TPanel* a = Add("A", 10, 10, 40, 20);
    Add("B", 60, 10, 40, 20);
    Click(15, 15);
    Click(70, 15, kShift);
    // Deleting A directly, outside the editor, drops it from the selection, and the selection
    // rectangle shrinks to B's bounds alone.
    delete a;
    EXPECT_EQ("B", Selected());
    EXPECT_EQ(Bounds(60, 10, 40, 20), editor->SelRect());
    // Unbinding clears everything; a new root starts empty.
    editor->SetRoot(nullptr);
    EXPECT_TRUE(editor->Selection().empty());
    // With no root, a mouse press is not handled and returns false.
    EXPECT_FALSE(editor->DesignMouseDown(mbLeft, 0, {1, 1}));
}

} // namespace
} // namespace orv::repository::designer::form::test
