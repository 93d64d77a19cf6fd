/*
 * Turns logical-unit drawing calls from the metafile players into finished paths, text and images
 * handed to a TMetafileSink in target units. Each point passes through ApplyXf (world transform),
 * then PageToDevice (window, viewport and map mode), then ToTarget (frame to target rectangle).
 * The shared state S holds the selected pen, brush and font, current position, modes and clip;
 * SaveDC and RestoreDC copy it whole. Between BeginPath and EndPath or DrawCurrentPath, shapes are
 * collected into m_path instead of drawn, and DrawCurrentPath emits that path once. Every emitted
 * shape with finite points widens the drawn bounds, and raster operations other than copies set
 * NeedsPixels.
 */
#include "platform/graphics/MetafileDevice.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"

#include <algorithm>
#include <cmath>

namespace orv::platform::graphics {

using base::Exception;

namespace {

// Masks the bit that marks a stock object index; StockObject is given the index with this bit
// cleared.
constexpr uint32_t kStock = 0x80000000u;
// Saved states and objects a damaged file could pile up without end.
constexpr size_t kMaxSaved = 1024;
constexpr size_t kMaxObjects = 65536;

bool Finite(double v) { return std::isfinite(v); }
bool Finite(TPointF p) { return Finite(p.X) && Finite(p.Y); }

// A mapping that overflows gives points no sink can draw (a PDF page would
// carry "nan"): what has one draws nothing.
bool Finite(const TMfPath& path)
{
    for (const auto& step : path.Steps)
        for (int k = 0; k < step.Points(); ++k)
            if (!Finite(step.P[k]))
                return false;
    return true;
}

// Builds the object a stock index selects: indices 0 to 4 are solid brushes from white through
// greys to black, 18 a white brush, 5 a null brush, 6 a white pen, 7 and 19 the default black pen,
// 8 a null pen, and several indices fonts. Anything else becomes Other, which SelectObject
// ignores.
TMfObject StockObject(uint32_t n)
{
    TMfObject o;
    switch (n) {
    case 0: case 1: case 2: case 3: case 4: case 18: {
        static const int32_t greys[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
        o.What = TMfObject::Brush;
        o.BrushDef.Color = n == 18 ? 0xFFFFFF : greys[n];
        break;
    }
    case 5: o.What = TMfObject::Brush; o.BrushDef.Style = 1; break;
    case 6: o.What = TMfObject::Pen; o.PenDef.Color = 0xFFFFFF; break;
    case 7: case 19: o.What = TMfObject::Pen; break;
    case 8: o.What = TMfObject::Pen; o.PenDef.Style = 5; break;
    case 10: case 11: case 16: o.What = TMfObject::Font; o.FontDef.Face = "Courier New"; o.FontDef.Height = 12; break;
    case 12: case 13: case 14: case 17: o.What = TMfObject::Font; o.FontDef.Height = 16; break;
    default: o.What = TMfObject::Other; break;
    }
    return o;
}

} // namespace

// A zero-width or zero-height frame is widened to one unit so that ToTarget never divides by zero.
TMfDevice::TMfDevice(TMetafileSink& sink, const TRectF& frame, const TRectF& target)
    : m_sink(sink), m_frame(frame), m_target(target)
{
    if (m_frame.Width() == 0)
        m_frame.Right = m_frame.Left + 1;
    if (m_frame.Height() == 0)
        m_frame.Bottom = m_frame.Top + 1;
}

// Row-vector affine transform: x' = x*m0 + y*m2 + m4, y' = x*m1 + y*m3 + m5, so the identity
// {1,0,0,1,0,0} leaves points unchanged.
TPointF TMfDevice::ApplyXf(TPointF p) const
{
    const double* m = S.Xf;
    return {p.X * m[0] + p.Y * m[2] + m[4], p.X * m[1] + p.Y * m[3] + m[5]};
}

// The fixed map modes index the mm table by their enum value (2 lomet 0.1 mm up to 6 twips
// 25.4/1440 mm) and flip y, since their logical y grows upwards. Example: in mmLoMetric, dx 100 is
// 10 mm, about 37.8 device pixels at 96 per inch.
TPointF TMfDevice::PageToDevice(TPointF p) const
{
    double dx = p.X - S.WinOrg.X, dy = p.Y - S.WinOrg.Y;
    switch (S.MapMode) {
    case mmText: return {dx + S.VpOrg.X, dy + S.VpOrg.Y};
    case mmIsotropic:
    case mmAnisotropic: {
        // A zero window extent falls back to scale 1 rather than dividing by zero.
        double sx = S.WinExt.X ? S.VpExt.X / S.WinExt.X : 1, sy = S.WinExt.Y ? S.VpExt.Y / S.WinExt.Y : 1;
        if (S.MapMode == mmIsotropic) {
            // Isotropic mode uses the smaller magnitude on both axes but keeps each sign: WinExt
            // (100,100) with VpExt (200,-50) gives sx 2, sy -0.5, then both become 0.5 with sy
            // negative.
            double k = std::min(std::fabs(sx), std::fabs(sy));
            sx = std::copysign(k, sx);
            sy = std::copysign(k, sy);
        }
        return {dx * sx + S.VpOrg.X, dy * sy + S.VpOrg.Y};
    }
    default: {
        static const double mm[] = {0, 0, 0.1, 0.01, 0.254, 0.0254, 25.4 / 1440};
        double k = mm[S.MapMode];
        return {dx * k * PixelsPerMmX + S.VpOrg.X, -dy * k * PixelsPerMmY + S.VpOrg.Y};
    }
    }
}

TPointF TMfDevice::ToTarget(TPointF logical) const
{
    // Maps the frame linearly onto the target: frame 0..1000 onto target 0..500 sends device x 200
    // to 100.
    TPointF d = PageToDevice(ApplyXf(logical));
    return {(d.X - m_frame.Left) * m_target.Width() / m_frame.Width() + m_target.Left,
            (d.Y - m_frame.Top) * m_target.Height() / m_frame.Height() + m_target.Top};
}

// Measured along the mapped unit vector, so rotation and shear in the world transform count toward
// the length.
double TMfDevice::UnitX() const
{
    TPointF a = ToTarget({0, 0}), b = ToTarget({1, 0});
    return std::hypot(b.X - a.X, b.Y - a.Y);
}

double TMfDevice::UnitY() const
{
    TPointF a = ToTarget({0, 0}), b = ToTarget({0, 1});
    return std::hypot(b.X - a.X, b.Y - a.Y);
}

// Only bounds the count; the table itself starts empty and grows on demand.
void TMfDevice::SetObjectCount(size_t count)
{
    if (count > kMaxObjects)
        throw Exception("Metafile is damaged: " + std::to_string(count) + " objects");
    // The table grows as objects are made: slots past its end are free, and
    // a header's count costs nothing until the file uses it.
    m_objects.clear();
    m_free = {};
}

// Entries in m_free can be stale, either filled since by CreateObjectAt or pushed twice by
// repeated deletes, so each popped slot is used only if it is still in range and still Free.
void TMfDevice::CreateObject(const TMfObject& object)
{
    while (!m_free.empty()) {
        size_t slot = m_free.top();
        m_free.pop();
        if (slot < m_objects.size() && m_objects[slot].What == TMfObject::Free) {
            m_objects[slot] = object;
            return;
        }
    }
    // None free below the end: the table grows, whatever the header said.
    if (m_objects.size() >= kMaxObjects)
        throw Exception("Metafile is damaged: too many objects");
    m_objects.push_back(object);
}

// Stock indices cannot be redefined and are dropped. Slots skipped between the old end and index
// are queued as free, so a later CreateObject can fill the gap first.
void TMfDevice::CreateObjectAt(uint32_t index, const TMfObject& object)
{
    if (index & kStock)
        return;
    if (index >= kMaxObjects)
        throw Exception("Metafile is damaged: object " + std::to_string(index));
    for (size_t slot = m_objects.size(); slot < index; ++slot)
        m_free.push(slot);
    if (index >= m_objects.size())
        m_objects.resize(index + 1);
    m_objects[index] = object;
}

// An index past the table end leaves o as a default Free object, so selecting it changes nothing.
void TMfDevice::SelectObject(uint32_t index)
{
    TMfObject o;
    if (index & kStock)
        o = StockObject(index & ~kStock);
    else if (index < m_objects.size())
        o = m_objects[index];
    switch (o.What) {
    case TMfObject::Pen: S.Pen = o.PenDef; break;
    case TMfObject::Brush: S.Brush = o.BrushDef; break;
    case TMfObject::Font: S.Font = o.FontDef; break;
    default: break; // palettes, regions, a slot never filled
    }
}

// The slot is reset and queued for reuse; stock and out-of-range indices are ignored.
void TMfDevice::DeleteObject(uint32_t index)
{
    if (!(index & kStock) && index < m_objects.size()) {
        m_objects[index] = TMfObject();
        m_free.push(index);
    }
}

void TMfDevice::SaveDC()
{
    if (m_saved.size() >= kMaxSaved)
        throw Exception("Metafile is damaged: too many saved states");
    m_saved.push_back(S);
}

// Example: with three saved states, which = -1 restores the third and leaves two; which = 1
// restores the first and empties the stack. Indices out of range do nothing.
void TMfDevice::RestoreDC(int which)
{
    // Negative: relative to the last saved; positive: that saved instance.
    long target = which < 0 ? long(m_saved.size()) + which : long(which) - 1;
    if (target < 0 || target >= long(m_saved.size()))
        return;
    bool clipWas = S.Clip.has_value();
    S = m_saved[size_t(target)];
    m_saved.resize(size_t(target));
    // The sink is told only when the clip actually differs in presence or comes from the restored
    // state.
    if (S.Clip)
        m_sink.SetClip(&*S.Clip);
    else if (clipWas)
        m_sink.SetClip(nullptr);
}

void TMfDevice::IntersectClip(double l, double t, double r, double b)
{
    // The clip is kept in target units, so later mapping changes do not move it.
    TPointF a = ToTarget({l, t}), c = ToTarget({r, b});
    if (!Finite(a) || !Finite(c))
        return;
    TRectF clip{std::min(a.X, c.X), std::min(a.Y, c.Y), std::max(a.X, c.X), std::max(a.Y, c.Y)};
    if (S.Clip) {
        clip.Left = std::max(clip.Left, S.Clip->Left);
        clip.Top = std::max(clip.Top, S.Clip->Top);
        // Clamping right and bottom to at least left and top turns a disjoint intersection into an
        // empty rectangle rather than an inverted one.
        clip.Right = std::max(clip.Left, std::min(clip.Right, S.Clip->Right));
        clip.Bottom = std::max(clip.Top, std::min(clip.Bottom, S.Clip->Bottom));
    }
    S.Clip = clip;
    m_sink.SetClip(&clip);
}

void TMfDevice::ResetClip()
{
    if (S.Clip) {
        S.Clip.reset();
        m_sink.SetClip(nullptr);
    }
}

// Bounds start inverted (right below left) so HasBounds is false until the first finite point
// arrives.
void TMfDevice::AddToBounds(TPointF p)
{
    if (!Finite(p))
        return;
    if (!HasBounds()) {
        m_bounds = {p.X, p.Y, p.X, p.Y};
        return;
    }
    m_bounds.Left = std::min(m_bounds.Left, p.X);
    m_bounds.Top = std::min(m_bounds.Top, p.Y);
    m_bounds.Right = std::max(m_bounds.Right, p.X);
    m_bounds.Bottom = std::max(m_bounds.Bottom, p.Y);
}

void TMfDevice::AddToBounds(const TMfPath& path)
{
    for (const auto& step : path.Steps)
        for (int k = 0; k < step.Points(); ++k)
            AddToBounds(step.P[k]);
}

// Maps the mix mode from the device state to the raster operations a sink understands: 7 xor, 9
// and, 15 or, 6 not; every other mode, including plain copy, becomes mrCopy.
TMfRaster TMfDevice::RasterOf(int rop2) const
{
    switch (rop2) {
    case 7: return mrXor;
    case 9: return mrAnd;
    case 15: return mrOr;
    case 6: return mrNot;
    default: return mrCopy;
    }
}

// Inside an open path bracket the shape is only appended to m_path, already in target units, and
// neither drawn nor added to bounds until DrawCurrentPath.
void TMfDevice::Emit(TMfPath path, bool fill, bool stroke)
{
    if (path.Empty())
        return;
    if (m_pathOpen) {
        m_path.Steps.insert(m_path.Steps.end(), path.Steps.begin(), path.Steps.end());
        return;
    }
    if (!Finite(path))
        return;
    TMfPen pen;
    // Pen width is given in logical units and scaled by the mean of the x and y unit lengths; zero
    // stays zero, the thinnest line.
    pen.Width = S.Pen.Width > 0 ? S.Pen.Width * (UnitX() + UnitY()) / 2 : 0;
    int style = S.Pen.Style & 0xF;
    // Only the low four bits name the style: 0 to 4 dash patterns, 5 null, and 6 or any other
    // value draws solid.
    pen.Style = style <= 4 ? TMfPenStyle(style) : style == 5 ? mpsNull : mpsSolid;
    bool withPen = stroke && pen.Style != mpsNull;
    if (withPen && !Finite(pen.Width))
        return;
    // Bounds grow before the no-op mode check, so shapes drawn under mix mode 11 still size the
    // picture.
    AddToBounds(path);
    if (S.Rop2 == 11) // R2_NOP
        return;
    TMfRaster raster = RasterOf(S.Rop2);
    if (raster != mrCopy)
        NeedsPixels = true;
    // Mix mode 1 forces black and 16 forces white for both pen and brush, whatever was selected.
    pen.Color = S.Rop2 == 1 ? 0 : S.Rop2 == 16 ? 0xFFFFFF : S.Pen.Color;
    TMfBrush brush;
    brush.Color = S.Rop2 == 1 ? 0 : S.Rop2 == 16 ? 0xFFFFFF : S.Brush.Color;
    brush.Style = S.Brush.Style == 1 ? mbsNull : S.Brush.Style == 2 ? mbsHatched : mbsSolid;
    brush.Hatch = S.Brush.Hatch;
    brush.Background = S.BkColor;
    brush.OpaqueBackground = S.BkMode == 2;
    bool withBrush = fill && brush.Style != mbsNull;
    if (withPen || withBrush)
        m_sink.DrawPath(path, withPen ? &pen : nullptr, withBrush ? &brush : nullptr, S.PolyFill == 2, raster);
}

void TMfDevice::MoveTo(double x, double y)
{
    S.Cur = {x, y};
    if (m_pathOpen) {
        m_path.MoveTo(ToTarget(S.Cur));
        m_pathFigureOpen = true;
    }
}

// Inside a path, a line with no open figure first starts one at the current position.
void TMfDevice::LineTo(double x, double y)
{
    TMfPath p;
    if (m_pathOpen) {
        if (!m_pathFigureOpen)
            m_path.MoveTo(ToTarget(S.Cur));
        m_pathFigureOpen = true;
        m_path.LineTo(ToTarget({x, y}));
        S.Cur = {x, y};
        return;
    }
    p.MoveTo(ToTarget(S.Cur));
    p.LineTo(ToTarget({x, y}));
    S.Cur = {x, y};
    Emit(std::move(p), false, true);
}

TMfPath TMfDevice::RectPath(double l, double t, double r, double b) const
{
    TMfPath p;
    p.MoveTo(ToTarget({l, t}));
    p.LineTo(ToTarget({r, t}));
    p.LineTo(ToTarget({r, b}));
    p.LineTo(ToTarget({l, b}));
    p.CloseFigure();
    return p;
}

void TMfDevice::Rectangle(double l, double t, double r, double b)
{
    Emit(RectPath(l, t, r, b), true, true);
}

void TMfDevice::EllipseSegment(TMfPath& path, double cx, double cy, double rx, double ry, double a0, double a1)
{
    // Cubic curves of at most a quarter turn each; angles counter-clockwise
    // as seen with y growing downwards.
    int n = std::max(1, int(std::ceil(std::fabs(a1 - a0) / (M_PI / 2) - 1e-9)));
    double step = (a1 - a0) / n;
    double k = 4.0 / 3.0 * std::tan(step / 4);
    // The sine is subtracted because y grows downwards, so positive angles turn counter-clockwise
    // on screen.
    auto at = [&](double a) { return TPointF{cx + rx * std::cos(a), cy - ry * std::sin(a)}; };
    auto d = [&](double a) { return TPointF{-rx * std::sin(a), -ry * std::cos(a)}; };
    for (int i = 0; i < n; ++i) {
        double s = a0 + step * i, e = s + step;
        TPointF p0 = at(s), p3 = at(e), d0 = d(s), d3 = d(e);
        path.CurveTo(ToTarget({p0.X + k * d0.X, p0.Y + k * d0.Y}), ToTarget({p3.X - k * d3.X, p3.Y - k * d3.Y}),
                     ToTarget(p3));
    }
}

void TMfDevice::Ellipse(double l, double t, double r, double b)
{
    double cx = (l + r) / 2, cy = (t + b) / 2, rx = std::fabs(r - l) / 2, ry = std::fabs(b - t) / 2;
    TMfPath p;
    p.MoveTo(ToTarget({cx + rx, cy}));
    EllipseSegment(p, cx, cy, rx, ry, 0, 2 * M_PI);
    p.CloseFigure();
    Emit(std::move(p), true, true);
}

void TMfDevice::RoundRect(double l, double t, double r, double b, double w, double h)
{
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    // Corner radii are half the given ellipse size, capped at half the rectangle so opposite
    // corners never overlap.
    double rx = std::min(std::fabs(w) / 2, (r - l) / 2), ry = std::min(std::fabs(h) / 2, (b - t) / 2);
    TMfPath p;
    p.MoveTo(ToTarget({r - rx, t}));
    EllipseSegment(p, r - rx, t + ry, rx, ry, M_PI / 2, M_PI);
    p.LineTo(ToTarget({l, b - ry}));
    EllipseSegment(p, l + rx, b - ry, rx, ry, M_PI, 1.5 * M_PI);
    p.LineTo(ToTarget({r - rx, b}));
    EllipseSegment(p, r - rx, b - ry, rx, ry, 1.5 * M_PI, 2 * M_PI);
    p.LineTo(ToTarget({r, t + ry}));
    EllipseSegment(p, r - rx, t + ry, rx, ry, 0, M_PI / 2);
    p.CloseFigure();
    Emit(std::move(p), true, true);
}

void TMfDevice::Arc(int kind, double l, double t, double r, double b, double xs, double ys, double xe, double ye,
                    bool arcTo)
{
    double cx = (l + r) / 2, cy = (t + b) / 2, rx = std::fabs(r - l) / 2, ry = std::fabs(b - t) / 2;
    if (rx <= 0 || ry <= 0)
        return;
    // Start and end angles come from the radial points scaled to a unit circle, so they need not
    // lie on the ellipse.
    double a0 = std::atan2(-(ys - cy) / ry, (xs - cx) / rx), a1 = std::atan2(-(ye - cy) / ry, (xe - cx) / rx);
    if (S.ArcDirection == 2) { // clockwise
        // Forcing a1 strictly past a0 means equal start and end angles sweep a full ellipse rather
        // than nothing.
        while (a1 >= a0)
            a1 -= 2 * M_PI;
    } else {
        while (a1 <= a0)
            a1 += 2 * M_PI;
    }
    TPointF start{cx + rx * std::cos(a0), cy - ry * std::sin(a0)};
    TMfPath p;
    // A pie starts at the centre, so closing the figure draws both radii; a chord's close joins
    // the arc ends.
    if (kind == 2) {
        p.MoveTo(ToTarget({cx, cy}));
        p.LineTo(ToTarget(start));
    } else if (arcTo) {
        p.MoveTo(ToTarget(S.Cur));
        p.LineTo(ToTarget(start));
    } else {
        p.MoveTo(ToTarget(start));
    }
    EllipseSegment(p, cx, cy, rx, ry, a0, a1);
    if (kind != 0)
        p.CloseFigure();
    if (arcTo)
        S.Cur = {cx + rx * std::cos(a1), cy - ry * std::sin(a1)};
    Emit(std::move(p), kind != 0, true);
}

void TMfDevice::Poly(const std::vector<TPointF>& points, bool closed)
{
    // One figure of a poly-polygon; an empty one draws nothing at all.
    if (!points.empty())
        PolyPoly({points}, closed);
}

void TMfDevice::PolyPoly(const std::vector<std::vector<TPointF>>& polys, bool closed)
{
    TMfPath p;
    for (const auto& points : polys) {
        if (points.empty())
            continue;
        p.MoveTo(ToTarget(points[0]));
        for (size_t i = 1; i < points.size(); ++i)
            p.LineTo(ToTarget(points[i]));
        if (closed)
            p.CloseFigure();
    }
    Emit(std::move(p), closed, true);
}

// Points that do not complete a triple at the end are dropped. Example: five points from the
// current position make one curve from points 0 to 2, and the current position becomes point 2.
void TMfDevice::PolyBezier(const std::vector<TPointF>& points, bool fromCurrent)
{
    size_t first = fromCurrent ? 0 : 1;
    if (points.size() < first + 3)
        return;
    TMfPath p;
    p.MoveTo(ToTarget(fromCurrent ? S.Cur : points[0]));
    size_t i = first;
    for (; i + 2 < points.size(); i += 3)
        p.CurveTo(ToTarget(points[i]), ToTarget(points[i + 1]), ToTarget(points[i + 2]));
    if (fromCurrent)
        S.Cur = points[i - 1];
    // Within an open figure the leading move is removed so the curves continue the figure instead
    // of starting a new one.
    if (m_pathOpen && fromCurrent && m_pathFigureOpen)
        p.Steps.erase(p.Steps.begin());
    // After drawing into a path the figure stays open for the next call; outside a path this stays
    // false.
    m_pathFigureOpen = m_pathOpen;
    Emit(std::move(p), false, true);
}

void TMfDevice::PolylineTo(const std::vector<TPointF>& points)
{
    if (points.empty())
        return;
    TMfPath p;
    if (!(m_pathOpen && m_pathFigureOpen))
        p.MoveTo(ToTarget(S.Cur));
    for (const auto& pt : points)
        p.LineTo(ToTarget(pt));
    S.Cur = points.back();
    m_pathFigureOpen = m_pathOpen;
    Emit(std::move(p), false, true);
}

// Fills a one-logical-unit square with no pen, ignoring the mix mode and any open path; only its
// first corner widens the bounds.
void TMfDevice::SetPixel(double x, double y, int32_t color)
{
    TPointF a = ToTarget({x, y}), b = ToTarget({x + 1, y + 1});
    if (!Finite(a) || !Finite(b))
        return;
    TMfPath p;
    p.MoveTo(a);
    p.LineTo({b.X, a.Y});
    p.LineTo(b);
    p.LineTo({a.X, b.Y});
    p.CloseFigure();
    TMfBrush brush;
    brush.Color = color;
    AddToBounds(a);
    m_sink.DrawPath(p, nullptr, &brush, false, mrCopy);
}

void TMfDevice::BeginPath()
{
    m_path = TMfPath();
    m_pathOpen = true;
    m_pathFigureOpen = false;
}

void TMfDevice::AbortPath()
{
    m_path = TMfPath();
    m_pathOpen = false;
}

void TMfDevice::CloseFigure()
{
    if (m_pathOpen && !m_path.Empty())
        m_path.CloseFigure();
    m_pathFigureOpen = false;
}

// The bracket is closed before Emit so the collected path is drawn instead of being appended to
// itself.
void TMfDevice::DrawCurrentPath(bool fill, bool stroke)
{
    m_pathOpen = false;
    TMfPath p = std::move(m_path);
    m_path = TMfPath();
    Emit(std::move(p), fill, stroke);
}

// Fills with a plain copy regardless of the selected brush or mix mode.
void TMfDevice::FillRectLogical(double l, double t, double r, double b, int32_t color)
{
    TMfPath p = RectPath(l, t, r, b);
    if (!Finite(p))
        return;
    TMfBrush brush;
    brush.Color = color;
    AddToBounds(p);
    m_sink.DrawPath(p, nullptr, &brush, false, mrCopy);
}

void TMfDevice::Text(double x, double y, const std::string& utf8, const TRectF* opaque, bool clippedOpaque)
{
    // The opaque box is filled even when the string is empty.
    if (opaque)
        FillRectLogical(opaque->Left, opaque->Top, opaque->Right, opaque->Bottom, S.BkColor);
    (void)clippedOpaque;
    if (utf8.empty())
        return;
    TMfText t;
    // Alignment bit 1 draws at the current position instead of x, y; the bit is stripped from what
    // the sink receives.
    bool useCurrent = S.TextAlign & 1;
    t.Origin = ToTarget(useCurrent ? S.Cur : TPointF{x, y});
    if (!Finite(t.Origin))
        return;
    AddToBounds(t.Origin);
    t.Utf8 = utf8;
    t.Face = S.Font.Face;
    double unit = UnitY();
    // Height 0 falls back to a 16-unit cell; a negative height gives the em size and a positive
    // one the cell height. Example: Height -12 with unit 0.5 gives an em of 6, CellHeight false.
    if (S.Font.Height == 0) {
        t.Height = 16 * unit;
        t.CellHeight = true;
    } else {
        t.Height = std::fabs(S.Font.Height) * unit;
        t.CellHeight = S.Font.Height > 0;
    }
    if (!Finite(t.Height) || t.Height <= 0)
        return;
    t.Weight = S.Font.Weight;
    t.Italic = S.Font.Italic;
    t.Underline = S.Font.Underline;
    t.StrikeOut = S.Font.StrikeOut;
    // Escapement is held in tenths of a degree: 900 gives 90.
    t.Angle = S.Font.Escapement / 10;
    t.Align = S.TextAlign & ~1u;
    t.Color = S.TextColor;
    t.Opaque = S.BkMode == 2;
    t.Background = S.BkColor;
    m_sink.DrawText(t);
}

void TMfDevice::Image(const TRgbImage& image, double x, double y, double w, double h, uint32_t rop)
{
    TMfRaster raster = mrCopy;
    TRgbImage inverted;
    const TRgbImage* shown = &image;
    switch (rop) {
    case 0x660046: raster = mrXor; break;
    case 0x8800C6: raster = mrAnd; break;
    case 0xEE0086: raster = mrOr; break;
    // Inverting every byte of a copy lets this operation be drawn as a plain copy without a pixel
    // device.
    case 0x330008: // NOTSRCCOPY
        inverted = image;
        for (char& c : inverted.Rgb)
            c = char(~c);
        shown = &inverted;
        break;
    default: break;
    }
    // NeedsPixels is set even when the mapped corners are not finite and nothing is drawn.
    if (raster != mrCopy)
        NeedsPixels = true;
    TPointF a = ToTarget({x, y}), b = ToTarget({x + w, y + h});
    if (!Finite(a) || !Finite(b))
        return;
    AddToBounds(a);
    AddToBounds(b);
    // The corners are passed as mapped, so a negative width or height or a flipped mapping mirrors
    // the image.
    m_sink.DrawImage(*shown, {a.X, a.Y, b.X, b.Y}, raster);
}

void TMfDevice::PatBlt(double x, double y, double w, double h, uint32_t rop)
{
    switch (rop) {
    case 0x000042: FillRectLogical(x, y, x + w, y + h, 0); return;
    case 0xFF0062: FillRectLogical(x, y, x + w, y + h, 0xFFFFFF); return;
    case 0xAA0029: return; // the destination stays
    default: break;
    }
    TMfRaster raster = rop == 0x5A0049 ? mrXor : rop == 0x550009 ? mrNot : mrCopy;
    if (raster != mrCopy)
        NeedsPixels = true;
    // A null brush draws nothing, though the raster operation has already marked the picture as
    // needing pixels.
    if (S.Brush.Style == 1)
        return;
    TMfPath p = RectPath(x, y, x + w, y + h);
    if (!Finite(p))
        return;
    AddToBounds(p);
    TMfBrush brush;
    brush.Color = S.Brush.Color;
    brush.Style = S.Brush.Style == 2 ? mbsHatched : mbsSolid;
    brush.Hatch = S.Brush.Hatch;
    brush.Background = S.BkColor;
    brush.OpaqueBackground = S.BkMode == 2;
    m_sink.DrawPath(p, nullptr, &brush, false, raster);
}

std::string CharsetToUtf8(std::string_view bytes, int charset)
{
    // Russian, and the default set of a machine that works in Russian, are
    // code page 1251; the Western sets are read as Latin-1.
    bool cyrillic = charset == 204 || charset == 1;
    std::string text(bytes);
    // The text ends at the first NUL byte, if any.
    text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
    return base::ToUtf8(text, cyrillic ? base::CodePage::Win1251 : base::CodePage::Latin1);
}

std::string Utf16ToUtf8(std::string_view le)
{
    std::string out;
    // Reads little-endian 16-bit units; a trailing odd byte is ignored.
    for (size_t i = 0; i + 1 < le.size(); i += 2) {
        uint32_t u = uint8_t(le[i]) | (uint8_t(le[i + 1]) << 8);
        // A high surrogate followed by a low one forms one code point: D83D then DE00 gives
        // 0x1F600, written as four bytes. An unpaired surrogate is encoded as it stands.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < le.size()) {
            uint32_t lo = uint8_t(le[i + 2]) | (uint8_t(le[i + 3]) << 8);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                i += 2;
            }
        }
        // A NUL unit ends the string.
        if (u == 0)
            break;
        if (u < 0x80) {
            out += char(u);
        } else if (u < 0x800) {
            out += char(0xC0 | (u >> 6));
            out += char(0x80 | (u & 0x3F));
        } else if (u < 0x10000) {
            out += char(0xE0 | (u >> 12));
            out += char(0x80 | ((u >> 6) & 0x3F));
            out += char(0x80 | (u & 0x3F));
        } else {
            out += char(0xF0 | (u >> 18));
            out += char(0x80 | ((u >> 12) & 0x3F));
            out += char(0x80 | ((u >> 6) & 0x3F));
            out += char(0x80 | (u & 0x3F));
        }
    }
    return out;
}

} // namespace orv::platform::graphics
