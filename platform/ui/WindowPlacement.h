#pragma once
// Where the program's windows may go on the screen.

#include "platform/ui/Types.h"

#include <string>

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

// Windows that come up without a place of their own go down and right
// from the last one shown, by this much.
constexpr int CascadeStep = 24;

// Where a window with no place of its own goes (the corner of its client
// rectangle bounds, the frame's widths as in FitInArea): step down and
// right of last, the window shown before it, or at the area's corner when
// there is none or the window would run off the area's bottom or right.
TPoint CascadePoint(const TRect& bounds, const TRect* last, const TRect& area, const TRect& frame, int step);

// Notes window as the last one of the cascade shown: the next window with
// no place of its own goes down and right from it.
void NoteCascaded(QWidget* window);
// The window the next one with no place of its own goes from: the last one
// noted that is still shown in its normal state, other than self; nullptr
// when there is none.
const QWidget* LastCascaded(const QWidget* self);
// The next place of the cascade for window, whose client rectangle is
// bounds now.
TPoint NextCascadePoint(const QWidget* window, const TRect& bounds);

// The widths of the frame the window system draws around a window: the
// window's own once it has been shown, else those last seen on another.
TRect WindowFrame(const QWidget* window);

// The width a window needs for the window system to show its whole
// caption in the title bar, beside the bar's icon and buttons.
int TitleFitWidth(const std::string& caption);

// A top-level window of the platform's own, before it shows: one never
// placed goes to the next place of the cascade; kept inside its work area.
void FitWindowToScreen(QWidget* window);

} // namespace orv::platform::ui
