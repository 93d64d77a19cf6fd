#include "repository/designer/form/FormEditor.h"

#include "platform/component/PropertyTable.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Menus.h"
#include "platform/ui/WinControl.h"
#include "platform/ui/Application.h"
#include "repository/designer/inspector/PropertyInspector.h"

#include <algorithm>
#include <cmath>

namespace orv::repository::designer::form {

using namespace orv::platform;
using component::TComponent;
using ui::TShiftState;

namespace {

bool Has(TShiftState s, ui::TShiftStateFlag f)
{
    return (s & (1u << f)) != 0;
}

bool Intersects(const TRect& a, const TRect& b)
{
    return std::max(a.Left, b.Left) < std::min(a.Right, b.Right) &&
           std::max(a.Top, b.Top) < std::min(a.Bottom, b.Bottom);
}

TRect Union(const TRect& a, const TRect& b)
{
    return ui::Rect(std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                    std::max(a.Bottom, b.Bottom));
}

TRect Offset(TRect r, int dx, int dy)
{
    return ui::Rect(r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy);
}

bool Contains(const TRect& r, TPoint p)
{
    return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

TRect Normalized(TPoint a, TPoint b)
{
    return ui::Rect(std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y));
}

// A control's client rectangle in its parent's client coordinates.
TRect ClientInParent(const TControl* c)
{
    return ui::Bounds(c->Left(), c->Top(), c->ClientWidth(), c->ClientHeight());
}

// Not a static object: at the program's end it would go after the
// application object its widgets need.
TFormEditor*& SharedSlot()
{
    static TFormEditor* editor = nullptr;
    return editor;
}

} // namespace

TGridSettings& GridSettings()
{
    static TGridSettings grid;
    return grid;
}

TFormEditorDialogs& FormEditorDialogs()
{
    static TFormEditorDialogs dialogs;
    return dialogs;
}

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
    if (step <= 0)
        return value;
    // The default rounding mode rounds halves to even.
    return static_cast<int>(std::nearbyint(static_cast<double>(value) / step)) * step;
}

TPoint HandlePoint(const TRect& r, int position)
{
    const int w = r.Width(), h = r.Height();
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
    return ui::Bounds(p.X - 2, p.Y - 2, 5, 5);
}

ui::TCursor HandleCursor(int position)
{
    // Cursor identities of the two diagonals, as designs store them.
    constexpr ui::TCursor crSizeNWSE = -8, crSizeNESW = -6;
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
    const int cols[] = {0, (width - 5) / 2, width - 5};
    const int rows[] = {0, (height - 5) / 2, height - 5};
    std::vector<TRect> out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (r != 1 || c != 1)
                out.push_back(ui::Bounds(cols[c], rows[r], 5, 5));
    return out;
}

// ------------------------------------------------------------ TFormEditor

ORV_IMPLEMENT_CLASS(TFormEditor, TComponent)

void TFormEditor::DeclareProperties(component::TPropertyTable<TFormEditor>&) {}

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
    Destroying();
    SetRoot(nullptr);
    delete m_popup;
}

void TFormEditor::SetRoot(TWinControl* root)
{
    if (root == m_root)
        return;
    CancelInsertion();
    ClearSelection();
    HideHandles();
    m_mouseDown = m_moving = m_resizing = false;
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
    if (!control || std::find(m_selection.begin(), m_selection.end(), control) != m_selection.end())
        return;
    m_selection.push_back(control);
    control->FreeNotification(this);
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
    control->RemoveFreeNotification(this);
    RecalcSelRect();
    Repaint();
}

void TFormEditor::ClearSelection()
{
    HideHandles();
    for (TControl* c : m_selection)
        c->RemoveFreeNotification(this);
    m_selection.clear();
    m_selRect = TRect{};
    Repaint();
}

void TFormEditor::RecalcSelRect()
{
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
    if (!m_selection.empty() && m_selection.front()->Parent())
        return m_selection.front()->Parent();
    return m_root;
}

int TFormEditor::HandleAt(TPoint rootPoint) const
{
    if (!m_handlesVisible || m_selection.size() != 1)
        return 0;
    TRect r = InRoot(m_selRect, SelectionParent());
    for (int pos = 8; pos >= 1; --pos)
        if (Contains(HandleRect(r, pos), rootPoint))
            return pos;
    return 0;
}

// ------------------------------------------------------------------- mouse

// Moves and the band work in the root's coordinates; a resize works in
// the parent of the control being resized, where SelRect lives.
TPoint TFormEditor::DragPoint(TPoint rootPoint) const
{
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
    TRect r = ui::Bounds(0, 0, parent->ClientWidth() + 1, parent->ClientHeight() + 1);
    if (m_resizing && m_handle) {
        const int p = m_handle;
        TPoint opposite = HandlePoint(m_selRect, 9 - p);
        if (p != 1 && p != 2 && p != 3)
            r.Top = opposite.Y;
        if (p != 1 && p != 4 && p != 6)
            r.Left = opposite.X;
        if (p != 3 && p != 5 && p != 8)
            r.Right = opposite.X + 1;
        if (p != 6 && p != 7 && p != 8)
            r.Bottom = opposite.Y + 1;
        return r;
    }
    if (m_moving || m_resizing)
        return InRoot(r, parent);
    return ui::Bounds(0, 0, m_root->ClientWidth() + 1, m_root->ClientHeight() + 1);
}

// Where the desktop confines the cursor, the drag point is clamped.
TPoint TFormEditor::Clamp(TPoint p) const
{
    TRect r = ConfineRect();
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

bool TFormEditor::DesignMouseDown(ui::TMouseButton button, TShiftState shift, TPoint p)
{
    if (!m_root)
        return false;
    if (m_place && button == ui::mbLeft) {
        PlaceControl(p);
        return true;
    }
    // Any other button gives the chosen tool up.
    CancelInsertion();
    if (button == ui::mbRight) {
        TControl* hit = ControlAt(m_root, p);
        if (hit == m_root) {
            HideHandles();
            ClearSelection();
        }
        if (m_selection.empty() || std::find(m_selection.begin(), m_selection.end(), hit) != m_selection.end())
            PopupAt(p);
        return true;
    }
    if (button != ui::mbLeft)
        return true;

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
        if (hit == m_root) {
            ClearSelection();
            SelectionToInspector();
        } else if (!selected) {
            m_moving = true;
            if (Has(shift, ui::ssShift) && (m_selection.empty() || hit->Parent() == m_selection.front()->Parent())) {
                AddToSelection(hit);
            } else {
                ClearSelection();
                AddToSelection(hit);
            }
            SelectionToInspector();
        } else if (Has(shift, ui::ssShift)) {
            m_mouseDown = false;
            RemoveFromSelection(hit);
        } else {
            m_moving = true;
        }
    }
    // A read-only design is looked at: the press selects, nothing moves.
    if (ReadOnlyDesign() && (m_moving || m_resizing)) {
        m_mouseDown = m_moving = m_resizing = false;
        m_handle = 0;
    }
    if (m_mouseDown) {
        m_startPt = DragPoint(p);
        m_lastPt = m_startPt;
        if (m_resizing)
            m_lastPt = HandlePoint(m_selRect, m_handle);
        if (m_moving || m_resizing) {
            ApplyGridTo(m_startPt.X, GridSettings().StepX);
            ApplyGridTo(m_startPt.Y, GridSettings().StepY);
            ApplyGridTo(m_lastPt.X, GridSettings().StepX);
            ApplyGridTo(m_lastPt.Y, GridSettings().StepY);
        } else {
            m_selRect = ui::Rect(m_startPt.X, m_startPt.Y, m_startPt.X, m_startPt.Y);
        }
    }
    Repaint();
    return true;
}

void TFormEditor::ArmInsertion(TPlaceControl place, std::function<void()> ended)
{
    CancelInsertion();
    if (ReadOnlyDesign()) {
        if (ended)
            ended();
        return;
    }
    m_place = std::move(place);
    m_placeEnded = std::move(ended);
}

void TFormEditor::CancelInsertion()
{
    m_place = {};
    if (std::function<void()> ended = std::move(m_placeEnded)) {
        m_placeEnded = {};
        ended();
    }
}

void TFormEditor::PlaceControl(TPoint p)
{
    TPlaceControl place = std::move(m_place);
    m_place = {};
    m_placeEnded = {};
    ApplyGridTo(p.X, GridSettings().StepX);
    ApplyGridTo(p.Y, GridSettings().StepY);
    place(p);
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
    TPoint pt = Clamp(DragPoint(p));
    if (m_moving || m_resizing) {
        ApplyGridTo(pt.X, GridSettings().StepX);
        ApplyGridTo(pt.Y, GridSettings().StepY);
    }
    if (pt == m_lastPt)
        return true;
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
    if (m_mouseDown) {
        m_mouseDown = false;
        if (m_resizing || m_moving) {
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
        if (m_selection.size() == 1) {
            TControl* c = m_selection.front();
            TRect before = c->BoundsRect();
            // Our frames do not scroll their design, so no scroll offset applies.
            c->SetBounds(m_selRect.Left, m_selRect.Top, m_selRect.Width(), m_selRect.Height());
            changed = before != c->BoundsRect();
        }
    } else {
        const int dx = m_lastPt.X - m_startPt.X, dy = m_lastPt.Y - m_startPt.Y;
        if (dx || dy) {
            for (TControl* c : m_selection)
                c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
            changed = true;
        }
    }
    RecalcSelRect();
    if (changed) {
        Edited();
        // The inspector shows the new bounds.
        InspectorRefreshValues(m_designer);
    }
}

void TFormEditor::RubberBandSelect()
{
    const TRect band = m_selRect;
    m_selRect = TRect{};
    // The container under the band: the first whose children the band touches.
    std::function<TWinControl*(TWinControl*)> find = [&](TWinControl* parent) -> TWinControl* {
        for (TControl* c : parent->ControlList())
            if (c->Visible() && Intersects(InRoot(ClientInParent(c), parent), band))
                return parent;
        for (TControl* c : parent->ControlList())
            if (auto* w = component::ObjectAs<TWinControl>(c); w && w->Visible())
                if (TWinControl* found = find(w))
                    return found;
        return nullptr;
    };
    TWinControl* container = find(m_root);
    if (container)
        for (TControl* c : container->ControlList())
            if (c->Visible() && Intersects(InRoot(ClientInParent(c), container), band))
                AddToSelection(c);
    SelectionToInspector();
}

// -------------------------------------------------------------------- keys

bool TFormEditor::DesignKeyDown(int key, TShiftState shift)
{
    if (!m_root)
        return false;
    if (key != ui::VK_LEFT && key != ui::VK_RIGHT && key != ui::VK_UP && key != ui::VK_DOWN)
        return false;
    const bool ctrl = Has(shift, ui::ssCtrl), shiftKey = Has(shift, ui::ssShift);
    if (Has(shift, ui::ssAlt) || (!ctrl && !shiftKey) || ReadOnlyDesign())
        return false;
    const int d = key == ui::VK_LEFT || key == ui::VK_UP ? -1 : 1;
    const bool vertical = key == ui::VK_UP || key == ui::VK_DOWN;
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
    ClearSelection();
    for (TControl* c : work)
        AddToSelection(c);
    SelectionToInspector();
    if (!work.empty()) {
        ShowHandles();
        Edited();
    }
    return true;
}

// ----------------------------------------------------------------- painting

void TFormEditor::DesignPaintBackground(ui::TCanvas& canvas, const TRect& client)
{
    const TGridSettings& g = GridSettings();
    if (!g.Show || g.StepX <= 2 || g.StepY <= 2)
        return;
    const int w = client.Width(), h = client.Height();
    canvas.Pen().SetColor(ui::clBlack);
    canvas.Brush().SetColor(ui::clBlack);
    canvas.Brush().SetStyle(ui::bsSolid);
    if (g.Style == gsLines) {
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
            if (g.Style == gsLargeDots)
                canvas.FillRect(ui::Rect(x - 1, y - 1, x + 2, y + 2));
            else
                canvas.FillRect(ui::Bounds(x, y, 1, 1));
        }
}

std::vector<TRect> TFormEditor::Feedback() const
{
    std::vector<TRect> out;
    if (!m_mouseDown || m_selRect.Width() == 0 || m_selRect.Height() == 0)
        return out;
    if (m_moving && m_selection.size() > 1) {
        const int dx = m_lastPt.X - m_startPt.X, dy = m_lastPt.Y - m_startPt.Y;
        for (TControl* c : m_selection)
            out.push_back(InRoot(Offset(c->BoundsRect(), dx, dy), c->Parent()));
    } else if (m_resizing || m_moving) {
        out.push_back(InRoot(m_selRect, SelectionParent()));
    } else {
        out.push_back(m_selRect);
    }
    return out;
}

void TFormEditor::DesignPaintOverlay(ui::TCanvas& canvas, const TRect&)
{
    if (!m_root)
        return;
    canvas.Brush().SetStyle(ui::bsSolid);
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

// ----------------------------------------------------------------- commands

void TFormEditor::Edited()
{
    // Canvas edits mark the class as the inspector's writes do.
    if (m_designer && m_designer->GetOwnerObject())
        m_designer->GetOwnerObject()->SetModified(true);
}

bool TFormEditor::ReadOnlyDesign() const
{
    TClassContainer* owner = m_designer ? m_designer->GetOwnerObject() : nullptr;
    return owner && owner->ReadOnly;
}

bool TFormEditor::CommandEnabled(int tag) const
{
    if (tag != fcGridOptions && ReadOnlyDesign())
        return false;
    switch (tag) {
    case fcAlignToGrid:
    case fcBringToFront:
    case fcSendToBack:
    case fcAlignControls:
    case fcSizeControls: return !m_selection.empty();
    default: return true;
    }
}

void TFormEditor::DoCommand(int tag)
{
    if (!m_root || (tag != fcGridOptions && ReadOnlyDesign()))
        return;
    switch (tag) {
    case fcAlignToGrid: AlignToGrid(); break;
    case fcBringToFront: BringToFront(); break;
    case fcSendToBack: SendToBack(); break;
    case fcAlignControls: {
        int h = acNoChange, v = acNoChange;
        if (!m_selection.empty() && FormEditorDialogs().Alignment && FormEditorDialogs().Alignment(m_root, h, v))
            AlignControls(h, v);
        break;
    }
    case fcSizeControls: {
        int h = scNoChange, v = scNoChange, w = 0, hh = 0;
        if (!m_selection.empty() && FormEditorDialogs().Size && FormEditorDialogs().Size(m_root, h, v, w, hh))
            SizeControls(h, v, w, hh);
        break;
    }
    case fcGridOptions: {
        TGridSettings g = GridSettings();
        if (FormEditorDialogs().Grid && FormEditorDialogs().Grid(m_root, g)) {
            GridSettings() = g;
            if (m_surface)
                m_surface->UpdateBackground();
        }
        break;
    }
    case fcDeleteObject: DeleteSelected(); break;
    default: break;
    }
}

void TFormEditor::AlignToGrid()
{
    const TGridSettings& g = GridSettings();
    if (!m_root || g.StepX < 2 || g.StepY < 2)
        return;
    HideHandles();
    bool changed = false;
    for (TControl* c : m_selection) {
        const int left = SnapToGrid(c->Left(), g.StepX), top = SnapToGrid(c->Top(), g.StepY);
        changed = changed || left != c->Left() || top != c->Top();
        c->SetBounds(left, top, c->Width(), c->Height());
    }
    RecalcSelRect();
    ShowHandles();
    if (changed)
        Edited();
}

void TFormEditor::BringToFront()
{
    for (TControl* c : m_selection) {
        if (TWinControl* p = c->Parent())
            p->SetChildOrder(c, p->ControlCount() - 1);
        c->BringToFront();
    }
    Repaint();
    ShowHandles();
    if (!m_selection.empty())
        Edited();
}

void TFormEditor::SendToBack()
{
    for (TControl* c : m_selection) {
        if (TWinControl* p = c->Parent())
            p->SetChildOrder(c, 0);
        c->SendToBack();
    }
    // The grid stays under every control.
    if (m_surface)
        m_surface->UpdateBackground();
    ShowHandles();
    if (!m_selection.empty())
        Edited();
}

void TFormEditor::DeleteSelected()
{
    std::vector<TControl*> doomed = m_selection;
    if (doomed.empty())
        return;
    // An inherited control cannot go: the difference stream could not say so.
    if (auto* base = dynamic_cast<TComponentDesigner*>(m_designer))
        for (TControl* c : doomed)
            base->CheckOwnComponent(c);
    ClearSelection();
    SelectionToInspector();
    TClassContainer* owner = m_designer ? m_designer->GetOwnerObject() : nullptr;
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        // Procedures filed under the control keep their name, not a pointer
        // that could later match another component at the same address.
        if (owner)
            for (int i = 0; i < owner->Functions.Count(); ++i)
                if (owner->Functions.Items(i)->Component == *it)
                    owner->Functions.Items(i)->Component = nullptr;
        delete *it;
    }
    Edited();
    Repaint();
}

void TFormEditor::AlignControls(int horizontal, int vertical)
{
    const int count = static_cast<int>(m_selection.size());
    if (!(count >= 2 || (count == 1 && (horizontal == acCenterInWindow || vertical == acCenterInWindow))))
        return;
    HideHandles();
    TControl* first = m_selection.front();
    TWinControl* parent = SelectionParent();
    struct Axis
    {
        int (TControl::*pos)() const;
        int (TControl::*size)() const;
        int client;
        int bandFrom, bandTo;
    };
    const Axis axes[2] = {
        {&TControl::Left, &TControl::Width, parent ? parent->ClientWidth() : 0, m_selRect.Left, m_selRect.Right},
        {&TControl::Top, &TControl::Height, parent ? parent->ClientHeight() : 0, m_selRect.Top, m_selRect.Bottom},
    };
    bool changed = false;
    for (int a = 0; a < 2; ++a) {
        const int choice = a == 0 ? horizontal : vertical;
        const Axis& ax = axes[a];
        auto setPos = [&](TControl* c, int v) {
            if ((c->*ax.pos)() == v)
                return;
            changed = true;
            if (a == 0)
                c->SetLeft(v);
            else
                c->SetTop(v);
        };
        const int fPos = (first->*ax.pos)(), fSize = (first->*ax.size)();
        switch (choice) {
        case acFirst:
            for (TControl* c : m_selection)
                setPos(c, fPos);
            break;
        case acCenters:
            for (TControl* c : m_selection)
                setPos(c, fPos + fSize / 2 - (c->*ax.size)() / 2);
            break;
        case acLast:
            for (TControl* c : m_selection)
                setPos(c, fPos + fSize - (c->*ax.size)());
            break;
        case acSpaceEqually:
        case acCenterInWindow: {
            std::vector<TControl*> sorted = m_selection;
            std::stable_sort(sorted.begin(), sorted.end(),
                             [&](TControl* x, TControl* y) { return (x->*ax.pos)() < (y->*ax.pos)(); });
            int sum = 0;
            for (TControl* c : sorted)
                sum += (c->*ax.size)();
            if (choice == acCenterInWindow) {
                const int target = (ax.client - (ax.bandTo - ax.bandFrom) - 1) / 2;
                const int shift = target - (sorted.front()->*ax.pos)();
                for (TControl* c : sorted)
                    setPos(c, (c->*ax.pos)() + shift);
            } else if (count >= 2) {
                // One control has no gaps to share.
                const int gap = (ax.bandTo - ax.bandFrom + 1 - sum) / (count - 1);
                if (gap > 0) {
                    int running = (sorted.front()->*ax.pos)();
                    for (TControl* c : sorted) {
                        setPos(c, running);
                        running += (c->*ax.size)() + gap;
                    }
                }
            }
            break;
        }
        default: break;
        }
    }
    RecalcSelRect();
    ShowHandles();
    if (changed)
        Edited();
}

void TFormEditor::SizeControls(int horizontal, int vertical, int width, int height)
{
    const int count = static_cast<int>(m_selection.size());
    if (!(count >= 2 || (count == 1 && (horizontal == scValue || vertical == scValue))))
        return;
    auto target = [&](int choice, int given, int (TControl::*size)() const) -> std::optional<int> {
        if (choice == scValue)
            return given;
        if (count > 1 && (choice == scShrink || choice == scGrow)) {
            int v = (m_selection.front()->*size)();
            for (TControl* c : m_selection)
                v = choice == scShrink ? std::min(v, (c->*size)()) : std::max(v, (c->*size)());
            return v;
        }
        return std::nullopt;
    };
    const std::optional<int> tw = target(horizontal, width, &TControl::Width);
    const std::optional<int> th = target(vertical, height, &TControl::Height);
    if (!tw && !th)
        return;
    HideHandles();
    bool changed = false;
    for (TControl* c : m_selection) {
        const int w = tw.value_or(c->Width()), h = th.value_or(c->Height());
        changed = changed || w != c->Width() || h != c->Height();
        c->SetBounds(c->Left(), c->Top(), w, h);
    }
    RecalcSelRect();
    ShowHandles();
    if (changed)
        Edited();
}

// -------------------------------------------------------------------- popup

ui::TPopupMenu* TFormEditor::PopupMenu()
{
    if (m_popup)
        return m_popup;
    // The application owns the menu: it outlives every frame it serves.
    m_popup = new ui::TPopupMenu(&ui::Application());
    m_popup->FreeNotification(this);
    struct Item
    {
        const char* caption;
        int tag;
    };
    const Item items[] = {{"Align To &Grid", fcAlignToGrid},     {"Bring To &Front", fcBringToFront},
                          {"Send To &Back", fcSendToBack},       {"-", -1},
                          {"&Align Controls...", fcAlignControls}, {"&Size Controls...", fcSizeControls},
                          {"Grid &Options...", fcGridOptions},   {"-", -1},
                          {"Delete Object", fcDeleteObject}};
    for (const Item& it : items) {
        auto* mi = new ui::TMenuItem(m_popup);
        mi->SetCaption(it.caption);
        mi->SetTag(it.tag);
        if (it.tag >= 0) {
            const int tag = it.tag;
            mi->OnClick.Set([this, tag](component::TObject*) { DoCommand(tag); });
        }
        m_popup->Items()->Add(mi);
    }
    m_popup->OnPopup.Set([this](component::TObject*) {
        for (int i = 0; i < m_popup->Items()->Count(); ++i) {
            ui::TMenuItem* mi = m_popup->Items()->Items(i);
            if (mi->Tag() >= 0)
                mi->SetEnabled(CommandEnabled(mi->Tag()));
        }
    });
    return m_popup;
}

void TFormEditor::PopupAt(TPoint rootPoint)
{
    TPoint origin = m_surface ? m_surface->RootScreenOrigin() : TPoint{};
    TPoint screen{origin.X + rootPoint.X, origin.Y + rootPoint.Y};
    if (OnPopup) {
        OnPopup(screen);
        return;
    }
    PopupMenu()->Popup(screen.X, screen.Y);
}

// ------------------------------------------------------------- shared editor

TFormEditor* SharedFormEditor()
{
    return SharedSlot();
}

TFormEditor* CreateSharedFormEditor(TWinControl* root, IKestrinClassInterface* designer)
{
    if (!SharedSlot())
        SharedSlot() = new TFormEditor(root, designer);
    return SharedSlot();
}

void FreeSharedFormEditor()
{
    delete SharedSlot();
    SharedSlot() = nullptr;
}

} // namespace orv::repository::designer::form
