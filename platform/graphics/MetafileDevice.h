#pragma once

// The device context both metafile players drive: mapping from logical
// units to the target, the object table, selected objects, current
// position, path bracket, clip and saved states. Shapes arrive in logical
// units and leave for the sink in target units.

#include "platform/graphics/Metafile.h"

#include <functional>
#include <optional>
#include <queue>
#include <vector>

namespace orv::platform::graphics {

struct TMfPenDef
{
    int Style = 0; // PS_SOLID .. PS_NULL (5), PS_INSIDEFRAME (6)
    double Width = 0;
    int32_t Color = 0;
};

struct TMfBrushDef
{
    int Style = 0; // BS_SOLID, BS_NULL, BS_HATCHED, pattern brushes
    int32_t Color = 0xFFFFFF;
    int Hatch = 0;
};

struct TMfFontDef
{
    double Height = 0, Escapement = 0;
    int Weight = 400, Charset = 1;
    bool Italic = false, Underline = false, StrikeOut = false;
    std::string Face = "Arial";
};

struct TMfObject
{
    enum Kind { Free, Pen, Brush, Font, Other } What = Free;
    TMfPenDef PenDef;
    TMfBrushDef BrushDef;
    TMfFontDef FontDef;
};

enum : int { mmText = 1, mmLoMetric, mmHiMetric, mmLoEnglish, mmHiEnglish, mmTwips, mmIsotropic, mmAnisotropic };

class TMfDevice
{
public:
    // Frame: the part of the device space (reference pixels for enhanced
    // metafiles, logical units for 16-bit ones) that the target shows.
    TMfDevice(TMetafileSink& sink, const TRectF& frame, const TRectF& target);

    struct TState
    {
        int MapMode = mmText;
        TPointF WinOrg{0, 0}, WinExt{1, 1}, VpOrg{0, 0}, VpExt{1, 1};
        double Xf[6] = {1, 0, 0, 1, 0, 0};
        TMfPenDef Pen{0, 0, 0};
        TMfBrushDef Brush{0, 0xFFFFFF, 0};
        TMfFontDef Font;
        int32_t TextColor = 0, BkColor = 0xFFFFFF;
        int BkMode = 2, PolyFill = 1, Rop2 = 13, ArcDirection = 1;
        unsigned TextAlign = 0;
        TPointF Cur{0, 0};
        std::optional<TRectF> Clip;
    };
    TState S;
    // Device pixels per millimetre of the reference device (fixed map modes).
    double PixelsPerMmX = 96 / 25.4, PixelsPerMmY = 96 / 25.4;
    // Set once something needs raster operations.
    bool NeedsPixels = false;
    // What the file's bitmaps may hold together, on each pass over it.
    TPixelBudget Pixels{"Metafile"};

    TPointF ToTarget(TPointF logical) const;
    // The target length of one logical unit along x and along y.
    double UnitX() const;
    double UnitY() const;

    // Objects: the 16-bit format takes the lowest free slot, the enhanced
    // one names it; stock objects have the high bit.
    void CreateObject(const TMfObject& object);
    void CreateObjectAt(uint32_t index, const TMfObject& object);
    void SelectObject(uint32_t index);
    void DeleteObject(uint32_t index);
    void SetObjectCount(size_t count);

    void SaveDC();
    void RestoreDC(int which);
    void IntersectClip(double l, double t, double r, double b);
    void ResetClip();

    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void Rectangle(double l, double t, double r, double b);
    void RoundRect(double l, double t, double r, double b, double w, double h);
    void Ellipse(double l, double t, double r, double b);
    // kind 0 arc, 1 chord, 2 pie; arcTo continues from the current position.
    void Arc(int kind, double l, double t, double r, double b, double xs, double ys, double xe, double ye,
             bool arcTo = false);
    void Poly(const std::vector<TPointF>& points, bool closed);
    void PolyPoly(const std::vector<std::vector<TPointF>>& polys, bool closed);
    // Curves from the given start (or the current position, for "To").
    void PolyBezier(const std::vector<TPointF>& points, bool fromCurrent);
    void PolylineTo(const std::vector<TPointF>& points);
    void SetPixel(double x, double y, int32_t color);

    void BeginPath();
    void EndPath() { m_pathOpen = false; }
    void AbortPath();
    void CloseFigure();
    void DrawCurrentPath(bool fill, bool stroke);

    void Text(double x, double y, const std::string& utf8, const TRectF* opaque, bool clippedOpaque);
    void Image(const TRgbImage& image, double x, double y, double w, double h, uint32_t rop);
    void PatBlt(double x, double y, double w, double h, uint32_t rop);
    void FillRectLogical(double l, double t, double r, double b, int32_t color);

    // The bounds of what was drawn, in target units (used to size plain
    // 16-bit metafiles without a window).
    bool HasBounds() const { return m_bounds.Right >= m_bounds.Left; }
    TRectF Bounds() const { return m_bounds; }

private:
    TPointF PageToDevice(TPointF p) const;
    TPointF ApplyXf(TPointF p) const;
    void Emit(TMfPath path, bool fill, bool stroke);
    TMfPath RectPath(double l, double t, double r, double b) const;
    void AddToBounds(TPointF p);
    void AddToBounds(const TMfPath& path);
    TMfPath& Target();
    void EllipseSegment(TMfPath& path, double cx, double cy, double rx, double ry, double a0, double a1);
    TMfRaster RasterOf(int rop2) const;

    TMetafileSink& m_sink;
    TRectF m_frame, m_target;
    std::vector<TMfObject> m_objects;
    // Slots that were free when put here, lowest first: the 16-bit format
    // fills the lowest free slot, and a scan of a full table on every new
    // object would cost a file of many objects their square.
    std::priority_queue<size_t, std::vector<size_t>, std::greater<>> m_free;
    std::vector<TState> m_saved;
    TMfPath m_path;
    bool m_pathOpen = false;
    bool m_pathFigureOpen = false;
    TRectF m_bounds{0, 0, -1, -1};
};

// Text of a 16-bit record in the font's character set.
std::string CharsetToUtf8(std::string_view bytes, int charset);
std::string Utf16ToUtf8(std::string_view le);

} // namespace orv::platform::graphics
