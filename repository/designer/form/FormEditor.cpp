/*
 * Implements the form editor's free helpers and the non-command half of TFormEditor: handle
 * geometry, grid snapping, selection bookkeeping, hit tests and painting of the grid and selection
 * overlay. SetRoot binds the editor to a frame and builds a TDesignSurface that calls back into
 * DesignPaintBackground and DesignPaintOverlay; Repaint only asks that surface to refresh its
 * overlay layer. The root and every selected control get a free notification, so Notification can
 * drop them when they are destroyed. m_selRect is kept in the coordinates of the first selected
 * control's parent and is mapped through InRoot for painting and hit tests. Program-wide state
 * (grid, dialogs, inspector link, last inspected designer, shared editor) lives in function-local
 * statics.
 */
#include "repository/designer/form/FormEditor.h"

#include "platform/component/PropertyTable.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Menus.h"
#include "platform/ui/WinControl.h"
#include "repository/designer/form/FormEditorInternal.h"
#include "repository/designer/inspector/PropertyInspector.h"

#include <algorithm>
#include <cmath>

namespace orv::repository::designer::form {

using namespace orv::platform;
using component::TComponent;

namespace {

// Bounding box of both rectangles; AddToSelection and RecalcSelRect grow m_selRect with it one
// control at a time.
TRect Union(const TRect& a, const TRect& b)
{
    return ui::Rect(std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                    std::max(a.Bottom, b.Bottom));
}

// Right and bottom edges are exclusive: Rect(0, 0, 5, 5) holds x and y from 0 to 4 only.
bool Contains(const TRect& r, TPoint p)
{
    return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

// Not a static object: at the program's end it would go after the
// application object its widgets need.
TFormEditor*& SharedSlot()
{
    // A plain pointer, so nothing frees the editor at exit; FreeSharedFormEditor must delete it.
    static TFormEditor* editor = nullptr;
    return editor;
}

} // namespace

// One grid for every editor; each TFormEditor constructor puts its steps and style back to 8 x 8
// small dots.
TGridSettings& GridSettings()
{
    static TGridSettings grid;
    return grid;
}

// Starts with every function empty; DoCommand tests each one before calling it.
TFormEditorDialogs& FormEditorDialogs()
{
    static TFormEditorDialogs dialogs;
    return dialogs;
}

// Empty until a host assigns it; HandToInspector tests it before calling.
TInspectorLink& InspectorLink()
{
    static TInspectorLink link;
    return link;
}

namespace {
IKestrinClassInterface*& InspectorDesignerSlot()
{
    static IKestrinClassInterface* designer = nullptr;
    return designer;
}
} // namespace

void HandToInspector(IKestrinClassInterface* designer, TKestrinSelectionList* selection)
{
    // Stored before inspecting, so anything reached from InspectSelection or the link that asks
    // InspectorDesigner already gets this designer.
    InspectorDesignerSlot() = designer;
    InspectSelection(designer, selection);
    if (InspectorLink())
        InspectorLink()(designer, selection);
}

IKestrinClassInterface* InspectorDesigner()
{
    return InspectorDesignerSlot();
}

int SnapToGrid(int value, int step)
{
    // A step of zero or less leaves the value as it is. With step 8: 12 gives 1.5, rounded to 2,
    // so 16; 20 gives 2.5, rounded to even 2, so 16 too; 4 gives 0.5, so 0.
    if (step <= 0)
        return value;
    // The default rounding mode rounds halves to even.
    return static_cast<int>(std::nearbyint(static_cast<double>(value) / step)) * step;
}

TPoint HandlePoint(const TRect& r, int position)
{
    const int w = r.Width(), h = r.Height();
    // Numbered row by row: 1 to 3 along the top, 4 and 5 the middle of the left and right edges, 6
    // to 8 along the bottom; any other number falls back to the top-left corner. Middles use
    // integer halves: Left 10, width 25 gives x 22.
    switch (position) {
    case 1: return {r.Left, r.Top};
    case 2: return {r.Left + w / 2, r.Top};
    case 3: return {r.Right, r.Top};
    case 4: return {r.Left, r.Top + h / 2};
    case 5: return {r.Right, r.Top + h / 2};
    case 6: return {r.Left, r.Bottom};
    case 7: return {r.Left + w / 2, r.Bottom};
    case 8: return {r.Right, r.Bottom};
    default: return {r.Left, r.Top};
    }
}

TRect HandleRect(const TRect& r, int position)
{
    TPoint p = HandlePoint(r, position);
    // From p - 2 to p + 2 inclusive, so the square is centred: a point at (10, 10) gives pixels 8
    // to 12.
    return ui::Bounds(p.X - 2, p.Y - 2, 5, 5);
}

ui::TCursor HandleCursor(int position)
{
    // Cursor identities of the two diagonals, as designs store them.
    constexpr ui::TCursor crSizeNWSE = -8, crSizeNESW = -6;
    // Corners 1 and 8 share one diagonal, 3 and 6 the other; edge middles size along one axis, and
    // any other position gets the default cursor.
    switch (position) {
    case 1: case 8: return crSizeNWSE;
    case 3: case 6: return crSizeNESW;
    case 2: case 7: return ui::crSizeNS;
    case 4: case 5: return ui::crSizeWE;
    default: return ui::crDefault;
    }
}

std::vector<TRect> SelectionSquares(int width, int height)
{
    // Left, middle and right offsets, each leaving room for a 5-pixel square: width 41 gives 0, 18
    // and 36, the last square ending at pixel 40.
    const int cols[] = {0, (width - 5) / 2, width - 5};
    const int rows[] = {0, (height - 5) / 2, height - 5};
    std::vector<TRect> out;
    // Three rows by three columns with the centre cell skipped gives the eight squares.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (r != 1 || c != 1)
                out.push_back(ui::Bounds(cols[c], rows[r], 5, 5));
    return out;
}

// ------------------------------------------------------------ TFormEditor

ORV_IMPLEMENT_CLASS(TFormEditor, TComponent)

void TFormEditor::DeclareProperties(component::TPropertyTable<TFormEditor>&) {}

// Not owned by any component, so only an explicit delete frees it. Show is not reset here, only
// the steps and style.
TFormEditor::TFormEditor(TWinControl* root, IKestrinClassInterface* designer) : TComponent(nullptr)
{
    GridSettings().StepX = 8;
    GridSettings().StepY = 8;
    GridSettings().Style = gsSmallDots;
    SetRoot(root);
    m_designer = designer;
}

TFormEditor::~TFormEditor()
{
    // Destroying first; SetRoot(nullptr) then clears the selection, drops the surface and removes
    // the root's free notification. m_popup is null if the menu was never built or Notification
    // heard it go.
    Destroying();
    SetRoot(nullptr);
    delete m_popup;
}

void TFormEditor::SetRoot(TWinControl* root)
{
    // Rebinding the same frame keeps the selection and surface as they are.
    if (root == m_root)
        return;
    ClearSelection();
    HideHandles();
    m_mouseDown = m_moving = m_resizing = false;
    // The old surface goes before the old root is released; a null root leaves the editor with no
    // surface, so Repaint and painting do nothing.
    m_surface.reset();
    if (m_root)
        m_root->RemoveFreeNotification(this);
    m_root = root;
    if (root) {
        root->FreeNotification(this);
        m_surface = std::make_unique<ui::TDesignSurface>(root, this);
    }
}

void TFormEditor::Notification(TComponent* component, component::TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation != component::opRemove)
        return;
    if (component == m_root) {
        // The frame went without unbinding: the surface's layers went with it.
        m_selection.clear();
        m_surface.reset();
        m_root = nullptr;
        return;
    }
    // A destroyed member leaves the selection and the rectangle is rebuilt from the members left.
    auto it = std::find(m_selection.begin(), m_selection.end(), component);
    if (it != m_selection.end()) {
        m_selection.erase(it);
        RecalcSelRect();
        Repaint();
    }
    if (component == m_popup)
        m_popup = nullptr;
}

// ---------------------------------------------------------------- selection

void TFormEditor::AddToSelection(TControl* control)
{
    // Null and already-selected controls are ignored. The free notification lets Notification drop
    // the control if it is destroyed while selected.
    if (!control || std::find(m_selection.begin(), m_selection.end(), control) != m_selection.end())
        return;
    m_selection.push_back(control);
    control->FreeNotification(this);
    // The first member sets the rectangle outright; an empty TRect{} must not be unioned in, or it
    // would drag the box towards the origin.
    if (m_selection.size() == 1)
        m_selRect = control->BoundsRect();
    else
        m_selRect = Union(m_selRect, control->BoundsRect());
    Repaint();
}

void TFormEditor::RemoveFromSelection(TControl* control)
{
    auto it = std::find(m_selection.begin(), m_selection.end(), control);
    if (it == m_selection.end())
        return;
    m_selection.erase(it);
    // The watch is removed only for controls that were actually selected.
    control->RemoveFreeNotification(this);
    RecalcSelRect();
    Repaint();
}

void TFormEditor::ClearSelection()
{
    // Handles go first so the overlay is redrawn without them; the rectangle is then emptied.
    HideHandles();
    for (TControl* c : m_selection)
        c->RemoveFreeNotification(this);
    m_selection.clear();
    m_selRect = TRect{};
    Repaint();
}

void TFormEditor::RecalcSelRect()
{
    // Rebuilt from scratch so removing a member can shrink it; an empty selection leaves TRect{}.
    m_selRect = TRect{};
    for (size_t i = 0; i < m_selection.size(); ++i)
        m_selRect = i == 0 ? m_selection[i]->BoundsRect() : Union(m_selRect, m_selection[i]->BoundsRect());
}

void TFormEditor::SelectionToInspector()
{
    TKestrinSelectionList list;
    for (TControl* c : m_selection)
        list.Add(c);
    HandToInspector(m_designer, &list);
}

void TFormEditor::ShowHandles()
{
    // Handles show only while something is selected, whatever the caller asks.
    m_handlesVisible = !m_selection.empty();
    Repaint();
}

void TFormEditor::HideHandles()
{
    m_handlesVisible = false;
    Repaint();
}

void TFormEditor::RefreshHandles()
{
    // Without a root there is nothing to hide or show.
    if (!m_root)
        return;
    HideHandles();
    RecalcSelRect();
    ShowHandles();
}

void TFormEditor::Repaint()
{
    if (m_surface)
        m_surface->UpdateOverlay();
}

// ---------------------------------------------------------------- hit tests

TControl* TFormEditor::ControlAt(TWinControl* parent, TPoint p) const
{
    // Children are walked from the end of the list, so the last-listed (topmost) visible control
    // wins; a windowed child is searched in turn with the point moved into its client coordinates,
    // and the parent itself is the answer when no child is hit.
    const auto& list = parent->ControlList();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        TControl* c = *it;
        if (!c->Visible() || !Contains(ClientInParent(c), p))
            continue;
        if (auto* w = component::ObjectAs<TWinControl>(c))
            return ControlAt(w, {p.X - c->Left(), p.Y - c->Top()});
        return c;
    }
    return parent;
}

TPoint TFormEditor::OriginInRoot(const TWinControl* parent) const
{
    TPoint o;
    // Adds each control's Left and Top up the parent chain, stopping before the root: for the root
    // itself the origin is (0, 0), for a panel at (10, 20) on the root it is (10, 20).
    for (const TControl* c = parent; c && c != m_root; c = c->Parent()) {
        o.X += c->Left();
        o.Y += c->Top();
    }
    return o;
}

TRect TFormEditor::InRoot(const TRect& r, const TWinControl* parent) const
{
    TPoint o = OriginInRoot(parent);
    return Offset(r, o.X, o.Y);
}

TWinControl* TFormEditor::SelectionParent() const
{
    // The first selected control's parent, or the root when nothing with a parent is selected.
    if (!m_selection.empty() && m_selection.front()->Parent())
        return m_selection.front()->Parent();
    return m_root;
}

int TFormEditor::HandleAt(TPoint rootPoint) const
{
    // Handles are only hit-tested for a single selection with visible handles.
    if (!m_handlesVisible || m_selection.size() != 1)
        return 0;
    TRect r = InRoot(m_selRect, SelectionParent());
    // Tested from 8 down, so where squares overlap on a tiny control the higher-numbered handle
    // wins.
    for (int pos = 8; pos >= 1; --pos)
        if (Contains(HandleRect(r, pos), rootPoint))
            return pos;
    return 0;
}

// ----------------------------------------------------------------- painting

void TFormEditor::DesignPaintBackground(ui::TCanvas& canvas, const TRect& client)
{
    const TGridSettings& g = GridSettings();
    // Not drawn when hidden or when a step is 2 or less; AlignToGrid still snaps to a step of 2.
    if (!g.Show || g.StepX <= 2 || g.StepY <= 2)
        return;
    const int w = client.Width(), h = client.Height();
    canvas.Pen().SetColor(ui::clBlack);
    canvas.Brush().SetColor(ui::clBlack);
    canvas.Brush().SetStyle(ui::bsSolid);
    if (g.Style == gsLines) {
        // Lines start one step in, not at 0: width 100 with step 8 draws w / 8 = 12 lines at x 8
        // to 96.
        for (int i = 1; i <= w / g.StepX; ++i) {
            canvas.MoveTo(i * g.StepX, 0);
            canvas.LineTo(i * g.StepX, h);
        }
        for (int j = 1; j <= h / g.StepY; ++j) {
            canvas.MoveTo(0, j * g.StepY);
            canvas.LineTo(w, j * g.StepY);
        }
        return;
    }
    for (int i = 1; i <= w / g.StepX; ++i)
        for (int j = 1; j <= h / g.StepY; ++j) {
            const int x = i * g.StepX, y = j * g.StepY;
            // Large dots are 3 x 3 squares centred on the grid point; small dots are one pixel.
            if (g.Style == gsLargeDots)
                canvas.FillRect(ui::Rect(x - 1, y - 1, x + 2, y + 2));
            else
                canvas.FillRect(ui::Bounds(x, y, 1, 1));
        }
}

std::vector<TRect> TFormEditor::Feedback() const
{
    std::vector<TRect> out;
    // No outline without a pressed button or when the rectangle has no width or height.
    if (!m_mouseDown || m_selRect.Width() == 0 || m_selRect.Height() == 0)
        return out;
    // A multiple move outlines each control moved by the drag distance from m_startPt to m_lastPt,
    // mapped from its own parent.
    if (m_moving && m_selection.size() > 1) {
        const int dx = m_lastPt.X - m_startPt.X, dy = m_lastPt.Y - m_startPt.Y;
        for (TControl* c : m_selection)
            out.push_back(InRoot(Offset(c->BoundsRect(), dx, dy), c->Parent()));
    } else if (m_resizing || m_moving) {
        out.push_back(InRoot(m_selRect, SelectionParent()));
    } else {
        // Returned unmapped: during a rubber band m_selRect already holds root coordinates.
        out.push_back(m_selRect);
    }
    return out;
}

void TFormEditor::DesignPaintOverlay(ui::TCanvas& canvas, const TRect&)
{
    if (!m_root)
        return;
    canvas.Brush().SetStyle(ui::bsSolid);
    // A multiple selection shows grey squares on each member; a single one shows the eight black
    // handles only while they are visible.
    if (m_selection.size() > 1) {
        canvas.Brush().SetColor(ui::clGray);
        for (TControl* c : m_selection) {
            TRect b = InRoot(c->BoundsRect(), c->Parent());
            for (const TRect& s : SelectionSquares(b.Width(), b.Height()))
                canvas.FillRect(Offset(s, b.Left, b.Top));
        }
    } else if (m_handlesVisible && m_selection.size() == 1) {
        canvas.Brush().SetColor(ui::clBlack);
        TRect r = InRoot(m_selRect, SelectionParent());
        for (int pos = 1; pos <= 8; ++pos)
            canvas.FillRect(HandleRect(r, pos));
    }
    std::vector<TRect> outlines = Feedback();
    if (outlines.empty())
        return;
    // Clipped to the parent's client area, one pixel wider and taller.
    TWinControl* parent = SelectionParent();
    // The parent's client area, mapped into root coordinates, so outlines dragged past it are cut
    // at its edge.
    canvas.SetClipRegion(ui::TRegion(InRoot(ui::Bounds(0, 0, parent->ClientWidth() + 1, parent->ClientHeight() + 1),
                                            parent)));
    canvas.Brush().SetStyle(ui::bsClear);
    canvas.Pen().SetColor(ui::clBlack);
    canvas.Pen().SetStyle(ui::psDot);
    for (const TRect& r : outlines)
        canvas.Rectangle(r);
    canvas.Pen().SetStyle(ui::psSolid);
    canvas.RemoveClip();
}

// ------------------------------------------------------------- shared editor

TFormEditor* SharedFormEditor()
{
    return SharedSlot();
}

TFormEditor* CreateSharedFormEditor(TWinControl* root, IKestrinClassInterface* designer)
{
    // Only the first call builds the editor; later calls return it and ignore their arguments.
    if (!SharedSlot())
        SharedSlot() = new TFormEditor(root, designer);
    return SharedSlot();
}

void FreeSharedFormEditor()
{
    // Cleared after deleting so the next CreateSharedFormEditor builds a fresh editor; a second
    // call deletes null, which does nothing.
    delete SharedSlot();
    SharedSlot() = nullptr;
}

} // namespace orv::repository::designer::form
