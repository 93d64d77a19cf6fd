// Pictures from outside whose headers promise more than their bytes hold:
// sizes near the limits of their fields, run-length bitmaps of a few bytes,
// source rectangles and mappings that overflow. Each is refused with our
// own error or drawn within bounds, never trusted.
#include "platform/graphics/Icon.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/tests/LargestAllocation.h"
#include "platform/graphics/tests/MetafileBuilder.h"

#include "platform/base/Exception.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <functional>

namespace orv::platform::graphics::test {

namespace {

// Writes v as four bytes, most significant first, the byte order PNG uses for its numbers.
std::string Be32(uint32_t v)
{
    return {char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
}

// A PNG signature and header chunk with nothing after it (the checksum is
// not read): all a reader sees before it sizes the image.
std::string PngHeader(uint32_t w, uint32_t h)
{
    // Eight signature bytes, the chunk length 13, the type, the width and height, then the five
    // single-byte fields that complete the 13-byte header. The result is 29 bytes, as asserted
    // below.
    return std::string("\x89PNG\r\n\x1A\n", 8) + Be32(13) + "IHDR" + Be32(w) + Be32(h) +
           std::string("\x08\x02\0\0\0", 5);
}

// An icon whose one entry is the given PNG.
std::string IconOfPng(const std::string& png)
{
    std::string d;
    // The directory is a reserved 0, type 1 and one entry.
    PutLe(d, 0, 2), PutLe(d, 1, 2), PutLe(d, 1, 2);
    d += std::string("\0\0\0\0", 4);
    // After four zero bytes for the entry's width, height, colour count and reserved byte come one
    // plane, 32 bits per pixel, the PNG's size and offset 22. That offset is the 6-byte directory
    // plus the 16-byte entry.
    PutLe(d, 1, 2), PutLe(d, 32, 2), PutLe(d, uint32_t(png.size()), 4), PutLe(d, 22, 4);
    return d + png;
}

// A bitmap header of 40 bytes and a colour table of the given colours.
std::string DibInfo(int32_t w, int32_t h, int bpp, uint32_t compression, std::initializer_list<uint32_t> colours)
{
    std::string d;
    // The header holds its own size 40, then the width, height, one plane and the bits per pixel.
    PutLe(d, 40, 4), PutLe(d, uint32_t(w), 4), PutLe(d, uint32_t(h), 4), PutLe(d, 1, 2), PutLe(d, uint32_t(bpp), 2);
    PutLe(d, compression, 4), PutLe(d, 0, 4), PutLe(d, 0, 4), PutLe(d, 0, 4);
    // The colour count is written as the table's length, so the table that follows matches it.
    PutLe(d, uint32_t(colours.size()), 4), PutLe(d, 0, 4);
    for (uint32_t c : colours)
        PutLe(d, c, 4);
    return d;
}

std::string BmpFile(const std::string& info, const std::string& bits)
{
    std::string d = "BM";
    // The 14-byte file header holds the total size, a reserved zero, and the offset of the bits
    // right after the header and colour table.
    PutLe(d, uint32_t(14 + info.size() + bits.size()), 4), PutLe(d, 0, 4), PutLe(d, uint32_t(14 + info.size()), 4);
    return d + info + bits;
}

constexpr uint32_t kRle8 = 1, kRle4 = 2;
// The run-length escape (0, 1) ends the bitmap at once, leaving every pixel not yet painted.
const std::string kEndOfBitmap("\0\1", 2);

// A run-length bitmap as a writer that paints every pixel encodes it: each
// line in runs of at most 255 pixels of colour 1, then a line end.
std::string RunsOfEveryLine(int w, int h)
{
    std::string bits;
    for (int y = 0; y < h; ++y) {
        // A 600-pixel line becomes runs of 255, 255 and 90, each of colour index 1.
        for (int left = w; left > 0; left -= 255)
            bits += char(std::min(left, 255)), bits += char(1);
        // The (0, 0) escape ends the line.
        bits += std::string("\0\0", 2);
    }
    return bits + kEndOfBitmap;
}

// Carries a float's bits as an int32 so float fields can go through the builders' integer lists.
int32_t FloatBits(float f) { return std::bit_cast<int32_t>(f); }

// STRETCHDIBITS of a packed bitmap, from the source rectangle to the target.
std::string StretchDibBody(int x, int y, int w, int h, int sx, int sy, int sw, int sh, const std::string& info,
                           const std::string& bits)
{
    std::string d;
    // These are the bounds, then the target x and y, then the source x, y, width and height.
    for (int32_t v : {0, 0, 0, 0, x, y, sx, sy, sw, sh})
        PutLe(d, uint32_t(v), 4);
    // Offsets count from the record's start: the 72 bytes written here plus the record's 8-byte
    // type and size make 80.
    size_t infoAt = 80, bitsAt = infoAt + info.size();
    PutLe(d, uint32_t(infoAt), 4), PutLe(d, uint32_t(info.size()), 4);
    PutLe(d, uint32_t(bitsAt), 4), PutLe(d, uint32_t(bits.size()), 4);
    // These are usage 0, the raster operation 0xCC0020, and the target width and height.
    PutLe(d, 0, 4), PutLe(d, 0xCC0020, 4), PutLe(d, uint32_t(w), 4), PutLe(d, uint32_t(h), 4);
    std::string body = d + info + bits;
    // The body is padded to whole 4-byte words.
    body.resize((body.size() + 3) / 4 * 4, '\0');
    return body;
}

// Checks that every number it is handed is finite, and counts what it draws.
struct TFiniteSink : TMetafileSink
{
    int Paths = 0, Texts = 0, Images = 0, Clips = 0;
    std::vector<TRgbImage> Drawn;
    // Names the kind of each non-finite value seen; empty means every number was finite.
    std::vector<std::string> NonFinite;
    void Check(double v, const char* what)
    {
        if (!std::isfinite(v))
            NonFinite.push_back(what);
    }
    void DrawPath(const TMfPath& path, const TMfPen* pen, const TMfBrush*, bool, TMfRaster) override
    {
        ++Paths;
        for (const auto& step : path.Steps)
            for (int k = 0; k < step.Points(); ++k)
                Check(step.P[k].X, "path"), Check(step.P[k].Y, "path");
        if (pen)
            Check(pen->Width, "pen width");
    }
    void DrawText(const TMfText& t) override
    {
        ++Texts;
        Check(t.Origin.X, "text"), Check(t.Origin.Y, "text"), Check(t.Height, "text height");
    }
    void DrawImage(const TRgbImage& image, const TRectF& r, TMfRaster) override
    {
        ++Images;
        Drawn.push_back(image);
        for (double v : {r.Left, r.Top, r.Right, r.Bottom})
            Check(v, "image");
    }
    void SetClip(const TRectF* r) override
    {
        ++Clips;
        if (r)
            for (double v : {r->Left, r->Top, r->Right, r->Bottom})
                Check(v, "clip");
    }
};

} // namespace

TEST(PictureLimitsTest, HeadersClaimingSizesNear2To32AreRefusedWithOurError)
{
    const std::string huge = PngHeader(4294967295u, 4294967040u);
    struct
    {
        const char* name;
        std::string bytes;
        bool icon;
        const char* message;
    } cases[] = {
        {"PNG of 4294967295 x 4294967040", huge, false, "PNG image is damaged: unusable size"},
        {"the same PNG inside an icon", IconOfPng(huge), true, "PNG image is damaged: unusable size"},
        {"PNG of 65536 x 65536", PngHeader(65536, 65536), false, "PNG image is damaged: unusable size"},
        {"PNG one row over the pixel limit", PngHeader(8192, 8193), false, "PNG image is damaged: unusable size"},
        // At the limit, but a few bytes cannot inflate to 192 MB.
        {"PNG at the limit without its pixels", PngHeader(8192, 8192) + Be32(2) + "IDAT" + "xx", false,
         "PNG image is damaged: too little pixel data"},
    };
    // The PNG header is 29 bytes and the icon adds 22 before it, making 51. Each claimed size
    // therefore rests on a file of that few bytes.
    ASSERT_EQ(huge.size(), 29u);
    ASSERT_EQ(IconOfPng(huge).size(), 51u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Only our exception type passes; any other exception escaping the decoder fails the
            // case.
            c.icon ? DecodeIcon(c.bytes) : DecodePng(c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const base::Exception& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not our error: " << e.what();
        }
    }
}

TEST(PictureLimitsTest, AHeaderCostsNoMemoryBeforeTheBytesBehindItAreChecked)
{
    struct
    {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"24-bit bitmap of 8192 x 8192 with six bytes of pixels", BmpFile(DibInfo(8192, 8192, 24, 0, {}), "pixels"),
         "Bitmap is damaged: truncated"},
        {"4-bit bitmap of 4 x 2424834 with eight bytes of pixels", BmpFile(DibInfo(4, 2424834, 4, 0, {0}), "8 bytes."),
         "Bitmap is damaged: truncated"},
        {"RLE8 of 2000 x 2000 in two bytes", BmpFile(DibInfo(2000, 2000, 8, kRle8, {0}), kEndOfBitmap),
         "Bitmap is damaged: run-length data too short"},
        {"PNG of 8192 x 8192 with two bytes of pixel data", PngHeader(8192, 8192) + Be32(2) + "IDAT" + "xx",
         "PNG image is damaged: too little pixel data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Decoding must stay under 64 KiB for any single allocation until it finds the bytes
        // missing. For comparison, 8192 x 8192 at three bytes per pixel would be 192 MiB.
        TLargestAllocation largest;
        try {
            // The first byte picks the decoder: 'B' goes to the bitmap file decoder, anything else
            // to the PNG decoder.
            c.bytes[0] == 'B' ? DecodeBmpFile(c.bytes) : DecodePng(c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const base::Exception& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
        EXPECT_LT(largest.Bytes(), 64u * 1024);
    }
}

TEST(PictureLimitsTest, RunLengthBitmapsAreNoLargerThanTheirDataCanPaint)
{
    struct
    {
        const char* name;
        std::string info, bits;
        bool refused;
        int32_t corner; // the bottom right pixel of what is read
    } cases[] = {
        {"RLE8 of 2000 x 2000 in two bytes", DibInfo(2000, 2000, 8, kRle8, {0xFFFFFF}), kEndOfBitmap, true, 0},
        {"RLE4 of 2000 x 2000 in two bytes", DibInfo(2000, 2000, 4, kRle4, {0xFFFFFF}), kEndOfBitmap, true, 0},
        {"RLE8 just under the pixel limit", DibInfo(8191, 8192, 8, kRle8, {0}), kEndOfBitmap + kEndOfBitmap, true, 0},
        // A small picture left to its background colour is still a picture.
        {"RLE8 of 16 x 16 in two bytes", DibInfo(16, 16, 8, kRle8, {0xFFFFFF}), kEndOfBitmap, false, kWhite},
        // Colour 1 of the table, stored blue, green, red.
        {"RLE8 of 600 x 400, every line in runs", DibInfo(600, 400, 8, kRle8, {0xFFFFFF, 0x0000FF}),
         RunsOfEveryLine(600, 400), false, kBlue},
    };
    // A bitmap that ends at once is refused when large (2000 x 2000, or 8191 x 8192) but decoded
    // when 16 x 16, with its pixels left white. Data that paints every pixel in runs is decoded at
    // 600 x 400. The bottom right pixel is the one checked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            TRgbImage img = DecodeBmpFile(BmpFile(c.info, c.bits));
            EXPECT_FALSE(c.refused) << "decoded " << img.Width << " x " << img.Height;
            EXPECT_EQ(img.Pixel(img.Width - 1, img.Height - 1), c.corner);
        } catch (const base::Exception& e) {
            EXPECT_TRUE(c.refused) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind("Bitmap is damaged: run-length data too short", 0), 0u)
                << e.what();
        }
    }
}

TEST(PictureLimitsTest, AMetafilesBitmapsShareOnePixelBudget)
{
    // Small run-length bitmaps, each allowed on its own: together they hold
    // more pixels than a whole picture may.
    const std::string info = DibInfo(256, 256, 8, kRle8, {0xFFFFFF});
    // Each bitmap is 256 x 256 run-length data that ends at once, stretched onto a 96 x 96 target.
    auto file = [&](int bitmaps) {
        TEmfBuilder b(0, 0, 2540, 2540);
        for (int i = 0; i < bitmaps; ++i)
            b.RawRecord(81, StretchDibBody(0, 0, 96, 96, 0, 0, 256, 256, info, kEndOfBitmap));
        return b.Bytes();
    };
    TFiniteSink sink;
    // Two bitmaps stay within the shared budget, and both reach the sink as images.
    PlayMetafile(file(2), sink, {0, 0, 96, 96});
    EXPECT_EQ(sink.Images, 2);
    try {
        // kMaxPicturePixels / 65536 + 1 bitmaps of 65536 pixels each go past the budget by less
        // than one bitmap. Reading the info alone must refuse them.
        ReadMetafileInfo(file(int(kMaxPicturePixels / (256 * 256)) + 1));
        ADD_FAILURE() << "no error";
    } catch (const base::Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Metafile is damaged: its bitmaps hold more than", 0), 0u) << e.what();
    }
}

TEST(PictureLimitsTest, CropClipsSourceRectanglesOfAnySize)
{
    TRgbImage img;
    // An 8 x 8 image of zero bytes to crop.
    img.Width = img.Height = 8;
    img.Rgb.assign(8 * 8 * 3, '\0');
    struct
    {
        const char* name;
        int x, y, w, h;
        int width, height;
    } cases[] = {
        {"inside", 1, 2, 3, 4, 3, 4},
        {"the whole image", 0, 0, 8, 8, 8, 8},
        {"width and height to the largest int", 2, 1, INT_MAX, INT_MAX, 6, 7},
        {"starting at the largest int", INT_MAX, 0, 5, 8, 0, 8},
        {"from the smallest int across the image", INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0},
        {"from left of the image into it", -3, -2, 5, 5, 2, 3},
        {"negative size", 2, 2, -5, 4, 0, 4},
    };
    // Crop clamps each rectangle to the image without int overflow. From (-3, -2) with size 5 x 5
    // only columns 0 to 1 and rows 0 to 2 remain, giving 2 x 3. From INT_MIN with size INT_MAX the
    // rectangle ends at -1, so nothing is left. A negative width gives 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRgbImage part = Crop(img, c.x, c.y, c.w, c.h);
        EXPECT_EQ(part.Width, c.width);
        EXPECT_EQ(part.Height, c.height);
        // The buffer must match the reported size even when a side is 0.
        EXPECT_EQ(part.Rgb.size(), size_t(part.Width) * size_t(part.Height) * 3);
    }
    // The blit whose source width reaches past the largest int still draws
    // what lies inside its bitmap.
    std::string bits(16, '\0');
    // The source starts at x 5 with width INT_MAX, but only columns 5 to 7 exist, so the drawn
    // image must be 3 by 4.
    std::string emf = TEmfBuilder(0, 0, 2540, 2540)
                          .RawRecord(81, StretchDibBody(0, 0, 96, 96, 5, 0, INT_MAX, 4, DibInfo(8, 4, 4, 0, {0}), bits))
                          .Bytes();
    TFiniteSink sink;
    PlayMetafile(emf, sink, {0, 0, 96, 96});
    ASSERT_EQ(sink.Images, 1);
    EXPECT_EQ(sink.Drawn[0].Width, 3);
    EXPECT_EQ(sink.Drawn[0].Height, 4);
}

TEST(PictureLimitsTest, AWindowlessWmfScaledPastTheIntRangeKeepsAUsableSize)
{
    // Two SCALEWINDOWEXT records shrink the window 32767 times each way, so
    // the 100 x 50 rectangle measures about 1.07e11 by 5.4e10.
    std::string wmf = TWmfBuilder()
                          .Record(0x0410, {32767, 1, 32767, 1})
                          .Record(0x0410, {32767, 1, 32767, 1})
                          .Brush(0, kBlue)
                          .Select(0)
                          .Rectangle(0, 0, 100, 50)
                          .Bytes();
    // The size must land in int range while keeping the rectangle's 2:1 ratio.
    TMetafileInfo info = ReadMetafileInfo(wmf);
    EXPECT_GT(info.Width, 0);
    EXPECT_GT(info.Height, 0);
    EXPECT_NEAR(double(info.Width) / info.Height, 2.0, 0.01);
    TFiniteSink sink;
    PlayMetafile(wmf, sink, {0, 0, 200, 100});
    EXPECT_EQ(sink.Paths, 1);
    EXPECT_TRUE(sink.NonFinite.empty());
}

TEST(PictureLimitsTest, NonFinitePointsNeverReachTheSink)
{
    // Nine left multiplications by 1e38 take the world transform past the
    // largest double.
    const int32_t big = FloatBits(1e38f), zero = 0;
    std::string emptyText;
    // An EXTTEXTOUTW body of 17 words: bounds, graphics mode 1, two zero scales, reference point
    // (10, 10), no characters, string offset 76, options 2, rectangle (0, 0, 50, 50) and dx offset
    // 0. Since 17 * 4 + 8 = 76, the string offset points at the record's end.
    for (int32_t v : {0, 0, 0, 0, 1, 0, 0, 10, 10, 0, 76, 2, 0, 0, 50, 50, 0})
        PutLe(emptyText, uint32_t(v), 4);
    struct
    {
        const char* name;
        std::function<void(TEmfBuilder&)> records;
        // Points at the counter this case must raise to 1 when there is no transform.
        int TFiniteSink::*drawn;
    } cases[] = {
        {"SETPIXELV", [](TEmfBuilder& b) { b.Record(15, {10, 10, kRed}); }, &TFiniteSink::Paths},
        {"pattern BITBLT", [](TEmfBuilder& b) {
             b.Record(76, {0, 0, 0, 0, 10, 10, 20, 20, 0xF00021, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
         }, &TFiniteSink::Paths},
        {"opaque EXTTEXTOUTW", [&](TEmfBuilder& b) { b.RawRecord(84, emptyText); }, &TFiniteSink::Paths},
        {"INTERSECTCLIPRECT", [](TEmfBuilder& b) { b.Record(30, {0, 0, 50, 50}); }, &TFiniteSink::Clips},
        {"RECTANGLE", [](TEmfBuilder& b) { b.Rectangle(10, 10, 20, 20); }, &TFiniteSink::Paths},
        {"a dot under a wide pen", [](TEmfBuilder& b) {
             // A zero-length line under a pen 1000000 units wide.
             b.Pen(1, 0, 1000000, kRed).Select(1).MoveTo(0, 0).LineTo(0, 0);
         }, &TFiniteSink::Paths},
    };
    for (const auto& c : cases) {
        // With 0 multiplications each record must be drawn. With 8 the transform stays within
        // double range, and with 9 it passes beyond it.
        for (int multiplications : {0, 8, 9}) {
            SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(multiplications) + " multiplications");
            TEmfBuilder b(0, 0, 2540, 2540);
            for (int i = 0; i < multiplications; ++i)
                b.Record(36, {big, zero, zero, big, zero, zero, 2});
            c.records(b);
            TFiniteSink sink;
            PlayMetafile(b.Bytes(), sink, {0, 0, 100, 100});
            // front() is only evaluated when the expectation fails, which means the list is not
            // empty.
            EXPECT_TRUE(sink.NonFinite.empty()) << sink.NonFinite.front();
            // Drawing is required only without the transform; with it, the test asks only that no
            // non-finite number arrives.
            if (multiplications == 0) {
                EXPECT_EQ(sink.*c.drawn, 1);
            }
        }
    }
}

} // namespace orv::platform::graphics::test
