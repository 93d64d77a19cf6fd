// A form's placing, showing, hiding, window state and activation.
#include "platform/ui/Form.h"

#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TopLevelWindows.h"
#include "platform/ui/WindowPlacement.h"

#include <QWidget>
#include <QWindow>
#include <exception>

namespace orv::platform::ui {

namespace {

bool Centred(TPosition position)
{
    return position == poScreenCenter || position == poDesktopCenter || position == poMainFormCenter ||
           position == poOwnerFormCenter;
}

// A showing that fails on the way still leaves its window on the screen,
// as the form says it is visible.
class TMapOnError
{
public:
    explicit TMapOnError(QWidget* window) : m_window(window), m_errors(std::uncaught_exceptions()) {}
    ~TMapOnError()
    {
        if (std::uncaught_exceptions() > m_errors)
            m_window->show();
    }
    TMapOnError(const TMapOnError&) = delete;
    TMapOnError& operator=(const TMapOnError&) = delete;

private:
    QWidget* m_window;
    int m_errors;
};

// The offscreen platform cannot raise windows and says so each time.
void RaiseWindow(QWidget* w)
{
    if (!TDialogService::Unattended())
        w->raise();
    w->activateWindow();
}

} // namespace

TWindowState TCustomForm::WindowState() const
{
    return m_windowState;
}

void TCustomForm::SetWindowState(TWindowState v)
{
    if (v == m_windowState)
        return;
    if (m_windowState == wsNormal)
        m_normalBounds = BoundsRect();
    m_windowState = v;
    if (!Widget()->isVisible())
        return;
    switch (v) {
    case wsMaximized: Widget()->showMaximized(); break;
    case wsMinimized: Widget()->showMinimized(); break;
    case wsNormal:
        Widget()->showNormal();
        SetBounds(m_normalBounds.Left, m_normalBounds.Top, m_normalBounds.Width(), m_normalBounds.Height());
        break;
    }
}

void TCustomForm::WindowStateChanged()
{
    const Qt::WindowStates state = Widget()->windowState();
    const TWindowState now = state.testFlag(Qt::WindowMinimized)   ? wsMinimized
                             : state.testFlag(Qt::WindowMaximized) ? wsMaximized
                                                                   : wsNormal;
    if (now == m_windowState)
        return;
    if (m_windowState == wsNormal)
        m_normalBounds = BoundsRect();
    m_windowState = now;
}

TRect TCustomForm::NormalBounds() const
{
    return m_windowState == wsNormal ? BoundsRect() : m_normalBounds;
}

void TCustomForm::ApplyPosition()
{
    TRect area = Bounds(0, 0, Screen().Width(), Screen().Height());
    TCustomForm* over = nullptr;
    if (m_position == poMainFormCenter)
        over = Application().MainForm();
    else if (m_position == poOwnerFormCenter)
        over = ObjectAs<TCustomForm>(Owner());
    if (over && over != this)
        area = over->BoundsRect();
    else if (!Centred(m_position) && m_position != poDefaultSizeOnly && Left() == 0 && Top() == 0 &&
             PlacedOverParent()) {
        // A dialog without a place of its own stands over the window it
        // was opened from (the screen's middle when that is the strip).
        TCustomForm* parent = Screen().ActiveForm();
        if (parent && parent != this && parent->Visible() && parent != Application().MainForm())
            area = parent->BoundsRect();
    } else if (!Centred(m_position)) {
        // Still at the corner where every window is made: the next place
        // of the cascade (a placement the window keeps is applied later,
        // when it shows).
        if (m_position != poDefaultSizeOnly && Left() == 0 && Top() == 0 && Application().MainForm() != this)
            Cascade();
        return;
    }
    SetBounds(area.Left + (area.Width() - Width()) / 2, area.Top + (area.Height() - Height()) / 2, Width(), Height());
}

void TCustomForm::Cascade()
{
    const TPoint at = NextCascadePoint(Widget(), BoundsRect());
    SetBounds(at.X, at.Y, Width(), Height());
}

void TCustomForm::SetVisible(bool visible)
{
    if (visible == Visible()) {
        if (visible)
            RaiseWindow(Widget());
        return;
    }
    if (visible) {
        m_typed = false;
        if (!m_shownOnce) {
            m_shownOnce = true;
            m_fitWhenFramed = true;
            CreateWnd();
            ApplyPosition();
        }
        // Centred boxes and the main strip keep places of their own: the
        // cascade goes on from the other windows.
        if (!Centred(m_position) && Application().MainForm() != this && !PlacedOverParent())
            NoteCascaded(Widget());
        // The window appears once it is placed: what its showing places (a
        // placement it keeps, the fit to the screen) moves no window the
        // user already sees. The main window keeps no placement and appears
        // fitted at once: its showing starts the program, which takes a
        // while and is to be seen coming up.
        if (m_windowState == wsNormal)
            KeepOnScreen();
        m_mapDeferred = Application().MainForm() != this;
        TControl::SetVisible(true);
        m_mapDeferred = false;
        {
            const TMapOnError map(Widget());
            DoShow();
            if (m_windowState == wsNormal)
                KeepOnScreen();
            LayoutFrame();
            Realign();
        }
        switch (m_windowState) {
        case wsMaximized: Widget()->showMaximized(); break;
        case wsMinimized: Widget()->showMinimized(); break;
        default: Widget()->show(); break;
        }
        RaiseWindow(Widget());
        // The window system may activate later or not at all (offscreen):
        // the form that is shown becomes the active one now.
        if (Enabled())
            Screen().SetActiveForm(this);
        if (m_activeControl && m_activeControl->CanFocus())
            m_activeControl->SetFocus();
    } else {
        const bool wasActive = Screen().ActiveForm() == this || Widget()->isActiveWindow();
        TControl::SetVisible(false);
        if (Screen().ActiveForm() == this)
            Screen().SetActiveForm(nullptr);
        DoHide();
        if (wasActive)
            ActivateNext();
    }
}

void TCustomForm::ActivateNext()
{
    // The window below takes the keys, so that the program's keys (the
    // main strip's shortcuts) keep working after a window goes; the window
    // system may pick none, or one of another program.
    if (Application().Terminated() || Screen().ActiveForm())
        return;
    for (TCustomForm* f : Screen().FormList())
        if (f != this && f->Visible() && f->Enabled() && f->Widget()->isVisible() && !f->Widget()->isMinimized()) {
            f->Widget()->activateWindow();
            Screen().SetActiveForm(f);
            return;
        }
}

void TCustomForm::VisibleChanged()
{
    if (!m_mapDeferred)
        TWinControl::VisibleChanged();
}

void TCustomForm::KeepOnScreen()
{
    // The window system cuts a caption wider than the title bar.
    if (m_borderStyle != bsNone && Width() < TitleFitWidth(m_text))
        SetWidth(TitleFitWidth(m_text));
    const TRect bounds = BoundsRect();
    const TRect fitted = FitInArea(bounds, WorkArea(bounds, this), WindowFrame(Widget()));
    if (!(fitted == bounds))
        SetBounds(fitted.Left, fitted.Top, fitted.Width(), fitted.Height());
}

void TCustomForm::Show()
{
    SetVisible(true);
    BringToFront();
}

void TCustomForm::SetInputModal(bool v)
{
    const bool ended = m_inputModal && !v;
    m_inputModal = v;
    Widget()->setWindowModality(v ? Qt::ApplicationModal : Qt::NonModal);
    if (ended)
        Application().WaitEnded();
}

void TCustomForm::SetTransientFor(TCustomForm* parent)
{
    if (parent == this)
        parent = nullptr;
    if (!parent && !Widget()->windowHandle())
        return;
    // The native windows exist from here on, as the window system's link
    // is between them.
    Widget()->winId();
    QWindow* own = Widget()->windowHandle();
    QWindow* above = nullptr;
    if (parent) {
        parent->Widget()->winId();
        above = parent->Widget()->windowHandle();
    }
    if (own && own->transientParent() != above)
        own->setTransientParent(above);
}

void TCustomForm::ShowRestored()
{
    // One that waits for another is not brought over it: that one comes.
    if (Visible() && BringUpWaitedFor())
        return;
    // Back to the state it had before it was minimized, as the window
    // system's own restore does: the window keeps its maximized flag
    // beside the minimized one.
    if (WindowState() == wsMinimized)
        SetWindowState(Widget()->windowState().testFlag(Qt::WindowMaximized) ? wsMaximized : wsNormal);
    Show();
}

void TCustomForm::BringToFront()
{
    if (!Widget()->isVisible())
        return;
    RaiseWindow(Widget());
    if (Enabled())
        Screen().SetActiveForm(this);
}

void TCustomForm::DoShow()
{
    OnShow(this);
}

void TCustomForm::DoHide()
{
    OnHide(this);
}

void TCustomForm::Activate()
{
    m_active = true;
    m_activatedAt = ActivationStamp();
    OnActivate(this);
}

void TCustomForm::Deactivate()
{
    m_active = false;
    OnDeactivate(this);
}

} // namespace orv::platform::ui
