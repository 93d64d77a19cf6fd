#pragma once

#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

#include <memory>

namespace orv::platform::ui {

// A device-independent bitmap (32-bit pixels) with a canvas to draw on.
// Streams and files hold the BMP format; SaveToFile writes PNG when the
// name ends in ".png".
class TBitmap : public TGraphic
{
public:
    TBitmap();
    TBitmap(int width, int height);
    ~TBitmap() override;

    int Width() const override;
    int Height() const override;
    void SetWidth(int width) { SetSize(width, Height()); }
    void SetHeight(int height) { SetSize(Width(), height); }
    // Keeps the pixels that still fit; new ones are white.
    void SetSize(int width, int height);
    TCanvas& Canvas() { return m_canvas; }

    // Drawing leaves out pixels of this colour when set.
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool transparent) { m_transparent = transparent; }
    TColor TransparentColor() const;

    void Assign(const TGraphic& source);
    void LoadFromStream(base::TStream& stream) override;
    void SaveToStream(base::TStream& stream) const override;
    void SaveToFile(const std::string& fileName) const;
    const QImage* Pixels() const override;
    // Platform side: replace the pixels.
    void SetPixels(const QImage& image);

private:
    std::unique_ptr<QImage> m_image;
    mutable std::unique_ptr<QImage> m_masked;
    TCanvas m_canvas;
    bool m_transparent = false;
};

} // namespace orv::platform::ui
