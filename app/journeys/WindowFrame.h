#pragma once

#include <QPoint>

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

} // namespace orv::app::journeys
