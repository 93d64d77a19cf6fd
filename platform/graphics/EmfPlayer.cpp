/*
 * Plays enhanced metafile records into a TMfDevice. ReadEmfFrame reads the header into a frame and
 * a natural size. PlayEmf walks the records in order from offset 0 and checks each record's size
 * before wrapping it in a TRecord, whose accessors check every field offset against that size.
 * Each handled record either changes the device state dc.S (mapping, colours, modes, transform) or
 * calls a drawing or object-table method of the device. Bitmaps are decoded against dc.Pixels, so
 * all bitmaps of one file share one pixel budget.
 */
#include "platform/graphics/MetafilePlayers.h"

#include <cmath>

namespace orv::platform::graphics {

namespace {

constexpr uint32_t kEmfSignature = 0x464D4520u; // " EMF"

// A view of one record inside the file bytes. Accessor offsets are relative to the record's start,
// where the type sits at 0 and the size at 4, so data fields begin at 8.
struct TRecord
{
    const TBytes& B;
    size_t At;   // the record's type field
    size_t Size; // the whole record
    // Checks that n bytes starting at from lie inside the record. The check uses two comparisons
    // so that from + n cannot overflow, and any shortfall goes to Damaged before the bytes are
    // read.
    void Need(size_t from, size_t n) const
    {
        if (from > Size || n > Size - from)
            B.Damaged("record too short");
    }
    int32_t I(size_t off) const
    {
        Need(off, 4);
        return B.I32(At + off);
    }
    // The same bits as I, read as unsigned; used for counts, offsets and colours.
    uint32_t U(size_t off) const { return uint32_t(I(off)); }
    int16_t I16(size_t off) const
    {
        Need(off, 2);
        return B.I16(At + off);
    }
    float F(size_t off) const
    {
        Need(off, 4);
        return B.F32(At + off);
    }
    std::string_view Sub(size_t off, size_t n) const
    {
        Need(off, n);
        return B.Sub(At + off, n);
    }
};

// Points of a poly record: 32-bit pairs, or 16-bit ones.
std::vector<TPointF> Points(const TRecord& r, size_t at, size_t count, bool small)
{
    // Example: 10 points take 40 bytes in 16-bit form and 80 bytes in 32-bit form.
    size_t each = small ? 4 : 8;
    // Comparing against Size / each before multiplying keeps count * each from overflowing on a
    // huge count field, and any count that passes fits within the record size.
    if (count > r.Size / each)
        r.B.Damaged("more points than the record holds");
    r.Need(at, count * each);
    std::vector<TPointF> pts;
    pts.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        size_t p = at + i * each;
        if (small)
            pts.push_back({double(r.I16(p)), double(r.I16(p + 2))});
        else
            pts.push_back({double(r.I(p)), double(r.I(p + 4))});
    }
    return pts;
}

// Layout: the figure count is at 24, the total point count at 28, one 32-bit point count per
// figure from 32, and then all points packed together. Example: with 2 figures the counts sit at
// 32 and 36 and the points start at 40. In 32-bit form, a figure that follows one of 2 points
// begins at 40 + 2 * 8 = 56.
std::vector<std::vector<TPointF>> PolyPoints(const TRecord& r, bool small)
{
    uint32_t n = r.U(24), total = r.U(28);
    if (n > r.Size / 4 || total > r.Size / 4)
        r.B.Damaged("more figures than the record holds");
    size_t pointsAt = 32 + size_t(n) * 4, used = 0;
    std::vector<std::vector<TPointF>> polys;
    for (uint32_t i = 0; i < n; ++i) {
        size_t count = r.U(32 + size_t(i) * 4);
        // used never exceeds total, so total - used cannot wrap; together the figures may not
        // claim more points than the header's total.
        if (count > total - used)
            r.B.Damaged("figures hold more points than counted");
        polys.push_back(Points(r, pointsAt + used * (small ? 4 : 8), count, small));
        used += count;
    }
    return polys;
}

// A bitmap given by offsets from the record's start.
TRgbImage RecordDib(TMfDevice& dc, const TRecord& r, size_t offBmi, size_t cbBmi, size_t offBits, size_t cbBits)
{
    // The four arguments are offsets of record fields that hold the offset and size of the bitmap
    // header and of the bits. Each pair is checked against the record before DecodeDib sees it.
    return DecodeDib(r.Sub(r.U(offBmi), r.U(cbBmi)), r.Sub(r.U(offBits), r.U(cbBits)), &dc.Pixels);
}

// Reads six floats starting at at and applies them to the world transform dc.S.Xf. Mode 1 resets
// it to identity, 2 and 3 multiply, 4 replaces it, and any other mode changes nothing. A
// non-finite element returns before the transform is touched.
void Transform(TMfDevice& dc, const TRecord& r, size_t at, uint32_t mode)
{
    double m[6];
    for (int k = 0; k < 6; ++k) {
        m[k] = r.F(at + size_t(k) * 4);
        if (!std::isfinite(m[k]))
            return;
    }
    double* x = dc.S.Xf;
    switch (mode) {
    case 1: { x[0] = x[3] = 1, x[1] = x[2] = x[4] = x[5] = 0; break; } // identity
    case 2: case 3: {
        // Left multiply: the new transform first; right: after the old.
        const double* a = mode == 2 ? m : x;
        const double* b = mode == 2 ? x : m;
        // Row-vector product a * b, with the offset in [4] and [5]: a point goes through a first.
        // Example: m = {2,0,0,2,0,0} left-multiplied onto x = {1,0,0,1,10,0} gives {2,0,0,2,10,0},
        // which scales by 2 and then moves 10 to the right.
        double out[6] = {a[0] * b[0] + a[1] * b[2],        a[0] * b[1] + a[1] * b[3],
                         a[2] * b[0] + a[3] * b[2],        a[2] * b[1] + a[3] * b[3],
                         a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]};
        std::copy(out, out + 6, x);
        break;
    }
    case 4: std::copy(m, m + 6, x); break; // set
    default: break;
    }
}

// Reads the height at 12, escapement at 20, weight at 28, four flag bytes at 32 and a 64-byte
// UTF-16 face name at 40. An empty name keeps TMfFontDef's own face.
TMfObject Font(const TRecord& r)
{
    TMfObject o;
    o.What = TMfObject::Font;
    TMfFontDef& f = o.FontDef;
    f.Height = r.I(12);
    f.Escapement = r.I(20);
    f.Weight = r.I(28);
    std::string_view flags = r.Sub(32, 4);
    f.Italic = flags[0] != 0;
    f.Underline = flags[1] != 0;
    f.StrikeOut = flags[2] != 0;
    f.Charset = uint8_t(flags[3]);
    std::string name = Utf16ToUtf8(r.Sub(40, 64));
    if (!name.empty())
        f.Face = name;
    return o;
}

// wide selects UTF-16 characters. Narrow characters are converted with the charset of the font
// currently held in dc.S.
void Text(TMfDevice& dc, const TRecord& r, bool wide)
{
    // Bounds, graphics mode, scales, then the text: reference point,
    // length, offset of the characters, options, rectangle, offset of the
    // spacing.
    double x = r.I(36), y = r.I(40);
    size_t count = r.U(44), offString = r.U(48);
    uint32_t options = r.U(52);
    TRectF rect{double(r.I(56)), double(r.I(60)), double(r.I(64)), double(r.I(68))};
    // Bounding count by the record size first keeps count * 2 from overflowing; Sub then checks
    // that the characters actually fit.
    if (count > r.Size)
        r.B.Damaged("text longer than its record");
    std::string_view chars = r.Sub(offString, count * (wide ? 2 : 1));
    std::string text = wide ? Utf16ToUtf8(chars) : CharsetToUtf8(chars, dc.S.Font.Charset);
    // Option bit 2 clips or fills with the rectangle; bit 4 is passed through as the last
    // argument.
    dc.Text(x, y, text, (options & 2) ? &rect : nullptr, options & 4);
}

} // namespace

TEmfFrame ReadEmfFrame(const TBytes& b)
{
    // The first record must have type 1 and carry the signature at offset 40.
    if (b.U32(0) != 1 || b.U32(40) != kEmfSignature)
        b.Damaged("no enhanced metafile header");
    uint32_t headerSize = b.U32(4);
    // Fields up to offset 88 are read below, so a smaller header size is damage.
    if (headerSize < 88 || headerSize > b.Size())
        b.Damaged("header size " + std::to_string(headerSize));
    TEmfFrame f;
    double devX = b.I32(72), devY = b.I32(76), mmX = b.I32(80), mmY = b.I32(84);
    // Device pixels divided by device millimetres gives pixels per millimetre. A zero or negative
    // field falls back to 96 dpi, that is 96 / 25.4 ≈ 3.78.
    f.PixelsPerMmX = devX > 0 && mmX > 0 ? devX / mmX : 96 / 25.4;
    f.PixelsPerMmY = devY > 0 && mmY > 0 ? devY / mmY : 96 / 25.4;
    f.Handles = b.U16(56);
    double fl = b.I32(24), ft = b.I32(28), fr = b.I32(32), fb = b.I32(36);
    if (fr > fl && fb > ft) {
        // The frame is in hundredths of a millimetre, both edges inside.
        f.Frame = {fl / 100 * f.PixelsPerMmX, ft / 100 * f.PixelsPerMmY, fr / 100 * f.PixelsPerMmX,
                   fb / 100 * f.PixelsPerMmY};
        // Natural size at 96 dpi. Example: a frame 2540 hundredths of a millimetre wide (one inch)
        // gives 96 pixels.
        f.Width = int(std::lround((fr - fl) * 96 / 2540));
        f.Height = int(std::lround((fb - ft) * 96 / 2540));
    } else {
        // An empty or inverted frame falls back to the bounds rectangle in device units. Its edges
        // are inclusive, hence the + 1 on the right and bottom edges.
        double bl = b.I32(8), bt = b.I32(12), br = b.I32(16), bb = b.I32(20);
        f.Frame = {bl, bt, br + 1, bb + 1};
        // A reference device of a pixel to many millimetres makes any size.
        SetNaturalSize(std::round(std::fabs(f.Frame.Width()) * 96 / 25.4 / f.PixelsPerMmX),
                       std::round(std::fabs(f.Frame.Height()) * 96 / 25.4 / f.PixelsPerMmY), f.Width, f.Height);
    }
    return f;
}

void PlayEmf(const TBytes& b, TMfDevice& dc)
{
    auto& s = dc.S;
    size_t at = 0;
    while (true) {
        if (!b.Has(at, 8))
            b.Damaged("records end without an end record");
        // The size must cover at least the 8 bytes of type and size, be a multiple of 4 and fit in
        // what is left. This keeps at advancing and inside the file.
        uint32_t type = b.U32(at), size = b.U32(at + 4);
        if (size < 8 || size % 4 || size > b.Size() - at)
            b.Damaged("record size " + std::to_string(size));
        TRecord r{b, at, size};
        // at moves on before the record is handled, so no handler can make the walk revisit bytes.
        at += size;
        switch (type) {
        case 1: // the header: another one later changes nothing
            // Only the header at the file's start sizes the object table.
            if (r.At == 0)
                dc.SetObjectCount(b.U16(56));
            break;
        case 14: return; // EOF
        // The point count is at 24 and the points start at 28. The second type of each pair
        // carries 16-bit points.
        case 2: case 85: dc.PolyBezier(Points(r, 28, r.U(24), type == 85), false); break;
        case 3: case 86: dc.Poly(Points(r, 28, r.U(24), type == 86), true); break;
        case 4: case 87: dc.Poly(Points(r, 28, r.U(24), type == 87), false); break;
        case 5: case 88: dc.PolyBezier(Points(r, 28, r.U(24), type == 88), true); break;
        case 6: case 89: dc.PolylineTo(Points(r, 28, r.U(24), type == 89)); break;
        case 7: case 90: dc.PolyPoly(PolyPoints(r, type == 90), false); break;
        case 8: case 91: dc.PolyPoly(PolyPoints(r, type == 91), true); break;
        case 9: s.WinExt = {double(r.I(8)), double(r.I(12))}; break;
        case 10: s.WinOrg = {double(r.I(8)), double(r.I(12))}; break;
        case 11: s.VpExt = {double(r.I(8)), double(r.I(12))}; break;
        case 12: s.VpOrg = {double(r.I(8)), double(r.I(12))}; break;
        case 17: {
            int mode = r.I(8);
            // A map mode outside mmText..mmAnisotropic leaves the current mode in place.
            if (mode >= mmText && mode <= mmAnisotropic)
                s.MapMode = mode;
            break;
        }
        case 18: s.BkMode = r.I(8); break;
        case 19: s.PolyFill = r.I(8); break;
        case 20: s.Rop2 = r.I(8); break;
        case 22: s.TextAlign = r.U(8); break;
        // Colours keep the low three bytes (0x00BBGGRR), and the top byte is dropped.
        case 24: s.TextColor = int32_t(r.U(8) & 0xFFFFFF); break;
        case 25: s.BkColor = int32_t(r.U(8) & 0xFFFFFF); break;
        case 27: dc.MoveTo(r.I(8), r.I(12)); break;
        case 30: dc.IntersectClip(r.I(8), r.I(12), r.I(16), r.I(20)); break;
        case 33: dc.SaveDC(); break;
        case 34: dc.RestoreDC(r.I(8)); break;
        case 35: Transform(dc, r, 8, 4); break;
        // The mode follows the six floats, at 32.
        case 36: Transform(dc, r, 8, r.U(32)); break;
        case 37: dc.SelectObject(r.U(8)); break;
        case 38: {
            TMfObject o;
            o.What = TMfObject::Pen;
            // Style is at 12, width at 16 and colour at 24. In every creation record the
            // object-table index is at 8.
            o.PenDef = {int(r.U(12)), double(r.I(16)), int32_t(r.U(24) & 0xFFFFFF)};
            dc.CreateObjectAt(r.U(8), o);
            break;
        }
        case 95: { // EXTCREATEPEN: the pen follows the bitmap offsets
            TMfObject o;
            o.What = TMfObject::Pen;
            // Style is at 28, width at 32 (read unsigned) and colour at 40.
            o.PenDef = {int(r.U(28)), double(r.U(32)), int32_t(r.U(40) & 0xFFFFFF)};
            dc.CreateObjectAt(r.U(8), o);
            break;
        }
        case 39: {
            TMfObject o;
            o.What = TMfObject::Brush;
            o.BrushDef = {int(r.U(12)), int32_t(r.U(16) & 0xFFFFFF), int(r.U(20))};
            // An unknown style becomes a grey brush of style 0, so drawing can go on.
            if (o.BrushDef.Style > 2)
                o.BrushDef = {0, 0x808080, 0};
            dc.CreateObjectAt(r.U(8), o);
            break;
        }
        case 93: case 94: { // pattern brushes stand in grey
            TMfObject o;
            o.What = TMfObject::Brush;
            o.BrushDef.Color = 0x808080;
            dc.CreateObjectAt(r.U(8), o);
            break;
        }
        case 49: { // palettes take a slot
            TMfObject o;
            o.What = TMfObject::Other;
            dc.CreateObjectAt(r.U(8), o);
            break;
        }
        case 82: dc.CreateObjectAt(r.U(8), Font(r)); break;
        case 40: dc.DeleteObject(r.U(8)); break;
        case 42: dc.Ellipse(r.I(8), r.I(12), r.I(16), r.I(20)); break;
        case 43: dc.Rectangle(r.I(8), r.I(12), r.I(16), r.I(20)); break;
        case 44: dc.RoundRect(r.I(8), r.I(12), r.I(16), r.I(20), r.I(24), r.I(28)); break;
        case 45: case 46: case 47: case 55:
            dc.Arc(type == 46 ? 1 : type == 47 ? 2 : 0, r.I(8), r.I(12), r.I(16), r.I(20), r.I(24), r.I(28), r.I(32),
                   r.I(36), type == 55);
            break;
        case 54: dc.LineTo(r.I(8), r.I(12)); break;
        case 57: s.ArcDirection = r.I(8); break;
        case 15: dc.SetPixel(r.I(8), r.I(12), int32_t(r.U(16) & 0xFFFFFF)); break;
        case 59: dc.BeginPath(); break;
        case 60: dc.EndPath(); break;
        case 61: dc.CloseFigure(); break;
        case 62: dc.DrawCurrentPath(true, false); break;
        case 63: dc.DrawCurrentPath(true, true); break;
        case 64: dc.DrawCurrentPath(false, true); break;
        case 68: dc.AbortPath(); break;
        case 75: // EXTSELECTCLIPRGN: copying no region removes the clip
            if (r.U(12) == 5 && r.U(8) == 0)
                dc.ResetClip();
            break;
        case 76: case 77: { // BITBLT, STRETCHBLT
            double x = r.I(24), y = r.I(28), w = r.I(32), h = r.I(36);
            uint32_t rop = r.U(40);
            // Field 88 is the size of the source bitmap header; zero means the record has no
            // source.
            if (r.U(88) == 0) { // no source bitmap: a pattern fill
                dc.PatBlt(x, y, w, h, rop);
                break;
            }
            TRgbImage img = RecordDib(dc, r, 84, 88, 92, 96);
            int sx = r.I(44), sy = r.I(48);
            // Only the stretch form has its own source size, at 100 and 104. The plain form copies
            // a source the size of the destination.
            int sw = type == 77 ? r.I(100) : int(w), sh = type == 77 ? r.I(104) : int(h);
            // Crop clips the source rectangle to the image, so a source rectangle wholly outside
            // it gives an empty image and nothing is drawn.
            img = Crop(img, sx, sy, sw, sh);
            if (!img.Empty())
                dc.Image(img, x, y, w, h, rop);
            break;
        }
        case 80: case 81: { // SETDIBITSTODEVICE, STRETCHDIBITS
            double x = r.I(24), y = r.I(28);
            int sx = r.I(32), sy = r.I(36), sw = r.I(40), sh = r.I(44);
            // With no header or no bits there is nothing to draw.
            if (r.U(52) == 0 || r.U(60) == 0)
                break;
            TRgbImage img = RecordDib(dc, r, 48, 52, 56, 60);
            img = Crop(img, sx, sy, sw, sh);
            // The plain form draws at the source size with a fixed raster operation. The stretch
            // form reads the destination size at 72 and 76 and the raster operation at 68.
            double w = type == 81 ? r.I(72) : sw, h = type == 81 ? r.I(76) : sh;
            uint32_t rop = type == 81 ? r.U(68) : 0xCC0020;
            if (!img.Empty())
                dc.Image(img, x, y, w, h, rop);
            break;
        }
        case 83: case 84: Text(dc, r, type == 84); break;
        default: break; // records that change nothing we draw
        }
    }
}

} // namespace orv::platform::graphics
