#pragma once

// Device-independent bitmaps: the pixels of a bitmap file, of an icon's
// entry and of a metafile's bitmap records.

#include <cstdint>
#include <string>
#include <string_view>

namespace orv::platform::graphics {

// Pixels top row first, three bytes (red, green, blue) each; Alpha is empty
// or holds one byte per pixel.
struct TRgbImage
{
    int Width = 0, Height = 0;
    std::string Rgb;
    std::string Alpha;
    bool Empty() const { return Width <= 0 || Height <= 0; }
    // Pixel as 0x00BBGGRR.
    int32_t Pixel(int x, int y) const;
};

// The largest bitmap accepted, in pixels: a damaged size field must not
// make us allocate gigabytes.
inline constexpr int64_t kMaxPicturePixels = 64LL * 1024 * 1024;

// The pixels all the bitmaps of one file may hold together. A metafile of a
// few hundred bytes can hold many small run-length bitmaps, and every pass
// over the picture (measuring, drawing, exporting) decodes them all again.
class TPixelBudget
{
public:
    explicit TPixelBudget(const char* what, int64_t pixels = kMaxPicturePixels) : m_what(what), m_left(pixels) {}
    // Takes the pixels of one more bitmap; raises once the file's are spent.
    void Take(int64_t pixels);

private:
    const char* m_what;
    int64_t m_left;
};

// A bitmap header (BITMAPINFOHEADER and its successors, or the old core
// header) with its colour table, and the pixel bits. Uncompressed 1, 4, 8,
// 16, 24 and 32 bits and run-length encoded 4 and 8 bits; a run-length
// bitmap is no larger than its data can paint. Damage, and a bitmap too
// large for memory, raise an Exception that says what is wrong. A bitmap of
// a file with several takes its pixels from the file's budget.
TRgbImage DecodeDib(std::string_view info, std::string_view bits, TPixelBudget* budget = nullptr);
// The same, the bits following the header and colour table.
TRgbImage DecodePackedDib(std::string_view packed, TPixelBudget* budget = nullptr);
// A bitmap file ("BM").
TRgbImage DecodeBmpFile(std::string_view file);

// A 24-bit bitmap file of the pixels (transparency left out).
std::string EncodeBmpFile(const TRgbImage& image);

// Transparent parts become white, as when drawn onto a new bitmap.
void FlattenOnWhite(TRgbImage& image);
// The part (x, y, w, h) of an image, clipped to it, whatever the numbers.
TRgbImage Crop(const TRgbImage& image, int x, int y, int w, int h);

} // namespace orv::platform::graphics
