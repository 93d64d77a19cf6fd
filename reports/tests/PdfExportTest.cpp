// PDF documents of prepared pages, read back by the poppler tools.
#include "reports/tests/ReportTestSupport.h"

#include "reports/TfrPdfExport.h"
#include "reports/TfrPdfFont.h"
#include "testsupport/CommaLocale.h"

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/base/Text.h"
#include "platform/base/ZStream.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <jpeglib.h>

namespace orv::reports::test {

namespace {

void Le(std::string& d, uint32_t v, int bytes)
{
    for (int k = 0; k < bytes; ++k)
        d += char((v >> (8 * k)) & 0xFF);
}

// A 2x2 24-bit bitmap file: red and white over blue and green.
std::string Bitmap2x2()
{
    std::string d = "BM";
    Le(d, 70, 4), Le(d, 0, 4), Le(d, 54, 4);
    Le(d, 40, 4), Le(d, 2, 4), Le(d, 2, 4), Le(d, 1, 2), Le(d, 24, 2);
    for (int i = 0; i < 6; ++i)
        Le(d, 0, 4);
    d += std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00", 8); // bottom row: blue, green
    d += std::string("\x00\x00\xFF\xFF\xFF\xFF\x00\x00", 8); // top row: red, white
    return d;
}

// A 4x3 colour JPEG file made by libjpeg.
std::string Jpeg4x3()
{
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = 4;
    c.image_height = 3;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_start_compress(&c, TRUE);
    unsigned char row[12];
    for (int i = 0; i < 12; ++i)
        row[i] = static_cast<unsigned char>(i * 20);
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = row;
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    std::string data(reinterpret_cast<char*>(out), size);
    jpeg_destroy_compress(&c);
    free(out);
    return data;
}

// The page contents of a document, inflated.
std::string Contents(const std::string& pdf)
{
    std::string all;
    for (size_t at = 0; (at = pdf.find("/FlateDecode /Length ", at)) != std::string::npos;) {
        size_t len = std::stoul(pdf.substr(at + 21));
        size_t start = pdf.find("stream\n", at) + 7;
        try {
            all += platform::base::ZDecompress(pdf.substr(start, len));
        } catch (const platform::base::Exception&) {
        }
        at = start + len;
    }
    return all;
}

} // namespace

class PdfExportTest : public ReportTest
{
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        folder = PdfFontFolder();
        dir = std::filesystem::path(::testing::TempDir()) /
              ("orv_pdf_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        report = NewReport();
        page = AddPage(*report);
        AddBand(page, btReportTitle, "Title", 0, 200);
    }
    void TearDown() override
    {
        PdfFontFolder() = folder;
        report.reset();
        std::filesystem::remove_all(dir);
        ReportTest::TearDown();
    }
    // Prepares the report and writes it; the file's name.
    std::string Write()
    {
        EXPECT_TRUE(Prepare(*report, page)) << UI().LastError;
        std::string file = (dir / "out.pdf").string();
        SavePreparedPdf(*report, file);
        return file;
    }

    std::string folder;
    std::filesystem::path dir;
    std::unique_ptr<TfrReport> report;
    TfrPage* page = nullptr;
};

TEST_F(PdfExportTest, TextOfTheCodePageIsEmbeddedAndReadsBack)
{
    // "Привет, мир" in the code page, a bold line, a fixed-pitch line.
    AddMemo(page, "Ru", 0, 2, 300, 16, "\"\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0\"");
    AddMemo(page, "Bold", 0, 22, 300, 16, "\"Bold line\"")->Font.Style = 2;
    AddMemo(page, "Mono", 0, 42, 300, 16, "\"Fixed pitch\"")->Font.Name = "Courier New";
    AddMemo(page, "Right", 0, 62, 300, 16, "\"End\"")->Alignment = 1;
    report->Title = "\xCE\xF2\xF7\xE5\xF2"; // "Отчет"
    std::string file = Write();
    // Right-aligned text ends at the memo's right edge less its gap, measured
    // with the embedded font's own widths.
    std::string boxes = Command("pdftotext -bbox '" + file + "' - 2>&1");
    size_t word = boxes.find(">End</word>");
    ASSERT_NE(word, std::string::npos) << boxes;
    size_t xMax = boxes.rfind("xMax=\"", word);
    EXPECT_NEAR(orv::testing::LeadingNumber(boxes.substr(xMax + 6)), 298 * 72.0 / 25.4 / 3.6, 1.0) << boxes.substr(xMax, 40);
    std::string text = Command("pdftotext -layout '" + file + "' - 2>&1");
    EXPECT_NE(text.find("Привет, мир"), std::string::npos) << text;
    EXPECT_NE(text.find("Bold line"), std::string::npos) << text;
    EXPECT_NE(text.find("Fixed pitch"), std::string::npos) << text;
    std::string fonts = Command("pdffonts '" + file + "' 2>&1");
    for (const char* face : {"+DejaVuSans CID TrueType Identity-H yes yes yes",
                             "+DejaVuSans-Bold CID TrueType Identity-H yes yes yes",
                             "+DejaVuSansMono CID TrueType Identity-H yes yes yes"}) {
        SCOPED_TRACE(face);
        EXPECT_NE(fonts.find(face), std::string::npos) << fonts;
    }
    EXPECT_NE(Command("pdfinfo '" + file + "' 2>&1").find("Title: Отчет"), std::string::npos);
    // The subsets render without a complaint about the fonts.
    EXPECT_EQ(Command("pdftoppm -r 30 -png '" + file + "' '" + (dir / "page").string() + "' 2>&1"), "");
    // Only the glyphs in use travel: far less than the font file itself.
    EXPECT_LT(std::filesystem::file_size(file), std::filesystem::file_size(PdfFontFileFor(TfrFont())) / 4);
}

TEST_F(PdfExportTest, PageWidthMemoOnAnOrdinaryBandKeepsItsStretch)
{
    // Designed 100 wide at 50 on a band that is no cross band.
    TfrMemoView* wide = AddMemo(page, "Wide", 50, 2, 100, 16, "\"Tail\"");
    wide->Alignment = 1;
    wide->BandAlign = baWidth;
    std::string file = Write();
    // The prepared record spans the page and keeps its alignment, so that
    // preview and printer stretch it to the page they draw on.
    ASSERT_EQ(report->EMFPages.Count(), 1);
    TfrPage* prepared = report->EMFPages.ObjectsToPage(0);
    ASSERT_EQ(prepared->Objects.size(), 1u);
    TfrView* v = prepared->Objects[0];
    EXPECT_EQ(v->BandAlign, baWidth);
    EXPECT_EQ(v->x, page->LeftMargin());
    EXPECT_EQ(v->dx, page->RightMargin() - page->LeftMargin() - 1);
    // The file shows the text at the page's right edge, less the gap.
    std::string boxes = Command("pdftotext -bbox '" + file + "' - 2>&1");
    size_t word = boxes.find(">Tail</word>");
    ASSERT_NE(word, std::string::npos) << boxes;
    size_t xMax = boxes.rfind("xMax=\"", word);
    EXPECT_NEAR(orv::testing::LeadingNumber(boxes.substr(xMax + 6)), (page->RightMargin() - 1 - 2) * 72.0 / 25.4 / 3.6, 1.0)
        << boxes.substr(xMax, 40);
    // The design comes back as it was drawn.
    EXPECT_EQ(report->FindView("Wide")->x, 50);
    EXPECT_EQ(report->FindView("Wide")->dx, 100);
}

TEST_F(PdfExportTest, LayoutCanUseTheEmbeddedFontsWidths)
{
    // Narrow letters stay on one line, wide ones wrap, as they will print.
    SetReportTextMetrics(std::make_unique<TfrFontFileTextMetrics>());
    AddMemo(page, "Narrow", 0, 2, 100, 16, "\"iiii iiii iiii\"");
    AddMemo(page, "Wide", 0, 30, 100, 16, "\"WWWW WWWW WWWW\"");
    ASSERT_TRUE(report->Prepare()) << UI().LastError;
    std::string pages = Dump(*report);
    EXPECT_NE(pages.find("100x16 iiii iiii iiii\n"), std::string::npos) << pages;
    EXPECT_NE(pages.find(" WWWW|WWWW|WWWW\n"), std::string::npos) << pages;
    // A font with no file measures as the fixed metrics do.
    PdfFontFolder() = (dir / "none").string();
    TfrFontFileTextMetrics missing;
    EXPECT_EQ(missing.TextWidth(TfrFont(), "abc"), TfrFixedTextMetrics().TextWidth(TfrFont(), "abc"));
}

TEST_F(PdfExportTest, FontFilesMissingOrBroken)
{
    AddMemo(page, "Latin", 0, 2, 300, 16, "\"Plain text\"");
    // Without the font files, Latin text still prints in the standard font.
    PdfFontFolder() = (dir / "none").string();
    std::string file = Write();
    EXPECT_NE(Command("pdftotext '" + file + "' - 2>&1").find("Plain text"), std::string::npos);
    EXPECT_NE(Command("pdffonts '" + file + "' 2>&1").find("Helvetica"), std::string::npos);
    // A file that is not a font is an error naming it, not a broken document.
    PdfFontFolder() = dir.string();
    platform::base::WriteStringToFile((dir / "DejaVuSans.ttf").string(), std::string(64, 'x'));
    try {
        PreparedToPdf(*report);
        ADD_FAILURE() << "no error";
    } catch (const platform::base::Exception& e) {
        EXPECT_NE(e.Message().find("DejaVuSans.ttf\" is not a usable TrueType font"), std::string::npos)
            << e.Message();
    }
}

TEST_F(PdfExportTest, BackslashesAndParenthesesComeBackUnchanged)
{
    AddMemo(page, "Path", 0, 2, 400, 16, R"("C:\reports\ (a) b) c\")");
    report->Title = "Sales\\2024 (draft)";
    for (bool embedded : {true, false}) {
        SCOPED_TRACE(embedded ? "embedded fonts" : "standard font");
        PdfFontFolder() = embedded ? folder : (dir / "none").string();
        const std::string file = Write();
        EXPECT_NE(Command("pdftotext '" + file + "' - 2>&1").find(R"(C:\reports\ (a) b) c\)"), std::string::npos)
            << Command("pdftotext '" + file + "' - 2>&1");
        EXPECT_NE(Command("pdfinfo '" + file + "' 2>&1").find("Title: Sales\\2024 (draft)\n"), std::string::npos)
            << Command("pdfinfo '" + file + "' 2>&1");
    }
}

TEST_F(PdfExportTest, PicturesGoInAsImages)
{
    struct
    {
        const char* name;
        uint8_t kind;
        std::string data;
    } pictures[] = {{"Bmp", TfrPicture::pkBitmap, Bitmap2x2()}, {"Jpg", TfrPicture::pkJpeg, Jpeg4x3()}};
    int x = 0;
    for (auto& p : pictures) {
        auto* v = static_cast<TfrPictureView*>(CreateViewByKind(gtPicture, "", report.get()));
        v->SetName(p.name);
        v->SetBounds(x, 10, 40, 30);
        v->SetParentComponent(page);
        v->Picture.LoadFromBytes(p.data);
        ASSERT_EQ(v->Picture.ImageKind, p.kind);
        x += 50;
    }
    std::string file = Write();
    std::string list = Command("pdfimages -list '" + file + "' 2>&1");
    EXPECT_NE(list.find("image 2 2 rgb 3 8 image"), std::string::npos) << list;
    EXPECT_NE(list.find("image 4 3 rgb 3 8 jpeg"), std::string::npos) << list;
    // The bitmap's colours in reading order: red, white, blue, green.
    std::string ppm = (dir / "img").string();
    Command("pdfimages -f 1 -l 1 '" + file + "' '" + ppm + "'");
    std::string first = platform::base::ReadFileToString(ppm + "-000.ppm");
    EXPECT_EQ(Bytes(first.substr(first.size() - 12)), "FF 00 00 FF FF FF 00 00 FF 00 FF 00 ");
}

TEST_F(PdfExportTest, FrameStylesDrawTheirDashes)
{
    // One memo per style; style 5 is the double line.
    const char* dashes[] = {"[] 0 d", "[14.17 4.72 ] 0 d", "[2.36 2.36 ] 0 d", "[7.09 4.72 2.36 4.72 ] 0 d",
                            "[7.09 2.36 2.36 2.36 2.36 2.36 ] 0 d"};
    for (int style = 0; style <= 5; ++style) {
        TfrMemoView* m = AddMemo(page, "F" + std::to_string(style), 10, 10 + style * 30, 100, 20, "");
        m->FrameType = 15;
        m->FrameStyle = uint16_t(style);
        m->FrameColor = 0x0000FF;
        m->FillColor = style == 5 ? 0x00FF00 : clNone;
    }
    std::string content = Contents(platform::base::ReadFileToString(Write()));
    for (int style = 0; style <= 4; ++style) {
        SCOPED_TRACE(style);
        EXPECT_NE(content.find(dashes[style]), std::string::npos) << content;
    }
    // The double line: each side twice in the frame colour, once between in
    // the fill colour.
    size_t at = content.find("[] 0 d 1.00 0.00 0.00 RG");
    ASSERT_NE(at, std::string::npos);
    std::string dbl = content.substr(at);
    size_t strokes = 0;
    for (size_t p = 0; (p = dbl.find(" l S", p)) != std::string::npos; ++p)
        ++strokes;
    EXPECT_EQ(strokes, 12u) << dbl;
    EXPECT_NE(dbl.find("0.00 1.00 0.00 RG"), std::string::npos) << dbl;
}

// A double frame's two lines stand as far apart in the PDF as on screen and
// in print: twice the frame width rounded as the drawing rounds it (halves
// to even), at least one pixel each way.
TEST_F(PdfExportTest, DoubleFrameLinesStandApartAsOnScreen)
{
    constexpr double kPt = 72.0 / 25.4 / 3.6;
    const struct
    {
        float width;
        int pixels;
    } cases[] = {{2.5f, 2}, {4.5f, 4}, {3.5f, 4}, {1.0f, 1}, {0.5f, 1}};
    TfrMemoView* memo = AddMemo(page, "Dbl", 10, 10, 100, 20, "");
    memo->FrameType = 4; // the left side alone
    memo->FrameStyle = 5;
    memo->FrameColor = 0x0000FF;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        TfrView* view = report->FindView("Dbl");
        ASSERT_NE(view, nullptr);
        view->FrameWidth = c.width;
        const std::string content = Contents(platform::base::ReadFileToString(Write()));
        size_t at = content.find("[] 0 d 1.00 0.00 0.00 RG\n");
        ASSERT_NE(at, std::string::npos) << content;
        // The left side twice: "x y m x y l S", one line left of the edge
        // and one right of it.
        std::vector<double> xs;
        for (size_t line = content.find('\n', at) + 1; xs.size() < 2 && line < content.size();
             line = content.find('\n', line) + 1) {
            const size_t end = content.find('\n', line);
            const std::string text = content.substr(line, end - line);
            if (text.size() < 4 || text.substr(text.size() - 4) != " l S")
                break;
            double x = 0;
            const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), x);
            ASSERT_EQ(ec, std::errc()) << text;
            xs.push_back(x);
        }
        ASSERT_EQ(xs.size(), 2u) << content.substr(at);
        EXPECT_NEAR(xs[1] - xs[0], 2 * c.pixels * kPt, 0.02) << content.substr(at);
        EXPECT_NEAR((xs[0] + xs[1]) / 2, 10 * kPt, 0.02) << "the lines stand either side of the edge";
    }
}

} // namespace orv::reports::test
