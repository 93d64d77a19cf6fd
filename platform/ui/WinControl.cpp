/*
 * Implements the container control. Its children are kept in m_controls, which sets layout and
 * paint order, and its windowed children also in m_tabList, which sets focus order. Inserting a
 * child re-parents its Qt widget into ClientWidget, copies the child's Align, Anchors and Visible
 * into its layout record, and realigns. Realign runs the Align/Anchors arrangement over the
 * children, blocked by a disable counter, a reentrancy flag and the loading and destroying states.
 * A process-wide list of focus listeners, keyed by increasing ids, lets other code hear focus
 * changes.
 */
#include "platform/ui/WinControl.h"

#include "platform/ui/QtBridge.h"

#include <QWidget>
#include <algorithm>

using namespace orv::platform::component;

namespace orv::platform::ui {

ORV_IMPLEMENT_CLASS(TWinControl, TControl)

void TWinControl::DeclareProperties(TPropertyTable<TWinControl>& p)
{
    // Not stored, because the value is just the control's index in its parent's tab list. The
    // default of -1 is what TabOrder returns with no parent.
    p.Integer("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder)
        .Default(int64_t(-1))
        .Stored(false);
    p.Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false);
    p.Event("OnEnter", types::TNotifyEvent(), &TWinControl::OnEnter);
    p.Event("OnExit", types::TNotifyEvent(), &TWinControl::OnExit);
    p.Event("OnKeyDown", KeyEventType(), &TWinControl::OnKeyDown);
    p.Event("OnKeyUp", KeyEventType(), &TWinControl::OnKeyUp);
    p.Event("OnKeyPress", KeyPressEventType(), &TWinControl::OnKeyPress);
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl()
{
    // Runs before the children go; while this control has csDestroying, RemoveControl skips a
    // Realign for each child removed.
    Destroying();
    // Children go with their parent, whoever owns them.
    while (!m_controls.empty()) {
        // Always the last child. RemoveControl erases it, so the loop ends; each child is deleted
        // whoever its owner is.
        TControl* c = m_controls.back();
        RemoveControl(c);
        delete c;
    }
}

bool TWinControl::ContainsControl(const TControl* control) const
{
    // The walk starts at control itself, so a control counts as containing itself.
    for (const TControl* c = control; c; c = c->Parent())
        if (c == this)
            return true;
    return false;
}

QWidget* TWinControl::ClientWidget() const
{
    return Widget();
}

void TWinControl::InsertControl(TControl* control)
{
    m_controls.push_back(control);
    control->m_parent = this;
    // Only windowed children take part in the tab order.
    if (auto* w = dynamic_cast<TWinControl*>(control))
        m_tabList.push_back(w);
    if (QWidget* cw = control->Widget()) {
        cw->setParent(ClientWidget());
        control->ApplyGeometry();
        cw->setVisible(control->Visible());
    }
    // Snapshot of the child's layout settings; Realign starts from this record rather than from
    // the live properties.
    control->m_layout.Align = control->Align();
    control->m_layout.Anchors = control->Anchors();
    control->m_layout.Visible = control->Visible();
    // During loading, font and colour inheritance waits until loading is done.
    if (!control->HasState(csLoading)) {
        control->ParentFontChanged();
        control->ParentColorChanged();
    }
    control->UpdateAnchorOrigin();
    Realign();
}

void TWinControl::RemoveControl(TControl* control)
{
    auto it = std::find(m_controls.begin(), m_controls.end(), control);
    if (it == m_controls.end())
        return;
    m_controls.erase(it);
    // A non-windowed child is not in m_tabList, so this removes nothing for it.
    m_tabList.erase(std::remove(m_tabList.begin(), m_tabList.end(), control), m_tabList.end());
    control->m_parent = nullptr;
    if (QWidget* cw = control->Widget()) {
        cw->hide();
        cw->setParent(nullptr);
    }
    if (!HasState(csDestroying))
        Realign();
}

int TWinControl::TabOrder() const
{
    if (!Parent())
        return -1;
    const auto& list = Parent()->m_tabList;
    auto it = std::find(list.begin(), list.end(), this);
    // -1 both with no parent and when this control is missing from the parent's tab list.
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int order)
{
    if (!Parent())
        return;
    auto& list = Parent()->m_tabList;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end())
        return;
    list.erase(it);
    // With three other entries, order 10 clamps to 3, the last place. Qt's tab chain is then
    // rebuilt from consecutive pairs, skipping any pair where either side has no widget.
    order = std::clamp(order, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + order, this);
    for (size_t i = 1; i < list.size(); ++i)
        if (list[i - 1]->Widget() && list[i]->Widget())
            QWidget::setTabOrder(list[i - 1]->Widget(), list[i]->Widget());
}

bool TWinControl::Focused() const
{
    return Widget() && Widget()->hasFocus();
}

bool TWinControl::CanFocus() const
{
    // Any invisible or disabled ancestor, or the control itself, makes it unfocusable.
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled())
            return false;
    return true;
}

void TWinControl::SetFocus()
{
    if (!CanFocus())
        throw base::Exception("Cannot focus a disabled or invisible window");
    if (Widget())
        Widget()->setFocus(Qt::OtherFocusReason);
}

TRect TWinControl::AlignRect() const
{
    return ClientRect();
}

void TWinControl::EnableAlign()
{
    // Only the call that brings the counter to zero realigns; calls with no matching DisableAlign
    // do nothing.
    if (m_alignDisabled > 0 && --m_alignDisabled == 0)
        Realign();
}

void TWinControl::Realign()
{
    if (m_alignDisabled || m_aligning || HasState(csLoading | csDestroying))
        return;
    m_aligning = true;
    try {
        std::vector<TLayoutItem> items;
        std::vector<TControl*> placed;
        for (TControl* c : m_controls) {
            if (!LaysOut(c))
                continue;
            // items and placed run in parallel, so index i in one matches index i in the other;
            // the bounds are taken fresh from the child.
            TLayoutItem it = c->m_layout;
            it.Bounds = c->BoundsRect();
            items.push_back(it);
            placed.push_back(c);
        }
        // ArrangeItems writes the new bounds into items.
        ArrangeItems(items, AlignRect());
        for (size_t i = 0; i < placed.size(); ++i)
            if (placed[i]->Visible())
                placed[i]->PlaceByLayout(items[i].Bounds);
        AfterRealign();
    } catch (...) {
        m_aligning = false;
        throw;
    }
    m_aligning = false;
}

void TWinControl::Resized()
{
    Realign();
    TControl::Resized();
}

void TWinControl::Loaded()
{
    TControl::Loaded();
    // Children finished loading before their parent: lay them out now.
    Realign();
}

bool TWinControl::DoKeyDown(int& key, TShiftState shift)
{
    OnKeyDown(this, key, shift);
    // A handler marks the key as handled by setting it to 0.
    return key == 0;
}

void TWinControl::GetChildren(const TGetChildProc& proc, TComponent* root)
{
    // At the root its components without a parent (menus, timers) come
    // first, then the controls in parent order, as designs are read back.
    if (root == this)
        for (TComponent* c : ComponentList())
            if (!c->HasParent())
                proc(c);
    // Only children whose owner is root are passed on, so controls owned elsewhere are not written
    // with this root's design.
    for (TControl* c : m_controls)
        if (c->Owner() == root)
            proc(c);
}

void TWinControl::SetChildOrder(TComponent* child, int order)
{
    auto* c = dynamic_cast<TControl*>(child);
    // A component that is not a direct child control is left to the base class.
    if (!c || c->Parent() != this) {
        TControl::SetChildOrder(child, order);
        return;
    }
    auto it = std::find(m_controls.begin(), m_controls.end(), c);
    // Changes layout and paint order only; the tab list is not touched.
    m_controls.erase(it);
    order = std::clamp(order, 0, static_cast<int>(m_controls.size()));
    m_controls.insert(m_controls.begin() + order, c);
}

namespace {

std::vector<std::pair<int, TFocusListener>>& FocusListeners()
{
    static std::vector<std::pair<int, TFocusListener>> listeners;
    return listeners;
}

} // namespace

int AddFocusListener(TFocusListener listener)
{
    // Ids start at 1 and only grow, so a removed id is never handed out again.
    static int nextId = 0;
    FocusListeners().emplace_back(++nextId, std::move(listener));
    return nextId;
}

void RemoveFocusListener(int id)
{
    auto& l = FocusListeners();
    // An unknown id removes nothing.
    l.erase(std::remove_if(l.begin(), l.end(), [id](const auto& p) { return p.first == id; }), l.end());
}

void NotifyFocusChange(TWinControl* focused)
{
    // A copy: a listener may remove itself.
    const auto listeners = FocusListeners();
    for (const auto& p : listeners)
        p.second(focused);
}

} // namespace orv::platform::ui
