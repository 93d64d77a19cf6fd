/*
 * Exercises a drawing surface that belongs to a 20 by 20 bitmap. It covers pen and brush drawing,
 * the XOR pen mode, clipping by combined regions, brush styles, font metrics, the link between
 * font size and height, and saving, loading and transparent drawing of bitmaps. Each test reaches
 * the canvas through the fixture's bitmap. Pixels that nothing paints read back as white, and the
 * expected colours are measured against that background.
 */
#include "platform/base/Exception.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Canvas.h"

#include <gtest/gtest.h>

using namespace orv::platform::ui;

class CanvasTest : public ::testing::Test
{
protected:
    // Each test gets a fresh 20 by 20 bitmap, so every coordinate probed below lies within 0..19.
    CanvasTest() : bmp(20, 20) {}
    TBitmap bmp;
    // Returns the bitmap's own canvas by reference, so pen, brush and font settings made through
    // one call still hold for the next.
    TCanvas& c() { return bmp.Canvas(); }
};

TEST_F(CanvasTest, RectangleLeavesRightAndBottomOut)
{
    c().Pen().SetColor(clRed);
    c().Brush().SetColor(clBlue);
    // The outline takes the pen colour and the inside takes the brush colour; the right and bottom
    // coordinates are exclusive, so the last outlined column is 9 and the last outlined row is 7.
    c().Rectangle(2, 2, 10, 8);
    EXPECT_EQ(clRed, c().Pixel(2, 2));
    EXPECT_EQ(clRed, c().Pixel(9, 7));
    EXPECT_EQ(clBlue, c().Pixel(5, 5));
    // Column 10 and row 8 lie just past the exclusive edges and keep the white background.
    EXPECT_EQ(clWhite, c().Pixel(10, 5));
    EXPECT_EQ(clWhite, c().Pixel(5, 8));
}

TEST_F(CanvasTest, XorPenDrawnTwiceRestores)
{
    c().Brush().SetColor(clGreen);
    c().FillRect(Rect(0, 0, 20, 20));
    c().Pen().SetMode(pmXor);
    c().Pen().SetColor(clWhite);
    // A closed path: joints must not cancel out.
    for (int pass = 0; pass < 2; ++pass) {
        // The path ends where it began at (1,1), and (15,1) and (15,10) are joints shared by two
        // segments.
        c().MoveTo(1, 1);
        c().LineTo(15, 1);
        c().LineTo(15, 10);
        c().LineTo(1, 1);
        if (pass == 0) {
            // One pass inverts each drawn pixel once: green's RGB XOR 0xFFFFFF, at a joint as well
            // as mid-segment.
            EXPECT_EQ(ColorToRGB(clGreen) ^ 0xFFFFFF, c().Pixel(15, 1));
            EXPECT_EQ(ColorToRGB(clGreen) ^ 0xFFFFFF, c().Pixel(8, 1));
        }
    }
    // After two identical passes every pixel must be green again, which holds only if each pixel
    // was inverted an even number of times.
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 20; ++y)
            ASSERT_EQ(clGreen, c().Pixel(x, y)) << x << "," << y;
}

TEST_F(CanvasTest, ClipRegionLimitsDrawing)
{
    // Two disjoint 5 by 5 squares joined by rgnOr; (7,7) lies in the gap between them.
    TRegion r(Rect(0, 0, 5, 5));
    r.Combine(TRegion(Rect(10, 10, 15, 15)), TRegion::rgnOr);
    EXPECT_TRUE(r.Contains(12, 12));
    EXPECT_FALSE(r.Contains(7, 7));
    c().SetClipRegion(r);
    c().Brush().SetColor(clBlack);
    c().FillRect(Rect(0, 0, 20, 20));
    EXPECT_EQ(clBlack, c().Pixel(2, 2));
    EXPECT_EQ(clBlack, c().Pixel(14, 14));
    EXPECT_EQ(clWhite, c().Pixel(7, 7));
    // ClipRect reports the bounding box of both squares, (0,0)-(15,15), although the gap between
    // them is not painted.
    EXPECT_EQ(Rect(0, 0, 15, 15), c().ClipRect());
    c().RemoveClip();
    EXPECT_EQ(Rect(0, 0, 20, 20), c().ClipRect());
}

TEST_F(CanvasTest, BrushStylesAndClearPen)
{
    // With a clear pen and a clear brush, Rectangle leaves the bitmap white.
    c().Pen().SetStyle(psClear);
    c().Brush().SetStyle(bsClear);
    c().Rectangle(0, 0, 20, 20);
    EXPECT_EQ(clWhite, c().Pixel(5, 5));
    c().Brush().SetStyle(bsHorizontal);
    c().Brush().SetColor(clBlack);
    c().FillRect(Rect(0, 0, 20, 20));
    // A horizontal hatch paints only some rows, so the black count down column 3 lies strictly
    // between 0 and 20.
    int black = 0;
    for (int y = 0; y < 20; ++y)
        black += c().Pixel(3, y) == clBlack;
    EXPECT_GT(black, 0);
    EXPECT_LT(black, 20);
}

TEST_F(CanvasTest, TextMetricsFollowPixelHeight)
{
    // The negative height is a pixel height; going from 11 to 22 pixels must enlarge both
    // measures.
    c().Font().SetHeight(-11);
    int small = c().TextHeight("Ag");
    int w = c().TextWidth("Hello");
    c().Font().SetHeight(-22);
    EXPECT_GT(c().TextHeight("Ag"), small);
    EXPECT_GT(c().TextWidth("Hello"), w);
    EXPECT_EQ(0, c().TextWidth(""));
    TBitmap big(200, 40);
    big.Canvas().Font().SetColor(clBlack);
    big.Canvas().Brush().SetColor(clYellow);
    // The solid brush paints the text's background, and TextOut leaves the pen position at the
    // text's right end: 2 + TextWidth("Text").
    big.Canvas().TextOut(2, 2, "Text");
    EXPECT_EQ(clYellow, big.Canvas().Pixel(3, 3)); // opaque background
    EXPECT_EQ(2 + big.Canvas().TextWidth("Text"), big.Canvas().PenPos().X);
}

TEST_F(CanvasTest, FontSizeAndHeightAgree)
{
    TFont f;
    EXPECT_EQ(8, f.Size());
    // Setting the size 10 reads back as the height -13; size and height are two views of one
    // value.
    f.SetSize(10);
    EXPECT_EQ(-13, f.Height());
    int changes = 0;
    f.OnChange = [&] { ++changes; };
    // OnChange counts real changes only, so repeating the same style adds nothing.
    f.SetStyle(FontStyle(fsBold));
    f.SetStyle(FontStyle(fsBold));
    EXPECT_EQ(1, changes);
}

TEST_F(CanvasTest, BitmapStreamsAndTransparency)
{
    c().SetPixel(3, 4, clRed);
    orv::platform::base::TMemoryStream m;
    bmp.SaveToStream(m);
    // The stream must be rewound before loading, or the read starts at its end.
    m.SetPosition(0);
    TBitmap copy;
    copy.LoadFromStream(m);
    EXPECT_EQ(20, copy.Width());
    EXPECT_EQ(clRed, copy.Canvas().Pixel(3, 4));
    orv::platform::base::TMemoryStream junk("not an image");
    // A failed load throws and leaves the bitmap's previous content, still 20 wide.
    EXPECT_THROW(copy.LoadFromStream(junk), orv::platform::base::Exception);
    EXPECT_EQ(20, copy.Width());

    TBitmap target(20, 20);
    target.Canvas().Brush().SetColor(clBlue);
    target.Canvas().FillRect(Rect(0, 0, 20, 20));
    copy.SetTransparent(true); // bottom-left pixel (white) is the key
    // Pixels of the key colour are skipped, so the white areas leave the target's blue visible and
    // only the red pixel is copied.
    target.Canvas().Draw(0, 0, copy);
    EXPECT_EQ(clBlue, target.Canvas().Pixel(0, 0));
    EXPECT_EQ(clRed, target.Canvas().Pixel(3, 4));
}
