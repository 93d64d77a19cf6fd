// Metafiles and icons in picture views: PDF pages rendered back by the
// poppler tools, older prepared files whose pages are pictures, and
// damaged pictures refused by name.
#include "reports/tests/ReportTestSupport.h"

#include "platform/graphics/tests/MetafileBuilder.h"

#include "reports/TfrPdfExport.h"
#include "reports/TfrPdfPicture.h"
#include "reports/FrStream.h"

#include "platform/base/Exception.h"
#include "platform/os/Paths.h"
#include "platform/base/Stream.h"

#include <filesystem>
#include <unistd.h>

namespace orv::reports::test {

using namespace platform::graphics::test;

namespace {

// A page image in the portable pixmap format pdftoppm writes.
struct TPixmap
{
    // Width and Height count pixels. Rgb holds the pixel bytes row by row from the top, three
    // bytes per pixel in red, green, blue order. No header is kept.
    int Width = 0, Height = 0;
    std::string Rgb;
    // Packs a pixel as red in the low byte, green in the next and blue in the third, so it
    // compares directly with the colour constants through Near.
    int32_t Pixel(int x, int y) const
    {
        // Byte offset of the pixel. For example, x = 3 and y = 2 in a 10-wide image give (2 * 10 +
        // 3) * 3 = 69.
        size_t at = (size_t(y) * size_t(Width) + size_t(x)) * 3;
        return uint8_t(Rgb[at]) | (uint8_t(Rgb[at + 1]) << 8) | (uint8_t(Rgb[at + 2]) << 16);
    }
};

// Parses a binary pixmap header of a two-byte tag followed by three whitespace-separated decimal
// numbers: width, height and maximum channel value. The body follows. The header is assumed to
// carry no comment lines.
TPixmap ReadPixmap(const std::string& file)
{
    std::string d = platform::base::ReadFileToString(file);
    TPixmap p;
    // Starts past the two-character tag.
    size_t at = 2;
    int values[3];
    for (int& v : values) {
        while (at < d.size() && std::isspace(uint8_t(d[at])))
            ++at;
        // stoi parses from the current position. The digit loop that follows then moves past the
        // same digits. The third number is read only so the parse can step over it.
        v = std::stoi(d.substr(at));
        while (at < d.size() && std::isdigit(uint8_t(d[at])))
            ++at;
    }
    p.Width = values[0];
    p.Height = values[1];
    // Exactly one whitespace byte separates the last header number from the pixel bytes, so the
    // body starts one byte past it.
    p.Rgb = d.substr(at + 1);
    return p;
}

// Colours are close enough when each channel is within a few steps
// (rendering smooths edges, but the inside of a shape is exact).
bool Near(int32_t a, int32_t b)
{
    // Compares the three channel bytes separately with a tolerance of 8. For example, 0x0000FF and
    // 0x0505F8 differ by 7, 5 and 5, so they count as near. A difference of 9 in any channel
    // fails.
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(((a >> shift) & 0xFF) - ((b >> shift) & 0xFF)) > 8)
            return false;
    return true;
}

} // namespace

class PictureKindsTest : public ReportTest
{
protected:
    // Each test gets its own directory, named from the process id and the test name, so concurrent
    // runs and other tests never find its PDF or page images. The report has one page with a
    // 300-high title band for the pictures to sit on.
    void SetUp() override
    {
        ReportTest::SetUp();
        dir = std::filesystem::path(::testing::TempDir()) /
              ("orv_pict_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        report = NewReport();
        page = AddPage(*report);
        AddBand(page, btReportTitle, "Title", 0, 300);
    }
    void TearDown() override
    {
        // The report is released before its directory is removed and before the base fixture tears
        // down.
        report.reset();
        std::filesystem::remove_all(dir);
        ReportTest::TearDown();
    }
    // Makes a picture view through the view factory and parents it on the title's page. Its
    // picture is then loaded from the given bytes, which throws on damaged input and leaves the
    // old picture in place (see the last test).
    TfrPictureView* AddPicture(const std::string& name, int x, int y, int w, int h, const std::string& bytes)
    {
        auto* v = static_cast<TfrPictureView*>(CreateViewByKind(gtPicture, "", report.get()));
        v->SetName(name);
        v->SetBounds(x, y, w, h);
        v->SetParentComponent(page);
        v->Picture.LoadFromBytes(bytes);
        return v;
    }
    // Writes the prepared report as PDF and renders page `n` at two device
    // pixels to a report pixel.
    TPixmap Render(int n = 1)
    {
        // The resolution is twice 91.44 dots per inch, so one report pixel becomes two device
        // pixels. The same factor turns 200 report pixels into 656 image pixels at 300 dots per
        // inch.
        std::string file = (dir / "out.pdf").string();
        SavePreparedPdf(*report, file);
        std::string out = (dir / "page").string();
        // Only page n is rendered. Errors are folded into the captured output, so any message from
        // the tool fails the expected empty result.
        EXPECT_EQ(Command("pdftoppm -r 182.88 -f " + std::to_string(n) + " -l " + std::to_string(n) + " '" + file +
                          "' '" + out + "' 2>&1"),
                  "");
        // pdftoppm adds a page suffix to the output name, so the image is found by its extension.
        // The directory belongs to this test alone.
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().extension() == ".ppm")
                return ReadPixmap(e.path().string());
        ADD_FAILURE() << "no page image";
        return {};
    }
    // Where the picture view of the first prepared page is, in report
    // pixels. A place, not the view: the page built to read it goes when
    // the next is built (as the export builds them).
    struct TPlace
    {
        bool Found = false;
        int x = 0, y = 0;
    };
    TPlace PreparedPicture()
    {
        // ObjectsToPage builds the objects of prepared page 0. Only the first picture view's
        // position is copied out.
        for (TfrView* v : report->EMFPages.ObjectsToPage(0)->Objects)
            if (ObjectAs<TfrPictureView>(v))
                return {true, v->x, v->y};
        return {};
    }

    // Per-test scratch directory, removed in TearDown.
    std::filesystem::path dir;
    // Owns the report. page and the views added to it live inside it.
    std::unique_ptr<TfrReport> report;
    TfrPage* page = nullptr;
};

// The same view is filled with each metafile kind in turn, prepared and rendered. Each time, four
// colour samples and the PDF's image list must show that the scene was written as vector shapes.
TEST_F(PictureKindsTest, MetafilesAreDrawnIntoThePdfAsShapes)
{
    const std::string kinds[] = {SceneWmf(true), SceneWmf(false), SceneEmf()};
    const char* names[] = {"placeable", "plain", "enhanced"};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(names[k]);
        // Removes the previous kind's picture before adding the next. The loop walks a copy of the
        // object list, so it stays valid if deleting a view takes it out of page->Objects.
        for (auto* v : std::vector<TfrView*>(page->Objects))
            if (ObjectAs<TfrPictureView>(v))
                delete v;
        AddPicture("Pic", 40, 40, 200, 100, kinds[k]);
        ASSERT_TRUE(Prepare(*report, page)) << UI().LastError;
        const TPlace v = PreparedPicture();
        ASSERT_TRUE(v.Found);
        TPixmap img = Render();
        ASSERT_GT(img.Width, 0);
        // Maps a point given relative to the prepared view, in report pixels, to a device pixel.
        // For example, with the view at 40, 50, at(50, 50) reads device pixel (180, 200).
        auto at = [&](int x, int y) { return img.Pixel(2 * (v.x + x), 2 * (v.y + y)); };
        // The samples sit well inside the shapes or the gaps between them, where rendering is
        // exact, so Near's small tolerance holds.
        EXPECT_TRUE(Near(at(50, 50), kBlue)) << std::hex << at(50, 50);
        EXPECT_TRUE(Near(at(5, 95), kBlue)) << std::hex << at(5, 95);
        EXPECT_TRUE(Near(at(160, 50), kRed)) << std::hex << at(160, 50);
        EXPECT_TRUE(Near(at(160, 20), kWhite)) << std::hex << at(160, 20);
        EXPECT_TRUE(Near(at(110, 50), kWhite)) << std::hex << at(110, 50);
        // Shapes, not an image of them.
        std::string list = Command("pdfimages -list '" + (dir / "out.pdf").string() + "' 2>&1");
        EXPECT_EQ(list.find(" image "), std::string::npos) << list;
    }
}

TEST_F(PictureKindsTest, MetafileTextIsWrittenInTheEmbeddedFonts)
{
    // "Итог" in code page 1251 under a Russian font; the PDF's text reads
    // it back in Unicode.
    std::string face = "Arial";
    // The face name field is 32 bytes, zero-padded after the name.
    face.resize(32, '\0');
    std::string font;
    // The font record's body starts with five little-endian 16-bit values, then eight fixed bytes,
    // then the padded face name.
    for (int v : {-12, 0, 0, 0, 400})
        PutLe(font, uint32_t(v), 2);
    font += std::string("\0\0\0\xCC\0\0\0\0", 8) + face;
    std::string text;
    // The text record starts with the text's byte length (4), then the text, then two 16-bit
    // coordinates (10, 10).
    PutLe(text, 4, 2);
    text += "\xC8\xF2\xEE\xE3";
    PutLe(text, 10, 2), PutLe(text, 10, 2);
    // The font record is written first and selected as object 0, so the text record that follows
    // draws in that font.
    AddPicture("Caption", 40, 40, 200, 100,
               TWmfBuilder(0, 0, 100, 50).RawRecord(0x02FB, font).Select(0).RawRecord(0x0521, text).Bytes());
    ASSERT_TRUE(report->Prepare()) << UI().LastError;
    std::string file = (dir / "out.pdf").string();
    SavePreparedPdf(*report, file);
    // The PDF's text layer must hold the UTF-8 form of the word, which is only possible if the
    // single-byte text was translated to Unicode.
    EXPECT_NE(Command("pdftotext '" + file + "' - 2>&1").find("\xD0\x98\xD1\x82\xD0\xBE\xD0\xB3"), std::string::npos)
        << Command("pdftotext '" + file + "' - 2>&1");
    // The metafile asks for Arial, but the embedded font that pdffonts lists must be DejaVuSans.
    EXPECT_NE(Command("pdffonts '" + file + "' 2>&1").find("DejaVuSans"), std::string::npos);
}

TEST_F(PictureKindsTest, IconsGoInAsImagesWithTheirClearPartsWhite)
{
    // A 64 by 64 view shows the icon scaled up from its own pixel size.
    AddPicture("Icon", 40, 40, 64, 64, RedIcon());
    ASSERT_TRUE(report->Prepare()) << UI().LastError;
    const TPlace v = PreparedPicture();
    ASSERT_TRUE(v.Found);
    TPixmap img = Render();
    auto at = [&](int x, int y) { return img.Pixel(2 * (v.x + x), 2 * (v.y + y)); };
    // Two samples inside the icon's red area, and one at 10, 10 that must come out white.
    EXPECT_TRUE(Near(at(48, 48), kRed)) << std::hex << at(48, 48);
    EXPECT_TRUE(Near(at(48, 10), kRed)) << std::hex << at(48, 10);
    EXPECT_TRUE(Near(at(10, 10), kWhite)) << std::hex << at(10, 10);
    std::string list = Command("pdfimages -list '" + (dir / "out.pdf").string() + "' 2>&1");
    // The image is embedded at the icon's own 16 by 16 size as 8-bit RGB, not at the view's size.
    EXPECT_NE(list.find("image 16 16 rgb 3 8"), std::string::npos) << list;
}

TEST_F(PictureKindsTest, RasterOperationsMakeAnImageWhenTheDrawingLayerCan)
{
    // Inverting what is below cannot be said as shapes: an image at print
    // resolution stands in when a drawer is registered, shapes otherwise.
    std::string xorred =
        TWmfBuilder(0, 0, 100, 50).Brush(0, kBlue).Select(0).Record(0x0104, {7}).Rectangle(0, 0, 100, 50).Bytes();
    AddPicture("Xor", 40, 40, 200, 100, xorred);
    ASSERT_TRUE(report->Prepare()) << UI().LastError;
    std::string file = (dir / "out.pdf").string();
    SavePreparedPdf(*report, file);
    // With no rasterizer registered, the first save keeps the metafile as shapes, and the image
    // list has no image line.
    EXPECT_EQ(Command("pdfimages -list '" + file + "' 2>&1").find(" image "), std::string::npos);
    int asked = 0;
    // The rasterizer is a process-wide hook. It counts its calls, checks that it is given the
    // metafile and returns a flat grey image of the size it is asked for.
    SetPdfPictureRasterizer([&](const TfrPicture& p, int w, int h, platform::graphics::TRgbImage& out) {
        ++asked;
        EXPECT_EQ(p.ImageKind, TfrPicture::pkMetafile);
        out.Width = w;
        out.Height = h;
        // Three bytes per pixel, all 0x80.
        out.Rgb.assign(size_t(w) * size_t(h) * 3, char(0x80));
        return true;
    });
    SavePreparedPdf(*report, file);
    // Unregistering here keeps the hook from reaching later saves and tests.
    SetPdfPictureRasterizer(nullptr);
    // The single picture view is rasterized exactly once per save.
    EXPECT_EQ(asked, 1);
    // 200 x 100 report pixels at 300 to the inch.
    EXPECT_NE(Command("pdfimages -list '" + file + "' 2>&1").find("image 656 328 rgb"), std::string::npos)
        << Command("pdfimages -list '" + file + "' 2>&1");
}

TEST_F(PictureKindsTest, OlderPictureLayoutOpensWithItsPages)
{
    // The file holds two pages of the older layout, each carrying one metafile: a placeable WMF
    // scene and an EMF scene.
    const std::string file = (dir / "old.frp").string();
    platform::base::WriteStringToFile(
        file, MetafileLayoutFile("Orvenda PDF\r\nAnother", {{9, 2100, 2970, 0, false, SceneWmf(true)},
                                                            {9, 2100, 2970, 1, true, SceneEmf()}}));
    report->LoadPreparedFile(platform::os::FromNativePath(file));
    ASSERT_EQ(report->EMFPages.Count(), 2);
    EXPECT_EQ(report->EMFPages[1].pgOr, poLandscape);
    EXPECT_TRUE(report->EMFPages[1].UseMargins);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TfrPrnInfo& info = report->EMFPages[i].PrnInfo;
        TfrPage* p = report->EMFPages.ObjectsToPage(i);
        // Each older page opens as a single picture view covering the page's printable area given
        // by PrnInfo. It is stretched to that area without keeping the picture's aspect ratio.
        ASSERT_EQ(p->Objects.size(), 1u);
        auto* v = ObjectAs<TfrPictureView>(p->Objects[0]);
        ASSERT_TRUE(v);
        EXPECT_EQ(v->Picture.ImageKind, TfrPicture::pkMetafile);
        EXPECT_EQ(v->x, info.Ofx);
        EXPECT_EQ(v->y, info.Ofy);
        EXPECT_EQ(v->dx, info.Pw);
        EXPECT_EQ(v->dy, info.Ph);
        EXPECT_TRUE(v->GetFlag(flStretched));
        EXPECT_FALSE(v->GetFlag(TfrPictureView::flPictRatio));
    }
    // It saves in today's layout and exports like any prepared report.
    TPixmap img = Render(2);
    const TfrPrnInfo& info = report->EMFPages[1].PrnInfo;
    EXPECT_GT(img.Width, img.Height);
    // A point a quarter of the way across and halfway down the printable area, in device pixels,
    // which falls inside the blue shape.
    int cx = 2 * (info.Ofx + info.Pw / 4), cy = 2 * (info.Ofy + info.Ph / 2);
    EXPECT_TRUE(Near(img.Pixel(cx, cy), kBlue)) << std::hex << img.Pixel(cx, cy);
    // A round trip through memory: what was read in the older layout is written in the current one
    // and must read back with the same page count.
    platform::base::TMemoryStream saved;
    report->SavePrepared(saved);
    auto again = NewReport();
    // Rewinds the stream to its start before reading it back.
    saved.SetPosition(0);
    again->LoadPrepared(saved);
    EXPECT_EQ(again->EMFPages.Count(), 2);
}

TEST_F(PictureKindsTest, DamagedPicturesAreRefusedNamingThePicture)
{
    // A WMF missing its last 10 bytes, and an icon cut to its first 60 bytes.
    std::string cut = SceneWmf(true);
    cut.resize(cut.size() - 10);
    std::string badIcon = RedIcon().substr(0, 60);

    // A design opens: the picture names itself as unreadable, keeps its
    // bytes through saving, and a run stops with an error naming the view.
    TfrPictureView* v = AddPicture("Logo", 40, 40, 100, 50, SceneEmf());
    // Damages the picture inside a saved design. The picture's bytes are found in the stream, and
    // eight of them, starting 100 bytes in, are overwritten with 0xFF. The picture must be longer
    // than 108 bytes for this.
    platform::base::TMemoryStream design;
    report->SaveDesign(design);
    std::string bytes = design.Data();
    size_t at = bytes.find(v->Picture.Data);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at + 100, 8, std::string(8, '\xFF'));
    // The damaged picture as it now sits in the stream, at its original length.
    const std::string damaged = bytes.substr(at, v->Picture.Data.size());
    auto loaded = NewReport();
    platform::base::TMemoryStream in(bytes);
    loaded->LoadDesign(in);
    auto* logo = static_cast<TfrPictureView*>(loaded->FindView("Logo"));
    ASSERT_NE(logo, nullptr);
    // rfind with position 0 tests whether the message starts with the given prefix.
    EXPECT_EQ(logo->PictureError().rfind("Logo: Metafile is damaged: ", 0), 0u) << logo->PictureError();
    // The view keeps the stored bytes unchanged even though they cannot be read.
    EXPECT_EQ(logo->Picture.Data, damaged);
    platform::base::TMemoryStream again;
    loaded->SaveDesign(again);
    EXPECT_NE(again.Data().find(damaged), std::string::npos) << "the stored picture was lost";
    // Preparation fails, and the error carries the view's name.
    EXPECT_FALSE(loaded->Prepare());
    EXPECT_NE(UI().LastError.find("Logo: Metafile is damaged: "), std::string::npos) << UI().LastError;
    // The first report's own view was never damaged.
    EXPECT_EQ(v->PictureError(), "");

    // Prepared pages carry no names: the place names the picture. A copy of
    // the view (undo, the clipboard) takes the bytes as they are.
    struct
    {
        const char* name;
        uint8_t kind;
        std::string data;
        std::string message;
    } cases[] = {
        {"metafile", TfrPicture::pkMetafile, cut, "Picture at 7, 9: Metafile is damaged: "},
        {"icon", TfrPicture::pkIcon, badIcon, "Picture at 7, 9: Icon is damaged: truncated"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The views have no owner. AssignView copies the damaged bytes without reading them.
        TfrPictureView pic(nullptr);
        pic.SetBounds(7, 9, 50, 50);
        pic.Picture.ImageKind = c.kind;
        pic.Picture.Data = c.data;
        TfrPictureView copy(nullptr);
        copy.AssignView(&pic);
        EXPECT_EQ(copy.Picture.Data, c.data);
        auto pages = NewReport();
        TfrPage* page = AddPage(*pages);
        // Builds a prepared page by hand. The page's stream is cleared and written as a version
        // byte and a view-kind byte, followed by the view saved at the current version.
        pages->EMFPages.Add(page);
        platform::base::TMemoryStream& s = pages->EMFPages.StreamOf(0);
        s.Clear();
        // frVersion is global state read by SaveToStream, so it is set to match the version byte
        // written before the view.
        frVersion() = frCurrentVersion;
        s.WriteString(std::string(1, char(frCurrentVersion)) + char(gtPicture));
        pic.SaveToStream(s);
        try {
            // Reading the page back must throw, and the message names the view by its position 7,
            // 9.
            pages->EMFPages.ObjectsToPage(0);
            ADD_FAILURE() << "no error";
        } catch (const platform::base::Exception& e) {
            EXPECT_EQ(e.Message().rfind(c.message, 0), 0u) << e.Message();
        }
    }

    // The older layout names the page.
    platform::base::TMemoryStream old(MetafileLayoutFile("Printer", {{9, 2100, 2970, 0, false, SceneWmf(true)},
                                                                {9, 2100, 2970, 0, false, cut}}));
    try {
        NewReport()->LoadPrepared(old);
        ADD_FAILURE() << "no error";
    } catch (const platform::base::Exception& e) {
        EXPECT_EQ(e.Message().rfind("Page 2: Metafile is damaged", 0), 0u) << e.Message();
    }

    // Loading a file: nothing changes.
    TfrPicture kept;
    kept.LoadFromBytes(SceneEmf());
    // A failed load throws and keeps the previous, valid picture bytes.
    EXPECT_THROW(kept.LoadFromBytes(cut), platform::base::Exception);
    EXPECT_EQ(kept.Data, SceneEmf());
}

} // namespace orv::reports::test
