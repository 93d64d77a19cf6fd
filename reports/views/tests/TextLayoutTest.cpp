/*
 * Tests memo text layout and output: wrapping into the engine's work lines, hyphenation points,
 * splitting a stretched memo across pages, width measurement, and pixel checks of drawn lines for
 * justification, alignment, right-to-left order and underlines. Layout tests build a memo through
 * the Memo helper, call WrapText and compare frEngine().WorkLines as rendered by Show. Output
 * tests draw through TPrintCanvas and DrawView into a TPrintImage, then locate the text by its
 * inked columns with RightInk and LeftInk. In the expected strings a '\1' marker, shown as '|',
 * closes the last line of each paragraph.
 */
#include "reports/tests/ReportTestSupport.h"
#include "reports/views/FrReportViews.h"
#include "reports/views/FrViewDraw.h"

#include "platform/base/Text.h"
#include "platform/print/PrintCanvas.h"

#include <memory>

namespace orv::reports::test {

using platform::base::FromUtf8;
using platform::base::TStringList;
using platform::print::TPrintCanvas;
using platform::print::TPrintImage;

namespace {

// Background of a fresh TPrintImage; the helpers count any other pixel value as ink.
constexpr int32_t kWhite = 0xFFFFFF;

// Renders each line in brackets with the '\1' marker shown as '|', so the lines "ab\1" and "cd"
// give "[ab|][cd]".
std::string Show(const TStringList& l)
{
    std::string s;
    for (const auto& line : l.Items()) {
        std::string shown;
        for (char c : line)
            shown += c == '\1' ? std::string("|") : std::string(1, c);
        s += "[" + shown + "]";
    }
    return s;
}

// Rightmost inked column in a band of rows, -1 when none.
int RightInk(const TPrintImage& img, int y0, int y1)
{
    // Stays -1 when every pixel in rows y0 up to, but not including, y1 is white.
    int right = -1;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < img.Width(); ++x)
            if (img.Pixel(x, y) != kWhite)
                right = std::max(right, x);
    return right;
}

// Scans columns from the left and returns the first one with ink in rows y0 to y1 - 1, or -1 when
// there is none.
int LeftInk(const TPrintImage& img, int y0, int y1)
{
    for (int x = 0; x < img.Width(); ++x)
        for (int y = y0; y < y1; ++y)
            if (img.Pixel(x, y) != kWhite)
                return x;
    return -1;
}

} // namespace

// Seven pixels per character (the fixture's metrics), gaps 2 and 1: a view
// 4 + 7n wide has room for n characters.
class TextLayoutTest : public ReportTest
{
protected:
    // The text goes into Memo1, and the extra flags are ORed onto the view's own flags; for
    // example, chars 5 gives a view 39 pixels wide.
    std::unique_ptr<TfrMemoView> Memo(int chars, const std::string& text, uint16_t extraFlags = 0)
    {
        auto m = std::make_unique<TfrMemoView>(nullptr);
        m->SetBounds(0, 0, 4 + 7 * chars, 100);
        m->Memo1.List().SetText(text);
        m->Flags |= extraFlags;
        return m;
    }
};

// Each case gives the width in characters, text, flags, character spacing and expected lines. At 9
// characters, "abcd efgh" exactly fills 63 pixels, so " ijkl" wraps. With flWordBreak, ПЕРЕВОД
// breaks at its points 2 and 4: at width 5, "ПЕРЕ-" fits; at width 3 it does not, so the breaks
// fall after 2 characters twice. With spacing 1, nine characters no longer fit in 63 pixels, and
// each word takes a line.
TEST_F(TextLayoutTest, WrapsAtBlanksBreaksAndHyphenationPoints)
{
    const std::string perevod = FromUtf8("ПЕРЕВОД");
    struct Case
    {
        const char* name;
        int chars;
        std::string text;
        uint16_t flags;
        int charSpacing;
        std::string lines;
    } cases[] = {
        {"fits", 20, "abcd efgh", 0, 0, "[abcd efgh|]"},
        {"breaks after the second word", 9, "abcd efgh ijkl", 0, 0, "[abcd efgh][ijkl|]"},
        {"line breaks end paragraphs", 20, "ab\r\ncd", 0, 0, "[ab|][cd|]"},
        {"long word cut where it stops fitting", 5, "abcdefghijkl", 0, 0, "[abcde][fghij][kl|]"},
        {"hyphenated at the last point that fits", 5, perevod, TfrMemoView::flWordBreak, 0,
         "[" + FromUtf8("ПЕРЕ") + "-][" + FromUtf8("ВОД") + "|]"},
        {"hyphenation needs room for the hyphen", 3, perevod, TfrMemoView::flWordBreak, 0,
         "[" + FromUtf8("ПЕ") + "-][" + FromUtf8("РЕ") + "-][" + FromUtf8("ВОД") + "|]"},
        {"character spacing narrows the line", 9, "abcd efgh ijkl", 0, 1, "[abcd][efgh][ijkl|]"},
    };
    for (const auto& c : cases) {
        // Tags any failure with the case name, since all cases share one loop.
        SCOPED_TRACE(c.name);
        auto m = Memo(c.chars, c.text, c.flags);
        m->CharSpacing = c.charSpacing;
        // The wrapped lines land in the engine's WorkLines, not in the memo.
        m->WrapText();
        EXPECT_EQ(Show(frEngine().WorkLines), c.lines);
    }
}

// HyphenPositions returns the character counts after which a word may break; for example, ПЕРЕВОД
// gives 2 and 4, and дом gives none.
TEST_F(TextLayoutTest, HyphenationPointsOfCyrillicWords)
{
    struct Case
    {
        const char* word;
        std::vector<int> points;
    } cases[] = {{"ПЕРЕВОД", {2, 4}}, {"дом", {}}, {"МАМА", {2}}, {"строка", {2, 4}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(HyphenPositions(FromUtf8(c.word)), c.points);
    }
}

TEST_F(TextLayoutTest, SplitMemoMeasuresWholeAndRemainingHeight)
{
    auto m = std::make_unique<TfrMemoView>(nullptr);
    m->SetBounds(0, 0, 4 + 7 * 9, 35);
    m->SetFlag(TfrMemoView::flTextOnly, true);
    m->Memo.List().SetText("abcd efgh ijkl mnop qrst");
    // 10 pt at 96 dpi is 13 pixels, plus the line spacing of 2.
    EXPECT_EQ(m->MeasureHeight(), 3 * 15 + 2);
    EXPECT_EQ(m->MinimalHeight(), 15);
    // Before anything is written, all three lines remain.
    EXPECT_EQ(m->RemainingHeight(), 3 * 15);
    // Two lines fit in 35 pixels; the third waits for the next page.
    m->StretchState = 2;
    platform::base::TMemoryStream s;
    // Writing the prepared view consumes the lines that fit and leaves the rest in Memo1, so only
    // "qrst" and one line of height are left.
    m->WritePrepared(s);
    EXPECT_EQ(m->RemainingHeight(), 15);
    EXPECT_EQ(Show(m->Memo1.List()), "[qrst|]");
}

TEST_F(TextLayoutTest, SplitMemoPrintsTheLinesThatEndInsideItsDrawingRectangle)
{
    struct Case
    {
        int height;
        uint16_t frameType;
        float frameWidth;
        int printed;
        // Cases: view height, frame type, frame width, lines printed and lines after wrapping.
        int lines; // a frame 3 wide narrows the lines to one word each
    } cases[] = {{30, 0, 1, 1, 3}, {31, 0, 1, 2, 3}, {31, 2, 3, 1, 5}, {46, 0, 1, 3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        auto m = std::make_unique<TfrMemoView>(nullptr);
        m->SetBounds(0, 0, 4 + 7 * 9, c.height);
        m->FrameType = c.frameType;
        m->FrameWidth = c.frameWidth;
        m->SetFlag(TfrMemoView::flTextOnly, true);
        m->Memo.List().SetText("abcd efgh ijkl mnop qrst");
        // Measured before the split, as in the previous test; the returned height is not checked.
        m->MeasureHeight();
        m->StretchState = 2;
        platform::base::TMemoryStream s;
        m->WritePrepared(s);
        EXPECT_EQ(m->RemainingHeight(), (c.lines - c.printed) * 15);
    }
}

// Output of the lines on a canvas with real fonts.
class TextOutputTest : public ReportTest
{
protected:
    // DocMode 1 is the output mode; ViewDrawTest shows that it leaves a transparent background
    // clear, where mode 0 paints it white.
    void SetUp() override
    {
        ReportTest::SetUp();
        InstallReportViews();
        frEngine().DocMode = 1;
    }
};

TEST_F(TextOutputTest, JustifiedLinesFillTheWidthExceptTheLastOfAParagraph)
{
    auto m = std::make_unique<TfrMemoView>(nullptr);
    int words = ReportTextMetrics().TextWidth(m->Font, "abcd efgh");
    int third = ReportTextMetrics().TextWidth(m->Font, " ijkl");
    // The 4 covers both gaps. Adding half of " ijkl" lets "abcd efgh" fit while "ijkl" wraps, so
    // the first line has room to spread.
    int width = words + 4 + third / 2;
    m->SetBounds(10, 10, width, 60);
    // 3 is the justified alignment checked by this test.
    m->Alignment = 3;
    m->Memo.List().SetText("abcd efgh ijkl");
    m->SetFlag(TfrMemoView::flWordWrap, true);
    // Prepared text that is not yet wrapped: the drawing wraps it.
    TPrintImage img(width + 40, 80);
    {
        TPrintCanvas c(img);
        DrawView(*m, c);
    }
    // One line pitch, as in the layout tests; the bands of rows start just inside the view's top
    // at 10.
    int step = 15;
    int line1 = RightInk(img, 11, 11 + step), line2 = RightInk(img, 11 + step, 11 + 2 * step);
    EXPECT_GE(line1, 10 + width - 2 - 3); // spread to the right gap
    EXPECT_LT(line2, 10 + width / 2);     // the last line is not
    // Both lines start in the same column, so justifying widens the blanks rather than moving the
    // line's start.
    EXPECT_EQ(LeftInk(img, 11, 11 + step), LeftInk(img, 11 + step, 11 + 2 * step));

    // A last line with blanks of its own is not spread either.
    m->Memo.List().SetText("abcd efgh ijkl mn");
    TPrintImage two(width + 40, 80);
    {
        TPrintCanvas c(two);
        DrawView(*m, c);
    }
    const int first = RightInk(two, 11, 11 + step), last = RightInk(two, 11 + step, 11 + 2 * step);
    EXPECT_GE(first, 10 + width - 2 - 3);
    // The bound is the left gap, the natural width of "ijkl mn" and the right gap, so the blank in
    // the last line stays unstretched.
    EXPECT_LT(last, 10 + 2 + ReportTextMetrics().TextWidth(m->Font, "ijkl mn") + 2);
}

TEST_F(TextOutputTest, HorizontalAlignmentsPlaceTheLine)
{
    struct Case
    {
        const char* name;
        int alignment;
    } cases[] = {{"left", 0}, {"right", 1}, {"centre", 2}};
    int lefts[3];
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].name);
        auto m = std::make_unique<TfrMemoView>(nullptr);
        m->SetBounds(0, 0, 200, 20);
        m->Alignment = cases[i].alignment;
        // Added already ending in its '\1' marker, unlike the justified test, whose text is
        // wrapped while drawing.
        m->Memo.List().Add("Sum\1");
        TPrintImage img(220, 30);
        {
            TPrintCanvas c(img);
            DrawView(*m, c);
        }
        lefts[i] = LeftInk(img, 0, 30);
        int right = RightInk(img, 0, 30);
        if (i == 1) {
            // The right edge sits at the last column, 199, less the gap of 2, within 2 pixels.
            EXPECT_NEAR(right, 200 - 1 - 2, 2);
        }
        if (i == 2) {
            // A centred line's ink midpoint falls at half the 200-pixel width.
            EXPECT_NEAR((lefts[i] + right) / 2, 100, 2);
        }
    }
    EXPECT_NEAR(lefts[0], 2, 2);
    EXPECT_GT(lefts[2], lefts[0]);
    EXPECT_GT(lefts[1], lefts[2]);
}

TEST_F(TextOutputTest, RightToLeftReadingMovesTheEndPunctuation)
{
    auto draw = [](bool rtl, TPrintImage& img) {
        auto m = std::make_unique<TfrMemoView>(nullptr);
        m->SetBounds(0, 0, 200, 20);
        m->SetFlag(TfrMemoView::flRTLReading, rtl);
        m->Memo.List().Add("abc!\1");
        TPrintCanvas c(img);
        DrawView(*m, c);
    };
    TPrintImage ltr(220, 30), rtl(220, 30);
    draw(false, ltr);
    draw(true, rtl);
    int l1 = LeftInk(ltr, 0, 30), r1 = RightInk(ltr, 0, 30);
    int l2 = LeftInk(rtl, 0, 30), r2 = RightInk(rtl, 0, 30);
    // Reversing the order keeps the total inked width within 2 pixels.
    EXPECT_NEAR(r1 - l1, r2 - l2, 2);
    // The exclamation mark, a thin upright stroke, comes first in the row.
    auto column = [](const TPrintImage& img, int x) {
        int n = 0;
        for (int y = 0; y < 30; ++y)
            n += img.Pixel(x, y) != kWhite;
        return n;
    };
    // Left to right, the mark is drawn last, so the rightmost columns carry ink.
    EXPECT_GT(column(ltr, r1 - 1) + column(ltr, r1), 0);
    bool gapAfterFirstStroke = false;
    // Right to left, a blank column appears within five pixels of the first ink, the thin mark
    // standing alone before "abc".
    for (int x = l2 + 1; x < l2 + 6 && !gapAfterFirstStroke; ++x)
        gapAfterFirstStroke = column(rtl, x) == 0;
    EXPECT_TRUE(gapAfterFirstStroke);
}

TEST_F(TextOutputTest, UnderlinesRunUnderEveryLinePosition)
{
    auto m = std::make_unique<TfrMemoView>(nullptr);
    m->SetBounds(0, 0, 100, 50);
    // No text is set, so the rules come from flUnderlines alone; pixel value 0 is black.
    m->SetFlag(TfrMemoView::flUnderlines, true);
    TPrintImage img(120, 60);
    {
        TPrintCanvas c(img);
        DrawView(*m, c);
    }
    // Step 2 + 13, first line at 2 + 13 below the gap: y = 16, 31, 46.
    for (int y : {16, 31, 46}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(img.Pixel(50, y), 0);
        EXPECT_EQ(img.Pixel(50, y - 1), kWhite);
    }
}

// The width a memo sized by its text takes: text, frame, both gaps and one
// pixel, a half going to the even neighbour.
TEST_F(TextLayoutTest, AutoWidthAddsFrameAndGapsRoundingHalvesToEven)
{
    // For "ab" at frame 1: 14 text + 1 frame + 4 gaps + 1 = 20. At 1.5 the sums 20.5 and 27.5
    // round to the even 20 and 28. Two lines take the widest line, 28, plus 6.
    const struct
    {
        const char* text;
        float frameWidth;
        int width;
    } cases[] = {
        {"ab", 1, 14 + 1 + 4 + 1},
        {"ab", 1.5f, 20},   // 20.5
        {"abc", 1.5f, 28},  // 27.5
        {"ab\nabcd", 1, 28 + 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.frameWidth));
        // The view's own text and width do not enter; MeasureWidth measures the list passed in.
        auto m = Memo(10, "");
        m->FrameWidth = c.frameWidth;
        TStringList lines;
        lines.SetText(c.text);
        EXPECT_EQ(m->MeasureWidth(lines), c.width);
    }
}

} // namespace orv::reports::test
