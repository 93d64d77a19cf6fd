#pragma once

#include <QPoint>
#include <QString>

#include <string>

class QWidget;

namespace orv::app::journeys {

class TDriver;

// The buttons of the title bar the window manager draws around a window
// (the journeys' openbox: icon, title, minimize, maximize, close).
enum class TFrameButton
{
    Iconify,
    Maximize,
    Close
};

// Where the button is drawn on the screen, from the frame's size: the
// window manager's buttons are squares as high as its title's text, at the
// right end of the title bar.
QPoint FrameButtonAt(const QWidget* window, TFrameButton button);

// A left click on the button, made by the X server as a person's click:
// it goes to the window manager, not to the program. The window is brought
// to the front first, so that nothing covers its title bar.
bool ClickFrameButton(TDriver& driver, QWidget* window, TFrameButton button);

// The window manager's close button of a window that waits for another (it
// cannot be made the active window first): the X server's click on it, as
// a person's, and the wait until the close reached the program. The window
// over it is dragged aside by its title bar first.
bool ClickCloseOfWaitingWindow(TDriver& driver, QWidget* waiting, QWidget* over);

// Waits until the point of target is drawn on the screen by target: a
// window just shown, moved or uncovered reaches the X server a moment after
// the program has placed it.
bool WaitDrawn(TDriver& driver, QWidget* target, QPoint at, const std::string& what);

// Waits until the X server has the window where the program believes it
// is: a window the program moves right after showing it (to fit it below
// the main strip) is clicked at its new place only then.
bool WaitPlaced(TDriver& driver, QWidget* window, const std::string& what);

// A window that its closing frees: the button with the caption clicked (or
// Alt+F4 when the caption is empty), then the wait until it is gone; the
// window is held so that its freeing while the click is handled is seen.
bool CloseBy(TDriver& driver, QWidget* window, const QString& caption, const std::string& what);

} // namespace orv::app::journeys
