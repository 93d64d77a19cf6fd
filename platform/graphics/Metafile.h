#pragma once

// Windows metafiles (the 16-bit format, with or without the placeable
// header, and the enhanced format) played record by record onto a sink.
// The player keeps the device context (mapping, objects, current position,
// paths, saved states) and hands the sink finished shapes in the target's
// coordinates, so a painter and a PDF page draw the same thing.

#include "platform/graphics/Dib.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv::platform::graphics {

struct TPointF
{
    double X = 0, Y = 0;
};

struct TRectF
{
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
    double Width() const { return Right - Left; }
    double Height() const { return Bottom - Top; }
};

// A path of figures: moves, straight lines and cubic curves.
struct TMfPath
{
    enum Op : uint8_t { Move, Line, Cubic, Close };
    struct TStep
    {
        Op Kind;
        TPointF P[3];
        // How many of P the step uses.
        int Points() const { return Kind == Cubic ? 3 : Kind == Close ? 0 : 1; }
    };
    std::vector<TStep> Steps;
    bool Empty() const { return Steps.empty(); }
    void MoveTo(TPointF p) { Steps.push_back({Move, {p}}); }
    void LineTo(TPointF p) { Steps.push_back({Line, {p}}); }
    void CurveTo(TPointF a, TPointF b, TPointF c) { Steps.push_back({Cubic, {a, b, c}}); }
    void CloseFigure() { Steps.push_back({Close, {}}); }
};

enum TMfPenStyle { mpsSolid, mpsDash, mpsDot, mpsDashDot, mpsDashDotDot, mpsNull };
// The on and off runs of a styled pen, in multiples of its unit (a pixel
// of a one-pixel pen): dash, dot, dash-dot, dash-dot-dot; none for a solid
// or null pen. Screen, printer and PDF draw the same patterns.
const std::vector<int>& PenDashRuns(TMfPenStyle style);
enum TMfBrushStyle { mbsSolid, mbsNull, mbsHatched };

// Colours are 0x00BBGGRR; widths and sizes in target units.
struct TMfPen
{
    int32_t Color = 0;
    double Width = 0; // 0: the thinnest line the device draws
    TMfPenStyle Style = mpsSolid;
};

struct TMfBrush
{
    int32_t Color = 0xFFFFFF;
    TMfBrushStyle Style = mbsSolid;
    int Hatch = 0; // horizontal, vertical, \, /, cross, diagonal cross
    int32_t Background = 0xFFFFFF;
    bool OpaqueBackground = false; // hatch gaps in the background colour
};

struct TMfText
{
    TPointF Origin;         // the reference point
    std::string Utf8;
    std::string Face;
    double Height = 12;     // em size when CellHeight is false
    bool CellHeight = false; // Height includes the internal leading
    int Weight = 400;
    bool Italic = false, Underline = false, StrikeOut = false;
    double Angle = 0;       // degrees, counter-clockwise
    // Alignment bits as the device context keeps them: 2 right, 6 centre;
    // 8 bottom, 24 baseline (else top).
    unsigned Align = 0;
    int32_t Color = 0;
    bool Opaque = false;    // the text's box filled in Background first
    int32_t Background = 0xFFFFFF;
};

// Raster operations that only a device with pixels can apply (the others
// are plain copies or fills).
enum TMfRaster { mrCopy, mrXor, mrAnd, mrOr, mrNot };

class TMetafileSink
{
public:
    virtual ~TMetafileSink() = default;
    // Fills the path with the brush (when given, by the winding or the
    // alternate rule) and strokes it with the pen (when given).
    virtual void DrawPath(const TMfPath& path, const TMfPen* pen, const TMfBrush* brush, bool winding,
                          TMfRaster raster) = 0;
    virtual void DrawText(const TMfText& text) = 0;
    // The image stretched into the rectangle (any corner order).
    virtual void DrawImage(const TRgbImage& image, const TRectF& target, TMfRaster raster) = 0;
    // Clipping to a rectangle; null removes it.
    virtual void SetClip(const TRectF* clip) = 0;
};

enum class TMetafileKind { None, Wmf, PlaceableWmf, Emf };

// What the bytes are, and their natural size in screen pixels (96 to the
// inch): from the header of a placeable or enhanced metafile, from the
// window of a plain one.
struct TMetafileInfo
{
    TMetafileKind Kind = TMetafileKind::None;
    int Width = 0, Height = 0;
    // Records that need a device with pixels (raster operations other than
    // plain copies): a PDF page takes such a picture as an image.
    bool NeedsPixels = false;
};

TMetafileKind MetafileKindOf(std::string_view bytes);
// Reads every record; damage raises an Exception that says what is wrong.
TMetafileInfo ReadMetafileInfo(std::string_view bytes);
// Plays the metafile into the target rectangle. Damage raises an Exception
// after what came before it was drawn.
void PlayMetafile(std::string_view bytes, TMetafileSink& sink, const TRectF& target);

} // namespace orv::platform::graphics
