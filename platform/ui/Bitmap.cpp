/*
 * Holds a bitmap's pixels in a QImage kept as 32-bit RGB, with a canvas attached to that image for
 * drawing. Every path that replaces the image (SetSize, and SetPixels with Assign and
 * LoadFromStream behind it) reattaches the canvas and drops the masked cache, since both point
 * into the old image. With Transparent on, Pixels hands out a masked ARGB copy instead of the
 * image itself.
 */
#include "platform/ui/Bitmap.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/os/Paths.h"
#include "platform/ui/QtBridge.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace orv::platform::ui {

TBitmap::TBitmap() : m_image(std::make_unique<QImage>())
{
    m_canvas.AttachImage(m_image.get());
}

TBitmap::TBitmap(int width, int height) : TBitmap()
{
    SetSize(width, height);
}

TBitmap::~TBitmap() = default;

int TBitmap::Width() const { return m_image->width(); }
int TBitmap::Height() const { return m_image->height(); }

void TBitmap::SetSize(int width, int height)
{
    // Negative sizes clamp to 0. A matching size returns before anything is rebuilt, so the pixels
    // and the cache stay.
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == Width() && height == Height())
        return;
    auto image = std::make_unique<QImage>();
    // A zero side leaves a null image, which Pixels reports as nullptr. The old picture is drawn
    // at the top-left: 100x50 resized to 60x80 keeps the left 60 columns and all 50 rows, with
    // white below them.
    if (width > 0 && height > 0) {
        *image = QImage(width, height, QImage::Format_RGB32);
        image->fill(Qt::white);
        if (!m_image->isNull()) {
            QPainter p(image.get());
            p.drawImage(0, 0, *m_image);
        }
    }
    m_image = std::move(image);
    m_masked.reset();
    // The canvas must move to the new image because it still points into the one just freed.
    m_canvas.AttachImage(m_image.get());
}

TColor TBitmap::TransparentColor() const
{
    if (m_image->isNull())
        return clNone;
    // The bottom-left pixel decides, as picture editors expect.
    return FromQColor(m_image->pixelColor(0, m_image->height() - 1));
}

void TBitmap::Assign(const TGraphic& source)
{
    const QImage* img = source.Pixels();
    SetPixels(img ? *img : QImage());
    // Only another TBitmap passes on its Transparent flag; any other graphic leaves it unchanged.
    if (auto* b = dynamic_cast<const TBitmap*>(&source))
        m_transparent = b->m_transparent;
}

void TBitmap::SetPixels(const QImage& image)
{
    m_image = std::make_unique<QImage>(image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32));
    m_masked.reset();
    m_canvas.AttachImage(m_image.get());
}

void TBitmap::LoadFromStream(base::TStream& stream)
{
    std::string data = stream.ReadAll();
    QImage img;
    // The format is read from the data itself. On failure the throw comes before SetPixels, so the
    // current image stays.
    if (!img.loadFromData(reinterpret_cast<const uchar*>(data.data()), static_cast<int>(data.size())))
        throw base::Exception("Bitmap image is not valid");
    SetPixels(img);
}

static std::string Encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    if (!image.save(&buf, format))
        throw base::Exception(std::string("Cannot write the image as ") + format);
    return bytes.toStdString();
}

void TBitmap::SaveToStream(base::TStream& stream) const
{
    stream.WriteString(Encode(*m_image, "BMP"));
}

void TBitmap::SaveToFile(const std::string& fileName) const
{
    std::string ext = base::UpperCase(os::ExtractFileExt(fileName));
    // The check ignores case, so "a.png" and "A.PNG" both give PNG. Any other name goes to
    // TGraphic's own save.
    if (ext != ".PNG") {
        TGraphic::SaveToFile(fileName);
        return;
    }
    base::WriteStringToFile(os::NativePath(fileName), Encode(*m_image, "PNG"));
}

const QImage* TBitmap::Pixels() const
{
    if (m_image->isNull())
        return nullptr;
    // Key pixels are matched on their low 24 bits (colour, not alpha) and set to 0, which is fully
    // transparent. The returned pointer lasts only until the next call or a change of image.
    if (!m_transparent)
        return m_image.get();
    {
        // Rebuilt on every call: the canvas may have drawn since.
        QImage img = m_image->convertToFormat(QImage::Format_ARGB32);
        QRgb key = m_image->pixel(0, m_image->height() - 1);
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF))
                    line[x] = 0;
        }
        m_masked = std::make_unique<QImage>(std::move(img));
    }
    return m_masked.get();
}

} // namespace orv::platform::ui
