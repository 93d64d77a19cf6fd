/*
 * Turns a picture view's picture into PDF page operators. PdfPicture skips empty pictures and
 * labels errors, and Draw sizes the picture with Place. Draw then writes an image object, or plays
 * a metafile through TPdfMetafileSink, which turns paths, text, images and clips into operators.
 * Each image object made is added to the caller's images string, and the output is clipped to the
 * view's rectangle.
 */
#include "reports/TfrPdfPicture.h"

#include "reports/FrEngine.h"
#include "reports/TfrMemoView.h"
#include "reports/TfrPdfFont.h"
#include "reports/TfrView.h"

#include "platform/base/Exception.h"
#include "platform/base/ZStream.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/Metafile.h"

#include <cmath>

namespace orv::reports {

using platform::base::Exception;
namespace graphics = platform::graphics;

namespace {

// Report pixels are 3.6 to the millimetre; PDF points 72 to the inch.
constexpr double kPt = 72.0 / 25.4 / 3.6;
// The resolution pictures are drawn at when they must become pixels.
constexpr double kPrintDpi = 300;

// A function-local static, so SetPdfPictureRasterizer and Draw share one rasterizer; until one is
// set, the empty function tests false and metafiles are played as operators.
TfrPictureRasterizer& Rasterizer()
{
    static TfrPictureRasterizer r;
    return r;
}

// An image object: raw samples deflated, or a JPEG file as it is.
int ImageObject(TPdfPictureHost& host, const graphics::TRgbImage& img)
{
    // The Length entry is the size of the deflated stream, not of the raw samples.
    std::string dict = "/Type /XObject /Subtype /Image /Width " + std::to_string(img.Width) + " /Height " +
                       std::to_string(img.Height) + " /ColorSpace /DeviceRGB /BitsPerComponent 8";
    std::string z = platform::base::ZCompress(img.Rgb, platform::base::ZLevel::Default);
    return host.AddObject("<< " + dict + " /Filter /FlateDecode /Length " + std::to_string(z.size()) +
                          " >>\nstream\n" + z + "\nendstream");
}

// Walks the segments after the two-byte start: a 0xFF byte, a marker, then a big-endian two-byte
// length, with the next segment 2 + len bytes on. The first marker passing the range test supplies
// height, width and component count, which are written back through the references, and the whole
// file goes in unchanged.
int JpegObject(TPdfPictureHost& host, const std::string& d, int& width, int& height)
{
    // The bound keeps every read, up to d[i + 9], inside the data; a byte other than 0xFF where a
    // segment should start ends the walk.
    for (size_t i = 2; i + 9 < d.size();) {
        if (uint8_t(d[i]) != 0xFF)
            break;
        uint8_t marker = uint8_t(d[i + 1]);
        size_t len = (size_t(uint8_t(d[i + 2])) << 8) | uint8_t(d[i + 3]);
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            height = (uint8_t(d[i + 5]) << 8) | uint8_t(d[i + 6]);
            width = (uint8_t(d[i + 7]) << 8) | uint8_t(d[i + 8]);
            int components = uint8_t(d[i + 9]);
            std::string space = components == 1 ? "/DeviceGray" : components == 4 ? "/DeviceCMYK" : "/DeviceRGB";
            if (components == 4) // Adobe's inverted CMYK
                space += " /Decode [1 0 1 0 1 0 1 0]";
            return host.AddObject("<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                                  std::to_string(height) + " /ColorSpace " + space +
                                  " /BitsPerComponent 8 /Filter /DCTDecode /Length " + std::to_string(d.size()) +
                                  " >>\nstream\n" + d + "\nendstream");
        }
        i += 2 + len;
    }
    throw Exception("Picture is not a readable JPEG file");
}

// Metafile records as page operators. The player works in points measured
// from the top; the page counts from the bottom.
class TPdfMetafileSink : public graphics::TMetafileSink
{
public:
    // pageHeight flips the player's top-down points to page y; images receives a resource entry
    // for each image the sink creates.
    TPdfMetafileSink(TPdfPictureHost& host, double pageHeight, const graphics::TRectF& bounds, std::string& images)
        : m_host(host), m_height(pageHeight), m_bounds(bounds), m_images(images)
    {
    }
    std::string Content;

    // Saves twice: the outer state holds the clip to bounds, and the inner one is what SetClip
    // pops and saves again, so a new clip replaces the old one while bounds stay in force. End
    // balances both.
    void Begin()
    {
        Content += "q " + Rect(m_bounds) + " re W n q\n";
    }
    void End() { Content += "Q Q\n"; }

    void DrawPath(const graphics::TMfPath& path, const graphics::TMfPen* pen, const graphics::TMfBrush* brush,
                  bool winding, graphics::TMfRaster) override
    {
        // A hatched brush paints its background when opaque, then its lines, and is then dropped
        // so that only the pen, if any, is painted over them.
        std::string ops = PathOps(path);
        if (brush && brush->Style == graphics::mbsHatched) {
            if (brush->OpaqueBackground)
                Content += Colour(brush->Background) + " rg\n" + ops + (winding ? "f\n" : "f*\n");
            Hatch(ops, *brush, winding, path);
            brush = nullptr;
        }
        if (!brush && !pen)
            return;
        if (brush)
            Content += Colour(brush->Color) + " rg\n";
        if (pen)
            Content += Stroke(*pen);
        Content += ops;
        // B fills and strokes, f fills, S strokes; the starred forms use the even-odd rule.
        const char* paint = brush && pen ? (winding ? "B\n" : "B*\n") : brush ? (winding ? "f\n" : "f*\n") : "S\n";
        Content += paint;
    }

    void DrawText(const graphics::TMfText& t) override
    {
        TfrFont font;
        font.Name = t.Face;
        font.Style = uint16_t((t.Weight >= 600 ? 2 : 0) | (t.Italic ? 1 : 0));
        const std::vector<uint32_t> chars = Utf8CodePoints(t.Utf8);
        // A probe run of no characters at size 1000 gives ascent and descent; a cell height is
        // scaled to the em size, e.g. height 12 with ascent 900 and descent -300 gives 12 * 1000 /
        // 1200 = 10.
        TPdfPictureHost::TRun probe = m_host.Text(font, {}, 1000);
        double size = t.Height;
        if (t.CellHeight && probe.Ascent - probe.Descent > 0)
            size = t.Height * 1000 / (probe.Ascent - probe.Descent);
        TPdfPictureHost::TRun run = m_host.Text(font, chars, size);
        double ascent = run.Ascent * size / 1000, descent = -run.Descent * size / 1000;
        // Bits 6 centre the run on the reference point, 2 end it there, and any other value starts
        // it there. Vertically, 24 keeps the baseline on the point, 8 raises it by the descent,
        // and other values lower it by the ascent.
        double dx = (t.Align & 6) == 6 ? -run.Width / 2 : (t.Align & 6) == 2 ? -run.Width : 0;
        unsigned vertical = t.Align & 24;
        // Baseline below the reference point, in the text's own direction.
        double dy = vertical == 24 ? 0 : vertical == 8 ? -descent : ascent;
        double a = t.Angle * M_PI / 180, c = std::cos(a), s = std::sin(a);
        double ox = t.Origin.X, oy = m_height - t.Origin.Y;
        // Along the text: (c, s); down the text: (s, -c) in page space.
        double bx = ox + dx * c + dy * s, by = oy + dx * s - dy * c;
        // The background is a rectangle in the text's rotated frame, from the descent below the
        // baseline to the ascent above it.
        if (t.Opaque)
            Content += "q " + Colour(t.Background) + " rg " + N(c) + " " + N(s) + " " + N(-s) + " " + N(c) + " " +
                       N(bx) + " " + N(by) + " cm 0 " + N(-descent) + " " + N(run.Width) + " " + N(ascent + descent) +
                       " re f Q\n";
        Content += "BT " + run.Resource + " " + N(size) + " Tf " + Colour(t.Color) + " rg " + N(c) + " " + N(s) +
                   " " + N(-s) + " " + N(c) + " " + N(bx) + " " + N(by) + " Tm " + run.Show + " ET\n";
    }

    void DrawImage(const graphics::TRgbImage& image, const graphics::TRectF& r, graphics::TMfRaster) override
    {
        graphics::TRgbImage flat = image;
        graphics::FlattenOnWhite(flat);
        int obj = ImageObject(m_host, flat);
        std::string name = "/Im" + std::to_string(obj);
        m_images += name + " " + std::to_string(obj) + " 0 R ";
        // The unit square goes onto the rectangle, flipped where it is.
        Content += "q " + N(r.Right - r.Left) + " 0 0 " + N(r.Bottom - r.Top) + " " + N(r.Left) + " " +
                   N(m_height - r.Bottom) + " cm " + name + " Do Q\n";
    }

    // Q returns to the bounds-only state saved by Begin, and q saves it again; a null clip leaves
    // only bounds.
    void SetClip(const graphics::TRectF* clip) override
    {
        Content += "Q q\n";
        if (clip)
            Content += Rect(*clip) + " re W n\n";
    }

private:
    std::string N(double v) const { return m_host.Number(v); }
    // Red sits in the low byte, then green, then blue, each scaled to 0..1, so 0x0000FF gives 1 0
    // 0.
    std::string Colour(int32_t c) const
    {
        return N(((c >> 0) & 0xFF) / 255.0) + " " + N(((c >> 8) & 0xFF) / 255.0) + " " +
               N(((c >> 16) & 0xFF) / 255.0);
    }
    std::string Pt(graphics::TPointF p) const { return N(p.X) + " " + N(m_height - p.Y); }
    // Swapped edges are accepted: left is the smaller x, the page bottom comes from the larger
    // top-down y, and sizes are absolute.
    std::string Rect(const graphics::TRectF& r) const
    {
        double l = std::min(r.Left, r.Right), b = std::max(r.Top, r.Bottom);
        return N(l) + " " + N(m_height - b) + " " + N(std::fabs(r.Width())) + " " + N(std::fabs(r.Height()));
    }
    std::string PathOps(const graphics::TMfPath& path) const
    {
        std::string ops;
        for (const auto& s : path.Steps) {
            switch (s.Kind) {
            case graphics::TMfPath::Move: ops += Pt(s.P[0]) + " m\n"; break;
            case graphics::TMfPath::Line: ops += Pt(s.P[0]) + " l\n"; break;
            case graphics::TMfPath::Cubic: ops += Pt(s.P[0]) + " " + Pt(s.P[1]) + " " + Pt(s.P[2]) + " c\n"; break;
            case graphics::TMfPath::Close: ops += "h\n"; break;
            }
        }
        return ops;
    }
    std::string Stroke(const graphics::TMfPen& pen) const
    {
        std::string s = N(pen.Width) + " w " + Colour(pen.Color) + " RG [";
        // Dash runs scale by a third of the pen width, with widths under 0.75 counted as 0.75: a
        // run of 6 with a 3-point pen gives 6 points.
        double unit = std::max(pen.Width, 0.75);
        for (int v : graphics::PenDashRuns(pen.Style))
            s += N(v * unit / 3) + " ";
        return s + "] 0 d\n";
    }
    // Hatch lines every six points over the shape, clipped to it.
    void Hatch(const std::string& ops, const graphics::TMfBrush& brush, bool winding, const graphics::TMfPath& path)
    {
        // The box spans every control point: three for a cubic, none for a close, one otherwise.
        double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
        for (const auto& s : path.Steps)
            for (int k = 0; k < (s.Kind == graphics::TMfPath::Cubic ? 3 : s.Kind == graphics::TMfPath::Close ? 0 : 1);
                 ++k) {
                l = std::min(l, s.P[k].X), r = std::max(r, s.P[k].X);
                t = std::min(t, s.P[k].Y), b = std::max(b, s.P[k].Y);
            }
        // An empty box draws no hatch, and neither does one whose width plus height exceeds 100000
        // points.
        if (!(r > l && b > t) || (r - l) + (b - t) > 1e5)
            return;
        Content += "q\n" + ops + (winding ? "W n\n" : "W* n\n") + "0.5 w [] 0 d " + Colour(brush.Color) + " RG\n";
        const double step = 6;
        auto line = [&](double ax, double ay, double bx, double by) {
            Content += Pt({ax, ay}) + " m " + Pt({bx, by}) + " l S\n";
        };
        // Code 0 gives horizontal lines, 1 vertical, 2 and 3 the two diagonals, 4 both straight
        // sets and 5 both diagonals; the clip above keeps them inside the shape.
        int h = brush.Hatch;
        if (h == 0 || h == 4)
            for (double y = t; y <= b; y += step)
                line(l, y, r, y);
        if (h == 1 || h == 4)
            for (double x = l; x <= r; x += step)
                line(x, t, x, b);
        // Offsets run over width plus height so diagonals still reach the box's corners; a 60 by
        // 30 box gives span 90.
        double span = (r - l) + (b - t);
        if (h == 2 || h == 5) // top left to bottom right
            for (double d = -span; d <= span; d += step)
                line(l + d, t, l + d + (b - t), b);
        if (h == 3 || h == 5)
            for (double d = 0; d <= 2 * span; d += step)
                line(l + d, t, l + d - (b - t), b);
        Content += "Q\n";
    }

    TPdfPictureHost& m_host;
    double m_height;
    graphics::TRectF m_bounds;
    std::string& m_images;
};

// Where the picture goes inside the view's rectangle: stretched into it
// (keeping the proportions when asked), or at its own size, one image
// pixel to a report pixel; centred when asked.
void Place(const TfrPictureView& v, int iw, int ih, double x0, double y0, double x1, double y1, double& left,
           double& top, double& w, double& h)
{
    // fh is positive since y0 is the top. An image pixel is kPt, about 0.787 points, so 100 pixels
    // are about 78.7 points. With the ratio kept, a 100 by 100 point picture in a 200 by 100 frame
    // gets k = min(2, 1) = 1.
    double fw = x1 - x0, fh = y0 - y1;
    w = iw * kPt;
    h = ih * kPt;
    if (v.GetFlag(flStretched)) {
        if (v.GetFlag(TfrPictureView::flPictRatio) && w > 0 && h > 0) {
            double k = std::min(fw / w, fh / h);
            w *= k;
            h *= k;
        } else {
            w = fw;
            h = fh;
        }
    }
    left = x0;
    top = y0;
    if (v.GetFlag(TfrPictureView::flPictCenter)) {
        left = x0 + (fw - w) / 2;
        top = y0 - (fh - h) / 2;
    }
}

std::string Draw(TfrPictureView& v, double x0, double y0, double x1, double y1, double pageHeight,
                 TPdfPictureHost& host, std::string& images)
{
    const TfrPicture& pic = v.Picture;
    auto N = [&](double d) { return host.Number(d); };
    // Each result begins with this save and clip from the view's bottom-left corner and ends with
    // the matching Q.
    std::string clip = "q " + N(x0) + " " + N(y1) + " " + N(x1 - x0) + " " + N(y0 - y1) + " re W n\n";
    int iw = 0, ih = 0;
    pic.Size(iw, ih);
    double left, top, w, h;
    Place(v, iw, ih, x0, y0, x1, y1, left, top, w, h);
    if (pic.ImageKind == TfrPicture::pkMetafile) {
        // A damaged metafile raises here with the view's label already in front.
        pic.Check(v.PictureLabel());
        graphics::TMetafileInfo info = graphics::ReadMetafileInfo(pic.Data);
        graphics::TRgbImage pixels;
        // At print resolution, 144 points (two inches) become 600 pixels.
        int pw = frRound(std::fabs(w) / 72 * kPrintDpi), ph = frRound(std::fabs(h) / 72 * kPrintDpi);
        // Pixels are only tried when a rasterizer is set, the size is positive and the 64-bit
        // pixel count is within the limit; any refusal falls back to operators.
        if (info.NeedsPixels && Rasterizer() && pw > 0 && ph > 0 &&
            int64_t(pw) * ph <= graphics::kMaxPicturePixels && Rasterizer()(pic, pw, ph, pixels)) {
            int obj = ImageObject(host, pixels);
            images += "/Im" + std::to_string(obj) + " " + std::to_string(obj) + " 0 R ";
            return clip + N(w) + " 0 0 " + N(h) + " " + N(left) + " " + N(top - h) + " cm /Im" +
                   std::to_string(obj) + " Do Q\n";
        }
        graphics::TRectF target{left, pageHeight - top, left + w, pageHeight - top + h};
        TPdfMetafileSink sink(host, pageHeight, target, images);
        sink.Begin();
        graphics::PlayMetafile(pic.Data, sink, target);
        sink.End();
        return clip + sink.Content + "Q\n";
    }
    int obj;
    if (pic.ImageKind == TfrPicture::pkJpeg) {
        obj = JpegObject(host, pic.Data, iw, ih);
    } else {
        graphics::TRgbImage img =
            pic.ImageKind == TfrPicture::pkIcon ? graphics::DecodeIcon(pic.Data) : graphics::DecodeBmpFile(pic.Data);
        // An icon is drawn onto a new bitmap: what it leaves clear is white.
        graphics::FlattenOnWhite(img);
        obj = ImageObject(host, img);
    }
    images += "/Im" + std::to_string(obj) + " " + std::to_string(obj) + " 0 R ";
    return clip + N(w) + " 0 0 " + N(h) + " " + N(left) + " " + N(top - h) + " cm /Im" + std::to_string(obj) +
           " Do Q\n";
}

} // namespace

std::string PdfPicture(TfrPictureView& v, double x0, double y0, double x1, double y1, double pageHeight,
                       TPdfPictureHost& host, std::string& images)
{
    if (v.Picture.Empty())
        return "";
    try {
        return Draw(v, x0, y0, x1, y1, pageHeight, host, images);
    } catch (const Exception& e) {
        // Name the picture: a report may hold many.
        std::string label = v.PictureLabel() + ": ";
        // A message already starting with this label, as from Check, is rethrown as it is, so the
        // label never appears twice; other exception types pass untouched.
        if (std::string(e.what()).rfind(label, 0) == 0)
            throw;
        throw Exception(label + e.what());
    }
}

// Applies to every picture drawn afterwards; an empty function turns rasterising off.
void SetPdfPictureRasterizer(TfrPictureRasterizer rasterizer) { Rasterizer() = std::move(rasterizer); }

} // namespace orv::reports
