/*
 * Keeps a list of same-sized ARGB pictures that are addressed by index, and can draw, export and
 * stream them. Add fits each picture onto a transparent image of the list's size, and AddMasked
 * also clears one colour. Changing Width or Height empties the list. Pictures are streamed as one
 * PNG strip behind a count prefix, written by SaveImages and read back by LoadImages through the
 * "Bitmap" filer property. Assign copies every picture of another list.
 */
#include "platform/ui/ImgList.h"

#include "platform/base/Exception.h"
#include "platform/component/Filer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/QtBridge.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPixmap>

using namespace orv::platform::component;

namespace orv::platform::ui {

ORV_IMPLEMENT_CLASS(TCustomImageList, TComponent)
ORV_IMPLEMENT_CLASS(TImageList, TCustomImageList)

void TImageList::DeclareProperties(TPropertyTable<TImageList>&) {}

void TCustomImageList::DeclareProperties(TPropertyTable<TCustomImageList>& p)
{
    // Both sizes default to 16, matching the member initialisers, so a 16x16 list stores neither
    // value.
    p.Integer("Width", &TCustomImageList::Width, &TCustomImageList::SetWidth).Default(int64_t(16));
    p.Integer("Height", &TCustomImageList::Height, &TCustomImageList::SetHeight).Default(int64_t(16));
}

TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {}
TCustomImageList::~TCustomImageList() = default;

// Any real change of size drops all pictures, because stored images keep the old size. A value
// below 1 is raised to 1.
void TCustomImageList::SetWidth(int v)
{
    if (v == m_width)
        return;
    m_width = std::max(1, v);
    Clear();
}

void TCustomImageList::SetHeight(int v)
{
    if (v == m_height)
        return;
    m_height = std::max(1, v);
    Clear();
}

void TCustomImageList::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw base::Exception("Invalid ImageList Index");
}

int TCustomImageList::Add(const TBitmap& image)
{
    // The source is drawn at the top-left of a transparent image of the list's size. A 20x20
    // picture in a 16x16 list loses its right and bottom 4 pixels, and an 8x8 one leaves the rest
    // transparent.
    auto img = std::make_unique<QImage>(m_width, m_height, QImage::Format_ARGB32);
    img->fill(Qt::transparent);
    // A bitmap without pixels still adds an entry, fully transparent.
    if (const QImage* src = image.Pixels()) {
        QPainter p(img.get());
        p.drawImage(0, 0, *src);
    }
    m_images.push_back(std::move(img));
    return Count() - 1;
}

int TCustomImageList::AddMasked(const TBitmap& image, TColor maskColor)
{
    int index = Add(image);
    QImage& img = *m_images.back();
    // Alpha is masked off on both sides, so only the RGB values are compared. Each match becomes
    // 0, which is fully transparent.
    QRgb key = ToQColor(maskColor).rgb() & 0xFFFFFF;
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key)
                line[x] = 0;
    }
    return index;
}

void TCustomImageList::Delete(int index)
{
    CheckIndex(index);
    // Later pictures move down one index, so indices held elsewhere past this one shift.
    m_images.erase(m_images.begin() + index);
}

void TCustomImageList::Clear()
{
    m_images.clear();
}

void TCustomImageList::GetBitmap(int index, TBitmap& bitmap) const
{
    CheckIndex(index);
    bitmap.SetPixels(*m_images[static_cast<size_t>(index)]);
}

void TCustomImageList::Draw(TCanvas& canvas, int x, int y, int index, bool enabled) const
{
    CheckIndex(index);
    TBitmap b;
    // The stored picture is copied, so the grey version for a disabled draw never replaces it.
    QImage img = *m_images[static_cast<size_t>(index)];
    if (!enabled) {
        QImage gray = img.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_ARGB32);
        // The grey copy takes the original alpha, so transparent areas stay transparent when
        // disabled.
        gray.setAlphaChannel(img.convertToFormat(QImage::Format_Alpha8));
        img = gray;
    }
    // Drawn through a painter so transparency is kept.
    if (QImage* target = canvas.Image()) {
        QPainter p(target);
        p.drawImage(x, y, img);
    }
}

QPixmap TCustomImageList::Pixmap(int index) const
{
    CheckIndex(index);
    return QPixmap::fromImage(*m_images[static_cast<size_t>(index)]);
}

std::string TCustomImageList::SaveImages() const
{
    // One PNG strip holds every picture side by side.
    QImage strip(std::max(1, m_width * Count()), m_height, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    for (int i = 0; i < Count(); ++i)
        p.drawImage(i * m_width, 0, *m_images[static_cast<size_t>(i)]);
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    strip.save(&buf, "PNG");
    // The result is the count in decimal, then ';', then the PNG bytes; for example "3;" followed
    // by the 48x16 strip.
    std::string count = std::to_string(Count()) + ";";
    return count + bytes.toStdString();
}

void TCustomImageList::LoadImages(const std::string& data)
{
    size_t semi = data.find(';');
    int count = 0;
    QImage strip;
    // The count prefix must be 1 to 6 characters before the ';'.
    if (semi == std::string::npos || semi == 0 || semi > 6)
        throw base::Exception("Invalid image list data");
    count = std::stoi(data.substr(0, semi));
    // The strip's height must equal the list's current Height, and it must be wide enough for
    // count pictures of the current Width, so the list's size must already match the saved one.
    if (!strip.loadFromData(reinterpret_cast<const uchar*>(data.data() + semi + 1),
                            static_cast<int>(data.size() - semi - 1), "PNG") ||
        strip.height() != m_height || strip.width() < count * m_width)
        throw base::Exception("Invalid image list data");
    strip = strip.convertToFormat(QImage::Format_ARGB32);
    // Old pictures are dropped only after parsing and size checks pass, so bad data leaves the
    // list as it was.
    m_images.clear();
    for (int i = 0; i < count; ++i)
        m_images.push_back(std::make_unique<QImage>(strip.copy(i * m_width, 0, m_width, m_height)));
}

void TCustomImageList::DefineProperties(TFiler& filer)
{
    TComponent::DefineProperties(filer);
    filer.DefineProperty(
        "Bitmap",
        [this](TReader&, const TStreamValue& v) {
            // Only a binary stream value is accepted, since the data holds raw PNG bytes.
            if (v.type != TStreamValue::Type::Binary)
                throw base::Exception("Invalid property value");
            LoadImages(v.text);
        },
        [this](TWriter&) { return TStreamValue::Binary(SaveImages()); }, Count() > 0);
}

void TCustomImageList::Assign(const TPersistent* source)
{
    // A source that is not an image list goes to the base class.
    auto* src = ObjectAs<TCustomImageList>(source);
    if (!src) {
        TComponent::Assign(source);
        return;
    }
    m_width = src->m_width;
    m_height = src->m_height;
    m_images.clear();
    for (const auto& img : src->m_images)
        m_images.push_back(std::make_unique<QImage>(*img));
}

} // namespace orv::platform::ui
