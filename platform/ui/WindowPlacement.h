#pragma once
// Where the program's windows may go on the screen.

#include "platform/ui/Types.h"

class QWidget;

namespace orv::platform::ui {

class TCustomForm;

// The area a window may take on the screen that holds the middle of near:
// that screen's available area, below the application's main window when
// the main window (not self) is a strip across the top of it.
TRect WorkArea(const TRect& near, const TCustomForm* self = nullptr);

// bounds (the window's client rectangle) moved, and shrunk where it must,
// so that the window with its frame (the frame's widths as Left, Top,
// Right, Bottom) lies inside area.
TRect FitInArea(const TRect& bounds, const TRect& area, const TRect& frame);

// Where a window with no place of its own goes (the corner of its client
// rectangle bounds, the frame's widths as in FitInArea): step down and
// right of last, the window shown before it, or at the area's corner when
// there is none or the window would run off the area's bottom or right.
TPoint CascadePoint(const TRect& bounds, const TRect* last, const TRect& area, const TRect& frame, int step);

// The widths of the frame the window system draws around a window: the
// window's own once it has been shown, else those last seen on another.
TRect WindowFrame(const QWidget* window);

// A top-level window of the platform's own kept inside its work area.
void FitWindowToScreen(QWidget* window);

} // namespace orv::platform::ui
