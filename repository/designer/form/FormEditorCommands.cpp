// The form editor's commands on the selection (grid, order, delete, align,
// size) and its popup menu.
#include "repository/designer/form/FormEditor.h"

#include "platform/ui/Application.h"
#include "platform/ui/Menus.h"
#include "platform/ui/WinControl.h"

#include <algorithm>

namespace orv::repository::designer::form {

using namespace orv::platform;

// ----------------------------------------------------------------- commands

void TFormEditor::Edited()
{
    // Canvas edits mark the class as the inspector's writes do.
    if (m_designer && m_designer->GetOwnerObject())
        m_designer->GetOwnerObject()->SetModified(true);
}

bool TFormEditor::ReadOnlyDesign() const
{
    // Delegates to IsReadOnlyDesign with this editor's designer.
    return IsReadOnlyDesign(m_designer);
}

bool TFormEditor::CommandEnabled(int tag) const
{
    // In a read-only design only Grid Options stays enabled, since it changes no control.
    if (tag != fcGridOptions && ReadOnlyDesign())
        return false;
    switch (tag) {
    case fcAlignToGrid:
    case fcBringToFront:
    case fcSendToBack:
    case fcAlignControls:
    // The five selection commands need at least one selected control; Grid Options, Delete Object
    // and unknown tags are otherwise enabled, and DeleteSelected itself returns on an empty
    // selection.
    case fcSizeControls: return !m_selection.empty();
    default: return true;
    }
}

void TFormEditor::DoCommand(int tag)
{
    // Repeats the menu's checks, since DoCommand can be reached without the popup.
    if (!m_root || (tag != fcGridOptions && ReadOnlyDesign()))
        return;
    switch (tag) {
    case fcAlignToGrid: AlignToGrid(); break;
    case fcBringToFront: BringToFront(); break;
    case fcSendToBack: SendToBack(); break;
    case fcAlignControls: {
        int h = acNoChange, v = acNoChange;
        // The dialog command runs only with a selection and an assigned dialog, and its choices
        // apply only when it returns true.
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
        // The dialog edits a copy, so a cancelled dialog leaves the shared grid untouched; the
        // background is redrawn with the new settings.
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
    // Steps below 2 are ignored. With step 8, Left 13 becomes 16 (1.625 rounds to 2) and Top 20
    // becomes 16 (2.5 rounds to even 2).
    if (!m_root || g.StepX < 2 || g.StepY < 2)
        return;
    HideHandles();
    bool changed = false;
    for (TControl* c : m_selection) {
        const int left = SnapToGrid(c->Left(), g.StepX), top = SnapToGrid(c->Top(), g.StepY);
        // The class is marked modified only if some control actually moved.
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
    // Moves the control both to the end of its parent's child order and to the front of the
    // z-order; Edited is called even if it was already at the front.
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
        // Index 0 puts it first in the child order, matching SendToBack.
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
    // Copied because ClearSelection empties m_selection before the controls are deleted.
    std::vector<TControl*> doomed = m_selection;
    if (doomed.empty())
        return;
    // An inherited control cannot go: the difference stream could not say so.
    if (auto* base = dynamic_cast<TComponentDesigner*>(m_designer))
        for (TControl* c : doomed)
            base->CheckOwnComponent(c);
    // The inspector is handed the now empty selection before deletion, so it is not left showing
    // controls about to be freed.
    ClearSelection();
    SelectionToInspector();
    TClassContainer* owner = m_designer ? m_designer->GetOwnerObject() : nullptr;
    // Deleted in reverse selection order.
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
    // Needs two controls, or a single one when either axis centres it in the window.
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
    // Index 0 is the horizontal axis (Left, Width, client width, band Left to Right), index 1 the
    // vertical one; the first selected control is the reference.
    const Axis axes[2] = {
        {&TControl::Left, &TControl::Width, parent ? parent->ClientWidth() : 0, m_selRect.Left, m_selRect.Right},
        {&TControl::Top, &TControl::Height, parent ? parent->ClientHeight() : 0, m_selRect.Top, m_selRect.Bottom},
    };
    bool changed = false;
    for (int a = 0; a < 2; ++a) {
        const int choice = a == 0 ? horizontal : vertical;
        const Axis& ax = axes[a];
        // Only a real change sets changed, so Edited is not called when nothing moves.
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
            // Sorted by position along the axis; the stable sort keeps selection order for equal
            // positions.
            std::stable_sort(sorted.begin(), sorted.end(),
                             [&](TControl* x, TControl* y) { return (x->*ax.pos)() < (y->*ax.pos)(); });
            int sum = 0;
            for (TControl* c : sorted)
                sum += (c->*ax.size)();
            if (choice == acCenterInWindow) {
                // Client 200 and band width 40 give target (200 - 40 - 1) / 2 = 79; the whole
                // group shifts by the same amount, keeping its spacing, since the leftmost sorted
                // control starts the band.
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
    // Rebuilt once, after both axes have moved.
    RecalcSelRect();
    ShowHandles();
    if (changed)
        Edited();
}

void TFormEditor::SizeControls(int horizontal, int vertical, int width, int height)
{
    const int count = static_cast<int>(m_selection.size());
    // Needs two controls, or one when a size is typed in.
    if (!(count >= 2 || (count == 1 && (horizontal == scValue || vertical == scValue))))
        return;
    // A typed value always applies; shrink and grow take the smallest or largest size over the
    // selection (widths 30, 50 and 40 give 30 or 50); anything else leaves that axis alone.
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
    // Neither axis changes, so the handles are not even hidden.
    if (!tw && !th)
        return;
    HideHandles();
    bool changed = false;
    for (TControl* c : m_selection) {
        // An axis without a target keeps each control's own size.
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
    // Built once, on first use; the free notification lets Notification clear m_popup if the
    // application frees the menu.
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
    // The "-" items are separators with tag -1, which get no click handler and are never enabled
    // or disabled.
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
            // Each item keeps its own tag; DoCommand checks read-only and root again when clicked.
            mi->OnClick.Set([this, tag](component::TObject*) { DoCommand(tag); });
        }
        m_popup->Items()->Add(mi);
    }
    // Enabling is decided each time the menu opens, so it reflects the selection at that moment.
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
    // Root coordinates plus the root's screen origin give the screen point; without a surface the
    // origin is (0, 0).
    TPoint origin = m_surface ? m_surface->RootScreenOrigin() : TPoint{};
    TPoint screen{origin.X + rootPoint.X, origin.Y + rootPoint.Y};
    // A set OnPopup replaces the menu entirely, which is then never built here.
    if (OnPopup) {
        OnPopup(screen);
        return;
    }
    PopupMenu()->Popup(screen.X, screen.Y);
}

} // namespace orv::repository::designer::form
