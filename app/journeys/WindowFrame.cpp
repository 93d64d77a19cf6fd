/*
 * Locates and clicks the window manager's title-bar buttons through the X server's made input, and
 * waits on what the screen shows: a window drawn, placed or closed. FrameButtonAt derives each
 * button's point from the gap between a window's frame and its client area, plus the theme's fixed
 * padding. ClickFrameButton and ClickCloseOfWaitingWindow feed that point to the driver's
 * ToWindowManager. Each waiting helper holds its window in a QPointer, so a window freed during
 * the wait ends the wait instead of being read after it is gone.
 */
#include "app/journeys/WindowFrame.h"

#include "app/journeys/JourneyDriver.h"
#include "app/journeys/XInput.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

// Last: Xlib's macros clash with Qt's names.
#include <X11/Xlib.h>

namespace orv::app::journeys {

namespace {

// The journeys' theme: the frame's border, and the space around the title
// bar's text and between its buttons.
constexpr int Border = 1;
constexpr int PaddingX = 4;
constexpr int PaddingY = 3;

} // namespace

QPoint FrameButtonAt(const QWidget* window, TFrameButton button)
{
    const QRect frame = window->frameGeometry();
    // The title bar's height is the client area's top less the frame's top and its top border: a
    // frame top of 100 and a client top of 125 give 24.
    const int title = window->geometry().top() - frame.top() - Border;
    // The square button in that example is 24 - 6 - 2 = 16 pixels.
    const int size = title - 2 * PaddingY - 2;
    const int step = size + 2 + PaddingX + 1;
    const int fromRight = button == TFrameButton::Close ? 0 : button == TFrameButton::Maximize ? 1 : 2;
    // In that example the centres lie 23 pixels apart: close at right - 15, maximize at right -
    // 38, iconify at right - 61, all at y = 100 + 1 + 12 = 113.
    const int x = frame.right() - Border - (PaddingX + 1) - (size + 2) / 2 - fromRight * step;
    return {x, frame.top() + Border + title / 2};
}

bool ClickFrameButton(TDriver& driver, QWidget* window, TFrameButton button)
{
    // The click is made only after activation succeeds, since an inactive window may lie under
    // another.
    if (!window || !driver.Activate(window))
        return false;
    return driver.ToWindowManager(window, "clicking its frame's button", [&](TXInput& input) {
        input.MoveTo(FrameButtonAt(window, button));
        input.Button(1, true);
        input.Button(1, false);
    });
}

namespace {

// Counts the close events that reach a window.
class TCloseCounter : public QObject
{
public:
    explicit TCloseCounter(QWidget* window) { window->installEventFilter(this); }
    int Count() const { return m_count; }
    bool eventFilter(QObject*, QEvent* e) override
    {
        // It counts without consuming: returning false lets the close go on to the window.
        m_count += e->type() == QEvent::Close;
        return false;
    }

private:
    int m_count = 0;
};

} // namespace

bool ClickCloseOfWaitingWindow(TDriver& driver, QWidget* waiting, QWidget* over)
{
    QPointer<QWidget> held(waiting);
    QPointer<QWidget> heldOver(over);
    bool covered = false;
    const auto drag = [&](TXInput& input) {
        const QPoint close = FrameButtonAt(held, TFrameButton::Close);
        // Only a window over the close button's point is dragged; otherwise the lambda sends
        // nothing.
        covered = heldOver->frameGeometry().contains(close);
        if (!covered)
            return;
        const QRect frame = heldOver->frameGeometry();
        const QPoint bar(frame.center().x(), (frame.top() + heldOver->geometry().top()) / 2);
        // The press is mid-way along the other window's title bar, and the drag moves its top to
        // 60 pixels below the close button's point, in four equal steps.
        const int down = close.y() - frame.top() + 60;
        input.MoveTo(bar);
        input.Button(1, true);
        for (int step = 1; step <= 4; ++step)
            input.MoveTo(bar + QPoint(0, down * step / 4));
        input.Button(1, false);
    };
    if (!driver.ToWindowManager(over, "dragging the window off the waiting window's title bar", drag) || !held ||
        !heldOver)
        return false;
    // After a drag, the click waits until the moved window's frame no longer holds the close
    // button's point.
    if (covered && !driver.WaitUntil(
                       [&] {
                           return !held || !heldOver ||
                                  !heldOver->frameGeometry().contains(FrameButtonAt(held, TFrameButton::Close));
                       },
                       "the window dragged off the waiting window's title bar"))
        return false;
    // The counter is in place before the click, so the close event cannot pass unseen.
    auto* counter = new TCloseCounter(waiting);
    counter->setParent(waiting);
    // Nothing may change on the screen: the close itself is waited for.
    const bool reached = driver.ToWindowManager(waiting, "clicking the waiting window's close button",
                                                [&](TXInput& input) {
                                                    input.MoveTo(FrameButtonAt(held, TFrameButton::Close));
                                                    input.Button(1, true);
                                                    input.Button(1, false);
                                                }) &&
                         driver.WaitUntil([&] { return !held || counter->Count() > 0; },
                                          "the close to reach the waiting window");
    // A window freed by the close took the counter with it as its child; only a living window
    // leaves it to be deleted here.
    if (held)
        delete counter;
    return reached;
}

bool WaitDrawn(TDriver& driver, QWidget* target, QPoint at, const std::string& what)
{
    QPointer<QWidget> held(target);
    // A target freed during the wait ends it, and the final check on held then gives false.
    return driver.WaitUntil(
        [&] {
            if (!held)
                return true;
            // The widget under the point must be the target or one of its children; another window
            // over the point keeps the wait going.
            QWidget* hit = QApplication::widgetAt(held->mapToGlobal(at));
            return hit && (hit == held || held->isAncestorOf(hit));
        },
        what + " drawn on the screen") &&
           held;
}

bool WaitPlaced(TDriver& driver, QWidget* window, const std::string& what)
{
    // A connection of its own, for the whole run.
    static Display* display = XOpenDisplay(nullptr);
    QPointer<QWidget> held(window);
    // Without a connection of its own the check is skipped, and any given window passes.
    if (!display || !window)
        return window != nullptr;
    return driver.WaitUntil(
        [&] {
            if (!held)
                return true;
            int x = 0, y = 0;
            ::Window child = 0;
            // This is the X server's position of the window's origin on the root; a failed query
            // is retried by the wait.
            if (!XTranslateCoordinates(display, held->winId(), DefaultRootWindow(display), 0, 0, &x, &y, &child))
                return false;
            return QPoint(x, y) == held->mapToGlobal(QPoint(0, 0));
        },
        what + " where the program put it") &&
           held;
}

bool CloseBy(TDriver& driver, QWidget* window, const QString& caption, const std::string& what)
{
    QPointer<QWidget> held(window);
    if (!(caption.isEmpty() ? driver.CloseWindow(window) : driver.ClickButton(window, caption)))
        return false;
    // Freed or merely hidden both count as closed.
    return driver.WaitUntil([&] { return !held || !held->isVisible(); }, what + " to close");
}

} // namespace orv::app::journeys
