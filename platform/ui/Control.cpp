/*
 * Implements the base visible control, whose Left/Top/Width/Height are the stored truth that its
 * owned QWidget is made to follow. SetBounds and the other setters update the fields first, then
 * push them to the widget through ApplyGeometry and report through WM_MOVE/WM_SIZE messages,
 * Resized/OnResize and the parent's Realign. A TWidgetBridge event filter on the widget turns Qt
 * mouse, key, focus, context-menu and geometry events into the control's Do* methods and
 * OnEnter/OnExit. Font and colour flow down the tree: a change on a TWinControl reaches each child
 * whose ParentFont or ParentColor flag is set, and editing a control's own font clears its
 * ParentFont. The file also builds the shared published type objects and the property table used
 * for streaming.
 */
#include "platform/ui/Control.h"
#include "platform/ui/ComponentReference.h"

#include "platform/component/PropAccess.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WinControl.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

using namespace orv::platform::component;

namespace orv::platform::ui {

// Turns the widget's events into the control's events and messages.
class TWidgetBridge : public QObject
{
public:
    // Keeps a plain pointer to the control. The control owns the bridge through m_bridge and
    // removes it as a filter before deleting its widget.
    explicit TWidgetBridge(TControl* control) : m_control(control) {}

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Only the control's own widget is handled. Returning false lets Qt deliver every other
        // object's events as usual.
        if (watched != m_control->Widget())
            return false;
        bool handled = false;
        // Handle runs inside Guarded. handled stays false unless Handle returns true, and in that
        // case the event still reaches the widget.
        Guarded([&] { handled = Handle(e); });
        return handled;
    }

private:
    // Returns true only for the events it consumes: a context menu while a popup menu is set, and
    // a key taken by a popup shortcut or by DoKeyDown. Mouse, focus and geometry events are
    // reported and then passed on.
    bool Handle(QEvent* e)
    {
        QWidget* w = m_control->Widget();
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(e);
            // Any button other than right or middle is reported as the left button.
            TMouseButton b = me->button() == Qt::RightButton ? mbRight
                             : me->button() == Qt::MiddleButton ? mbMiddle
                                                                 : mbLeft;
            TShiftState s = ShiftFromQt(me->modifiers(), me->buttons());
            // A widget-local position, rounded from Qt's floating-point position.
            QPoint p = me->position().toPoint();
            if (e->type() == QEvent::MouseButtonPress)
                m_control->DoMouseDown(b, s, p.x(), p.y());
            else
                m_control->DoMouseUp(b, s, p.x(), p.y());
            // The press is not consumed, so the widget still reacts to it itself.
            return false;
        }
        case QEvent::MouseButtonDblClick:
            m_control->DoDblClick();
            return false;
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(e);
            QPoint p = me->position().toPoint();
            m_control->DoMouseMove(ShiftFromQt(me->modifiers(), me->buttons()), p.x(), p.y());
            return false;
        }
        case QEvent::ContextMenu: {
            auto* ce = static_cast<QContextMenuEvent*>(e);
            // Without a popup menu the event goes on, leaving the widget free to show its own
            // menu.
            if (!m_control->PopupMenu())
                return false;
            // The request's screen position is handed on, and the event is consumed.
            m_control->DoContextPopup(ce->globalPos().x(), ce->globalPos().y());
            return true;
        }
        case QEvent::KeyPress: {
            auto* ke = static_cast<QKeyEvent*>(e);
            // vk is 0 for keys with no virtual code, and such keys skip both steps below.
            int vk = VirtualKeyFromQt(ke->key(), ke->modifiers());
            // The popup menus' shortcuts come first, as the menu promises them.
            if (vk && PopupMenuShortCut(m_control, vk, ShiftFromQt(ke->modifiers())))
                return true;
            // vk is passed by reference and a handler may change it. Only the return value decides
            // whether Qt sees the key.
            if (vk && m_control->DoKeyDown(vk, ShiftFromQt(ke->modifiers())))
                return true;
            return false;
        }
        case QEvent::FocusIn:
            // Only windowed controls report focus, and other controls ignore focus events.
            if (auto* wc = ObjectAs<TWinControl>(m_control)) {
                NotifyFocusChange(wc);
                // Entering happens once per stay: a window coming back to
                // the front gives the focus back without a new enter.
                if (!m_entered) {
                    m_entered = true;
                    wc->OnEnter(wc);
                }
            }
            return false;
        case QEvent::FocusOut:
            if (auto* wc = ObjectAs<TWinControl>(m_control)) {
                // Another window or a menu taking the focus for a while is
                // no exit; the focus moving to another control is.
                const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
                // m_entered pairs each OnExit with one earlier OnEnter. Example: a menu opening
                // gives a PopupFocusReason focus-out, which fires nothing, and the focus-in after
                // it fires nothing either.
                if (m_entered && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                    m_entered = false;
                    wc->OnExit(wc);
                }
            }
            return false;
        case QEvent::WindowActivate:
            // The window manager activates a window once it has framed it:
            // the first moment its frame is surely known.
            if (!w->isWindow())
                return false;
            // A window's activation is then handled like a move or resize of it.
            [[fallthrough]];
        case QEvent::Move:
        case QEvent::Resize:
            // Windows follow what the user does to them; where nobody can
            // (offscreen) the platform's late geometry reports are ignored,
            // and so are a hidden window's (unframed, it reports its
            // frame's place).
            if ((w->isWindow() && e->spontaneous() && w->isVisible() && !TDialogService::Unattended()) ||
                m_control->ExternallyPlaced()) {
                // For a window, geometry() excludes the frame, matching ApplyGeometry's rule that
                // Left and Top are where the client area starts.
                QRect g = w->geometry();
                m_control->WidgetGeometryChanged(g.x(), g.y(), g.width(), g.height());
            }
            return false;
        default:
            return false;
        }
    }

    TControl* m_control;
    // True between an OnEnter and its matching OnExit.
    bool m_entered = false;
};

// --- published types ---

const TTypeInfo* AlignType()
{
    // The type is built on the first call and kept, so every caller shares one object. The names
    // run in the same order as TAlign.
    static const TTypeInfo* t =
        NewEnumType("TAlign", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"});
    return t;
}

const TTypeInfo* AnchorsType()
{
    // The anchor set is built over its own enum type. Its names follow the order of the
    // TAnchorKind values.
    static const TTypeInfo* t =
        NewSetType("TAnchors", NewEnumType("TAnchorKind", {"akLeft", "akTop", "akRight", "akBottom"}));
    return t;
}

const TTypeInfo* MouseEventType()
{
    static const TTypeInfo* t = NewEventType<TMouseEvent>("TMouseEvent");
    return t;
}

const TTypeInfo* MouseMoveEventType()
{
    static const TTypeInfo* t = NewEventType<TMouseMoveEvent>("TMouseMoveEvent");
    return t;
}

const TTypeInfo* KeyEventType()
{
    static const TTypeInfo* t = NewEventType<TKeyEvent>("TKeyEvent");
    return t;
}

const TTypeInfo* KeyPressEventType()
{
    static const TTypeInfo* t = NewEventType<TKeyPressEvent>("TKeyPressEvent");
    return t;
}

ORV_IMPLEMENT_CLASS(TSizeConstraints, TPersistent)
ORV_IMPLEMENT_CLASS(TControl, TComponent)

void TSizeConstraints::DeclareProperties(TPropertyTable<TSizeConstraints>& p)
{
    // A 0 default means a limit that was never set is not written out.
    p.Integer("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight).Default(int64_t(0));
    p.Integer("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth).Default(int64_t(0));
    p.Integer("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight).Default(int64_t(0));
    p.Integer("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth).Default(int64_t(0));
}

// Max is applied before min, so min wins when the two conflict. Example: MinWidth 200, MaxWidth
// 100 turns a width of 150 into 100 and then into 200.
void TSizeConstraints::Apply(int& width, int& height) const
{
    if (m_maxWidth > 0)
        width = std::min(width, m_maxWidth);
    if (m_maxHeight > 0)
        height = std::min(height, m_maxHeight);
    width = std::max(width, m_minWidth);
    height = std::max(height, m_minHeight);
}

void TSizeConstraints::Assign(const TPersistent* source)
{
    // A source of any other class goes to the base Assign.
    auto* c = ObjectAs<TSizeConstraints>(source);
    if (!c) {
        TPersistent::Assign(source);
        return;
    }
    m_minWidth = c->m_minWidth;
    m_minHeight = c->m_minHeight;
    m_maxWidth = c->m_maxWidth;
    m_maxHeight = c->m_maxHeight;
    // All four fields change before a single Changed, so the owner re-applies its bounds only
    // once.
    Changed();
}

void TControl::DeclareProperties(TPropertyTable<TControl>& p)
{
    p.Integer("Left", &TControl::Left, &TControl::SetLeft);
    p.Integer("Top", &TControl::Top, &TControl::SetTop);
    p.Integer("Width", &TControl::Width, &TControl::SetWidth);
    p.Integer("Height", &TControl::Height, &TControl::SetHeight);
    // Values equal to the default are not stored.
    p.Enum("Align", AlignType(), &TControl::Align, &TControl::SetAlign).Default(int64_t(alNone));
    p.Set("Anchors", AnchorsType(), &TControl::Anchors, &TControl::SetAnchors).Default(int64_t(akDefault));
    p.Bool("Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
    p.Bool("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
    // Colour is stored only while it is not taken from the parent.
    p.Integer("Color", &TControl::Color, &TControl::SetColor, types::TColor())
        .Stored(TPropInfo::StoredFn([](const TObject& o) { return !static_cast<const TControl&>(o).ParentColor(); }));
    p.Bool("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(false);
    // The font is stored only while it is not inherited from the parent.
    p.Object("Font", [](const TControl& c) { return c.Font(); }, &TControl::SetFont)
        .NoDefault()
        .Stored(TPropInfo::StoredFn([](const TObject& o) { return !static_cast<const TControl&>(o).ParentFont(); }));
    p.Bool("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
    p.String("Hint", &TControl::Hint, &TControl::SetHint);
    p.Bool("ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Default(false);
    p.Object("Constraints", [](const TControl& c) { return c.Constraints(); }, &TControl::SetConstraints).NoDefault();
    p.Integer("Cursor", &TControl::Cursor, &TControl::SetCursor, types::TCursor()).Default(int64_t(crDefault));
    p.Object("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
    p.Event("OnClick", types::TNotifyEvent(), &TControl::OnClick);
    p.Event("OnDblClick", types::TNotifyEvent(), &TControl::OnDblClick);
    p.Event("OnResize", types::TNotifyEvent(), &TControl::OnResize);
    p.Event("OnMouseDown", MouseEventType(), &TControl::OnMouseDown);
    p.Event("OnMouseUp", MouseEventType(), &TControl::OnMouseUp);
    p.Event("OnMouseMove", MouseMoveEventType(), &TControl::OnMouseMove);
}

TControl::TControl(TComponent* owner)
    : TComponent(owner), m_font(std::make_unique<TFont>()), m_constraints(std::make_unique<TSizeConstraints>())
{
    // Any change of a limit re-sends the current bounds through SetBounds, so the new limit takes
    // effect at once.
    m_constraints->OnChange = [this] { SetBounds(m_left, m_top, m_width, m_height); };
    m_width = 0;
    m_height = 0;
    // Any direct edit of the font ends its inheritance from the parent. ParentFontChanged detaches
    // this handler while it copies the parent's font.
    m_font->OnChange = [this] {
        m_parentFont = false;
        FontChanged();
    };
}

// The control leaves its action and its parent before freeing the widget, so neither keeps a
// pointer to it. The filter comes off first, so the widget's last events no longer reach the
// control.
TControl::~TControl()
{
    Destroying();
    if (m_action)
        m_action->RemoveClient(this);
    SetParent(nullptr);
    if (m_widget) {
        m_widget->removeEventFilter(m_bridge.get());
        // deleteLater needs a running application, so without one the widget is deleted at once.
        // hide makes it vanish now even though deletion waits.
        if (m_freeWidgetLater && QCoreApplication::instance()) {
            m_widget->hide();
            m_widget->deleteLater();
        } else {
            delete m_widget;
        }
        m_widget = nullptr;
    }
}

// Each call creates a new bridge. Child widgets start hidden, and VisibleChanged shows them once a
// parent exists. Mouse tracking starts off, so OnMouseMove fires only while a button is held until
// SetTrackMouse.
void TControl::SetWidget(QWidget* widget)
{
    m_widget = widget;
    m_bridge = std::make_unique<TWidgetBridge>(this);
    widget->installEventFilter(m_bridge.get());
    widget->setMouseTracking(false);
    if (!widget->isWindow())
        widget->hide();
    ApplyFont();
}

// Setting the same parent does nothing, and setting itself throws. This method does not assign
// m_parent itself: it only asks the old parent to remove the control and the new one to insert it.
void TControl::SetParent(TWinControl* parent)
{
    if (parent == m_parent)
        return;
    if (parent == this)
        throw base::Exception("A control cannot have itself as its parent");
    if (m_parent)
        m_parent->RemoveControl(this);
    if (parent)
        parent->InsertControl(this);
}

TComponent* TControl::GetParentComponent() const
{
    return m_parent;
}

void TControl::SetParentComponent(TComponent* parent)
{
    // Parent components that are not TWinControl are silently ignored.
    if (auto* w = ObjectAs<TWinControl>(parent))
        SetParent(w);
}

void TControl::SetConstraints(TSizeConstraints* c)
{
    // The values are copied into the control's own constraints object, and the given object stays
    // with its caller.
    if (c && c != m_constraints.get())
        m_constraints->Assign(c);
}

// Constraints apply first, then negative sizes are clipped to 0. The anchor origin is refreshed
// even when nothing changed. Example: SetWidth(-5) with no limits stores 0. If the width was
// already 0, the method then returns early.
void TControl::SetBounds(int left, int top, int width, int height)
{
    m_constraints->Apply(width, height);
    width = std::max(0, width);
    height = std::max(0, height);
    bool moved = left != m_left || top != m_top;
    bool sized = width != m_width || height != m_height;
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    UpdateAnchorOrigin();
    if (!moved && !sized)
        return;
    ApplyGeometry();
    if (moved)
        Perform(WM_MOVE);
    if (sized) {
        Perform(WM_SIZE);
        Resized();
    }
    if (m_parent && (m_align != alNone || sized || moved))
        m_parent->Realign();
}

// Unlike SetBounds, this does not refresh the anchor origin or ask the parent to realign. The
// layout can therefore place children without recursing, and anchors keep measuring from the
// position set by hand.
void TControl::PlaceByLayout(const TRect& given)
{
    TRect r = given;
    int w = r.Width(), h = r.Height();
    m_constraints->Apply(w, h);
    r.Right = r.Left + w;
    r.Bottom = r.Top + h;
    bool moved = r.Left != m_left || r.Top != m_top;
    bool sized = r.Width() != m_width || r.Height() != m_height;
    if (!moved && !sized)
        return;
    m_left = r.Left;
    m_top = r.Top;
    m_width = r.Width();
    m_height = r.Height();
    ApplyGeometry();
    if (moved)
        Perform(WM_MOVE);
    if (sized) {
        Perform(WM_SIZE);
        Resized();
    }
}

void TControl::UpdateAnchorOrigin()
{
    // The origin records the bounds together with the parent's AlignRect size at this moment.
    // Anchors later keep their distances relative to these values.
    m_layout.Origin = BoundsRect();
    if (m_parent) {
        TRect r = m_parent->AlignRect();
        m_layout.OriginParentWidth = r.Width();
        m_layout.OriginParentHeight = r.Height();
    }
}

// The widget is already at this geometry, so nothing is pushed back and the parent is not
// realigned. Constraints limit only the stored size, not the widget's real one.
void TControl::WidgetGeometryChanged(int left, int top, int width, int height)
{
    m_constraints->Apply(width, height);
    bool moved = left != m_left || top != m_top;
    bool sized = width != m_width || height != m_height;
    if (!moved && !sized)
        return;
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    if (moved)
        Perform(WM_MOVE);
    if (sized) {
        Perform(WM_SIZE);
        Resized();
    }
}

void TControl::ApplyGeometry()
{
    // Controls placed by a Qt container keep the geometry Qt gives them.
    if (!m_widget || ExternallyPlaced())
        return;
    // A window's Left and Top are where its client area starts. Placed by
    // them (not by its frame's corner, which Qt converts with the frame it
    // knows, none before the window manager framed it or after it hid it),
    // the window manager keeps the client area there and draws the frame
    // around it: the window appears where it stays.
    m_widget->setGeometry(m_left, m_top, m_width, m_height);
}

// OnResize is suppressed while the control is loading or being destroyed.
void TControl::Resized()
{
    if (!HasState(csLoading | csDestroying))
        OnResize(this);
}

void TControl::SetAlign(TAlign align)
{
    if (align == m_align)
        return;
    m_align = align;
    // The layout item keeps its own copy, and the parent's Realign reads it.
    m_layout.Align = align;
    if (m_parent)
        m_parent->Realign();
}

void TControl::SetAnchors(TAnchors anchors)
{
    m_anchors = anchors;
    m_layout.Anchors = anchors;
    // The origin is captured again, so the anchors measure from the current position.
    UpdateAnchorOrigin();
}

void TControl::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    m_layout.Visible = visible;
    VisibleChanged();
    if (m_parent)
        m_parent->Realign();
}

void TControl::VisibleChanged()
{
    // A widget with no parent that is not a window stays hidden. The flag is still kept in
    // m_visible for later.
    if (m_widget && (m_parent || m_widget->isWindow()))
        m_widget->setVisible(m_visible);
}

// Walks up through the parents. A root control counts as showing only if its widget is a visible
// window.
bool TControl::Showing() const
{
    if (!m_visible)
        return false;
    if (m_parent)
        return m_parent->Showing();
    return m_widget && m_widget->isWindow() && m_widget->isVisible();
}

void TControl::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    EnabledChanged();
    Perform(CM_ENABLEDCHANGED);
}

void TControl::EnabledChanged()
{
    if (m_widget)
        m_widget->setEnabled(m_enabled);
}

// The text is compared through GetText, which a subclass may read from its widget. m_inSetText is
// set during TextChanged and is cleared even on an exception. CM_TEXTCHANGED is sent only when
// TextChanged succeeds.
void TControl::SetText(const std::string& text)
{
    if (text == GetText())
        return;
    m_text = text;
    m_inSetText = true;
    try {
        TextChanged();
    } catch (...) {
        m_inSetText = false;
        throw;
    }
    m_inSetText = false;
    Perform(CM_TEXTCHANGED);
}

void TControl::SetFont(TFont* font)
{
    if (font && font != m_font.get())
        m_font->Assign(*font);
}

void TControl::SetParentFont(bool v)
{
    // Turning the flag off keeps the current font as it is.
    m_parentFont = v;
    if (v)
        ParentFontChanged();
}

void TControl::ParentFontChanged()
{
    if (!m_parentFont || !m_parent)
        return;
    // The handler is detached during the copy, so Assign does not clear m_parentFont. The same
    // handler as in the constructor is then put back.
    m_font->OnChange = nullptr;
    m_font->Assign(*m_parent->Font());
    m_font->OnChange = [this] {
        m_parentFont = false;
        FontChanged();
    };
    FontChanged();
}

// Each child with ParentFont set copies this font and calls FontChanged in turn, so the change
// runs down the whole subtree.
void TControl::FontChanged()
{
    ApplyFont();
    if (auto* w = dynamic_cast<TWinControl*>(this))
        for (TControl* c : w->ControlList())
            c->ParentFontChanged();
}

void TControl::ApplyFont()
{
    if (!m_widget)
        return;
    m_widget->setFont(ToQFont(*m_font));
    QPalette pal = m_widget->palette();
    // System colours, marked by the clSystemColor bit, leave the palette untouched.
    if (!(m_font->Color() & clSystemColor)) {
        pal.setColor(QPalette::WindowText, ToQColor(m_font->Color()));
        pal.setColor(QPalette::Text, ToQColor(m_font->Color()));
        pal.setColor(QPalette::ButtonText, ToQColor(m_font->Color()));
        m_widget->setPalette(pal);
    }
}

void TControl::SetColor(TColor color)
{
    // Any SetColor ends colour inheritance, even with an unchanged value. ParentColorChanged
    // writes m_color directly, so the flag survives there.
    m_parentColor = false;
    if (color == m_color)
        return;
    m_color = color;
    ColorChanged();
}

void TControl::SetParentColor(bool v)
{
    m_parentColor = v;
    if (v)
        ParentColorChanged();
}

void TControl::ParentColorChanged()
{
    if (!m_parentColor || !m_parent)
        return;
    m_color = m_parent->Color();
    ColorChanged();
}

void TControl::ColorChanged()
{
    ApplyColor();
    if (auto* w = dynamic_cast<TWinControl*>(this))
        for (TControl* c : w->ControlList())
            c->ParentColorChanged();
}

void TControl::ApplyColor()
{
    if (!m_widget)
        return;
    QPalette pal = m_widget->palette();
    pal.setColor(QPalette::Window, ToQColor(m_color));
    pal.setColor(QPalette::Base, ToQColor(m_color));
    m_widget->setPalette(pal);
    // Without auto-fill the widget would not paint its Window colour.
    m_widget->setAutoFillBackground(true);
}

void TControl::SetHint(const std::string& hint)
{
    m_hint = hint;
    // The tooltip shows only the part before '|', while m_hint keeps the whole string. Example:
    // "Save|Saves the file" shows "Save".
    if (m_widget)
        m_widget->setToolTip(QStr(hint.substr(0, hint.find('|'))));
}

void TControl::SetCursor(TCursor cursor)
{
    m_cursor = cursor;
    if (!m_widget)
        return;
    switch (cursor) {
    case crHourGlass:
    case crSQLWait: m_widget->setCursor(Qt::WaitCursor); break;
    case crIBeam: m_widget->setCursor(Qt::IBeamCursor); break;
    case crCross: m_widget->setCursor(Qt::CrossCursor); break;
    case crSizeWE: m_widget->setCursor(Qt::SizeHorCursor); break;
    case crSizeNS: m_widget->setCursor(Qt::SizeVerCursor); break;
    case crSizeNWSE: m_widget->setCursor(Qt::SizeFDiagCursor); break;
    case crSizeNESW: m_widget->setCursor(Qt::SizeBDiagCursor); break;
    case crHSplit: m_widget->setCursor(Qt::SplitHCursor); break;
    case crHandPoint: m_widget->setCursor(Qt::PointingHandCursor); break;
    case crDrag: m_widget->setCursor(Qt::DragMoveCursor); break;
    case crHelp: m_widget->setCursor(Qt::WhatsThisCursor); break;
    default:
        // Other identities, such as crDefault, crArrow and the program's own cursors, are looked
        // up in Screen's images. Without an image the widget falls back to its inherited cursor.
        if (const QCursor* own = Screen().CursorImage(cursor))
            m_widget->setCursor(*own);
        else
            m_widget->unsetCursor();
        break;
    }
}

void TControl::SetMouseCapture(bool capture)
{
    if (!m_widget || capture == MouseCaptured())
        return;
    if (capture)
        m_widget->grabMouse(m_widget->cursor());
    else
        m_widget->releaseMouse();
}

bool TControl::MouseCaptured() const
{
    return m_widget && QWidget::mouseGrabber() == m_widget;
}

void TControl::SetTrackMouse(bool track)
{
    if (m_widget)
        m_widget->setMouseTracking(track);
}

void TControl::SetFloating(bool floating)
{
    if (floating == m_floating || !m_widget)
        return;
    m_floating = floating;
    // setParent hides a widget, so its visibility is noted here and restored afterwards.
    const bool shown = m_widget->isVisible();
    if (floating) {
        // As a top-level tool window, the widget takes Left and Top as screen coordinates.
        QWidget* over = m_parent ? m_parent->Widget()->window() : nullptr;
        // Shown without being framed or activated, as a drop-down is.
        m_widget->setParent(over, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                      Qt::WindowDoesNotAcceptFocus);
        m_widget->setAttribute(Qt::WA_ShowWithoutActivating);
    } else {
        // When the control stops floating, the widget goes back into the parent's client widget,
        // or has no parent.
        m_widget->setParent(m_parent ? m_parent->ClientWidget() : nullptr);
    }
    ApplyGeometry();
    m_widget->setVisible(shown && m_visible);
}

void TControl::SetPopupMenu(TPopupMenu* menu)
{
    SetComponentReference(this, m_popupMenu, menu);
}

void TControl::SetAction(TAction* action)
{
    // ActionChanged runs only when Link reports true.
    if (TAction::Link(this, m_action, action))
        ActionChanged();
}

void TControl::ActionChanged()
{
    if (!m_action)
        return;
    // The action's values are pushed through the normal setters, so messages and realignment
    // follow as they would for a manual change.
    SetCaption(m_action->Caption());
    SetEnabled(m_action->Enabled());
    SetVisible(m_action->Visible());
    SetHint(m_action->Hint());
}

void TControl::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // Only removals matter: references to a removed menu or action are cleared so they cannot
    // dangle.
    if (operation != opRemove)
        return;
    if (component == m_popupMenu)
        m_popupMenu = nullptr;
    if (component == m_action)
        m_action = nullptr;
}

TCustomForm* TControl::ParentForm() const
{
    const TControl* c = this;
    // Walks up to the root control, and the result is nullptr when that root is not a form.
    while (c->m_parent)
        c = c->m_parent;
    return ObjectAs<TCustomForm>(const_cast<TControl*>(c));
}

TPoint TControl::ClientToScreen(TPoint p) const
{
    if (!m_widget)
        return p;
    QPoint q = m_widget->mapToGlobal(QPoint(p.X, p.Y));
    return {q.x(), q.y()};
}

TPoint TControl::ScreenToClient(TPoint p) const
{
    if (!m_widget)
        return p;
    QPoint q = m_widget->mapFromGlobal(QPoint(p.X, p.Y));
    return {q.x(), q.y()};
}

void TControl::Click()
{
    // An OnClick handler takes precedence, and the action executes only when no handler is
    // assigned.
    if (OnClick.Assigned())
        OnClick(this);
    else if (m_action)
        m_action->Execute();
}

void TControl::Repaint()
{
    if (m_widget)
        m_widget->repaint();
}

void TControl::Invalidate()
{
    if (m_widget)
        m_widget->update();
}

void TControl::BringToFront()
{
    if (m_widget)
        m_widget->raise();
}

void TControl::SendToBack()
{
    if (m_widget)
        m_widget->lower();
}

void TControl::Loaded()
{
    TComponent::Loaded();
    // A control read with ParentFont or ParentColor set takes its parent's values once loading
    // ends. The anchor origin is then captured from the bounds as loaded.
    if (m_parentFont)
        ParentFontChanged();
    if (m_parentColor)
        ParentColorChanged();
    UpdateAnchorOrigin();
}

// Messages that nothing handled are dropped.
void TControl::DefaultHandler(TMessage&) {}

void TControl::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    OnMouseDown(this, button, shift, x, y);
}

void TControl::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    OnMouseUp(this, button, shift, x, y);
}

void TControl::DoMouseMove(TShiftState shift, int x, int y)
{
    OnMouseMove(this, shift, x, y);
}

void TControl::DoDblClick()
{
    OnDblClick(this);
}

void TControl::DoContextPopup(int x, int y)
{
    if (m_popupMenu) {
        // The menu records this control as the one it was opened for before it is shown.
        m_popupMenu->SetPopupComponent(this);
        m_popupMenu->Popup(x, y);
    }
}

} // namespace orv::platform::ui
