#include "reports/TfrPdfExport.h"

#include "reports/TfrMemoView.h"
#include "reports/TfrPdfFont.h"
#include "reports/TfrReport.h"

#include "platform/base/Exception.h"
#include "platform/base/NumberText.h"
#include "platform/base/Stream.h"
#include "platform/base/Text.h"
#include "platform/base/ZStream.h"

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

std::string Num(double v)
{
    // Content streams take '.' only: a comma would be an unknown operator.
    const std::string s = platform::base::NumberTextFixed(v, 2);
    return s == "-0.00" ? "0.00" : s;
}

std::string Ref(int obj) { return std::to_string(obj) + " 0 R"; }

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
    for (uint32_t cp : TextCodePoints(s))
        hex += Hex4(cp <= 0xFFFF ? cp : 0xFFFD);
    return hex + ">";
}

std::string Rgb(int32_t color)
{
    auto ch = [&](int shift) { return Num(((color >> shift) & 0xFF) / 255.0); };
    return ch(0) + " " + ch(8) + " " + ch(16);
}

// A stream object, deflated.
std::string StreamObject(const std::string& dict, const std::string& data)
{
    std::string z = platform::base::ZCompress(data, platform::base::ZLevel::Default);
    return "<< " + dict + " /Filter /FlateDecode /Length " + std::to_string(z.size()) + " >>\nstream\n" + z +
           "\nendstream";
}

// Dash patterns of the frame styles, in report pixels: dash, dot, dash-dot,
// dash-dot-dot (style 0 is solid, 5 the double line).
std::string DashPattern(int style, double width)
{
    static const std::vector<std::vector<double>> patterns = {
        {}, {18, 6}, {3, 3}, {9, 6, 3, 6}, {9, 3, 3, 3, 3, 3}};
    if (style <= 0 || style >= int(patterns.size()))
        return "[] 0 d\n";
    std::string d = "[";
    double scale = kPt * std::max(1.0, width);
    for (double v : patterns[size_t(style)])
        d += Num(v * scale) + " ";
    return d + "] 0 d\n";
}

struct TImage
{
    int Width = 0, Height = 0;
    std::string ColorSpace;
    std::string Filter; // empty: raw samples, deflated on writing
    std::string Data;
};

uint32_t Le(const std::string& d, size_t at, int bytes)
{
    if (at + size_t(bytes) > d.size())
        throw Exception("Picture data is truncated");
    uint32_t v = 0;
    for (int k = bytes - 1; k >= 0; --k)
        v = (v << 8) | uint8_t(d[at + size_t(k)]);
    return v;
}

// An uncompressed Windows bitmap (1, 4, 8, 24 or 32 bits) as RGB samples.
TImage DecodeBitmap(const std::string& d)
{
    if (d.size() < 54 || d.compare(0, 2, "BM") != 0)
        throw Exception("Picture is not a bitmap file");
    size_t pixels = Le(d, 10, 4), header = Le(d, 14, 4);
    int32_t w = int32_t(Le(d, 18, 4)), h = int32_t(Le(d, 22, 4));
    int bpp = int(Le(d, 28, 2));
    uint32_t compression = Le(d, 30, 4), used = Le(d, 46, 4);
    bool topDown = h < 0;
    h = std::abs(h);
    if (w <= 0 || h <= 0 || w > 30000 || h > 30000)
        throw Exception("Picture has an unusable size");
    if (!(compression == 0 || (compression == 3 && bpp == 32)) ||
        !(bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32))
        throw Exception("Compressed or " + std::to_string(bpp) + "-bit bitmaps cannot be written to PDF");
    std::vector<uint32_t> palette;
    if (bpp <= 8) {
        size_t n = used ? used : (1u << bpp);
        for (size_t i = 0; i < n && i < 256; ++i)
            palette.push_back(Le(d, 14 + header + i * 4, 4));
    }
    size_t stride = (size_t(w) * size_t(bpp) + 31) / 32 * 4;
    if (pixels + stride * size_t(h) > d.size())
        throw Exception("Picture data is truncated");
    TImage img;
    img.Width = w;
    img.Height = h;
    img.ColorSpace = "/DeviceRGB";
    img.Data.reserve(size_t(w) * size_t(h) * 3);
    for (int row = 0; row < h; ++row) {
        size_t line = pixels + stride * size_t(topDown ? row : h - 1 - row);
        for (int x = 0; x < w; ++x) {
            uint32_t bgr;
            if (bpp >= 24) {
                size_t at = line + size_t(x) * size_t(bpp / 8);
                bgr = Le(d, at, 3);
            } else {
                size_t bit = size_t(x) * size_t(bpp);
                unsigned byte = uint8_t(d[line + bit / 8]);
                unsigned index = (byte >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                bgr = index < palette.size() ? palette[index] : 0;
            }
            img.Data += char((bgr >> 16) & 0xFF);
            img.Data += char((bgr >> 8) & 0xFF);
            img.Data += char(bgr & 0xFF);
        }
    }
    return img;
}

// A JPEG file goes in as it is; its frame header gives size and colours.
TImage JpegImage(const std::string& d)
{
    for (size_t i = 2; i + 9 < d.size();) {
        if (uint8_t(d[i]) != 0xFF)
            break;
        uint8_t marker = uint8_t(d[i + 1]);
        size_t len = (size_t(uint8_t(d[i + 2])) << 8) | uint8_t(d[i + 3]);
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            TImage img;
            img.Height = (uint8_t(d[i + 5]) << 8) | uint8_t(d[i + 6]);
            img.Width = (uint8_t(d[i + 7]) << 8) | uint8_t(d[i + 8]);
            int components = uint8_t(d[i + 9]);
            img.ColorSpace = components == 1 ? "/DeviceGray" : components == 4 ? "/DeviceCMYK" : "/DeviceRGB";
            if (components == 4) // Adobe's inverted CMYK
                img.ColorSpace += " /Decode [1 0 1 0 1 0 1 0]";
            img.Filter = "/DCTDecode";
            img.Data = d;
            return img;
        }
        i += 2 + len;
    }
    throw Exception("Picture is not a readable JPEG file");
}

class TPdfWriter
{
public:
    int Add(std::string body)
    {
        m_objects.push_back(std::move(body));
        return int(m_objects.size());
    }
    void Set(int obj, std::string body) { m_objects[size_t(obj - 1)] = std::move(body); }
    std::string PageContent(TfrPage& page, double height, std::string& resources);
    void WriteFonts();
    std::string Finish(int catalog, int info);

private:
    struct TFontUse
    {
        std::unique_ptr<TfrTrueTypeFont> Font; // empty: the standard font stands in
        std::string Resource;
        int Obj = 0;
        std::map<uint16_t, uint32_t> Glyphs; // glyph -> character
    };
    TFontUse& FontFor(const TfrFont& font);
    std::string ShowText(TFontUse& use, const std::string& text, double& width, double size);
    void Frame(std::string& c, TfrView* v, double x0, double y0, double x1, double y1);
    void Picture(std::string& c, TfrPictureView* v, double x0, double y0, double x1, double y1, std::string& res);

    std::vector<std::string> m_objects;
    std::map<std::string, TFontUse> m_fonts;
};

TPdfWriter::TFontUse& TPdfWriter::FontFor(const TfrFont& font)
{
    std::string file = PdfFontFileFor(font);
    auto it = m_fonts.find(file);
    if (it != m_fonts.end())
        return it->second;
    TFontUse& use = m_fonts[file];
    use.Resource = "/F" + std::to_string(m_fonts.size());
    use.Obj = Add("");
    // Without the font files Latin text still prints in the standard font.
    if (platform::base::FileExists(file))
        use.Font = std::make_unique<TfrTrueTypeFont>(file);
    return use;
}

std::string TPdfWriter::ShowText(TFontUse& use, const std::string& text, double& width, double size)
{
    std::vector<uint32_t> chars = TextCodePoints(text);
    width = 0;
    if (!use.Font) {
        std::string latin;
        for (uint32_t cp : chars)
            latin += cp < 256 ? char(cp) : '?';
        width = double(latin.size()) * size * 0.5;
        return PdfString(latin) + " Tj";
    }
    std::string hex = "<";
    int units = 0;
    for (uint32_t cp : chars) {
        uint16_t g = use.Font->GlyphOf(cp);
        use.Glyphs.emplace(g, cp);
        hex += Hex4(g);
        units += use.Font->Width(g);
    }
    width = units * size / 1000.0;
    return hex + "> Tj";
}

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
    c += Num(width * kPt) + " w\n";
    if (style == 5) {
        double shift = std::max(1.0, std::round(width)) * kPt;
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
    if (style != 0)
        c += "[] 0 d\n";
}

void TPdfWriter::Picture(std::string& c, TfrPictureView* v, double x0, double y0, double x1, double y1,
                         std::string& res)
{
    const TfrPicture& pic = v->Picture;
    if (pic.Empty() || pic.ImageKind == TfrPicture::pkIcon)
        return;
    pic.CheckShowable();
    TImage img = pic.ImageKind == TfrPicture::pkJpeg ? JpegImage(pic.Data) : DecodeBitmap(pic.Data);
    std::string dict = "/Type /XObject /Subtype /Image /Width " + std::to_string(img.Width) + " /Height " +
                       std::to_string(img.Height) + " /ColorSpace " + img.ColorSpace + " /BitsPerComponent 8";
    int obj;
    if (img.Filter.empty())
        obj = Add(StreamObject(dict, img.Data));
    else
        obj = Add("<< " + dict + " /Filter " + img.Filter + " /Length " + std::to_string(img.Data.size()) +
                  " >>\nstream\n" + img.Data + "\nendstream");
    std::string name = "/Im" + std::to_string(obj);
    res += name + " " + Ref(obj) + " ";
    // Stretched: into the frame, keeping the proportions when asked;
    // otherwise at its own size, one image pixel to a report pixel.
    double fw = x1 - x0, fh = y0 - y1;
    double w = img.Width * kPt, h = img.Height * kPt;
    if (v->GetFlag(flStretched)) {
        if (v->GetFlag(TfrPictureView::flPictRatio)) {
            double k = std::min(fw / w, fh / h);
            w *= k;
            h *= k;
        } else {
            w = fw;
            h = fh;
        }
    }
    double left = x0, top = y0;
    if (v->GetFlag(TfrPictureView::flPictCenter)) {
        left = x0 + (fw - w) / 2;
        top = y0 - (fh - h) / 2;
    }
    c += "q " + Num(x0) + " " + Num(y1) + " " + Num(fw) + " " + Num(fh) + " re W n\n" + Num(w) + " 0 0 " + Num(h) +
         " " + Num(left) + " " + Num(top - h) + " cm " + name + " Do Q\n";
}

std::string TPdfWriter::PageContent(TfrPage& page, double height, std::string& resources)
{
    std::string c, fonts, images;
    std::map<std::string, bool> fontUsed;
    auto y = [&](double ry) { return height - ry * kPt; };
    for (TfrView* v : page.Objects) {
        double x0 = v->x * kPt, x1 = (v->x + v->dx) * kPt, y0 = y(v->y), y1 = y(v->y + v->dy);
        if (v->FillColor != clNone && v->Typ != gtLine)
            c += Rgb(v->FillColor) + " rg " + Num(x0) + " " + Num(y1) + " " + Num(x1 - x0) + " " + Num(y0 - y1) +
                 " re f\n";
        if (auto* pic = ObjectAs<TfrPictureView>(v))
            Picture(c, pic, x0, y0, x1, y1, images);
        if (v->FrameType & 15)
            Frame(c, v, x0, y0, x1, y1);
        auto* m = ObjectAs<TfrMemoView>(v);
        if (!m)
            continue;
        TFontUse& font = FontFor(m->Font);
        if (!fontUsed[font.Resource]) {
            fontUsed[font.Resource] = true;
            fonts += font.Resource + " " + Ref(font.Obj) + " ";
        }
        double size = m->Font.Size;
        double lineStep = (ReportTextMetrics().FontHeight(m->Font) + m->LineSpacing) * kPt;
        double ty = y0 - (m->GapY * kPt) - size;
        int lines = m->Memo.Count();
        int vertical = m->Alignment & 24;
        if (vertical) {
            double free = (y0 - y1) - 2 * m->GapY * kPt - lines * lineStep;
            ty -= std::max(0.0, vertical == 8 ? free / 2 : free);
        }
        c += "BT " + font.Resource + " " + Num(size) + " Tf " + Rgb(m->Font.Color) + " rg\n";
        for (const auto& text : m->Memo.List().Items()) {
            double width = 0;
            std::string shown = ShowText(font, text, width, size);
            double left = x0 + m->GapX * kPt, room = x1 - x0 - 2 * m->GapX * kPt;
            if ((m->Alignment & 3) == 1)
                left += room - width;
            else if ((m->Alignment & 3) == 2)
                left += (room - width) / 2;
            c += "1 0 0 1 " + Num(left) + " " + Num(ty) + " Tm " + shown + "\n";
            ty -= lineStep;
        }
        c += "ET\n";
    }
    resources = "<< /Font << " + fonts + ">> /XObject << " + images + ">> >>";
    return c;
}

void TPdfWriter::WriteFonts()
{
    for (auto& [file, use] : m_fonts) {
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
        for (uint16_t g : glyphs)
            hash = (hash ^ g) * 16777619u;
        std::string tag;
        for (int k = 0; k < 6; ++k, hash /= 26)
            tag += char('A' + hash % 26);
        std::string name = "/" + tag + "+" + f.PostScriptName();
        std::string program = f.Subset(glyphs);
        int file2 = Add(StreamObject("/Length1 " + std::to_string(program.size()), program));
        int box[4];
        f.BoundingBox(box);
        int descriptor = Add("<< /Type /FontDescriptor /FontName " + name + " /Flags " +
                             std::string(f.ItalicAngle() ? "96" : "32") + " /FontBBox [" + std::to_string(box[0]) +
                             " " + std::to_string(box[1]) + " " + std::to_string(box[2]) + " " +
                             std::to_string(box[3]) + "] /ItalicAngle " + std::to_string(f.ItalicAngle()) +
                             " /Ascent " + std::to_string(f.Ascent()) + " /Descent " + std::to_string(f.Descent()) +
                             " /CapHeight " + std::to_string(f.CapHeight()) + " /StemV 80 /FontFile2 " + Ref(file2) +
                             " >>");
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
        std::vector<std::pair<uint16_t, uint32_t>> pairs;
        for (const auto& [g, cp] : use.Glyphs)
            if (g != 0 && cp <= 0xFFFF)
                pairs.emplace_back(g, cp);
        for (size_t i = 0; i < pairs.size(); i += 100) {
            size_t n = std::min<size_t>(100, pairs.size() - i);
            cmap += std::to_string(n) + " beginbfchar\n";
            for (size_t k = i; k < i + n; ++k)
                cmap += "<" + Hex4(pairs[k].first) + "> <" + Hex4(pairs[k].second) + ">\n";
            cmap += "endbfchar\n";
        }
        cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
        int toUnicode = Add(StreamObject("", cmap));
        Set(use.Obj, "<< /Type /Font /Subtype /Type0 /BaseFont " + name +
                         " /Encoding /Identity-H /DescendantFonts [" + Ref(cid) + "] /ToUnicode " + Ref(toUnicode) +
                         " >>");
    }
}

std::string TPdfWriter::Finish(int catalog, int info)
{
    std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < m_objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + m_objects[i] + "\nendobj\n";
    }
    size_t xref = out.size();
    out += "xref\n0 " + std::to_string(m_objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t off : offsets) {
        char buf[24];
        std::snprintf(buf, sizeof buf, "%010zu 00000 n \n", off);
        out += buf;
    }
    out += "trailer\n<< /Size " + std::to_string(m_objects.size() + 1) + " /Root " + Ref(catalog) + " /Info " +
           Ref(info) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

} // namespace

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
        double wd = rec.pgOr == poLandscape ? ph : pw, ht = rec.pgOr == poLandscape ? pw : ph;
        std::string resources;
        std::string content = w.PageContent(*page, ht, resources);
        int stream = w.Add(StreamObject("", content));
        kids.push_back(w.Add("<< /Type /Page /Parent " + Ref(pagesObj) + " /MediaBox [0 0 " + Num(wd) + " " +
                             Num(ht) + "] /Resources " + resources + " /Contents " + Ref(stream) + " >>"));
        rec.Page.reset();
    }
    w.WriteFonts();
    std::string kidList;
    for (int k : kids)
        kidList += Ref(k) + " ";
    w.Set(catalog, "<< /Type /Catalog /Pages " + Ref(pagesObj) + " >>");
    w.Set(pagesObj, "<< /Type /Pages /Kids [" + kidList + "] /Count " + std::to_string(kids.size()) + " >>");
    int info = w.Add("<< /Title " + PdfTextString(report.Title) + " /Producer (Orvenda) >>");
    return w.Finish(catalog, info);
}

void SavePreparedPdf(TfrReport& report, const std::string& fileName)
{
    platform::base::WriteStringToFile(fileName, PreparedToPdf(report));
}

} // namespace orv::reports
