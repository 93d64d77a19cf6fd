#pragma once

#include "platform/ui/Control.h"

#include <memory>

namespace orv::platform::ui {

class TCanvas;

// What a design surface hands on: the mouse and keys meant for the designed
// root or any control inside it, in the root's client coordinates, and the
// two paint passes (under the controls and over them).
class IDesignSurfaceSink
{
public:
    // True when the sink consumed the event (the control never sees it).
    virtual bool DesignMouseDown(TMouseButton button, TShiftState shift, TPoint rootPoint) = 0;
    virtual bool DesignMouseMove(TShiftState shift, TPoint rootPoint) = 0;
    virtual bool DesignMouseUp(TMouseButton button, TShiftState shift, TPoint rootPoint) = 0;
    virtual bool DesignDblClick(TMouseButton button) = 0;
    virtual bool DesignKeyDown(int key, TShiftState shift) = 0;
    // Under every control: the root's background (the design grid).
    virtual void DesignPaintBackground(TCanvas& canvas, const TRect& client) = 0;
    // Over every control: handles, selection marks, drag feedback.
    virtual void DesignPaintOverlay(TCanvas& canvas, const TRect& client) = 0;

protected:
    ~IDesignSurfaceSink() = default;
};

// Turns a live root control into a design surface while it exists: an
// application-wide event filter takes the events of the root's widget and
// every widget inside it, and two click-through layers paint under and over
// the controls. Destroying it gives the root back untouched.
class TDesignSurface
{
public:
    TDesignSurface(TWinControl* root, IDesignSurfaceSink* sink);
    ~TDesignSurface();
    TDesignSurface(const TDesignSurface&) = delete;
    TDesignSurface& operator=(const TDesignSurface&) = delete;

    TWinControl* Root() const { return m_root; }
    // Repaints the overlay and keeps it above controls added meanwhile.
    void UpdateOverlay();
    void UpdateBackground();
    // The root's client area in screen coordinates.
    TPoint RootScreenOrigin() const;
    // The mouse cursor while over the surface (handles show sizing
    // cursors); crDefault gives the controls' own back.
    void SetHoverCursor(TCursor cursor);

private:
    struct Impl;
    TWinControl* m_root;
    std::unique_ptr<Impl> m_impl;
};

} // namespace orv::platform::ui
