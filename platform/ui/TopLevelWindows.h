#pragma once

// Top-level windows that are not forms (the print preview, the help) are
// listed here, so that the program's list of open windows can offer them
// beside its forms. Each is known by a number for as long as it exists.

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace orv::platform::ui {

enum class TTopLevelChange { Shown, Hidden, Renamed };

// Watches window until it is freed: its showing, hiding (closing, freeing)
// and new titles are told to the listener.
void TrackTopLevelWindow(QWidget* window);
// The one listener; empty to stop listening.
void SetTopLevelWindowListener(std::function<void(int window, TTopLevelChange change)> listener);
// The watched windows on screen, in the order they were first watched.
std::vector<int> ShownTopLevelWindows();
// The title of a watched window, empty once it is gone.
std::string TopLevelWindowTitle(int window);
// Brings a watched window back from minimized and to the front.
void RestoreTopLevelWindow(int window);
// Minimizes a watched window on screen that has a minimize button; false
// for one without.
bool MinimizeTopLevelWindow(int window);
// When a watched window was last activated (0: never), in the order that
// ActivationStamp hands out.
unsigned long TopLevelWindowActivatedAt(int window);

// The next number of the program's activations: forms and watched windows
// take one each time they become the active window.
unsigned long ActivationStamp();
// The window system shows a minimize button in the window's title bar.
bool WindowHasMinimizeButton(const QWidget* window);

} // namespace orv::platform::ui
