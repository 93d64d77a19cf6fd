#pragma once

#include "platform/ui/WinControl.h"

namespace orv::platform::ui {

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TBorderStyle { bsNoBorder, bsSingleBorder };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// A plain container with optional bevels and a centred caption.
class TPanel : public TWinControl
{
    ORV_CLASS(TPanel, TWinControl)

public:
    explicit TPanel(component::TComponent* owner);

    TBevelCut BevelInner() const { return m_bevelInner; }
    void SetBevelInner(TBevelCut v);
    TBevelCut BevelOuter() const { return m_bevelOuter; }
    void SetBevelOuter(TBevelCut v);
    int BevelWidth() const { return m_bevelWidth; }
    void SetBevelWidth(int v);
    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int v);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment v);

    TRect AlignRect() const override;

protected:
    void TextChanged() override;

private:
    TBevelCut m_bevelInner = bvNone;
    TBevelCut m_bevelOuter = bvRaised;
    int m_bevelWidth = 1;
    int m_borderWidth = 0;
    TAlignment m_alignment = taCenter;
};

// A framed group with a caption.
class TGroupBox : public TWinControl
{
    ORV_CLASS(TGroupBox, TWinControl)

public:
    explicit TGroupBox(component::TComponent* owner);
    TRect AlignRect() const override;

protected:
    void TextChanged() override;
};

// A container that scrolls when its children reach beyond it.
class TScrollBox : public TWinControl
{
    ORV_CLASS(TScrollBox, TWinControl)

public:
    explicit TScrollBox(component::TComponent* owner);
    TRect AlignRect() const override;
    QWidget* ClientWidget() const override;
    void ScrollInView(TControl* control);
    // Positions of the scroll bars: how far the contents are scrolled.
    int HorzPosition() const;
    int VertPosition() const;
    void SetHorzPosition(int v);
    void SetVertPosition(int v);
    // Pixels one notch of the mouse wheel moves the contents up or down
    // (wheel down: further on); 0 leaves the platform's own step.
    int WheelStep() const { return m_wheelStep; }
    void SetWheelStep(int pixels) { m_wheelStep = pixels; }
    // Scrolls as a wheel turned by angle (120 a notch) over the box does;
    // false when the box leaves the wheel to the platform.
    bool Wheel(int angle);
    // The extent the scroll bars reach at least (0: only what the children
    // cover), so that room can be left beside and below them.
    int HorzRange() const { return m_horzRange; }
    int VertRange() const { return m_vertRange; }
    void SetRange(int horz, int vert);
    // The width a vertical scroll bar takes from the view, and whether a
    // horizontal one may show (contents that follow the view's width).
    int VertBarWidth() const;
    void SetHorzBarShown(bool shown);

protected:
    void AfterRealign() override;

private:
    QWidget* m_inner;
    int m_wheelStep = 0;
    int m_wheelRest = 0;
    int m_horzRange = 0, m_vertRange = 0;
};

// A bar between aligned controls that resizes the control before it.
class TSplitter : public TControl
{
    ORV_CLASS(TSplitter, TControl)

public:
    explicit TSplitter(component::TComponent* owner);

    int MinSize() const { return m_minSize; }
    void SetMinSize(int v) { m_minSize = v; }
    // The aligned control this splitter resizes, nullptr when none.
    TControl* FindControl() const;
    // Moves the splitter by delta pixels (as a drag does).
    void MoveBy(int delta);

    component::TNotifyEvent OnMoved;

protected:
    void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoMouseMove(TShiftState shift, int x, int y) override;
    void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    int m_minSize = 30;
    bool m_dragging = false;
    TPoint m_start;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TControl
{
    ORV_CLASS(TBevel, TControl)

public:
    explicit TBevel(component::TComponent* owner);
    TBevelShape Shape() const { return m_shape; }
    void SetShape(TBevelShape v);
    TBevelStyle Style() const { return m_style; }
    void SetStyle(TBevelStyle v);

private:
    TBevelShape m_shape = bsBox;
    TBevelStyle m_style = bsLowered;
};

const component::TTypeInfo* AlignmentType();

} // namespace orv::platform::ui
