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

} // namespace orv::platform::ui
