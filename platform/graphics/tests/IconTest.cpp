/*
 * Tests the icon and PNG decoders on files built in memory: a 16-pixel icon with a masked corner,
 * a 2 x 2 PNG assembled chunk by chunk, and cut or foreign bytes that must fail with a message
 * starting with the expected text.
 */
#include "platform/graphics/Icon.h"
#include "platform/graphics/tests/MetafileBuilder.h"

#include "platform/base/Exception.h"
#include "platform/base/ZStream.h"

#include <gtest/gtest.h>

namespace orv::platform::graphics::test {

namespace {

// The body length is written as four big-endian bytes, followed by the kind, the body and four
// zero bytes in the checksum's place.
std::string Chunk(const char* kind, const std::string& body)
{
    std::string c;
    for (int k = 3; k >= 0; --k)
        c += char((body.size() >> (8 * k)) & 0xFF);
    return c + kind + body + std::string(4, '\0'); // the checksum is not read
}

// A 2 x 2 PNG with alpha: opaque red, half-transparent green; blue, clear.
std::string Png2x2()
{
    std::string ihdr = std::string("\0\0\0\2\0\0\0\2\x08\x06\0\0\0", 13);
    std::string raw = std::string("\0\xFF\0\0\xFF\0\xFF\0\x80", 9) + std::string("\x01\0\0\xFF\xFF\0\0\0\x01", 9);
    // The pixel rows are compressed by the platform's zlib wrapper, so Inflate sees a real stream.
    return std::string("\x89PNG\r\n\x1A\n", 8) + Chunk("IHDR", ihdr) +
           Chunk("IDAT", base::ZCompress(raw, base::ZLevel::Default)) + Chunk("IEND", "");
}

} // namespace

TEST(IconTest, MaskedPixelsAreTransparentAndTheRestShows)
{
    std::string ico = IconFile(16, 0x0000FF, [](int x, int y) { return x < 4 && y < 4; });
    int w = 0, h = 0;
    ASSERT_TRUE(IconSize(ico, w, h));
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
    TRgbImage img = DecodeIcon(ico);
    ASSERT_EQ(img.Width, 16);
    EXPECT_EQ(img.Pixel(10, 10), 0x0000FF);
    EXPECT_EQ(uint8_t(img.Alpha[0]), 0);
    // Pixel 10, 10 lies outside the masked 4 x 4 corner, so it keeps the icon's colour and full
    // alpha.
    EXPECT_EQ(uint8_t(img.Alpha[16 * 10 + 10]), 255);
    // Flattening turns the transparent corner white and clears the alpha plane, leaving opaque
    // pixels as they were.
    FlattenOnWhite(img);
    EXPECT_EQ(img.Pixel(0, 0), 0xFFFFFF);
    EXPECT_EQ(img.Pixel(10, 10), 0x0000FF);
}

TEST(IconTest, PngImagesDecodeWithTheirFilters)
{
    TRgbImage img = DecodePng(Png2x2());
    ASSERT_EQ(img.Width, 2);
    EXPECT_EQ(img.Pixel(0, 0), 0x0000FF);
    EXPECT_EQ(img.Pixel(1, 0), 0x00FF00);
    EXPECT_EQ(uint8_t(img.Alpha[1]), 0x80);
    // The second row is stored with the "sub" filter: blue, then clear.
    EXPECT_EQ(img.Pixel(0, 1), 0xFF0000);
    EXPECT_EQ(uint8_t(img.Alpha[3]), 0);
}

TEST(IconTest, DamagedIconsRaiseAClearError)
{
    std::string ico = IconFile(16, 0, [](int, int) { return false; });
    std::string png = Png2x2();
    struct
    {
        const char* name;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"cut inside the image", ico.substr(0, 100), "Icon is damaged: truncated"},
        {"no header", "BM....", "Icon is damaged: no icon header"},
        {"PNG cut in its pixels", png.substr(0, png.size() - 20), "PNG image is damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The PNG signature picks DecodePng, and any other bytes go to DecodeIcon.
            c.bytes.substr(0, 4) == std::string("\x89PNG", 4) ? DecodePng(c.bytes) : DecodeIcon(c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const base::Exception& e) {
            // rfind at 0 checks only that the message starts with the expected text, so the detail
            // after it may vary.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

} // namespace orv::platform::graphics::test
