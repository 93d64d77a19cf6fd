#pragma once

#include "platform/ui/Bitmap.h"
#include "platform/ui/Graphic.h"

#include <memory>
#include <string>

namespace orv::platform::ui {

// A JPEG picture: kept as its compressed bytes and decoded on first use.
class TJPEGImage : public TGraphic
{
public:
    TJPEGImage();
    ~TJPEGImage() override;

    int Width() const override;
    int Height() const override;
    // 1..100, used when a bitmap is compressed.
    int CompressionQuality() const { return m_quality; }
    void SetCompressionQuality(int quality);
    bool Grayscale() const { return m_grayscale; }
    void SetGrayscale(bool grayscale);

    // Takes the pixels of a bitmap and compresses them.
    void Assign(const TBitmap& bitmap);
    // A malformed stream raises an Exception and leaves the image as it was.
    void LoadFromStream(base::TStream& stream) override;
    void SaveToStream(base::TStream& stream) const override;
    const QImage* Pixels() const override;
    const TBitmap& Bitmap() const;

private:
    void Decode() const;

    std::string m_data;
    int m_quality = 90;
    bool m_grayscale = false;
    mutable std::unique_ptr<TBitmap> m_bitmap;
};

// libjpeg at the edge: raw RGB rows (3 bytes a pixel, top row first).
std::string JpegCompress(const unsigned char* rgb, int width, int height, int quality, bool grayscale);
// Returns RGB rows; raises an Exception for data that is not a JPEG image.
std::string JpegDecompress(const std::string& data, int& width, int& height);

} // namespace orv::platform::ui
