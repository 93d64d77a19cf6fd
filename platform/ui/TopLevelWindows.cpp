/*
 * Tracks top-level Qt windows under small integer ids and reports their showing, hiding, renaming
 * and destruction to one listener. TrackTopLevelWindow gives out the next id, stores a guarded
 * pointer, and attaches an event filter owned by the window that also records activation stamps.
 * The query and command functions look windows up by id, so a destroyed window simply reads as
 * absent.
 */
#include "platform/ui/TopLevelWindows.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <map>

namespace orv::platform::ui {

namespace {

struct TWatched
{
    // A QPointer turns null when its widget is destroyed, so a lookup never hands out a deleted
    // window.
    std::map<int, QPointer<QWidget>> windows;
    // A larger stamp means a later activation; a window that was never activated has no entry.
    std::map<int, unsigned long> activatedAt;
    std::function<void(int, TTopLevelChange)> listener;
    // Ids start at 1 and are never reused.
    int next = 1;
};

TWatched& Watched()
{
    static TWatched watched;
    return watched;
}

void Tell(int window, TTopLevelChange change)
{
    if (Watched().listener)
        Watched().listener(window, change);
}

class TWatcher : public QObject
{
public:
    // Parented to the window, so the filter is deleted along with it.
    TWatcher(QWidget* window, int id) : QObject(window), m_id(id) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* window = static_cast<QWidget*>(watched);
        switch (e->type()) {
        case QEvent::Show:
            // The window system may report a showing late, after the close.
            if (window->isVisible())
                Tell(m_id, TTopLevelChange::Shown);
            break;
        case QEvent::Hide:
            // Minimizing hides the window on screen yet leaves it open.
            if (!window->isVisible())
                Tell(m_id, TTopLevelChange::Hidden);
            break;
        case QEvent::WindowActivate:
            // An activation is recorded but not reported to the listener.
            Watched().activatedAt[m_id] = ActivationStamp();
            break;
        case QEvent::WindowTitleChange:
            Tell(m_id, TTopLevelChange::Renamed);
            break;
        default:
            break;
        }
        // Every event passes on; the filter only watches.
        return false;
    }

private:
    int m_id;
};

QWidget* Find(int window)
{
    auto it = Watched().windows.find(window);
    return it == Watched().windows.end() ? nullptr : it->second.data();
}

} // namespace

void TrackTopLevelWindow(QWidget* window)
{
    const int id = Watched().next++;
    Watched().windows[id] = window;
    window->installEventFilter(new TWatcher(window, id));
    QObject::connect(window, &QObject::destroyed, [id] {
        Watched().windows.erase(id);
        Watched().activatedAt.erase(id);
        // A destroyed window is reported as Hidden even if it was hidden already, so the listener
        // can hear Hidden twice for one window.
        Tell(id, TTopLevelChange::Hidden);
    });
}

void SetTopLevelWindowListener(std::function<void(int, TTopLevelChange)> listener)
{
    Watched().listener = std::move(listener);
}

std::vector<int> ShownTopLevelWindows()
{
    std::vector<int> shown;
    for (const auto& [id, window] : Watched().windows)
        if (window && window->isVisible())
            shown.push_back(id);
    return shown;
}

std::string TopLevelWindowTitle(int window)
{
    QWidget* w = Find(window);
    return w ? w->windowTitle().toStdString() : std::string();
}

void RestoreTopLevelWindow(int window)
{
    QWidget* w = Find(window);
    // A window that is not visible stays closed; restoring never opens it.
    if (!w || !w->isVisible())
        return;
    // Clears only the minimized bit, so a maximized or full-screen state is kept.
    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    w->raise();
    w->activateWindow();
}

bool MinimizeTopLevelWindow(int window)
{
    QWidget* w = Find(window);
    // Returns false without acting when the window is gone, hidden, or has no minimize button.
    if (!w || !w->isVisible() || !WindowHasMinimizeButton(w))
        return false;
    w->showMinimized();
    return true;
}

unsigned long TopLevelWindowActivatedAt(int window)
{
    auto it = Watched().activatedAt.find(window);
    // 0 when the window was never activated; this is below every stamp, because stamps start at 1.
    return it == Watched().activatedAt.end() ? 0 : it->second;
}

unsigned long ActivationStamp()
{
    // One counter for the whole process, shared by every caller.
    static unsigned long last = 0;
    return ++last;
}

bool WindowHasMinimizeButton(const QWidget* window)
{
    const Qt::WindowFlags flags = window->windowFlags();
    // Dialogs and tool windows get no minimize button from the window
    // system; a window that lists its buttons has it only when listed.
    if ((flags & Qt::WindowType_Mask) != Qt::Window)
        return false;
    return !flags.testFlag(Qt::CustomizeWindowHint) || flags.testFlag(Qt::WindowMinimizeButtonHint);
}

} // namespace orv::platform::ui
