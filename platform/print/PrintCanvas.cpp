/*
 * A drawing surface for report pages built on a QPainter. The painter is either borrowed from the
 * caller, as the preview pane does, or created by the canvas on a TPrintImage. Coordinates are
 * integer device pixels, and colours are packed integers with red in the low byte, converted by
 * ToColor and FromColor. Pen settings are kept in members and applied only when a line or outline
 * is drawn, as fills or a QPen; font and brush go to the painter at once. Text is drawn and
 * measured one character at a time at whole-pixel advances, so TextWidth, justification and
 * drawing agree. Metafiles are played through a painter sink, by way of an off-screen image when
 * the target device has no pixels.
 */
#include "platform/print/PrintCanvas.h"

#include "platform/print/MetafileCanvas.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"

#include <QBuffer>
#include <QByteArray>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

namespace orv::platform::print {

namespace {

// Red is the low byte: 0x0000FF is red and 0xFF0000 is blue. The top byte is ignored.
QColor ToColor(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The inverse of ToColor; alpha is dropped and the top byte stays zero.
int32_t FromColor(QRgb c) { return qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16); }

QString ToQ(const std::string& s) { return QString::fromStdString(base::ToUtf8(s)); }

std::string Lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

QFont ToQFont(const TPrintFont& f)
{
    QFont q(QString::fromStdString(MapFontName(f.Name)));
    // A positive height counts the internal leading too; the em is about
    // seven eighths of it in the usual fonts.
    int px = f.Height < 0 ? -f.Height : (f.Height * 7 + 4) / 8;
    q.setPixelSize(std::max(1, px));
    q.setBold((f.Style & pfBold) != 0);
    q.setItalic((f.Style & pfItalic) != 0);
    q.setUnderline((f.Style & pfUnderline) != 0);
    q.setStrikeOut((f.Style & pfStrikeOut) != 0);
    // Widths are sums of the characters' own advances, as layout measures them.
    q.setKerning(false);
    q.setStyleStrategy(QFont::PreferMatch);
    return q;
}

} // namespace

std::string MapFontName(const std::string& name)
{
    struct M
    {
        const char* from;
        const char* to;
    };
    static const M map[] = {
        {"arial", "Liberation Sans"},         {"helvetica", "Liberation Sans"},
        {"ms sans serif", "Liberation Sans"}, {"microsoft sans serif", "Liberation Sans"},
        {"tahoma", "Liberation Sans"},        {"verdana", "Liberation Sans"},
        {"arial cyr", "Liberation Sans"},     {"arial narrow", "Liberation Sans Narrow"},
        {"times new roman", "Liberation Serif"}, {"times", "Liberation Serif"},
        {"times new roman cyr", "Liberation Serif"}, {"ms serif", "Liberation Serif"},
        {"courier new", "Liberation Mono"},   {"courier", "Liberation Mono"},
        {"courier new cyr", "Liberation Mono"}, {"lucida console", "Liberation Mono"},
    };
    std::string l = Lower(name);
    for (const auto& m : map)
        if (l == m.from)
            return m.to;
    return name.empty() ? "Liberation Sans" : name;
}

// The caller's painter is borrowed. The default TPrintFont is set on it at once, so measuring
// before any SetFont uses a known font.
TPrintCanvas::TPrintCanvas(QPainter* painter) : m_painter(painter) { SetFont(m_font); }

TPrintCanvas::TPrintCanvas(TPrintImage& image)
    : m_ownPainter(std::make_unique<QPainter>(&image.Image()))
{
    m_painter = m_ownPainter.get();
    SetFont(m_font);
}

TPrintCanvas::~TPrintCanvas()
{
    if (m_ownPainter)
        m_ownPainter->end();
}

void TPrintCanvas::SetFont(const TPrintFont& font)
{
    m_font = font;
    m_painter->setFont(ToQFont(font));
}

void TPrintCanvas::SetTextJustification(int extra, int breaks)
{
    // Justification is off unless breaks is positive; DrawTextAt spreads extra over that many
    // blanks.
    m_justExtra = breaks > 0 ? extra : 0;
    m_justBreaks = breaks > 0 ? breaks : 0;
}

void TPrintCanvas::SetPen(int32_t color, int width, TPrintPenStyle style)
{
    m_penColor = color;
    // The width is at least 1, so a zero width still draws one pixel.
    m_penWidth = std::max(1, width);
    m_penStyle = style;
}

void TPrintCanvas::SetBrush(int32_t color, bool clear)
{
    // A clear brush means no brush at all; Rectangle then draws only the outline.
    m_painter->setBrush(clear ? QBrush(Qt::NoBrush) : QBrush(ToColor(color)));
}

void TPrintCanvas::SetBrushPattern(const uint8_t rows[8], int32_t color, int32_t background)
{
    QImage tile(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            tile.setPixel(x, y, ((rows[y] >> (7 - x)) & 1) ? ToColor(color).rgb() : ToColor(background).rgb());
    m_painter->setBrush(QBrush(tile));
}

void TPrintCanvas::MoveTo(int x, int y)
{
    // Only moves the pen position; nothing is drawn until LineTo.
    m_penX = x;
    m_penY = y;
}

void TPrintCanvas::ApplyPen()
{
    QPen pen(ToColor(m_penColor));
    // Styled pens are cosmetic, one pixel wide, whatever width was set. Flat caps keep the ends of
    // solid lines from growing.
    pen.setWidth(m_penStyle == ppSolid ? m_penWidth : 0);
    pen.setCapStyle(Qt::FlatCap);
    switch (m_penStyle) {
    case ppDash: pen.setStyle(Qt::DashLine); break;
    case ppDot: pen.setStyle(Qt::DotLine); break;
    case ppDashDot: pen.setStyle(Qt::DashDotLine); break;
    case ppDashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
    case ppClear: pen.setStyle(Qt::NoPen); break;
    default: break;
    }
    m_painter->setPen(pen);
}

void TPrintCanvas::LineTo(int x, int y)
{
    int x0 = m_penX, y0 = m_penY;
    m_penX = x;
    m_penY = y;
    // A clear pen or a zero-length line draws nothing, but the position still moves, which a chain
    // of LineTo calls relies on.
    if (m_penStyle == ppClear || (x0 == x && y0 == y))
        return;
    bool horizontal = y0 == y, vertical = x0 == x;
    if (m_penStyle == ppSolid && (horizontal || vertical)) {
        // The end point is not drawn; a wide pen is centred on the line and
        // its ends reach half its width further, so sides meet at corners.
        int w = m_penWidth, half = w > 1 ? w / 2 : 0;
        int a = horizontal ? x0 : y0, b = horizontal ? x : y;
        // The half-open span always leaves out the end point: 2 to 6 gives [2, 6), and 6 to 2
        // gives [3, 7), covering 6 down to 3.
        int lo = a < b ? a : b + 1, hi = a < b ? b : a + 1; // [lo, hi)
        // With width 3, half is 1: [2, 6) grows to [1, 7). The band starts at y - 1 and covers y -
        // 1 to y + 1.
        lo -= half;
        hi += half;
        int across = (horizontal ? y : x) - w / 2;
        QRect r = horizontal ? QRect(lo, across, hi - lo, w) : QRect(across, lo, w, hi - lo);
        m_painter->fillRect(r, ToColor(m_penColor));
        return;
    }
    ApplyPen();
    // A cosmetic line includes its end point; stop one pixel short.
    int ex = x + (x0 < x ? -1 : x0 > x ? 1 : 0), ey = y + (y0 < y ? -1 : y0 > y ? 1 : 0);
    m_painter->drawLine(x0, y0, ex, ey);
}

void TPrintCanvas::FillRect(int left, int top, int right, int bottom)
{
    // Right and bottom are exclusive; empty or inverted rectangles draw nothing.
    if (right <= left || bottom <= top)
        return;
    m_painter->fillRect(QRect(left, top, right - left, bottom - top), m_painter->brush());
}

void TPrintCanvas::Rectangle(int left, int top, int right, int bottom)
{
    // The fill comes first so the outline lies on top of it.
    if (m_painter->brush().style() != Qt::NoBrush)
        FillRect(left, top, right, bottom);
    if (m_penStyle == ppClear || right <= left || bottom <= top)
        return;
    QColor c = ToColor(m_penColor);
    if (m_penStyle != ppSolid) {
        StyledOutline(left, top, right, bottom, c);
        return;
    }
    // A solid outline is one pixel wide whatever the pen width, drawn inside [left, right) × [top,
    // bottom).
    m_painter->fillRect(QRect(left, top, right - left, 1), c);
    m_painter->fillRect(QRect(left, bottom - 1, right - left, 1), c);
    m_painter->fillRect(QRect(left, top, 1, bottom - top), c);
    m_painter->fillRect(QRect(right - 1, top, 1, bottom - top), c);
}

void TPrintCanvas::StyledOutline(int left, int top, int right, int bottom, const QColor& c)
{
    // A styled pen is one pixel wide whatever its width; its pattern of on
    // and off pixels runs on around the corners, clockwise from the top-left.
    const std::vector<int>& runs = graphics::PenDashRuns(graphics::TMfPenStyle(m_penStyle));
    std::vector<bool> on;
    for (size_t i = 0; i < runs.size(); ++i)
        on.insert(on.end(), size_t(runs[i]), i % 2 == 0);
    size_t step = 0;
    auto plot = [&](int x, int y) {
        if (on[step++ % on.size()])
            m_painter->fillRect(QRect(x, y, 1, 1), c);
    };
    const int r = right - 1, b = bottom - 1;
    if (r == left || b == top) {
        // One pixel wide or high: a single run, each pixel once.
        for (int y = top; y <= b; ++y)
            for (int x = left; x <= r; ++x)
                plot(x, y);
        return;
    }
    // Each side stops one pixel short of its corner, so every corner pixel is plotted once and the
    // pattern's step count runs on without a break.
    for (int x = left; x < r; ++x)
        plot(x, top);
    for (int y = top; y < b; ++y)
        plot(r, y);
    for (int x = r; x > left; --x)
        plot(x, b);
    for (int y = b; y > top; --y)
        plot(left, y);
}

void TPrintCanvas::DrawTextAt(int x, int y, const std::string& text)
{
    QPainter& p = *m_painter;
    QString qs = ToQ(text);
    // Metrics are taken for the painter's device so the advances match that device's resolution.
    QFontMetrics fm(p.font(), p.device());
    p.save();
    p.setPen(ToColor(m_font.Color));
    p.translate(x, y);
    if (m_font.Orientation)
        p.rotate(-m_font.Orientation / 10.0);
    if (m_rtl) {
        int w = fm.horizontalAdvance(qs);
        p.setLayoutDirection(Qt::RightToLeft);
        // Right-to-left text is laid out by Qt as a whole, in a box one pixel wider than its
        // advance. Character spacing and justification are not applied on this path.
        p.drawText(QRect(0, 0, w + 1, fm.height()),
                   Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignTop | Qt::TextDontClip | Qt::TextForceRightToLeft, qs);
    } else {
        // Character by character at whole-pixel advances, as widths are
        // measured: the spacing after each and the blanks' share of the
        // justification (the first blanks take the remainder).
        int pos = 0, blank = 0;
        // Example: 7 extra pixels over 3 blanks gives share 2 and rest 1, so the blanks get 3, 2
        // and 2 pixels.
        int share = m_justBreaks ? m_justExtra / m_justBreaks : 0;
        int rest = m_justBreaks ? m_justExtra % m_justBreaks : 0;
        for (QChar ch : qs) {
            // The baseline is placed at the ascent, so y is the top of the text.
            p.drawText(QPoint(pos, fm.ascent()), QString(ch));
            pos += fm.horizontalAdvance(ch) + m_charSpacing;
            if (ch == u' ' && m_justBreaks) {
                pos += share + (blank < rest ? 1 : 0);
                ++blank;
            }
        }
    }
    p.restore();
}

void TPrintCanvas::TextOut(int x, int y, const std::string& text) { DrawTextAt(x, y, text); }

void TPrintCanvas::TextRect(int left, int top, int right, int bottom, int x, int y, const std::string& text)
{
    QPainter& p = *m_painter;
    p.save();
    // The clip intersects the current one and is undone by restore. x and y may lie outside the
    // rectangle.
    p.setClipRect(QRect(left, top, std::max(0, right - left), std::max(0, bottom - top)), Qt::IntersectClip);
    DrawTextAt(x, y, text);
    p.restore();
}

int TPrintCanvas::TextWidth(const std::string& text)
{
    QString qs = ToQ(text);
    QFontMetrics fm(m_painter->font(), m_painter->device());
    int w = 0;
    for (QChar ch : qs)
        w += fm.horizontalAdvance(ch);
    // Matches the left-to-right drawing loop: character spacing counts after every character, the
    // last one included. Justification is not included.
    return w + m_charSpacing * int(qs.size());
}

void TPrintCanvas::TextBlockExtent(const std::string& text, int& width, int& height)
{
    QFontMetrics fm(m_painter->font(), m_painter->device());
    width = 0;
    int lines = 0;
    size_t start = 0;
    while (true) {
        // Splits at '\n' and drops a trailing '\r', so "ab\r\ncd" is two lines. A trailing newline
        // adds an empty last line, and empty text counts as one line.
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        width = std::max(width, TextWidth(line));
        ++lines;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // The height is the number of lines times the font's line height.
    height = lines * fm.height();
}

static QImage DecodeImage(const std::string& bytes)
{
    QImage img;
    // The image stays null when Qt cannot decode the bytes.
    img.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()));
    return img;
}

bool TPrintCanvas::DrawImage(int left, int top, int right, int bottom, const std::string& bytes)
{
    QImage img = DecodeImage(bytes);
    if (img.isNull())
        return false;
    // The image is scaled to fill the target rectangle.
    m_painter->drawImage(QRect(left, top, right - left, bottom - top), img);
    return true;
}

void TPrintCanvas::DrawPixels(int left, int top, int right, int bottom, const graphics::TRgbImage& image)
{
    if (image.Empty())
        return;
    // Empty images draw nothing; the rest are scaled to fill the rectangle.
    m_painter->drawImage(QRect(left, top, right - left, bottom - top), ToQImage(image));
}

void TPrintCanvas::DrawMetafile(int left, int top, int right, int bottom, const std::string& bytes)
{
    graphics::TRectF target{double(left), double(top), double(right), double(bottom)};
    // The painter's state comes back however the records leave it.
    struct TRestore
    {
        QPainter* p;
        ~TRestore() { p->restore(); }
    } restore{m_painter};
    // The guard's restore pairs with this save on every exit, including an exception thrown while
    // the records play.
    m_painter->save();
    // A printer or PDF device has no pixels to apply raster operations to:
    // such a picture is drawn into an image at the device's resolution.
    const int devType = m_painter->device() ? m_painter->device()->devType() : QInternal::Image;
    // Images, pixmaps and widgets count as pixel devices; a painter without a device counts as an
    // image.
    const bool pixels = devType == QInternal::Image || devType == QInternal::Pixmap || devType == QInternal::Widget;
    const int w = std::abs(right - left), h = std::abs(bottom - top);
    // The picture goes through an image only when its records need pixels and the pixel count is
    // within kMaxPicturePixels; otherwise the records play directly on the device. Absolute sizes
    // let inverted rectangles work.
    if (!pixels && w > 0 && h > 0 && int64_t(w) * h <= graphics::kMaxPicturePixels &&
        graphics::ReadMetafileInfo(bytes).NeedsPixels) {
        // A white background, then the records play in local coordinates at the target's pixel
        // size, and the result is drawn at the top left of the normalised rectangle.
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            graphics::TRectF local{0, 0, double(w), double(h)};
            p.save();
            TPainterMetafileSink sink(p, local);
            graphics::PlayMetafile(bytes, sink, local);
            p.restore();
        }
        m_painter->drawImage(QRect(std::min(left, right), std::min(top, bottom), w, h), image);
        return;
    }
    TPainterMetafileSink sink(*m_painter, target);
    graphics::PlayMetafile(bytes, sink, target);
}

bool TPrintCanvas::ImageSize(const std::string& bytes, int& width, int& height)
{
    QByteArray data(bytes.data(), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Where the format allows, reader.size reads only the header. When it gives no size, the whole
    // image is decoded.
    QSize s = reader.size();
    if (!s.isValid()) {
        QImage img = DecodeImage(bytes);
        if (img.isNull())
            return false;
        s = img.size();
    }
    width = s.width();
    height = s.height();
    return true;
}

void TPrintCanvas::SetClip(int left, int top, int right, int bottom)
{
    // Replaces any current clip; negative extents become an empty clip.
    m_painter->setClipRect(QRect(left, top, std::max(0, right - left), std::max(0, bottom - top)));
}

void TPrintCanvas::RemoveClip() { m_painter->setClipping(false); }

bool TPrintCanvas::RectVisible(int left, int top, int right, int bottom) const
{
    QPaintDevice* device = m_painter->device();
    // Without an active painter or a device, every rectangle counts as visible.
    if (!m_painter->isActive() || !device)
        return true;
    // The visible area is the device's bounds, cut by the engine's system clip and by the
    // painter's clip mapped to device coordinates.
    QRegion shown(QRect(0, 0, device->width(), device->height()));
    if (QPaintEngine* engine = m_painter->paintEngine(); engine && !engine->systemClip().isEmpty())
        shown &= engine->systemClip();
    const QTransform toDevice = m_painter->deviceTransform();
    if (m_painter->hasClipping())
        shown &= toDevice.map(m_painter->clipRegion());
    // Right and bottom are exclusive, so the corners of the QRect are right - 1 and bottom - 1.
    return shown.intersects(toDevice.mapRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1))));
}

TPrintImage::TPrintImage(int width, int height, int32_t fill)
    : m_image(std::make_unique<QImage>(width, height, QImage::Format_RGB32))
{
    // The fill colour uses the same packed format as the drawing calls.
    m_image->fill(ToColor(fill));
}

// The copy gets a QImage of its own, which Qt may share with the original until one of them is
// written.
TPrintImage::TPrintImage(const TPrintImage& other) : m_image(std::make_unique<QImage>(*other.m_image)) {}

TPrintImage::~TPrintImage() = default;
int TPrintImage::Width() const { return m_image->width(); }
int TPrintImage::Height() const { return m_image->height(); }

int32_t TPrintImage::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return -1;
    return FromColor(m_image->pixel(x, y));
}

void TPrintImage::XorRect(int left, int top, int right, int bottom, int32_t color)
{
    // The rectangle is clamped to the image, so a rectangle partly outside changes only its
    // visible part.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, Width());
    bottom = std::min(bottom, Height());
    // Alpha is left out of the mask so only the colour changes. XOR with the same colour twice
    // restores the pixels.
    const QRgb mask = ToColor(color).rgb() & 0xFFFFFFu;
    for (int y = top; y < bottom; ++y) {
        auto* line = reinterpret_cast<QRgb*>(m_image->scanLine(y));
        for (int x = left; x < right; ++x)
            line[x] ^= mask;
    }
}

void TPrintImage::SavePng(const std::string& fileName) const
{
    // A failed write throws instead of returning a result.
    if (!m_image->save(QString::fromStdString(fileName), "PNG"))
        throw base::Exception("Cannot write the image file " + fileName);
}

} // namespace orv::platform::print
