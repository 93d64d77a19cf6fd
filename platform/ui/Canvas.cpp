/*
 * Draws onto either a QImage (a bitmap's pixels) or a painter lent for painting, never both at
 * once, since AttachImage and AttachPainter each clear the other. Every drawing call goes through
 * Paint. Paint opens a painter when none is lent, sets the pen, brush, font, clip and, on images
 * only, the pen's raster mode, runs the drawing and restores the painter's state. TRegion is a
 * list of rectangles: it uses QRegion for shapes and set operations, and plain loops for hit tests
 * and offsets.
 */
#include "platform/ui/Canvas.h"

#include "platform/ui/Bitmap.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/QtBridge.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

namespace orv::platform::ui {

namespace {

QRegion ToQRegion(const TRegion& r)
{
    QRegion q;
    for (const auto& rect : r.Rects())
        q += ToQRect(rect);
    return q;
}

// The result is the set of rectangles Qt splits the region into, not the rectangles that were
// added.
std::vector<TRect> FromQRegion(const QRegion& q)
{
    std::vector<TRect> rects;
    for (const QRect& r : q)
        rects.push_back(FromQRect(r));
    return rects;
}

// Raster operations apply only when drawing on an image (see Paint). pmCopy and any mode not
// listed draw as plain source-over.
QPainter::CompositionMode ToCompositionMode(TPenMode mode)
{
    switch (mode) {
    case pmXor: return QPainter::RasterOp_SourceXorDestination;
    case pmNot: return QPainter::RasterOp_NotDestination;
    case pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
    case pmMerge: return QPainter::RasterOp_SourceOrDestination;
    case pmMask: return QPainter::RasterOp_SourceAndDestination;
    case pmNotCopy: return QPainter::RasterOp_NotSource;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

Qt::BrushStyle ToQBrushStyle(TBrushStyle s)
{
    switch (s) {
    case bsClear: return Qt::NoBrush;
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::FDiagPattern;
    case bsBDiagonal: return Qt::BDiagPattern;
    case bsCross: return Qt::CrossPattern;
    case bsDiagCross: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
    }
}

QPen ToQPen(const TPen& p)
{
    // psClear draws no outline, and a width below 1 still draws 1 pixel. Styles not listed draw
    // solid. Miter joins and flat caps stop lines at their end points.
    if (p.Style() == psClear)
        return QPen(Qt::NoPen);
    QPen pen(ToQColor(p.Color()));
    pen.setWidth(std::max(1, p.Width()));
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::FlatCap);
    switch (p.Style()) {
    case psDash: pen.setStyle(Qt::DashLine); break;
    case psDot: pen.setStyle(Qt::DotLine); break;
    case psDashDot: pen.setStyle(Qt::DashDotLine); break;
    case psDashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
    default: pen.setStyle(Qt::SolidLine); break;
    }
    return pen;
}

QBrush ToQBrush(const TBrush& b)
{
    // A brush bitmap that has pixels wins over Style, even over bsClear.
    if (b.Bitmap() && b.Bitmap()->Pixels())
        return QBrush(*b.Bitmap()->Pixels());
    if (b.Style() == bsClear)
        return QBrush(Qt::NoBrush);
    return QBrush(ToQColor(b.Color()), ToQBrushStyle(b.Style()));
}

} // namespace

// --- TRegion ---

TRegion::TRegion(const TRect& rect)
{
    // An empty or inverted rectangle gives an empty region.
    if (rect.Width() > 0 && rect.Height() > 0)
        m_rects.push_back(rect);
}

TRegion TRegion::Ellipse(const TRect& rect)
{
    TRegion r;
    r.m_rects = FromQRegion(QRegion(ToQRect(rect), QRegion::Ellipse));
    return r;
}

bool TRegion::Contains(int x, int y) const
{
    // Right and Bottom are exclusive: {0,0,10,10} contains (9,9) but not (10,9).
    for (const auto& r : m_rects)
        if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom)
            return true;
    return false;
}

TRect TRegion::BoundsRect() const
{
    return FromQRect(ToQRegion(*this).boundingRect());
}

void TRegion::Combine(const TRegion& other, TCombineMode mode)
{
    // Every combine round-trips through QRegion, so m_rects ends as Qt's rectangle set. rgnCopy
    // simply takes the other region.
    QRegion a = ToQRegion(*this), b = ToQRegion(other);
    switch (mode) {
    case rgnAnd: a &= b; break;
    case rgnOr: a |= b; break;
    case rgnXor: a ^= b; break;
    case rgnDiff: a -= b; break;
    case rgnCopy: a = b; break;
    }
    m_rects = FromQRegion(a);
}

void TRegion::Offset(int dx, int dy)
{
    for (auto& r : m_rects)
        r = {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

// --- TCanvas ---

TCanvas::TCanvas() = default;
TCanvas::~TCanvas() = default;

void TCanvas::AttachImage(QImage* image)
{
    m_image = image;
    m_painter = nullptr;
    // m_bounds is what ClipRect returns while no clip is set.
    m_bounds = image ? Bounds(0, 0, image->width(), image->height()) : TRect{};
}

void TCanvas::AttachPainter(QPainter* painter, const TRect& bounds)
{
    m_painter = painter;
    m_image = nullptr;
    m_bounds = bounds;
}

void TCanvas::Detach()
{
    m_painter = nullptr;
    // m_bounds is kept. With nothing attached, each drawing call returns at once in Paint.
    m_image = nullptr;
}

template <class F> void TCanvas::Paint(F&& draw, bool usePen, bool useBrush)
{
    // A lent painter is used as it is. Otherwise a painter is opened on the image for this one
    // call and closed by the unique_ptr. With a missing or null image, nothing is drawn.
    std::unique_ptr<QPainter> own;
    QPainter* p = m_painter;
    if (!p) {
        if (!m_image || m_image->isNull())
            return;
        own = std::make_unique<QPainter>(m_image);
        p = own.get();
    }
    // save and restore hand a lent painter back with the pen, brush, font, clip and mode it had.
    p->save();
    // Antialiasing is off so that shapes land on whole pixels, which the exclusive-or modes and
    // the one-pixel adjustments below depend on.
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setPen(usePen ? ToQPen(m_pen) : QPen(Qt::NoPen));
    p->setBrush(useBrush ? ToQBrush(m_brush) : QBrush(Qt::NoBrush));
    p->setFont(ToQFont(m_font));
    if (m_image)
        p->setCompositionMode(ToCompositionMode(m_pen.Mode()));
    if (m_hasClip)
        p->setClipRegion(ToQRegion(m_clip));
    draw(*p);
    p->restore();
}

void TCanvas::LineTo(int x, int y)
{
    TPoint from = m_penPos;
    // This is Bresenham's line. From (0,0) to (3,1): err starts at 2, giving the points (0,0),
    // (1,0) and (2,1). The loop stops at (3,1) without plotting it, yet the pen position still
    // moves there.
    if (m_pen.Width() <= 1 && m_pen.Style() == psSolid) {
        // A thin line leaves out its end point, so joined segments drawn in
        // exclusive-or mode do not cancel each other at the joints.
        QPolygon points;
        int dx = std::abs(x - from.X), sx = from.X < x ? 1 : -1;
        int dy = -std::abs(y - from.Y), sy = from.Y < y ? 1 : -1;
        int err = dx + dy, cx = from.X, cy = from.Y;
        while (cx != x || cy != y) {
            points << QPoint(cx, cy);
            int e2 = 2 * err;
            if (e2 >= dy) { err += dy; cx += sx; }
            if (e2 <= dx) { err += dx; cy += sy; }
        }
        Paint([&](QPainter& p) { p.drawPoints(points); }, true, false);
    } else {
        // Wide or styled lines use Qt's own line, which includes the end point.
        Paint([&](QPainter& p) { p.drawLine(from.X, from.Y, x, y); }, true, false);
    }
    m_penPos = {x, y};
}

void TCanvas::Polyline(const std::vector<TPoint>& points)
{
    QPolygon poly;
    for (const auto& pt : points)
        poly << QPoint(pt.X, pt.Y);
    Paint([&](QPainter& p) { p.drawPolyline(poly); }, true, false);
}

void TCanvas::Polygon(const std::vector<TPoint>& points)
{
    QPolygon poly;
    for (const auto& pt : points)
        poly << QPoint(pt.X, pt.Y);
    Paint([&](QPainter& p) { p.drawPolygon(poly); }, true, true);
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    // Rectangle, like FrameRect, draws nothing for an empty or inverted rectangle.
    if (x2 <= x1 || y2 <= y1)
        return;
    Paint(
        [&](QPainter& p) {
            // With no pen, the whole area from x1 to x2-1 is filled with the brush.
            if (m_pen.Style() == psClear) {
                p.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), p.brush());
                return;
            }
            // The size shrinks by one because an aliased Qt outline covers w+1 pixels, so x1=0,
            // x2=10 outlines columns 0 through 9.
            p.drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
        },
        true, true);
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int rx, int ry)
{
    // rx and ry are halved into Qt's corner radii (rx=8 gives 4). The box shrinks by one as in
    // Rectangle.
    Paint([&](QPainter& p) { p.drawRoundedRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1), rx / 2.0, ry / 2.0); }, true,
          true);
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    Paint([&](QPainter& p) { p.drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1)); }, true, true);
}

void TCanvas::FillRect(const TRect& r)
{
    // Only the brush is used, and the full rectangle is covered with no outline.
    Paint([&](QPainter& p) { p.fillRect(ToQRect(r), p.brush()); }, false, true);
}

void TCanvas::FrameRect(const TRect& r)
{
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    Paint(
        [&](QPainter& p) {
            // The frame is four one-pixel strips in the brush, not the pen. For {0,0,10,5} they
            // are rows 0 and 4 and columns 0 and 9.
            QBrush b = p.brush();
            p.fillRect(QRect(r.Left, r.Top, r.Width(), 1), b);
            p.fillRect(QRect(r.Left, r.Bottom - 1, r.Width(), 1), b);
            p.fillRect(QRect(r.Left, r.Top, 1, r.Height()), b);
            p.fillRect(QRect(r.Right - 1, r.Top, 1, r.Height()), b);
        },
        false, true);
}

void TCanvas::FillRegion(const TRegion& region)
{
    Paint(
        [&](QPainter& p) {
            for (const auto& r : region.Rects())
                p.fillRect(ToQRect(r), p.brush());
        },
        false, true);
}

void TCanvas::TextOut(int x, int y, const std::string& text)
{
    QString s = QStr(text);
    Paint(
        [&](QPainter& p) {
            QFontMetrics fm(p.font());
            // Unless the brush is clear, the text's box (its advance by the font's line height) is
            // filled first. The text itself is drawn in the font colour, with y as its top edge:
            // the baseline sits at y plus the ascent.
            if (m_brush.Style() != bsClear)
                p.fillRect(QRect(x, y, fm.horizontalAdvance(s), fm.height()), p.brush());
            p.setPen(ToQColor(m_font.Color()));
            p.drawText(x, y + fm.ascent(), s);
        },
        false, true);
    // The pen position moves to the end of the text on the same row.
    m_penPos = {x + TextWidth(text), y};
}

void TCanvas::TextRect(const TRect& r, int x, int y, const std::string& text)
{
    QString s = QStr(text);
    Paint(
        [&](QPainter& p) {
            QFontMetrics fm(p.font());
            // The text is clipped to r, intersected with the canvas clip when one is set. The
            // whole of r is filled, not just the text's box.
            p.setClipRect(ToQRect(r), m_hasClip ? Qt::IntersectClip : Qt::ReplaceClip);
            if (m_brush.Style() != bsClear)
                p.fillRect(ToQRect(r), p.brush());
            p.setPen(ToQColor(m_font.Color()));
            p.drawText(x, y + fm.ascent(), s);
        },
        false, true);
}

int TCanvas::TextWidth(const std::string& text)
{
    return QFontMetrics(ToQFont(m_font)).horizontalAdvance(QStr(text));
}

int TCanvas::TextHeight(const std::string& text)
{
    // This is the font's line height whatever the text.
    return QFontMetrics(ToQFont(m_font)).height();
}

TPoint TCanvas::TextExtent(const std::string& text)
{
    return {TextWidth(text), TextHeight(text)};
}

void TCanvas::Draw(int x, int y, const TGraphic& graphic)
{
    const QImage* img = graphic.Pixels();
    if (!img)
        return;
    // The graphic is drawn at its natural size. Any transparency comes from its Pixels.
    Paint([&](QPainter& p) { p.drawImage(x, y, *img); }, false, false);
}

void TCanvas::StretchDraw(const TRect& r, const TGraphic& graphic)
{
    const QImage* img = graphic.Pixels();
    if (!img)
        return;
    Paint([&](QPainter& p) { p.drawImage(ToQRect(r), *img); }, false, false);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect)
{
    // Only an image-backed source can be copied; a source lent a painter copies nothing. A dest
    // size that differs from sourceRect scales the copied part.
    if (!source.m_image)
        return;
    QImage part = source.m_image->copy(ToQRect(sourceRect));
    Paint([&](QPainter& p) { p.drawImage(ToQRect(dest), part); }, false, false);
}

TColor TCanvas::Pixel(int x, int y) const
{
    // Pixel and SetPixel touch the image directly, without clip or pen mode. A painter-backed
    // canvas or a point out of range reads clNone, and writing there does nothing.
    if (!m_image || !m_image->valid(x, y))
        return clNone;
    return FromQColor(m_image->pixelColor(x, y));
}

void TCanvas::SetPixel(int x, int y, TColor color)
{
    if (m_image && m_image->valid(x, y))
        m_image->setPixelColor(x, y, ToQColor(color));
}

void TCanvas::SetClipRegion(const TRegion& region)
{
    m_clip = region;
    // The clip takes effect from the next Paint on.
    m_hasClip = true;
}

void TCanvas::RemoveClip()
{
    m_clip = TRegion();
    m_hasClip = false;
}

TRect TCanvas::ClipRect() const
{
    // Without a clip, this is the attached image's bounds or the rectangle given with the lent
    // painter.
    return m_hasClip ? m_clip.BoundsRect() : m_bounds;
}

} // namespace orv::platform::ui
