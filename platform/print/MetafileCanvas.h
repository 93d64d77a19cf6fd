#pragma once

// Metafile records played onto a painter (preview pages, printers), and
// decoded pixels handed to it.

#include "platform/graphics/Metafile.h"

class QPainter;
class QImage;

namespace orv::platform::print {

class TPainterMetafileSink : public graphics::TMetafileSink
{
public:
    TPainterMetafileSink(QPainter& painter, const graphics::TRectF& bounds);
    void DrawPath(const graphics::TMfPath& path, const graphics::TMfPen* pen, const graphics::TMfBrush* brush,
                  bool winding, graphics::TMfRaster raster) override;
    void DrawText(const graphics::TMfText& text) override;
    void DrawImage(const graphics::TRgbImage& image, const graphics::TRectF& target,
                   graphics::TMfRaster raster) override;
    void SetClip(const graphics::TRectF* clip) override;

private:
    void Raster(graphics::TMfRaster raster);
    QPainter& m_painter;
    // What the picture may draw on: the caller's clip and the picture's
    // rectangle; the records' own clips narrow it further.
    graphics::TRectF m_bounds;
};

// The pixels as an image (with their alpha when they have one).
QImage ToQImage(const graphics::TRgbImage& image);

} // namespace orv::platform::print
