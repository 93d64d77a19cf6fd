#pragma once

#include "platform/ui/Graphics.h"
#include "platform/ui/Types.h"

#include <string>
#include <vector>

class QPainter;
class QPaintDevice;
class QImage;

namespace orv::platform::ui {

class TGraphic;

// An area made of rectangles, for clipping and hit tests.
class TRegion
{
public:
    enum TCombineMode { rgnAnd, rgnOr, rgnXor, rgnDiff, rgnCopy };

    TRegion() = default;
    explicit TRegion(const TRect& rect);
    static TRegion Ellipse(const TRect& rect);

    bool Empty() const { return m_rects.empty(); }
    bool Contains(int x, int y) const;
    TRect BoundsRect() const;
    const std::vector<TRect>& Rects() const { return m_rects; }
    // this := this <mode> other
    void Combine(const TRegion& other, TCombineMode mode);
    void Offset(int dx, int dy);

private:
    std::vector<TRect> m_rects; // disjoint
};

// Drawing surface over a bitmap or a control being painted. Coordinates are
// pixels; Right and Bottom of rectangles are exclusive, as in window drawing.
class TCanvas
{
public:
    TCanvas();
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen& Pen() { return m_pen; }
    TBrush& Brush() { return m_brush; }
    TFont& Font() { return m_font; }

    TPoint PenPos() const { return m_penPos; }
    void MoveTo(int x, int y) { m_penPos = {x, y}; }
    // Draws from the pen position to (x, y), the end point excluded.
    void LineTo(int x, int y);
    void Polyline(const std::vector<TPoint>& points);
    void Polygon(const std::vector<TPoint>& points);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void RoundRect(int x1, int y1, int x2, int y2, int rx, int ry);
    void Ellipse(int x1, int y1, int x2, int y2);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    // With the brush only.
    void FillRect(const TRect& r);
    void FrameRect(const TRect& r);
    void FillRegion(const TRegion& region);

    // (x, y) is the top left of the text; the background is filled with the
    // brush unless the brush is clear.
    void TextOut(int x, int y, const std::string& text);
    // Text clipped to r.
    void TextRect(const TRect& r, int x, int y, const std::string& text);
    int TextWidth(const std::string& text);
    int TextHeight(const std::string& text);
    TPoint TextExtent(const std::string& text);

    void Draw(int x, int y, const TGraphic& graphic);
    void StretchDraw(const TRect& r, const TGraphic& graphic);
    // Copies part of another canvas that draws on a bitmap.
    void CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect);

    TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);

    // Drawing is limited to the region until the clip is removed.
    void SetClipRegion(const TRegion& region);
    void RemoveClip();
    bool HasClip() const { return m_hasClip; }
    TRect ClipRect() const;

    // Platform side: a canvas draws either on an image of its own bitmap or
    // through a painter lent for the duration of a paint event.
    void AttachImage(QImage* image);
    void AttachPainter(QPainter* painter, const TRect& bounds);
    void Detach();
    QImage* Image() const { return m_image; }

private:
    template <class F> void Paint(F&& draw, bool usePen, bool useBrush);

    TPen m_pen;
    TBrush m_brush;
    TFont m_font;
    TPoint m_penPos;
    TRegion m_clip;
    bool m_hasClip = false;
    QImage* m_image = nullptr;
    QPainter* m_painter = nullptr;
    TRect m_bounds;
};

} // namespace orv::platform::ui
