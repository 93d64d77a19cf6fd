// What the form editor does with the mouse and the keys: selecting, moving
// and resizing controls, and the rubber band.
#include "repository/designer/form/FormEditor.h"

#include "platform/ui/WinControl.h"
#include "repository/designer/form/FormEditorInternal.h"
#include "repository/designer/inspector/PropertyInspector.h"

#include <algorithm>

namespace orv::repository::designer::form {

using namespace orv::platform;
using ui::TShiftState;

namespace {

// TShiftState is a bit mask with one bit per flag, bit number f. This tests flag f's bit.
bool Has(TShiftState s, ui::TShiftStateFlag f)
{
    return (s & (1u << f)) != 0;
}

// Overlap must be strict: (0,0,10,10) and (10,0,20,10) only share an edge, since max Left 10 is
// not below min Right 10, so they do not intersect. An empty rectangle never intersects anything.
bool Intersects(const TRect& a, const TRect& b)
{
    return std::max(a.Left, b.Left) < std::min(a.Right, b.Right) &&
           std::max(a.Top, b.Top) < std::min(a.Bottom, b.Bottom);
}

// The rectangle spanned by two corners in any drag direction: (50,40) and (20,10) give
// (20,10,50,40).
TRect Normalized(TPoint a, TPoint b)
{
    return ui::Rect(std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y));
}

} // namespace

// ------------------------------------------------------------------- mouse

// Moves and the band work in the root's coordinates; a resize works in
// the parent of the control being resized, where SelRect lives.
TPoint TFormEditor::DragPoint(TPoint rootPoint) const
{
    // SelRect of a resize is in the parent's client coordinates. With the parent at (100,50) in
    // the root, the root point (130,70) becomes (30,20).
    if (m_resizing) {
        TPoint o = OriginInRoot(SelectionParent());
        return {rootPoint.X - o.X, rootPoint.Y - o.Y};
    }
    return rootPoint;
}

// The parent's client area, one pixel wider and taller; a resize is also
// kept on its own side of the opposite handle, so a control cannot be
// dragged through its own opposite edge.
TRect TFormEditor::ConfineRect() const
{
    TWinControl* parent = SelectionParent();
    if (!parent)
        return {};
    // One pixel wider and taller because Clamp stops at Right-1 and Bottom-1. That lets the point
    // reach ClientWidth and ClientHeight themselves.
    TRect r = ui::Bounds(0, 0, parent->ClientWidth() + 1, parent->ClientHeight() + 1);
    if (m_resizing && m_handle) {
        const int p = m_handle;
        // Handles are numbered 1 top-left, 2 top, 3 top-right, 4 left, 5 right, 6 bottom-left, 7
        // bottom, 8 bottom-right, so 9-p is the opposite handle: 1 and 8, 2 and 7, 3 and 6, 4 and
        // 5.
        TPoint opposite = HandlePoint(m_selRect, 9 - p);
        // For handle 8 the opposite is 1, at say (10,5): Top becomes 5 and Left becomes 10, so the
        // width and height can shrink to zero but not below. An edge handle such as 2 also gets
        // Left = X and Right = X+1, which pins it to its own column so it moves only vertically.
        if (p != 1 && p != 2 && p != 3)
            r.Top = opposite.Y;
        if (p != 1 && p != 4 && p != 6)
            r.Left = opposite.X;
        if (p != 3 && p != 5 && p != 8)
            r.Right = opposite.X + 1;
        if (p != 6 && p != 7 && p != 8)
            r.Bottom = opposite.Y + 1;
        // Returned in the parent's coordinates, matching DragPoint during a resize.
        return r;
    }
    // A move is confined to the parent's area, converted to root coordinates. A rubber band gets
    // the root's whole client area.
    if (m_moving || m_resizing)
        return InRoot(r, parent);
    return ui::Bounds(0, 0, m_root->ClientWidth() + 1, m_root->ClientHeight() + 1);
}

// Where the desktop confines the cursor, the drag point is clamped.
TPoint TFormEditor::Clamp(TPoint p) const
{
    TRect r = ConfineRect();
    // An empty rectangle, such as the one returned when there is no selection parent, leaves the
    // point unclamped.
    if (r.Right <= r.Left || r.Bottom <= r.Top)
        return p;
    return {std::clamp(p.X, r.Left, r.Right - 1), std::clamp(p.Y, r.Top, r.Bottom - 1)};
}

// One rule for the button going down and for every move: an axis snaps when
// its increment is above 1 (an increment of 1 would not change anything).
void TFormEditor::ApplyGridTo(int& value, int step) const
{
    if (step > 1)
        value = SnapToGrid(value, step);
}

// The right button may clear the selection and open the popup. With the left button, a handle
// starts a resize when one control is selected, or a move of the group otherwise. A control click
// selects, extends, drops or moves. A click on the root starts a rubber band. The drag's start and
// last points are then recorded, grid-snapped for moves and resizes.
bool TFormEditor::DesignMouseDown(ui::TMouseButton button, TShiftState shift, TPoint p)
{
    if (!m_root)
        return false;
    if (button == ui::mbRight) {
        TControl* hit = ControlAt(m_root, p);
        if (hit == m_root) {
            HideHandles();
            ClearSelection();
        }
        // The popup opens when nothing is selected or the clicked control is part of the
        // selection. A right click on an unselected control opens nothing.
        if (m_selection.empty() || std::find(m_selection.begin(), m_selection.end(), hit) != m_selection.end())
            PopupAt(p);
        return true;
    }
    // Other buttons are consumed without doing anything.
    if (button != ui::mbLeft)
        return true;

    // Zero means no handle is under the point.
    const int handle = HandleAt(p);
    m_mouseDown = true;
    HideHandles();
    if (handle) {
        m_handle = handle;
        if (m_selection.size() == 1)
            m_resizing = true;
        else
            m_moving = true;
    } else {
        TControl* hit = ControlAt(m_root, p);
        const bool selected = std::find(m_selection.begin(), m_selection.end(), hit) != m_selection.end();
        // Clicking the root leaves m_moving false with m_mouseDown set, so this press becomes a
        // rubber band.
        if (hit == m_root) {
            ClearSelection();
            SelectionToInspector();
        } else if (!selected) {
            m_moving = true;
            // Shift adds the control only if it shares the first selected control's parent.
            // Otherwise the control replaces the selection.
            if (Has(shift, ui::ssShift) && (m_selection.empty() || hit->Parent() == m_selection.front()->Parent())) {
                AddToSelection(hit);
            } else {
                ClearSelection();
                AddToSelection(hit);
            }
            SelectionToInspector();
        } else if (Has(shift, ui::ssShift)) {
            // A Shift+click on a selected control drops it and ends the press, so no drag or band
            // follows.
            m_mouseDown = false;
            RemoveFromSelection(hit);
        } else {
            m_moving = true;
        }
    }
    // A read-only design is looked at: the press selects, nothing moves.
    if (ReadOnlyDesign() && (m_moving || m_resizing)) {
        // m_mouseDown is cleared too, so the refused press does not turn into a rubber band.
        m_mouseDown = m_moving = m_resizing = false;
        m_handle = 0;
    }
    if (m_mouseDown) {
        m_startPt = DragPoint(p);
        m_lastPt = m_startPt;
        // A resize measures from the handle's own point, not from the cursor, so the first move
        // brings the edge to the cursor.
        if (m_resizing)
            m_lastPt = HandlePoint(m_selRect, m_handle);
        if (m_moving || m_resizing) {
            ApplyGridTo(m_startPt.X, GridSettings().StepX);
            ApplyGridTo(m_startPt.Y, GridSettings().StepY);
            ApplyGridTo(m_lastPt.X, GridSettings().StepX);
            ApplyGridTo(m_lastPt.Y, GridSettings().StepY);
        } else {
            // The band starts as an empty rectangle at the press point.
            m_selRect = ui::Rect(m_startPt.X, m_startPt.Y, m_startPt.X, m_startPt.Y);
        }
    }
    Repaint();
    return true;
}

bool TFormEditor::DesignMouseMove(TShiftState, TPoint p)
{
    if (!m_root)
        return false;
    if (!m_mouseDown) {
        // Over a handle the cursor says which way it sizes.
        if (m_surface)
            m_surface->SetHoverCursor(HandleCursor(HandleAt(p)));
        return false;
    }
    // DragPoint first, so the point is in the same coordinates as ConfineRect before it is
    // clamped.
    TPoint pt = Clamp(DragPoint(p));
    if (m_moving || m_resizing) {
        ApplyGridTo(pt.X, GridSettings().StepX);
        ApplyGridTo(pt.Y, GridSettings().StepY);
    }
    // When snapping leaves the point where it was, nothing changes and no repaint happens.
    if (pt == m_lastPt)
        return true;
    // The deltas are taken from the previous point, so each move adjusts m_selRect step by step.
    // With handle 8, dx=4 and dy=-2 add 4 to Right and take 2 from Bottom.
    const int dx = pt.X - m_lastPt.X, dy = pt.Y - m_lastPt.Y;
    m_lastPt = pt;
    TRect& r = m_selRect;
    if (m_resizing) {
        switch (m_handle) {
        case 1: r.Left += dx; r.Top += dy; break;
        case 2: r.Top += dy; break;
        case 3: r.Right += dx; r.Top += dy; break;
        case 4: r.Left += dx; break;
        case 5: r.Right += dx; break;
        case 6: r.Left += dx; r.Bottom += dy; break;
        case 7: r.Bottom += dy; break;
        case 8: r.Right += dx; r.Bottom += dy; break;
        default: break;
        }
    } else if (m_moving) {
        r = Offset(r, dx, dy);
    } else {
        // The band is rebuilt from the fixed start point each time rather than offset.
        r = Normalized(m_startPt, pt);
    }
    Repaint();
    return true;
}

bool TFormEditor::DesignMouseUp(ui::TMouseButton button, TShiftState, TPoint)
{
    if (!m_root)
        return false;
    if (button != ui::mbLeft)
        return true;
    // A press that ended itself, such as a Shift+click that dropped a control, shows the handles
    // again only when exactly one control is left.
    if (m_mouseDown) {
        m_mouseDown = false;
        if (m_resizing || m_moving) {
            // Runs before the flags are cleared, because ApplyDrag reads m_resizing.
            ApplyDrag();
            m_resizing = m_moving = false;
            m_handle = 0;
        } else {
            RubberBandSelect();
        }
        if (!m_selection.empty())
            ShowHandles();
    } else if (m_selection.size() == 1) {
        ShowHandles();
    }
    Repaint();
    return true;
}

void TFormEditor::ApplyDrag()
{
    bool changed = false;
    if (m_resizing) {
        // Resizing applies only to a single selection.
        if (m_selection.size() == 1) {
            TControl* c = m_selection.front();
            TRect before = c->BoundsRect();
            // Our frames do not scroll their design, so no scroll offset applies.
            c->SetBounds(m_selRect.Left, m_selRect.Top, m_selRect.Width(), m_selRect.Height());
            // Compared after the call, so a resize that ends where it began is not an edit.
            changed = before != c->BoundsRect();
        }
    } else {
        // The whole drag uses one total delta from the snapped start to the last point. With start
        // (16,16) and last (40,24), every selected control moves by 24 and 8.
        const int dx = m_lastPt.X - m_startPt.X, dy = m_lastPt.Y - m_startPt.Y;
        if (dx || dy) {
            for (TControl* c : m_selection)
                c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
            changed = true;
        }
    }
    // Rebuilt from the controls even when nothing changed, because the drag moved m_selRect.
    RecalcSelRect();
    if (changed) {
        Edited();
        // The inspector shows the new bounds.
        InspectorRefreshValues(m_designer);
    }
}

void TFormEditor::RubberBandSelect()
{
    // The band is cleared so it is no longer drawn after release.
    const TRect band = m_selRect;
    m_selRect = TRect{};
    // The container under the band: the first whose children the band touches.
    std::function<TWinControl*(TWinControl*)> find = [&](TWinControl* parent) -> TWinControl* {
        for (TControl* c : parent->ControlList())
            if (c->Visible() && Intersects(InRoot(ClientInParent(c), parent), band))
                return parent;
        // Only visible windowed controls are searched.
        for (TControl* c : parent->ControlList())
            if (auto* w = component::ObjectAs<TWinControl>(c); w && w->Visible())
                if (TWinControl* found = find(w))
                    return found;
        return nullptr;
    };
    TWinControl* container = find(m_root);
    // Only the found container's children are selected, so the band never mixes parents, which
    // matches the rule Shift+click keeps.
    if (container)
        for (TControl* c : container->ControlList())
            if (c->Visible() && Intersects(InRoot(ClientInParent(c), container), band))
                AddToSelection(c);
    // Runs even when the band caught nothing, so the inspector follows the now-empty selection.
    SelectionToInspector();
}

// -------------------------------------------------------------------- keys

bool TFormEditor::DesignKeyDown(int key, TShiftState shift)
{
    if (!m_root)
        return false;
    // Keys other than the arrows return false so they reach other handlers.
    if (key != ui::VK_LEFT && key != ui::VK_RIGHT && key != ui::VK_UP && key != ui::VK_DOWN)
        return false;
    const bool ctrl = Has(shift, ui::ssCtrl), shiftKey = Has(shift, ui::ssShift);
    // Ctrl moves and Shift resizes, by one pixel with no grid. With both held, Ctrl wins. Alt, no
    // modifier, or a read-only design leaves the key unhandled.
    if (Has(shift, ui::ssAlt) || (!ctrl && !shiftKey) || ReadOnlyDesign())
        return false;
    const int d = key == ui::VK_LEFT || key == ui::VK_UP ? -1 : 1;
    const bool vertical = key == ui::VK_UP || key == ui::VK_DOWN;
    // A copy, because ClearSelection below empties m_selection.
    std::vector<TControl*> work = m_selection;
    for (TControl* c : work) {
        if (ctrl) {
            if (vertical)
                c->SetTop(c->Top() + d);
            else
                c->SetLeft(c->Left() + d);
        } else if (vertical) {
            c->SetHeight(c->Height() + d);
        } else {
            c->SetWidth(c->Width() + d);
        }
    }
    // The same controls are selected again after their bounds changed.
    ClearSelection();
    for (TControl* c : work)
        AddToSelection(c);
    SelectionToInspector();
    // An empty selection still consumes the arrow key but records no edit.
    if (!work.empty()) {
        ShowHandles();
        Edited();
    }
    return true;
}

} // namespace orv::repository::designer::form
