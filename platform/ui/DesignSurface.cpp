/*
 * Installs one application-wide event filter that catches mouse, key and context-menu events aimed
 * at a root control's client widget or at any widget inside it, converts mouse positions to root
 * client coordinates and hands each event to a sink, whose return value decides whether the widget
 * still gets it. Two click-through layer widgets are made: one is lowered under the controls and
 * one is raised over them, and they paint through the sink's background and overlay calls on a
 * canvas attached to their painter. The constructor saves the client's focus policy, then turns on
 * mouse tracking and strong focus; the destructor restores these, pops any override cursor and
 * deletes both layers.
 */
#include "platform/ui/DesignSurface.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/WinControl.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace orv::platform::ui {

namespace {

// A layer over or under the root's controls that the mouse passes through.
class TDesignLayer : public QWidget
{
public:
    // The layer starts at the parent's full rect and ignores the mouse, so clicks fall through to
    // the controls and so reach the filter; the filter re-fits it whenever the client is resized.
    TDesignLayer(QWidget* parent, std::function<void(TCanvas&, const TRect&)> paint)
        : QWidget(parent), m_paint(std::move(paint))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(parent->rect());
        show();
    }

protected:
    // Each paint attaches a fresh canvas to this painter, spanning the layer's own size, and
    // detaches it once the sink's paint call has run.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        TCanvas canvas;
        TRect client = Rect(0, 0, width(), height());
        canvas.AttachPainter(&painter, client);
        Guarded([&] { m_paint(canvas, client); });
        canvas.Detach();
    }

private:
    std::function<void(TCanvas&, const TRect&)> m_paint;
};

// Any button other than right or middle, side buttons included, is reported as left.
TMouseButton ButtonOf(const QMouseEvent* e)
{
    return e->button() == Qt::RightButton ? mbRight : e->button() == Qt::MiddleButton ? mbMiddle : mbLeft;
}

} // namespace

// The application hook: the message hook and the subclassed window
// procedure of a desktop designer become one filter on the application.
struct TDesignSurface::Impl : public QObject
{
    TDesignSurface* owner = nullptr;
    IDesignSurfaceSink* sink = nullptr;
    QPointer<QWidget> client;
    QPointer<TDesignLayer> under;
    QPointer<TDesignLayer> over;
    TCursor hover = crDefault;
    Qt::FocusPolicy focusPolicy = Qt::NoFocus;

    // True for the client itself or any widget nested under it; a non-widget object, or a client
    // already destroyed, gives false.
    bool Inside(QObject* o) const
    {
        auto* w = qobject_cast<QWidget*>(o);
        return w && client && (w == client || client->isAncestorOf(w));
    }

    // The static_cast holds because eventFilter only dispatches after Inside confirmed a widget;
    // e.g. a press at (5,5) in a child placed at (40,20) in the client gives (45,25).
    TPoint RootPoint(QObject* o, const QMouseEvent* e) const
    {
        auto* w = static_cast<QWidget*>(o);
        QPoint p = w->mapTo(client.data(), e->position().toPoint());
        return {p.x(), p.y()};
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (!client)
            return false;
        // Resize is handled before the type switch because it is not one of the forwarded types,
        // and it returns false so the client still handles it.
        if (watched == client && e->type() == QEvent::Resize) {
            if (under)
                under->setGeometry(client->rect());
            if (over)
                over->setGeometry(client->rect());
            return false;
        }
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::ContextMenu:
            break;
        default:
            return false;
        }
        if (!Inside(watched))
            return false;
        bool consumed = false;
        // consumed starts false, so the event goes on to its widget unless Dispatch returned true.
        Guarded([&] { consumed = Dispatch(watched, e); });
        return consumed;
    }

    bool Dispatch(QObject* watched, QEvent* e)
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(e);
            // The press never reaches the control, so the keys come to the root.
            client->setFocus(Qt::MouseFocusReason);
            return sink->DesignMouseDown(ButtonOf(me), ShiftFromQt(me->modifiers(), me->buttons()),
                                         RootPoint(watched, me));
        }
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(e);
            return sink->DesignMouseUp(ButtonOf(me), ShiftFromQt(me->modifiers(), me->buttons()),
                                       RootPoint(watched, me));
        }
        case QEvent::MouseButtonDblClick:
            // A double click reaches the sink with its button only, with no position or shift
            // state.
            return sink->DesignDblClick(ButtonOf(static_cast<QMouseEvent*>(e)));
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(e);
            return sink->DesignMouseMove(ShiftFromQt(me->modifiers(), me->buttons()), RootPoint(watched, me));
        }
        case QEvent::KeyPress: {
            auto* ke = static_cast<QKeyEvent*>(e);
            // Keys without a virtual-key equivalent map to 0 and pass to the widget without
            // reaching the sink.
            int vk = VirtualKeyFromQt(ke->key());
            return vk && sink->DesignKeyDown(vk, ShiftFromQt(ke->modifiers()));
        }
        case QEvent::ContextMenu:
            // The designer's own right-button handling replaces the controls' menus.
            return true;
        default:
            return false;
        }
    }
};

TDesignSurface::TDesignSurface(TWinControl* root, IDesignSurfaceSink* sink)
    : m_root(root), m_impl(std::make_unique<Impl>())
{
    m_impl->owner = this;
    m_impl->sink = sink;
    m_impl->client = root->ClientWidget();
    // The background layer sits under the controls, the overlay over them;
    // neither is a control, so the root's control list never sees them.
    m_impl->under = new TDesignLayer(m_impl->client, [sink](TCanvas& c, const TRect& r) {
        sink->DesignPaintBackground(c, r);
    });
    m_impl->under->lower();
    m_impl->over = new TDesignLayer(m_impl->client, [sink](TCanvas& c, const TRect& r) {
        sink->DesignPaintOverlay(c, r);
    });
    m_impl->over->raise();
    qApp->installEventFilter(m_impl.get());
    m_impl->client->setMouseTracking(true);
    // Saved before the next line overwrites it, so the destructor can put the root's own policy
    // back.
    m_impl->focusPolicy = m_impl->client->focusPolicy();
    m_impl->client->setFocusPolicy(Qt::StrongFocus);
    m_impl->client->setFocus();
}

TDesignSurface::~TDesignSurface()
{
    // With no application instance left, none of the Qt calls below are made.
    if (!QCoreApplication::instance())
        return;
    // Pops the override cursor this surface pushed, if one is pushed.
    SetHoverCursor(crDefault);
    qApp->removeEventFilter(m_impl.get());
    // A layer already destroyed along with its client leaves its QPointer null, and deleting null
    // does nothing.
    delete m_impl->under.data();
    delete m_impl->over.data();
    if (m_impl->client) {
        m_impl->client->setFocusPolicy(m_impl->focusPolicy);
        m_impl->client->setMouseTracking(false);
        m_impl->client->update();
    }
}

void TDesignSurface::UpdateOverlay()
{
    if (!m_impl->over)
        return;
    // Raising it again puts it above controls created after the constructor ran.
    m_impl->over->raise();
    m_impl->over->update();
}

void TDesignSurface::UpdateBackground()
{
    if (m_impl->under) {
        m_impl->under->lower();
        m_impl->under->update();
    }
}

// At most one override cursor is pushed at a time: switching from crSizeWE to crSizeNS pops the
// horizontal cursor and then pushes the vertical one, and crDefault only pops.
void TDesignSurface::SetHoverCursor(TCursor cursor)
{
    if (cursor == m_impl->hover)
        return;
    if (m_impl->hover != crDefault)
        QGuiApplication::restoreOverrideCursor();
    m_impl->hover = cursor;
    if (cursor == crDefault)
        return;
    // The diagonal identities -8 and -6 as designs store them.
    Qt::CursorShape shape = cursor == crSizeWE   ? Qt::SizeHorCursor
                            : cursor == crSizeNS ? Qt::SizeVerCursor
                            : cursor == -8       ? Qt::SizeFDiagCursor
                            : cursor == -6       ? Qt::SizeBDiagCursor
                                                 : Qt::ArrowCursor;
    // Cursor values other than the four listed fall back to the arrow.
    QGuiApplication::setOverrideCursor(QCursor(shape));
}

TPoint TDesignSurface::RootScreenOrigin() const
{
    // Gives (0,0) once the client widget is gone.
    if (!m_impl->client)
        return {0, 0};
    QPoint p = m_impl->client->mapToGlobal(QPoint(0, 0));
    return {p.x(), p.y()};
}

} // namespace orv::platform::ui
