/*
 * Reads the frame of a 16-bit metafile and plays its records onto a TMfDevice. ReadWmfFrame takes
 * the frame from the placeable header when the file starts with kPlaceableKey, otherwise from the
 * first window origin and extent records, and finds the first record. PlayWmf maps that frame onto
 * itself, sizes the object table and dispatches each record by function number to device state or
 * drawing calls until a record with function 0. TRecord gives handlers bounds-checked words of one
 * record, and the Pen, Brush, Font, Points and Blit helpers turn those words into objects, point
 * lists and image draws.
 */
#include "platform/graphics/MetafilePlayers.h"

#include <cmath>

namespace orv::platform::graphics {

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;

// One record: its parameters as 16-bit words, bounds checked.
struct TRecord
{
    // The whole file's bytes; At and Size narrow every read to this record.
    const TBytes& B;
    size_t At;   // first parameter
    size_t Size; // bytes of parameters
    // Reading past Size is refused even when the file holds more bytes, so one record never reads
    // into the next.
    int16_t W(size_t i) const
    {
        if (2 * i + 2 > Size)
            B.Damaged("record too short");
        return B.I16(At + 2 * i);
    }
    uint16_t UW(size_t i) const { return uint16_t(W(i)); }
    // Low word first: words 0x00FF and 0x0012 read as 0x001200FF.
    uint32_t DW(size_t i) const { return uint32_t(UW(i)) | (uint32_t(UW(i + 1)) << 16); }
    std::string_view Bytes(size_t from) const
    {
        if (from > Size)
            B.Damaged("record too short");
        return B.Sub(At + from, Size - from);
    }
};

// Style and width are words 0 and 1; word 2 is skipped and the colour's low 24 bits come from
// words 3 and 4.
TMfObject Pen(const TRecord& r)
{
    TMfObject o;
    o.What = TMfObject::Pen;
    o.PenDef.Style = r.UW(0);
    o.PenDef.Width = r.W(1);
    o.PenDef.Color = int32_t(r.DW(3) & 0xFFFFFF);
    return o;
}

// The colour is in words 1 and 2 and the hatch in word 3.
TMfObject Brush(const TRecord& r)
{
    TMfObject o;
    o.What = TMfObject::Brush;
    o.BrushDef.Style = r.UW(0);
    o.BrushDef.Color = int32_t(r.DW(1) & 0xFFFFFF);
    o.BrushDef.Hatch = r.UW(3);
    if (o.BrushDef.Style > 2) // pattern brushes stand in grey
        o.BrushDef = {0, 0x808080, 0};
    return o;
}

TMfObject Font(const TRecord& r)
{
    TMfObject o;
    o.What = TMfObject::Font;
    TMfFontDef& f = o.FontDef;
    // Height, escapement and weight are words 0, 2 and 4; the italic, underline and strike-out
    // flags and the charset are the single bytes of words 5 and 6.
    f.Height = r.W(0);
    f.Escapement = r.W(2);
    f.Weight = r.W(4);
    uint16_t w5 = r.UW(5), w6 = r.UW(6);
    f.Italic = (w5 & 0xFF) != 0;
    f.Underline = (w5 >> 8) != 0;
    f.StrikeOut = (w6 & 0xFF) != 0;
    f.Charset = w6 >> 8;
    // The face name starts at byte 18 and is cut to 32 bytes before it is converted by the font's
    // charset.
    std::string_view face = r.Bytes(18);
    face = face.substr(0, std::min<size_t>(face.size(), 32));
    std::string name = CharsetToUtf8(face, f.Charset);
    // An empty conversion leaves Face at its default.
    if (!name.empty())
        f.Face = name;
    return o;
}

// A packed bitmap from `from` on.
TRgbImage Dib(TMfDevice& dc, const TRecord& r, size_t from) { return DecodePackedDib(r.Bytes(from), &dc.Pixels); }

std::vector<TPointF> Points(const TRecord& r, size_t firstWord, size_t count)
{
    // The whole span is checked before reserving, so a large count cannot allocate past the
    // record; 3 points from word 1 need (1 + 6) * 2 = 14 bytes.
    if ((firstWord + 2 * count) * 2 > r.Size)
        r.B.Damaged("more points than the record holds");
    std::vector<TPointF> pts;
    pts.reserve(count);
    for (size_t i = 0; i < count; ++i)
        pts.push_back({double(r.W(firstWord + 2 * i)), double(r.W(firstWord + 2 * i + 1))});
    return pts;
}

// fn picks the parameter layout; without a bitmap, the two DIB blit forms become a pattern fill of
// their destination rectangle.
void Blit(const TRecord& r, TMfDevice& dc, uint16_t fn, bool hasBitmap)
{
    // Parameters come last first: the raster operation, then the source
    // and destination rectangles, then the bitmap.
    uint32_t rop = r.DW(0);
    int16_t sh, sw, sy, sx, dh, dw, dy, dx;
    size_t dibAt;
    switch (fn) {
    case 0x0940: // DIBBITBLT
        if (!hasBitmap) {
            dc.PatBlt(r.W(8), r.W(7), r.W(6), r.W(5), rop);
            return;
        }
        sy = r.W(2), sx = r.W(3), dh = r.W(4), dw = r.W(5), dy = r.W(6), dx = r.W(7);
        // This form stores no source size, so the source takes the destination's size.
        sh = dh, sw = dw, dibAt = 16;
        break;
    case 0x0B41: // DIBSTRETCHBLT
        if (!hasBitmap) {
            dc.PatBlt(r.W(9), r.W(8), r.W(7), r.W(6), rop);
            return;
        }
        sh = r.W(2), sw = r.W(3), sy = r.W(4), sx = r.W(5), dh = r.W(6), dw = r.W(7), dy = r.W(8), dx = r.W(9);
        dibAt = 20;
        break;
    case 0x0F43: // STRETCHDIB
        sh = r.W(3), sw = r.W(4), sy = r.W(5), sx = r.W(6), dh = r.W(7), dw = r.W(8), dy = r.W(9), dx = r.W(10);
        dibAt = 22;
        break;
    default: // SETDIBTODEV
        sy = r.W(3), sx = r.W(4), sh = r.W(5), sw = r.W(6), dy = r.W(7), dx = r.W(8);
        // The source and destination sizes match, and a fixed raster operation is passed for this
        // form.
        dh = sh, dw = sw, dibAt = 18, rop = 0xCC0020;
        break;
    }
    TRgbImage img = Dib(dc, r, dibAt);
    // A source rectangle crops only when both of its sides are positive; otherwise the whole
    // bitmap is drawn.
    if (sw > 0 && sh > 0)
        img = Crop(img, sx, sy, sw, sh);
    // An empty decode or crop draws nothing.
    if (!img.Empty())
        dc.Image(img, dx, dy, dw, dh, rop);
}

} // namespace

TWmfFrame ReadWmfFrame(const TBytes& b)
{
    TWmfFrame f;
    size_t at = 0;
    bool placeable = b.Has(0, 4) && b.U32(0) == kPlaceableKey;
    double inch = 0;
    if (placeable) {
        // The box sits at bytes 6 to 13 and the units per inch at 14; the size is the box at 96
        // pixels to the inch, so a box 1440 units wide at 1440 per inch is 96 pixels.
        int16_t l = b.I16(6), t = b.I16(8), r = b.I16(10), bo = b.I16(12);
        inch = b.U16(14);
        if (inch == 0)
            b.Damaged("no units per inch");
        f.Frame = {double(l), double(t), double(r), double(bo)};
        f.Width = int(std::lround(std::fabs(r - l) * 96 / inch));
        f.Height = int(std::lround(std::fabs(bo - t) * 96 / inch));
        // The placeable header is 22 bytes, and the standard header follows it.
        at = 22;
    }
    uint16_t type = b.U16(at), headerWords = b.U16(at + 2);
    // A type of 1 or 2 with a nine-word header; the object count is at byte 10, and the records
    // follow the 18-byte header.
    if ((type != 1 && type != 2) || headerWords != 9)
        b.Damaged("no metafile header");
    f.Objects = b.U16(at + 10);
    f.FirstRecord = at + 18;
    if (placeable)
        return f;
    // A plain file: its first window, when it sets one, is the picture.
    bool org = false, ext = false;
    // Only sizes are walked, nothing is played: the scan stops at a record shorter than three
    // words, at function 0, or at one whose size runs past the data.
    for (size_t r = f.FirstRecord; b.Has(r, 6);) {
        uint32_t words = b.U32(r);
        uint16_t fn = b.U16(r + 4);
        if (words < 3 || fn == 0)
            break;
        // Only the first origin and the first extent count; both store y before x.
        if (fn == 0x020B && !org) {
            f.Frame.Top = b.I16(r + 6), f.Frame.Left = b.I16(r + 8);
            org = true;
        } else if (fn == 0x020C && !ext) {
            f.Frame.Bottom = b.I16(r + 6), f.Frame.Right = b.I16(r + 8);
            ext = true;
        }
        // The size is checked before stepping, so r never moves beyond the data.
        if (words > (b.Size() - r) / 2)
            break;
        r += size_t(words) * 2;
    }
    // The extent becomes the right and bottom edges: origin (10, 20) with extent (100, 50) gives a
    // frame from 10 to 110 by 20 to 70 and a size of 100 x 50. Without an extent, the size stays
    // 0.
    if (ext) {
        f.Frame.Right += f.Frame.Left;
        f.Frame.Bottom += f.Frame.Top;
        f.Width = int(std::fabs(f.Frame.Width()));
        f.Height = int(std::fabs(f.Frame.Height()));
    }
    return f;
}

void PlayWmf(const TBytes& b, const TWmfFrame& frame, TMfDevice& dc)
{
    auto& s = dc.S;
    // Viewport and window both start as the frame, so a file that sets neither draws in the
    // frame's own units; a zero side becomes 1, so no extent is zero.
    s.MapMode = mmAnisotropic;
    s.VpOrg = {frame.Frame.Left, frame.Frame.Top};
    s.VpExt = {frame.Frame.Width() ? frame.Frame.Width() : 1, frame.Frame.Height() ? frame.Frame.Height() : 1};
    s.WinOrg = s.VpOrg;
    s.WinExt = s.VpExt;
    // The object table is sized from the header's count before any record creates an object.
    dc.SetObjectCount(frame.Objects);
    size_t at = frame.FirstRecord;
    while (true) {
        // Running out of data before a function-0 record is damage.
        if (!b.Has(at, 6))
            b.Damaged("records end without an end record");
        uint32_t words = b.U32(at);
        uint16_t fn = b.U16(at + 4);
        if (fn == 0)
            return;
        // A record must hold its own six-byte head and fit in what remains; 5 words leave 4
        // parameter bytes.
        if (words < 3 || words > (b.Size() - at) / 2)
            b.Damaged("record size " + std::to_string(words));
        TRecord r{b, at + 6, size_t(words) * 2 - 6};
        // at moves on before the handler runs, and the handler reads only through r.
        at += size_t(words) * 2;
        switch (fn) {
        case 0x0201: s.BkColor = int32_t(r.DW(0) & 0xFFFFFF); break;
        case 0x0102: s.BkMode = r.UW(0); break;
        case 0x0104: s.Rop2 = r.UW(0); break;
        case 0x0106: s.PolyFill = r.UW(0); break;
        case 0x0209: s.TextColor = int32_t(r.DW(0) & 0xFFFFFF); break;
        case 0x012E: s.TextAlign = r.UW(0); break;
        // Window origin and extent store y first, then x; 0x020F adds to the origin instead.
        case 0x020B: s.WinOrg = {double(r.W(1)), double(r.W(0))}; break;
        case 0x020C: s.WinExt = {double(r.W(1)), double(r.W(0))}; break;
        case 0x020F: s.WinOrg.X += r.W(1), s.WinOrg.Y += r.W(0); break;
        case 0x0410:
            // Each axis of the window extent is multiplied by its numerator over its denominator,
            // and the record is skipped when either denominator is zero; an extent of 100 scaled
            // by 3 over 2 becomes 150.
            if (r.W(0) && r.W(2)) { // y denominator, y numerator, x denominator, x numerator
                s.WinExt.X = s.WinExt.X * r.W(3) / r.W(2);
                s.WinExt.Y = s.WinExt.Y * r.W(1) / r.W(0);
            }
            break;
        case 0x0213: dc.LineTo(r.W(1), r.W(0)); break;
        case 0x0214: dc.MoveTo(r.W(1), r.W(0)); break;
        case 0x0416: dc.IntersectClip(r.W(3), r.W(2), r.W(1), r.W(0)); break;
        case 0x012C: dc.ResetClip(); break;
        case 0x0817: case 0x0830: case 0x081A:
            // The three arc records share one device call, told apart by 0, 1 or 2, with their
            // eight words passed from the last stored.
            dc.Arc(fn == 0x0817 ? 0 : fn == 0x0830 ? 1 : 2, r.W(7), r.W(6), r.W(5), r.W(4), r.W(3), r.W(2), r.W(1),
                   r.W(0));
            break;
        case 0x0418: dc.Ellipse(r.W(3), r.W(2), r.W(1), r.W(0)); break;
        case 0x041B: dc.Rectangle(r.W(3), r.W(2), r.W(1), r.W(0)); break;
        case 0x061C: dc.RoundRect(r.W(5), r.W(4), r.W(3), r.W(2), r.W(1), r.W(0)); break;
        case 0x061D: dc.PatBlt(r.W(5), r.W(4), r.W(3), r.W(2), r.DW(0)); break;
        case 0x001E: dc.SaveDC(); break;
        case 0x0127: dc.RestoreDC(r.W(0)); break;
        case 0x041F: dc.SetPixel(r.W(3), r.W(2), int32_t(r.DW(0) & 0xFFFFFF)); break;
        // Word 0 is the point count, and the points start at word 1; only 0x0324 passes true.
        case 0x0324: case 0x0325: dc.Poly(Points(r, 1, r.UW(0)), fn == 0x0324); break;
        case 0x0538: {
            // Word 0 counts the polygons, words 1 to n hold their point counts, and the points
            // start at word 1 + n; polygons of 3 and 4 points put the second one's points at word
            // 3 + 6 = 9.
            size_t n = r.UW(0), word = 1 + n;
            std::vector<std::vector<TPointF>> polys;
            for (size_t i = 0; i < n; ++i) {
                size_t count = r.UW(1 + i);
                polys.push_back(Points(r, word, count));
                word += 2 * count;
            }
            dc.PolyPoly(polys, true);
            break;
        }
        case 0x0521: { // TEXTOUT: length, string (even), y, x
            // The string is padded to an even length, so y and x follow it: a 3-byte string takes
            // 4 bytes, with y at word 3 and x at word 4.
            size_t len = r.UW(0), padded = (len + 1) / 2 * 2;
            // substr can only shorten, so a short record shows as a shorter view, which is refused
            // next.
            std::string_view text = r.Bytes(2).substr(0, len);
            if (text.size() < len)
                b.Damaged("text longer than its record");
            dc.Text(r.W(1 + padded / 2 + 1), r.W(1 + padded / 2), CharsetToUtf8(text, s.Font.Charset), nullptr,
                    false);
            break;
        }
        case 0x0A32: { // EXTTEXTOUT: y, x, length, options, [rect], string
            int16_t y = r.W(0), x = r.W(1);
            size_t len = r.UW(2);
            uint16_t options = r.UW(3);
            size_t textAt = 8;
            TRectF rect;
            // Option bits 2 or 4 put a four-word rectangle before the string, moving it from byte
            // 8 to byte 16; only bit 2 hands the rectangle to Text, and bit 4 is passed as a flag.
            bool hasRect = options & 6;
            if (hasRect) {
                rect = {double(r.W(4)), double(r.W(5)), double(r.W(6)), double(r.W(7))};
                textAt = 16;
            }
            std::string_view text = r.Bytes(textAt).substr(0, len);
            if (text.size() < len)
                b.Damaged("text longer than its record");
            dc.Text(x, y, CharsetToUtf8(text, s.Font.Charset), (options & 2) ? &rect : nullptr, options & 4);
            break;
        }
        case 0x0940: case 0x0B41: {
            // The form without a bitmap is three words longer than its
            // function number says.
            bool hasBitmap = words != uint32_t((fn >> 8) + 3);
            Blit(r, dc, fn, hasBitmap);
            break;
        }
        case 0x0F43: case 0x0D33: Blit(r, dc, fn, true); break;
        // Objects are selected and deleted by their slot in the table that SetObjectCount sized.
        case 0x012D: dc.SelectObject(r.UW(0)); break;
        case 0x01F0: dc.DeleteObject(r.UW(0)); break;
        case 0x02FA: dc.CreateObject(Pen(r)); break;
        case 0x02FC: dc.CreateObject(Brush(r)); break;
        case 0x02FB: dc.CreateObject(Font(r)); break;
        case 0x0142: case 0x01F9: { // pattern brushes stand in grey
            TMfObject o;
            o.What = TMfObject::Brush;
            o.BrushDef.Color = 0x808080;
            o.BrushDef.Style = 0;
            dc.CreateObject(o);
            break;
        }
        case 0x00F7: case 0x06FF: { // palettes and regions take a slot
            TMfObject o;
            o.What = TMfObject::Other;
            dc.CreateObject(o);
            break;
        }
        default: break; // records that change nothing we draw
        }
    }
}

} // namespace orv::platform::graphics
