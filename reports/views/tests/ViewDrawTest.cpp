/*
 * Tests drawing of report views into a TPrintImage: frame insets and sides, double and dashed
 * frames, transparent backgrounds in each document mode, picture placement, line orientation,
 * rotated and scaled text, clip regions, and design-mode bands and subreports. Views are created
 * with Make, drawn by Draw through DrawView at a chosen scale, and checked by single pixels or by
 * the bounds InkOf collects. SolidBmp builds a bitmap in memory, so the picture tests read no
 * files. SetUp puts the engine in DocMode 1; tests that need design mode set DocMode 0 themselves.
 */
#include "reports/tests/ReportTestSupport.h"
#include "reports/views/FrReportViews.h"
#include "reports/views/FrViewDraw.h"

#include "platform/print/PrintCanvas.h"

#include <memory>

namespace orv::reports::test {

using platform::print::TPrintCanvas;
using platform::print::TPrintImage;

namespace {

// Colours keep red in the low byte and blue in the high byte, the layout SolidBmp unpacks.
constexpr int32_t kWhite = 0xFFFFFF, kBlack = 0, kRed = 0x0000FF, kBlue = 0xFF0000, kGray = 0x808080;

// A 24-bit bitmap file of one colour.
std::string SolidBmp(int w, int h, int32_t color)
{
    // BMP rows are padded to a multiple of 4 bytes; for example, width 5 needs 15 bytes, stored as
    // 16.
    int row = (w * 3 + 3) / 4 * 4;
    // 54 bytes of headers: the 14-byte file header plus the 40-byte info header.
    int size = 54 + row * h;
    std::string b(size_t(size), '\0');
    auto put32 = [&](int at, int32_t v) {
        for (int i = 0; i < 4; ++i)
            b[size_t(at + i)] = char((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    // Header fields in order: file size, pixel data offset, info header size, width, height, one
    // plane and 24 bits per pixel; the zero fill leaves compression off.
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    b[26] = 1;
    b[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t at = size_t(54 + y * row + x * 3);
            b[at] = char((color >> 16) & 0xFF); // blue, green, red
            b[at + 1] = char((color >> 8) & 0xFF);
            b[at + 2] = char(color & 0xFF);
        }
    return b;
}

// Bounds of the pixels that differ from the background.
struct TInk
{
    // Starts inverted so the first inked pixel sets all four sides; the bounds are inclusive, and
    // right stays -1 only when nothing was inked.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool Empty() const { return right < 0; }
};

// x1 and y1 of -1 mean the image's full extent; both ends are exclusive.
TInk InkOf(const TPrintImage& img, int32_t background = kWhite, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1)
{
    TInk ink;
    if (x1 < 0)
        x1 = img.Width();
    if (y1 < 0)
        y1 = img.Height();
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (img.Pixel(x, y) != background) {
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

} // namespace

class ViewDrawTest : public ReportTest
{
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        frEngine().DocMode = 1;
    }

    template <class V>
    std::unique_ptr<V> Make(int x, int y, int w, int h)
    {
        auto v = std::make_unique<V>(nullptr);
        v->SetBounds(x, y, w, h);
        return v;
    }

    // The same scale applies to both axes with no offset; the canvas is released when the call
    // returns.
    static void Draw(TfrView& v, TPrintImage& img, double scale = 1)
    {
        TPrintCanvas c(img);
        DrawView(v, c, scale, scale, 0, 0);
    }
};

TEST_F(ViewDrawTest, FrameInsetsFollowTheFrameWidth)
{
    struct Case
    {
        float width;
        TfrDrawRect rect;
        int gapX, gapY;
    } cases[] = {{1, {10, 10, 111, 31}, 2, 1}, {3, {11, 11, 109, 29}, 4, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        auto v = Make<TfrMemoView>(10, 10, 100, 20);
        v->FrameType = 15;
        v->FrameWidth = c.width;
        TPrintImage img(10, 10);
        // Nothing is drawn; the canvas only lets the painter compute its scaled geometry.
        TPrintCanvas canvas(img);
        TfrViewPainter p(*v, canvas);
        p.ScaleForDraw();
        EXPECT_EQ(p.DRect.Left, c.rect.Left);
        EXPECT_EQ(p.DRect.Top, c.rect.Top);
        EXPECT_EQ(p.DRect.Right, c.rect.Right);
        EXPECT_EQ(p.DRect.Bottom, c.rect.Bottom);
        EXPECT_EQ(v->GapX, c.gapX);
        EXPECT_EQ(v->GapY, c.gapY);
        // RestoreScale puts back the view's own gap and frame width, which ScaleForDraw had
        // changed.
        p.RestoreScale();
        EXPECT_EQ(v->GapX, 2);
        EXPECT_EQ(v->FrameWidth, c.width);
    }
}

TEST_F(ViewDrawTest, SingleFrameSidesAreDrawnWhereTheirBitsSay)
{
    auto v = Make<TfrMemoView>(10, 10, 100, 20);
    v->FrameType = 1 | 4 | 8; // right, left, top: no bottom
    TPrintImage img(130, 50);
    Draw(*v, img);
    EXPECT_EQ(img.Pixel(10, 20), kBlack);  // left
    EXPECT_EQ(img.Pixel(110, 20), kBlack); // right
    EXPECT_EQ(img.Pixel(50, 10), kBlack);  // top
    EXPECT_EQ(img.Pixel(50, 30), kWhite);  // no bottom
    // The interior stays unfilled, and column 9, just outside the left side, stays clear.
    EXPECT_EQ(img.Pixel(50, 20), kWhite);
    EXPECT_EQ(img.Pixel(9, 20), kWhite);
}

TEST_F(ViewDrawTest, DoubleFrameShowsTheFillBetweenTwoFrameLines)
{
    auto v = Make<TfrMemoView>(10, 10, 100, 20);
    v->FrameType = 15;
    // FrameStyle 5 is the double frame. Columns 9 and 11 hold the two lines, with the red fill
    // showing between them at 10 and inside from 12, while column 8 is untouched.
    v->FrameStyle = 5;
    v->FillColor = kRed;
    TPrintImage img(130, 50);
    Draw(*v, img);
    EXPECT_EQ(img.Pixel(9, 20), kBlack);
    EXPECT_EQ(img.Pixel(10, 20), kRed);
    EXPECT_EQ(img.Pixel(11, 20), kBlack);
    EXPECT_EQ(img.Pixel(12, 20), kRed);
    EXPECT_EQ(img.Pixel(8, 20), kWhite);
}

TEST_F(ViewDrawTest, WideDashedSideIsParallelOnePixelDashedLines)
{
    auto v = Make<TfrMemoView>(20, 10, 60, 80);
    // Left side only, dashed, 3 wide: the side covers columns 19 to 21 around x = 20. Rows 12 to
    // 87 keep clear of the corners.
    v->FrameType = 4;
    v->FrameStyle = 1;
    v->FrameWidth = 3;
    TPrintImage img(100, 100);
    Draw(*v, img);
    int inked = 0, blank = 0;
    for (int y = 12; y < 88; ++y) {
        int32_t a = img.Pixel(19, y), b = img.Pixel(20, y), c = img.Pixel(21, y);
        EXPECT_TRUE(a == b && b == c) << y; // the three lines dash alike
        (a == kBlack ? inked : blank)++;
        EXPECT_EQ(img.Pixel(18, y), kWhite);
        EXPECT_EQ(img.Pixel(22, y), kWhite);
    }
    // Both counts must be substantial, so the side really alternates dashes and gaps.
    EXPECT_GT(inked, 10);
    EXPECT_GT(blank, 5);
}

TEST_F(ViewDrawTest, TransparentBackgroundIsWhiteInDesignAndClearInOutput)
{
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        frEngine().DocMode = mode;
        auto v = Make<TfrMemoView>(10, 10, 50, 20);
        // The image starts gray, so a view that paints nothing leaves gray behind.
        TPrintImage img(80, 40, kGray);
        Draw(*v, img);
        EXPECT_EQ(img.Pixel(30, 20), mode == 0 ? kWhite : kGray);
    }
}

TEST_F(ViewDrawTest, PicturePlacementAndRatio)
{
    struct Case
    {
        const char* name;
        bool stretched, ratio, center;
        TInk ink;
    } cases[] = {
        {"ratio", true, true, false, {0, 0, 200, 99}},
        {"ratio centred", true, true, true, {0, 50, 200, 149}},
        {"natural size centred", false, false, true, {50, 75, 149, 124}},
        {"natural size", false, false, false, {0, 0, 99, 49}},
        {"stretched", true, false, false, {0, 0, 200, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto v = Make<TfrPictureView>(0, 0, 200, 200);
        v->Picture.LoadFromBytes(SolidBmp(100, 50, kBlue));
        v->SetFlag(flStretched, c.stretched);
        v->SetFlag(TfrPictureView::flPictRatio, c.ratio);
        v->SetFlag(TfrPictureView::flPictCenter, c.center);
        TPrintImage img(220, 220);
        Draw(*v, img);
        TInk ink = InkOf(img);
        EXPECT_EQ(ink.left, c.ink.left);
        EXPECT_EQ(ink.top, c.ink.top);
        EXPECT_EQ(ink.right, c.ink.right);
        EXPECT_EQ(ink.bottom, c.ink.bottom);
        // The centre pixel must carry the bitmap's blue, not just any ink.
        EXPECT_EQ(img.Pixel((ink.left + ink.right) / 2, (ink.top + ink.bottom) / 2), kBlue);
    }
}

TEST_F(ViewDrawTest, EmptyPictureShowsAMarkOnlyInDesign)
{
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        frEngine().DocMode = mode;
        auto v = Make<TfrPictureView>(10, 10, 120, 40);
        TPrintImage img(150, 60);
        Draw(*v, img);
        // The window 12 to 128 by 12 to 48 keeps the corner ticks out of the count.
        TInk ink = InkOf(img, kWhite, 12, 12, 128, 48); // inside the corner ticks
        EXPECT_EQ(ink.Empty(), mode == 1);
    }
}

TEST_F(ViewDrawTest, LineTakesItsOrientationFromItsShape)
{
    struct Case
    {
        int w, h;
        int dx, dy, frameType;
        TInk ink;
    } cases[] = {{100, 5, 100, 0, 8, {10, 20, 109, 20}}, {5, 100, 0, 100, 4, {10, 20, 10, 119}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w);
        auto v = Make<TfrLineView>(10, 20, c.w, c.h);
        TPrintImage img(150, 150);
        Draw(*v, img);
        EXPECT_EQ(v->dx, c.dx);
        EXPECT_EQ(v->dy, c.dy);
        EXPECT_EQ(v->FrameType, c.frameType);
        TInk ink = InkOf(img);
        EXPECT_EQ(ink.left, c.ink.left);
        EXPECT_EQ(ink.top, c.ink.top);
        EXPECT_EQ(ink.right, c.ink.right);
        EXPECT_EQ(ink.bottom, c.ink.bottom);
    }
}

TEST_F(ViewDrawTest, RotatedTextRunsUpward)
{
    InstallReportViews();
    frEngine().DocMode = 1;
    auto flat = Make<TfrMemoView>(10, 10, 150, 150);
    flat->Memo.List().Add("WWWWWWW\1");
    auto turned = Make<TfrMemoView>(10, 10, 150, 150);
    turned->Memo.List().Add("WWWWWWW\1");
    // Alignment 4 draws the text running upward.
    turned->Alignment = 4;
    TPrintImage a(170, 170), b(170, 170);
    Draw(*flat, a);
    Draw(*turned, b);
    TInk fa = InkOf(a), fb = InkOf(b);
    ASSERT_FALSE(fa.Empty());
    ASSERT_FALSE(fb.Empty());
    // Seven Ws are far wider than tall, so a ratio above 3 tells flat from turned ink.
    EXPECT_GT(fa.right - fa.left, 3 * (fa.bottom - fa.top));
    EXPECT_GT(fb.bottom - fb.top, 3 * (fb.right - fb.left));
    // Left alignment of upward text starts at the bottom of the box.
    EXPECT_GT(fb.bottom, 140);
    // Turned text is as long as flat text, within 2 pixels.
    EXPECT_NEAR(fb.bottom - fb.top, fa.right - fa.left, 2);
}

TEST_F(ViewDrawTest, ScaledDrawingScalesGeometryAndFont)
{
    InstallReportViews();
    frEngine().DocMode = 1;
    auto v = Make<TfrMemoView>(10, 10, 100, 20);
    v->FrameType = 15;
    v->Memo.List().Add("Total\1");
    TPrintImage one(300, 100), two(300, 100);
    Draw(*v, one, 1);
    Draw(*v, two, 2);
    // At scale 2 the left side moves to 20, and the right side to 2 x 110 less one.
    EXPECT_EQ(two.Pixel(20, 40), kBlack);  // left side at 2 x 10
    EXPECT_EQ(two.Pixel(219, 40), kBlack); // right side at 2 x 110, less its inset
    // Both windows keep clear of the frame lines, so only text ink is measured.
    TInk t1 = InkOf(one, kWhite, 12, 12, 108, 28), t2 = InkOf(two, kWhite, 24, 24, 218, 58);
    ASSERT_FALSE(t1.Empty());
    // Text ink roughly doubles in width, allowing 4 pixels for font rounding.
    EXPECT_NEAR(t2.right - t2.left, 2 * (t1.right - t1.left), 4);
    // The scaling is temporary; the view keeps its own position and size.
    EXPECT_EQ(v->x, 10); // the view's geometry is back
    EXPECT_EQ(v->dx, 100);
}

} // namespace orv::reports::test

namespace orv::reports::test {

TEST_F(ViewDrawTest, ClipRegionTakesInTheFrame)
{
    struct Case
    {
        const char* name;
        uint16_t frameType, style;
        float width;
        bool wide;
        TfrDrawRect rect;
    } cases[] = {
        {"no frame", 0, 0, 3, false, {10, 10, 111, 31}},
        {"single, width 3", 15, 0, 3, false, {8, 8, 112, 32}},
        {"single, left side only", 4, 0, 3, false, {8, 10, 111, 31}},
        {"double, width 1", 15, 5, 1, false, {8, 8, 112, 32}},
        {"wide", 0, 0, 1, true, {0, 0, 121, 41}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto v = Make<TfrMemoView>(10, 10, 100, 20);
        v->FrameType = c.frameType;
        v->FrameStyle = c.style;
        v->FrameWidth = c.width;
        auto region = GetClipRegion(*v, c.wide);
        ASSERT_EQ(region.size(), 1u);
        EXPECT_EQ(region[0].Left, c.rect.Left);
        EXPECT_EQ(region[0].Top, c.rect.Top);
        EXPECT_EQ(region[0].Right, c.rect.Right);
        EXPECT_EQ(region[0].Bottom, c.rect.Bottom);
    }
    auto line = Make<TfrLineView>(10, 10, 100, 0);
    line->FrameWidth = 3;
    auto r = GetClipRegion(*line, false);
    EXPECT_EQ(r[0].Top, 9);
    EXPECT_EQ(r[0].Bottom, 12);
    EXPECT_EQ(r[0].Left, 10);
}

} // namespace orv::reports::test

namespace orv::reports::test {

TEST_F(ViewDrawTest, DesignDrawsBandsWithTitleTabsAndSubReportsAsBoxes)
{
    frEngine().DocMode = 0;
    InstallReportViews();
    auto r = NewReport();
    TfrPage* p = AddPage(*r);
    TfrBandView* band = AddBand(p, btMasterData, "Data", 40, 30);
    TPrintImage img(900, 100);
    Draw(*band, img);
    EXPECT_EQ(band->x, 0);
    // The band is forced to the page's full width, starting at x 0, whatever size it was given.
    EXPECT_EQ(band->dx, p->PrnInfo.Pgw);
    EXPECT_EQ(img.Pixel(90, 25), 0xC0C0C0); // the title tab above the band
    EXPECT_EQ(img.Pixel(300, 22), kWhite);  // beside the tab: the page
    // An 8x8 block of the band's area must be partly inked, which sets a dotted fill apart from a
    // solid colour or an empty band.
    int patterned = 0;
    for (int y = 52; y < 60; ++y)
        for (int x = 200; x < 208; ++x)
            patterned += img.Pixel(x, y) != kWhite;
    EXPECT_GT(patterned, 0); // a dotted fill, not a solid one
    EXPECT_LT(patterned, 64);

    auto sub = std::make_unique<TfrSubReportView>(nullptr);
    sub->SetName("SubReport1");
    sub->SetBounds(10, 10, 120, 40);
    // On a gray background: black sides at 10 and 130, white inside the box, and gray left beside
    // it at 140.
    TPrintImage box(150, 60, kGray);
    Draw(*sub, box);
    EXPECT_EQ(box.Pixel(10, 30), kBlack);
    EXPECT_EQ(box.Pixel(130, 30), kBlack);
    EXPECT_EQ(box.Pixel(100, 40), kWhite);
    EXPECT_EQ(box.Pixel(140, 30), kGray);
}

} // namespace orv::reports::test
