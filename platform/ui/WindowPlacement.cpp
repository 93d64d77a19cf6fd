/*
 * Places top-level windows on the screen. WorkArea finds the usable rectangle of a screen,
 * WindowFrame measures frame widths and caches them, CascadePoint steps a window without a place
 * of its own down and right from the last one shown, and FitInArea pulls bounds inside the area.
 * FitWindowToScreen chains these before a window shows, then records the window in the cascade
 * list for the next one. Two function-local statics hold the shared state: the last frame measured
 * and the guarded cascade list.
 */
#include "platform/ui/WindowPlacement.h"

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/QtBridge.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace orv::platform::ui {

namespace {

// Frames are alike for every window of one window system; a window not yet
// shown has none of its own to measure.
TRect& LastFrame()
{
    // All zero until some shown window's frame differs from its geometry.
    static TRect frame{0, 0, 0, 0};
    return frame;
}

// The windows of the cascade in the order they were shown, the last one
// last; windows that went are dropped on the way.
std::vector<QPointer<QWidget>>& Cascaded()
{
    // QPointer goes null when its window is deleted, so stale entries can be recognised.
    static std::vector<QPointer<QWidget>> windows;
    return windows;
}

QScreen* ScreenOf(const TRect& near)
{
    // The rectangle's middle picks the screen; when the middle is on no screen, the primary screen
    // is used.
    const QPoint middle(near.Left + near.Width() / 2, near.Top + near.Height() / 2);
    QScreen* screen = QGuiApplication::screenAt(middle);
    return screen ? screen : QGuiApplication::primaryScreen();
}

} // namespace

TRect WorkArea(const TRect& near, const TCustomForm* self)
{
    QScreen* screen = ScreenOf(near);
    // With no screen at all, the window's own rectangle serves as its area.
    if (!screen)
        return near;
    TRect area = FromQRect(screen->availableGeometry());
    TCustomForm* main = Application().MainForm();
    if (!main || main == self || !main->Visible() || main->WindowState() == wsMinimized)
        return area;
    // Called to refresh the cached frame from the main window; the result is not needed here.
    WindowFrame(main->Widget());
    const QRect strip = main->Widget()->frameGeometry();
    // For example, a 1920x1080 area and a main frame of 1920x100 at the top pass the test: it is
    // at least half as wide and under a third as tall. QRect bottom is 99, so area.Top becomes
    // 100.
    const bool acrossTheTop = strip.width() >= area.Width() / 2 && strip.height() < area.Height() / 3 &&
                              strip.top() <= area.Top + strip.height() && strip.bottom() >= area.Top;
    if (acrossTheTop)
        area.Top = std::max(area.Top, strip.bottom() + 1);
    return area;
}

TRect FitInArea(const TRect& bounds, const TRect& area, const TRect& frame)
{
    // The outer size is capped at the area's size.
    const int outerWidth = std::min(bounds.Width() + frame.Left + frame.Right, area.Width());
    const int outerHeight = std::min(bounds.Height() + frame.Top + frame.Bottom, area.Height());
    // For example, Left 1900 and Width 200, with a frame of 8 on each side, in an area 0..1920:
    // outerWidth is 216, the outer left clamps from 1892 to 1704, and the client left becomes
    // 1712.
    const int left = std::clamp(bounds.Left - frame.Left, area.Left, area.Right - outerWidth);
    const int top = std::clamp(bounds.Top - frame.Top, area.Top, area.Bottom - outerHeight);
    // The client size is the outer size minus the frame, never below zero.
    return Bounds(left + frame.Left, top + frame.Top, std::max(0, outerWidth - frame.Left - frame.Right),
                  std::max(0, outerHeight - frame.Top - frame.Bottom));
}

TPoint CascadePoint(const TRect& bounds, const TRect* last, const TRect& area, const TRect& frame, int step)
{
    const TPoint corner{area.Left + frame.Left, area.Top + frame.Top};
    if (!last)
        return corner;
    const TPoint at{last->Left + step, last->Top + step};
    // Falls back to the corner when the stepped window would cross the area's right or bottom
    // edge.
    if (at.X + bounds.Width() + frame.Right > area.Right || at.Y + bounds.Height() + frame.Bottom > area.Bottom)
        return corner;
    return at;
}

void NoteCascaded(QWidget* window)
{
    std::vector<QPointer<QWidget>>& windows = Cascaded();
    // Drops deleted windows and any earlier entry for this window, so the window moves to the end
    // of the list.
    std::erase_if(windows, [window](const QPointer<QWidget>& w) { return !w || w == window; });
    windows.emplace_back(window);
}

const QWidget* LastCascaded(const QWidget* self)
{
    for (auto it = Cascaded().rbegin(); it != Cascaded().rend(); ++it) {
        const QWidget* w = *it;
        // Minimized and maximized windows are skipped; stepping from them would not give a visible
        // cascade.
        if (w && w != self && w->isVisible() && !(w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
            return w;
    }
    return nullptr;
}

TPoint NextCascadePoint(const QWidget* window, const TRect& bounds)
{
    const QWidget* last = LastCascaded(window);
    const TRect lastBounds = last ? FromQRect(last->geometry()) : TRect{};
    return CascadePoint(bounds, last ? &lastBounds : nullptr, WorkArea(bounds), WindowFrame(window), CascadeStep);
}

TRect WindowFrame(const QWidget* window)
{
    if (window && window->isVisible()) {
        const QRect outer = window->frameGeometry();
        const QRect inner = window->geometry();
        // Equal rectangles mean the window system has drawn no frame yet, so the cache is kept.
        if (outer != inner)
            LastFrame() = {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                           outer.bottom() - inner.bottom()};
    }
    return LastFrame();
}

void FitWindowToScreen(QWidget* window)
{
    const TRect now = FromQRect(window->geometry());
    TRect bounds = now;
    // Qt sets WA_Moved once a window's position has been set explicitly.
    const bool placed = window->testAttribute(Qt::WA_Moved);
    if (!placed) {
        const TPoint at = NextCascadePoint(window, bounds);
        bounds = Bounds(at.X, at.Y, bounds.Width(), bounds.Height());
    }
    // A window given its place keeps it: the window manager puts it
    // elsewhere only when the window has none.
    const TRect fitted = FitInArea(bounds, WorkArea(bounds), WindowFrame(window));
    // A window with its own place that already fits is left untouched.
    if (!placed || !(fitted == now))
        window->setGeometry(ToQRect(fitted));
    NoteCascaded(window);
}

int TitleFitWidth(const std::string& caption)
{
    if (caption.empty())
        return 0;
    // The title is drawn bold; its bar holds an icon and three buttons of
    // about the bar's height each, with a margin at either end.
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    // For example, a font height of 16 gives a bar of 26, so the width is the caption text plus
    // 104 plus 24.
    const int bar = metrics.height() + 10;
    return metrics.horizontalAdvance(QStr(caption)) + 4 * bar + 24;
}

} // namespace orv::platform::ui
