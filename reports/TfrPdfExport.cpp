/*
 * Turns a report's prepared pages into the bytes of a PDF document. PreparedToPdf walks the pages
 * in order, and for each one PageContent draws fills, pictures, frames and memo texts into a
 * content stream, recording which fonts and images that page uses. TPdfWriter keeps every object
 * body in a numbered list, so a number can be reserved first and its body filled in later. Fonts
 * are shared across pages by font file, and the glyphs each font shows are gathered as pages are
 * drawn, so WriteFonts must run after the last page to embed matching subsets. Finish then lays
 * out the objects, the cross-reference table and the trailer.
 */
#include "reports/TfrPdfExport.h"

#include "reports/FrEngine.h"
#include "reports/TfrMemoView.h"
#include "reports/TfrPdfFont.h"
#include "reports/TfrPdfPicture.h"
#include "reports/TfrReport.h"

#include "platform/base/Exception.h"
#include "platform/base/NumberText.h"
#include "platform/base/Stream.h"
#include "platform/base/Text.h"
#include "platform/base/ZStream.h"
#include "platform/graphics/Metafile.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace orv::reports {

using platform::base::Exception;
using platform::component::ObjectAs;

namespace {

// Report pixels are 3.6 to the millimetre; PDF points 72 to the inch.
constexpr double kPt = 72.0 / 25.4 / 3.6;

// Formats a coordinate or colour with two decimals. Rounding can leave a negative zero, e.g.
// -0.001 gives "-0.00", which is written as "0.00".
std::string Num(double v)
{
    // Content streams take '.' only: a comma would be an unknown operator.
    const std::string s = platform::base::NumberTextFixed(v, 2);
    return s == "-0.00" ? "0.00" : s;
}

// An indirect reference to object number obj; every object here has generation 0.
std::string Ref(int obj) { return std::to_string(obj) + " 0 R"; }

// Builds a literal string: parentheses and backslashes are escaped, and '\1' characters are left
// out, as TextCodePoints also drops code point 1.
std::string PdfString(const std::string& s)
{
    std::string out = "(";
    for (char c : s) {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        if (c != '\1')
            out += c;
    }
    return out + ")";
}

std::string Hex4(unsigned v);

// A text string of the document's information: plain when it is ASCII,
// otherwise UTF-16 with its byte order mark.
std::string PdfTextString(const std::string& s);

// Gives the value as four upper-case hex digits, keeping only the low 16 bits, so 0x41 gives
// "0041".
std::string Hex4(unsigned v)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
    return buf;
}

std::string PdfTextString(const std::string& s)
{
    bool ascii = true;
    for (char c : s)
        ascii = ascii && uint8_t(c) < 0x80;
    if (ascii)
        return PdfString(s);
    std::string hex = "<FEFF";
    // Each code point becomes one UTF-16 unit in hex. No surrogate pairs are written, so code
    // points above 0xFFFF show as U+FFFD.
    for (uint32_t cp : TextCodePoints(s))
        hex += Hex4(cp <= 0xFFFF ? cp : 0xFFFD);
    return hex + ">";
}

// Maps a report colour to three PDF components from 0 to 1. The lowest byte is red, the next green
// and the third blue, so 0x0000FF gives "1.00 0.00 0.00".
std::string Rgb(int32_t color)
{
    auto ch = [&](int shift) { return Num(((color >> shift) & 0xFF) / 255.0); };
    return ch(0) + " " + ch(8) + " " + ch(16);
}

// A stream object, deflated.
std::string StreamObject(const std::string& dict, const std::string& data)
{
    // /Length must count the deflated bytes, not the raw data, because readers take exactly that
    // many bytes after "stream".
    std::string z = platform::base::ZCompress(data, platform::base::ZLevel::Default);
    return "<< " + dict + " /Filter /FlateDecode /Length " + std::to_string(z.size()) + " >>\nstream\n" + z +
           "\nendstream";
}

// Dash patterns of the frame styles, in report pixels: dash, dot, dash-dot,
// dash-dot-dot (style 0 is solid, 5 the double line).
std::string DashPattern(int style, double width)
{
    if (style <= platform::graphics::mpsSolid || style >= platform::graphics::mpsNull)
        return "[] 0 d\n";
    std::string d = "[";
    // Dash runs scale with the line width but never drop below the one-pixel pattern: at width 3
    // every run is three times as long as at width 1.
    double scale = kPt * std::max(1.0, width);
    for (int v : platform::graphics::PenDashRuns(platform::graphics::TMfPenStyle(style)))
        d += Num(v * scale) + " ";
    return d + "] 0 d\n";
}

// Collects the objects of one document. Object numbers are positions in m_objects counted from 1,
// so Add("") reserves a number that Set fills later. Pictures reach AddObject, Number and Text
// through the TPdfPictureHost interface.
class TPdfWriter : public TPdfPictureHost
{
public:
    // Returns the new object's number; the first object added is 1.
    int Add(std::string body)
    {
        m_objects.push_back(std::move(body));
        return int(m_objects.size());
    }
    int AddObject(std::string body) override { return Add(std::move(body)); }
    std::string Number(double value) const override { return Num(value); }
    TRun Text(const TfrFont& font, const std::vector<uint32_t>& chars, double size) override;
    // obj must be a number returned by Add. The body replaces the placeholder in place, so the
    // object keeps its number.
    void Set(int obj, std::string body) { m_objects[size_t(obj - 1)] = std::move(body); }
    std::string PageContent(TfrPage& page, double height, std::string& resources);
    void WriteFonts();
    std::string Finish(int catalog, int info);

private:
    // One embedded font per font file, shared by every page that uses it.
    struct TFontUse
    {
        std::unique_ptr<TfrTrueTypeFont> Font; // empty: the standard font stands in
        std::string Resource;
        int Obj = 0;
        // Gathers every glyph shown, keeping the first character seen for each glyph. The set
        // decides both the subset and the ToUnicode map written by WriteFonts.
        std::map<uint16_t, uint32_t> Glyphs; // glyph -> character
    };
    TFontUse& FontFor(const TfrFont& font);
    // Puts the font into the resources of the page being written.
    void UseOnPage(const TFontUse& use);
    std::string ShowText(TFontUse& use, const std::vector<uint32_t>& chars, double& width, double size);
    void Frame(std::string& c, TfrView* v, double x0, double y0, double x1, double y1);

    std::vector<std::string> m_objects;
    std::map<std::string, TFontUse> m_fonts;
    // These are the font entries of the page being drawn, plus the resource names already listed
    // so each appears once. PageContent clears both at the start of each page.
    std::string m_pageFonts;
    std::set<std::string> m_pageFontUsed;
};

// Fonts are keyed by the file they resolve to. Report fonts that PdfFontFileFor maps to the same
// file share one PDF font and one subset.
TPdfWriter::TFontUse& TPdfWriter::FontFor(const TfrFont& font)
{
    std::string file = PdfFontFileFor(font);
    auto it = m_fonts.find(file);
    if (it != m_fonts.end())
        return it->second;
    TFontUse& use = m_fonts[file];
    // Names follow the order in which fonts are first met: the first is /F1, the second /F2.
    use.Resource = "/F" + std::to_string(m_fonts.size());
    // The number is reserved now so pages can refer to the font. Its body is written by WriteFonts
    // once all glyphs are known.
    use.Obj = Add("");
    // Without the font files Latin text still prints in the standard font.
    if (platform::base::FileExists(file))
        use.Font = std::make_unique<TfrTrueTypeFont>(file);
    return use;
}

void TPdfWriter::UseOnPage(const TFontUse& use)
{
    // insert returns false for a name already on the page, so each font is listed once per page.
    if (m_pageFontUsed.insert(use.Resource).second)
        m_pageFonts += use.Resource + " " + Ref(use.Obj) + " ";
}

// Draws text for pictures. The font joins the current page's resources, and the run carries the
// resource name, the show operator and the width. With a font file, it also carries the ascent and
// descent.
TPdfPictureHost::TRun TPdfWriter::Text(const TfrFont& font, const std::vector<uint32_t>& chars, double size)
{
    TFontUse& use = FontFor(font);
    UseOnPage(use);
    TRun run;
    run.Resource = use.Resource;
    run.Show = ShowText(use, chars, run.Width, size);
    if (use.Font) {
        run.Ascent = use.Font->Ascent();
        run.Descent = use.Font->Descent();
    }
    return run;
}

// Builds the show operator for chars and returns its width in points through width.
std::string TPdfWriter::ShowText(TFontUse& use, const std::vector<uint32_t>& chars, double& width, double size)
{
    width = 0;
    // Without a font file, the standard font with its one-byte encoding is used. Characters above
    // 255 become '?', and each character counts as half the font size wide, so 4 characters at
    // size 10 give 20.
    if (!use.Font) {
        std::string latin;
        for (uint32_t cp : chars)
            latin += cp < 256 ? char(cp) : '?';
        width = double(latin.size()) * size * 0.5;
        return PdfString(latin) + " Tj";
    }
    // With Identity-H encoding each glyph number is written as two bytes, so glyph 36 becomes
    // "0024". Characters the font lacks map to glyph 0.
    std::string hex = "<";
    int units = 0;
    for (uint32_t cp : chars) {
        uint16_t g = use.Font->GlyphOf(cp);
        use.Glyphs.emplace(g, cp);
        hex += Hex4(g);
        units += use.Font->Width(g);
    }
    // Widths are taken as thousandths of the size: two glyphs of 600 at size 10 give 12 points.
    width = units * size / 1000.0;
    return hex + "> Tj";
}

// Strokes the sides of a view's frame that the FrameType bits select, around the rectangle from
// (x0, y0) to (x1, y1) in points.
void TPdfWriter::Frame(std::string& c, TfrView* v, double x0, double y0, double x1, double y1)
{
    double width = v->FrameWidth;
    int style = v->FrameStyle;
    auto side = [&](double ax, double ay, double bx, double by) {
        c += Num(ax) + " " + Num(ay) + " m " + Num(bx) + " " + Num(by) + " l S\n";
    };
    // Each side of the frame: right, left, bottom, top; a side moves by
    // offset across its own direction (for the double line).
    auto sides = [&](double offset) {
        if (v->FrameType & 1)
            side(x1 + offset, y0, x1 + offset, y1);
        if (v->FrameType & 4)
            side(x0 + offset, y0, x0 + offset, y1);
        if (v->FrameType & 2)
            side(x0, y1 + offset, x1, y1 + offset);
        if (v->FrameType & 8)
            side(x0, y0 + offset, x1, y0 + offset);
    };
    // The line width is converted from report pixels to points.
    c += Num(width * kPt) + " w\n";
    // Style 5 is the double line: two strokes, each shifted to one side of the edge by the rounded
    // width but at least one pixel, so width 2 shifts 2 pixels. With a fill, a middle stroke in
    // the fill colour is drawn over the gap between them.
    if (style == 5) {
        double shift = std::max(1.0, double(frRound(width))) * kPt;
        c += "[] 0 d " + Rgb(v->FrameColor) + " RG\n";
        sides(-shift);
        sides(shift);
        if (v->FillColor != clNone) {
            c += Rgb(v->FillColor) + " RG\n";
            sides(0);
        }
        return;
    }
    c += DashPattern(style, width) + Rgb(v->FrameColor) + " RG\n";
    sides(0);
    // Resets the dash pattern so the next strokes on the page start solid.
    if (style != 0)
        c += "[] 0 d\n";
}

// Draws one page into a content stream and returns it. height is the page height in points, and
// resources receives the page's font and image dictionaries.
std::string TPdfWriter::PageContent(TfrPage& page, double height, std::string& resources)
{
    std::string c, images;
    // Font resources are per page, so the previous page's list is cleared.
    m_pageFonts.clear();
    m_pageFontUsed.clear();
    // Report y grows downward from the top and PDF y grows upward from the bottom, so ry 0 maps to
    // height.
    auto y = [&](double ry) { return height - ry * kPt; };
    for (TfrView* v : page.Objects) {
        double x0 = v->x * kPt, x1 = (v->x + v->dx) * kPt, y0 = y(v->y), y1 = y(v->y + v->dy);
        // The fill rectangle starts at the lower-left corner (x0, y1); lines get no fill.
        if (v->FillColor != clNone && v->Typ != gtLine)
            c += Rgb(v->FillColor) + " rg " + Num(x0) + " " + Num(y1) + " " + Num(x1 - x0) + " " + Num(y0 - y1) +
                 " re f\n";
        // Pictures add their image names to images for the XObject dictionary.
        if (auto* pic = ObjectAs<TfrPictureView>(v))
            c += PdfPicture(*pic, x0, y0, x1, y1, height, *this, images);
        if (v->FrameType & 15)
            Frame(c, v, x0, y0, x1, y1);
        auto* m = ObjectAs<TfrMemoView>(v);
        if (!m)
            continue;
        // Memo glyphs are recorded in the shared font entry, which is why fonts are written only
        // after all pages.
        TFontUse& font = FontFor(m->Font);
        UseOnPage(font);
        double size = m->Font.Size;
        // Lines step by the report's font height plus LineSpacing, converted to points, so the PDF
        // keeps the report's line layout.
        double lineStep = (ReportTextMetrics().FontHeight(m->Font) + m->LineSpacing) * kPt;
        // The first baseline sits one font size below the top gap.
        double ty = y0 - (m->GapY * kPt) - size;
        int lines = m->Memo.Count();
        // Bits 8 and 16 of Alignment choose vertical placement: 8 centres the text, otherwise it
        // goes to the bottom. Free space below zero counts as zero, so text taller than the view
        // starts at the top. For example, 40 points of free space moves centred text down 20.
        int vertical = m->Alignment & 24;
        if (vertical) {
            double free = (y0 - y1) - 2 * m->GapY * kPt - lines * lineStep;
            ty -= std::max(0.0, vertical == 8 ? free / 2 : free);
        }
        c += "BT " + font.Resource + " " + Num(size) + " Tf " + Rgb(m->Font.Color) + " rg\n";
        for (const auto& text : m->Memo.List().Items()) {
            double width = 0;
            std::string shown = ShowText(font, TextCodePoints(text), width, size);
            double left = x0 + m->GapX * kPt, room = x1 - x0 - 2 * m->GapX * kPt;
            // A value of 1 right-aligns, 2 centres, and anything else stays left. Right-aligning a
            // 60-point line in 100 points of room starts it 40 points in.
            if ((m->Alignment & 3) == 1)
                left += room - width;
            else if ((m->Alignment & 3) == 2)
                left += (room - width) / 2;
            // Each line gets its own text matrix, so its position does not depend on where the
            // previous line ended.
            c += "1 0 0 1 " + Num(left) + " " + Num(ty) + " Tm " + shown + "\n";
            ty -= lineStep;
        }
        c += "ET\n";
    }
    // Both dictionaries are written even when empty.
    resources = "<< /Font << " + m_pageFonts + ">> /XObject << " + images + ">> >>";
    return c;
}

// Writes the body of each font reserved by FontFor. It must follow the last page, since every
// glyph shown has to be known.
void TPdfWriter::WriteFonts()
{
    for (auto& [file, use] : m_fonts) {
        // A font without its file becomes the standard Helvetica with WinAnsi encoding, matching
        // the one-byte strings ShowText wrote for it.
        if (!use.Font) {
            Set(use.Obj, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
            continue;
        }
        const TfrTrueTypeFont& f = *use.Font;
        std::set<uint16_t> glyphs;
        for (const auto& g : use.Glyphs)
            glyphs.insert(g.first);
        // A subset's name carries a tag of six capitals made from what it holds.
        uint32_t hash = 2166136261u;
        // The sorted glyph numbers are hashed, and the hash, read as base-26 digits, gives six
        // letters.
        for (uint16_t g : glyphs)
            hash = (hash ^ g) * 16777619u;
        std::string tag;
        for (int k = 0; k < 6; ++k, hash /= 26)
            tag += char('A' + hash % 26);
        std::string name = "/" + tag + "+" + f.PostScriptName();
        // The subset keeps the glyph numbering, so CIDToGIDMap /Identity below maps shown codes
        // straight to glyphs.
        std::string program = f.Subset(glyphs);
        int file2 = Add(StreamObject("/Length1 " + std::to_string(program.size()), program));
        int box[4];
        f.BoundingBox(box);
        // Flag 32 marks a nonsymbolic font; 96 adds the italic flag when the italic angle is not
        // zero.
        int descriptor = Add("<< /Type /FontDescriptor /FontName " + name + " /Flags " +
                             std::string(f.ItalicAngle() ? "96" : "32") + " /FontBBox [" + std::to_string(box[0]) +
                             " " + std::to_string(box[1]) + " " + std::to_string(box[2]) + " " +
                             std::to_string(box[3]) + "] /ItalicAngle " + std::to_string(f.ItalicAngle()) +
                             " /Ascent " + std::to_string(f.Ascent()) + " /Descent " + std::to_string(f.Descent()) +
                             " /CapHeight " + std::to_string(f.CapHeight()) + " /StemV 80 /FontFile2 " + Ref(file2) +
                             " >>");
        // Each used glyph gets its own width entry; any other glyph falls back to /DW 1000.
        std::string widths;
        for (uint16_t g : glyphs)
            widths += std::to_string(g) + " [" + std::to_string(f.Width(g)) + "] ";
        int cid = Add("<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + name +
                      " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
                      Ref(descriptor) + " /DW 1000 /W [" + widths + "] /CIDToGIDMap /Identity >>");
        // What each glyph stands for, so text can be searched and copied.
        std::string cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                           "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                           "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                           "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
        // Glyph 0 and characters above 0xFFFF are left out of the map, since each target here is
        // four hex digits.
        std::vector<std::pair<uint16_t, uint32_t>> pairs;
        for (const auto& [g, cp] : use.Glyphs)
            if (g != 0 && cp <= 0xFFFF)
                pairs.emplace_back(g, cp);
        // A bfchar block holds at most 100 entries, so 250 pairs give blocks of 100, 100 and 50.
        for (size_t i = 0; i < pairs.size(); i += 100) {
            size_t n = std::min<size_t>(100, pairs.size() - i);
            cmap += std::to_string(n) + " beginbfchar\n";
            for (size_t k = i; k < i + n; ++k)
                cmap += "<" + Hex4(pairs[k].first) + "> <" + Hex4(pairs[k].second) + ">\n";
            cmap += "endbfchar\n";
        }
        cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
        int toUnicode = Add(StreamObject("", cmap));
        // The reserved Type0 object now points at its descendant font and at the map.
        Set(use.Obj, "<< /Type /Font /Subtype /Type0 /BaseFont " + name +
                         " /Encoding /Identity-H /DescendantFonts [" + Ref(cid) + "] /ToUnicode " + Ref(toUnicode) +
                         " >>");
    }
}

// Lays out the header, every object in number order, the cross-reference table and the trailer.
// The offsets are byte positions in the output.
std::string TPdfWriter::Finish(int catalog, int info)
{
    std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < m_objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + m_objects[i] + "\nendobj\n";
    }
    size_t xref = out.size();
    // Entry 0 heads the free list, so /Size counts one more than the number of objects.
    out += "xref\n0 " + std::to_string(m_objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t off : offsets) {
        char buf[24];
        // Each entry is exactly 20 bytes: a ten-digit offset, generation 0 and "n".
        std::snprintf(buf, sizeof buf, "%010zu 00000 n \n", off);
        out += buf;
    }
    out += "trailer\n<< /Size " + std::to_string(m_objects.size() + 1) + " /Root " + Ref(catalog) + " /Info " +
           Ref(info) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

} // namespace

// The catalog and the page tree are reserved first, as objects 1 and 2, so each page can name its
// parent before the tree is written.
std::string PreparedToPdf(TfrReport& report)
{
    TPdfWriter w;
    int catalog = w.Add("");
    int pagesObj = w.Add("");
    std::vector<int> kids;
    for (int i = 0; i < report.EMFPages.Count(); ++i) {
        TfrEMFPage& rec = report.EMFPages[i];
        TfrPage* page = report.EMFPages.ObjectsToPage(i);
        // The paper itself, from its size in tenths of a millimetre.
        double pw = rec.pgWidth / 254.0 * 72, ph = rec.pgHeight / 254.0 * 72;
        // A page of 2100 by 2970 tenths of a millimetre is 595.28 by 841.89 points; landscape
        // swaps the two.
        double wd = rec.pgOr == poLandscape ? ph : pw, ht = rec.pgOr == poLandscape ? pw : ph;
        std::string resources;
        std::string content = w.PageContent(*page, ht, resources);
        int stream = w.Add(StreamObject("", content));
        kids.push_back(w.Add("<< /Type /Page /Parent " + Ref(pagesObj) + " /MediaBox [0 0 " + Num(wd) + " " +
                             Num(ht) + "] /Resources " + resources + " /Contents " + Ref(stream) + " >>"));
        // Clears rec.Page once the page has been written.
        rec.Page.reset();
    }
    // Fonts are written only here, after every page has added its glyphs.
    w.WriteFonts();
    std::string kidList;
    for (int k : kids)
        kidList += Ref(k) + " ";
    w.Set(catalog, "<< /Type /Catalog /Pages " + Ref(pagesObj) + " >>");
    w.Set(pagesObj, "<< /Type /Pages /Kids [" + kidList + "] /Count " + std::to_string(kids.size()) + " >>");
    // The title goes through PdfTextString, so non-ASCII titles are kept.
    int info = w.Add("<< /Title " + PdfTextString(report.Title) + " /Producer (Orvenda) >>");
    return w.Finish(catalog, info);
}

void SavePreparedPdf(TfrReport& report, const std::string& fileName)
{
    // The whole document is built in memory before the file is written.
    platform::base::WriteStringToFile(fileName, PreparedToPdf(report));
}

} // namespace orv::reports
