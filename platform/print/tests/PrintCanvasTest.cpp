/*
 * Draws onto page images through the print canvas and reads pixels back, checking line ends and
 * pen widths, styled outlines, XOR rectangles, font families, text widths, the image print
 * device's jobs, and metafile raster operations. Colours in TPrintImage are integers with red in
 * the low byte, so red is 0x0000FF and blue 0xFF0000. Each canvas lives in an inner block, and the
 * pixels are read only after that block ends.
 */
#include "platform/print/PrintCanvas.h"
#include "platform/print/Printer.h"

#include "platform/graphics/tests/MetafileBuilder.h"

#include <QPainter>
#include <QPicture>

#include <gtest/gtest.h>

namespace orv::platform::print {
namespace {

// With red in the low byte, 0x0000FF is red.
constexpr int32_t kWhite = 0xFFFFFF, kBlack = 0, kRed = 0x0000FF;

TEST(PrintCanvasTest, LinesLeaveOutTheirEndPointAndWidePensAreCentred)
{
    TPrintImage img(40, 40);
    {
        TPrintCanvas c(img);
        c.SetPen(kBlack, 1);
        c.MoveTo(5, 5);
        c.LineTo(15, 5);
        c.SetPen(kRed, 3);
        c.MoveTo(20, 10);
        c.LineTo(20, 30);
    }
    EXPECT_EQ(img.Pixel(5, 5), kBlack);
    // LineTo(15, 5) leaves out its end point, so x 5 to 14 are black and x 15 is not.
    EXPECT_EQ(img.Pixel(14, 5), kBlack);
    EXPECT_EQ(img.Pixel(15, 5), kWhite);
    // A 3-pixel pen centred on x = 20 covers x 19 to 21; x 18 and 22 stay white.
    for (int x : {19, 20, 21})
        EXPECT_EQ(img.Pixel(x, 20), kRed) << x;
    EXPECT_EQ(img.Pixel(18, 20), kWhite);
    EXPECT_EQ(img.Pixel(22, 20), kWhite);
}

TEST(PrintCanvasTest, StyledRectangleOutlinesFollowThePenPattern)
{
    // A styled pen draws one pixel wide; its pattern runs on around the
    // corners, clockwise from the top-left. A solid pen draws every pixel.
    struct Case {
        TPrintPenStyle style;
        std::string top; // the top row, '#' drawn
        std::string right; // the right column from the top, which goes
                           // on with the pattern where the top row stopped
    };
    const Case cases[] = {
        {ppSolid, "############", "########"},
        {ppDot, "###...###...", ".###...#"},
        {ppDash, "##################......", ""},
        {ppDashDot, "#########......###......", ""},
        {ppDashDotDot, "#########...###...###...", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.style));
        // w is the length of the expected top row (12 for each case); the image keeps a 2-pixel
        // margin round the rectangle.
        const int w = int(k.top.size()), h = 8;
        TPrintImage img(w + 4, h + 4);
        {
            TPrintCanvas c(img);
            c.SetPen(kBlack, 2, k.style);
            c.SetBrush(kWhite, true);
            // The right and bottom edges are left out, so the outline takes x 2 to 1+w and y 2 to
            // 1+h.
            c.Rectangle(2, 2, 2 + w, 2 + h);
        }
        std::string top;
        for (int x = 2; x < 2 + w; ++x)
            top += img.Pixel(x, 2) == kBlack ? '#' : '.';
        EXPECT_EQ(top, k.top);
        // Cases with an empty right string skip the column check.
        if (!k.right.empty()) {
            std::string right;
            for (int y = 2; y < 2 + h; ++y)
                right += img.Pixel(1 + w, y) == kBlack ? '#' : '.';
            EXPECT_EQ(right, k.right);
        }
        // Nothing inside the outline nor outside it.
        EXPECT_EQ(img.Pixel(2 + w / 2, 2 + h / 2), kWhite);
        // (1, 1) lies just outside the outline; (2+w, 2+h) is the excluded bottom-right corner.
        EXPECT_EQ(img.Pixel(1, 1), kWhite);
        EXPECT_EQ(img.Pixel(2 + w, 2 + h), kWhite);
    }
}

TEST(PrintCanvasTest, ExclusiveOrShowsOnAnyGroundAndASecondTimeRestores)
{
    TPrintImage img(20, 10);
    {
        TPrintCanvas c(img);
        c.SetBrush(kBlack);
        // FillRect(10, 0, 20, 10) blackens x 10 to 19 and leaves x 0 to 9 white.
        c.FillRect(10, 0, 20, 10);
    }
    // Over the edge of the image: only what lies inside changes.
    img.XorRect(-5, 2, 15, 5, kWhite);
    EXPECT_EQ(img.Pixel(0, 2), kBlack) << "white turns black";
    EXPECT_EQ(img.Pixel(12, 4), kWhite) << "black turns white";
    EXPECT_EQ(img.Pixel(15, 4), kBlack) << "the right edge is left out";
    EXPECT_EQ(img.Pixel(0, 5), kWhite) << "the bottom edge is left out";
    // XORing with the same colour a second time restores every pixel.
    img.XorRect(-5, 2, 15, 5, kWhite);
    EXPECT_EQ(img.Pixel(0, 2), kWhite);
    EXPECT_EQ(img.Pixel(12, 4), kBlack);
    img.XorRect(0, 0, 1, 1, 0xC0C0C0);
    // 0xFFFFFF XOR 0xC0C0C0 is 0x3F3F3F.
    EXPECT_EQ(img.Pixel(0, 0), 0x3F3F3F) << "silver over white";
}

TEST(PrintCanvasTest, FontNamesOfDesignsMapToMetricCompatibleFamilies)
{
    struct Case
    {
        const char* name;
        const char* family;
    } cases[] = {{"Arial", "Liberation Sans"},
                 {"Times New Roman", "Liberation Serif"},
                 {"courier new", "Liberation Mono"},
                 {"MS Sans Serif", "Liberation Sans"},
                 {"DejaVu Sans", "DejaVu Sans"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The lower-case "courier new" case shows that the lookup ignores case.
        EXPECT_EQ(MapFontName(c.name), c.family);
    }
}

TEST(PrintCanvasTest, CharacterSpacingAndJustificationWidenTheText)
{
    TPrintImage img(300, 40);
    TPrintCanvas c(img);
    TPrintFont f;
    f.Height = -13;
    c.SetFont(f);
    int plain = c.TextWidth("ab cd");
    EXPECT_GT(plain, 0);
    c.SetCharSpacing(2);
    // "ab cd" has 5 characters, so a spacing of 2 adds 5 × 2 = 10 pixels.
    EXPECT_EQ(c.TextWidth("ab cd"), plain + 10);
    c.SetCharSpacing(0);
    // Justification moves the word after the blank right by the extra pixels.
    auto rightmostInk = [&](TPrintImage& im) {
        // Scans columns left to right and keeps the last x that has any non-white pixel; the
        // result is -1 for a blank image.
        int last = -1;
        for (int x = 0; x < im.Width(); ++x)
            for (int y = 0; y < im.Height(); ++y)
                if (im.Pixel(x, y) != kWhite)
                    last = x;
        return last;
    };
    TPrintImage a(300, 30), b(300, 30);
    {
        TPrintCanvas ca(a), cb(b);
        ca.SetFont(f);
        cb.SetFont(f);
        ca.TextOut(0, 0, "ab cd");
        // 40 extra pixels spread over 1 break; "ab cd" has a single blank, so all 40 pixels go
        // there and "cd" ends 40 pixels further right.
        cb.SetTextJustification(40, 1);
        cb.TextOut(0, 0, "ab cd");
    }
    EXPECT_EQ(rightmostInk(b) - rightmostInk(a), 40);
}

TEST(PrintCanvasTest, ImagePrinterKeepsPagesTitleAndCopies)
{
    // At 72 dpi the expected A4 page is 595 × 842 pixels: 210 mm / 25.4 × 72 ≈ 595 and 297 mm
    // gives ≈ 842.
    TImagePrintDevice dev("Test", 72);
    TPaper a4;
    dev.BeginDoc("Doc", 3, a4);
    dev.Canvas().SetBrush(kRed);
    dev.Canvas().FillRect(0, 0, 10, 10);
    TPaper land = a4;
    land.Landscape = true;
    // A landscape page swaps width and height, so the second page is 842 wide.
    dev.NewPage(land);
    dev.EndDoc();
    // EndDoc is expected to leave exactly one finished job in Jobs.
    ASSERT_EQ(dev.Jobs.size(), 1u);
    auto& job = dev.Jobs[0];
    EXPECT_EQ(job.Title, "Doc");
    EXPECT_EQ(job.Copies, 3);
    ASSERT_EQ(job.Pages.size(), 2u);
    EXPECT_EQ(job.Pages[0]->Width(), 595);
    EXPECT_EQ(job.Pages[0]->Height(), 842);
    EXPECT_EQ(job.Pages[1]->Width(), 842);
    EXPECT_EQ(job.Pages[0]->Pixel(5, 5), kRed);
}

TEST(PrintCanvasTest, MetafileRasterOperationsReachPrintersAsPixels)
{
    // Blue inverted onto white is yellow. A device without pixels (here a
    // recorded picture, as a printer's) gets the picture as an image drawn
    // on white; a page image applies the operation itself, over grey.
    const std::string xorred = graphics::test::TWmfBuilder(0, 0, 10, 10)
                                   .Brush(0, 0xFF0000)
                                   .Select(0)
                                   .Record(0x0104, {7})
                                   .Rectangle(0, 0, 10, 10)
                                   .Bytes();
    // Drawing into a QPicture stands for a device without pixels, as a printer is.
    QPicture recorded;
    {
        QPainter p(&recorded);
        TPrintCanvas c(&p);
        c.DrawMetafile(0, 0, 20, 20, xorred);
    }
    // The played image starts black. A black ground XORed with blue would give 0xFF0000, so
    // 0x00FFFF shows that the picture brings its own white.
    TPrintImage played(20, 20, kBlack);
    {
        QPainter p(&played.Image());
        p.drawPicture(0, 0, recorded);
    }
    // White XOR blue is 0xFFFFFF XOR 0xFF0000 = 0x00FFFF.
    EXPECT_EQ(played.Pixel(10, 10), 0x00FFFF);
    TPrintImage direct(20, 20, 0x808080);
    {
        TPrintCanvas c(direct);
        c.DrawMetafile(0, 0, 20, 20, xorred);
    }
    // On the page image the operation works on the grey itself: 0x808080 XOR 0xFF0000 = 0x7F8080.
    EXPECT_EQ(direct.Pixel(10, 10), 0x7F8080);
}

} // namespace
} // namespace orv::platform::print
