/*
 * Plays metafile drawing records onto a QPainter and turns decoded RGB pixels into a QImage. Each
 * of TPainterMetafileSink's draw methods wraps its painter changes in save and restore, so pens,
 * fonts, raster modes and transforms do not carry over to the next record. The clip is held in a
 * save level of its own: the constructor and every SetClip restore to the caller's state, save
 * again, clip to the sink's bounds and narrow by the record's clip. The caller must therefore have
 * saved the painter before constructing the sink.
 */
#include "platform/print/MetafileCanvas.h"

#include "platform/print/PrintCanvas.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace orv::platform::print {

using namespace graphics;

namespace {

// Red comes from the low byte, green from the next and blue from the third; the top byte is
// ignored. For example, 0x0000FF gives pure red.
QColor ToColor(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Indices 0 to 5 pick a hatch pattern; any other value gives a solid fill.
Qt::BrushStyle HatchStyle(int hatch)
{
    static const Qt::BrushStyle styles[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                            Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    return hatch >= 0 && hatch < 6 ? styles[hatch] : Qt::SolidPattern;
}

} // namespace

QImage ToQImage(const TRgbImage& image)
{
    // Rgb holds three bytes per pixel, row by row, so pixel (x, y) starts at byte (y * Width + x)
    // * 3. Alpha, when present, holds one byte per pixel; otherwise every pixel is opaque.
    bool alpha = !image.Alpha.empty();
    QImage out(image.Width, image.Height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < image.Height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < image.Width; ++x) {
            // Working in size_t keeps the index of a large image from overflowing int.
            size_t i = size_t(y) * size_t(image.Width) + size_t(x);
            line[x] = qRgba(uint8_t(image.Rgb[i * 3]), uint8_t(image.Rgb[i * 3 + 1]), uint8_t(image.Rgb[i * 3 + 2]),
                            alpha ? uint8_t(image.Alpha[i]) : 255);
        }
    }
    return out;
}

TPainterMetafileSink::TPainterMetafileSink(QPainter& painter, const TRectF& bounds)
    : m_painter(painter), m_bounds(bounds)
{
    SetClip(nullptr);
}

void TPainterMetafileSink::Raster(TMfRaster raster)
{
    // Only pixel devices know raster operations; a printer draws a copy.
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    // Only a painter drawing into a QImage gets the raster modes; every other device draws with
    // plain source-over.
    bool pixels = m_painter.device() && m_painter.device()->devType() == QInternal::Image;
    if (pixels) {
        switch (raster) {
        case mrXor: mode = QPainter::RasterOp_SourceXorDestination; break;
        case mrAnd: mode = QPainter::RasterOp_SourceAndDestination; break;
        case mrOr: mode = QPainter::RasterOp_SourceOrDestination; break;
        case mrNot: mode = QPainter::RasterOp_NotDestination; break;
        default: break;
        }
    }
    m_painter.setCompositionMode(mode);
}

void TPainterMetafileSink::DrawPath(const TMfPath& path, const TMfPen* pen, const TMfBrush* brush, bool winding,
                                    TMfRaster raster)
{
    QPainterPath qp;
    // winding selects nonzero filling; otherwise even-odd.
    qp.setFillRule(winding ? Qt::WindingFill : Qt::OddEvenFill);
    for (const auto& s : path.Steps) {
        switch (s.Kind) {
        case TMfPath::Move: qp.moveTo(s.P[0].X, s.P[0].Y); break;
        case TMfPath::Line: qp.lineTo(s.P[0].X, s.P[0].Y); break;
        case TMfPath::Cubic: qp.cubicTo(s.P[0].X, s.P[0].Y, s.P[1].X, s.P[1].Y, s.P[2].X, s.P[2].Y); break;
        case TMfPath::Close: qp.closeSubpath(); break;
        }
    }
    m_painter.save();
    Raster(raster);
    // Without antialiasing, edges are drawn without blended pixels.
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    if (brush) {
        if (brush->Style == mbsHatched) {
            // An opaque hatch first fills the background colour under the pattern; without it,
            // what lies beneath shows between the lines.
            if (brush->OpaqueBackground)
                m_painter.fillPath(qp, ToColor(brush->Background));
            m_painter.fillPath(qp, QBrush(ToColor(brush->Color), HatchStyle(brush->Hatch)));
        } else {
            // Every brush style other than hatched is filled solid in the brush colour; a null
            // brush draws no fill.
            m_painter.fillPath(qp, ToColor(brush->Color));
        }
    }
    if (pen) {
        static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                              Qt::DashDotDotLine, Qt::NoPen};
        QPen p(ToColor(pen->Color));
        p.setWidthF(pen->Width);
        // Widths under 1 make a cosmetic pen, which stays one device pixel wide under any
        // transform.
        p.setCosmetic(pen->Width < 1);
        p.setStyle(styles[pen->Style]);
        m_painter.strokePath(qp, p);
    }
    m_painter.restore();
}

void TPainterMetafileSink::DrawText(const TMfText& t)
{
    QFont font(QString::fromStdString(MapFontName(t.Face)));
    // The height is rounded to whole pixels, never below 1.
    font.setPixelSize(std::max(1, int(std::lround(t.Height))));
    if (t.CellHeight) {
        // The height counts the internal leading: scale to the cell.
        QFontMetricsF fm(font);
        double cell = fm.ascent() + fm.descent();
        if (cell > 0)
            font.setPixelSize(std::max(1, int(std::lround(t.Height * t.Height / cell))));
    }
    // Weights of 600 and above draw bold; all lower weights draw normal.
    font.setWeight(t.Weight >= 600 ? QFont::Bold : QFont::Normal);
    font.setItalic(t.Italic);
    font.setUnderline(t.Underline);
    font.setStrikeOut(t.StrikeOut);
    QFontMetricsF fm(font);
    QString text = QString::fromUtf8(t.Utf8.data(), qsizetype(t.Utf8.size()));
    double width = fm.horizontalAdvance(text);
    // Bits 2 and 4 of Align set the horizontal anchor. Both set centre the text on the origin, bit
    // 2 alone ends the text at the origin, and any other value starts it there.
    double x = (t.Align & 6) == 6 ? -width / 2 : (t.Align & 6) == 2 ? -width : 0;
    // Bits 8 and 16 set the vertical anchor. Both put the baseline on the origin, 8 alone puts the
    // text's bottom there, and otherwise its top is there.
    unsigned vertical = t.Align & 24;
    double y = vertical == 24 ? 0 : vertical == 8 ? -fm.descent() : fm.ascent();
    m_painter.save();
    m_painter.translate(t.Origin.X, t.Origin.Y);
    // The angle is negated because QPainter::rotate turns clockwise on a device whose y axis
    // points down.
    if (t.Angle != 0)
        m_painter.rotate(-t.Angle);
    if (t.Opaque)
        m_painter.fillRect(QRectF(x, y - fm.ascent(), width, fm.ascent() + fm.descent()), ToColor(t.Background));
    m_painter.setFont(font);
    m_painter.setPen(ToColor(t.Color));
    m_painter.drawText(QPointF(x, y), text);
    m_painter.restore();
}

void TPainterMetafileSink::DrawImage(const TRgbImage& image, const TRectF& r, TMfRaster raster)
{
    m_painter.save();
    Raster(raster);
    // A rectangle with Right < Left or Bottom < Top stands for a flipped image: the target is
    // normalised and the image is mirrored along that axis instead.
    QRectF target(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::fabs(r.Width()), std::fabs(r.Height()));
    QImage img = ToQImage(image).mirrored(r.Right < r.Left, r.Bottom < r.Top);
    m_painter.drawImage(target, img);
    m_painter.restore();
}

void TPainterMetafileSink::SetClip(const TRectF* clip)
{
    // The painter's state was saved by the caller with its own clip: start
    // from that each time, then narrow.
    m_painter.restore();
    m_painter.save();
    QRectF bounds(std::min(m_bounds.Left, m_bounds.Right), std::min(m_bounds.Top, m_bounds.Bottom),
                  std::fabs(m_bounds.Width()), std::fabs(m_bounds.Height()));
    // When the caller's saved state already clips, the bounds are intersected with it; otherwise
    // they become the clip. The bounds are normalised so that reversed edges still give a positive
    // rectangle.
    m_painter.setClipRect(bounds, m_painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    if (clip)
        m_painter.setClipRect(QRectF(clip->Left, clip->Top, clip->Width(), clip->Height()), Qt::IntersectClip);
}

} // namespace orv::platform::print
